/*
 * Resamples a bitmap with a separable filter in two passes. weights() builds, for each axis, a
 * window start and normalised tap weights per output index from kernel(), widened by the reduction
 * factor. Resample then works in blocks of up to kBlockRows output rows: it filters every source
 * row the block needs horizontally into a buffer of premultiplied values, then combines those
 * buffered rows vertically and converts back to straight colour. With a progress callback, the
 * rows are split into bands that run one after another, each in parallel, with a report after each
 * band.
 */
#include "imaging/resample.h"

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

// The filter's weight at distance x, in units of the (possibly stretched) source pixel. The filter
// is symmetric, so only |x| matters. Linear is zero from 1 on, the cubics from 2 on, matching
// support().
double kernel(ResampleFilter f, double x)
{
    x = std::fabs(x);
    switch (f) {
    case ResampleFilter::Linear:
        return x < 1 ? 1 - x : 0;
    case ResampleFilter::Mitchell: {
        constexpr double B = 1.0 / 3, C = 1.0 / 3;
        if (x < 1)
            return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
        if (x < 2)
            return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
        return 0;
    }
    case ResampleFilter::Spline:
        if (x < 1)
            return (3 * x * x * x - 6 * x * x + 4) / 6;
        if (x < 2)
            return (2 - x) * (2 - x) * (2 - x) / 6;
        return 0;
    }
    // A value outside the three enumerators gives zero weight.
    return 0;
}

double support(ResampleFilter f) { return f == ResampleFilter::Linear ? 1 : 2; }

// For every output index: the first source index and `taps` normalised
// weights (zero-padded), so that source index first + k has weight w[k].
struct Weights {
    int taps = 0;
    std::vector<int> first;
    std::vector<float> w;
};

// scale is source pixels per output pixel, and s stretches the kernel only when reducing. Example:
// srcLen 1000, dstLen 250, Mitchell: scale 4, reach 8, taps 18. Output 0 has centre 2.0, giving lo
// floor(-6.5) → 0 and hi ceil(9.5) = 10, so 11 weights are used and the other 7 stay zero.
Weights weights(int srcLen, int dstLen, ResampleFilter f)
{
    Weights r;
    const double scale = double(srcLen) / dstLen;
    const double s = std::max(scale, 1.0);
    const double reach = support(f) * s;
    // Capped at srcLen so a window of taps pixels always fits in the source, e.g. one tap for a
    // one-pixel source.
    r.taps = std::min(srcLen, int(std::ceil(2 * reach)) + 2);
    r.first.resize(size_t(dstLen));
    r.w.assign(size_t(dstLen) * size_t(r.taps), 0.f);
    std::vector<double> tmp(size_t(r.taps));
    for (int o = 0; o < dstLen; ++o) {
        const double centre = (o + 0.5) * scale;
        int lo = int(std::floor(centre - reach - 0.5));
        int hi = int(std::ceil(centre + reach - 0.5));
        lo = std::max(lo, 0);
        hi = std::min(hi, srcLen - 1);
        if (hi - lo + 1 > r.taps)
            hi = lo + r.taps - 1;
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            tmp[size_t(i - lo)] = kernel(f, (i + 0.5 - centre) / s);
            sum += tmp[size_t(i - lo)];
        }
        // Keep the window inside the source: shift it left near the end.
        int first = std::min(lo, srcLen - r.taps);
        r.first[size_t(o)] = first;
        float* w = &r.w[size_t(o) * size_t(r.taps)];
        if (std::fabs(sum) < 1e-12) {
            // Nothing in reach (cannot happen for these filters): nearest pixel.
            const int n = std::clamp(int(centre), 0, srcLen - 1);
            w[n - first] = 1.f;
            continue;
        }
        // Dividing by the sum makes the weights add up to one, so a flat colour stays flat;
        // Mitchell weights can be negative.
        for (int i = lo; i <= hi; ++i)
            w[i - first] = float(tmp[size_t(i - lo)] / sum);
    }
    return r;
}

// Output rows done per block: bounds the buffer of horizontally filtered rows.
constexpr int kBlockRows = 32;

} // namespace

