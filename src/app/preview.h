#pragma once

// The preview of the profile page: the document's layers seen through the
// header window of the card, with the avatar in its frame.

#include "app/document.h"
#include "imaging/bitmap.h"
#include "imaging/layered_bitmap.h"

namespace corvane {

// Composes the preview onto `surface` (made the layout's preview size when it
// is not): the page colour, the document's visible layers, the preview
// overlay, and last the text designer's overlay stack when one is given,
// inside the header window only (where the document's layers are seen).
// A clip that is not null limits the work to that rectangle (the rest of a
// surface of the right size is left as it was).
void ZoneRedraw(const Document& document, Bitmap& surface, const LayeredBitmap* textOverlay = nullptr,
                const QRect& clip = QRect());

// The part of the preview that moving a layer of `size` from `from` to `to`
// changes: the rectangle it left and the one it entered (their bounding box);
// empty when it did not move.
QRect movedLayerArea(QSize size, QPoint from, QPoint to);

// The same into a new picture.
Bitmap composePreview(const Document& document, const LayeredBitmap* textOverlay = nullptr);

} // namespace corvane
