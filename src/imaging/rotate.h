#pragma once

#include "imaging/bitmap.h"

namespace corvane {

// Size of the bounding box of a w x h picture turned by the angle.
QSize RotatedSize(int width, int height, double angleDegrees);

// Turns the picture clockwise (on screen) by any angle in degrees about its
// centre. The result is the bounding box of the turned picture; the corners
// outside the picture are transparent and its edges antialiased. Colours are
// interpolated bilinearly weighted by alpha. Quarter turns are exact.
Bitmap RotateBitmap(const Bitmap& src, double angleDegrees);

} // namespace corvane
