#pragma once

// The avatar as round profile pages show it.

#include "imaging/bitmap.h"

#include <QSize>

namespace corvane {

// The picture resampled (Mitchell) to `size` and masked by the circle (or
// ellipse) inscribed in it: outside transparent, an antialiased edge one pixel
// wide, inside as it was. An empty picture gives a transparent one.
Bitmap RoundAvatar(const Bitmap& avatar, QSize size);

} // namespace corvane
