#pragma once

#include "imaging/bitmap.h"

#include <QImage>

#include <functional>
#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace corvane::bench {

// A deterministic photo-like picture (smooth colour fields with fine detail).
Bitmap photoLike(int width, int height, unsigned seed = 1, uint8_t alpha = 255);
// Soft translucent discs on a transparent ground, like a bokeh layer.
Bitmap bokehLike(int width, int height, unsigned seed = 1);

// The machine's load average over the last minute (-1 when unknown).
double loadAverage();
// Processor time of this whole process (every thread), in milliseconds.
double processCpuMs();
// The median of the values (0 for none).
double median(std::vector<double> values);

// Two sides of a comparison timed alternately on the same machine load: one
// warm-up call of each, then `rounds` rounds of `reps` calls of each side,
// the side going first alternating by round. Figures are medians per call
// over the rounds: wall time and the process's processor time (all threads).
struct Comparison {
    double oursMs = 0, peerMs = 0, oursCpuMs = 0, peerCpuMs = 0;
    double loadBefore = -1, loadAfter = -1;
};
Comparison compare(int rounds, int reps, const std::function<void()>& ours, const std::function<void()>& peer);
// Counters ours_ms, peer_ms, ratio, ours_cpu_ms, peer_cpu_ms, cpu_ratio,
// threads and load_avg (before and after), and a label naming both sides,
// the thread count and the instruction set of the row routines.
void report(benchmark::State& state, const Comparison& c, const std::string& what);

// Runs paint on the target in horizontal bands spread over the same worker
// threads as our composition (one band with CORVANE_THREADS=1), each band
// through its own QImage over the target's rows, so that a QPainter peer
// uses as many threads as we do.
void paintInBands(QImage& target, const std::function<void(QPainter& p, int top)>& paint);

} // namespace corvane::bench
