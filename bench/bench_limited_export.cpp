// Exporting a header of today's pages within their upload limits: the search
// for the highest JPEG quality that fits, on a noisy 1500 x 500 header (the
// worst case for the file size) and a photo-like one, and a plain JPEG
// encoding for comparison.
#include "bench_support.h"

#include "imaging/limited_export.h"
#include "imaging/profile_layout.h"
#include "support/photo_like.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace corvane;

namespace {

Bitmap noise(QSize size)
{
    std::mt19937 random(24);
    Bitmap b(size.width(), size.height());
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            b.setPixel(x, y, Pixel(uint8_t(random()), uint8_t(random()), uint8_t(random())));
    return b;
}

void BM_JpegUnderLimit(benchmark::State& state)
{
    const QSize size = kXLayout.headerSize();
    const Bitmap picture = state.range(0) ? noise(size) : fixtures::photoLike(size.width(), size.height());
    const qint64 limit = state.range(1);
    int quality = 0;
    for (auto _ : state) {
        QByteArray bytes;
        quality = bestJpegQuality(picture, limit, &bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["quality"] = quality;
}
// {noise?, limit}: X's 5 MB (fits at once), and 400 kB (a search).
BENCHMARK(BM_JpegUnderLimit)->Args({1, 5'000'000})->Args({1, 400'000})->Args({0, 400'000})
    ->Unit(benchmark::kMillisecond);

void BM_JpegOnce(benchmark::State& state)
{
    const QSize size = kXLayout.headerSize();
    const Bitmap picture = noise(size);
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeJpeg(picture, 90).size());
}
BENCHMARK(BM_JpegOnce)->Unit(benchmark::kMillisecond);

} // namespace
