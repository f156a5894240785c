#include "imaging/gradient.h"

#include "imaging/gamma.h"
#include "imaging/parallel.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane {

const QStringList& gradientStyleCaptions()
{
    static const QStringList captions = {
        QStringLiteral("Vertical"),
        QStringLiteral("Horizontal"),
        QStringLiteral("Diagonal"),
        QStringLiteral("Radial"),
        QStringLiteral("Radial Top Left"),
        QStringLiteral("Radial Top Right"),
        QStringLiteral("Radial Top Center"),
        QStringLiteral("Radial Bottom Left"),
        QStringLiteral("Radial Bottom Right"),
        QStringLiteral("Radial Bottom Center"),
        QStringLiteral("Cross"),
        QStringLiteral("Diagonal Crossed"),
        QStringLiteral("Center Line"),
        QStringLiteral("Vertical Line"),
    };
    return captions;
}

QString gradientDirectionCode(GradientDirection d)
{
    return d == GradientDirection::Horizontal ? QStringLiteral("H") : QStringLiteral("V");
}

std::optional<GradientDirection> gradientDirectionFromCode(const QString& code)
{
    if (code == QLatin1String("V"))
        return GradientDirection::Vertical;
    if (code == QLatin1String("H"))
        return GradientDirection::Horizontal;
    return std::nullopt;
}

namespace {

constexpr uint32_t kFull = 65536;

// Round to nearest, ties to even, for |x| < 2^51 (pure arithmetic, so the
// loops below stay free of library calls).
inline double roundEven(double x)
{
    constexpr double magic = 6755399441055744.0; // 1.5 * 2^52
    return (x + magic) - magic;
}

// The sine wave: S(v) = round(32768 * (1 + sin(2 pi v / 65536))), the second
// half taken as 65536 minus the first so the wave is exactly antisymmetric.
const std::array<int32_t, kFull>& sineTable()
{
    static const std::array<int32_t, kFull> table = [] {
        std::array<int32_t, kFull> t{};
        for (uint32_t v = 0; v < kFull / 2; ++v) {
            const double s = std::sin(2.0 * std::numbers::pi * double(v) / 65536.0);
            t[v] = int32_t(std::nearbyint((s + 1.0) * 32768.0));
        }
        for (uint32_t v = kFull / 2; v < kFull; ++v)
            t[v] = int32_t(kFull) - t[v - kFull / 2];
        return t;
    }();
    return table;
}

// True when the compression table never decreases: every channel of a mix
// then grows (or shrinks) monotonically with the weight.
bool compressionMonotone()
{
    static const bool monotone = [] {
        const auto& C = gamma().C;
        return std::is_sorted(C.begin(), C.end());
    }();
    return monotone;
}

// A colour that holds from `from` until the next run starts.
struct ColorRun {
    int64_t from;
    Pixel color;
};

template <class F>
void splitRuns(int64_t lo, int64_t hi, Pixel atLo, Pixel atHi, const F& colorAt, std::vector<ColorRun>& runs)
{
    if (atLo == atHi)
        return;
    if (hi - lo == 1) {
        runs.push_back({hi, atHi});
        return;
    }
    const int64_t mid = lo + (hi - lo) / 2;
    const Pixel atMid = colorAt(mid);
    splitRuns(lo, mid, atLo, atMid, colorAt, runs);
    splitRuns(mid, hi, atMid, atHi, colorAt, runs);
}

// The runs of equal colour, in ascending order, of colorAt over the whole
// numbers lo..hi, where every channel of colorAt is monotone: where both ends
// of an interval agree, so does everything between them, so only a few points
// are evaluated.
template <class F>
std::vector<ColorRun> colorRuns(int64_t lo, int64_t hi, const F& colorAt)
{
    std::vector<ColorRun> runs;
    const Pixel first = colorAt(lo);
    runs.push_back({lo, first});
    if (hi > lo)
        splitRuns(lo, hi, first, colorAt(hi), colorAt, runs);
    return runs;
}

inline uint32_t packed(Pixel p)
{
    return uint32_t(p.b) | (uint32_t(p.g) << 8) | (uint32_t(p.r) << 16) | (uint32_t(p.a) << 24);
}

// Mixes two colours in linear light with a weight k of 65536.
class Mixer {
public:
    Mixer(Pixel start, Pixel end) : m_start(start), m_end(end), m_c(gamma().C.data())
    {
        const auto& E = gamma().E;
        const uint8_t s[3] = {start.r, start.g, start.b};
        const uint8_t e[3] = {end.r, end.g, end.b};
        for (int i = 0; i < 3; ++i) {
            // E[s]*(65536-k) + E[e]*k + 32767 == E[s]*65536 + 32767 + (E[e]-E[s])*k;
            // the sum is below 2^32, so unsigned wrap-around keeps it exact.
            m_base[i] = uint32_t(E[s[i]]) * kFull + 32767u;
            m_delta[i] = uint32_t(E[e[i]]) - uint32_t(E[s[i]]);
        }
        m_opaque = start.a == 255 && end.a == 255;
    }

