#pragma once

#include "imaging/bitmap.h"
#include "imaging/progress.h"

namespace corvane {

// Reconstruction filters of the fine resampler.
enum class ResampleFilter {
    Linear,   // triangle
    Mitchell, // Mitchell-Netravali cubic, B = C = 1/3
    Spline,   // cubic B-spline (smooth, no overshoot)
};

// Resamples src to width x height with a separable filter. Colours are
// averaged weighted by alpha (premultiplied internally), so transparent
// pixels never darken the edges of opaque ones. When reducing, the filter's
// support grows with the reduction factor, so every source pixel counts.
// Rows are processed in parallel; results do not depend on the thread count.
// A zero or negative size, or an empty source, gives an empty or transparent
// bitmap of the asked size. With `progress`, the rows are done in bands and
// the rows done are reported after each band; WorkCancelled when it answers
// false.
Bitmap Resample(const Bitmap& src, int width, int height, ResampleFilter filter, const Progress& progress = {});

inline Bitmap ResampleMitchell(const Bitmap& src, int width, int height)
{
    return Resample(src, width, height, ResampleFilter::Mitchell);
}

} // namespace corvane
