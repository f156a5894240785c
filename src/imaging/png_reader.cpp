// Reading PNG pictures of every kind: the chunks are walked and checked, the
// image data inflated (in one go when small, row by row otherwise) and each
// row unfiltered and converted into the picture as it arrives.
#include "imaging/png_codec.h"

#include "imaging/page_memory.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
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
constexpr int kFilterCount = 5;
enum RowFilter : uint8_t { FilterNone, FilterSub, FilterUp, FilterAverage, FilterPaeth };

uint32_t be32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint32_t chunkCrc(const uint8_t* typeAndData, size_t length)
{
    return uint32_t(libdeflate_crc32(0, typeAndData, length));
}

inline int paethPredictor(int a, int b, int c)
{
    const int p = b - c, q = a - c;
    const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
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

// Rows of any kind: unfiltered byte by byte into `cur` (the row above, of the
// same pass, in `prev`, or zeros when `prev` is null), with `bpp` the bytes a
// pixel takes (at least 1).
void unfilterBytes(int filter, uint8_t* cur, const uint8_t* prev, size_t n, size_t bpp)
{
    const auto up = [prev](size_t i) { return prev ? int(prev[i]) : 0; };
    switch (filter) {
    case FilterNone:
        break;
    case FilterSub:
        for (size_t i = bpp; i < n; ++i)
            cur[i] = uint8_t(cur[i] + cur[i - bpp]);
        break;
    case FilterUp:
        if (prev)
            for (size_t i = 0; i < n; ++i)
                cur[i] = uint8_t(cur[i] + prev[i]);
        break;
    case FilterAverage:
        for (size_t i = 0; i < n; ++i)
            cur[i] = uint8_t(cur[i] + (((i >= bpp ? cur[i - bpp] : 0) + up(i)) >> 1));
        break;
    default:
        for (size_t i = 0; i < n; ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0, c = i >= bpp ? up(i - bpp) : 0;
            cur[i] = uint8_t(cur[i] + paethPredictor(a, up(i), c));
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

// A refusal with its reason, thrown within the decode and returned as Failed.
struct Refusal {
    QString problem;
};

// The seven passes of an interlaced picture: first column and row, steps.
constexpr int kPassX[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassY[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

struct Header {
    uint32_t width = 0, height = 0;
    int depth = 8, colour = 6;
    bool interlaced = false;

    int channels() const
    {
        switch (colour) {
        case 0: case 3: return 1;
        case 4: return 2;
        case 2: return 3;
        default: return 4;
        }
    }
    int bitsPerPixel() const { return channels() * depth; }
    // Bytes of a row of `w` pixels, its filter byte not counted.
    size_t rowBytes(uint32_t w) const { return (size_t(w) * size_t(bitsPerPixel()) + 7) / 8; }
    uint32_t passWidth(int p) const
    {
        return width > uint32_t(kPassX[p]) ? (width - uint32_t(kPassX[p]) + uint32_t(kPassDx[p]) - 1) / uint32_t(kPassDx[p]) : 0;
    }
    uint32_t passHeight(int p) const
    {
        return height > uint32_t(kPassY[p]) ? (height - uint32_t(kPassY[p]) + uint32_t(kPassDy[p]) - 1) / uint32_t(kPassDy[p]) : 0;
    }
    int passes() const { return interlaced ? 7 : 1; }
    // The inflated image data: every row of every pass with its filter byte.
    size_t rawSize() const
    {
        if (!interlaced)
            return (1 + rowBytes(width)) * size_t(height);
        size_t total = 0;
        for (int p = 0; p < 7; ++p)
            if (const uint32_t w = passWidth(p); w > 0)
                total += (1 + rowBytes(w)) * size_t(passHeight(p));
        return total;
    }
};

// Takes the inflated rows one by one, in the order they come (pass by pass),
// and writes their pixels into the picture.
class RowWriter {
public:
    RowWriter(const Header& header, Bitmap& picture, const std::array<Pixel, 256>& palette, bool hasKey,
              const std::array<uint16_t, 3>& key)
        : m_h(header), m_picture(picture), m_palette(palette), m_hasKey(hasKey), m_key(key),
          m_fast(!header.interlaced && header.depth == 8 && (header.colour == 2 || header.colour == 6) && !hasKey)
    {
        m_bpp = std::max<size_t>(1, size_t(header.bitsPerPixel()) / 8);
        // Memory for the row above, touched only as rows are taken: a row
        // may be long, and the data behind it short.
        if (!m_fast)
            m_prev = std::make_unique_for_overwrite<uint8_t[]>(header.rowBytes(header.width) + 8);
        for (m_pass = 0; m_pass < m_h.passes() && !passHasRows(); ++m_pass) {
        }
        startPass();
    }

    // Bytes of the next row, its filter byte included; 0 when every row is in.
    size_t nextRowBytes() const { return m_pass < m_h.passes() ? 1 + m_rowBytes : 0; }
    // The most any row takes (a row of the whole width).
    size_t largestRowBytes() const { return 1 + m_h.rowBytes(m_h.width); }

    // Takes the next row: `row` holds nextRowBytes() bytes and 8 more that
    // may be read (not used) and written.
    void take(uint8_t* row)
    {
        const int filter = row[0];
        if (filter >= kFilterCount)
            throw Refusal{QStringLiteral("a row has an unknown filter")};
        if (m_fast)
            takeFast(filter, row + 1);
        else
            takeAnyKind(filter, row + 1);
        if (++m_row == m_passRows) {
            do
                ++m_pass;
            while (m_pass < m_h.passes() && !passHasRows());
            startPass();
        }
    }

private:
    bool passHasRows() const
    {
        return !m_h.interlaced || (m_h.passWidth(m_pass) > 0 && m_h.passHeight(m_pass) > 0);
    }

    void startPass()
    {
        m_row = 0;
        if (m_pass >= m_h.passes())
            return;
        m_passWidth = m_h.interlaced ? m_h.passWidth(m_pass) : m_h.width;
        m_passRows = m_h.interlaced ? m_h.passHeight(m_pass) : m_h.height;
        m_rowBytes = m_h.rowBytes(m_passWidth);

    }

    // 8-bit true colour, with or without alpha, not interlaced: straight into
    // the picture, against the picture's row above.
    void takeFast(int filter, const uint8_t* in)
    {
        const int w = int(m_h.width);
        const int y = int(m_row);
        auto* out = reinterpret_cast<uint32_t*>(m_picture.row(y));
        const uint32_t* above = y > 0 ? reinterpret_cast<const uint32_t*>(m_picture.row(y - 1)) : out;
        if (m_h.colour == 2)
            y == 0 ? unfilterRow<3, true>(filter, in, above, out, w) : unfilterRow<3, false>(filter, in, above, out, w);
        else
            y == 0 ? unfilterRow<4, true>(filter, in, above, out, w) : unfilterRow<4, false>(filter, in, above, out, w);
    }

    uint32_t sample(const uint8_t* in, size_t i) const
    {
        switch (m_h.depth) {
        case 16: return (uint32_t(in[2 * i]) << 8) | in[2 * i + 1];
        case 8: return in[i];
        default: {
            const size_t bit = i * size_t(m_h.depth);
            const int shift = 8 - m_h.depth - int(bit % 8);
            return (uint32_t(in[bit / 8]) >> shift) & ((1u << m_h.depth) - 1);
        }
        }
    }

    // A sample at the picture's depth as 8 bits.
    uint8_t eightBits(uint32_t v) const
    {
        switch (m_h.depth) {
        case 16: return uint8_t((v + 128) / 257);
        case 8: return uint8_t(v);
        case 4: return uint8_t(v * 17);
        case 2: return uint8_t(v * 85);
        default: return uint8_t(v * 255);
        }
    }

    void takeAnyKind(int filter, uint8_t* in)
    {
        unfilterBytes(filter, in, m_row == 0 ? nullptr : m_prev.get(), m_rowBytes, m_bpp);
        const int p = m_h.interlaced ? m_pass : 0;
        const uint32_t y = m_h.interlaced ? uint32_t(kPassY[p]) + m_row * uint32_t(kPassDy[p]) : m_row;
        const size_t x0 = m_h.interlaced ? size_t(kPassX[p]) : 0, dx = m_h.interlaced ? size_t(kPassDx[p]) : 1;
        Pixel* out = m_picture.row(int(y)) + x0;
        const uint32_t n = m_passWidth;
        switch (m_h.colour) {
        case 0:
            for (uint32_t x = 0; x < n; ++x, out += dx) {
                const uint32_t v = sample(in, x);
                const uint8_t g = eightBits(v);
                *out = Pixel(g, g, g, m_hasKey && v == m_key[0] ? 0 : 255);
            }
            break;
        case 2:
            for (uint32_t x = 0; x < n; ++x, out += dx) {
                const uint32_t r = sample(in, 3 * size_t(x)), g = sample(in, 3 * size_t(x) + 1), b = sample(in, 3 * size_t(x) + 2);
                const bool keyed = m_hasKey && r == m_key[0] && g == m_key[1] && b == m_key[2];
                *out = Pixel(eightBits(r), eightBits(g), eightBits(b), keyed ? 0 : 255);
            }
            break;
        case 3:
            for (uint32_t x = 0; x < n; ++x, out += dx)
                *out = m_palette[sample(in, x)];
            break;
        case 4:
            for (uint32_t x = 0; x < n; ++x, out += dx) {
                const uint8_t g = eightBits(sample(in, 2 * size_t(x)));
                *out = Pixel(g, g, g, eightBits(sample(in, 2 * size_t(x) + 1)));
            }
            break;
        default:
            for (uint32_t x = 0; x < n; ++x, out += dx) {
                const size_t i = 4 * size_t(x);
                *out = Pixel(eightBits(sample(in, i)), eightBits(sample(in, i + 1)), eightBits(sample(in, i + 2)),
                             eightBits(sample(in, i + 3)));
            }
            break;
        }
        std::memcpy(m_prev.get(), in, m_rowBytes);
    }

    const Header& m_h;
    Bitmap& m_picture;
    const std::array<Pixel, 256>& m_palette;
    const bool m_hasKey;
    const std::array<uint16_t, 3> m_key;
    const bool m_fast;
    size_t m_bpp = 1;
    std::unique_ptr<uint8_t[]> m_prev;
    int m_pass = 0;
    uint32_t m_row = 0, m_passRows = 0, m_passWidth = 0;
    size_t m_rowBytes = 0;
};

struct Span {
    size_t offset, length;
};

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The image data inflated in one go into a buffer, then handed on row by row;
// `progress` hears of the rows as their share of the image data.
void inflateAtOnce(const uint8_t* u, const std::vector<Span>& idat, size_t idatTotal, size_t rawSize, RowWriter& rows,
                   const Progress& progress)
{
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
    // Eight bytes more: a row's last pixel may be read as a word.
    const std::unique_ptr<uint8_t[]> raw = std::make_unique_for_overwrite<uint8_t[]>(rawSize + 8);
    std::memset(raw.get() + rawSize, 0, 8);
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater)
        throw std::bad_alloc();
    size_t produced = 0;
    switch (libdeflate_zlib_decompress(inflater.get(), stream, idatTotal, raw.get(), rawSize, &produced)) {
    case LIBDEFLATE_SUCCESS: break;
    case LIBDEFLATE_INSUFFICIENT_SPACE: throw Refusal{QStringLiteral("the image data holds more than the picture")};
    default: throw Refusal{QStringLiteral("the image data is damaged")};
    }
    if (produced < rawSize)
        throw Refusal{QStringLiteral("the image data ends early")};
    joined.reset();
    size_t reported = 0;
    for (size_t at = 0; const size_t n = rows.nextRowBytes(); at += n) {
        rows.take(raw.get() + at);
        if (at + n - reported >= (size_t(1) << 18)) {
            reported = at + n;
            reportProgress(progress, qint64(double(reported) / double(rawSize) * double(idatTotal)), qint64(idatTotal));
        }
    }
}

struct InflateEnd {
    void operator()(z_stream* z) const { inflateEnd(z); }
};

// The image data inflated as it is read, a row at a time straight into a row
// buffer: memory and time grow with the data actually there, and the decode
// stops (WorkCancelled) whenever the progress answers false.
void inflateByRows(const uint8_t* u, const std::vector<Span>& idat, size_t idatTotal, RowWriter& rows,
                   const Progress& progress)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw std::bad_alloc();
    const std::unique_ptr<z_stream, InflateEnd> owner(&zs);
    size_t next = 0, consumed = 0, reported = 0, produced = 0, producedReported = 0;
    // More input when the current piece is used up: false when there is none.
    const auto feed = [&] {
        while (zs.avail_in == 0 && next < idat.size()) {
            zs.next_in = const_cast<Bytef*>(u + idat[next].offset);
            zs.avail_in = uInt(idat[next].length);
            consumed += idat[next].length;
            ++next;
        }
        return zs.avail_in > 0;
    };
    const auto report = [&] {
        // Every 256 KiB read or 8 MiB of rows made, whichever comes first.
        const size_t done = consumed - zs.avail_in;
        if (done - reported >= (size_t(1) << 18) || produced - producedReported >= (size_t(8) << 20)) {
            reported = done;
            producedReported = produced;
            reportProgress(progress, qint64(done), qint64(idatTotal));
        }
    };
    // Touched only as far as rows are inflated into it.
    const size_t largest = rows.largestRowBytes();
    const std::unique_ptr<uint8_t[]> row = std::make_unique_for_overwrite<uint8_t[]>(largest + 8);
    std::memset(row.get() + largest, 0, 8);
    while (const size_t n = rows.nextRowBytes()) {
        zs.next_out = row.get();
        zs.avail_out = uInt(n);
        while (zs.avail_out > 0) {
            const bool more = feed();
            const int status = inflate(&zs, Z_NO_FLUSH);
            if (status == Z_STREAM_END && zs.avail_out > 0)
                throw Refusal{QStringLiteral("the image data ends early")};
            if (status == Z_MEM_ERROR)
                throw std::bad_alloc();
            if (status == Z_BUF_ERROR && !more)
                throw Refusal{QStringLiteral("the image data is damaged")};
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw Refusal{QStringLiteral("the image data is damaged")};
            report();
        }
        rows.take(row.get());
        produced += n;
    }
    // Every row is in: the stream must end here (checked by its check sum),
    // without a byte more for the picture.
    for (;;) {
        uint8_t spare = 0;
        zs.next_out = &spare;
        zs.avail_out = 1;
        const bool more = feed();
        const int status = inflate(&zs, Z_NO_FLUSH);
        if (zs.avail_out == 0)
            throw Refusal{QStringLiteral("the image data holds more than the picture")};
        if (status == Z_STREAM_END)
            break;
        if (status == Z_MEM_ERROR)
            throw std::bad_alloc();
        if ((status == Z_BUF_ERROR && !more) || (status != Z_OK && status != Z_BUF_ERROR))
            throw Refusal{QStringLiteral("the image data is damaged")};
    }
    reportProgress(progress, qint64(idatTotal), qint64(idatTotal));
}

} // namespace

PngDecodeResult decodePng(QByteArrayView data, const PngReadOptions& options)
{
    const auto* u = reinterpret_cast<const uint8_t*>(data.data());
    const size_t size = size_t(data.size());
    if (size < 8 + 25 || std::memcmp(u, kSignature, 8) != 0)
        return failed(QStringLiteral("not a PNG picture"));
    if (be32(u + 8) != 13 || std::memcmp(u + 12, "IHDR", 4) != 0)
        return failed(QStringLiteral("the header chunk is missing"));
    if (chunkCrc(u + 12, 17) != be32(u + 29))
        return failed(QStringLiteral("the header chunk is damaged"));
    Header h;
    h.width = be32(u + 16);
    h.height = be32(u + 20);
    if (h.width == 0 || h.height == 0 || h.width > kMaxChunkLength || h.height > kMaxChunkLength ||
        qint64(h.width) * qint64(h.height) > options.maxPixels)
        return failed(QStringLiteral("the picture claims %1 x %2 pixels, which is empty or too large").arg(h.width).arg(h.height));
    h.depth = u[24];
    h.colour = u[25];
    const bool depthFits = [&] {
        switch (h.colour) {
        case 0: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
        case 3: return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
        case 2: case 4: case 6: return h.depth == 8 || h.depth == 16;
        default: return false;
        }
    }();
    if (!depthFits)
        return failed(QStringLiteral("the header gives an unknown kind of picture (colour type %1, %2 bits)").arg(h.colour).arg(h.depth));
    if (u[26] != 0 || u[27] != 0 || u[28] > 1)
        return failed(QStringLiteral("the header gives an unknown compression, filter or interlace method"));
    h.interlaced = u[28] == 1;

    // The chunks up to the end chunk. Image data chunks are gathered (they
    // must follow each other); the palette and the transparency are read;
    // other ancillary chunks are skipped, unknown critical ones refused. A
    // transparency chunk that does not fit the picture, comes out of place
    // or is damaged is ignored, as full readers do.
    std::vector<Span> idat;
    size_t idatTotal = 0;
    bool idatClosed = false, havePalette = false, haveKey = false, haveTransparency = false;
    std::array<Pixel, 256> palette;
    palette.fill(Pixel(0, 0, 0, 255));
    int paletteSize = 0;
    std::array<uint16_t, 3> key{};
    for (size_t pos = 33;;) {
        if (size - pos < 12)
            return failed(QStringLiteral("the data ends before the end chunk"));
        const uint32_t length = be32(u + pos);
        const uint8_t* type = u + pos + 4;
        const uint8_t* body = type + 4;
        const bool named = isChunkLetter(type[0]) && isChunkLetter(type[1]) && isChunkLetter(type[2]) && isChunkLetter(type[3]);
        if (length > kMaxChunkLength || length > size - pos - 12)
            return failed(QStringLiteral("the chunk %1 claims %2 bytes, but only %3 bytes of the data are left")
                              .arg(named ? QString::fromLatin1(reinterpret_cast<const char*>(type), 4)
                                         : QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(type), 4).toHex().toUpper()))
                              .arg(length)
                              .arg(size - pos - 12));
        if (!named)
            return failed(QStringLiteral("a chunk has an invalid name"));
        const bool intact = chunkCrc(type, 4 + size_t(length)) == be32(body + length);
                if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatClosed)
                return failed(QStringLiteral("the image data is split by other chunks"));
            if (!intact)
                return failed(QStringLiteral("an image data chunk is damaged"));
            idat.push_back({pos + 8, length});
            idatTotal += length;
        } else {
            idatClosed = !idat.empty();
            if (std::memcmp(type, "IEND", 4) == 0)
                break;
            if (std::memcmp(type, "PLTE", 4) == 0) {
                if (!intact)
                    return failed(QStringLiteral("the palette chunk is damaged"));
                if (havePalette || !idat.empty())
                    return failed(QStringLiteral("the palette chunk is repeated or out of place"));
                havePalette = true;
                // A suggested palette of a true colour picture, or any in a
                // grey one, is not used.
                if (h.colour == 3) {
                    if (length == 0 || length % 3 != 0 || length > 3 * 256)
                        return failed(QStringLiteral("the palette chunk has a wrong length (%1 bytes)").arg(length));
                    paletteSize = int(length / 3);
                    for (int i = 0; i < paletteSize; ++i)
                        palette[size_t(i)] = Pixel(body[3 * i], body[3 * i + 1], body[3 * i + 2]);
                }
            } else if (std::memcmp(type, "tRNS", 4) == 0) {
                const bool usable = intact && !haveTransparency && idat.empty();
                if (usable && h.colour == 3 && havePalette && length >= 1 && int(length) <= paletteSize) {
                    haveTransparency = true;
                    for (uint32_t i = 0; i < length; ++i)
                        palette[i].a = body[i];
                } else if (usable && h.colour == 0 && length == 2) {
                    haveTransparency = haveKey = true;
                    key[0] = uint16_t(((body[0] << 8) | body[1]) & ((1u << h.depth) - 1));
                } else if (usable && h.colour == 2 && length == 6) {
                    haveTransparency = haveKey = true;
                    for (int c = 0; c < 3; ++c)
                        key[size_t(c)] = uint16_t(((body[2 * c] << 8) | body[2 * c + 1]) & ((1u << h.depth) - 1));
                }
            } else if (type[0] >= 'A' && type[0] <= 'Z') {
                return failed(QStringLiteral("the picture needs a chunk this reader does not know (%1)").arg(QString::fromLatin1(reinterpret_cast<const char*>(type), 4)));
            }
        }
        pos += 12 + size_t(length);
    }
    if (h.colour == 3 && !havePalette)
        return failed(QStringLiteral("the palette chunk is missing"));
    if (idat.empty())
        return failed(QStringLiteral("there is no image data"));

    // Deflate codes at most 258 bytes in 2 bits: image data far too short for
    // the picture is refused before its pixels are allocated.
    const size_t rawSize = h.rawSize();
    if (rawSize / 1032 > idatTotal + 1)
        return failed(QStringLiteral("the image data is too short for the picture"));

    try {
        Bitmap picture = bitmapMappedAsWritten(int(h.width), int(h.height));
        RowWriter rows(h, picture, palette, haveKey, key);
        if (rawSize <= options.oneShotBytes) {
            inflateAtOnce(u, idat, idatTotal, rawSize, rows, options.progress);
            reportProgress(options.progress, qint64(idatTotal), qint64(idatTotal));
        } else
            inflateByRows(u, idat, idatTotal, rows, options.progress);
        PngDecodeResult result;
        result.status = PngDecodeStatus::Decoded;
        result.bitmap = std::move(picture);
        return result;
    } catch (const Refusal& r) {
        return failed(r.problem);
    } catch (const std::bad_alloc&) {
        return failed(QStringLiteral("there is not enough memory for %1 x %2 pixels").arg(h.width).arg(h.height));
    }
}

} // namespace corvane