    Pixel at(int32_t k) const
    {
        if (k <= 0)
            return m_start;
        if (k >= int32_t(kFull))
            return m_end;
        const uint32_t uk = uint32_t(k);
        Pixel p;
        p.r = m_c[(m_base[0] + m_delta[0] * uk) >> 16];
        p.g = m_c[(m_base[1] + m_delta[1] * uk) >> 16];
        p.b = m_c[(m_base[2] + m_delta[2] * uk) >> 16];
        p.a = m_opaque ? 255 : alpha(uk);
        return p;
    }

    // k already within 0..65536. The mix gives exactly the start colour at 0
    // and the end colour at 65536 (C[E[i]] == i), so no branch is needed.
    void row(Pixel* out, const int32_t* k, int n) const
    {
        if (!m_opaque) {
            for (int i = 0; i < n; ++i)
                out[i] = at(k[i]);
            return;
        }
        const uint32_t br = m_base[0], bg = m_base[1], bb = m_base[2];
        const uint32_t dr = m_delta[0], dg = m_delta[1], db = m_delta[2];
        auto* o = reinterpret_cast<uint32_t*>(out);
        for (int i = 0; i < n; ++i) {
            const uint32_t uk = uint32_t(k[i]);
            const uint32_t r = m_c[(br + dr * uk) >> 16], g = m_c[(bg + dg * uk) >> 16], b = m_c[(bb + db * uk) >> 16];
            o[i] = b | (g << 8) | (r << 16) | 0xFF000000u;
        }
    }

    // Every colour of the gradient, by weight 0..65536 (opaque colours only):
    // large pictures then cost one table read per pixel.
    std::vector<uint32_t> table() const
    {
        std::vector<uint32_t> t(kFull + 1);
        if (compressionMonotone()) {
            const auto runs = colorRuns(0, kFull, [this](int64_t k) { return at(int32_t(k)); });
            for (size_t i = 0; i < runs.size(); ++i) {
                const int64_t to = i + 1 < runs.size() ? runs[i + 1].from : int64_t(kFull) + 1;
                std::fill(t.begin() + runs[i].from, t.begin() + to, packed(runs[i].color));
            }
            return t;
        }
        const uint32_t br = m_base[0], bg = m_base[1], bb = m_base[2];
        const uint32_t dr = m_delta[0], dg = m_delta[1], db = m_delta[2];
        for (uint32_t k = 0; k <= kFull; ++k) {
            const uint32_t r = m_c[(br + dr * k) >> 16], g = m_c[(bg + dg * k) >> 16], b = m_c[(bb + db * k) >> 16];
            t[k] = b | (g << 8) | (r << 16) | 0xFF000000u;
        }
        return t;
    }
    bool opaque() const { return m_opaque; }

private:
    uint8_t alpha(uint32_t k) const
    {
        const uint64_t a1 = uint64_t(m_start.a) * 257, a2 = uint64_t(m_end.a) * 257;
        return uint8_t((a1 * (kFull - k) + a2 * k + 32767) >> 24);
    }

