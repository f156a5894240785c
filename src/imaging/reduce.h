#pragma once

#include "imaging/bitmap.h"

namespace corvane {

// Makes a picture smaller by area averaging: every pixel of the result is the
// mean of the part of the source it covers, each source pixel weighted by how
// much of it lies there and by its alpha (so transparent pixels never darken
// the edges of opaque ones). A fast reduction for previews; the fine
// resampler (Resample) is for pictures that are kept. A size larger than the
// source's in either direction, or not positive, gives an empty bitmap. Rows
// are done in parallel with results independent of the thread count.
Bitmap ReduceArea(const Bitmap& src, int width, int height);

} // namespace corvane
