#include "imaging/png_codec.h"

#include "imaging/layered_bitmap.h"
#include "imaging/page_memory.h"
#include "imaging/parallel.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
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

// Rows [y0, y1) of the picture as PNG rows (filter byte first) into `out`
// (row y0 first), all with one filter: `filter`, or for Adaptive the least
// varied one.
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
        uint8_t* row = out + size_t(y - y0) * stride;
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
constexpr size_t kKeptRowsBytes = size_t(16) << 20;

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

namespace {

// Signature, header and resolution (96 dpi, so that the bytes never depend
// on the screen), in front of the image data.
constexpr size_t kHead = 8 + (12 + 13) + (12 + 9);
constexpr size_t kTail = 12;

// Appends a chunk at `p` and moves it past.
void putChunk(uint8_t*& p, const char* type, const uint8_t* data, uint32_t length)
{
    putBe32(p, length);
    std::memcpy(p + 4, type, 4);
    if (length)
        std::memcpy(p + 8, data, length);
    putBe32(p + 8 + length, chunkCrc(p + 4, 4 + size_t(length)));
    p += 12 + length;
}

void putHead(uint8_t* u, int w, int h, bool opaque)
{
    std::memcpy(u, kSignature, 8);
    uint8_t* p = u + 8;
    uint8_t ihdr[13];
    putBe32(ihdr, uint32_t(w));
    putBe32(ihdr + 4, uint32_t(h));
    ihdr[8] = 8;                  // bits per sample
    ihdr[9] = opaque ? 2 : 6;     // true colour, with alpha when needed
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filters, not interlaced
    putChunk(p, "IHDR", ihdr, 13);
    uint8_t phys[9];
    putBe32(phys, 3780);
    putBe32(phys + 4, 3780);
    phys[8] = 1; // per metre
    putChunk(p, "pHYs", phys, 9);
}

void filterRows(const Bitmap& b, bool opaque, int y0, int y1, uint8_t* out, size_t stride, PngFilter filter)
{
    if (opaque)
        filterBand<3>(b, y0, y1, out, stride, filter);
    else
        filterBand<4>(b, y0, y1, out, stride, filter);
}

// The whole picture filtered into one buffer and compressed in one go.
QByteArray encodeInOneGo(const Bitmap& bitmap, bool opaque, size_t stride, PngFilter filter)
{
    const int w = bitmap.width(), h = bitmap.height();
    const size_t rawSize = stride * size_t(h);

    RowBuffer raw(rawSize);
    const int bands = (h + kBandRows - 1) / kBandRows;
    parallelFor(bands, 4, [&](int begin, int end) {
        for (int band = begin; band < end; ++band) {
            const int y0 = band * kBandRows, y1 = std::min(h, y0 + kBandRows);
            filterRows(bitmap, opaque, y0, y1, raw.data() + size_t(y0) * stride, stride, filter);
        }
    });

    const int level = qint64(w) * h <= 1000000 ? 4 : 1;
    const std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::bad_alloc();
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);

    // Head, one image data chunk, end.
    QByteArray out;
    out.resize(qsizetype(kHead + 12 + bound + kTail));
    preferLargePages(out.data(), size_t(out.size()));
    auto* u = reinterpret_cast<uint8_t*>(out.data());
    putHead(u, w, h, opaque);
    uint8_t* p = u + kHead;

    const size_t packed = libdeflate_zlib_compress(compressor.get(), raw.data(), rawSize, p + 8, bound);
    raw.release();
    if (packed == 0 || packed > kMaxChunkLength)
        throw std::bad_alloc(); // cannot happen within the bound and the largest picture allowed
    putBe32(p, uint32_t(packed));
    std::memcpy(p + 4, "IDAT", 4);
    putBe32(p + 8 + packed, chunkCrc(p + 4, 4 + packed));
    p += 12 + packed;
    putChunk(p, "IEND", nullptr, 0);
    out.resize(qsizetype(p - u));
    out.squeeze();
    return out;
}

// Rows are compressed in pieces of whole bands, each on its own (the fastest
// compressor works on whole buffers only), and the pieces joined into one
// deflate stream.
constexpr int kMostPiecesAtOnce = 8;

struct Inflater {
    z_stream z{};
    bool ready = false;
    Inflater() = default;
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    ~Inflater()
    {
        if (ready)
            inflateEnd(&z);
    }
    void reset()
    {
        if (ready) {
            inflateReset(&z);
            return;
        }
        if (inflateInit2(&z, -15) != Z_OK)
            throw std::bad_alloc();
        ready = true;
    }
};

