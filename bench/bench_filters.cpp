// Filters, fine resampling and rotation on a 4000 x 3000 photo-like picture,
// side by side with libvips doing the nearest operation on the same pixels.
// The radial blur has its own paired benchmark at the end (needs libvips).
#ifdef CORVANE_HAVE_VIPS
#include <vips/vips.h> // before Qt, whose keyword macros clash with glib
#endif

#include "bench_support.h"

#include "imaging/filter_blur.h"
#include "imaging/filters.h"
#include "imaging/parallel.h"
#include "imaging/resample.h"
#include "imaging/rotate.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <functional>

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
bool vipsStarted()
{
    static const bool started = [] {
        if (VIPS_INIT("bench_filters") != 0)
            return false;
        vips_cache_set_max(0);
        return true;
    }();
    return started;
}

template <class F>
void runVips(benchmark::State& state, F&& f)
{
    if (!vipsStarted()) {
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

// ---------------------------------------------------------------- radial blur

// Every blur style against libvips' Gaussian blur of the same standard
// deviation (per axis, that of the style's mask), both on the same 4000 x 3000
// picture and on the same number of threads: libvips is limited to the
// threads of our pool, so a run with CORVANE_THREADS=1 compares one thread
// with one and a run without compares all cores with all cores. Sides
// alternate after a warm-up (bench::compare). Radii above 30 time ours alone
// the same way. "translucent" is the picture at alpha 200, which the blur
// cannot treat as opaque. CORVANE_SIMD=avx2 or scalar picks a lower
// instruction set for our loops (libvips and FFTW choose their own).

// The per-axis standard deviation of a style's mask.
double maskSigma(BlurStyle style, double radius)
{
    const detail::SquareMask m = detail::blurMask(style, style == BlurStyle::Precise ? radius / 10 : radius);
    double v = 0;
    for (int dy = -m.reach; dy <= m.reach; ++dy)
        for (int dx = -m.reach; dx <= m.reach; ++dx)
            v += m.at(dx, dy) * dx * dx;
    return std::sqrt(v);
}

const Bitmap& translucentPhoto()
{
    static const Bitmap b = bench::photoLike(kW, kH, 11, 200);
    return b;
}

void BM_BlurVsVips(benchmark::State& state)
{
    const auto style = BlurStyle(state.range(0));
    const double r = double(state.range(1));
    const bool translucent = state.range(2) != 0;
    const Bitmap& src = translucent ? translucentPhoto() : photo();
    const double sigma = maskSigma(style, r);
    if (!vipsStarted()) {
        state.SkipWithError("libvips did not start");
        return;
    }
    vips_concurrency_set(parallelThreads());
    VipsImage* in = vips_image_new_from_memory(src.image().constBits(), size_t(src.image().sizeInBytes()), kW, kH, 4,
                                               VIPS_FORMAT_UCHAR);
    auto ours = [&] { benchmark::DoNotOptimize(RadialBlur(src, r, style).row(0)); };
    std::string vipsError;
    auto vips = [&] {
        VipsImage* out = nullptr;
        if (vips_gaussblur(in, &out, sigma, nullptr) != 0) {
            vipsError = vips_error_buffer();
            vips_error_clear();
            return;
        }
        size_t size = 0;
        void* mem = vips_image_write_to_memory(out, &size);
        benchmark::DoNotOptimize(mem);
        g_free(mem);
        g_object_unref(out);
    };
    // Above radius 30 there is no goal against libvips (whose Gaussian grows
    // with sigma); ours is timed against doing nothing.
    const bool withVips = r <= 30;
    bench::Comparison result;
    for (auto _ : state) {
        result = bench::compare(15, 1, ours, withVips ? std::function<void()>(vips) : [] {});
        state.SetIterationTime(result.oursMs / 1e3);
    }
    g_object_unref(in);
    if (!vipsError.empty()) { // a peer that fails at once is no peer
        state.SkipWithError(("vips_gaussblur failed: " + vipsError).c_str());
        return;
    }
    char sigmaText[32];
    std::snprintf(sigmaText, sizeof sigmaText, "%.2f", sigma);
    bench::report(state, result,
                  blurStyleCaptions().at(int(style)).toStdString() + " r " + std::to_string(int(r)) +
                      (translucent ? " translucent" : " opaque") + " 4000x3000, ours vs " +
                      (withVips ? std::string("vips_gaussblur sigma ") + sigmaText : std::string("nothing")));
    if (!withVips)
        for (const char* peerOnly : {"peer_ms", "peer_cpu_ms", "ratio", "cpu_ratio"})
            state.counters.erase(peerOnly);
}
BENCHMARK(BM_BlurVsVips)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 3, 5, 10, 20, 30, 60, 100, 150, 200}, {0}})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {5, 30, 200}, {1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

#endif

} // namespace
