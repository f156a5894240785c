// Overlap-save convolution: the picture is cut into tiles of tx x ty pixels
// that overlap by twice the mask's reach; each tile is transformed, multiplied
// by the mask's spectrum and transformed back, and its inner part, which the
// wrap-around of the cyclic convolution does not reach, is the result there.
//
// A tile's 2-D transform is done as one pass over its rows (real to complex,
// eight rows per call) and one over the columns of the row spectra, eight
// columns at a time copied into contiguous columns, where the forward
// transform, the multiplication and the inverse transform run while they are
// in cache. The inverse row pass is done only for the rows kept.
#include "imaging/fft_convolve.h"

#include "imaging/filter_pixels.h"
#include "imaging/lazy_library.h"
#include "imaging/parallel.h"
#include "imaging/simd_copies.h"

#include <fftw3.h>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <new>
#include <stdexcept>
#include <utility>

namespace corvane::detail {

namespace {

constexpr int kRowBatch = 8;    // rows per row transform call
constexpr int kColumnBlock = 8; // spectrum columns per column block
constexpr int kMaxTile = 4096;
constexpr size_t kAlign = 64;

int roundUp(int v, int m) { return (v + m - 1) / m * m; }

// The per-pixel loops work on eight pixels at a time, compiled once per
// instruction-set level (see simd_copies.h).

// Eight-lane vectors never cross a call in this file, so the ABI note about
// passing them without AVX does not concern us.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef int32_t v8i __attribute__((vector_size(32)));
typedef float v8f __attribute__((vector_size(32)));

// Unaligned access to them is a plain dereference, never a call, which would
// pass the vectors by a different ABI with and without AVX.
typedef int32_t v8iu __attribute__((vector_size(32), aligned(1), may_alias));
typedef float v8fu __attribute__((vector_size(32), aligned(1), may_alias));
#define CORVANE_LOAD8I(p) (*reinterpret_cast<const v8iu*>(p))
#define CORVANE_LOAD8F(p) (*reinterpret_cast<const v8fu*>(p))
#define CORVANE_STORE8I(p, v) (*reinterpret_cast<v8iu*>(p) = (v))
#define CORVANE_STORE8F(p, v) (*reinterpret_cast<v8fu*>(p) = (v))

// Floats per row of the real tile rows, complex values per row of the
// spectrum, and spectrum rows (whole row batches plus one spare batch, so
// that the inverse pass may start at any row).
int realStride(int tx) { return roundUp(tx, int(kAlign / sizeof(float))); }
int spectrumStride(int tx) { return roundUp(tx / 2 + 1, kColumnBlock); }
int spectrumRows(int ty) { return roundUp(ty, kRowBatch) + kRowBatch; }

struct AlignedFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using AlignedArray = std::unique_ptr<T[], AlignedFree>;

// Large buffers are asked to live on huge pages where the system offers them:
// touching fresh memory page by page costs more than the transforms on some
// virtual machines (about 17 us a 4 KB page was measured).
template <class T>
AlignedArray<T> allocate(size_t count)
{
    constexpr size_t kHuge = size_t(2) << 20;
    const size_t bytes = count * sizeof(T);
    if (bytes >= kHuge) {
        const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
        void* p = std::aligned_alloc(kHuge, rounded);
#ifdef MADV_HUGEPAGE
        if (p)
            madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return AlignedArray<T>(static_cast<T*>(p));
    }
    return AlignedArray<T>(static_cast<T*>(std::aligned_alloc(kAlign, std::max(kAlign, (bytes + kAlign - 1) / kAlign * kAlign))));
}

// ---------------------------------------------------------------- FFTW

// FFTW, opened when a blur first needs it (see lazy_library.h).
struct Fftw {
    decltype(&fftwf_plan_many_dft_r2c) plan_many_dft_r2c = nullptr;
    decltype(&fftwf_plan_many_dft_c2r) plan_many_dft_c2r = nullptr;
    decltype(&fftwf_plan_many_dft) plan_many_dft = nullptr;
    decltype(&fftwf_execute_dft) execute_dft = nullptr;
    decltype(&fftwf_execute_dft_r2c) execute_dft_r2c = nullptr;
    decltype(&fftwf_execute_dft_c2r) execute_dft_c2r = nullptr;
};

// Null where the library cannot be had: the transforms are then never the
// cheaper way (their costs are infinite) and the blurs convolve directly.
const Fftw* fftw()
{
    static const Fftw* const api = []() -> const Fftw* {
        static LazyLibrary library(CORVANE_FFTW3F_SONAME);
        static Fftw f;
        const bool found = library.resolve(f.plan_many_dft_r2c, "fftwf_plan_many_dft_r2c") &&
                           library.resolve(f.plan_many_dft_c2r, "fftwf_plan_many_dft_c2r") &&
                           library.resolve(f.plan_many_dft, "fftwf_plan_many_dft") &&
                           library.resolve(f.execute_dft, "fftwf_execute_dft") &&
                           library.resolve(f.execute_dft_r2c, "fftwf_execute_dft_r2c") &&
                           library.resolve(f.execute_dft_c2r, "fftwf_execute_dft_c2r");
        if (!found)
            qWarning("Blurs convolve directly: %s", qPrintable(library.problem()));
        return found ? &f : nullptr;
    }();
    return api;
}

// ---------------------------------------------------------------- plans

struct Plans {
    fftwf_plan rowForward = nullptr, rowInverse = nullptr, columnForward = nullptr, columnInverse = nullptr;
};

// Plans are made once per tile size with FFTW_ESTIMATE, which chooses the
// same algorithm on every run (measured plans could differ between runs and
// with them the last bits of the results). Every buffer they later run on is
// aligned to kAlign and laid out as here, as new-array execution requires.
const Plans* plansFor(int tx, int ty)
{
    static std::mutex mutex; // FFTW's planner is not thread-safe
    static std::map<std::pair<int, int>, Plans> cache;
    std::lock_guard lock(mutex);
    auto it = cache.find({tx, ty});
    if (it != cache.end())
        return &it->second;
    const int rs = realStride(tx), cs = spectrumStride(tx);
    auto rows = allocate<float>(size_t(kRowBatch) * size_t(rs));
    auto spectrum = allocate<fftwf_complex>(size_t(spectrumRows(ty)) * size_t(cs));
    auto columns = allocate<fftwf_complex>(size_t(ty) * kColumnBlock);
    if (!rows || !spectrum || !columns)
        return nullptr;
    Plans p;
    const int nx[] = {tx}, ny[] = {ty};
    const unsigned flags = FFTW_ESTIMATE;
    p.rowForward =
        fftw()->plan_many_dft_r2c(1, nx, kRowBatch, rows.get(), nullptr, 1, rs, spectrum.get(), nullptr, 1, cs, flags);
    p.rowInverse =
        fftw()->plan_many_dft_c2r(1, nx, kRowBatch, spectrum.get(), nullptr, 1, cs, rows.get(), nullptr, 1, rs, flags);
    p.columnForward = fftw()->plan_many_dft(1, ny, kColumnBlock, columns.get(), nullptr, 1, ty, columns.get(), nullptr, 1,
                                          ty, FFTW_FORWARD, flags);
    p.columnInverse = fftw()->plan_many_dft(1, ny, kColumnBlock, columns.get(), nullptr, 1, ty, columns.get(), nullptr, 1,
                                          ty, FFTW_BACKWARD, flags);
    if (!p.rowForward || !p.rowInverse || !p.columnForward || !p.columnInverse)
        return nullptr;
    return &cache.emplace(std::make_pair(tx, ty), p).first->second;
}

// ---------------------------------------------------------------- tiling

// Transform sizes with the prime factors 2, 3 and 5 only, multiples of 8.
const std::vector<int>& transformSizes()
{
    static const std::vector<int> sizes = [] {
        std::vector<int> v;
        for (int n = 16; n <= kMaxTile; n += 8) {
            int m = n;
            for (int p : {2, 3, 5})
                while (m % p == 0)
                    m /= p;
            if (m == 1)
                v.push_back(n);
        }
        return v;
    }();
    return sizes;
}

// Time of one channel of one tile, nanoseconds, as measured on a two-core
// x86-64 machine with AVX-512: the transforms grow as n log n, about 3 ns a
// pixel while the tile's spectrum fits in the core's cache (1 MB there) and
// 5 to 7 ns beyond, when the column pass has to fetch it from memory.
double channelCost(int tx, int ty)
{
    const double n = double(tx) * ty;
    const double spectrumBytes = double(spectrumRows(ty)) * spectrumStride(tx) * sizeof(fftwf_complex);
    return n * (0.15 * std::log2(n) + 0.3 + (spectrumBytes > 1.2e6 ? 2.0 : 0.0)) + 20000;
}

struct Tiling {
    int tx = 0, ty = 0; // transform size
    int vw = 0, vh = 0; // output pixels per tile
    int nx = 0, ny = 0; // tiles across and down
    double cost = std::numeric_limits<double>::infinity(); // all tiles, nanoseconds
};

// The tiling chosen for a picture and a reach, depending on nothing else (not
// on the number of threads), so that results never do. It minimises the time
// on two workers, ceil(tiles / 2) tiles each.
Tiling chooseTiling(int w, int h, int reach)
{
    Tiling best;
    double bestWall = std::numeric_limits<double>::infinity();
    for (int tx : transformSizes()) {
        if (tx <= 2 * reach)
            continue;
        const int vw = tx - 2 * reach, nx = (w + vw - 1) / vw;
        for (int ty : transformSizes()) {
            if (ty <= 2 * reach)
                continue;
            const int vh = ty - 2 * reach, ny = (h + vh - 1) / vh;
            const double tile = 4 * channelCost(tx, ty);
            const double tiles = double(nx) * ny;
            const double wall = std::ceil(tiles / 2) * tile + 1e-3 * tiles * tile;
            if (wall < bestWall) {
                bestWall = wall;
                best = {tx, ty, vw, vh, nx, ny, tiles * tile};
            }
            if (ny == 1)
                break; // larger tiles only cost more
        }
        if (nx == 1)
            break;
    }
    return best;
}

// ---------------------------------------------------------------- work space

// The buffers one thread needs for a tile.
struct Workspace {
    AlignedArray<float> rows;
    AlignedArray<fftwf_complex> spectrum, columns;
    AlignedArray<float> out; // 1 / alpha of the tile's results
    size_t rowsSize = 0, spectrumSize = 0, columnsSize = 0, outSize = 0;

