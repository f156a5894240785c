// The main window: start-up time against a minimal Qt Widgets program, the
// preview repaint while a layer is Ctrl-dragged, and loading a large photo as
// the cover and scaling it to fit (time and peak memory).
//
// The peer is startup_peer (bench/peers/minimal_window.cpp): a main window
// with a menu bar and a label showing text, linking Qt Widgets only. Both it
// and corvane are started with --quit-after-first-paint, which leaves without
// tearing down right after the window's first paint has been handed to the
// screen. Run it under the platform to measure: QT_QPA_PLATFORM=offscreen, or
// xcb with DISPLAY on an X server (Xvfb).
#include "bench_support.h"

#include "app/cover_commands.h"
#include "app/document.h"
#include "app/layer_commands.h"
#include "app/preview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace corvane;

namespace {

using corvane::bench::loadAverage;
using corvane::bench::median;

// ---------------------------------------------------------------- start-up

double childrenCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e3 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e3;
}

struct Run {
    double wallMs = -1, cpuMs = -1;
};

// One whole process: wall time, and the processor time it used (which the
// load of a shared machine disturbs much less).
Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double cpu0 = childrenCpuMs();
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return {double(t.nsecsElapsed()) / 1e6, childrenCpuMs() - cpu0};
}

// The machine's load (runnable processes, averaged over the last minute) as
// the figures were taken: start-up wall times on a busy machine say little
// without it. -1 where it is not known.
void BM_StartUpVsMinimalWindow(benchmark::State& state)
{
    const QString corvane = QStringLiteral(CORVANE_BIN_DIR "/corvane");
    if (!QFileInfo::exists(corvane)) {
        state.SkipWithError("build the corvane target first");
        return;
    }
    const QString peer = QStringLiteral(CORVANE_BIN_DIR "/startup_peer");
    if (!QFileInfo::exists(peer)) {
        state.SkipWithError("build the startup_peer target first");
        return;
    }
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QStringList quit{QStringLiteral("--quit-after-first-paint")};

    const double loadBefore = loadAverage();
    const int runs = int(state.range(0));
    std::vector<double> ours, minimal, oursCpu, minimalCpu;
    for (auto _ : state) {
        // Alternating, so that both see the same machine load.
        for (int i = 0; i < runs; ++i) {
            const Run m = run(peer, quit, env);
            const Run o = run(corvane, quit, env);
            if (m.wallMs < 0 || o.wallMs < 0) {
                state.SkipWithError("a program did not start and leave cleanly");
                return;
            }
            minimal.push_back(m.wallMs);
            minimalCpu.push_back(m.cpuMs);
            ours.push_back(o.wallMs);
            oursCpu.push_back(o.cpuMs);
        }
        state.SetIterationTime(median(ours) / 1000);
    }
    state.counters["corvane_ms"] = median(ours);
    state.counters["minimal_ms"] = median(minimal);
    state.counters["ratio"] = median(ours) / median(minimal);
    state.counters["corvane_cpu_ms"] = median(oursCpu);
    state.counters["minimal_cpu_ms"] = median(minimalCpu);
    state.counters["cpu_ratio"] = median(oursCpu) / median(minimalCpu);
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
    state.SetLabel(std::string("to the first paint, medians of whole processes, alternating, platform ") +
                   qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).toStdString());
}
BENCHMARK(BM_StartUpVsMinimalWindow)->Arg(25)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- dragging

// A document with a photo cover and `count` layers in all (the cover
// included), and always the same layer dragged (a 300x200 bokeh picture at
// index count / 2), so that 2 and 20 layers differ only by the layers around it.
struct DraggedDocument {
    Document doc;
    Bitmap surface;
    PreviewDrag drag;
    int dragged = 0;
    int steps = 0;
    explicit DraggedDocument(int count)
    {
        doc.setCover(bench::photoLike(520, 260, 3));
        dragged = count / 2;
        for (int i = 1; i < count; ++i) {
            const QString name = QStringLiteral("L%1").arg(i);
            if (i == dragged) {
                doc.addLayer(bench::bokehLike(300, 200, 99), QPoint(100, 60), 255, name, name, ImageLayer);
                continue;
            }
            const Bitmap b = i % 2 ? bench::bokehLike(550, 350, unsigned(i)) : bench::photoLike(200, 120, unsigned(i));
            doc.addLayer(b, QPoint(10 * i, 5 * i), i % 3 ? 255 : 180, name, name, ImageLayer);
        }
        drag.press(QPoint(100, 100));
    }
    ~DraggedDocument() { drag.move(doc, dragged, false, false, QPoint()); }
    // One drag step and the repaint of the preview: all of it, or only the
    // rectangle the layer left and entered.
    void step(bool movedAreaOnly)
    {
        const QPoint p(100 + (steps % 40), 100 + (steps % 40) / 2);
        ++steps;
        const QPoint from = doc.DocumentLayers.layerOffset(dragged);
        drag.move(doc, dragged, true, true, p);
        const QRect area = movedLayerArea(doc.DocumentLayers.layerBitmap(dragged).size(), from,
                                          doc.DocumentLayers.layerOffset(dragged));
        if (!movedAreaOnly)
            ZoneRedraw(doc, surface);
        else if (!area.isEmpty() || surface.isEmpty())
            ZoneRedraw(doc, surface, nullptr, area);
        benchmark::DoNotOptimize(surface.row(0));
    }
};

// One drag step with 20 layers against 2 layers, alternating.
void BM_DragRepaint20vs2(benchmark::State& state)
{
    const bool movedAreaOnly = state.range(0) != 0;
    DraggedDocument many(20), two(2);
    bench::Comparison result;
    for (auto _ : state) {
        result = bench::compare(15, 20, [&] { many.step(movedAreaOnly); }, [&] { two.step(movedAreaOnly); });
        state.SetIterationTime(result.oursMs / 1e3);
    }
    bench::report(state, result,
                  std::string("drag step, 20 layers vs 2 layers, same dragged layer, repainting ") +
                      (movedAreaOnly ? "the moved area" : "the whole preview"));
}
BENCHMARK(BM_DragRepaint20vs2)->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a large cover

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

// Resets the peak resident size to the current one (Linux).
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

void BM_LoadLargeCoverAndScaleToFit(benchmark::State& state)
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
    const double decodedMb = 6000.0 * 4000 * 4 / (1 << 20);
    double peakAboveIdleMb = 0, loadMs = 0, scaleMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<Document>();
        const bool peakKnown = resetPeak();
        const qint64 idle = statusKb("VmRSS:");
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        QString error;
        if (!loadCover(*doc, path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        loadMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        scaleCoverToFit(*doc);
        benchmark::DoNotOptimize(doc->cover().row(0));
        scaleMs += double(t.nsecsElapsed()) / 1e6;

        state.PauseTiming();
        if (peakKnown)
            peakAboveIdleMb = std::max(peakAboveIdleMb, double(statusKb("VmHWM:") - idle) / 1024);
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["load_ms"] = loadMs / double(state.iterations());
    state.counters["scale_ms"] = scaleMs / double(state.iterations());
    state.counters["decoded_MB"] = decodedMb;
    state.counters["peak_above_idle_MB"] = peakAboveIdleMb;
    state.counters["peak_per_decoded"] = peakAboveIdleMb / decodedMb;
    state.SetLabel("6000x4000 JPEG, cover then Scale To Fit");
}
BENCHMARK(BM_LoadLargeCoverAndScaleToFit)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
