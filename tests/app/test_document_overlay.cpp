#include "app/document.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvane;

// The card outline is antialiased: its partly covered pixels must keep the
// outline's colour (133,133,133) with a partial alpha (straight pixels), not
// a colour darkened by the coverage.
TEST(DocumentOverlay, PartlyCoveredOutlinePixelsKeepTheOutlineColour)
{
    const Document d;
    const Bitmap& outline = d.overlay().layerBitmap(0);
    int partly = 0;
    for (int y = 0; y < outline.height(); ++y)
        for (int x = 0; x < outline.width(); ++x) {
            const Pixel p = outline.pixel(x, y);
            if (p.a == 0 || p.a == 255)
                continue;
            ++partly;
            // A premultiplied channel a step off is 255 / alpha off once made straight;
            // darkened by the coverage it would be 133 * (255 - alpha) / 255 off.
            const int tolerance = 2 * 255 / p.a + 1;
            for (const int channel : {int(p.r), int(p.g), int(p.b)})
                ASSERT_LE(std::abs(channel - 133), tolerance) << x << "," << y << " alpha " << int(p.a);
        }
    // Every edge of the card lies on pixel corners, so the whole outline is partly covered.
    EXPECT_GT(partly, 2 * (522 + 312));
}
