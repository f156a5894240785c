// Today's pages in the window at the scale that fits it: a Ctrl-drag step
// with its repaint, opening a template and showing it against the classic
// sample template per header pixel, and what the reduced copies of the
// layers cost beside the layers.
//
// The window is 1280 x 800 and shown (run under QT_QPA_PLATFORM=offscreen,
// or xcb on an X server); the X page is a photo cover and 19 more layers of
// 1500 x 500 (translucent photos and bokeh discs). For the figures of one
// thread on the AVX2 row routines run with CORVANE_THREADS=1 CORVANE_SIMD=avx2.
#include "bench_support.h"

#include "app/document.h"
#include "app/layout_commands.h"
#include "app/template_io.h"
#include "app/ui/file_actions.h"
#include "app/ui/main_form.h"
#include "app/ui/view_actions.h"
#include "ui/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace corvane;

namespace {

constexpr QSize kWindow(1280, 800);

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The X page of the measures, in `doc` (a new document of the classic page).
void makeXPage(Document& doc)
{
    doc.history().apply(kChangeLayoutStep, [&] { return changeLayout(doc, kXLayout); });
    doc.setCover(bench::photoLike(1500, 500, 1));
    for (int i = 1; i < 20; ++i) {
        const QString name = QStringLiteral("L%1").arg(i);
        const Bitmap b = i % 2 ? bench::bokehLike(1500, 500, unsigned(i)) : bench::photoLike(1500, 500, unsigned(i), 90);
        doc.addLayer(b, kXLayout.coverPosition + QPoint(7 * i - 60, 3 * i - 30), i % 3 ? 255 : 180, name, name,
                     ImageLayer);
    }
}

std::unique_ptr<TMainForm> shownWindow()
{
    auto form = std::make_unique<TMainForm>();
    form->resize(kWindow);
    form->show();
    settle();
    return form;
}

qint64 layerBytes(const Document& doc)
{
    qint64 bytes = 0;
    for (int i = 0; i < doc.layerCount(); ++i) {
        const Bitmap& b = doc.DocumentLayers.layerBitmap(i);
        bytes += qint64(b.width()) * b.height() * qint64(sizeof(Pixel));
    }
    return bytes;
}

// A window with the X page, its middle layer selected and held with Ctrl and
// the left button: each step moves the mouse and lets the window repaint
// what it asked to.
struct DragWindow {
    std::unique_ptr<TMainForm> form = shownWindow();
    int steps = 0;
    QPoint press;
    double firstStepMs = 0; // the step that composes the copies around the layer ahead
    explicit DragWindow(bool fitted)
    {
        makeXPage(form->document());
        form->refreshLayerList();
        if (fitted)
            form->View->FitView->trigger();
        else
            form->View->ActualSize->trigger();
        settle();
        form->selectEntry(10);
        press = QPoint(form->Zone->width() / 3, form->Zone->height() / 3);
        send(QEvent::MouseButtonPress, press);
        QElapsedTimer t;
        t.start();
        step();
        firstStepMs = double(t.nsecsElapsed()) / 1e6;
    }
    ~DragWindow() { send(QEvent::MouseButtonRelease, press); }
    void send(QEvent::Type type, QPoint at)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(at), QPointF(form->Zone->mapToGlobal(at)), button, Qt::LeftButton,
                      Qt::ControlModifier);
        QApplication::sendEvent(form->Zone, &e);
    }
    void step()
    {
        const int k = steps++ % 40;
        send(QEvent::MouseMove, press + QPoint(k < 20 ? k : 40 - k, (k < 20 ? k : 40 - k) / 2));
        QApplication::processEvents();
    }
};

