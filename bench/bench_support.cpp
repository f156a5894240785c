/*
 * Shared helpers for the benchmarks: deterministic test pictures, readings of machine load and
 * process CPU time, a median, and an alternating timing of two sides. compare runs one untimed
 * call of each side, then times rounds of calls with the side going first swapping every round,
 * and keeps per-call medians of wall and CPU time. report turns a Comparison into counters and
 * ratios, writing 0 when the peer figure is not positive. paintInBands cuts an image into row
 * bands painted on the parallelFor workers.
 */
#include "bench_support.h"

#include "imaging/blend.h"
#include "imaging/parallel.h"
#include "support/photo_like.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QRadialGradient>

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace corvane::bench {

Bitmap photoLike(int width, int height, unsigned seed, uint8_t alpha)
{
    return fixtures::photoLike(width, height, seed, alpha);
}

Bitmap bokehLike(int width, int height, unsigned seed)
{
    Bitmap b(width, height);
    QPainter p(&b.image());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    std::mt19937 rng(seed);
    // Half-transparent soft discs on a transparent ground, as the bokeh
    // generators make them; they cover most of the picture.
    const int discs = std::max(1, width * height / 2500);
    for (int i = 0; i < discs; ++i) {
        // The max(1, …) keeps the modulo from dividing by zero when a size is 0.
        const double x = rng() % std::max(1, width), y = rng() % std::max(1, height), r = 10 + rng() % 50;
        QRadialGradient g(x, y, r);
        g.setColorAt(0, QColor(rng() % 256, rng() % 256, rng() % 256, 150));
        g.setColorAt(0.8, QColor(255, 255, 255, 110));
        g.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(g);
        p.drawEllipse(QPointF(x, y), r, r);
    }
    return b;
}

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const double load = f.readLine().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v)
{
    // An empty vector gives 0 instead of indexing past its end; an even count averages the two
    // middle values, so {4, 1, 3, 2} gives 2.5.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {

} // namespace

Comparison compare(int rounds, int reps, const std::function<void()>& ours, const std::function<void()>& peer)
{
    Comparison c;
    c.loadBefore = loadAverage();
    // Untimed calls, so first-use costs such as allocations and tables land in neither side's
    // median.
    ours();
    peer();
    std::vector<double> wall[2], cpu[2];
    const std::function<void()>* sides[2] = {&ours, &peer};
    for (int r = 0; r < rounds; ++r) {
        for (int k = 0; k < 2; ++k) {
            // Round 0 runs ours then peer, round 1 peer then ours, so neither side always runs
            // right after the other.
            const int side = (r + k) % 2;
            QElapsedTimer t;
            const double cpu0 = processCpuMs();
            t.start();
            for (int i = 0; i < reps; ++i)
                (*sides[side])();
            // Per call: the round's time divided by reps; the CPU figure counts every thread of
            // the process, including the worker pool.
            wall[side].push_back(double(t.nsecsElapsed()) / 1e6 / reps);
            cpu[side].push_back((processCpuMs() - cpu0) / reps);
        }
    }
    c.oursMs = median(wall[0]);
    c.peerMs = median(wall[1]);
    c.oursCpuMs = median(cpu[0]);
    c.peerCpuMs = median(cpu[1]);
    c.loadAfter = loadAverage();
    return c;
}

void report(benchmark::State& state, const Comparison& c, const std::string& what)
{
    state.counters["ours_ms"] = c.oursMs;
    state.counters["peer_ms"] = c.peerMs;
    // A peer time of 0 gives a ratio of 0 instead of a division by zero.
    state.counters["ratio"] = c.peerMs > 0 ? c.oursMs / c.peerMs : 0;
    state.counters["ours_cpu_ms"] = c.oursCpuMs;
    state.counters["peer_cpu_ms"] = c.peerCpuMs;
    state.counters["cpu_ratio"] = c.peerCpuMs > 0 ? c.oursCpuMs / c.peerCpuMs : 0;
    state.counters["threads"] = parallelThreads();
    state.counters["load_before"] = c.loadBefore;
    state.counters["load_after"] = c.loadAfter;
    state.SetLabel(what + ", " + std::to_string(parallelThreads()) + " thread(s) each, " + simdLevelName(simdLevel()));
}

void paintInBands(QImage& target, const std::function<void(QPainter& p, int top)>& paint)
{
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const int w = target.width(), h = target.height();
    const int threads = parallelThreads();
    // Band height is the row count over four bands per thread, rounded up: 4000 rows on 8 threads
    // gives 125-row bands.
    const int per = std::max(1, (h + 4 * threads - 1) / (4 * threads));
    parallelFor(h, threads == 1 ? h : per, [&](int b, int e) {
        // Each range the pool hands out is cut again into bands of at most per rows.
        for (int top = b; top < e; top += per) {
            const int rows = std::min(per, e - top);
            // The band wraps the target's own rows through its stride, so painting writes straight
            // into the target; top lets paint place its drawing in target coordinates.
            QImage band(bits + stride * top, w, rows, stride, target.format());
            QPainter p(&band);
            paint(p, top);
        }
    });
}

} // namespace corvane::bench
