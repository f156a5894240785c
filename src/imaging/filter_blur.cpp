// Radial blur: every pixel becomes the alpha-weighted average of its
// neighbourhood under the style's mask, at every radius. Small masks are
// convolved directly, tap by tap; larger ones through fast Fourier transforms
// (fft_convolve), whichever is estimated to be quicker. Both compute in
// floating point, premultiplied by alpha.
#include "imaging/filter_blur.h"

#include "imaging/filter_pixels.h"
#include "imaging/parallel.h"
#include "imaging/simd_copies.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvane {

namespace {

using detail::premultiplied;
using detail::unpremultiplied;
using detail::v4f;

using detail::SquareMask;

// The weight of a style's mask at distance d from the centre, for a radius
// rho. The falloff reaches zero one pixel beyond the radius, so that radii
// below one (the "Smooth" command) still blur lightly.
double maskWeight(BlurStyle style, double rho, double d)
{
    switch (style) {
    case BlurStyle::Normal: // the falloff rounded up to sixteenths
        return std::ceil(16 * std::max(0.0, 1 - d / (rho + 1)) - 1e-9) / 16;
    case BlurStyle::Disk: // coverage of the pixel by a disc of radius rho
        return std::clamp(rho + 0.5 - d, 0.0, 1.0);
    case BlurStyle::Corona: // a ring one pixel wide
        return std::max(0.0, 1 - std::fabs(d - rho));
    case BlurStyle::Precise:
    case BlurStyle::Fast:
        return std::max(0.0, 1 - d / (rho + 1));
    }
    return 0;
}

// The mask of a style at radius rho, normalised, over the smallest square
// that holds every tap with a weight.
SquareMask makeMask(BlurStyle style, double rho)
{
    const double extent = style == BlurStyle::Disk ? rho + 0.5 : rho + 1; // weights vanish from here on
    SquareMask m;
    m.reach = std::clamp(int(std::ceil(extent)) - 1, 0, detail::kMaxFftReach);
    const int side = m.side();
    m.weights.assign(size_t(side) * size_t(side), 0.0);
    double sum = 0;
    for (int dy = -m.reach; dy <= m.reach; ++dy)
        for (int dx = -m.reach; dx <= m.reach; ++dx) {
            const double w = maskWeight(style, rho, std::sqrt(double(dx * dx + dy * dy)));
            m.weights[size_t(dy + m.reach) * size_t(side) + size_t(dx + m.reach)] = w;
            sum += w;
        }
    if (!(sum > 0)) { // no weight anywhere: the picture is copied
        m.reach = 0;
        m.weights = {1.0};
        return m;
    }
    for (double& w : m.weights)
        w /= sum;
    return m;
}

// The inner loops run on plain float rows (four channels per pixel) so that
// the compiler can widen them, once per instruction-set level (see
// simd_copies.h).

// Four pixels of four channels.
#pragma GCC diagnostic ignored "-Wpsabi" // the wide vectors never leave this file's helpers
typedef float v16f __attribute__((vector_size(64)));
typedef int32_t v16i __attribute__((vector_size(64)));
typedef uint8_t v16b __attribute__((vector_size(16)));

inline void store(float* d, v4f v) { std::memcpy(d, &v, sizeof v); }
inline v4f load(const float* s)
{
    v4f v;
    std::memcpy(&v, s, sizeof v);
    return v;
}

// premultiplied() of n pixels into d, four floats each.
CORVANE_SIMD_BODY void premultiplyRowBody(float* d, const Pixel* s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // One pixel to a register (the compiler's widening of the loop below
    // falls back to single floats here).
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    const __m128 one = _mm_set1_ps(1.f);
    for (; i + 4 <= n; i += 4) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_unpacklo_epi8(b, zero), hi = _mm_unpackhi_epi8(b, zero);
        const __m128i px[4] = {_mm_unpacklo_epi16(lo, zero), _mm_unpackhi_epi16(lo, zero),
                               _mm_unpacklo_epi16(hi, zero), _mm_unpackhi_epi16(hi, zero)};
        for (int k = 0; k < 4; ++k) {
            const __m128 f = _mm_cvtepi32_ps(px[k]);
            const __m128 a = _mm_or_ps(_mm_andnot_ps(alphaLane, _mm_shuffle_ps(f, f, 0xFF)), _mm_and_ps(alphaLane, one));
            _mm_storeu_ps(d + 4 * (i + k), _mm_mul_ps(f, a));
        }
    }
#endif
    for (; i + 4 <= n; i += 4) {
        v16b b;
        std::memcpy(&b, s + i, sizeof b);
        const v16f f = __builtin_convertvector(b, v16f);
        v16f a = __builtin_shufflevector(f, f, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        a[3] = a[7] = a[11] = a[15] = 1.f;
        const v16f p = f * a;
        std::memcpy(d + 4 * i, &p, sizeof p);
    }
    for (; i < n; ++i)
        store(d + 4 * i, premultiplied(s[i]));
}
#if defined(CORVANE_HAVE_AVX2_COPIES)
// Two pixels to a register: the channels converted, the alpha broadcast
// within each half and replaced by 1 in the alpha lanes.
CORVANE_TARGET_AVX2 void premultiplyRowAvx2(float* d, const Pixel* s, int n)
{
    const __m256 one = _mm256_set1_ps(1.f);
    int i = 0;
    for (; i + 2 <= n; i += 2) {
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i));
        const __m256 f = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(b));
        const __m256 a = _mm256_blend_ps(_mm256_permute_ps(f, 0xFF), one, 0x88);
        _mm256_storeu_ps(d + 4 * i, _mm256_mul_ps(f, a));
    }
    if (i < n)
        premultiplyRowBody(d + 4 * i, s + i, n - i);
}
#endif
CORVANE_SIMD_AVX2_OR_BODY(void, premultiplyRow, (float* d, const Pixel* s, int n), (d, s, n))

