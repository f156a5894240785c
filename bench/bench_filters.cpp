// Filters, fine resampling and rotation on a 4000 x 3000 photo-like picture,
// side by side with libvips doing the nearest operation on the same pixels.
#ifdef CORVANE_HAVE_VIPS
#include <vips/vips.h> // before Qt, whose keyword macros clash with glib
#endif

#include "bench_support.h"

#include "imaging/filters.h"
#include "imaging/resample.h"
#include "imaging/rotate.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>

using namespace corvane;

namespace {

constexpr int kW = 4000, kH = 3000;

// Keep freed blocks in the heap instead of returning them to the system, so
// that every run does not pay for mapping fresh pages (very costly on some
// virtual machines: 48 MB first touched costs more than most filters). This
// applies to our code and to libvips alike.
const bool kHeapKept = [] {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return true;
}();

const Bitmap& photo()
{
    static const Bitmap b = bench::photoLike(kW, kH, 11);
    return b;
}

template <class F>
void run(benchmark::State& state, F&& f)
{
    const Bitmap& src = photo();
    for (auto _ : state) {
        Bitmap out = f(src);
        benchmark::DoNotOptimize(out.row(0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

void BM_Blur(benchmark::State& state)
{
    const auto style = BlurStyle(state.range(0));
    const double r = double(state.range(1));
    state.SetLabel(blurStyleCaptions().at(int(style)).toStdString());
    run(state, [&](const Bitmap& b) { return RadialBlur(b, r, style); });
}
BENCHMARK(BM_Blur)
    ->ArgsProduct({{int(BlurStyle::Normal), int(BlurStyle::Disk)}, {5, 30, 200}})
    ->Args({int(BlurStyle::Precise), 30})
    ->Args({int(BlurStyle::Precise), 200})
    ->Args({int(BlurStyle::Corona), 30})
    ->Args({int(BlurStyle::Fast), 30})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Small radii of every style, on a header-sized picture (0) and the large
// photo (1): the range where the blur works at full resolution and where it
// starts to reduce the picture.
void BM_BlurSmall(benchmark::State& state)
{
    const auto style = BlurStyle(state.range(0));
    const double r = double(state.range(1));
    static const Bitmap header = bench::photoLike(520, 260, 11);
    const Bitmap& src = state.range(2) == 0 ? header : photo();
    state.SetLabel(blurStyleCaptions().at(int(style)).toStdString() + " " + std::to_string(src.width()) + "x" +
                   std::to_string(src.height()));
    for (auto _ : state) {
        Bitmap out = RadialBlur(src, r, style);
        benchmark::DoNotOptimize(out.row(0));
    }
    state.SetItemsProcessed(state.iterations() * int64_t(src.width()) * src.height());
}
BENCHMARK(BM_BlurSmall)
    ->ArgsProduct({{int(BlurStyle::Normal), int(BlurStyle::Disk), int(BlurStyle::Corona), int(BlurStyle::Fast)},
                   {1, 2, 3, 4, 5, 6, 8, 9},
                   {0, 1}})
    ->ArgsProduct({{int(BlurStyle::Precise)}, {10, 20, 30, 40, 60, 80}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Sharpen(benchmark::State& state) { run(state, [](const Bitmap& b) { return Sharpen(b); }); }
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Smooth(benchmark::State& state) { run(state, [](const Bitmap& b) { return Smooth(b); }); }
BENCHMARK(BM_Smooth)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Median(benchmark::State& state) { run(state, [](const Bitmap& b) { return Median(b); }); }
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Emboss(benchmark::State& state) { run(state, [](const Bitmap& b) { return Emboss(b, 30); }); }
BENCHMARK(BM_Emboss)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Contour(benchmark::State& state) { run(state, [](const Bitmap& b) { return Contour(b); }); }
BENCHMARK(BM_Contour)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Grayscale(benchmark::State& state) { run(state, [](const Bitmap& b) { return Grayscale(b); }); }
BENCHMARK(BM_Grayscale)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_Negative(benchmark::State& state) { run(state, [](const Bitmap& b) { return Negative(b); }); }
BENCHMARK(BM_Negative)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pixelate(benchmark::State& state)
{
    const auto q = PixelateQuality(state.range(0));
    state.SetLabel(pixelateQualityCaptions().at(int(q)).toStdString());
    run(state, [&](const Bitmap& b) { return Pixelate(b, 10, q); });
}
BENCHMARK(BM_Pixelate)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResampleMitchell(benchmark::State& state)
{
    const int w = int(state.range(0));
    run(state, [&](const Bitmap& b) { return ResampleMitchell(b, w, int(std::lround(double(kH) * w / kW))); });
}
BENCHMARK(BM_ResampleMitchell)->Arg(550)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rotate(benchmark::State& state) { run(state, [](const Bitmap& b) { return RotateBitmap(b, 30); }); }
BENCHMARK(BM_Rotate)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef CORVANE_HAVE_VIPS

// The same pixels as a 4-band uchar libvips image (C interface: only the C
// library is linked); every run writes the result to memory so that the lazy
// pipeline is evaluated in full.
template <class F>
void runVips(benchmark::State& state, F&& f)
{
    static const bool started = [] {
        if (VIPS_INIT("bench_filters") != 0)
            return false;
        vips_cache_set_max(0);
        return true;
    }();
    if (!started) {
        state.SkipWithError("libvips did not start");
        return;
    }
    const Bitmap& src = photo();
    VipsImage* in = vips_image_new_from_memory(src.image().constBits(), size_t(src.image().sizeInBytes()), kW, kH, 4,
                                               VIPS_FORMAT_UCHAR);
    for (auto _ : state) {
        VipsImage* out = nullptr;
        if (f(in, &out) != 0) {
            state.SkipWithError(vips_error_buffer());
            break;
        }
        size_t size = 0;
        void* mem = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
    }
    g_object_unref(in);
    state.SetItemsProcessed(state.iterations() * int64_t(kW) * kH);
}

// Standard deviation per axis of the radial falloff of radius r (the mask
// reaches zero at r + 1): 0.15 (r + 1)^2.
double falloffSigma(double r) { return std::sqrt(0.15) * (r + 1); }

void BM_VipsGaussBlur(benchmark::State& state)
{
    const double sigma = state.range(0) / 100.0;
    state.SetLabel("sigma " + std::to_string(sigma));
    runVips(state, [&](VipsImage* in, VipsImage** out) { return vips_gaussblur(in, out, sigma, nullptr); });
}
// sigma for "Normal" at 5, 30 and 200, for "Precise" at 30 (falloff radius 3)
// and for the falloff at 1 and 8 (the small radii above).
BENCHMARK(BM_VipsGaussBlur)
    ->Arg(int(falloffSigma(5) * 100))
    ->Arg(int(falloffSigma(30) * 100))
    ->Arg(int(falloffSigma(200) * 100))
    ->Arg(int(falloffSigma(3) * 100))
    ->Arg(int(falloffSigma(1) * 100))
    ->Arg(int(falloffSigma(8) * 100))
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_VipsSharpen3x3(benchmark::State& state)
{
    VipsImage* mask = vips_image_new_matrixv(3, 3, -1.0, -1.0, -1.0, -1.0, 17.0, -1.0, -1.0, -1.0, -1.0);
    vips_image_set_double(mask, "scale", 9.0);
    runVips(state, [&](VipsImage* in, VipsImage** out) {
        return vips_conv(in, out, mask, "precision", VIPS_PRECISION_INTEGER, nullptr);
    });
    g_object_unref(mask);
}
BENCHMARK(BM_VipsSharpen3x3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsMedian3x3(benchmark::State& state)
{
    runVips(state, [](VipsImage* in, VipsImage** out) { return vips_rank(in, out, 3, 3, 4, nullptr); });
}
BENCHMARK(BM_VipsMedian3x3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VipsResizeMitchell(benchmark::State& state)
{
    const double scale = double(state.range(0)) / kW;
    runVips(state, [&](VipsImage* in, VipsImage** out) {
        return vips_resize(in, out, scale, "kernel", VIPS_KERNEL_MITCHELL, nullptr);
    });
}
BENCHMARK(BM_VipsResizeMitchell)->Arg(550)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

#endif

} // namespace
