/*
 * Builds polka-dot pictures in three stages. First, one antialiased dot on a transparent tile.
 * Next, a strip of such tiles, one per colour, each blended over the others with GammaOverRow.
 * Last, a picture filled by repeating the strip with TileFill. Negative size and spacing are
 * clamped to 0 at each stage.
 */
#include "imaging/polka.h"

#include "imaging/blend.h"
#include "imaging/texture.h"

#include <QPainter>

#include <algorithm>

namespace corvane {

Bitmap PolkaDotTile(Pixel color, int size, int spacing)
{
    size = std::max(size, 0);
    spacing = std::max(spacing, 0);
    // Size 3 and spacing 2 give a 10 x 10 tile with the disc centred at (3, 3).
    const int side = 2 * size + 2 * spacing;
    Bitmap tile(side, side);
    if (side <= 0 || size <= 0 || color.a == 0)
        return tile;
    // The disc's coverage, antialiased; each pixel then gets the exact colour
    // with the colour's alpha scaled by its coverage.
    QImage mask(side, side, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(size, size), qreal(size), qreal(size));
    }
    for (int y = 0; y < side; ++y) {
        const uchar* m = mask.constScanLine(y);
        Pixel* d = tile.row(y);
        for (int x = 0; x < side; ++x) {
            if (m[x] == 0)
                continue;
            d[x] = color;
            // Coverage 128 at colour alpha 255 gives (128·255 + 127) / 255 = 128, rounded to
            // nearest.
            d[x].a = uint8_t((m[x] * color.a + 127) / 255);
        }
    }
    return tile;
}

Bitmap PolkaRowStrip(const std::vector<Pixel>& colors, int size, int spacing)
{
    size = std::max(size, 0);
    spacing = std::max(spacing, 0);
    const int cell = 2 * (size + spacing);
    if (colors.empty() || cell <= 0)
        return Bitmap();
    Bitmap strip(cell * int(colors.size()), cell);
    for (size_t i = 0; i < colors.size(); ++i) {
        const Bitmap tile = PolkaDotTile(colors[i], size, spacing);
        // With size 3 and spacing 2 the cell is 10 and tile i starts at x 2 + 10i, so its last 2
        // columns fall in the next cell.
        const int x0 = spacing + int(i) * cell, y0 = spacing;
        // Compose the tile over what neighbouring tiles left (their margins
        // overlap this one's when the spacing is not 0).
        for (int y = 0; y < tile.height(); ++y) {
            const int ty = y0 + y;
            if (ty >= strip.height())
                break;
            // Clips the last tile's right margin, which runs past the strip by the spacing.
            const int n = std::min(tile.width(), strip.width() - x0);
            if (n > 0)
                GammaOverRow(strip.row(ty) + x0, tile.row(y), n, 255);
        }
    }
    return strip;
}

Bitmap PolkaPattern(const std::vector<Pixel>& colors, int size, int spacing, int width, int height)
{
    Bitmap out(std::max(width, 0), std::max(height, 0));
    TileFill(out, PolkaRowStrip(colors, size, spacing));
    return out;
}

} // namespace corvane
