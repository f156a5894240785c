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

constexpr int kBlockRows = 32;

// Convolves a w x h picture with the mask, borders extended by their edge
// pixels. row(y, dst) writes the premultiplied row y (0 <= y < h) into dst;
// out(y, acc) receives the result rows. Rows are processed in parallel.
template <class RowFn, class OutFn>
void convolve(int w, int h, const Mask& m, RowFn&& row, OutFn&& out)
{
    const int R = m.reach;
    const int pw = w + 2 * R;
    parallelFor(h, 8, [&](int begin, int end) {
        std::vector<v4f> buf;
        std::vector<v4f> acc(static_cast<size_t>(w));
        for (int b = begin; b < end; b += kBlockRows) {
            const int e = std::min(end, b + kBlockRows);
            const int rows = e - b + 2 * R;
            buf.resize(size_t(rows) * size_t(pw));
            for (int i = 0; i < rows; ++i) {
                v4f* d = &buf[size_t(i) * size_t(pw)];
                row(std::clamp(b - R + i, 0, h - 1), d + R);
                for (int x = 0; x < R; ++x) {
                    d[x] = d[R];
                    d[R + w + x] = d[R + w - 1];
                }
            }
            for (int y = b; y < e; ++y) {
                std::fill(acc.begin(), acc.end(), v4f{0, 0, 0, 0});
                // The masks are symmetric: the taps at (+-dx, +-dy) share one
                // weight, so they are summed first and multiplied once.
                v4f* a = acc.data();
                auto at = [&](int dx, int dy) { return &buf[size_t(y - b + R + dy) * size_t(pw) + size_t(R + dx)]; };
                for (const Tap& t : m.taps) {
                    const float wt = t.w;
                    if (t.dx > 0 && t.dy > 0) {
                        const v4f *s0 = at(t.dx, t.dy), *s1 = at(-t.dx, t.dy), *s2 = at(t.dx, -t.dy),
                                  *s3 = at(-t.dx, -t.dy);
                        for (int x = 0; x < w; ++x)
                            a[x] += wt * ((s0[x] + s1[x]) + (s2[x] + s3[x]));
                    } else if (t.dx > 0 || t.dy > 0) {
                        const v4f *s0 = at(t.dx, t.dy), *s1 = at(-t.dx, -t.dy);
                        for (int x = 0; x < w; ++x)
                            a[x] += wt * (s0[x] + s1[x]);
                    } else {
                        const v4f* s0 = at(t.dx, t.dy);
                        for (int x = 0; x < w; ++x)
                            a[x] += wt * s0[x];
                    }
                }
                out(y, a);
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

// Largest mask radius applied at full resolution, per style; beyond it the
// picture is reduced. Smooth falloffs hide the reduction well; the disc and
// the ring keep sharper edges with a larger limit.
double directLimit(BlurStyle s)
{
    switch (s) {
    case BlurStyle::Normal:
    case BlurStyle::Precise:
        return 2;
    case BlurStyle::Disk:
        return 5;
    case BlurStyle::Corona:
        return 8;
    case BlurStyle::Fast:
        return 1.5;
    }
    return 2;
}

Bitmap blurAt(const Bitmap& src, double rho, BlurStyle style)
{
    if (src.isEmpty())
        return Bitmap();
    if (!(rho > 0))
        return src.copy();
    const int W = src.width(), H = src.height();
    const double limit = directLimit(style);
    const int f = rho <= limit ? 1 : std::min(int(std::ceil(rho / limit)), std::max(W, H));
    if (f == 1) {
        const Mask m = makeMask(style, rho);
        Bitmap out(W, H);
        if (out.isEmpty())
            return out; // no memory for the result
        convolve(
            W, H, m,
            [&](int y, v4f* d) {
                const Pixel* s = src.row(y);
                for (int x = 0; x < W; ++x)
                    d[x] = premultiplied(s[x]);
            },
            [&](int y, const v4f* acc) {
                Pixel* o = out.row(y);
                for (int x = 0; x < W; ++x)
                    o[x] = unpremultiplied(acc[x]);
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
        small.w, small.h, m, [&](int y, v4f* d) { std::copy(small.row(y), small.row(y) + small.w, d); },
        [&](int y, const v4f* acc) { std::copy(acc, acc + small.w, blurred.row(y)); });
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