    template <class T>
    static bool reserve(AlignedArray<T>& a, size_t& have, size_t need)
    {
        if (have >= need)
            return true;
        a.reset();
        have = 0;
        a = allocate<T>(need);
        if (!a)
            return false;
        std::memset(static_cast<void*>(a.get()), 0, need * sizeof(T));
        have = need;
        return true;
    }

    bool prepare(const Tiling& t)
    {
        return reserve(rows, rowsSize, size_t(kRowBatch) * size_t(realStride(t.tx))) &&
               reserve(spectrum, spectrumSize, size_t(spectrumRows(t.ty)) * size_t(spectrumStride(t.tx))) &&
               reserve(columns, columnsSize, size_t(t.ty) * kColumnBlock) &&
               reserve(out, outSize, size_t(t.vw) * size_t(t.vh));
    }

    size_t bytes() const
    {
        return rowsSize * sizeof(float) + (spectrumSize + columnsSize) * sizeof(fftwf_complex) + outSize * sizeof(float);
    }
};

// Workspaces are handed to the threads of one call and taken back; a few
// small ones are kept for the next call (blurs of header-sized pictures come
// in series), large ones are given back to the system.
class WorkspacePool {
public:
    // Throws std::bad_alloc when the buffers cannot be had.
    std::unique_ptr<Workspace> take(const Tiling& t)
    {
        std::unique_ptr<Workspace> w;
        {
            std::lock_guard lock(m_mutex);
            if (!m_kept.empty()) {
                w = std::move(m_kept.back());
                m_kept.pop_back();
            }
        }
        if (!w)
            w = std::make_unique<Workspace>();
        if (!w->prepare(t))
            throw std::bad_alloc();
        return w;
    }

