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

// One source row reduced across: premultiplied channels and alpha, each in
// 0..65025 (a value times alpha, alpha times 255).
void reduceRow(const Pixel* src, const Spans& x, int width, uint16_t* out)
{
    for (int o = 0; o < width; ++o) {
        const Pixel* s = src + x.first[size_t(o)];
        const uint16_t* w = &x.w[size_t(o) * size_t(x.taps)];
        uint32_t b = 0, g = 0, r = 0, a = 0;
        for (int k = 0; k < x.taps; ++k) {
            if (!w[k])
                continue;
            const uint32_t pa = s[k].a;
            b += w[k] * (s[k].b * pa);
            g += w[k] * (s[k].g * pa);
            r += w[k] * (s[k].r * pa);
            a += w[k] * (pa * 255);
        }
        uint16_t* d = out + size_t(o) * 4;
        d[0] = uint16_t((b + kOne / 2) >> kShift);
        d[1] = uint16_t((g + kOne / 2) >> kShift);
        d[2] = uint16_t((r + kOne / 2) >> kShift);
        d[3] = uint16_t((a + kOne / 2) >> kShift);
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
        for (int r = firstRow; r <= lastRow; ++r)
            reduceRow(src.row(r), x, width, &rows[size_t(r - firstRow) * size_t(width) * 4]);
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
                const auto straight = [&](uint32_t v) {
                    const uint64_t c = (uint64_t(v) * 255 + (uint64_t(alpha) << (kShift - 1))) /
                                       (uint64_t(alpha) << kShift);
                    return uint8_t(std::min<uint64_t>(c, 255));
                };
                d[i] = Pixel(straight(p[2]), straight(p[1]), straight(p[0]), uint8_t((alpha + 127) / 255));
            }
        }
    });
    return out;
}

} // namespace corvane