Bitmap Resample(const Bitmap& src, int width, int height, ResampleFilter filter, const Progress& progress)
{
    if (width <= 0 || height <= 0)
        return Bitmap();
    Bitmap out(width, height);
    if (src.isEmpty() || out.isEmpty())
        return out;
    // Same size skips filtering entirely; Spline is not interpolating (its weights at offsets 0
    // and ±1 are 4/6 and 1/6), so running it at scale one would soften the picture.
    if (src.width() == width && src.height() == height)
        return src.copy();

    const int sw = src.width(), sh = src.height();
    const Weights wx = weights(sw, width, filter);
    const Weights wy = weights(sh, height, filter);

    // Each call owns its buffers and writes only output rows in [begin, end), so parallel calls
    // share nothing they write.
    const auto rows = [&](int begin, int end) {
        std::vector<v4f> line(static_cast<size_t>(sw));
        std::vector<v4f> mid;
        std::vector<v4f> acc(static_cast<size_t>(width));
        for (int b = begin; b < end; b += kBlockRows) {
            const int e = std::min(end, b + kBlockRows);
            // first never decreases with the output index, so the block's first row has the lowest
            // window start; hi becomes one past the highest source row any window in the block
            // reaches.
            const int lo = wy.first[size_t(b)];
            int hi = lo;
            for (int y = b; y < e; ++y)
                hi = std::max(hi, wy.first[size_t(y)] + wy.taps);
            // Each source row is filtered horizontally once per block, although neighbouring
            // output rows' windows overlap. Example: at scale 4 with 18 taps, 32 output rows need
            // about 146 rows, not 32 × 18.
            mid.resize(size_t(hi - lo) * size_t(width));
            // Horizontal pass over the source rows this block needs.
            for (int sy = lo; sy < hi; ++sy) {
                const Pixel* s = src.row(sy);
                for (int x = 0; x < sw; ++x)
                    line[size_t(x)] = premultiplied(s[x]);
                v4f* m = &mid[size_t(sy - lo) * size_t(width)];
                const int taps = wx.taps;
                for (int x = 0; x < width; ++x) {
                    const float* w = &wx.w[size_t(x) * size_t(taps)];
                    // Reads taps consecutive entries; first + taps ≤ sw keeps them inside line.
                    const v4f* l = &line[size_t(wx.first[size_t(x)])];
                    v4f a = {0, 0, 0, 0};
                    for (int k = 0; k < taps; ++k)
                        a += w[k] * l[k];
                    m[x] = a;
                }
            }
            // Vertical pass.
            for (int y = b; y < e; ++y) {
                std::fill(acc.begin(), acc.end(), v4f{0, 0, 0, 0});
                const float* w = &wy.w[size_t(y) * size_t(wy.taps)];
                for (int k = 0; k < wy.taps; ++k) {
                    // Zero weights (the padding past hi) are skipped, so their rows add nothing.
                    if (w[k] == 0.f)
                        continue;
                    const float wk = w[k];
                    const v4f* m = &mid[size_t(wy.first[size_t(y)] + k - lo) * size_t(width)];
                    for (int x = 0; x < width; ++x)
                        acc[size_t(x)] += wk * m[x];
                }
                Pixel* o = out.row(y);
                for (int x = 0; x < width; ++x)
                    o[x] = unpremultiplied(acc[size_t(x)]);
            }
        }
    };
    // Every row is computed on its own, so bands give the same pixels as one run.
    const int bands = progress ? std::clamp(height / 64, 1, 50) : 1;
    for (int band = 0; band < bands; ++band) {
        // 64-bit products avoid overflow. Example: height 1000 with progress gives 15 bands, the
        // first covering rows 0 to 65.
        const int first = int(qint64(height) * band / bands), last = int(qint64(height) * (band + 1) / bands);
        parallelFor(last - first, 4, [&](int begin, int end) { rows(first + begin, first + end); });
        // Throws WorkCancelled after a band; the partly written out is local and discarded.
        reportProgress(progress, last, height);
    }
    return out;
}

} // namespace corvane
