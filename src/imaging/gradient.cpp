#include "imaging/gradient.h"

#include "imaging/gamma.h"
#include "imaging/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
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
template <Shape S>
void distances(double* d, int n, double py, const Geometry& g)
{
    const double ox = g.o1x, ux = g.ux, uy = g.uy;
    int x = 0;
#if defined(__SSE2__)
    {
        const __m128d vox = _mm_set1_pd(ox), vux = _mm_set1_pd(ux), vuy = _mm_set1_pd(uy);
        const __m128d pyuy = _mm_set1_pd(py * uy), pyux = _mm_set1_pd(py * ux), pypy = _mm_set1_pd(py * py);
        const __m128d sign = _mm_set1_pd(-0.0), two = _mm_set1_pd(2.0);
        __m128d xs = _mm_set_pd(1.0, 0.0);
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
        const double px = double(x) - ox;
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

void distanceRow(double* d, int n, double py, const Geometry& g)
{
    switch (g.shape) {
    case Shape::Linear: distances<Shape::Linear>(d, n, py, g); break;
    case Shape::Reflected: distances<Shape::Reflected>(d, n, py, g); break;
    case Shape::Diamond: distances<Shape::Diamond>(d, n, py, g); break;
    case Shape::Radial: distances<Shape::Radial>(d, n, py, g); break;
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

#if defined(__SSE2__)
// Weights (no sine wave) of one row, four pixels at a time in single
// precision. Coordinates are whole numbers, so px, py (and px² + py² for the
// radial shape, kept below 2^24) are exact; the single-precision weight then
// lies within a known bound of the exact one, and wherever it is closer than
// that bound to a rounding boundary the pixel is redone in double precision.
// The result therefore equals the double computation. Returns false when the
// bound is too loose for the row (far from o1), leaving the row to the double path.
template <Shape S>
bool plainWeightsFast(int32_t* k, int n, double py, const Geometry& g)
{
    const double maxPx = std::max(std::fabs(g.o1x), std::fabs(double(n - 1) - g.o1x));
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
    __m128 xs = _mm_set_ps(3.0f, 2.0f, 1.0f, 0.0f);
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
                    k[x + i] = plainWeight(distanceAt(S, double(x + i) - g.o1x, py, g), g.L);
        }
    }
    for (; x < n; ++x)
        k[x] = plainWeight(distanceAt(S, double(x) - g.o1x, py, g), g.L);
    return true;
}

bool plainWeightsFast(int32_t* k, int n, double py, const Geometry& g)
{
    switch (g.shape) {
    case Shape::Linear: return plainWeightsFast<Shape::Linear>(k, n, py, g);
    case Shape::Reflected: return plainWeightsFast<Shape::Reflected>(k, n, py, g);
    case Shape::Diamond: return plainWeightsFast<Shape::Diamond>(k, n, py, g);
    case Shape::Radial: return plainWeightsFast<Shape::Radial>(k, n, py, g);
    }
    return false;
}
#endif

// Rows whose distances equal those of the row mirrored about o1's row.
bool mirrorsRows(const Geometry& g)
{
    return g.shape == Shape::Radial || (g.shape == Shape::Diamond && (g.ux == 0.0 || g.uy == 0.0));
}

void fillRow(Pixel* row, int n, Pixel p)
{
    std::fill(row, row + n, p);
}

} // namespace

Pixel MixGradientColor(Pixel start, Pixel end, uint32_t k)
{
    return Mixer(start, end).at(int32_t(std::min<uint32_t>(k, kFull)));
}

Bitmap RenderGradient(int width, int height, const GradientSettings& settings)
{
    Bitmap out(width, height);
    if (out.isEmpty() || settings.Style < 0 || settings.Style >= kGradientStyleCount)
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
        distanceRow(d.data(), width, 0.0 - g.o1y, g);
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
            distanceRow(&d, 1, double(y) - g.o1y, g);
            int32_t k = 0;
            weightRow(&k, &d, 1, g.L, sinus);
            fillRow(out.row(y), width, mixer.at(k));
        }
        return out;
    }

    // Rows mirrored about o1's row are copies of rows computed first.
    const int mirrorY = int(g.o1y);
    const bool mirror = mirrorsRows(g);
    auto isCopy = [&](int y) { return mirror && y > mirrorY && 2 * mirrorY - y >= 0; };
    // Large pictures read their colours from a table of every weight.
    const bool useTable = mixer.opaque() && qint64(width) * height >= 4 * qint64(kFull);
    const std::vector<uint32_t> table = useTable ? mixer.table() : std::vector<uint32_t>();
    out.row(0); // detached before the rows are written in parallel
    parallelFor(height, 16, [&](int begin, int end) {
        std::vector<double> d(static_cast<size_t>(width));
        std::vector<int32_t> k(static_cast<size_t>(width));
        for (int y = begin; y < end; ++y) {
            if (isCopy(y))
                continue;
            const double py = double(y) - g.o1y;
            bool done = false;
#if defined(__SSE2__)
            done = !sinus && plainWeightsFast(k.data(), width, py, g);
#endif
            if (!done) {
                distanceRow(d.data(), width, py, g);
                weightRow(k.data(), d.data(), width, g.L, sinus);
            }
            if (useTable) {
                auto* o = reinterpret_cast<uint32_t*>(out.row(y));
                for (int x = 0; x < width; ++x)
                    o[x] = table[size_t(k[size_t(x)])];
            } else {
                mixer.row(out.row(y), k.data(), width);
            }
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
