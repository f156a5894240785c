#include "imaging/reduce.h"

#include "imaging/parallel.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// The row loops below are plain loops the compiler vectorises; where the
// compiler can, it makes them twice, for AVX2 and the baseline, and the
// loader picks the one the processor runs.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define CORVANE_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define CORVANE_ROW_CLONES
#endif

// For every result index: the first source index and the weights of the
// source indices it covers (at most `taps`, zero-padded), summing to one.
struct Spans {
    int taps = 0;
    std::vector<int> first;
    std::vector<float> w;
};

Spans spans(int srcLen, int dstLen)
{
    Spans s;
    // In units of 1 / (srcLen * dstLen): source pixel i covers [i*dst, (i+1)*dst),
    // result pixel o covers [o*src, (o+1)*src).
    s.taps = srcLen / dstLen + 2;
    s.first.resize(size_t(dstLen));
    s.w.assign(size_t(dstLen) * size_t(s.taps), 0.f);
    for (int o = 0; o < dstLen; ++o) {
        const qint64 lo = qint64(o) * srcLen, hi = qint64(o + 1) * srcLen;
        const int first = int(lo / dstLen), last = int(std::min<qint64>((hi - 1) / dstLen, srcLen - 1));
        s.first[size_t(o)] = first;
        float* w = &s.w[size_t(o) * size_t(s.taps)];
        for (int i = first; i <= last && i - first < s.taps; ++i) {
            const qint64 a = std::max<qint64>(lo, qint64(i) * dstLen), b = std::min<qint64>(hi, qint64(i + 1) * dstLen);
            w[i - first] = float(double(b - a) / double(srcLen));
        }
    }
    return s;
}

// The weighted sums of one row of premultiplied pixels (four floats each);
// Taps 0 for any count (a count known here lets the compiler unroll and
// vectorise the sums).
template <int Taps>
inline void sumRow(const float* premul, const Spans& x, int width, float* out)
{
    const int taps = Taps ? Taps : x.taps;
    for (int o = 0; o < width; ++o) {
        const float* s = premul + size_t(x.first[size_t(o)]) * 4;
        const float* w = &x.w[size_t(o) * size_t(taps)];
        float acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < 4; ++c)
                acc[c] += w[k] * s[k * 4 + c];
        for (int c = 0; c < 4; ++c)
            out[size_t(o) * 4 + size_t(c)] = acc[c];
    }
}

// One source row reduced across: each channel times alpha, and alpha times
// 255. `premul` is room for the row's pixels and `taps` more (zeros).
CORVANE_ROW_CLONES void premultiply(const Pixel* src, int srcWidth, float* premul)
{
    for (int i = 0; i < srcWidth; ++i) {
        const float a = src[i].a;
        premul[i * 4 + 0] = float(src[i].b) * a;
        premul[i * 4 + 1] = float(src[i].g) * a;
        premul[i * 4 + 2] = float(src[i].r) * a;
        premul[i * 4 + 3] = a * 255.f;
    }
}

CORVANE_ROW_CLONES void accumulate(float* acc, const float* s, float w, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        acc[i] += w * s[i];
}

CORVANE_ROW_CLONES void finishRow(const float* acc, int width, Pixel* d)
{
    for (int i = 0; i < width; ++i) {
        const float* p = &acc[size_t(i) * 4];
        // p[3] is alpha times 255; below half a step of alpha nothing shows.
        if (p[3] < 127.5f) {
            d[i] = Pixel::transparent();
            continue;
        }
        // Back to straight colour: (value * alpha) * 255 / (alpha * 255).
        const float f = 255.f / p[3];
        const auto straight = [f](float v) { return uint8_t(std::min(255.f, v * f + 0.5f)); };
        d[i] = Pixel(straight(p[2]), straight(p[1]), straight(p[0]), uint8_t(std::min(255.f, p[3] / 255.f + 0.5f)));
    }
}

CORVANE_ROW_CLONES void sumRows(const float* premul, const Spans& x, int width, float* out)
{
    switch (x.taps) {
    case 2: return sumRow<2>(premul, x, width, out);
    case 3: return sumRow<3>(premul, x, width, out);
    case 4: return sumRow<4>(premul, x, width, out);
    default: return sumRow<0>(premul, x, width, out);
    }
}

void reduceRow(const Pixel* src, int srcWidth, const Spans& x, int width, float* premul, float* out)
{
    premultiply(src, srcWidth, premul);
    sumRows(premul, x, width, out);
}

} // namespace

Bitmap ReduceArea(const Bitmap& src, int width, int height)
{
    if (src.isEmpty() || width <= 0 || height <= 0 || width > src.width() || height > src.height())
        return Bitmap();
    const Spans x = spans(src.width(), width), y = spans(src.height(), height);
    Bitmap out(width, height);
    const size_t rowFloats = size_t(width) * 4;
    parallelFor(height, 8, [&](int begin, int end) {
        // The reduced source rows this band needs, each made once.
        const int firstRow = y.first[size_t(begin)];
        const int lastRow = std::min(src.height() - 1, y.first[size_t(end - 1)] + y.taps - 1);
        std::vector<float> rows(size_t(lastRow - firstRow + 1) * rowFloats);
        std::vector<float> premul(size_t(src.width() + x.taps) * 4, 0.f);
        for (int r = firstRow; r <= lastRow; ++r)
            reduceRow(src.row(r), src.width(), x, width, premul.data(), &rows[size_t(r - firstRow) * rowFloats]);
        std::vector<float> acc(rowFloats);
        for (int o = begin; o < end; ++o) {
            std::fill(acc.begin(), acc.end(), 0.f);
            const float* w = &y.w[size_t(o) * size_t(y.taps)];
            for (int k = 0; k < y.taps; ++k) {
                const int r = y.first[size_t(o)] + k;
                if (w[k] == 0.f || r > lastRow)
                    continue;
                accumulate(acc.data(), &rows[size_t(r - firstRow) * rowFloats], w[k], rowFloats);
            }
            finishRow(acc.data(), width, out.row(o));
        }
    });
    return out;
}

} // namespace corvane