    void give(std::unique_ptr<Workspace> w)
    {
        constexpr size_t kKeptBytes = size_t(8) << 20, kKeptCount = 4;
        std::lock_guard lock(m_mutex);
        if (w && w->bytes() <= kKeptBytes && m_kept.size() < kKeptCount)
            m_kept.push_back(std::move(w));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<Workspace>> m_kept;
};

WorkspacePool& workspaces()
{
    static WorkspacePool pool;
    return pool;
}

// ---------------------------------------------------------------- passes

// c[2 i] and c[2 i + 1] (a complex value) times k[i], i < n.
CORVANE_SIMD_BODY void multiplyColumnsBody(float* c, const float* k, int n)
{
    for (int i = 0; i < n; ++i) {
        c[2 * i] *= k[i];
        c[2 * i + 1] *= k[i];
    }
}
CORVANE_SIMD_COPIES(void, multiplyColumns, (float* c, const float* k, int n), (c, k, n))

// Column pass over the spectrum of a tile, for the block of kColumnBlock
// columns from x0: the block is copied out of `spec` into contiguous columns
// `col`, transformed, multiplied by the mask's spectrum (real, the mask being
// symmetric; stored column by column) and transformed back and copied home.
// Without a mask the forward spectrum's real part is stored instead, column
// by column.
void columnBlock(const Plans& p, fftwf_complex* spec, fftwf_complex* col, int tx, int ty, int x0,
                 const float* maskSpectrum, float* realOut)
{
    const int cs = spectrumStride(tx);
    for (int y = 0; y < ty; ++y) {
        const fftwf_complex* s = spec + size_t(y) * cs + x0;
        for (int b = 0; b < kColumnBlock; ++b) {
            col[size_t(b) * ty + y][0] = s[b][0];
            col[size_t(b) * ty + y][1] = s[b][1];
        }
    }
    fftw()->execute_dft(p.columnForward, col, col);
    if (!maskSpectrum) {
        for (int b = 0; b < kColumnBlock; ++b)
            for (int y = 0; y < ty; ++y)
                realOut[size_t(x0 + b) * ty + size_t(y)] = col[size_t(b) * ty + y][0];
        return;
    }
    multiplyColumns(&col[0][0], maskSpectrum + size_t(x0) * ty, kColumnBlock * ty);
    fftw()->execute_dft(p.columnInverse, col, col);
    for (int y = 0; y < ty; ++y) {
        fftwf_complex* d = spec + size_t(y) * cs + x0;
        for (int b = 0; b < kColumnBlock; ++b) {
            d[b][0] = col[size_t(b) * ty + y][0];
            d[b][1] = col[size_t(b) * ty + y][1];
        }
    }
}

// Number of column blocks of a tile's spectrum.
int columnBlocks(int tx) { return (tx / 2 + 1 + kColumnBlock - 1) / kColumnBlock; }

// The column pass over all blocks of a tile, in the workspace's buffers.
void columnPass(const Plans& p, Workspace& ws, int tx, int ty, const float* maskSpectrum, float* realOut)
{
    for (int b = 0; b < columnBlocks(tx); ++b)
        columnBlock(p, ws.spectrum.get(), ws.columns.get(), tx, ty, b * kColumnBlock, maskSpectrum, realOut);
}

// The mask's spectrum at the tile size, scaled by 1 / (tx ty) so that the
// inverse transform needs no further scaling. The mask lies with its centre
// at (0, 0), wrapped around the tile's edges.
std::vector<float> maskSpectrum(const Plans& p, Workspace& ws, const Tiling& t, const SquareMask& m)
{
    const int rs = realStride(t.tx), cs = spectrumStride(t.tx), R = m.reach;
    std::vector<float> k(size_t(t.ty) * size_t(cs)); // column by column
    for (int y0 = 0; y0 < t.ty; y0 += kRowBatch) {
        for (int j = 0; j < kRowBatch; ++j) {
            float* d = ws.rows.get() + size_t(j) * rs;
            std::fill(d, d + t.tx, 0.f);
            const int y = y0 + j;
            const int dy = y <= t.ty / 2 ? y : y - t.ty;
            if (y >= t.ty || std::abs(dy) > R)
                continue;
            for (int dx = -R; dx <= R; ++dx)
                d[(dx + t.tx) % t.tx] = float(m.at(dx, dy));
        }
        fftw()->execute_dft_r2c(p.rowForward, ws.rows.get(), ws.spectrum.get() + size_t(y0) * cs);
    }
    columnPass(p, ws, t.tx, t.ty, nullptr, k.data());
    const float scale = float(1.0 / (double(t.tx) * t.ty));
    for (float& v : k)
        v *= scale;
    return k;
}

// Mask spectra of recent calls: a preview redrawn again and again blurs
// with the same mask at the same tile size. Small spectra only.
std::shared_ptr<const std::vector<float>> cachedMaskSpectrum(const Plans& p, Workspace& ws, const Tiling& t,
                                                             const SquareMask& m)
{
    struct Entry {
        int tx, ty, reach;
        std::vector<double> weights;
        std::shared_ptr<const std::vector<float>> spectrum;
    };
    constexpr size_t kKeptCount = 6, kKeptFloats = size_t(1) << 20;
    static std::mutex mutex;
    static std::vector<Entry> kept; // most recently used last
    {
        std::lock_guard lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            if (it->tx == t.tx && it->ty == t.ty && it->reach == m.reach && it->weights == m.weights) {
                Entry e = std::move(*it);
                kept.erase(it);
                kept.push_back(std::move(e));
                return kept.back().spectrum;
            }
    }
    auto k = std::make_shared<const std::vector<float>>(maskSpectrum(p, ws, t, m));
    if (k->size() <= kKeptFloats) {
        std::lock_guard lock(mutex);
        if (kept.size() >= kKeptCount)
            kept.erase(kept.begin());
        kept.push_back({t.tx, t.ty, m.reach, m.weights, k});
    }
    return k;
}

// Channel ch of n pixels as floats: 0..2 colour premultiplied by alpha, 3
// alpha.
CORVANE_SIMD_BODY void channelRowBody(float* d, const Pixel* s, int n, int ch)
{
    const int shift = 8 * ch;
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const v8i v = CORVANE_LOAD8I(s + j);
        v8f f = __builtin_convertvector((v >> shift) & 0xFF, v8f);
        if (ch != 3)
            f *= __builtin_convertvector((v >> 24) & 0xFF, v8f);
        CORVANE_STORE8F(d + j, f);
    }
    for (; j < n; ++j)
        d[j] = ch == 3 ? float(s[j].a) : float(reinterpret_cast<const uint8_t*>(s + j)[ch]) * float(s[j].a);
}
CORVANE_SIMD_COPIES(void, channelRow, (float* d, const Pixel* s, int n, int ch), (d, s, n, ch))

// Tile row of channel ch: the source pixels x0 .. x0 + n - 1 of row s,
// clamped to the picture.
void fillRow(float* d, const Pixel* s, int w, int x0, int n, int ch)
{
    const int lead = std::clamp(-x0, 0, n);        // left of the picture
    const int inner = std::clamp(w - x0, lead, n); // end of the picture's pixels
    channelRow(d + lead, s + x0 + lead, inner - lead, ch);
    float edge;
    channelRow(&edge, s, 1, ch);
    std::fill(d, d + lead, edge);
    channelRow(&edge, s + w - 1, 1, ch);
    std::fill(d + inner, d + n, edge);
}

// The results are written one channel at a time, as unpremultiplied() would
// write them: alpha first (or 255 for an opaque neighbourhood), then each
// colour divided by it, rounded and clamped; a pixel whose alpha rounds to 0
// stays transparent throughout.

// Alpha bytes of n pixels from the averaged alpha a, colours cleared; inv
// receives 1 / a, or 0 where the pixel stays transparent.
CORVANE_SIMD_BODY void storeAlphaBody(Pixel* d, float* inv, const float* a, int n)
{
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const v8f v = CORVANE_LOAD8F(a + x);
        const v8i lit = v >= 0.5f;
        v8f q = v + 0.5f;
        q = q > 255.f ? 255.f : q;
        CORVANE_STORE8F(inv + x, lit ? 1.f / v : v8f{});
        CORVANE_STORE8I(d + x, __builtin_convertvector(q, v8i) << 24 & lit);
    }
    for (; x < n; ++x) {
        const bool lit = a[x] >= 0.5f;
        inv[x] = lit ? 1.f / a[x] : 0.f;
        d[x] = lit ? Pixel(0, 0, 0, uint8_t(std::min(a[x] + 0.5f, 255.f))) : Pixel::transparent();
    }
}
CORVANE_SIMD_COPIES(void, storeAlpha, (Pixel* d, float* inv, const float* a, int n), (d, inv, a, n))

// Colour ch (0 blue, 1 green, 2 red) of n pixels from the averaged
// premultiplied colour c: c * inv, rounded and clamped. With a null inv the
// pixels are opaque (inv 1 / 255) and blue, the first colour written, also
// sets their alpha.
CORVANE_SIMD_BODY void storeColourBody(Pixel* d, const float* c, const float* inv, int n, int ch)
{
    const int shift = 8 * ch;
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const v8f k = inv ? CORVANE_LOAD8F(inv + x) : v8f{} + 1.f / 255.f;
        v8f q = CORVANE_LOAD8F(c + x) * k + 0.5f;
        q = q < 0.f ? 0.f : q;
        q = q > 255.f ? 255.f : q;
        const v8i old = inv || ch != 0 ? CORVANE_LOAD8I(d + x) : v8i{} + int32_t(0xFF000000);
        CORVANE_STORE8I(d + x, old | __builtin_convertvector(q, v8i) << shift);
    }
    for (; x < n; ++x) {
        const float k = inv ? inv[x] : 1.f / 255.f;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(d + x);
        if (!inv && ch == 0)
            d[x] = Pixel(0, 0, 0, 255);
        bytes[ch] = uint8_t(std::clamp(c[x] * k + 0.5f, 0.f, 255.f));
    }
}
CORVANE_SIMD_COPIES(void, storeColour, (Pixel* d, const float* c, const float* inv, int n, int ch), (d, c, inv, n, ch))

