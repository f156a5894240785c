/*
 * Resamples a picture to the asked size and fades alpha outside the inscribed ellipse over about
 * one pixel.
 */
#include "imaging/round_avatar.h"

#include "imaging/resample.h"

#include <algorithm>
#include <cmath>

namespace corvane {

Bitmap RoundAvatar(const Bitmap& avatar, QSize size)
{
    if (size.isEmpty())
        return {};
    if (avatar.isEmpty())
        return Bitmap(size.width(), size.height());
    Bitmap out = avatar.size() == size ? avatar.copy() : ResampleMitchell(avatar, size.width(), size.height());
    // Coverage from the distance of the pixel centre to the edge, in the
    // ellipse's own units scaled back to pixels.
    const double rx = size.width() / 2.0, ry = size.height() / 2.0;
    const double r = std::min(rx, ry);
    for (int y = 0; y < out.height(); ++y) {
        Pixel* row = out.row(y);
        const double dy = (y + 0.5 - ry) / ry;
        for (int x = 0; x < out.width(); ++x) {
            const double dx = (x + 0.5 - rx) / rx;
            // Normalised distance from the edge, scaled by the smaller half-axis and offset by
            // half: a pixel centred on the edge gets 0.5 (half coverage), and values of 1 or more
            // are fully inside and left untouched.
            const double inside = (1.0 - std::sqrt(dx * dx + dy * dy)) * r + 0.5;
            if (inside >= 1.0)
                continue;
            const double cover = std::clamp(inside, 0.0, 1.0);
            row[x].a = uint8_t(std::lround(row[x].a * cover));
            // A pixel whose alpha rounds to zero is replaced outright, not left with its colour
            // channels.
            if (row[x].a == 0)
                row[x] = Pixel::transparent();
        }
    }
    return out;
}

} // namespace corvane
