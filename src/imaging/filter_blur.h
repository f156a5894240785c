#pragma once

// The two ways the radial blur convolves, for tests and benchmarks that need
// one of them regardless of which RadialBlur would choose.

#include "imaging/fft_convolve.h"
#include "imaging/filters.h"

namespace corvane::detail {

// The normalised mask of a style at a radius in pixels ("Precise" not divided
// by ten here).
SquareMask blurMask(BlurStyle style, double rho);

// Tap by tap, rows in parallel; same contract as fftConvolve.
Bitmap directConvolve(const Bitmap& src, const SquareMask& mask);

} // namespace corvane::detail