// unpremultiplied() of n pixels of four floats.
CORVANE_SIMD_BODY void unpremultiplyRowBody(Pixel* d, const float* s, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // One pixel to a register, as the loop below computes it.
    const __m128 alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
    const __m128 one = _mm_set1_ps(1.f);
    for (; i + 4 <= n; i += 4) {
        __m128i q[4];
        for (int k = 0; k < 4; ++k) {
            const __m128 v = _mm_loadu_ps(s + 4 * (i + k));
            __m128 a = _mm_shuffle_ps(v, v, 0xFF);
            const __m128 lit = _mm_cmpge_ps(a, _mm_set1_ps(0.5f));
            a = _mm_or_ps(_mm_andnot_ps(alphaLane, a), _mm_and_ps(alphaLane, one));
            __m128 f = _mm_add_ps(_mm_mul_ps(v, _mm_div_ps(one, a)), _mm_set1_ps(0.5f));
            f = _mm_min_ps(_mm_max_ps(f, _mm_setzero_ps()), _mm_set1_ps(255.f));
            q[k] = _mm_and_si128(_mm_cvttps_epi32(f), _mm_castps_si128(lit));
        }
        const __m128i b = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), b);
    }
#endif
    for (; i + 4 <= n; i += 4) {
        v16f v;
        std::memcpy(&v, s + 4 * i, sizeof v);
        v16f a = __builtin_shufflevector(v, v, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        const v16i lit = a >= 0.5f;
        a[3] = a[7] = a[11] = a[15] = 1.f;
        v16f q = v * (1.f / a) + 0.5f;
        q = q < 0.f ? 0.f : q;
        q = q > 255.f ? 255.f : q;
        const v16b b = __builtin_convertvector(__builtin_convertvector(q, v16i) & lit, v16b);
        std::memcpy(static_cast<void*>(d + i), &b, sizeof b);
    }
    for (; i < n; ++i)
        d[i] = unpremultiplied(load(s + 4 * i));
}
#if defined(CORVANE_HAVE_AVX2_COPIES)
// Eight pixels, two to a register, as the loop above computes them.
CORVANE_TARGET_AVX2 inline __m256i unpremultiplyTwo(const float* s)
{
    const __m256 one = _mm256_set1_ps(1.f);
    const __m256 v = _mm256_loadu_ps(s);
    __m256 a = _mm256_permute_ps(v, 0xFF);
    const __m256 lit = _mm256_cmp_ps(a, _mm256_set1_ps(0.5f), _CMP_GE_OQ);
    a = _mm256_blend_ps(a, one, 0x88);
    __m256 q = _mm256_add_ps(_mm256_mul_ps(v, _mm256_div_ps(one, a)), _mm256_set1_ps(0.5f));
    q = _mm256_min_ps(_mm256_max_ps(q, _mm256_setzero_ps()), _mm256_set1_ps(255.f));
    return _mm256_and_si256(_mm256_cvttps_epi32(q), _mm256_castps_si256(lit));
}

