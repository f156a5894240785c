#pragma once

// The preview of the profile page: the document's layers seen through the
// header window of the card, with the avatar in its frame.

#include "app/document.h"
#include "imaging/bitmap.h"
#include "imaging/layered_bitmap.h"

#include <unordered_map>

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

// The preview at a scale below 1, composed at the shown size from reduced
// copies of the pictures, so that composing costs the shown pixels, not the
// layout's. A copy is made once per picture: at the picture's own origin,
// cropped to where the picture is not transparent, and kept with the picture
// (found by its pixels' cache key) while a layer shows it. A picture that
// changes (its pixels written, or another put in its place) gets a new copy;
// copies no layer shows any more go at the next whole composition. A picture
// shows at its layout position times the scale, rounded to a whole pixel.
//
// Layer positions stay in the layout's pixels; only the surface is scaled.
class ScaledPreview {
public:
    explicit ScaledPreview(double scale = 0.5);
    double scale() const { return m_scale; }
    // Another scale (0 < scale < 1) drops every copy.
    void setScale(double scale);
    // Drops every copy and picture composed ahead.
    void clear();

    // The surface for a layout's preview of `size`: its size times the scale, rounded.
    QSize surfaceSize(QSize size) const;
    // A rectangle in layout pixels on the surface, its edges rounded as a
    // picture placed there is.
    QRect toSurface(const QRect& r) const;

    // Composes as ZoneRedraw does, at the scale: the surface is made the
    // surface size when it is not; a clip (surface pixels) that is not null
    // limits the work to it.
    void compose(const Document& document, Bitmap& surface, const LayeredBitmap* textOverlay = nullptr,
                 const QRect& clip = QRect());
    // Where layer `index` of the document's stack shows on the surface
    // (empty while it shows nothing).
    QRect layerArea(const Document& document, int index);

    // For a drag: the copies below and above layer `index` (and the
    // overlay's below its avatar) composed ahead, so that a step composes
    // three pictures over the area it changed. True when it made any.
    bool freezeAround(const Document& document, int index);
    bool frozenAround(int index) const { return m_frozen == index; }
    // Drops the pictures composed ahead; true when there were any (a
    // preview drawn with them may round differently from one composed
    // picture by picture).
    bool releaseRanges();

    // What the copies hold, in bytes, and how many there are.
    qint64 copyBytes() const;
    int copyCount() const { return int(m_copies.size()); }

private:
    struct Copy {
        QPoint origin;  // the crop's top-left corner in the picture
        Bitmap picture; // the crop reduced; empty when the picture is transparent
        bool used = false;
    };
    const Copy& copyOf(const Bitmap& picture);
    int scaled(int v) const;
    // Brings `mirror` (of the surface's size) in step with `stack`.
    void sync(const LayeredBitmap& stack, LayeredBitmap& mirror, QSize surface, QPoint origin = {});
    void syncAll(const Document& document, const LayeredBitmap* textOverlay, QSize surface);

    double m_scale;
    std::unordered_map<qint64, Copy> m_copies;
    LayeredBitmap m_layers, m_overlay, m_text;
    int m_frozen = -1;
};

// A whole composition of the preview at a scale below 1, copies made afresh.
Bitmap composeScaledPreview(const Document& document, double scale, const LayeredBitmap* textOverlay = nullptr);

} // namespace corvane