CORVANE_SIMD_BODY bool opaqueRegionBody(const Bitmap& src, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src.row(y));
        uint32_t all = 0xFFFFFFFF;
        for (int x = x0; x < x1; ++x)
            all &= s[x];
        if (all >> 24 != 255)
            return false;
    }
    return true;
}
CORVANE_SIMD_COPIES(bool, opaqueRegion, (const Bitmap& src, int x0, int y0, int x1, int y1), (src, x0, y0, x1, y1))

void convolveTile(const Bitmap& src, Bitmap& dst, const Plans& p, Workspace& ws, const Tiling& t, int R,
                  const float* k, int tileX, int tileY)
{
    const int w = src.width(), h = src.height();
    const int rs = realStride(t.tx), cs = spectrumStride(t.tx);
    const int ox = tileX * t.vw, oy = tileY * t.vh; // first output pixel
    const int vw = std::min(t.vw, w - ox), vh = std::min(t.vh, h - oy);
    // An opaque neighbourhood averages to alpha 255 exactly; its alpha
    // channel is not transformed.
    const bool opaque = opaqueRegion(src, std::max(0, ox - R), std::max(0, oy - R), std::min(w, ox - R + t.tx),
                                     std::min(h, oy - R + t.ty));
    // Alpha first: the colours are divided by it.
    for (int ch : {3, 0, 1, 2}) {
        if (ch == 3 && opaque)
            continue;
        for (int y0 = 0; y0 < t.ty; y0 += kRowBatch) {
            for (int j = 0; j < kRowBatch; ++j) {
                float* d = ws.rows.get() + size_t(j) * rs;
                if (y0 + j < t.ty)
                    fillRow(d, src.row(std::clamp(oy - R + y0 + j, 0, h - 1)), w, ox - R, t.tx, ch);
                else
                    std::fill(d, d + t.tx, 0.f);
            }
            fftw()->execute_dft_r2c(p.rowForward, ws.rows.get(), ws.spectrum.get() + size_t(y0) * cs);
        }
        columnPass(p, ws, t.tx, t.ty, k, nullptr);
        for (int y0 = R; y0 < R + vh; y0 += kRowBatch) {
            fftw()->execute_dft_c2r(p.rowInverse, ws.spectrum.get() + size_t(y0) * cs, ws.rows.get());
            for (int j = 0; j < kRowBatch && y0 + j < R + vh; ++j) {
                const int y = y0 + j - R;
                const float* v = ws.rows.get() + size_t(j) * rs + R;
                float* inv = opaque ? nullptr : ws.out.get() + size_t(y) * size_t(vw);
                Pixel* d = dst.row(oy + y) + ox;
                if (ch == 3)
                    storeAlpha(d, inv, v, vw);
                else
                    storeColour(d, v, inv, vw, ch);
            }
        }
    }
}