CORVANE_TARGET_AVX2 void unpremultiplyRowAvx2(Pixel* d, const float* s, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        // Registers hold pixels (0, 1), (2, 3), ...; the packs interleave
        // their halves, the permute restores the order.
        const __m256i p01 = _mm256_packus_epi32(unpremultiplyTwo(s + 4 * i), unpremultiplyTwo(s + 4 * i + 8));
        const __m256i p23 = _mm256_packus_epi32(unpremultiplyTwo(s + 4 * i + 16), unpremultiplyTwo(s + 4 * i + 24));
        const __m256i b = _mm256_packus_epi16(p01, p23);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                            _mm256_permutevar8x32_epi32(b, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
    }
    if (i < n)
        unpremultiplyRowBody(d + i, s + 4 * i, n - i);
}
#endif
CORVANE_SIMD_AVX2_OR_BODY(void, unpremultiplyRow, (Pixel* d, const float* s, int n), (d, s, n))

// One symmetric group of taps as the convolution applies it: weight times
// (v[x - dx] + v[x + dx]) on the vertical pair sum v of rows y - dy and y + dy
// (row y alone when dy is 0). A group on the middle column (dx = 0) carries
// half its weight: (w / 2) * (v + v) is exactly w * v.
struct Term {
    int dy, dx;
    float w;
};

// One representative per symmetric group: (dx, dy) with dx, dy > 0 stands
// for four taps, (dx, 0) and (0, dy) with a positive coordinate for two, the
// centre for itself.
std::vector<Term> terms(const SquareMask& m)
{
    std::vector<Term> t;
    for (int dy = 0; dy <= m.reach; ++dy)
        for (int dx = 0; dx <= m.reach; ++dx) {
            const float w = float(m.at(dx, dy));
            if (w > 0)
                t.push_back({dy, dx, dx == 0 ? w * 0.5f : w});
        }
    return t;
}

// A term placed on the current row: lo and hi point at x - dx and x + dx.
struct RowTerm {
    const float* lo;
    const float* hi;
    float w;
};

// acc[i] (=|+=) the sum over N terms of w * (lo[i] + hi[i]), i < n floats;
// N terms at a time read and write the accumulator once.
template <int N, bool First>
[[gnu::always_inline]] inline void accumulate(float* acc, int n, const RowTerm* t)
{
    const float* lo[N];
    const float* hi[N];
    float wt[N];
    for (int k = 0; k < N; ++k) {
        lo[k] = t[k].lo;
        hi[k] = t[k].hi;
        wt[k] = t[k].w;
    }
    for (int i = 0; i < n; ++i) {
        float a = wt[0] * (lo[0][i] + hi[0][i]);
        for (int k = 1; k < N; ++k)
            a += wt[k] * (lo[k][i] + hi[k][i]);
        if constexpr (First)
            acc[i] = a;
        else
            acc[i] += a;
    }
}

template <bool First>
[[gnu::always_inline]] inline void accumulateBatch(float* acc, int n, const RowTerm* t, int count)
{
    switch (count) {
    case 1:
        return accumulate<1, First>(acc, n, t);
    case 2:
        return accumulate<2, First>(acc, n, t);
    case 3:
        return accumulate<3, First>(acc, n, t);
    default:
        return accumulate<4, First>(acc, n, t);
    }
}

// acc = the sum of all terms over n floats.
CORVANE_SIMD_BODY void accumulateRowBody(float* acc, int n, const RowTerm* t, int count)
{
    accumulateBatch<true>(acc, n, t, std::min(count, 4));
    for (int i = 4; i < count; i += 4)
        accumulateBatch<false>(acc, n, t + i, std::min(count - i, 4));
}
CORVANE_SIMD_COPIES(void, accumulateRow, (float* acc, int n, const RowTerm* t, int count), (acc, n, t, count))

CORVANE_SIMD_BODY void addRowsBody(float* __restrict d, const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = a[i] + b[i];
}
CORVANE_SIMD_COPIES(void, addRows, (float* __restrict d, const float* a, const float* b, int n), (d, a, b, n))