// One drag step and its repaint at the fitted scale against the same at 100 %.
void BM_FittedDragRepaint(benchmark::State& state)
{
    ScopedScriptedPrompts prompts;
    DragWindow fitted(true), full(false);
    bench::Comparison result;
    for (auto _ : state) {
        result = bench::compare(15, 20, [&] { fitted.step(); }, [&] { full.step(); });
        state.SetIterationTime(result.oursMs / 1e3);
    }
    const Document& doc = fitted.form->document();
    state.counters["scale"] = fitted.form->previewScale();
    state.counters["first_step_ms"] = fitted.firstStepMs;
    state.counters["first_step_100_ms"] = full.firstStepMs;
    state.counters["copies_vs_layers"] =
        double(fitted.form->scaledPreview().copyBytes()) / double(std::max<qint64>(1, layerBytes(doc)));
    state.counters["copies_mb"] = double(fitted.form->scaledPreview().copyBytes()) / (1 << 20);
    state.counters["layers_mb"] = double(layerBytes(doc)) / (1 << 20);
    bench::report(state, result,
                  "Ctrl-drag step and repaint, X page of 20 layers of 1500x500 in a 1280x800 window, fitted vs 100%");
}
BENCHMARK(BM_FittedDragRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Opening a template through the window and its first paint: the X page of
// 20 layers, and the classic sample template taken to the X page by "Change
// Layout...", each against the classic sample template, per header pixel.
// Each side in a window already showing its page (the page's overlay and its
// reduced copies made before); the switching counters open both in one
// window, which makes the overlay and its copies anew at every open.
void BM_OpenAndShowPerHeaderPixel(benchmark::State& state)
{
    ScopedScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString sample = QStringLiteral(CORVANE_BIN_DIR "/Templates/Sample.cvt");
    const QString xPage = dir.filePath(QStringLiteral("x20.cvt")), xSample = dir.filePath(QStringLiteral("xsample.cvt"));
    {
        Document d;
        makeXPage(d);
        SaveTemplate(d, xPage);
        Document s;
        OpenTemplate(s, sample);
        s.history().apply(kChangeLayoutStep, [&] { return changeLayout(s, kXLayout); });
        SaveTemplate(s, xSample);
    }
    const auto xWindow = shownWindow(), classicWindow = shownWindow();
    const auto openAndShow = [](TMainForm& form, const QString& file) {
        form.File->openTemplateFile(file, false);
        QApplication::processEvents();
    };
    openAndShow(*xWindow, xSample);
    openAndShow(*classicWindow, sample);
    const double perPixel = double(kTwitterLayout.headerSize().width() * kTwitterLayout.headerSize().height()) /
                            (kXLayout.headerSize().width() * kXLayout.headerSize().height());
    const int rounds = int(state.range(0));
    bench::Comparison twenty, converted, switching;
    for (auto _ : state) {
        converted = bench::compare(rounds, 1, [&] { openAndShow(*xWindow, xSample); },
                                   [&] { openAndShow(*classicWindow, sample); });
        twenty = bench::compare(rounds, 1, [&] { openAndShow(*xWindow, xPage); },
                                [&] { openAndShow(*classicWindow, sample); });
        switching = bench::compare(rounds, 1, [&] { openAndShow(*classicWindow, xSample); },
                                   [&] { openAndShow(*classicWindow, sample); });
        state.SetIterationTime(converted.oursMs / 1e3);
    }
    // Per header pixel: 1500 x 500 against 520 x 260.
    state.counters["xsample_per_pixel_ratio"] = converted.oursMs / converted.peerMs * perPixel;
    state.counters["xsample_per_pixel_cpu_ratio"] = converted.oursCpuMs / converted.peerCpuMs * perPixel;
    state.counters["x20_ms"] = twenty.oursMs;
    state.counters["x20_cpu_ms"] = twenty.oursCpuMs;
    state.counters["x20_per_pixel_ratio"] = twenty.oursMs / twenty.peerMs * perPixel;
    state.counters["x20_per_pixel_cpu_ratio"] = twenty.oursCpuMs / twenty.peerCpuMs * perPixel;
    state.counters["switching_per_pixel_ratio"] = switching.oursMs / switching.peerMs * perPixel;
    state.counters["switching_per_pixel_cpu_ratio"] = switching.oursCpuMs / switching.peerCpuMs * perPixel;
    bench::report(state, converted,
                  "open and first paint: Sample.cvt taken to the X page in a fitted 1280x800 window vs Sample.cvt");
}
BENCHMARK(BM_OpenAndShowPerHeaderPixel)->Arg(7)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
