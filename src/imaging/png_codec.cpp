#include "imaging/png_codec.h"

#include "imaging/layered_bitmap.h"
#include "imaging/page_memory.h"
#include "imaging/parallel.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void putBe32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The check sum of a chunk: over its type and data.
uint32_t chunkCrc(const uint8_t* typeAndData, size_t length)
{
    return uint32_t(libdeflate_crc32(0, typeAndData, length));
}

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// ---------------------------------------------------------------- row filters

enum RowFilter : uint8_t { FilterNone, FilterSub, FilterUp, FilterAverage, FilterPaeth };
constexpr int kFilterCount = 5;

// Rows of a band share one filter, chosen on every kSampleStep-th row of it.
constexpr int kBandRows = 32;
constexpr int kSampleStep = 4;

inline int paethPredictor(int a, int b, int c)
{
    const int p = b - c, q = a - c;
    const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A row of the picture as PNG samples: R, G, B and, with 4 bytes a pixel, A.
template <int Bpp>
void samplesOf(const Pixel* src, int width, uint8_t* out)
{
    for (int x = 0; x < width; ++x, out += Bpp) {
        out[0] = src[x].r;
        out[1] = src[x].g;
        out[2] = src[x].b;
        if constexpr (Bpp == 4)
            out[3] = src[x].a;
    }
}

// `cur` filtered against the row above (`prev`, zeros above the first row);
// n bytes.
template <int Bpp>
void filterRow(int filter, const uint8_t* cur, const uint8_t* prev, uint8_t* out, int n)
{
    switch (filter) {
    case FilterNone:
        std::memcpy(out, cur, size_t(n));
        break;
    case FilterSub:
        for (int i = 0; i < Bpp; ++i)
            out[i] = cur[i];
        for (int i = Bpp; i < n; ++i)
            out[i] = uint8_t(cur[i] - cur[i - Bpp]);
        break;
    case FilterUp:
        for (int i = 0; i < n; ++i)
            out[i] = uint8_t(cur[i] - prev[i]);
        break;
    case FilterAverage:
        for (int i = 0; i < Bpp; ++i)
            out[i] = uint8_t(cur[i] - (prev[i] >> 1));
        for (int i = Bpp; i < n; ++i)
            out[i] = uint8_t(cur[i] - ((cur[i - Bpp] + prev[i]) >> 1));
        break;
    default:
        for (int i = 0; i < Bpp; ++i)
            out[i] = uint8_t(cur[i] - prev[i]);
        for (int i = Bpp; i < n; ++i)
            out[i] = uint8_t(cur[i] - paethPredictor(cur[i - Bpp], prev[i], prev[i - Bpp]));
        break;
    }
}

// Bits an ideal order-0 coder needs for bytes with this histogram.
double entropyBits(const std::array<uint32_t, 256>& histogram)
{
    double total = 0, sum = 0;
    for (uint32_t n : histogram) {
        if (n) {
            total += n;
            sum += n * std::log2(double(n));
        }
    }
    return total ? total * std::log2(total) - sum : 0;
}

// Row y of the picture as PNG samples into `cur`, and the row above into
// `prev` (zeros above the first row).
template <int Bpp>
void samplesWithAbove(const Bitmap& b, int y, uint8_t* prev, uint8_t* cur)
{
    if (y > 0)
        samplesOf<Bpp>(b.row(y - 1), b.width(), prev);
    else
        std::memset(prev, 0, size_t(b.width()) * Bpp);
    samplesOf<Bpp>(b.row(y), b.width(), cur);
}

// The filter for rows [y0, y1): the one whose output on every
// kSampleStep-th of them has the least entropy. The deflate stage codes
// photo-like rows mostly as literals, so that is close to the bytes it will
// take. `prev`, `cur` and `trial` are room for a row each.
template <int Bpp>
int leastVariedFilter(const Bitmap& b, int y0, int y1, uint8_t* prev, uint8_t* cur, uint8_t* trial)
{
    const int n = b.width() * Bpp;
    std::array<std::array<uint32_t, 256>, kFilterCount> histograms{};
    for (int y = y0; y < y1; y += kSampleStep) {
        samplesWithAbove<Bpp>(b, y, prev, cur);
        for (int f = 0; f < kFilterCount; ++f) {
            filterRow<Bpp>(f, cur, prev, trial, n);
            auto& h = histograms[size_t(f)];
            for (int i = 0; i < n; ++i)
                ++h[trial[i]];
        }
    }
    int best = 0;
    double bestBits = entropyBits(histograms[0]);
    for (int f = 1; f < kFilterCount; ++f) {
        if (const double bits = entropyBits(histograms[size_t(f)]); bits < bestBits) {
            bestBits = bits;
            best = f;
        }
    }
    return best;
}

// Rows [y0, y1) of the picture as PNG rows (filter byte first) into `out`,
// all with one filter: `filter`, or for Adaptive the least varied one.
template <int Bpp>
void filterBand(const Bitmap& b, int y0, int y1, uint8_t* out, size_t stride, PngFilter filter)
{
    const int n = b.width() * Bpp;
    std::vector<uint8_t> buffer(3 * size_t(n));
    uint8_t* prev = buffer.data();
    uint8_t* cur = prev + n;
    uint8_t* trial = cur + n;
    const int chosen = filter == PngFilter::Adaptive ? leastVariedFilter<Bpp>(b, y0, y1, prev, cur, trial) : int(filter);
    samplesWithAbove<Bpp>(b, y0, prev, cur);
    for (int y = y0;;) {
        uint8_t* row = out + size_t(y) * stride;
        row[0] = uint8_t(chosen);
        filterRow<Bpp>(chosen, cur, prev, row + 1, n);
        if (++y == y1)
            break;
        std::swap(prev, cur);
        samplesOf<Bpp>(b.row(y), b.width(), cur);
    }
}

// ---------------------------------------------------------------- unfiltering

// Pixels are unfiltered as 32-bit words in the picture's own byte order
// (B, G, R, A); the filters work on each byte apart, so the order of the
// bytes within a pixel does not matter as long as it is the same everywhere.

// PNG samples R, G, B (, A) of one pixel as B, G, R, A. With 3 bytes a pixel
// the fourth byte read is the next pixel's (or padding): its lane is set to
// opaque afterwards.
inline uint32_t loadPixel(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16);
}

