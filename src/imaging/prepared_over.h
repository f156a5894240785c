#pragma once

// GammaOver of a picture that is laid again and again over destinations
// that change (the layers above a dragged layer): the part of the blend
// that depends on the source alone is worked out once.
//
// Over an opaque destination GammaOver at alpha a is, per channel,
// C[(E[d] (255 - a) + E[s] a + 127) div 255]; E[s] a + 127 and 255 - a are
// the prepared values, so a repaint looks up E[d] only, multiplies, adds,
// divides and looks up C.

#include "imaging/bitmap.h"

#include <cstdint>

namespace corvane {

struct PreparedPixel {
    uint32_t b = 0, g = 0, r = 0; // E[s] a + 127 per channel
    uint32_t ia = 0;              // 255 - a
};

// The prepared values of n source pixels, laid at full opacity.
void prepareOver(PreparedPixel* out, const Pixel* s, int n);

// The same bytes as GammaOverRow(d, s, n, 255), with p the prepared s.
void preparedOverRow(Pixel* d, const Pixel* s, const PreparedPixel* p, int n);

} // namespace corvane
