/*
 * Decodes PNG bytes into a Bitmap in two ways. One path uses QImageReader and widens every format
 * to RGBA64 before reducing each sample. The other uses libpng with a memory read callback and
 * transforms that turn every colour type into RGBA at 8 or 16 bits. Both give a default Bitmap on
 * refusal, and the libpng path also refuses pictures above a pixel limit. samePixels then compares
 * the results, treating any two fully transparent pixels as equal whatever their colour.
 */
#pragma once

// Two independent PNG readers to hold ours against: Qt's (libpng underneath)
// and libpng used directly. Both give straight-alpha 8-bit pictures, 16-bit
// samples reduced as round(v * 255 / 65535), gamma not applied; an empty
// picture when they refuse the data.

#include "imaging/bitmap.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <png.h>

#include <cstring>
#include <vector>

namespace corvane::test {

inline uint8_t reduced16(uint16_t v)
{
    // Adding 32767 before dividing rounds to nearest: 128 gives 0, 129 gives 1, and 65535 gives
    // 255.
    return uint8_t((uint32_t(v) * 255 + 32767) / 65535);
}

inline Bitmap readPngWithQt(const QByteArray& png)
{
    // QBuffer needs a non-const byte array, so the input is copied.
    QByteArray copy = png;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // Keeps the stored orientation, so only pixel data is compared.
    reader.setAutoTransform(false);
    // Qt's allocation cap for a decoded image, in megabytes; a larger image fails to read and
    // comes back empty.
    reader.setAllocationLimit(64);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    // Going through 16 bits per sample lets 8- and 16-bit files share the same reduction.
    const QImage wide = image.convertToFormat(QImage::Format_RGBA64);
    Bitmap out(wide.width(), wide.height());
    for (int y = 0; y < wide.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgba64*>(wide.constScanLine(y));
        for (int x = 0; x < wide.width(); ++x)
            out.row(y)[x] = Pixel(reduced16(in[x].red()), reduced16(in[x].green()), reduced16(in[x].blue()),
                                  reduced16(in[x].alpha()));
    }
    return out;
}

namespace detail {

struct PngInput {
    const uint8_t* data;
    size_t size, at;
};

inline void readInput(png_structp png, png_bytep out, png_size_t n)
{
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // The remaining bytes are compared, so at + n is never formed; png_error longjmps back to the
    // setjmp in readRows.
    if (n > in->size - in->at)
        png_error(png, "read past the end");
    std::memcpy(out, in->data + in->at, n);
    in->at += n;
}

// Warning handler that drops libpng warnings.
inline void quiet(png_structp, png_const_charp) {}

// Rows of RGBA samples (8 or 16 bits, big-endian) into `rows`; false when
// libpng refuses the data. No C++ object lives between setjmp and longjmp.
inline bool readRows(PngInput& input, std::vector<uint8_t>& rows, png_uint_32& w, png_uint_32& h, int& depth,
                     png_uint_32 maxPixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    // Held through a raw pointer so that its delete below runs whether setjmp returns 0 or comes
    // back from an error.
    std::vector<png_bytep>* pointers = new std::vector<png_bytep>;
    bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &input, readInput);
        png_read_info(png, info);
        w = png_get_image_width(png, info);
        h = png_get_image_height(png, info);
        // The product is taken in 64 bits, so huge dimensions cannot wrap below maxPixels; a zero
        // dimension or an oversized picture leaves ok false.
        if (w && h && uint64_t(w) * h <= maxPixels) {
            const int colour = png_get_color_type(png, info);
            // Palette, low-depth grey and tRNS are expanded, and grey is copied to RGB. Opaque
            // alpha is added only when the file has neither alpha nor tRNS, so every row ends with
            // four samples per pixel.
            png_set_expand(png);
            png_set_gray_to_rgb(png);
            if (!(colour & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
                png_set_filler(png, 0xFFFF, PNG_FILLER_AFTER);
            // Makes png_read_image deliver interlaced files as finished rows.
            png_set_interlace_handling(png);
            png_read_update_info(png, info);
            // Read after png_read_update_info, so depth and stride describe the transformed rows
            // of 8 or 16 bits with four samples per pixel.
            depth = png_get_bit_depth(png, info);
            const size_t stride = png_get_rowbytes(png, info);
            rows.assign(stride * h, 0);
            pointers->resize(h);
            for (png_uint_32 y = 0; y < h; ++y)
                (*pointers)[y] = rows.data() + stride * y;
            png_read_image(png, pointers->data());
            ok = true;
        }
    }
    delete pointers;
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

} // namespace detail

inline Bitmap readPngWithLibpng(const QByteArray& png, png_uint_32 maxPixels = 4096 * 4096)
{
    detail::PngInput input{reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size()), 0};
    std::vector<uint8_t> rows;
    png_uint_32 w = 0, h = 0;
    int depth = 8;
    if (!detail::readRows(input, rows, w, h, depth, maxPixels))
        return {};
    Bitmap out{int(w), int(h)};
    // rows holds h equal rows, so this recovers libpng's row bytes.
    const size_t stride = rows.size() / h;
    for (png_uint_32 y = 0; y < h; ++y) {
        const uint8_t* in = rows.data() + stride * y;
        for (png_uint_32 x = 0; x < w; ++x) {
            uint8_t s[4];
            for (int c = 0; c < 4; ++c)
                s[c] = depth == 16 ? reduced16(uint16_t((in[8 * x + 2 * c] << 8) | in[8 * x + 2 * c + 1])) : in[4 * x + c];
            out.row(int(y))[x] = Pixel(s[0], s[1], s[2], s[3]);
        }
    }
    return out;
}

// Pixels of two pictures the same, colours ignored where both are fully
// transparent.
inline bool samePixels(const Bitmap& a, const Bitmap& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            // A difference counts unless both alphas are 0.
            if (p != q && !(p.a == 0 && q.a == 0))
                return false;
        }
    return true;
}

} // namespace corvane::test