// Columns per tile: a tile's rows, their pair sums and the accumulator stay
// in the processor's cache however wide the picture is.
constexpr int kTileColumns = 256;

// Convolves a w x h picture of C floats a pixel with the mask. row(p, x, n,
// dst) writes the pixels x .. x + n - 1 of row p into dst, where p and x may
// lie up to the mask's reach outside the picture: the provider decides what
// lies there. out(y, x, n, acc) receives the result for pixels x .. x + n - 1
// of row y. Rows are processed in parallel, each chunk of rows in tiles of
// columns; every worker keeps the source rows of its tile in a ring, so that
// each source pixel is converted once per chunk.
template <int C, class RowFn, class OutFn>
void convolve(int w, int h, const SquareMask& m, RowFn&& row, OutFn&& out)
{
    const int R = m.reach;
    const int tiles = (w + kTileColumns - 1) / kTileColumns;
    const int tileW = (w + tiles - 1) / tiles;
    const size_t pw = C * size_t(tileW + 2 * R); // floats per padded tile row
    const int ringRows = 2 * R + 1;
    const std::vector<Term> ts = terms(m);
    std::vector<bool> usedDy(size_t(R) + 1, false);
    for (const Term& t : ts)
        usedDy[size_t(t.dy)] = true;
    parallelFor(h, 8, [&](int begin, int end) {
        std::vector<float> ring(size_t(ringRows) * pw);
        std::vector<float> pairs(size_t(R) * pw); // vertical pair sums for dy = 1..R
        std::vector<float> acc(C * size_t(tileW));
        std::vector<const float*> rows(size_t(R) + 1); // first pixel of the tile for each dy
        std::vector<RowTerm> rt(ts.size());
        for (int x0 = 0; x0 < w; x0 += tileW) {
            const int n = std::min(tileW, w - x0);
            // Logical row p (begin - R <= p < end + R) lives in ring slot p mod
            // ringRows and holds the padded pixels x0 - R .. x0 + n + R - 1.
            auto slot = [&](int p) { return &ring[size_t((p - begin + R) % ringRows) * pw]; };
            auto fill = [&](int p) { row(p, x0 - R, n + 2 * R, slot(p)); };
            const int span = C * (n + 2 * R);
            for (int p = begin - R; p < begin + R; ++p)
                fill(p);
            for (int y = begin; y < end; ++y) {
                fill(y + R);
                rows[0] = slot(y) + C * R;
                for (int dy = 1; dy <= R; ++dy) {
                    if (!usedDy[size_t(dy)])
                        continue;
                    float* v = &pairs[size_t(dy - 1) * pw];
                    addRows(v, slot(y - dy), slot(y + dy), span);
                    rows[size_t(dy)] = v + C * R;
                }
                for (size_t i = 0; i < ts.size(); ++i)
                    rt[i] = {rows[size_t(ts[i].dy)] - C * ts[i].dx, rows[size_t(ts[i].dy)] + C * ts[i].dx, ts[i].w};
                accumulateRow(acc.data(), C * n, rt.data(), int(rt.size()));
                out(y, x0, n, acc.data());
            }
        }
    });
}

// Estimated time of the direct convolution, nanoseconds (measured alike, see
// fftConvolveCost): converting the pixels there and back plus one multiply-add
// of four channels per term.
double directCost(int w, int h, size_t termCount) { return double(w) * h * (2.5 + 0.24 * double(termCount)); }

Bitmap directOf(const Bitmap& src, const SquareMask& m)
{
    const int W = src.width(), H = src.height();
    Bitmap out = detail::unfilledPicture(W, H); // every pixel is written below
    // Rows and columns outside the picture repeat its edge.
    auto row = [&](int p, int x, int n, float* d) {
        const Pixel* s = src.row(std::clamp(p, 0, H - 1));
        const int lo = std::max(0, x), hi = std::min(W, x + n);
        const int before = lo - x, after = x + n - hi;
        premultiplyRow(d + 4 * before, s + lo, hi - lo);
        const v4f first = load(d + 4 * before), last = load(d + 4 * (before + hi - lo - 1));
        for (int i = 0; i < before; ++i)
            store(d + 4 * i, first);
        for (int i = 0; i < after; ++i)
            store(d + 4 * (before + hi - lo + i), last);
    };
    convolve<4>(W, H, m, row,
                [&](int y, int x, int n, const float* acc) { unpremultiplyRow(out.row(y) + x, acc, n); });
    return out;
}

