// The social button designer and the avatar dialog: rendering the button
// (shadow blur 5 over a pattern bar), the repaint when the icon moves, and
// loading a large photo into the avatar dialog and toggling "Scale to fit"
// (time and peak memory).
#include "bench_support.h"

#include "designers/avatar_crop.h"
#include "designers/social_button.h"
#include "imaging/parallel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

using namespace corvane;

namespace {

using corvane::bench::loadAverage;

// The designer as a user leaves it: a pattern bar, a shadow blurred by 5.
std::unique_ptr<SocialButton> patternButton(benchmark::State& state)
{
    const QString data = QStringLiteral(CORVANE_BIN_DIR);
    auto b = std::make_unique<SocialButton>(startIcon(iconsFolder(data)));
    b->BarImage = Bitmap::load(QDir(backBarsFolder(data)).filePath(QStringLiteral("Wheat.jpg")));
    // Only marks the run skipped: the button is still returned and the caller's warm-up render
    // still runs, though Google Benchmark then never enters the timed loop.
    if (b->BarImage.isEmpty())
        state.SkipWithError("build the corvane_data target first (BackBars/Wheat.jpg)");
    b->settings.text = QStringLiteral("@corvane on Twitter");
    b->settings.blurSize = 5;
    return b;
}

void BM_RenderSocialPreview(benchmark::State& state)
{
    auto b = patternButton(state);
    b->RenderSocialPreview(); // warm-up: fonts, gamma tables
    // Read once before timing, so reading /proc stays out of the measured loop.
    const double load = loadAverage();
    for (auto _ : state) {
        b->RenderSocialPreview();
        // Each iteration both renders and composes over white, so the figure covers the whole path
        // to a shown picture.
        const Bitmap shown = b->paintPreview(Pixel(255, 255, 255));
        benchmark::DoNotOptimize(shown.row(0));
    }
    state.counters["load_avg"] = load;
    state.counters["threads"] = parallelThreads();
    state.SetLabel("576x104, shadow blur 5, pattern bar, render and compose (goal 5 ms)");
}
// Wall time, since the work may spread over worker threads, whose count is reported.
BENCHMARK(BM_RenderSocialPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoveIconRepaint(benchmark::State& state)
{
    auto b = patternButton(state);
    b->RenderSocialPreview();
    const double load = loadAverage();
    int step = 0;
    for (auto _ : state) {
        // What the "IX" spin box does: place the icon, compose the preview.
        b->settings.iconPos = QPoint(150 + step % 100, 35);
        ++step;
        b->placeIcon();
        const Bitmap shown = b->paintPreview(Pixel(255, 255, 255));
        benchmark::DoNotOptimize(shown.row(0));
    }
    state.counters["load_avg"] = load;
    state.SetLabel("icon moved, preview composed (goal 2 ms)");
}
BENCHMARK(BM_MoveIconRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Returns the number after the key in a "VmHWM:  123456 kB" style line (123456), or -1 when the
// file cannot be read or the key is absent.
qint64 statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // True only when the single byte was written; otherwise the peak is not reset and is not
    // reported.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

void BM_AvatarLargePhoto(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    {
        const Bitmap photo = bench::photoLike(6000, 4000, 11);
        if (!photo.save(path)) {
            state.SkipWithError("cannot write the photo");
            return;
        }
    }
    // 6000 x 4000 pixels at 4 bytes each is 96,000,000 bytes, about 91.6 MB.
    const double decodedMb = 6000.0 * 4000 * 4 / (1 << 20);
    const double load = loadAverage();
    double peakAboveIdleMb = 0, loadMs = 0, fitMs = 0, unfitMs = 0;
    for (auto _ : state) {
        // Paused so that building the dialog and resetting the peak stay untimed; idle, read after
        // the reset, is the base the peak is measured above.
        state.PauseTiming();
        auto crop = std::make_unique<AvatarCrop>();
        const bool peakKnown = resetPeak();
        const qint64 idle = statusKb("VmRSS:");
        state.ResumeTiming();

        // "Load From File" (without "Scale to fit"), then the box on and off.
        QElapsedTimer t;
        t.start();
        crop->setSource(Bitmap::load(path), false);
        loadMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        // Turning the box on and then off, each timed alone and averaged over the iterations
        // below.
        crop->recompute(true);
        fitMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        crop->recompute(false);
        unfitMs += double(t.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(crop->avatar().row(0));

        state.PauseTiming();
        if (peakKnown)
            peakAboveIdleMb = std::max(peakAboveIdleMb, double(statusKb("VmHWM:") - idle) / 1024);
        // Freed while paused, so each iteration starts from the same memory and its release is not
        // timed.
        crop.reset();
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["load_ms"] = loadMs / n;
    state.counters["fit_on_ms"] = fitMs / n;
    state.counters["fit_off_ms"] = unfitMs / n;
    state.counters["decoded_MB"] = decodedMb;
    state.counters["peak_above_idle_MB"] = peakAboveIdleMb;
    // Compared with the goal of 4: a 300 MB peak over 91.6 MB decoded gives about 3.3.
    state.counters["peak_per_decoded"] = peakAboveIdleMb / decodedMb;
    state.counters["load_avg"] = load;
    state.counters["threads"] = parallelThreads();
    state.SetLabel("6000x4000 JPEG into the avatar dialog, Scale to fit on and off (goal: peak <= 4x decoded)");
}
BENCHMARK(BM_AvatarLargePhoto)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