    Pixel m_start, m_end;
    const uint8_t* m_c;
    uint32_t m_base[3];
    uint32_t m_delta[3];
    bool m_opaque;
};

// Weight of a distance d along a gradient of length L.
// t <= 0 gives 0 and t >= 1 gives 65536 through the clamp.
inline int32_t plainWeight(double d, double L)
{
    const double t = d / L;
    return int32_t(std::min(std::max(roundEven(t * 65536.0), 0.0), 65536.0));
}

inline int32_t sineWeight(double d, double L, const int32_t* sine)
{
    const auto v = int64_t(roundEven(d * 65536.0 / L));
    return sine[v & 0xFFFF];
}

enum class Shape { Linear, Reflected, Diamond, Radial };

struct Geometry {
    Shape shape = Shape::Linear;
    double o1x = 0, o1y = 0, ux = 1, uy = 0, L = 0;
    int x1 = 0, y1 = 0, dx = 0, dy = 0; // the two points as whole numbers: o1 and o2 - o1
};

Geometry geometry(int style, int w, int h)
{
    const int cx = w / 2, cy = h / 2;
    struct Row {
        Shape shape;
        int x1, y1, x2, y2;
    };
    const Row rows[kGradientStyleCount] = {
        {Shape::Linear, 0, 0, w, 0},        // Vertical
        {Shape::Linear, 0, 0, 0, h},        // Horizontal
        {Shape::Reflected, cx, cy, 0, 0},   // Diagonal
        {Shape::Radial, cx, cy, 0, 0},      // Radial
        {Shape::Radial, 0, 0, 0, h},        // Radial Top Left
        {Shape::Radial, w, 0, 0, 0},        // Radial Top Right
        {Shape::Radial, cx, 0, 0, h},       // Radial Top Center
        {Shape::Radial, 0, h, 0, 0},        // Radial Bottom Left
        {Shape::Radial, w, h, 0, 0},        // Radial Bottom Right
        {Shape::Radial, cx, h, 0, 0},       // Radial Bottom Center
        {Shape::Diamond, cx, cy, 0, 0},     // Cross
        {Shape::Diamond, cx, cy, cx, 0},    // Diagonal Crossed
        {Shape::Reflected, cx, cy, cx, 0},  // Center Line
        {Shape::Reflected, cx, 0, 0, 0},    // Vertical Line
    };
    const Row& r = rows[style];
    Geometry g;
    g.shape = r.shape;
    g.o1x = r.x1;
    g.o1y = r.y1;
    g.x1 = r.x1;
    g.y1 = r.y1;
    g.dx = r.x2 - r.x1;
    g.dy = r.y2 - r.y1;
    const double dx = double(r.x2 - r.x1), dy = double(r.y2 - r.y1);
    g.L = std::sqrt(dx * dx + dy * dy);
    if (g.L > 0) {
        g.ux = dx / g.L;
        g.uy = dy / g.L;
    }
    return g;
}

// Distances of one row's pixels for a shape. The SSE2 path does the same
// operations in the same order, two pixels at a time, so results are equal.
// Pixel i of the run is column x0 + i.
template <Shape S>
void distances(double* d, int x0, int n, double py, const Geometry& g)
{
    const double ox = g.o1x, ux = g.ux, uy = g.uy;
    int x = 0;
#if defined(__SSE2__)
    {
        const __m128d vox = _mm_set1_pd(ox), vux = _mm_set1_pd(ux), vuy = _mm_set1_pd(uy);
        const __m128d pyuy = _mm_set1_pd(py * uy), pyux = _mm_set1_pd(py * ux), pypy = _mm_set1_pd(py * py);
        const __m128d sign = _mm_set1_pd(-0.0), two = _mm_set1_pd(2.0);
        __m128d xs = _mm_set_pd(double(x0) + 1.0, double(x0));
        for (; x + 2 <= n; x += 2, xs = _mm_add_pd(xs, two)) {
            const __m128d px = _mm_sub_pd(xs, vox);
            __m128d r;
            if constexpr (S == Shape::Linear) {
                r = _mm_add_pd(_mm_mul_pd(px, vux), pyuy);
            } else if constexpr (S == Shape::Reflected) {
                r = _mm_andnot_pd(sign, _mm_add_pd(_mm_mul_pd(px, vux), pyuy));
            } else if constexpr (S == Shape::Diamond) {
                const __m128d a = _mm_andnot_pd(sign, _mm_add_pd(_mm_mul_pd(px, vux), pyuy));
                const __m128d b = _mm_andnot_pd(sign, _mm_sub_pd(_mm_mul_pd(px, vuy), pyux));
                r = _mm_max_pd(a, b);
            } else {
                r = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(px, px), pypy));
            }
            _mm_storeu_pd(d + x, r);
        }
    }
#endif
    for (; x < n; ++x) {
        const double px = double(x0 + x) - ox;
        if constexpr (S == Shape::Linear) {
            d[x] = px * ux + py * uy;
        } else if constexpr (S == Shape::Reflected) {
            d[x] = std::fabs(px * ux + py * uy);
        } else if constexpr (S == Shape::Diamond) {
            d[x] = std::max(std::fabs(px * ux + py * uy), std::fabs(px * uy - py * ux));
        } else {
            // |p| rotated onto the axis keeps its length.
            d[x] = std::sqrt(px * px + py * py);
        }
    }
}

void distanceRow(double* d, int x0, int n, double py, const Geometry& g)
{
    switch (g.shape) {
    case Shape::Linear: distances<Shape::Linear>(d, x0, n, py, g); break;
    case Shape::Reflected: distances<Shape::Reflected>(d, x0, n, py, g); break;
    case Shape::Diamond: distances<Shape::Diamond>(d, x0, n, py, g); break;
    case Shape::Radial: distances<Shape::Radial>(d, x0, n, py, g); break;
    }
}

void weightRow(int32_t* k, const double* d, int n, double L, bool sinus)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128d vL = _mm_set1_pd(L), full = _mm_set1_pd(65536.0), zero = _mm_setzero_pd();
    const __m128d magic = _mm_set1_pd(6755399441055744.0);
    if (sinus) {
        const int32_t* sine = sineTable().data();
        alignas(16) int32_t v[4];
        for (; x + 2 <= n; x += 2) {
            // The low bits of (v + 1.5 * 2^52) are round(v) in two's complement.
            const __m128d t = _mm_div_pd(_mm_mul_pd(_mm_loadu_pd(d + x), full), vL);
            _mm_store_si128(reinterpret_cast<__m128i*>(v), _mm_castpd_si128(_mm_add_pd(t, magic)));
            k[x] = sine[v[0] & 0xFFFF];
            k[x + 1] = sine[v[2] & 0xFFFF];
        }
    } else {
        for (; x + 2 <= n; x += 2) {
            const __m128d t = _mm_div_pd(_mm_loadu_pd(d + x), vL);
            const __m128d r = _mm_sub_pd(_mm_add_pd(_mm_mul_pd(t, full), magic), magic);
            const __m128d c = _mm_min_pd(_mm_max_pd(r, zero), full);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(k + x), _mm_cvttpd_epi32(c));
        }
    }