// Byte-wise sum modulo 256.
inline uint32_t addBytes(uint32_t x, uint32_t y)
{
    return ((x & 0x7F7F7F7Fu) + (y & 0x7F7F7F7Fu)) ^ ((x ^ y) & 0x80808080u);
}

// Byte-wise floor((x + y) / 2).
inline uint32_t averageBytes(uint32_t x, uint32_t y)
{
    return (x & y) + (((x ^ y) & 0xFEFEFEFEu) >> 1);
}

inline uint32_t paethBytes(uint32_t a, uint32_t b, uint32_t c)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i va = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), zero);
    const __m128i vb = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(b)), zero);
    const __m128i vc = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c)), zero);
    __m128i pa = _mm_sub_epi16(vb, vc); // p - a, where p = a + b - c
    __m128i pb = _mm_sub_epi16(va, vc); // p - b
    __m128i pc = _mm_add_epi16(pa, pb); // p - c
    pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
    pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
    pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    const __m128i takeA = _mm_cmpeq_epi16(pa, smallest);
    const __m128i takeB = _mm_andnot_si128(takeA, _mm_cmpeq_epi16(pb, smallest));
    const __m128i takeC = _mm_andnot_si128(_mm_or_si128(takeA, takeB), _mm_set1_epi16(-1));
    const __m128i nearest = _mm_or_si128(_mm_or_si128(_mm_and_si128(takeA, va), _mm_and_si128(takeB, vb)),
                                         _mm_and_si128(takeC, vc));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(nearest, nearest)));
#else
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8)
        out |= uint32_t(paethPredictor(int((a >> s) & 0xFF), int((b >> s) & 0xFF), int((c >> s) & 0xFF))) << s;
    return out;
#endif
}

