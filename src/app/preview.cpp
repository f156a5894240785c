#include "app/preview.h"

#include <algorithm>

namespace corvane {

void ZoneRedraw(const Document& document, Bitmap& surface, const LayeredBitmap* textOverlay, const QRect& clipIn)
{
    const QSize size = document.layout().preview;
    QRect clip = clipIn;
    if (surface.size() != size) {
        surface = Bitmap(size.width(), size.height());
        clip = QRect();
    }
    if (clip.isNull()) {
        surface.fill(document.layout().pageColor);
    } else {
        clip = clip.intersected(surface.rect());
        if (clip.isEmpty())
            return;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            std::fill_n(surface.row(y) + clip.left(), clip.width(), document.layout().pageColor);
    }
    DrawStack(document.DocumentLayers, surface, 0, 0, clip);
    DrawStack(document.overlay(), surface, 0, 0, clip);
    // The designer's text only where a layer would be seen: what it shows is
    // what its layer will show.
    if (textOverlay) {
        const QRect shown = (clip.isNull() ? surface.rect() : clip) & document.layout().headerWindow;
        const QPoint at = textCanvas(document.layout()).topLeft();
        if (!shown.isEmpty())
            DrawStack(*textOverlay, surface, at.x(), at.y(), shown);
    }
}

QRect movedLayerArea(QSize size, QPoint from, QPoint to)
{
    if (from == to || size.isEmpty())
        return QRect();
    return QRect(from, size).united(QRect(to, size));
}

Bitmap composePreview(const Document& document, const LayeredBitmap* textOverlay)
{
    Bitmap surface;
    ZoneRedraw(document, surface, textOverlay);
    return surface;
}

} // namespace corvane
