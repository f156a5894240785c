// Filters over each pixel's 3 x 3 neighbourhood (sharpen, median, contour)
// and the emboss relief. Borders repeat their edge pixels; fully transparent
// neighbours take no part in colour averages.
#include "imaging/filters.h"

#include "imaging/filter_pixels.h"
#include "imaging/parallel.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace corvane {

namespace {

inline uint8_t clamp8(float v) { return uint8_t(std::clamp(v + 0.5f, 0.f, 255.f)); }

// Calls f(y, above, here, below, out) for every row; the three source rows
// are padded by one repeated pixel on both sides (index 0 is x = -1).
template <class F>
Bitmap byNeighbourhood(const Bitmap& src, F&& f)
{
    if (src.isEmpty())
        return Bitmap();
    const int W = src.width(), H = src.height();
    Bitmap out(W, H);
    if (out.isEmpty())
        return out; // no memory for the result
    parallelFor(H, 16, [&](int b, int e) {
        std::vector<Pixel> rows[3];
        for (auto& r : rows)
            r.resize(size_t(W) + 2);
        auto load = [&](std::vector<Pixel>& r, int y) {
            const Pixel* s = src.row(std::clamp(y, 0, H - 1));
            std::copy(s, s + W, r.begin() + 1);
            r[0] = s[0];
            r[size_t(W) + 1] = s[W - 1];
        };
        for (int y = b; y < e; ++y) {
            load(rows[0], y - 1);
            load(rows[1], y);
            load(rows[2], y + 1);
            f(rows[0].data() + 1, rows[1].data() + 1, rows[2].data() + 1, out.row(y), W);
        }
    });
    return out;
}

inline void sort2(uint8_t& a, uint8_t& b)
{
    const uint8_t lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
}

// Median of nine values with a fixed exchange network.
inline uint8_t median9(uint8_t p[9])
{
    sort2(p[1], p[2]); sort2(p[4], p[5]); sort2(p[7], p[8]);
    sort2(p[0], p[1]); sort2(p[3], p[4]); sort2(p[6], p[7]);
    sort2(p[1], p[2]); sort2(p[4], p[5]); sort2(p[7], p[8]);
    sort2(p[0], p[3]); sort2(p[5], p[8]); sort2(p[4], p[7]);
    sort2(p[3], p[6]); sort2(p[1], p[4]); sort2(p[2], p[5]);
    sort2(p[4], p[7]); sort2(p[4], p[2]); sort2(p[6], p[4]);
    sort2(p[4], p[2]);
    return p[4];
}

uint8_t medianOf(uint8_t* v, int n)
{
    if (n == 9)
        return median9(v);
    std::nth_element(v, v + n / 2, v + n);
    return v[n / 2];
}

} // namespace

// Calls f(pixel, its eight neighbours) for every pixel with some alpha;
// fully transparent pixels stay as they are.
template <class F>
Bitmap byVisiblePixel(const Bitmap& src, F&& f)
{
    return byNeighbourhood(src, [&](const Pixel* up, const Pixel* mid, const Pixel* dn, Pixel* o, int W) {
        for (int x = 0; x < W; ++x) {
            const Pixel c = mid[x];
            if (c.a == 0) {
                o[x] = c;
                continue;
            }
            const Pixel n[8] = {up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x + 1], dn[x - 1], dn[x], dn[x + 1]};
            o[x] = f(c, n);
        }
    });
}

Bitmap Sharpen(const Bitmap& src)
{
    // Each channel moves away from the alpha-weighted mean of its eight
    // neighbours by the difference: c' = 2c - mean.
    return byVisiblePixel(src, [](Pixel c, const Pixel* n) {
        detail::v4f s = {0, 0, 0, 0}; // whole numbers below 2^24: exact
        for (int i = 0; i < 8; ++i)
            s += detail::premultiplied(n[i]);
        if (s[3] == 0)
            return c;
        const float inv = 1.f / s[3];
        return Pixel(clamp8(2.f * c.r - s[2] * inv), clamp8(2.f * c.g - s[1] * inv), clamp8(2.f * c.b - s[0] * inv), c.a);
    });
}

namespace {

inline uint8_t med3(uint8_t a, uint8_t b, uint8_t c)
{
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// The median of one pixel's 3 x 3 neighbourhood, colours of transparent
// pixels left out.
Pixel medianPixel(const Pixel* up, const Pixel* mid, const Pixel* dn, int x)
{
    const Pixel n[9] = {up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x], mid[x + 1], dn[x - 1], dn[x], dn[x + 1]};
    uint8_t a[9], r[9], g[9], b[9];
    int k = 0;
    for (int i = 0; i < 9; ++i) {
        a[i] = n[i].a;
        if (n[i].a == 0)
            continue;
        r[k] = n[i].r;
        g[k] = n[i].g;
        b[k] = n[i].b;
        ++k;
    }
    const uint8_t alpha = medianOf(a, 9);
    if (alpha == 0 || k == 0)
        return Pixel::transparent();
    return Pixel(medianOf(r, k), medianOf(g, k), medianOf(b, k), alpha);
}

bool anyTransparent(const Pixel* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (p[i].a == 0)
            return true;
    return false;
}

} // namespace

