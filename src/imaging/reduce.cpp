#include "imaging/reduce.h"

#include "imaging/parallel.h"

#include <algorithm>
#include <vector>

namespace corvane {

namespace {

// Weights in 1/4096: a source pixel's share of one result pixel.
constexpr int kShift = 12;
constexpr int kOne = 1 << kShift;

// For every result index: the first source index and the weights of the
// source indices it covers (at most `taps`, zero-padded), summing to kOne.
struct Spans {
    int taps = 0;
    std::vector<int> first;
    std::vector<uint16_t> w;
};

Spans spans(int srcLen, int dstLen)
{
    Spans s;
    // In units of 1 / (srcLen * dstLen): source pixel i covers [i*dst, (i+1)*dst),
    // result pixel o covers [o*src, (o+1)*src).
    s.taps = srcLen / dstLen + 2;
    s.first.resize(size_t(dstLen));
    s.w.assign(size_t(dstLen) * size_t(s.taps), 0);
    for (int o = 0; o < dstLen; ++o) {
        const qint64 lo = qint64(o) * srcLen, hi = qint64(o + 1) * srcLen;
        const int first = int(lo / dstLen), last = int(std::min<qint64>((hi - 1) / dstLen, srcLen - 1));
        s.first[size_t(o)] = first;
        uint16_t* w = &s.w[size_t(o) * size_t(s.taps)];
        int sum = 0, largest = 0;
        for (int i = first; i <= last && i - first < s.taps; ++i) {
            const qint64 a = std::max<qint64>(lo, qint64(i) * dstLen), b = std::min<qint64>(hi, qint64(i + 1) * dstLen);
            const int k = i - first;
            w[k] = uint16_t(((b - a) * kOne + srcLen / 2) / srcLen);
            sum += w[k];
            if (w[k] > w[largest])
                largest = k;
        }
        w[largest] = uint16_t(w[largest] + (kOne - sum)); // exactly one in all
    }
    return s;
}

// The weighted sums of one row of premultiplied pixels; Taps 0 for any count
// (a count known here lets the compiler unroll the loops).
template <int Taps>
void sumRow(const uint16_t* premul, const Spans& x, int width, uint16_t* out)
{
    const int taps = Taps ? Taps : x.taps;
    for (int o = 0; o < width; ++o) {
        const uint16_t* s = premul + size_t(x.first[size_t(o)]) * 4;
        const uint16_t* w = &x.w[size_t(o) * size_t(taps)];
        uint32_t acc[4] = {kOne / 2, kOne / 2, kOne / 2, kOne / 2};
        for (int k = 0; k < taps; ++k)
            for (int c = 0; c < 4; ++c)
                acc[c] += uint32_t(w[k]) * s[k * 4 + c];
        for (int c = 0; c < 4; ++c)
            out[size_t(o) * 4 + size_t(c)] = uint16_t(acc[c] >> kShift);
    }
}

// One source row reduced across: premultiplied channels and alpha, each in
// 0..65025 (a value times alpha, alpha times 255). `premul` is room for the
// row's premultiplied pixels and `taps` more (zeros).
void reduceRow(const Pixel* src, int srcWidth, const Spans& x, int width, uint16_t* premul, uint16_t* out)
{
    for (int i = 0; i < srcWidth; ++i) {
        const uint32_t a = src[i].a;
        premul[i * 4 + 0] = uint16_t(src[i].b * a);
        premul[i * 4 + 1] = uint16_t(src[i].g * a);
        premul[i * 4 + 2] = uint16_t(src[i].r * a);
        premul[i * 4 + 3] = uint16_t(a * 255);
    }
    switch (x.taps) {
    case 2: return sumRow<2>(premul, x, width, out);
    case 3: return sumRow<3>(premul, x, width, out);
    case 4: return sumRow<4>(premul, x, width, out);
    default: return sumRow<0>(premul, x, width, out);
    }
}

} // namespace

Bitmap ReduceArea(const Bitmap& src, int width, int height)
{
    if (src.isEmpty() || width <= 0 || height <= 0 || width > src.width() || height > src.height())
        return Bitmap();
    const Spans x = spans(src.width(), width), y = spans(src.height(), height);
    Bitmap out(width, height);
    parallelFor(height, 8, [&](int begin, int end) {
        // The reduced source rows this band needs, each made once.
        const int firstRow = y.first[size_t(begin)];
        const int lastRow = std::min(src.height() - 1, y.first[size_t(end - 1)] + y.taps - 1);
        std::vector<uint16_t> rows(size_t(lastRow - firstRow + 1) * size_t(width) * 4);
        std::vector<uint16_t> premul(size_t(src.width() + x.taps) * 4, 0);
        for (int r = firstRow; r <= lastRow; ++r)
            reduceRow(src.row(r), src.width(), x, width, premul.data(), &rows[size_t(r - firstRow) * size_t(width) * 4]);
        std::vector<uint32_t> acc(size_t(width) * 4);
        for (int o = begin; o < end; ++o) {
            std::fill(acc.begin(), acc.end(), 0u);
            const uint16_t* w = &y.w[size_t(o) * size_t(y.taps)];
            for (int k = 0; k < y.taps; ++k) {
                const int r = y.first[size_t(o)] + k;
                if (!w[k] || r > lastRow)
                    continue;
                const uint16_t* s = &rows[size_t(r - firstRow) * size_t(width) * 4];
                for (size_t i = 0; i < acc.size(); ++i)
                    acc[i] += w[k] * uint32_t(s[i]);
            }
            Pixel* d = out.row(o);
            for (int i = 0; i < width; ++i) {
                const uint32_t* p = &acc[size_t(i) * 4];
                const uint32_t alpha = (p[3] + kOne / 2) >> kShift; // 0..65025
                if (alpha == 0) {
                    d[i] = Pixel::transparent();
                    continue;
                }
                // Back to straight colour: (value * alpha) * 255 / (alpha * 255).
                const float f = 255.f / (float(alpha) * float(kOne));
                const auto straight = [f](uint32_t v) { return uint8_t(std::min(255.f, float(v) * f + 0.5f)); };
                d[i] = Pixel(straight(p[2]), straight(p[1]), straight(p[0]), uint8_t((alpha + 127) / 255));
            }
        }
    });
    return out;
}

} // namespace corvane
