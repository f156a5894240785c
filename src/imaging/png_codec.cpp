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

namespace corvane {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFF;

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

} // namespace corvane
