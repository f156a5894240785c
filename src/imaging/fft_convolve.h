#pragma once

// Convolution of a picture with a large symmetric mask through fast Fourier
// transforms over overlapping tiles.

#include "imaging/bitmap.h"

#include <QImage>
#include <QPoint>
#include <QRect>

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

// Estimated time of fftConvolve on a w x h picture, in nanoseconds of one
// core; infinite where FFTW cannot be opened (fftConvolve then throws
// std::runtime_error).
double fftConvolveCost(int w, int h, int reach);

// Every pixel becomes the alpha-weighted average of its neighbourhood under
// the mask, the picture's borders extended by their edge pixels: colours are
// averaged premultiplied by alpha and divided by the averaged alpha. Each
// output pixel is within a small fraction of a level of that average
// computed exactly. The tiles depend only on the picture's size and the
// mask's reach, so the result is the same on any number of threads. Throws
// std::bad_alloc when memory cannot be had, like Bitmap's constructors.
Bitmap fftConvolve(const Bitmap& src, const SquareMask& mask);

// Estimated time of fftConvolveLevels, nanoseconds of one core; infinite
// where it does not apply.
double fftConvolveLevelsCost(QSize content, QSize target, int reach);

// One plane of 8-bit levels (`plane`, one byte a pixel) convolved with the
// mask, only the levels inside `content` counting and every other level,
// also beyond the plane, counting as 0: the results at the pixels of
// `target` (plane coordinates; pixels farther than the reach from the
// content are 0 and not written) rounded to levels like the alpha of
// fftConvolve, and written to dst, whose first byte is the pixel at
// dstOrigin (plane coordinates) and whose rows are dstStride bytes apart.
// Done in one transform tile, rows and columns in parallel with identical
// results; false, with nothing written, when that tile would be larger than
// any transform size taken or FFTW cannot be opened. Throws std::bad_alloc
// when memory cannot be had.
bool fftConvolveLevels(const QImage& plane, QRect content, QRect target, const SquareMask& mask, uint8_t* dst,
                       qsizetype dstStride, QPoint dstOrigin);

// n levels as floats; n averaged levels rounded and clamped to 0..255, as
// alpha is rounded (below 0.5 a level stays 0).
void levelsRow(float* d, const uint8_t* s, int n);
void storeLevels(uint8_t* d, const float* v, int n);

} // namespace corvane::detail