#endif
    if (sinus) {
        const int32_t* sine = sineTable().data();
        for (; x < n; ++x)
            k[x] = sineWeight(d[x], L, sine);
    } else {
        for (; x < n; ++x)
            k[x] = plainWeight(d[x], L);
    }
}

// One pixel's distance in double precision, the operations in the order of
// the row routines above.
double distanceAt(Shape shape, double px, double py, const Geometry& g)
{
    switch (shape) {
    case Shape::Linear: return px * g.ux + py * g.uy;
    case Shape::Reflected: return std::fabs(px * g.ux + py * g.uy);
    case Shape::Diamond: return std::max(std::fabs(px * g.ux + py * g.uy), std::fabs(px * g.uy - py * g.ux));
    case Shape::Radial: break;
    }
    return std::sqrt(px * px + py * py);
}

// The weight of one pixel, computed exactly as the row routines do.
int32_t weightAt(const Geometry& g, int x, int y, bool sinus)
{
    const double d = distanceAt(g.shape, double(x) - g.o1x, double(y) - g.o1y, g);
    return sinus ? sineWeight(d, g.L, sineTable().data()) : plainWeight(d, g.L);
}

#if defined(__SSE2__)
// Weights (no sine wave) of one row, four pixels at a time in single
// precision. Coordinates are whole numbers, so px, py (and px² + py² for the
// radial shape, kept below 2^24) are exact; the single-precision weight then
// lies within a known bound of the exact one, and wherever it is closer than
// that bound to a rounding boundary the pixel is redone in double precision.
// The result therefore equals the double computation. Returns false when the
// bound is too loose for the row (far from o1), leaving the row to the double path.
template <Shape S>
bool plainWeightsFast(int32_t* k, int x0, int n, double py, const Geometry& g)
{
    const double maxPx = std::max(std::fabs(double(x0) - g.o1x), std::fabs(double(x0 + n - 1) - g.o1x));
    const double scaleD = 65536.0 / g.L;
    double bound;
    if constexpr (S == Shape::Radial) {
        if (maxPx * maxPx + py * py >= 16777216.0)
            return false;
        bound = 0.02; // three roundings of 2^-24 on a weight below 65537
    } else {
        if (maxPx + std::fabs(py) >= 16777216.0)
            return false;
        // Five roundings of 2^-24, each on terms no larger than maxPx + |py|.
        bound = scaleD * (maxPx + std::fabs(py) + 1.0) * 6.0 / 16777216.0 + 0.002;
        if (bound > 0.2)
            return false;
    }
    const __m128 ox = _mm_set1_ps(float(g.o1x)), vpy = _mm_set1_ps(float(py));
    const __m128 ux = _mm_set1_ps(float(g.ux)), uy = _mm_set1_ps(float(g.uy));
    const __m128 scale = _mm_set1_ps(float(scaleD));
    const __m128 magic = _mm_set1_ps(12582912.0f); // 1.5 * 2^23: rounds to nearest even
    const __m128 sign = _mm_set1_ps(-0.0f), limit = _mm_set1_ps(float(0.5 - bound));
    const __m128 low = _mm_set1_ps(-1.0f), high = _mm_set1_ps(65537.0f);
    const __m128 zero = _mm_setzero_ps(), full = _mm_set1_ps(65536.0f), four = _mm_set1_ps(4.0f);
    __m128 xs = _mm_add_ps(_mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f), _mm_set1_ps(float(x0)));
    int x = 0;
    for (; x + 4 <= n; x += 4, xs = _mm_add_ps(xs, four)) {
        const __m128 px = _mm_sub_ps(xs, ox);
        __m128 d;
        if constexpr (S == Shape::Radial) {
            d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(px, px), _mm_mul_ps(vpy, vpy)));
        } else {
            const __m128 a = _mm_add_ps(_mm_mul_ps(px, ux), _mm_mul_ps(vpy, uy));
            if constexpr (S == Shape::Linear) {
                d = a;
            } else if constexpr (S == Shape::Reflected) {
                d = _mm_andnot_ps(sign, a);
            } else {
                const __m128 b = _mm_sub_ps(_mm_mul_ps(px, uy), _mm_mul_ps(vpy, ux));
                d = _mm_max_ps(_mm_andnot_ps(sign, a), _mm_andnot_ps(sign, b));
            }
        }
        const __m128 kf = _mm_mul_ps(d, scale);
        const __m128 r = _mm_sub_ps(_mm_add_ps(kf, magic), magic);
        const __m128 off = _mm_andnot_ps(sign, _mm_sub_ps(kf, r));
        const __m128 near = _mm_and_ps(_mm_cmpgt_ps(off, limit), _mm_and_ps(_mm_cmpgt_ps(kf, low), _mm_cmplt_ps(kf, high)));
        const int unsure = _mm_movemask_ps(near);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(k + x), _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(r, zero), full)));
        if (unsure) {
            for (int i = 0; i < 4; ++i)
                if (unsure & (1 << i))
                    k[x + i] = plainWeight(distanceAt(S, double(x0 + x + i) - g.o1x, py, g), g.L);
        }
    }
    for (; x < n; ++x)
        k[x] = plainWeight(distanceAt(S, double(x0 + x) - g.o1x, py, g), g.L);
    return true;
}

