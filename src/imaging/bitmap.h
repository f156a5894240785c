#pragma once

#include "imaging/progress.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>

namespace corvane {

// One pixel as it lies in memory: blue, green, red, alpha, straight alpha.
struct Pixel {
    uint8_t b = 0, g = 0, r = 0, a = 0;

    constexpr Pixel() = default;
    constexpr Pixel(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : b(b_), g(g_), r(r_), a(a_) {}

    static constexpr Pixel transparent() { return Pixel(0, 0, 0, 0); }
    // A 24-bit colour value laid out $00BBGGRR (red in the lowest byte), made opaque.
    static constexpr Pixel fromColorRef(uint32_t c)
    {
        return Pixel(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), 255);
    }
    constexpr uint32_t colorRef() const { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

    friend constexpr bool operator==(const Pixel&, const Pixel&) = default;
};
static_assert(sizeof(Pixel) == 4);

// A 32-bit picture with straight (not premultiplied) alpha, origin top left.
// A thin value class over QImage::Format_ARGB32, whose memory layout on a
// little-endian machine is exactly B, G, R, A. Copies share pixels until one
// of them is written (QImage's implicit sharing).
class Bitmap {
public:
    Bitmap() = default;
    // The constructors throw std::bad_alloc when the pixels cannot be allocated.
    Bitmap(int width, int height);                 // all pixels transparent
    Bitmap(int width, int height, Pixel fill);
    explicit Bitmap(const QImage& image);          // converted to straight ARGB32
    explicit Bitmap(QImage&& image);               // the same, without a copy when already 32-bit

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    QSize size() const { return m_image.size(); }
    QRect rect() const { return QRect(0, 0, width(), height()); }
    bool isEmpty() const { return width() <= 0 || height() <= 0; }

    Pixel* row(int y) { return reinterpret_cast<Pixel*>(m_image.scanLine(y)); }
    const Pixel* row(int y) const { return reinterpret_cast<const Pixel*>(m_image.constScanLine(y)); }
    const Pixel* constRow(int y) const { return row(y); }

    Pixel pixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, Pixel p) { row(y)[x] = p; }

    void fill(Pixel p);
    void clear() { fill(Pixel::transparent()); }

    // Deep copy of a rectangle (clipped to the picture; outside parts transparent).
    Bitmap copy(const QRect& r) const;
    Bitmap copy() const { return *this; }

    void flipHorizontal();
    void flipVertical();
    // Quarter turns; the picture's width and height swap.
    Bitmap rotatedClockwise() const;
    Bitmap rotatedCounterClockwise() const;

    QImage& image() { return m_image; }
    const QImage& image() const { return m_image; }

    // Loads a picture file from outside: PNG and JPEG by the program's own
    // readers (decodePng, decodeJpeg: the header's size checked against
    // kMaxPicturePixels before anything is allocated, data that ends early or
    // is damaged refused), any other kind Qt reads (BMP, GIF, PNM ...) by Qt's
    // reader. On failure returns an empty bitmap and a message naming the
    // file and what is wrong (a folder, a missing file, a damaged picture).
    // With `progress`, reading reports how far reading and decoding have come
    // and stops (WorkCancelled, nothing kept) when it answers false.
    static Bitmap load(const QString& path, QString* error = nullptr, const Progress& progress = {});
    // The same for bytes in memory; `format` ("png", "jpg" ...) forces a kind.
    static Bitmap fromData(const QByteArray& data, const char* format = nullptr, QString* error = nullptr);
    // Writes by the file name's extension (PNG, BMP, JPEG).
    bool save(const QString& path, QString* error = nullptr) const;

    bool operator==(const Bitmap& o) const;
    bool operator!=(const Bitmap& o) const { return !(*this == o); }

private:
    QImage m_image;
};

// Largest picture the program agrees to decode (width x height); protects
// against files that claim absurd sizes.
constexpr qint64 kMaxPicturePixels = 20000LL * 20000LL;

} // namespace corvane