// The smallest rectangle holding every level above 0.
QRect inkBox(const QImage& plane)
{
    const int w = plane.width(), h = plane.height();
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const uchar* s = plane.constScanLine(y);
        int x = 0;
        while (x < w && !s[x])
            ++x;
        if (x == w)
            continue;
        int last = w - 1;
        while (!s[last])
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

Bitmap blurAt(const Bitmap& src, double rho, BlurStyle style)
{
    if (src.isEmpty())
        return Bitmap();
    if (!(rho > 0))
        return src.copy();
    const SquareMask m = makeMask(style, std::min(rho, double(detail::kMaxFftReach)));
    const int W = src.width(), H = src.height();
    if (m.reach == 0 || directCost(W, H, terms(m).size()) <= detail::fftConvolveCost(W, H, m.reach))
        return directOf(src, m);
    return detail::fftConvolve(src, m);
}

} // namespace

Bitmap RadialBlur(const Bitmap& src, double radius, BlurStyle style)
{
    return blurAt(src, style == BlurStyle::Precise ? radius / 10 : radius, style);
}

QImage BlurLevels(const QImage& plane, const QRect& window, double radius, BlurStyle style)
{
    QImage out(window.size(), QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    out.fill(0);
    const QImage levels = plane.format() == QImage::Format_Alpha8 ? plane : plane.convertToFormat(QImage::Format_Alpha8);
    const QRect ink = inkBox(levels);
    if (ink.isEmpty())
        return out;
    uchar* bits = out.bits(); // taken before any thread writes to it
    const qsizetype stride = out.bytesPerLine();
    const double rho = style == BlurStyle::Precise ? radius / 10 : radius;
    if (!(rho > 0)) { // the levels themselves
        const QRect part = ink & window;
        for (int y = part.top(); y <= part.bottom(); ++y)
            std::memcpy(bits + qsizetype(y - window.y()) * stride + (part.left() - window.x()),
                        levels.constScanLine(y) + part.left(), size_t(part.width()));
        return out;
    }
    const SquareMask m = makeMask(style, std::min(rho, double(detail::kMaxFftReach)));
    const int R = m.reach;
    // Only the ink within reach of the window counts, and only the window's
    // pixels within reach of that ink can be lit.
    const QRect content = ink & window.adjusted(-R, -R, R, R);
    if (content.isEmpty())
        return out;
    const QRect target = content.adjusted(-R, -R, R, R) & window;
    // One channel of four: a quarter of the picture's cost.
    const double direct = directCost(target.width(), target.height(), terms(m).size()) / 4;
    if (R > 0 && direct > detail::fftConvolveLevelsCost(content.size(), target.size(), R) &&
        detail::fftConvolveLevels(levels, content, target, m, bits, stride, window.topLeft()))
        return out;
    // Tap by tap over the target, the levels beyond the content 0.
    convolve<1>(
        target.width(), target.height(), m,
        [&](int p, int x, int n, float* d) {
            std::fill(d, d + n, 0.f);
            const int y = target.y() + p, x0 = target.x() + x;
            const int lo = std::max(x0, content.left()), hi = std::min(x0 + n, content.right() + 1);
            if (y >= content.top() && y <= content.bottom() && lo < hi)
                detail::levelsRow(d + (lo - x0), levels.constScanLine(y) + lo, hi - lo);
        },
        [&](int y, int x, int n, const float* acc) {
            detail::storeLevels(bits + qsizetype(target.y() - window.y() + y) * stride + (target.x() - window.x() + x),
                           acc, n);
        });
    return out;
}

SquareMask detail::blurMask(BlurStyle style, double rho) { return makeMask(style, rho); }

Bitmap detail::directConvolve(const Bitmap& src, const SquareMask& mask)
{
    return src.isEmpty() ? Bitmap() : directOf(src, mask);
}

Bitmap PreciseBlur(const Bitmap& src, double radius) { return blurAt(src, radius, BlurStyle::Precise); }

Bitmap Smooth(const Bitmap& src) { return PreciseBlur(src, 0.3); }

} // namespace corvane