Bitmap Median(const Bitmap& src)
{
    return byNeighbourhood(src, [](const Pixel* up, const Pixel* mid, const Pixel* dn, Pixel* o, int W) {
        if (anyTransparent(up - 1, W + 2) || anyTransparent(mid - 1, W + 2) || anyTransparent(dn - 1, W + 2)) {
            for (int x = 0; x < W; ++x)
                o[x] = medianPixel(up, mid, dn, x);
            return;
        }
        // Every pixel counts: each byte is the median of its channel's nine
        // values. Sorting each column of three once serves three pixels; the
        // median of nine is then med3(max of lows, med3 of middles, min of highs).
        const int n = 4 * (W + 2);
        const auto* u = reinterpret_cast<const uint8_t*>(up - 1);
        const auto* m = reinterpret_cast<const uint8_t*>(mid - 1);
        const auto* d = reinterpret_cast<const uint8_t*>(dn - 1);
        thread_local std::vector<uint8_t> lo, md, hi;
        lo.resize(size_t(n));
        md.resize(size_t(n));
        hi.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const uint8_t a = std::min(u[i], m[i]), b = std::max(u[i], m[i]);
            lo[size_t(i)] = std::min(a, d[i]);
            hi[size_t(i)] = std::max(b, d[i]);
            md[size_t(i)] = std::max(a, std::min(b, d[i]));
        }
        auto* out = reinterpret_cast<uint8_t*>(o);
        const uint8_t *L = lo.data(), *M = md.data(), *H = hi.data();
        for (int i = 0; i < 4 * W; ++i) {
            const uint8_t a = std::max({L[i], L[i + 4], L[i + 8]});
            const uint8_t b = med3(M[i], M[i + 4], M[i + 8]);
            const uint8_t c = std::min({H[i], H[i + 4], H[i + 8]});
            out[i] = med3(a, b, c);
        }
    });
}

Bitmap Contour(const Bitmap& src)
{
    // Edge strength: the largest channel difference to any visible neighbour.
    // The ground is white; edges are drawn in half-bright tones of the pixel.
    return byVisiblePixel(src, [](Pixel c, const Pixel* n) {
        int s = 0;
        for (int i = 0; i < 8; ++i)
            if (n[i].a != 0)
                s = std::max({s, std::abs(n[i].r - c.r), std::abs(n[i].g - c.g), std::abs(n[i].b - c.b)});
        const float t = std::min(1.f, 2.f * float(s) / 255.f);
        auto ch = [&](uint8_t v) { return clamp8(255.f + t * (v * 0.5f - 255.f)); };
        return Pixel(ch(c.r), ch(c.g), ch(c.b), c.a);
    });
}

Bitmap Emboss(const Bitmap& src, double angleDegrees)
{
    if (src.isEmpty())
        return Bitmap();
    const int W = src.width(), H = src.height();
    const double a = angleDegrees * std::numbers::pi / 180;
    const double ux = std::cos(a), uy = std::sin(a);
    // The neighbour at (x + ux, y + uy) falls between four pixels at offsets
    // (ox, oy) .. (ox + 1, oy + 1) with bilinear weights.
    const int ox = int(std::floor(ux)), oy = int(std::floor(uy));
    const float fx = float(ux - ox), fy = float(uy - oy);
    const float w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
    Bitmap out(W, H);
    if (out.isEmpty())
        return out; // no memory for the result
    parallelFor(H, 16, [&](int b, int e) {
        for (int y = b; y < e; ++y) {
            const Pixel* s = src.row(y);
            const Pixel* r0 = src.row(std::clamp(y + oy, 0, H - 1));
            const Pixel* r1 = src.row(std::clamp(y + oy + 1, 0, H - 1));
            Pixel* o = out.row(y);
            for (int x = 0; x < W; ++x) {
                const Pixel c = s[x];
                if (c.a == 0) {
                    o[x] = c;
                    continue;
                }
                const int x0 = std::clamp(x + ox, 0, W - 1), x1 = std::clamp(x + ox + 1, 0, W - 1);
                const Pixel n[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
                float sum = 0, sa = 0;
                for (int i = 0; i < 4; ++i) {
                    const float wa = w[i] * n[i].a;
                    sum += wa * float(n[i].r + n[i].g + n[i].b);
                    sa += wa;
                }
                uint8_t v = 128;
                if (sa > 0) {
                    const float here = float(c.r + c.g + c.b) / 3.f;
                    const float there = sum / (3.f * sa);
                    v = clamp8(128.f + 2.f * (here - there));
                }
                o[x] = Pixel(v, v, v, c.a);
            }
        }
    });
    return out;
}

} // namespace corvane
