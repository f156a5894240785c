#include "app/preview.h"

namespace corvane {

void ZoneRedraw(const Document& document, Bitmap& surface, const LayeredBitmap* textOverlay)
{
    const QSize size = document.layout().preview;
    if (surface.size() != size)
        surface = Bitmap(size.width(), size.height());
    surface.fill(document.layout().pageColor);
    DrawStack(document.DocumentLayers, surface, 0, 0);
    DrawStack(document.PreviewOverlay, surface, 0, 0);
    if (textOverlay)
        DrawStack(*textOverlay, surface, 0, 0);
}

Bitmap composePreview(const Document& document, const LayeredBitmap* textOverlay)
{
    Bitmap surface;
    ZoneRedraw(document, surface, textOverlay);
    return surface;
}

} // namespace corvane