// Makes the raw deflate stream in the first `length` bytes of `s` one that
// another may follow: the last-block mark of its final block is cleared and an
// empty stored block brings it to a whole byte. The blocks are found by
// inflating the stream (the compressor does not say where they start).
// Returns the stream's new length.
size_t makeJoinable(uint8_t* s, size_t length, Inflater& inflater)
{
    inflater.reset();
    z_stream& z = inflater.z;
    uint8_t scratch[1 << 16];
    z.next_in = s;
    z.avail_in = uInt(length);
    size_t blockByte = 0; // where the last block seen starts: that bit of that byte
    uint8_t blockBit = 1;
    int unused = -1; // bits after the end of the final block in its last byte
    for (;;) {
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        const int result = inflate(&z, Z_BLOCK);
        if (result == Z_STREAM_END)
            break;
        if (result != Z_OK)
            throw std::bad_alloc(); // cannot happen: the stream is the compressor's
        if (!(z.data_type & 128))
            continue;
        // At the end of a block: the next header, if any, starts after the bits used.
        const int left = z.data_type & 7;
        if (z.data_type & 64) {
            unused = left; // the final one
            continue;
        }
        const size_t used = size_t(z.next_in - s);
        blockByte = left ? used - 1 : used;
        blockBit = uint8_t(left ? 0x100 >> left : 1);
    }
    if (z.avail_in != 0 || unused < 0 || !(s[blockByte] & blockBit))
        throw std::bad_alloc(); // cannot happen, as above
    s[blockByte] &= uint8_t(~blockBit);
    // An empty stored block (a header of three zero bits, then LEN 0 and NLEN
    // 0xFFFF from the next whole byte) brings the stream to a whole byte.
    s[length - 1] &= uint8_t(0xFF >> unused);
    static constexpr uint8_t kEmptyStored[5] = {0, 0, 0, 0xFF, 0xFF};
    const uint8_t* tail = unused >= 3 ? kEmptyStored + 1 : kEmptyStored;
    const size_t tailLength = unused >= 3 ? 4 : 5;
    std::memcpy(s + length, tail, tailLength);
    return length + tailLength;
}

// Appends n bytes to `out`. Growing by resize lets the allocator move a large
// array's pages rather than copy them (append copies the whole array each
// time it outgrows its room, which for a large picture's bytes means twice
// their memory for a moment).
void appendBytes(QByteArray& out, const void* bytes, size_t n)
{
    const qsizetype at = out.size();
    out.resize(at + qsizetype(n));
    std::memcpy(out.data() + at, bytes, n);
}

// The picture filtered and compressed a few pieces at a time, on the worker
// threads, handed to `sink` after the head: each group of pieces compressed
// side by side becomes one image data chunk (the zlib stream runs on across
// them), so that the compressed bytes of a large picture need never be held
// together.
void encodeInBands(const Bitmap& bitmap, bool opaque, size_t stride, const PngWriteOptions& options, const PngSink& sink)
{
    const int w = bitmap.width(), h = bitmap.height();
    const size_t bandBytes = size_t(kBandRows) * stride;
    const size_t bandsPerPiece = std::max<size_t>(1, (options.pieceBytes + bandBytes - 1) / bandBytes);
    const int rowsPerPiece = kBandRows * int(std::min<size_t>(bandsPerPiece, size_t(h) / kBandRows + 1));
    const size_t pieceBytes = size_t(rowsPerPiece) * stride; // a whole piece; only the last is shorter
    const int pieces = (h + rowsPerPiece - 1) / rowsPerPiece;
    const int atOnce = std::min(pieces, std::clamp(parallelThreads(), 2, kMostPiecesAtOnce));

    struct Lane {
        std::unique_ptr<libdeflate_compressor, CompressorFree> compressor;
        Inflater inflater;
        std::vector<uint8_t> packed;
        size_t length = 0;
        uint32_t check = 1;
    };
    PageBlock raw(size_t(atOnce) * pieceBytes);
    std::vector<Lane> lanes(static_cast<size_t>(atOnce));
    for (Lane& lane : lanes) {
        lane.compressor.reset(libdeflate_alloc_compressor(1));
        if (!lane.compressor)
            throw std::bad_alloc();
        // Room for a whole piece and the empty block that ends it.
        lane.packed.resize(libdeflate_deflate_compress_bound(lane.compressor.get(), pieceBytes) + 5);
    }

    uint8_t head[kHead];
    putHead(head, w, h, opaque);
    sink(head, kHead);
    uLong check = 1;

    const auto rowsOf = [&](int piece) {
        const int y0 = piece * rowsPerPiece;
        return std::pair(y0, std::min(h, y0 + rowsPerPiece));
    };
    for (int first = 0; first < pieces; first += atOnce) {
        const int count = std::min(atOnce, pieces - first);
        const int y0 = rowsOf(first).first, y1 = rowsOf(first + count - 1).second;
        parallelFor((y1 - y0 + kBandRows - 1) / kBandRows, 1, [&](int begin, int end) {
            for (int band = begin; band < end; ++band) {
                const int top = y0 + band * kBandRows;
                filterRows(bitmap, opaque, top, std::min(h, top + kBandRows), raw.data() + size_t(band) * bandBytes,
                           stride, options.filter);
            }
        });
        parallelFor(count, 1, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                Lane& lane = lanes[size_t(i)];
                const auto [top, bottom] = rowsOf(first + i);
                const uint8_t* rows = raw.data() + size_t(i) * pieceBytes;
                const size_t n = size_t(bottom - top) * stride;
                lane.check = libdeflate_adler32(1, rows, n);
                lane.length = libdeflate_deflate_compress(lane.compressor.get(), rows, n, lane.packed.data(),
                                                          lane.packed.size() - 5);
                if (lane.length == 0)
                    throw std::bad_alloc(); // cannot happen within the bound
                if (first + i < pieces - 1)
                    lane.length = makeJoinable(lane.packed.data(), lane.length, lane.inflater);
            }
        });
        // A chunk per piece (so that the bytes do not depend on how many go
        // side by side): the zlib header before the first, the check of all
        // rows after the last.
        for (int i = 0; i < count; ++i) {
            const Lane& lane = lanes[size_t(i)];
            const auto [top, bottom] = rowsOf(first + i);
            check = adler32_combine(check, lane.check, z_off_t(size_t(bottom - top) * stride));
            const bool opening = first + i == 0, closing = first + i == pieces - 1;
            const size_t length = lane.length + (opening ? 2 : 0) + (closing ? 4 : 0);
            if (length > kMaxChunkLength)
                throw std::bad_alloc(); // cannot happen: a piece is far smaller
            uint8_t start[10];
            putBe32(start, uint32_t(length));
            std::memcpy(start + 4, "IDAT\x78\x01", 6); // zlib header: deflate, fastest
            const size_t startBytes = opening ? 10 : 8;
            uint32_t crc = uint32_t(libdeflate_crc32(0, start + 4, startBytes - 4));
            sink(start, startBytes);
            crc = uint32_t(libdeflate_crc32(crc, lane.packed.data(), lane.length));
            sink(lane.packed.data(), lane.length);
            uint8_t end[8 + kTail];
            uint8_t* p = end;
            if (closing) {
                putBe32(p, uint32_t(check));
                crc = uint32_t(libdeflate_crc32(crc, p, 4));
                p += 4;
            }
            putBe32(p, crc);
            p += 4;
            if (closing)
                putChunk(p, "IEND", nullptr, 0);
            sink(end, size_t(p - end));
        }
        if (y1 < h)
            reportProgress(options.progress, y1, h);
    }
}

} // namespace