bool plainWeightsFast(int32_t* k, int x0, int n, double py, const Geometry& g)
{
    switch (g.shape) {
    case Shape::Linear: return plainWeightsFast<Shape::Linear>(k, x0, n, py, g);
    case Shape::Reflected: return plainWeightsFast<Shape::Reflected>(k, x0, n, py, g);
    case Shape::Diamond: return plainWeightsFast<Shape::Diamond>(k, x0, n, py, g);
    case Shape::Radial: return plainWeightsFast<Shape::Radial>(k, x0, n, py, g);
    }
    return false;
}
#endif

void fillRow(Pixel* row, int n, Pixel p)
{
    std::fill(row, row + n, p);
}

// dst[i] = src[n - 1 - i]; the two runs do not overlap.
void reverseCopy(Pixel* dst, const Pixel* src, int n)
{
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 4 - i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
    }
#endif
    for (; i < n; ++i)
        dst[i] = src[n - 1 - i];
}

// Shapes whose distances are unchanged when a pixel is mirrored about o1's
// row or about o1's column (the arithmetic only sees the signs flip).
bool mirrored(const Geometry& g)
{
    return g.shape == Shape::Radial || (g.shape == Shape::Diamond && (g.ux == 0.0 || g.uy == 0.0));
}

// A linear shape on a tilted axis (both components of o2 - o1 nonzero). The
// exact weight depends only on n = a (x - x1) + b (y - y1), where (a, b) is
// o2 - o1 divided by its greatest common divisor, so row y + |a| repeats row y
// shifted by b sgn(a) pixels: each of the |a| row classes is cut from one line
// of colours worked out once. Where the exact weight lies so close to a
// rounding boundary that the per-pixel arithmetic could round either way, the
// pixels of that entry are computed one by one, so the picture equals the
// per-pixel computation. Returns false (nothing drawn) when the lines would not
// be much shorter than the picture.
bool renderFromLines(Bitmap& out, const Geometry& g, const Mixer& mixer, bool sinus)
{
    const int w = out.width(), h = out.height();
    const int gcd = std::gcd(g.dx, g.dy);
    const int a = g.dx / gcd, b = g.dy / gcd;
    const int A = std::abs(a), shiftStep = a > 0 ? b : -b;
    const int phases = std::min(A, h);
    qint64 total = 0;
    for (int r = 0; r < phases; ++r)
        total += w + qint64(std::abs(shiftStep)) * ((h - 1 - r) / A);
    if (total > qint64(w) * h / 4)
        return false;
    // The per-pixel arithmetic strays from the exact weight q by a few units in
    // the last place of terms no larger than 65536 (|px| + |py|) / L; allow far more.
    const double maxP = std::max(std::abs(g.x1), std::abs(w - 1 - g.x1)) + std::max(std::abs(g.y1), std::abs(h - 1 - g.y1));
    const double bound = 65536.0 * (maxP + 2.0) / g.L * 0x1p-43;
    if (bound > 0.01)
        return false;
    const double L2 = double(qint64(g.dx) * g.dx + qint64(g.dy) * g.dy);
    const bool reflected = g.shape == Shape::Reflected;
    const int32_t* sine = sineTable().data();

    struct Line {
        int lo = 0;                   // x' of the first colour
        std::vector<Pixel> colors;
        std::vector<int> unsure;      // indices into colors, ascending
    };
    std::vector<Line> lines(static_cast<size_t>(phases));
    for (int r = 0; r < phases; ++r) {
        Line& line = lines[size_t(r)];
        const qint64 reach = qint64((h - 1 - r) / A) * shiftStep;
        line.lo = int(std::min<qint64>(0, reach));
        const int len = w + int(std::abs(reach));
        line.colors.resize(size_t(len));
        const qint64 rowTerm = qint64(b) * (r - g.y1);
        for (int i = 0; i < len; ++i) {
            qint64 sum = (qint64(a) * (line.lo + i - g.x1) + rowTerm) * gcd; // (p - o1) . (o2 - o1)
            if (reflected)
                sum = std::abs(sum);
            const double q = double(sum) * 65536.0 / L2;
            const double rq = roundEven(q);
            if (0.5 - std::fabs(q - rq) <= bound)
                line.unsure.push_back(i);
            const int32_t k = sinus ? sine[int64_t(rq) & 0xFFFF] : int32_t(std::clamp(rq, 0.0, 65536.0));
            line.colors[size_t(i)] = mixer.at(k);
        }
    }

    out.row(0); // detached before the rows are written in parallel
    parallelFor(h, 32, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const Line& line = lines[size_t(y % A)];
            const int off = (y / A) * shiftStep - line.lo;
            Pixel* row = out.row(y);
            std::memcpy(row, line.colors.data() + off, size_t(w) * sizeof(Pixel));
            for (auto it = std::lower_bound(line.unsure.begin(), line.unsure.end(), off);
                 it != line.unsure.end() && *it < off + w; ++it) {
                const int x = *it - off;
                row[x] = mixer.at(weightAt(g, x, y, sinus));
            }
        }
    });
    return true;
}