// ---------------------------------------------------------------- levels

} // namespace

// n levels as floats.
CORVANE_SIMD_BODY void levelsRowBody(float* d, const uint8_t* s, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = s[i];
}
CORVANE_SIMD_COPIES(void, levelsRow, (float* d, const uint8_t* s, int n), (d, s, n))

// n averaged levels rounded and clamped to 0..255, as storeAlpha rounds
// alpha: below 0.5 a level stays 0.
CORVANE_SIMD_BODY void storeLevelsBody(uint8_t* d, const float* v, int n)
{
    for (int i = 0; i < n; ++i) {
        float q = v[i] + 0.5f;
        q = q < 0.f ? 0.f : q;
        q = q > 255.f ? 255.f : q;
        d[i] = uint8_t(q);
    }
}
CORVANE_SIMD_COPIES(void, storeLevels, (uint8_t* d, const float* v, int n), (d, v, n))

namespace {

// One axis of a levels tile: the plane coordinate of its first pixel and its
// transform size. The tile either holds the content with the reach of zeros
// on both sides, so that the wrap-around of the cyclic convolution only
// meets zeros, or (when the target is narrower) the target with the reach on
// both sides, as a tile of the overlap-save scheme does.
struct LevelsAxis {
    int start = 0, size = 0;
};

std::optional<LevelsAxis> levelsAxis(int contentStart, int contentLength, int targetStart, int targetLength,
                                     int reach)
{
    const bool byContent = contentLength <= targetLength;
    const int need = (byContent ? contentLength : targetLength) + 2 * reach;
    const std::vector<int>& sizes = transformSizes();
    const auto it = std::lower_bound(sizes.begin(), sizes.end(), need);
    if (it == sizes.end())
        return std::nullopt;
    return LevelsAxis{(byContent ? contentStart : targetStart) - reach, *it};
}

template <class T>
AlignedArray<T> allocateOrThrow(size_t count)
{
    AlignedArray<T> a = allocate<T>(count);
    if (!a)
        throw std::bad_alloc();
    return a;
}

} // namespace

