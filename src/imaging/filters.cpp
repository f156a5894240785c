// Point filters (grayscale, negative), pixelate and the list captions.
#include "imaging/filters.h"

#include "imaging/gamma.h"
#include "imaging/parallel.h"
#include "imaging/resample.h"

#include <algorithm>
#include <iterator>

namespace corvane {

namespace {

// Matches a caption after trimming, ignoring letter case, and otherwise parses an integer. The
// range check is left to fromIndex, so for blur styles "9" parses but still gives nullopt.
template <class List, class T>
std::optional<T> fromText(const QString& text, const List& captions, std::optional<T> (*fromIndex)(int))
{
    const QString t = text.trimmed();
    for (int i = 0; i < captions.size(); ++i)
        if (captions.at(i).compare(t, Qt::CaseInsensitive) == 0)
            return fromIndex(i);
    bool ok = false;
    const int i = t.toInt(&ok);
    return ok ? fromIndex(i) : std::nullopt;
}

// Calls f(source row, destination row, width) for every row, in parallel;
// the two rows may be the same.
template <class F>
void mapRows(const Bitmap& src, Bitmap& dst, F&& f)
{
    const int w = src.width();
    // Detaching once before the workers start gives dst its own buffer. When dst is src, each
    // pixel is read before it is written in the same loop.
    if (!dst.isEmpty())
        dst.image().detach(); // here, not in the workers (dst may be src)
    // The rows are split into ranges [b, e) that run in parallel and never share a row.
    parallelFor(src.height(), 64, [&](int b, int e) {
        for (int y = b; y < e; ++y)
            f(src.row(y), dst.row(y), w);
    });
}

// A picture of the same size whose pixels are all about to be written.
Bitmap uninitialisedLike(const Bitmap& src)
{
    // Not cleared, because the row functions write every pixel; an empty source stays empty, so
    // callers skip the work.
    return src.isEmpty() ? Bitmap() : Bitmap(QImage(src.width(), src.height(), QImage::Format_ARGB32));
}

void grayscaleRows(const Bitmap& src, Bitmap& dst)
{
    const GammaTables& g = gamma();
    mapRows(src, dst, [&](const Pixel* s, Pixel* d, int w) {
        for (int x = 0; x < w; ++x) {
            // The weights sum to 1024, so the shift divides with rounding and keeps the result
            // within 0..65535 for C. For white, E is 65535 in each channel, the sum gives 65535,
            // and C gives 255.
            const uint32_t l = (306u * g.E[s[x].r] + 601u * g.E[s[x].g] + 117u * g.E[s[x].b] + 512u) >> 10;
            const uint8_t v = g.C[l];
            d[x] = Pixel(v, v, v, s[x].a);
        }
    });
}

void negativeRows(const Bitmap& src, Bitmap& dst)
{
    const GammaTables& g = gamma();
    // Precomputes all 256 inverted levels once per call, so each channel costs one lookup.
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = g.C[65535 - g.E[c]];
    mapRows(src, dst, [&](const Pixel* s, Pixel* d, int w) {
        for (int x = 0; x < w; ++x) {
            const Pixel p = s[x];
            // Pixels with alpha 0 are copied unchanged, so their hidden colour is not inverted.
            d[x] = p.a == 0 ? p : Pixel(table[p.r], table[p.g], table[p.b], p.a);
        }
    });
}

} // namespace

namespace {

// The caption order must match the enum values, because a list index is cast straight to
// BlurStyle.
constexpr const char* kBlurStyleCaptions[] = {"Normal", "Disk", "Corona", "Precise", "Fast"};
static_assert(std::size(kBlurStyleCaptions) == kBlurStyleCount, "one caption per blur style");
constexpr const char* kPixelateQualityCaptions[] = {"Fast", "Linear", "Mitchell", "Spline"};
static_assert(std::size(kPixelateQualityCaptions) == kPixelateQualityCount, "one caption per pixelate quality");

template <size_t N>
QStringList captionList(const char* const (&captions)[N])
{
    QStringList out;
    for (const char* c : captions)
        out << QString::fromLatin1(c);
    return out;
}

} // namespace

const QStringList& blurStyleCaptions()
{
    static const QStringList c = captionList(kBlurStyleCaptions);
    return c;
}

std::optional<BlurStyle> blurStyleFromIndex(int index)
{
    // Indices outside 0..4, including -1, are rejected before the cast.
    if (index < 0 || index >= kBlurStyleCount)
        return std::nullopt;
    return BlurStyle(index);
}

std::optional<BlurStyle> blurStyleFromText(const QString& text)
{
    return fromText(text, blurStyleCaptions(), &blurStyleFromIndex);
}

const QStringList& pixelateQualityCaptions()
{
    static const QStringList c = captionList(kPixelateQualityCaptions);
    return c;
}

std::optional<PixelateQuality> pixelateQualityFromIndex(int index)
{
    if (index < 0 || index >= kPixelateQualityCount)
        return std::nullopt;
    return PixelateQuality(index);
}

std::optional<PixelateQuality> pixelateQualityFromText(const QString& text)
{
    return fromText(text, pixelateQualityCaptions(), &pixelateQualityFromIndex);
}

// ---- grayscale and negative

void GrayscaleInPlace(Bitmap& bmp) { grayscaleRows(bmp, bmp); }

Bitmap Grayscale(const Bitmap& src)
{
    Bitmap out = uninitialisedLike(src);
    if (!out.isEmpty())
        grayscaleRows(src, out);
    return out;
}

void NegativeInPlace(Bitmap& bmp) { negativeRows(bmp, bmp); }

Bitmap Negative(const Bitmap& src)
{
    Bitmap out = uninitialisedLike(src);
    if (!out.isEmpty())
        negativeRows(src, out);
    return out;
}

// ---- pixelate

Bitmap Pixelate(const Bitmap& src, int n, PixelateQuality quality)
{
    // Both n < 1 and an empty source return a copy.
    if (n < 1 || src.isEmpty())
        return src.copy();
    const int W = src.width(), H = src.height();
    // Rounds up, so a partial block still gets a pixel: W = 10 with n = 4 gives sw = 3.
    const int sw = (W + n - 1) / n, sh = (H + n - 1) / n;
    Bitmap small;
    if (quality == PixelateQuality::Fast) {
        small = Bitmap(sw, sh);
        // Centres the samples. With W = 10 and n = 4, ox = 1, so columns 1, 5 and 9 are taken.
        const int ox = (W % n) / 2, oy = (H % n) / 2;
        for (int j = 0; j < sh; ++j) {
            const Pixel* s = src.row(oy + j * n);
            Pixel* d = small.row(j);
            for (int i = 0; i < sw; ++i)
                d[i] = s[ox + i * n];
        }
    } else {
        const ResampleFilter f = quality == PixelateQuality::Linear     ? ResampleFilter::Linear
                                 : quality == PixelateQuality::Mitchell ? ResampleFilter::Mitchell
                                                                        : ResampleFilter::Spline;
        // Reduces the whole picture to sw x sh with the resampler filter of the same name.
        small = Resample(src, sw, sh, f);
    }
    // Enlarge by repeating each pixel into an n x n block, placed so that the
    // grid is centred: block i starts at dx + i n.
    const int dx = (W % n) ? ((W % n) - n) / 2 : 0;
    const int dy = (H % n) ? ((H % n) - n) / 2 : 0;
    Bitmap out(W, H);
    // An empty result means the allocation failed.
    if (out.isEmpty())
        return out; // no memory for the result
    parallelFor(H, 32, [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            // The clamp keeps the index inside the small picture.
            const Pixel* s = small.row(std::clamp((y - dy) / n, 0, sh - 1));
            Pixel* d = out.row(y);
            for (int x = 0; x < W; ++x)
                d[x] = s[std::clamp((x - dx) / n, 0, sw - 1)];
        }
    });
    return out;
}

} // namespace corvane