// The smallest p >= 0 with p * p >= v.
inline int64_t ceilSqrt(int64_t v)
{
    if (v <= 0)
        return 0;
    auto p = int64_t(std::sqrt(double(v)));
    while (p * p < v)
        ++p;
    while (p > 0 && (p - 1) * (p - 1) >= v)
        --p;
    return p;
}

// Radial shapes without the sine wave. A pixel's distance is the square root
// of the whole number D = px² + py², so its colour depends on D alone and each
// channel is monotone in D: the picture is a set of rings, found once, and each
// row is filled run by run outwards from o1's column. Rows mirrored about o1's
// row are copies. Returns false (nothing drawn) when the rings are so thin that
// pixel by pixel is quicker.
bool renderRings(Bitmap& out, const Geometry& g, const Mixer& mixer)
{
    const int w = out.width(), h = out.height();
    const auto extent = [](int o, int n, bool far) {
        const int64_t a = std::abs(o), b = std::abs(n - 1 - o);
        return far ? std::max(a, b) : (o >= 0 && o < n ? 0 : std::min(a, b));
    };
    const int64_t nearX = extent(g.x1, w, false), farX = extent(g.x1, w, true);
    const int64_t nearY = extent(g.y1, h, false), farY = extent(g.y1, h, true);
    const int64_t dMin = nearX * nearX + nearY * nearY, dMax = farX * farX + farY * farY;
    if (dMax >= (int64_t(1) << 52) || !compressionMonotone() || !mixer.opaque())
        return false;
    const auto rings = colorRuns(dMin, dMax, [&](int64_t d) {
        // As the row routines compute it: px * px + py * py is exact.
        return mixer.at(plainWeight(std::sqrt(double(d)), g.L));
    });
    if (qint64(rings.size()) > farX + 8)
        return false;

    // Each row is drawn from its profile: the colours of px = pLo .. pLo + n - 1
    // (n = span), the right side copied from it and the left side reversed.
    const int split = std::clamp(g.x1, 0, w); // columns from split on lie right of o1
    const int64_t pRight = int64_t(split) - g.x1, pLeft = int64_t(g.x1) - split + 1;
    const int64_t pLo = split < w ? (split > 0 ? std::min(pRight, pLeft) : pRight) : pLeft;
    const int64_t pHi = std::max(split < w ? pRight + (w - split) : 0, split > 0 ? pLeft + split : 0);
    const int span = int(pHi - pLo);
    std::vector<double> ringFrom(rings.size());
    for (size_t j = 0; j < rings.size(); ++j)
        ringFrom[j] = double(rings[j].from);
    const int mirrorY = g.y1;
    out.row(0); // detached before the rows are written in parallel
    parallelFor(h, 16, [&](int begin, int end) {
        std::vector<Pixel> profile(size_t(span) + 4); // runs are written four pixels at a time
        std::vector<double> bounds(rings.size());
        for (int y = begin; y < end; ++y) {
            if (y > mirrorY && 2 * mirrorY - y >= 0)
                continue;
            const int64_t py = y - g.y1, pyy = py * py;
            // The ring of the profile's first pixel, and where each later ring begins.
            const auto ringAt = [&](int64_t d) {
                return size_t(std::upper_bound(rings.begin(), rings.end(), d,
                                               [](int64_t v, const ColorRun& r) { return v < r.from; }) -
                              rings.begin());
            };
            const size_t first = ringAt(pLo * pLo + pyy) - 1;
            const size_t last = ringAt((pHi - 1) * (pHi - 1) + pyy); // rings from here on are not reached
            // Ring j begins at the least p with p² >= from - py² (> 0: beyond the
            // first pixel). Whole numbers below 2^52 keep the doubles exact.
            size_t j = first + 1;
#if defined(__SSE2__)
            const __m128d vPyy = _mm_set1_pd(double(pyy)), one = _mm_set1_pd(1.0), lo = _mm_set1_pd(double(pLo));
            const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(double(span));
            for (; j + 2 <= last; j += 2) {
                const __m128d v = _mm_sub_pd(_mm_loadu_pd(ringFrom.data() + j), vPyy);
                __m128d p = _mm_cvtepi32_pd(_mm_cvttpd_epi32(_mm_sqrt_pd(v)));
                p = _mm_add_pd(p, _mm_and_pd(_mm_cmplt_pd(_mm_mul_pd(p, p), v), one));
                const __m128d below = _mm_sub_pd(p, one);
                p = _mm_sub_pd(p, _mm_and_pd(_mm_cmpge_pd(_mm_mul_pd(below, below), v), one));
                _mm_storeu_pd(bounds.data() + j, _mm_min_pd(_mm_max_pd(_mm_sub_pd(p, lo), zero), top));
            }
#endif
            for (; j < last; ++j)
                bounds[j] = double(std::clamp<int64_t>(ceilSqrt(rings[j].from - pyy) - pLo, 0, span));
            int i = 0;
            for (size_t j = first; j < last; ++j) {
                const int next = j + 1 < last ? int(bounds[j + 1]) : span;
#if defined(__SSE2__)
                const __m128i c = _mm_set1_epi32(int(packed(rings[j].color)));
                for (int q = i; q < next; q += 4)
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(profile.data() + q), c);
#else
                std::fill(profile.data() + i, profile.data() + std::max(i, next), rings[j].color);
#endif
                i = std::max(i, next);
            }
            Pixel* row = out.row(y);
            if (split < w)
                std::memcpy(row + split, profile.data() + (pRight - pLo), size_t(w - split) * sizeof(Pixel));
            const Pixel* left = profile.data() + (pLeft - pLo);
            reverseCopy(row, left, split); // column split - 1 - x has px = pLeft + x
        }
    });
    for (int y = mirrorY + 1; y < h && 2 * mirrorY - y >= 0; ++y)
        std::memcpy(out.row(y), out.row(2 * mirrorY - y), size_t(w) * sizeof(Pixel));
    return true;
}

} // namespace