// One PNG row (after its filter byte) into picture pixels; `above` is the
// picture row above, not read for the first row (First), above which lie
// zeros.
template <int Bpp, bool First>
void unfilterRow(int filter, const uint8_t* in, const uint32_t* above, uint32_t* out, int width)
{
    constexpr uint32_t forced = Bpp == 3 ? 0xFF000000u : 0;
    const auto up = [above](int x) { return First ? 0u : above[x]; };
    uint32_t left = 0, upLeft = 0;
    switch (filter) {
    case FilterNone:
        for (int x = 0; x < width; ++x, in += Bpp)
            out[x] = loadPixel(in) | forced;
        break;
    case FilterSub:
        for (int x = 0; x < width; ++x, in += Bpp)
            out[x] = left = addBytes(loadPixel(in), left) | forced;
        break;
    case FilterUp:
        for (int x = 0; x < width; ++x, in += Bpp)
            out[x] = addBytes(loadPixel(in), up(x)) | forced;
        break;
    case FilterAverage:
        for (int x = 0; x < width; ++x, in += Bpp)
            out[x] = left = addBytes(loadPixel(in), averageBytes(left, up(x))) | forced;
        break;
    default:
        for (int x = 0; x < width; ++x, in += Bpp) {
            const uint32_t u = up(x);
            out[x] = left = addBytes(loadPixel(in), paethBytes(left, u, upLeft)) | forced;
            upLeft = u;
        }
        break;
    }
}

PngDecodeResult failed(const QString& problem)
{
    PngDecodeResult r;
    r.status = PngDecodeStatus::Failed;
    r.problem = problem;
    return r;
}

bool isChunkLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

// ---------------------------------------------------------------- encoding

namespace {

// The filtered rows of the last picture encoded on this thread, kept for the
// next one (a template saves its members again and again): mapping fresh
// pages for every save costs more than filtering into them. Blocks above
// kKeptRowsBytes are not kept, and a thread encoding two pictures at once
// (one nested in the other's wait) takes a fresh block for the second.
constexpr size_t kKeptRowsBytes = size_t(64) << 20;

class RowBuffer {
public:
    explicit RowBuffer(size_t bytes)
    {
        if (bytes > kKeptRowsBytes || t_busy) {
            m_own = PageBlock(bytes);
            m_data = m_own.data();
            return;
        }
        if (t_kept.size() < bytes) {
            t_kept = PageBlock();
            t_kept = PageBlock(bytes);
        }
        m_data = t_kept.data();
        m_kept = t_busy = true;
    }
    ~RowBuffer() { release(); }
    // Done with the rows: a block of its own is freed now.
    void release()
    {
        if (m_kept)
            t_busy = false;
        m_kept = false;
        m_own = PageBlock();
        m_data = nullptr;
    }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    uint8_t* data() const { return m_data; }

private:
    static thread_local PageBlock t_kept;
    static thread_local bool t_busy;
    PageBlock m_own;
    uint8_t* m_data = nullptr;
    bool m_kept = false;
};
thread_local PageBlock RowBuffer::t_kept;
thread_local bool RowBuffer::t_busy = false;

} // namespace

