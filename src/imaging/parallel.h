#pragma once

#include <functional>

namespace corvane {

// Runs body(begin, end) over [0, count) split into chunks of at least
// minChunk items, on a small pool of worker threads shared by the whole
// program. Chunks never overlap, so row-wise work gives the same bytes as a
// single-threaded run. Falls back to the calling thread for small counts.
// An exception thrown by body (out of memory, say) ends no thread: it reaches
// the caller once no chunk is running any more (the first one caught, when
// there are several).
void parallelFor(int count, int minChunk, const std::function<void(int begin, int end)>& body);

// Number of threads parallelFor may use (at least 1).
int parallelThreads();

} // namespace corvane