Pixel MixGradientColor(Pixel start, Pixel end, uint32_t k)
{
    return Mixer(start, end).at(int32_t(std::min<uint32_t>(k, kFull)));
}

Bitmap RenderGradient(int width, int height, const GradientSettings& settings)
{
    if (width <= 0 || height <= 0 || settings.Style < 0 || settings.Style >= kGradientStyleCount)
        return Bitmap(width, height);
    // Every pixel is written below, so the picture need not be cleared first.
    Bitmap out(QImage(width, height, QImage::Format_ARGB32));
    if (out.isEmpty())
        return out;
    const Pixel start = Pixel::fromColorRef(settings.StartC & 0xFFFFFF);
    const Pixel end = Pixel::fromColorRef(settings.EndC & 0xFFFFFF);
    const Geometry g = geometry(settings.Style, width, height);
    if (!(g.L > 0)) {
        // The two points coincide (one-pixel pictures): no direction to grade along.
        out.fill(start);
        return out;
    }
    const Mixer mixer(start, end);
    const bool sinus = settings.Sinus;
    const bool axial = g.shape == Shape::Linear || g.shape == Shape::Reflected;

    if (axial && g.uy == 0.0) {
        // The colour depends on x only: one row, copied down.
        std::vector<double> d(static_cast<size_t>(width));
        std::vector<int32_t> k(static_cast<size_t>(width));
        distanceRow(d.data(), 0, width, 0.0 - g.o1y, g);
        weightRow(k.data(), d.data(), width, g.L, sinus);
        mixer.row(out.row(0), k.data(), width);
        for (int y = 1; y < height; ++y)
            std::memcpy(out.row(y), out.row(0), size_t(width) * sizeof(Pixel));
        return out;
    }
    if (axial && g.ux == 0.0) {
        // The colour depends on y only: one colour per row.
        for (int y = 0; y < height; ++y) {
            double d = 0;
            distanceRow(&d, 0, 1, double(y) - g.o1y, g);
            int32_t k = 0;
            weightRow(&k, &d, 1, g.L, sinus);
            fillRow(out.row(y), width, mixer.at(k));
        }
        return out;
    }
    if (axial && renderFromLines(out, g, mixer, sinus))
        return out;
    if (g.shape == Shape::Radial && !sinus && renderRings(out, g, mixer))
        return out;

    // Rows mirrored about o1's row are copies of rows computed first; within a
    // row, the columns left of o1 that mirror a column right of it are copied.
    const bool mirror = mirrored(g);
    const int mirrorY = g.y1, mirrorX = g.x1;
    auto isCopy = [&](int y) { return mirror && y > mirrorY && 2 * mirrorY - y >= 0; };
    // Computed columns: [0, leftEnd) and [rightBegin, width).
    const int rightBegin = mirror ? std::clamp(mirrorX, 0, width) : 0;
    const int leftEnd = mirror ? std::clamp(2 * mirrorX - width + 1, 0, width) : 0;
    qint64 rows = height;
    if (mirror)
        rows -= std::max(0, std::min(height - 1, 2 * mirrorY) - mirrorY);
    const qint64 computed = rows * (leftEnd + width - rightBegin);
    // Many pixels read their colours from a table of every weight.
    const bool useTable = mixer.opaque() && computed >= 2 * qint64(kFull);
    const std::vector<uint32_t> table = useTable ? mixer.table() : std::vector<uint32_t>();
    out.row(0); // detached before the rows are written in parallel
    parallelFor(height, 16, [&](int begin, int end) {
        std::vector<double> d(static_cast<size_t>(width));
        std::vector<int32_t> k(static_cast<size_t>(width));
        auto run = [&](int y, int x0, int n) {
            if (n <= 0)
                return;
            const double py = double(y) - g.o1y;
            bool done = false;
#if defined(__SSE2__)
            done = !sinus && plainWeightsFast(k.data(), x0, n, py, g);
#endif
            if (!done) {
                distanceRow(d.data(), x0, n, py, g);
                weightRow(k.data(), d.data(), n, g.L, sinus);
            }
            Pixel* row = out.row(y) + x0;
            if (useTable) {
                auto* o = reinterpret_cast<uint32_t*>(row);
                for (int x = 0; x < n; ++x)
                    o[x] = table[size_t(k[size_t(x)])];
            } else {
                mixer.row(row, k.data(), n);
            }
        };
        for (int y = begin; y < end; ++y) {
            if (isCopy(y))
                continue;
            run(y, 0, leftEnd);
            run(y, rightBegin, width - rightBegin);
            Pixel* row = out.row(y);
            reverseCopy(row + leftEnd, row + 2 * mirrorX - rightBegin + 1, rightBegin - leftEnd);
        }
    });
    if (mirror) {
        for (int y = mirrorY + 1; y < height && 2 * mirrorY - y >= 0; ++y)
            std::memcpy(out.row(y), out.row(2 * mirrorY - y), size_t(width) * sizeof(Pixel));
    }
    return out;
}