namespace {

// Whether every pixel is opaque, for a large picture: looked at on the worker
// threads, reporting no rows done between parts of kOpaqueCheckBytes, so that
// a stop is heeded while a picture of a gigabyte is looked at.
constexpr size_t kOpaqueCheckBytes = size_t(64) << 20;

bool isFullyOpaqueReporting(const Bitmap& b, const Progress& progress)
{
    const int w = b.width(), h = b.height();
    const int rowsAtOnce = int(std::clamp<size_t>(kOpaqueCheckBytes / (size_t(w) * sizeof(Pixel)), 1, size_t(h)));
    for (int top = 0; top < h; top += rowsAtOnce) {
        const int bottom = std::min(h, top + rowsAtOnce);
        std::atomic<bool> opaque{true};
        parallelFor(bottom - top, 16, [&](int begin, int end) {
            for (int y = top + begin; y < top + end && opaque.load(std::memory_order_relaxed); ++y) {
                const Pixel* p = b.row(y);
                uint32_t all = 0xFF;
                for (int x = 0; x < w; ++x)
                    all &= p[x].a;
                if (all != 0xFF)
                    opaque = false;
            }
        });
        if (!opaque)
            return false;
        reportProgress(progress, 0, h);
    }
    return true;
}

} // namespace

QByteArray encodePng(const Bitmap& bitmap, const PngWriteOptions& options)
{
    QByteArray out;
    encodePngTo(bitmap, options, [&](const uint8_t* bytes, size_t n) { appendBytes(out, bytes, n); });
    out.squeeze();
    return out;
}

void encodePngTo(const Bitmap& bitmap, const PngWriteOptions& options, const PngSink& sink)
{
    if (bitmap.isEmpty())
        return;
    const size_t w = size_t(bitmap.width()), h = size_t(bitmap.height());
    // Pictures whose rows fit the limit even with alpha are small: looked at
    // at once.
    const bool opaque = (1 + 4 * w) * h <= options.oneShotBytes ? isFullyOpaque(bitmap)
                                                                : isFullyOpaqueReporting(bitmap, options.progress);
    const size_t stride = 1 + w * (opaque ? 3 : 4);
    if (stride * h <= options.oneShotBytes) {
        const QByteArray bytes = encodeInOneGo(bitmap, opaque, stride, options.filter);
        sink(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        return;
    }
    encodeInBands(bitmap, opaque, stride, options, sink);
}

} // namespace corvane
