#include "imaging/gradient.h"

#include "imaging/gamma.h"
#include "imaging/parallel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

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

    void row(Pixel* out, const int32_t* k, int n) const
    {
        for (int i = 0; i < n; ++i)
            out[i] = at(k[i]);
    }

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
inline int32_t plainWeight(double d, double L)
{
    const double t = d / L;
    const double k = roundEven(t * 65536.0);
    return t <= 0.0 ? 0 : t >= 1.0 ? int32_t(kFull) : int32_t(std::clamp(k, 0.0, 65536.0));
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

// Distances of one row's pixels for a shape.
template <Shape S>
void distances(double* d, int n, double py, const Geometry& g)
{
    const double ox = g.o1x, ux = g.ux, uy = g.uy;
    for (int x = 0; x < n; ++x) {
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
    if (sinus) {
        const int32_t* sine = sineTable().data();
        for (int x = 0; x < n; ++x)
            k[x] = sineWeight(d[x], L, sine);
    } else {
        for (int x = 0; x < n; ++x)
            k[x] = plainWeight(d[x], L);
    }
}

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
    parallelFor(height, 16, [&](int begin, int end) {
        std::vector<double> d(static_cast<size_t>(width));
        std::vector<int32_t> k(static_cast<size_t>(width));
        for (int y = begin; y < end; ++y) {
            if (isCopy(y))
                continue;
            distanceRow(d.data(), width, double(y) - g.o1y, g);
            weightRow(k.data(), d.data(), width, g.L, sinus);
            mixer.row(out.row(y), k.data(), width);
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