namespace {

// One part of a double gradient: a linear gradient over exactly that part.
struct Part {
    int offset = 0, length = 0; // along the split (rows or columns of the gradient picture)
    bool vertical = true;       // colour changes top to bottom (else left to right)
    std::vector<Pixel> colors;  // along the gradient's own axis
};

Part makePart(int offset, int length, GradientDirection dir, int partW, int partH, uint32_t startC, uint32_t endC)
{
    Part p;
    p.offset = offset;
    p.length = length;
    p.vertical = dir == GradientDirection::Vertical;
    const int n = p.vertical ? partH : partW;
    const Mixer mixer(Pixel::fromColorRef(startC & 0xFFFFFF), Pixel::fromColorRef(endC & 0xFFFFFF));
    p.colors.resize(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i)
        p.colors[size_t(i)] = mixer.at(plainWeight(double(i), double(n)));
    return p;
}

} // namespace

void RenderDoubleGradient(Bitmap& target, const QRect& rect, const DoubleGradientSettings& s)
{
    const int W = rect.width(), H = rect.height();
    if (W <= 0 || H <= 0 || target.isEmpty())
        return;
    const QRect clip = rect.intersected(target.rect());
    if (clip.isEmpty())
        return;
    const double v = std::isnan(s.Percent) ? 0.0 : std::clamp(s.Percent, 0.0, 1.0);
    const bool splitRows = s.Direction == GradientDirection::Vertical;
    const int extent = splitRows ? H : W;
    const int split = int(std::clamp(std::nearbyint(double(extent) * v), 0.0, double(extent)));

    std::vector<Part> parts;
    auto add = [&](int offset, int length, GradientDirection dir, uint32_t sc, uint32_t ec) {
        if (length <= 0)
            return;
        const int pw = splitRows ? W : length, ph = splitRows ? length : H;
        parts.push_back(makePart(offset, length, dir, pw, ph, sc, ec));
    };
    if (v > 0.0)
        add(0, split, s.PPos, s.GS1, s.GE1);
    if (v < 1.0)
        add(split, extent - split, s.SPos, s.GS2, s.GE2);

    const int x0 = clip.left() - rect.left(), x1 = clip.right() + 1 - rect.left();
    target.row(0); // detach from shared copies before the rows are written in parallel
    parallelFor(clip.height(), 64, [&](int begin, int end) {
        for (int yy = begin; yy < end; ++yy) {
            const int gy = clip.top() - rect.top() + yy;
            Pixel* row = target.row(clip.top() + yy);
            const int dx = rect.left();
            for (const Part& p : parts) {
                int from = x0, to = x1, along = 0;
                if (splitRows) {
                    if (gy < p.offset || gy >= p.offset + p.length)
                        continue;
                    along = gy - p.offset;
                } else {
                    from = std::max(x0, p.offset);
                    to = std::min(x1, p.offset + p.length);
                    along = gy;
                }
                if (p.vertical) {
                    std::fill(row + dx + from, row + dx + to, p.colors[size_t(along)]);
                } else {
                    const int left = splitRows ? 0 : p.offset;
                    for (int x = from; x < to; ++x)
                        row[dx + x] = p.colors[size_t(x - left)];
                }
            }
        }
    });
}

} // namespace corvane
