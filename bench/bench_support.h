#pragma once

#include "imaging/bitmap.h"

namespace corvane::bench {

// A deterministic photo-like picture (smooth colour fields with fine detail).
Bitmap photoLike(int width, int height, unsigned seed = 1, uint8_t alpha = 255);
// Soft translucent discs on a transparent ground, like a bokeh layer.
Bitmap bokehLike(int width, int height, unsigned seed = 1);

} // namespace corvane::bench
