#pragma once

// The preview of the profile page: the document's layers seen through the
// header window of the card, with the avatar in its frame.

#include "app/document.h"
#include "imaging/bitmap.h"
#include "imaging/layered_bitmap.h"

namespace corvane {

// Composes the preview onto `surface` (made the layout's preview size when it
// is not): the page colour, the document's visible layers, the preview
// overlay, and last the text designer's overlay stack when one is given.
void ZoneRedraw(const Document& document, Bitmap& surface, const LayeredBitmap* textOverlay = nullptr);

// The same into a new picture.
Bitmap composePreview(const Document& document, const LayeredBitmap* textOverlay = nullptr);

} // namespace corvane
