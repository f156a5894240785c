// Gradient fills: ours (mixed in linear light) against QPainter's gradients
// filling the same 1500 x 500 picture.
#include "imaging/gradient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace corvane;

namespace {

constexpr int kW = 1500, kH = 500;
constexpr uint32_t kStart = 0xD43F22; // (34, 63, 212)
constexpr uint32_t kEnd = 0xA9BC35;   // (53, 188, 169)
// Colours far apart in every channel: about 450 colour steps instead of 190.
constexpr uint32_t kFarStart = 0x5A0AC8; // (200, 10, 90)
constexpr uint32_t kFarEnd = 0x3CFA05;   // (5, 250, 60)

void BM_RenderGradient(benchmark::State& state)
{
    const bool far = state.range(2) != 0;
    const GradientSettings s{int(state.range(0)), far ? kFarStart : kStart, far ? kFarEnd : kEnd, state.range(1) != 0};
    for (auto _ : state) {
        Bitmap b = RenderGradient(kW, kH, s);
        benchmark::DoNotOptimize(b.row(0));
    }
    state.SetLabel(gradientStyleCaptions()[s.Style].toStdString() + (s.Sinus ? ", sine wave" : "") +
                   (far ? ", far colours" : "") + ", ours");
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
// range(0) style, range(1) sine wave, range(2) far colours. Vertical (one row
// copied down), Diagonal (every pixel on a tilted axis), Radial (centred),
// Radial Top Right (no symmetry to share), Cross.
BENCHMARK(BM_RenderGradient)
    ->Args({0, 0, 0})
    ->Args({2, 0, 0})
    ->Args({3, 0, 0})
    ->Args({5, 0, 0})
    ->Args({10, 0, 0})
    ->Args({3, 1, 0})
    ->Args({2, 0, 1})
    ->Args({3, 0, 1})
    ->Args({5, 0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// QPainter fills a picture of the same size: range(0) 0 linear along x,
// 1 linear along the diagonal, 2 radial from the centre; range(1) 1 for the
// premultiplied format QPainter prefers, 0 for straight ARGB32 as our pictures are.
void BM_QPainterGradient(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const bool premultiplied = state.range(1) != 0;
    QImage img(kW, kH, premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32);
    const QColor a(34, 63, 212), b(53, 188, 169);
    QBrush brush;
    if (kind == 2) {
        QRadialGradient g(kW / 2, kH / 2, std::hypot(kW / 2, kH / 2));
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        brush = QBrush(g);
    } else {
        QLinearGradient g(0, 0, kind == 0 ? kW : kW / 2, kind == 0 ? 0 : kH / 2);
        g.setColorAt(0, a);
        g.setColorAt(1, b);
        g.setSpread(kind == 1 ? QGradient::ReflectSpread : QGradient::PadSpread);
        brush = QBrush(g);
    }
    for (auto _ : state) {
        QPainter p(&img);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(img.rect(), brush);
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    static const char* names[] = {"linear", "linear diagonal", "radial"};
    state.SetLabel(std::string(names[kind]) + (premultiplied ? ", QPainter premultiplied" : ", QPainter ARGB32"));
    state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_QPainterGradient)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace
