// QrPortal's start-up: from starting the process to its window first painted, and to
// the generator page (a local file, so no network time) loaded in it, against
// the same executable showing a plain window. Each figure is a median of
// whole processes, started alternately so that all see the same machine load.
//
// The child processes are this executable: started with CORVANE_BENCH_QRPORTAL
// set to "plain", "shown" or "loaded" it does that and leaves, before the
// benchmark main runs. It links the same libraries as QrPortal.
#include "qrportal/portal_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const char* const kModeFlag = "CORVANE_BENCH_QRPORTAL";

[[noreturn]] void leave()
{
    std::fflush(nullptr);
    std::_Exit(0);
}

struct Child {
    Child()
    {
        const char* mode = std::getenv(kModeFlag);
        if (!mode)
            return;
        static int argc = 1;
        static char name[] = "qrportal-bench";
        static char* argv[] = {name, nullptr};
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        if (std::strcmp(mode, "plain") == 0) {
            // Left at its first paint, as QrPortal is timed.
            struct Plain : QWidget {
                void paintEvent(QPaintEvent*) override { leave(); }
            } w;
            w.resize(800, 600);
            w.show();
            app.exec();
        }
        const bool toLoaded = std::strcmp(mode, "loaded") == 0;
        qrportal::run(app, [toLoaded](qrportal::PortalWindow& window) {
            if (!toLoaded) {
                QObject::connect(&window, &qrportal::PortalWindow::firstPainted, [] { leave(); });
                return;
            }
            QObject::connect(&window, &qrportal::PortalWindow::browserCreated, [](QWebEngineView* view) {
                QObject::connect(view, &QWebEngineView::loadFinished, [](bool) { leave(); });
            });
        });
        std::_Exit(1);
    }
} g_child;

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = f.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double runMs(const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer t;
    t.start();
    p.start(QCoreApplication::applicationFilePath(), {});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

void BM_QrPortalStartUp(benchmark::State& state)
{
    QTemporaryDir dir;
    QFile page(dir.filePath("generator.html"));
    if (!page.open(QIODevice::WriteOnly) ||
        !page.write("<html><head><title>Generator</title></head><body><p>QR</p></body></html>"))
        return state.SkipWithError("cannot write the page");
    page.close();
    QFile settings(dir.filePath("config/Corvane/QrPortal.conf"));
    QDir().mkpath(dir.filePath("config/Corvane"));
    if (!settings.open(QIODevice::WriteOnly) ||
        !settings.write("[Web]\nQrGenerator=" + QUrl::fromLocalFile(page.fileName()).toEncoded() + "\n"))
        return state.SkipWithError("cannot write the settings");
    settings.close();

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    base.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath("config"));
    base.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (geteuid() == 0)
        base.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    const char* const modes[] = {"plain", "shown", "loaded"};
    std::vector<double> times[3];
    const double loadBefore = loadAverage();
    const int runs = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i)
            for (int m = 0; m < 3; ++m) {
                QProcessEnvironment env = base;
                env.insert(QString::fromLatin1(kModeFlag), QString::fromLatin1(modes[m]));
                const double ms = runMs(env);
                if (ms < 0)
                    return state.SkipWithError("a child did not start and leave cleanly");
                times[m].push_back(ms);
            }
        state.SetIterationTime(median(times[1]) / 1000);
    }
    state.counters["plain_window_ms"] = median(times[0]);
    state.counters["shown_ms"] = median(times[1]);
    state.counters["page_loaded_ms"] = median(times[2]);
    state.counters["load_avg_before"] = loadBefore;
    state.counters["load_avg_after"] = loadAverage();
    state.SetLabel("medians of whole processes, offscreen");
}
BENCHMARK(BM_QrPortalStartUp)->Arg(9)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
