// Radial blur. Small radii convolve with the style's mask directly; larger
// ones average the picture down by an integer factor, convolve the small
// picture with the mask scaled down by the same factor and interpolate back,
// so the cost hardly depends on the radius. Everything is premultiplied by
// alpha in floating point.
#include "imaging/filters.h"

#include "imaging/filter_pixels.h"
#include "imaging/parallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace corvane {

namespace {

using detail::premultiplied;
using detail::unpremultiplied;
using detail::v4f;

// Premultiplied picture in floating point.
struct Plane {
    int w = 0, h = 0;
    std::vector<v4f> px;
    v4f* row(int y) { return &px[size_t(y) * size_t(w)]; }
    const v4f* row(int y) const { return &px[size_t(y) * size_t(w)]; }
};

struct Tap {
    int dx, dy;
    float w;
};

struct Mask {
    int reach = 0; // taps lie within [-reach, reach] in both directions
    std::vector<Tap> taps;
};

// The mask of a style at radius rho (already scaled to the working picture).
// The falloff reaches zero one pixel beyond the radius, so that radii below
// one (the "Smooth" command) still blur lightly.
Mask makeMask(BlurStyle style, double rho)
{
    Mask m;
    const double extent = style == BlurStyle::Disk ? rho + 0.5 : rho + 1;
    m.reach = std::max(0, int(std::ceil(extent)) - 1); // taps have d < extent
    double sum = 0;
    for (int dy = -m.reach; dy <= m.reach; ++dy)
        for (int dx = -m.reach; dx <= m.reach; ++dx) {
            const double d = std::sqrt(double(dx * dx + dy * dy));
            double w = 0;
            switch (style) {
            case BlurStyle::Normal:
                w = std::ceil(16 * std::max(0.0, 1 - d / (rho + 1)) - 1e-9) / 16;
                break;
            case BlurStyle::Disk:
                w = std::clamp(rho + 0.5 - d, 0.0, 1.0);
                break;
            case BlurStyle::Corona:
                w = std::max(0.0, 1 - std::fabs(d - rho));
                break;
            case BlurStyle::Precise:
            case BlurStyle::Fast:
                w = std::max(0.0, 1 - d / (rho + 1));
                break;
            }
            if (w <= 0)
                continue;
            sum += w;
            // One representative per symmetric group (see convolve): (dx, dy)
            // with dx, dy > 0 stands for four taps, (dx, 0) and (0, dy) with a
            // positive coordinate for two, the centre for itself.
            if (dx >= 0 && dy >= 0)
                m.taps.push_back({dx, dy, float(w)});
        }
    if (m.taps.empty()) {
        m.taps.push_back({0, 0, 1.f});
        sum = 1;
    }
    for (Tap& t : m.taps)
        t.w = float(t.w / sum);
    return m;
}

// The inner loops run on plain float rows (four channels per pixel) so that
// the compiler can widen them; on x86-64 a second copy for AVX2 is chosen at
// run time. Neither copy fuses multiplies with adds, so both give the same
// bits.
#if defined(__x86_64__) && defined(__ELF__) && (defined(__GNUC__) || defined(__clang__))
#define CORVANE_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CORVANE_WIDE_CLONES
#endif

inline void store(float* d, v4f v) { std::memcpy(d, &v, sizeof v); }
inline v4f load(const float* s)
{
    v4f v;
    std::memcpy(&v, s, sizeof v);
    return v;
}

// One symmetric group of taps as the convolution applies it: weight times
// (v[x - dx] + v[x + dx]) on the vertical pair sum v of rows y - dy and y + dy
// (row y alone when dy is 0). A group on the middle column (dx = 0) carries
// half its weight: (w / 2) * (v + v) is exactly w * v.
struct Term {
    int dy, dx;
    float w;
};

std::vector<Term> terms(const Mask& m)
{
    std::vector<Term> t;
    t.reserve(m.taps.size());
    for (const Tap& tap : m.taps)
        t.push_back({tap.dy, tap.dx, tap.dx == 0 ? tap.w * 0.5f : tap.w});
    std::sort(t.begin(), t.end(), [](const Term& a, const Term& b) { return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx; });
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
CORVANE_WIDE_CLONES void accumulateRow(float* acc, int n, const RowTerm* t, int count)
{
    accumulateBatch<true>(acc, n, t, std::min(count, 4));
    for (int i = 4; i < count; i += 4)
        accumulateBatch<false>(acc, n, t + i, std::min(count - i, 4));
}

CORVANE_WIDE_CLONES void addRows(float* __restrict d, const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        d[i] = a[i] + b[i];
}

// Columns per tile: a tile's rows, their pair sums and the accumulator stay
// in the processor's cache however wide the picture is.
constexpr int kTileColumns = 256;

// Convolves a w x h picture with the mask, borders extended by their edge
// pixels. row(y, x, n, dst) writes the premultiplied pixels x .. x + n - 1 of
// row y into dst (4 floats per pixel); out(y, x, n, acc) receives the result
// for the same span. Rows are processed in parallel, each chunk of rows in
// tiles of columns; every worker keeps the source rows of its tile in a ring,
// so that each source pixel is converted once per chunk.
template <class RowFn, class OutFn>
void convolve(int w, int h, const Mask& m, RowFn&& row, OutFn&& out)
{
    const int R = m.reach;
    const int tiles = (w + kTileColumns - 1) / kTileColumns;
    const int tileW = (w + tiles - 1) / tiles;
    const size_t pw = 4 * size_t(tileW + 2 * R); // floats per padded tile row
    const int ringRows = 2 * R + 1;
    const std::vector<Term> ts = terms(m);
    std::vector<bool> usedDy(size_t(R) + 1, false);
    for (const Term& t : ts)
        usedDy[size_t(t.dy)] = true;
    parallelFor(h, 8, [&](int begin, int end) {
        std::vector<float> ring(size_t(ringRows) * pw);
        std::vector<float> pairs(size_t(R) * pw); // vertical pair sums for dy = 1..R
        std::vector<float> acc(4 * size_t(tileW));
        std::vector<const float*> rows(size_t(R) + 1); // first pixel of the tile for each dy
        std::vector<RowTerm> rt(ts.size());
        for (int x0 = 0; x0 < w; x0 += tileW) {
            const int n = std::min(tileW, w - x0);
            // Padded pixels x0 - R .. x0 + n + R - 1; those outside the
            // picture repeat its edge.
            const int lo = std::max(0, x0 - R), hi = std::min(w, x0 + n + R);
            const int before = lo - (x0 - R), after = x0 + n + R - hi;
            // Logical row p (begin - R <= p < end + R) lives in ring slot p mod ringRows.
            auto slot = [&](int p) { return &ring[size_t((p - begin + R) % ringRows) * pw]; };
            auto fill = [&](int p) {
                float* d = slot(p);
                row(std::clamp(p, 0, h - 1), lo, hi - lo, d + 4 * before);
                const v4f first = load(d + 4 * before), last = load(d + 4 * (before + hi - lo - 1));
                for (int i = 0; i < before; ++i)
                    store(d + 4 * i, first);
                for (int i = 0; i < after; ++i)
                    store(d + 4 * (before + hi - lo + i), last);
            };
            const int span = 4 * (n + 2 * R);
            for (int p = begin - R; p < begin + R; ++p)
                fill(p);
            for (int y = begin; y < end; ++y) {
                fill(y + R);
                rows[0] = slot(y) + 4 * R;
                for (int dy = 1; dy <= R; ++dy) {
                    if (!usedDy[size_t(dy)])
                        continue;
                    float* v = &pairs[size_t(dy - 1) * pw];
                    addRows(v, slot(y - dy), slot(y + dy), span);
                    rows[size_t(dy)] = v + 4 * R;
                }
                for (size_t i = 0; i < ts.size(); ++i)
                    rt[i] = {rows[size_t(ts[i].dy)] - 4 * ts[i].dx, rows[size_t(ts[i].dy)] + 4 * ts[i].dx, ts[i].w};
                accumulateRow(acc.data(), 4 * n, rt.data(), int(rt.size()));
                out(y, x0, n, acc.data());
            }
        }
    });
}

// Averages f x f blocks (the last ones may be partial).
Plane shrink(const Bitmap& src, int f)
{
    Plane p;
    p.w = (src.width() + f - 1) / f;
    p.h = (src.height() + f - 1) / f;
    p.px.resize(size_t(p.w) * size_t(p.h));
    const int W = src.width(), H = src.height();
    parallelFor(p.h, 2, [&](int b, int e) {
        for (int j = b; j < e; ++j) {
            v4f* d = p.row(j);
            std::fill(d, d + p.w, v4f{0, 0, 0, 0});
            const int y1 = std::min(H, (j + 1) * f);
            for (int y = j * f; y < y1; ++y) {
                const Pixel* s = src.row(y);
                for (int i = 0; i < p.w; ++i) {
                    const int x1 = std::min(W, (i + 1) * f);
                    v4f a = {0, 0, 0, 0};
                    for (int x = i * f; x < x1; ++x)
                        a += premultiplied(s[x]);
                    d[i] += a;
                }
            }
            const int rows = y1 - j * f;
            for (int i = 0; i < p.w; ++i) {
                const int cols = std::min(W, (i + 1) * f) - i * f;
                d[i] *= 1.f / float(rows * cols);
            }
        }
    });
    return p;
}

// Interpolates the small plane back to W x H (bilinear, centres aligned).
Bitmap expand(const Plane& p, int f, int W, int H)
{
    Bitmap out(W, H);
    if (out.isEmpty())
        return out; // no memory for the result
    struct Lerp {
        int i0, i1;
        float t;
    };
    auto lerps = [f](int n, int small) {
        std::vector<Lerp> v(static_cast<size_t>(n));
        for (int x = 0; x < n; ++x) {
            const float s = std::clamp((x + 0.5f) / float(f) - 0.5f, 0.f, float(small - 1));
            const int i0 = std::min(int(s), small - 1);
            v[size_t(x)] = {i0, std::min(i0 + 1, small - 1), s - float(i0)};
        }
        return v;
    };
    const std::vector<Lerp> lx = lerps(W, p.w), ly = lerps(H, p.h);
    parallelFor(H, 16, [&](int b, int e) {
        std::vector<v4f> line(static_cast<size_t>(p.w));
        for (int y = b; y < e; ++y) {
            const Lerp& l = ly[size_t(y)];
            const v4f* r0 = p.row(l.i0);
            const v4f* r1 = p.row(l.i1);
            for (int i = 0; i < p.w; ++i)
                line[size_t(i)] = r0[i] + l.t * (r1[i] - r0[i]);
            Pixel* o = out.row(y);
            for (int x = 0; x < W; ++x) {
                const Lerp& k = lx[size_t(x)];
                const v4f a = line[size_t(k.i0)];
                o[x] = unpremultiplied(a + k.t * (line[size_t(k.i1)] - a));
            }
        }
    });
    return out;
}

// Radii at which a style's mask is applied. Up to `direct` the picture is
// convolved at full resolution; beyond it the picture is reduced by the
// smallest factor that brings the scaled mask within `reduced`. The
// full-resolution convolution costs about the square of the radius, the
// reduced one a fixed amount per pixel (shrinking and interpolating back), so
// the falloff masks stay direct up to a radius of 3, and smooth falloffs hide
// the reduction well; the disc and the ring keep sharper edges with larger
// limits.
struct Limits {
    double direct, reduced;
};

Limits limits(BlurStyle s)
{
    switch (s) {
    case BlurStyle::Normal:
    case BlurStyle::Precise:
        return {3, 2};
    case BlurStyle::Fast:
        return {3, 1.5};
    case BlurStyle::Disk:
        return {5, 5};
    case BlurStyle::Corona:
        return {8, 8};
    }
    return {3, 2};
}

Bitmap blurAt(const Bitmap& src, double rho, BlurStyle style)
{
    if (src.isEmpty())
        return Bitmap();
    if (!(rho > 0))
        return src.copy();
    const int W = src.width(), H = src.height();
    const Limits lim = limits(style);
    const int f = rho <= lim.direct ? 1 : std::min(int(std::ceil(rho / lim.reduced)), std::max(W, H));
    if (f == 1) {
        const Mask m = makeMask(style, rho);
        Bitmap out(W, H);
        if (out.isEmpty())
            return out; // no memory for the result
        convolve(
            W, H, m,
            [&](int y, int x, int n, float* d) {
                const Pixel* s = src.row(y) + x;
                for (int i = 0; i < n; ++i)
                    store(d + 4 * i, premultiplied(s[i]));
            },
            [&](int y, int x, int n, const float* acc) {
                Pixel* o = out.row(y) + x;
                for (int i = 0; i < n; ++i)
                    o[i] = unpremultiplied(load(acc + 4 * i));
            });
        return out;
    }
    const Plane small = shrink(src, f);
    const Mask m = makeMask(style, rho / f);
    Plane blurred;
    blurred.w = small.w;
    blurred.h = small.h;
    blurred.px.resize(small.px.size());
    convolve(
        small.w, small.h, m,
        [&](int y, int x, int n, float* d) { std::memcpy(d, small.row(y) + x, sizeof(v4f) * size_t(n)); },
        [&](int y, int x, int n, const float* acc) { std::memcpy(blurred.row(y) + x, acc, sizeof(v4f) * size_t(n)); });
    return expand(blurred, f, W, H);
}

} // namespace

Bitmap RadialBlur(const Bitmap& src, double radius, BlurStyle style)
{
    return blurAt(src, style == BlurStyle::Precise ? radius / 10 : radius, style);
}

Bitmap PreciseBlur(const Bitmap& src, double radius) { return blurAt(src, radius, BlurStyle::Precise); }

Bitmap Smooth(const Bitmap& src) { return PreciseBlur(src, 0.3); }

} // namespace corvane