double fftConvolveCost(int w, int h, int reach)
{
    if (!fftw())
        return std::numeric_limits<double>::infinity();
    return chooseTiling(w, h, std::min(reach, kMaxFftReach)).cost;
}

Bitmap fftConvolve(const Bitmap& src, const SquareMask& mask)
{
    if (src.isEmpty())
        return Bitmap();
    const int w = src.width(), h = src.height(), R = mask.reach;
    if (R > kMaxFftReach)
        throw std::length_error("mask reach beyond kMaxFftReach");
    if (!fftw())
        throw std::runtime_error("FFTW cannot be opened"); // fftConvolveCost said so
    const Tiling t = chooseTiling(w, h, R);
    const Plans* plans = plansFor(t.tx, t.ty);
    if (!plans)
        throw std::bad_alloc();
    std::shared_ptr<const std::vector<float>> k;
    {
        std::unique_ptr<Workspace> ws = workspaces().take(t);
        k = cachedMaskSpectrum(*plans, *ws, t, mask);
        workspaces().give(std::move(ws));
    }
    Bitmap dst = unfilledPicture(w, h); // every pixel is written below
    parallelFor(t.nx * t.ny, 1, [&](int begin, int end) {
        std::unique_ptr<Workspace> mine = workspaces().take(t);
        for (int i = begin; i < end; ++i)
            convolveTile(src, dst, *plans, *mine, t, R, k->data(), i % t.nx, i / t.nx);
        workspaces().give(std::move(mine));
    });
    return dst;
}

