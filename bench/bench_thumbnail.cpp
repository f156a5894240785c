// The thumbnail a file manager asks for: `corvane-cli thumbnail -s 256` of the
// sample template, as the whole program run by the thumbnailer (start-up
// included) and as the command alone inside this process. Reported with the
// process's processor time and the load average; the budget is 150 ms for the
// program run.
#include "bench_support.h"

#include "cli/cli.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <vector>

using namespace corvane;

namespace {

const QString kSample = QStringLiteral(CORVANE_BIN_DIR "/Templates/Sample.cvt");

// Adds user and system time of the child processes that have ended and been waited for, in
// milliseconds; for example 0 s 250000 µs user plus 0 s 50000 µs system gives 300 ms. The total
// only grows, so a run's cost is the difference taken around it.
double childrenCpuMs()
{
    rusage r{};
    getrusage(RUSAGE_CHILDREN, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
}

void BM_ThumbnailProgram(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList args = {QStringLiteral("thumbnail"), QStringLiteral("-s"), QStringLiteral("256"), kSample,
                              dir.filePath(QStringLiteral("t.png"))};
    std::vector<double> wall, cpu;
    // The load is read once, before any run starts.
    const double loadBefore = bench::loadAverage();
    for (auto _ : state) {
        QElapsedTimer t;
        const double cpuBefore = childrenCpuMs();
        t.start();
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(QStringLiteral(CORVANE_BIN_DIR "/corvane-cli"), args);
        // A run that times out after 60 s or does not exit normally counts as code -1.
        const int code = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        wall.push_back(t.nsecsElapsed() / 1e6);
        // `waitForFinished` has reaped the child by now, so its time is already in the total.
        cpu.push_back(childrenCpuMs() - cpuBefore);
        if (code != 0)
            state.SkipWithError("corvane-cli thumbnail failed");
    }
    // Medians of the 15 runs.
    state.counters["median_ms"] = bench::median(wall);
    state.counters["cpu_ms"] = bench::median(cpu);
    state.counters["load_avg"] = loadBefore;
    state.counters["budget_ms"] = 150;
}
BENCHMARK(BM_ThumbnailProgram)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_ThumbnailCommand(benchmark::State& state)
{
    QTemporaryDir dir;
    const QStringList args = {QStringLiteral("thumbnail"), QStringLiteral("-s"), QStringLiteral("256"), kSample,
                              dir.filePath(QStringLiteral("t.png"))};
    QString out, err;
    // The command's output goes into these strings, not to the console.
    QTextStream o(&out), e(&err);
    cli::Io io{o, e};
    std::vector<double> wall;
    const double cpuBefore = bench::processCpuMs();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (cli::run(args, io) != 0)
            state.SkipWithError("thumbnail failed");
        wall.push_back(t.nsecsElapsed() / 1e6);
    }
    state.counters["median_ms"] = bench::median(wall);
    // Processor time for the whole loop divided by the run count gives a mean per run; 900 ms over
    // 30 runs is 30 ms. The wall figure is a median.
    state.counters["cpu_ms"] = (bench::processCpuMs() - cpuBefore) / double(wall.size());
    state.counters["load_avg"] = bench::loadAverage();
}
BENCHMARK(BM_ThumbnailCommand)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