QByteArray encodePng(const Bitmap& bitmap, PngFilter filter)
{
    if (bitmap.isEmpty())
        return {};
    const int w = bitmap.width(), h = bitmap.height();
    const bool opaque = isFullyOpaque(bitmap);
    const int bpp = opaque ? 3 : 4;
    const size_t stride = 1 + size_t(w) * size_t(bpp);
    const size_t rawSize = stride * size_t(h);

    RowBuffer raw(rawSize);
    const int bands = (h + kBandRows - 1) / kBandRows;
    parallelFor(bands, 4, [&](int begin, int end) {
        for (int band = begin; band < end; ++band) {
            const int y0 = band * kBandRows, y1 = std::min(h, y0 + kBandRows);
            if (opaque)
                filterBand<3>(bitmap, y0, y1, raw.data(), stride, filter);
            else
                filterBand<4>(bitmap, y0, y1, raw.data(), stride, filter);
        }
    });

    const int level = qint64(w) * h <= 1000000 ? 4 : 1;
    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::bad_alloc();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);

    // Signature, header, resolution (96 dpi, so that the bytes never depend
    // on the screen), one image data chunk, end.
    constexpr size_t kHead = 8 + (12 + 13) + (12 + 9);
    constexpr size_t kTail = 12;
    QByteArray out;
    out.resize(qsizetype(kHead + 12 + bound + kTail));
    preferLargePages(out.data(), size_t(out.size()));
    auto* u = reinterpret_cast<uint8_t*>(out.data());
    std::memcpy(u, kSignature, 8);
    uint8_t* p = u + 8;
    const auto chunk = [&p](const char* type, const uint8_t* data, uint32_t length) {
        putBe32(p, length);
        std::memcpy(p + 4, type, 4);
        if (length)
            std::memcpy(p + 8, data, length);
        putBe32(p + 8 + length, chunkCrc(p + 4, 4 + size_t(length)));
        p += 12 + length;
    };
    uint8_t ihdr[13];
    putBe32(ihdr, uint32_t(w));
    putBe32(ihdr + 4, uint32_t(h));
    ihdr[8] = 8;                  // bits per sample
    ihdr[9] = opaque ? 2 : 6;     // true colour, with alpha when needed
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filters, not interlaced
    chunk("IHDR", ihdr, 13);
    uint8_t phys[9];
    putBe32(phys, 3780);
    putBe32(phys + 4, 3780);
    phys[8] = 1; // per metre
    chunk("pHYs", phys, 9);

    const size_t packed = libdeflate_zlib_compress(compressor.get(), raw.data(), rawSize, p + 8, bound);
    raw.release();
    if (packed == 0 || packed > kMaxChunkLength)
        throw std::bad_alloc(); // cannot happen within the bound and the largest picture allowed
    putBe32(p, uint32_t(packed));
    std::memcpy(p + 4, "IDAT", 4);
    putBe32(p + 8 + packed, chunkCrc(p + 4, 4 + packed));
    p += 12 + packed;
    chunk("IEND", nullptr, 0);
    out.resize(qsizetype(p - u));
    out.squeeze();
    return out;
}

// ---------------------------------------------------------------- decoding