double fftConvolveLevelsCost(QSize content, QSize target, int reach)
{
    if (!fftw())
        return std::numeric_limits<double>::infinity();
    reach = std::min(reach, kMaxFftReach);
    const auto ax = levelsAxis(0, content.width(), 0, target.width(), reach);
    const auto ay = levelsAxis(0, content.height(), 0, target.height(), reach);
    if (!ax || !ay)
        return std::numeric_limits<double>::infinity();
    return channelCost(ax->size, ay->size);
}

bool fftConvolveLevels(const QImage& plane, QRect content, QRect target, const SquareMask& mask, uint8_t* dst,
                       qsizetype dstStride, QPoint dstOrigin)
{
    const int R = mask.reach;
    if (R > kMaxFftReach)
        throw std::length_error("mask reach beyond kMaxFftReach");
    content &= plane.rect();
    target &= content.adjusted(-R, -R, R, R);
    if (content.isEmpty() || target.isEmpty())
        return true;
    const auto ax = levelsAxis(content.x(), content.width(), target.x(), target.width(), R);
    const auto ay = levelsAxis(content.y(), content.height(), target.y(), target.height(), R);
    if (!ax || !ay || !fftw())
        return false;
    const int tx = ax->size, ty = ay->size;
    const Plans* plans = plansFor(tx, ty);
    if (!plans)
        throw std::bad_alloc();
    const Tiling t{tx, ty, 1, 1, 1, 1, 0}; // one tile; no per-pixel buffer needed
    std::unique_ptr<Workspace> ws = workspaces().take(t);
    const std::shared_ptr<const std::vector<float>> k = cachedMaskSpectrum(*plans, *ws, t, mask);
    const int rs = realStride(tx), cs = spectrumStride(tx);
    fftwf_complex* spec = ws->spectrum.get();
    // The content's part inside the tile, in tile coordinates.
    const QRect inside = content & QRect(ax->start, ay->start, tx, ty);
    const QRect local = inside.translated(-ax->start, -ay->start);

    // Rows: each batch of the tile's rows transformed; batches without
    // content have a spectrum of zeros.
    parallelFor((ty + kRowBatch - 1) / kRowBatch, 1, [&](int begin, int end) {
        AlignedArray<float> rows = allocateOrThrow<float>(size_t(kRowBatch) * size_t(rs));
        for (int b = begin; b < end; ++b) {
            const int y0 = b * kRowBatch;
            if (y0 + kRowBatch <= local.top() || y0 > local.bottom()) {
                std::memset(static_cast<void*>(spec + size_t(y0) * cs), 0, sizeof(fftwf_complex) * kRowBatch * cs);
                continue;
            }
            for (int j = 0; j < kRowBatch; ++j) {
                float* d = rows.get() + size_t(j) * rs;
                std::fill(d, d + tx, 0.f);
                const int y = y0 + j;
                if (y >= local.top() && y <= local.bottom())
                    levelsRow(d + local.left(), plane.constScanLine(y + ay->start) + inside.left(), local.width());
            }
            fftw()->execute_dft_r2c(plans->rowForward, rows.get(), spec + size_t(y0) * cs);
        }
    });
    parallelFor(columnBlocks(tx), 1, [&](int begin, int end) {
        AlignedArray<fftwf_complex> col = allocateOrThrow<fftwf_complex>(size_t(ty) * kColumnBlock);
        for (int b = begin; b < end; ++b)
            columnBlock(*plans, spec, col.get(), tx, ty, b * kColumnBlock, k->data(), nullptr);
    });
    // The inverse row pass for the target's rows only.
    const int firstRow = target.top() - ay->start, lastRow = target.bottom() - ay->start;
    parallelFor((lastRow - firstRow) / kRowBatch + 1, 1, [&](int begin, int end) {
        AlignedArray<float> rows = allocateOrThrow<float>(size_t(kRowBatch) * size_t(rs));
        for (int b = begin; b < end; ++b) {
            const int y0 = firstRow + b * kRowBatch;
            fftw()->execute_dft_c2r(plans->rowInverse, spec + size_t(y0) * cs, rows.get());
            for (int j = 0; j < kRowBatch && y0 + j <= lastRow; ++j) {
                const int y = y0 + j + ay->start; // plane row
                uint8_t* d = dst + qsizetype(y - dstOrigin.y()) * dstStride + (target.left() - dstOrigin.x());
                storeLevels(d, rows.get() + size_t(j) * rs + (target.left() - ax->start), target.width());
            }
        }
    });
    workspaces().give(std::move(ws));
    return true;
}

} // namespace corvane::detail
