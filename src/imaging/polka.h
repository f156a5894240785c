#pragma once

#include "imaging/bitmap.h"

#include <vector>

namespace corvane {

// Size of the pattern the polka dot generator hands to the document.

// One dot: a transparent square of side 2s + 2p with an antialiased disc of
// radius s centred at (s, s), in colour c (its alpha included), no outline.
Bitmap PolkaDotTile(Pixel color, int size, int spacing);

// A row of dots, one per colour: width 2(s + p)·N, height 2(s + p); dot i's
// tile lies with its top-left corner at (p + i·2(s + p), p). Empty for no colours.
Bitmap PolkaRowStrip(const std::vector<Pixel>& colors, int size, int spacing);

// The strip repeated over a width x height picture from the top-left corner
// (pixels set, not blended). With no colours the picture is fully transparent.
Bitmap PolkaPattern(const std::vector<Pixel>& colors, int size, int spacing, int width,
                    int height);

} // namespace corvane
