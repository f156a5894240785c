// Layer composition: preview drawing against QPainter, dragging with
// pre-composed ranges, and flattening large stacks.
#include "bench_support.h"

#include "imaging/layered_bitmap.h"

#include <QPainter>

#include <benchmark/benchmark.h>

#include <vector>

using namespace corvane;

namespace {

constexpr int kW = 550, kH = 350;

std::vector<Bitmap> layers(bool translucent, int count, int w = kW, int h = kH)
{
    std::vector<Bitmap> v;
    for (int i = 0; i < count; ++i)
        v.push_back(translucent ? bench::bokehLike(w, h, unsigned(i + 1)) : bench::photoLike(w, h, unsigned(i + 1)));
    return v;
}

void BM_DrawStack(benchmark::State& state)
{
    const bool translucent = state.range(0) != 0;
    LayeredBitmap stack(kW, kH);
    for (const Bitmap& b : layers(translucent, 10))
        stack.addLayer(b);
    Bitmap target(kW, kH, Pixel(230, 230, 230));
    for (auto _ : state) {
        DrawStack(stack, target, 0, 0);
        benchmark::DoNotOptimize(target.row(0));
    }
    state.SetLabel(translucent ? "translucent, ours (gamma-correct)" : "opaque, ours");
    state.SetItemsProcessed(state.iterations() * 10 * kW * kH);
}
BENCHMARK(BM_DrawStack)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_QPainterStack(benchmark::State& state)
{
    const bool translucent = state.range(0) != 0;
    std::vector<QImage> imgs;
    for (const Bitmap& b : layers(translucent, 10))
        imgs.push_back(b.image().convertToFormat(QImage::Format_ARGB32_Premultiplied));
    QImage target(kW, kH, QImage::Format_ARGB32_Premultiplied);
    target.fill(QColor(230, 230, 230));
    for (auto _ : state) {
        QPainter p(&target);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (const QImage& img : imgs)
            p.drawImage(0, 0, img);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(translucent ? "translucent, QPainter" : "opaque, QPainter");
    state.SetItemsProcessed(state.iterations() * 10 * kW * kH);
}
BENCHMARK(BM_QPainterStack)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One repaint while the middle layer is dragged: ranges below and above it
// are frozen, so the cost must not grow with the number of layers.
void BM_DragRepaint(benchmark::State& state)
{
    const int count = int(state.range(0));
    LayeredBitmap stack(kW, kH);
    stack.addLayer(bench::photoLike(kW, kH, 1));
    for (int i = 1; i < count; ++i)
        stack.addLayer(bench::bokehLike(300, 200, unsigned(i)), QPoint(20 * (i % 10), 10 * (i % 13)));
    const int moving = count / 2;
    stack.freezeAround(moving);
    Bitmap target(kW, kH, Pixel(230, 230, 230));
    int step = 0;
    for (auto _ : state) {
        stack.setLayerOffset(moving, QPoint(step % 100, (step / 3) % 60));
        ++step;
        DrawStack(stack, target, 0, 0);
        benchmark::DoNotOptimize(target.row(0));
    }
    state.SetLabel(std::to_string(count) + " layers, ranges frozen");
}
BENCHMARK(BM_DragRepaint)->Arg(2)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_FlattenLarge(benchmark::State& state)
{
    constexpr int W = 4000, H = 3000;
    LayeredBitmap stack(W, H);
    stack.addLayer(bench::photoLike(W, H, 1));
    for (int i = 1; i < 10; ++i)
        stack.addLayer(i % 2 ? bench::bokehLike(W, H, unsigned(i)) : bench::photoLike(W, H, unsigned(i), 160));
    for (auto _ : state) {
        Bitmap out = FlattenStack(stack);
        benchmark::DoNotOptimize(out.row(0));
    }
    state.counters["MP/s"] = benchmark::Counter(double(W) * H / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("10 layers of 4000x3000");
}
BENCHMARK(BM_FlattenLarge)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
