#pragma once

// Convolution of a picture with a large symmetric mask through fast Fourier
// transforms over overlapping tiles.

#include "imaging/bitmap.h"

#include <vector>

namespace corvane::detail {

// A square mask of side 2 * reach + 1, row-major with its centre at
// (reach, reach), weights summing to 1 and unchanged when mirrored
// horizontally or vertically (every radial mask is).
struct SquareMask {
    int reach = 0;
    std::vector<double> weights;

    int side() const { return 2 * reach + 1; }
    double at(int dx, int dy) const { return weights[size_t(dy + reach) * size_t(side()) + size_t(dx + reach)]; }
};

// The largest reach fftConvolve takes.
constexpr int kMaxFftReach = 1000;

// Estimated time of fftConvolve on a w x h picture, in nanoseconds of one core.
double fftConvolveCost(int w, int h, int reach);

// Every pixel becomes the alpha-weighted average of its neighbourhood under
// the mask, the picture's borders extended by their edge pixels: colours are
// averaged premultiplied by alpha and divided by the averaged alpha. Each
// output pixel is within a small fraction of a level of that average
// computed exactly. The tiles depend only on the picture's size and the
// mask's reach, so the result is the same on any number of threads. Throws
// std::bad_alloc when memory cannot be had, like Bitmap's constructors.
Bitmap fftConvolve(const Bitmap& src, const SquareMask& mask);

} // namespace corvane::detail