PngDecodeResult decodePng(QByteArrayView data, qint64 maxPixels)
{
    const auto* u = reinterpret_cast<const uint8_t*>(data.data());
    const size_t size = size_t(data.size());
    if (size < 8 + 25 || std::memcmp(u, kSignature, 8) != 0)
        return failed(QStringLiteral("not a PNG picture"));
    if (be32(u + 8) != 13 || std::memcmp(u + 12, "IHDR", 4) != 0)
        return failed(QStringLiteral("the header chunk is missing"));
    if (chunkCrc(u + 12, 17) != be32(u + 29))
        return failed(QStringLiteral("the header chunk is damaged"));
    const uint32_t w = be32(u + 16), h = be32(u + 20);
    if (w == 0 || h == 0 || w > kMaxChunkLength || h > kMaxChunkLength || qint64(w) * qint64(h) > maxPixels)
        return failed(QStringLiteral("the picture claims %1 x %2 pixels, which is empty or too large").arg(w).arg(h));
    const uint8_t depth = u[24], colour = u[25];
    if (depth != 8 || (colour != 2 && colour != 6) || u[26] != 0 || u[27] != 0 || u[28] != 0)
        return {};
    const int bpp = colour == 6 ? 4 : 3;

    // The chunks up to the end chunk. Image data chunks are gathered; a
    // palette, a colour key or any other critical chunk is left to a full
    // reader.
    struct Span {
        size_t offset, length;
    };
    std::vector<Span> idat;
    size_t idatTotal = 0;
    bool idatClosed = false;
    for (size_t pos = 33;;) {
        if (size - pos < 12)
            return failed(QStringLiteral("the data ends before the end chunk"));
        const uint32_t length = be32(u + pos);
        if (length > kMaxChunkLength || length > size - pos - 12)
            return failed(QStringLiteral("a chunk runs past the end of the data"));
        const uint8_t* type = u + pos + 4;
        if (!isChunkLetter(type[0]) || !isChunkLetter(type[1]) || !isChunkLetter(type[2]) || !isChunkLetter(type[3]))
            return failed(QStringLiteral("a chunk has an invalid name"));
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatClosed)
                return {};
            if (chunkCrc(type, 4 + size_t(length)) != be32(type + 4 + length))
                return failed(QStringLiteral("an image data chunk is damaged"));
            idat.push_back({pos + 8, length});
            idatTotal += length;
        } else {
            idatClosed = !idat.empty();
            if (std::memcmp(type, "IEND", 4) == 0)
                break;
            if ((type[0] >= 'A' && type[0] <= 'Z') || std::memcmp(type, "tRNS", 4) == 0)
                return {};
        }
        pos += 12 + size_t(length);
    }
    if (idat.empty())
        return failed(QStringLiteral("there is no image data"));

    // Deflate codes at most 258 bytes in 2 bits: image data far too short for
    // the picture is refused before its pixels are allocated.
    const size_t stride = 1 + size_t(w) * size_t(bpp);
    const size_t rawSize = stride * size_t(h);
    if (rawSize / 1032 > idatTotal + 1)
        return failed(QStringLiteral("the image data is too short for the picture"));

    try {
        std::unique_ptr<uint8_t[]> joined;
        const uint8_t* stream = u + idat[0].offset;
        if (idat.size() > 1) {
            joined = std::make_unique_for_overwrite<uint8_t[]>(idatTotal);
            size_t at = 0;
            for (const Span& s : idat) {
                std::memcpy(joined.get() + at, u + s.offset, s.length);
                at += s.length;
            }
            stream = joined.get();
        }
        // The image data is inflated into the picture's own memory, at its
        // end, and the rows are unfiltered from there to their place at the
        // front: a pixel is written only where the data read already lay
        // (with 3 bytes a pixel the picture is the larger and the data starts
        // h * (w - 1) bytes in; with 4 the data is h bytes the larger and
        // starts at the front). Four bytes more: a 3-byte pixel is read as a
        // 32-bit word.
        const size_t pixelBytes = size_t(w) * size_t(h) * 4;
        const size_t rawOffset = pixelBytes > rawSize ? pixelBytes - rawSize : 0;
        Bitmap picture = bitmapForOverwrite(int(w), int(h), rawOffset + rawSize + 4 - pixelBytes);
        uint8_t* const base = picture.image().bits();
        uint8_t* const raw = base + rawOffset;
        std::memset(raw + rawSize, 0, 4);
        {
            const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
            if (!inflater)
                throw std::bad_alloc();
            switch (libdeflate_zlib_decompress(inflater.get(), stream, idatTotal, raw, rawSize, nullptr)) {
            case LIBDEFLATE_SUCCESS: break;
            case LIBDEFLATE_SHORT_OUTPUT: return failed(QStringLiteral("the image data ends early"));
            case LIBDEFLATE_INSUFFICIENT_SPACE: return {};
            default: return failed(QStringLiteral("the image data is damaged"));
            }
        }
        joined.reset();

        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* in = raw + size_t(y) * stride;
            const int filter = in[0];
            if (filter >= kFilterCount)
                return failed(QStringLiteral("a row has an unknown filter"));
            auto* out = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(w) * 4);
            if (y == 0)
                bpp == 3 ? unfilterRow<3, true>(filter, in + 1, out, out, int(w))
                         : unfilterRow<4, true>(filter, in + 1, out, out, int(w));
            else
                bpp == 3 ? unfilterRow<3, false>(filter, in + 1, out - w, out, int(w))
                         : unfilterRow<4, false>(filter, in + 1, out - w, out, int(w));
        }
        PngDecodeResult result;
        result.status = PngDecodeStatus::Decoded;
        result.bitmap = std::move(picture);
        return result;
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("there is not enough memory for %1 x %2 pixels").arg(w).arg(h));
    }
}

} // namespace corvane
