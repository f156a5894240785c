// Bokeh: "White Bokeh" end to end and its parts (scatter, blur, composition),
// each blur pass beside libvips' Gaussian blur of the same picture, and
// dragging a layer in the bokeh designer with few and many layers.
#ifdef CORVANE_HAVE_VIPS
#include <vips/vips.h> // before Qt: glib's headers use names Qt defines as macros
#endif

#include "imaging/profile_layout.h"
#include "bench_support.h"

#include "imaging/bokeh.h"
#include "imaging/filters.h"
#include "imaging/layered_bitmap.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace corvane;

namespace {

constexpr int kW = kTwitterLayout.coverSize.width(), kH = kTwitterLayout.coverSize.height();

// A pass of the ready-made (white) bokeh without its blur.
BokehShapeSettings unblurredPass(int pass)
{
    BokehShapeSettings s = BokehPassSettings(pass, 0xFFFFFF);
    s.blurRadius = 0;
    return s;
}

int passBlur(int pass) { return BokehPassSettings(pass, 0xFFFFFF).blurRadius; }

// The unblurred picture of one pass, as the blur receives it.
Bitmap passPicture(int pass)
{
    RandomGenerator r(uint64_t(100 + pass));
    return ScatterBokeh(kW, kH, unblurredPass(pass), r);
}

void BM_WhiteBokeh(benchmark::State& state)
{
    RandomGenerator r(1);
    for (auto _ : state) {
        Bitmap b = WhiteBokeh(r, kTwitterLayout.coverSize);
        benchmark::DoNotOptimize(b.row(0));
    }
    state.SetLabel("end to end: 3 scatters, 3 blurs, composition");
}
BENCHMARK(BM_WhiteBokeh)->Unit(benchmark::kMillisecond);

void BM_WhiteBokehScatter(benchmark::State& state)
{
    const int pass = int(state.range(0));
    RandomGenerator r(1);
    for (auto _ : state) {
        Bitmap b = ScatterBokeh(kW, kH, unblurredPass(pass), r);
        benchmark::DoNotOptimize(b.row(0));
    }
    state.SetLabel("shapes only, pass " + std::to_string(pass + 1));
}
BENCHMARK(BM_WhiteBokehScatter)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_WhiteBokehBlur(benchmark::State& state)
{
    const int pass = int(state.range(0));
    const Bitmap src = passPicture(pass);
    for (auto _ : state) {
        Bitmap b = RadialBlur(src, passBlur(pass), BlurStyle::Fast);
        benchmark::DoNotOptimize(b.row(0));
    }
    state.SetLabel("ours, fast radial blur r=" + std::to_string(passBlur(pass)));
}
// Both sides use worker threads: CPU is the processor time of the whole
// process, so that the two compare on a busy machine too.
BENCHMARK(BM_WhiteBokehBlur)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

#ifdef CORVANE_HAVE_VIPS
// libvips' Gaussian blur of the same picture, with the standard deviation of
// the radial falloff of that radius (sigma = r * sqrt(0.15)).
void BM_VipsGaussBlur(benchmark::State& state)
{
    static const bool started = [] {
        if (VIPS_INIT("bench_bokeh"))
            return false;
        vips_cache_set_max(0); // every iteration computes
        return true;
    }();
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const int pass = int(state.range(0));
    const Bitmap src = passPicture(pass);
    const double sigma = passBlur(pass) * std::sqrt(0.15);
    for (auto _ : state) {
        VipsImage* in = vips_image_new_from_memory(src.image().constBits(), size_t(src.image().sizeInBytes()), kW,
                                                   kH, 4, VIPS_FORMAT_UCHAR);
        VipsImage* out = nullptr;
        if (vips_gaussblur(in, &out, sigma, "precision", VIPS_PRECISION_INTEGER, nullptr)) {
            g_object_unref(in);
            state.SkipWithError("vips_gaussblur failed");
            return;
        }
        size_t size = 0;
        void* mem = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
        g_object_unref(in);
    }
    state.SetLabel("libvips gaussblur sigma=" + std::to_string(sigma).substr(0, 5));
}
BENCHMARK(BM_VipsGaussBlur)->DenseRange(0, 2)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
#endif

void BM_WhiteBokehCompose(benchmark::State& state)
{
    LayeredBitmap stack(kW, kH);
    for (int pass = 0; pass < kBokehPassCount; ++pass)
        stack.addLayer(RadialBlur(passPicture(pass), passBlur(pass), BlurStyle::Fast));
    for (auto _ : state) {
        Bitmap b = FlattenStack(stack);
        benchmark::DoNotOptimize(b.row(0));
    }
    state.SetLabel("flattening the three passes");
}
BENCHMARK(BM_WhiteBokehCompose)->Unit(benchmark::kMicrosecond);

// One mouse move of a drag in the bokeh designer: the layer moves by a pixel
// and the surface is recomposed (white, then the stack) with the layers
// around the moving one pre-composed. Args: layer count, moving layer.
void BM_BokehDesignerDrag(benchmark::State& state)
{
    const int n = int(state.range(0)), moving = int(state.range(1));
    LayeredBitmap stack(kW, kH);
    stack.addLayer(bench::photoLike(kW, kH), QPoint(0, 0), 255, QStringLiteral("Background"));
    for (int i = 1; i < n; ++i)
        stack.addLayer(bench::bokehLike(kW, kH, unsigned(i)));
    stack.setBlendOperation(1, BlendOperation::LinearBlend); // as the designer sets it
    const bool frozen = state.range(2) != 0;
    if (frozen)
        stack.freezeAround(moving);
    Bitmap surface(kW, kH);
    int step = 1;
    for (auto _ : state) {
        stack.setLayerOffset(moving, stack.layerOffset(moving) + QPoint(step, 0));
        step = -step;
        surface.fill(Pixel(255, 255, 255));
        DrawStack(stack, surface, 0, 0);
        benchmark::DoNotOptimize(surface.row(0));
    }
    state.SetLabel(std::to_string(n) + " layers, moving layer " + std::to_string(moving) +
                   (frozen ? ", frozen ranges" : ", no ranges"));
}
BENCHMARK(BM_BokehDesignerDrag)
    ->Args({2, 1, 1})
    ->Args({10, 9, 1})
    ->Args({3, 1, 1})
    ->Args({10, 5, 1})
    ->Args({10, 1, 1})
    ->Args({10, 5, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
