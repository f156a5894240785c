#pragma once

// How far a long piece of work has come, for the window to show, and how the
// user stops it.

#include <QtGlobal>

#include <exception>
#include <functional>

namespace corvane {

// Called on the thread that runs the work with the part done so far and the
// whole (in any unit, 0 <= done <= total); answers false when the user asked
// to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Thrown when the work was stopped through its Progress. Work that throws it
// leaves what it works on (the document, a file) as it was.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The work was cancelled."; }
};

// Reports through `progress` when there is one; throws WorkCancelled when it
// answers false.
inline void reportProgress(const Progress& progress, qint64 done, qint64 total)
{
    if (progress && !progress(done, total))
        throw WorkCancelled();
}

} // namespace corvane
