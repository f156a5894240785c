/*
 * Checks the blend operations one pixel at a time and through layer stacks: the caption list and
 * its lookup, alpha scaling by opacity, the difference between GammaOver and LinearOver, spot
 * values of each special operation, and flattened two-layer stacks. Each spot value is checked
 * through both BlendOver and a one-pixel BlendOverRow call, so the per-pixel and row paths must
 * agree. The stack tests build a LayeredBitmap, add a bottom and a top layer, set the top layer's
 * operation through index 1, and read the result from FlattenStack.
 */
#include "imaging/blend.h"

#include "imaging/layered_bitmap.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Equal red, green and blue channels make the expected values easy to read; alpha defaults to
// opaque.
Pixel grey(uint8_t v, uint8_t a = 255) { return Pixel(v, v, v, a); }

} // namespace

TEST(Blend, CaptionsInListOrder)
{
    const QStringList& c = blendOperationCaptions();
    ASSERT_EQ(c.size(), kBlendOperationCount);
    EXPECT_EQ(c.at(0), "Normal");
    EXPECT_EQ(c.at(1), "LinearBlend");
    EXPECT_EQ(c.at(2), "Transparent");
    EXPECT_EQ(c.at(4), "Screen "); // the trailing blank is part of the caption
    EXPECT_EQ(c.at(8), "NiceGlow");
    EXPECT_EQ(c.at(20), "Xor");
    // Lookup ignores letter case and still finds the caption stored with a trailing blank; a
    // caption not in the list gives an empty optional rather than a default operation.
    EXPECT_EQ(blendOperationFromCaption("screen"), BlendOperation::Screen);
    EXPECT_EQ(blendOperationFromCaption("LINEARNEGATION"), BlendOperation::LinearNegation);
    EXPECT_FALSE(blendOperationFromCaption("Hard Light").has_value());
}

TEST(Blend, OpacityScalesAlpha)
{
    // The result rounds rather than truncates: 255 at opacity 128 gives 128, and full opacity
    // passes 127 and 128 through unchanged.
    EXPECT_EQ(scaleAlpha(128, 255), 128u);
    EXPECT_EQ(scaleAlpha(255, 128), 128u);
    EXPECT_EQ(scaleAlpha(255, 127), 127u);
    EXPECT_EQ(scaleAlpha(255, 255), 255u);
    EXPECT_EQ(scaleAlpha(255, 0), 0u);
}

// The a argument, not the source pixel's own alpha, sets the coverage: the last case passes a
// source with alpha 7 at a = 255 and expects an opaque copy of its colour.
TEST(Blend, GammaOverAndLinearOver)
{
    struct Case {
        Pixel d, c;
        uint32_t a;
        Pixel gamma, linear;
    } cases[] = {
        {grey(0), grey(255), 128, grey(170), grey(128)},         // half white over black: lighter in gamma
        {grey(0), grey(255), 127, grey(169), grey(127)},
        {grey(200, 100), grey(50), 60, grey(148, 136), Pixel()}, // partly transparent destination
        {grey(0, 0), grey(50), 60, grey(50, 60), grey(50, 60)},  // transparent destination takes the colour
        {grey(9, 77), grey(50), 0, grey(9, 77), grey(9, 77)},    // a = 0 leaves d
        {grey(9, 77), Pixel(1, 2, 3, 7), 255, Pixel(1, 2, 3, 255), Pixel(1, 2, 3, 255)},
    };
    for (const Case& c : cases) {
        Pixel d = c.d;
        GammaOver(d, c.c, c.a);
        EXPECT_EQ(d, c.gamma) << c.d << " under " << c.c << " a=" << c.a;
        // A default Pixel in the linear column marks a case with no linear expectation, so
        // LinearOver is skipped for it.
        if (c.linear != Pixel()) {
            Pixel l = c.d;
            LinearOver(l, c.c, c.a);
            EXPECT_EQ(l, c.linear) << c.d << " under " << c.c << " a=" << c.a;
        }
    }
}

TEST(Blend, SpecialFunctionsSpotValues)
{
    // destination grey d with alpha da, source grey s with alpha sa, opacity o
    struct Case {
        // Opacity o is a separate int so that it can be combined with the source alpha sa.
        BlendOperation op;
        uint8_t d, da, s, sa;
        int o;
        uint8_t v, a;
    } cases[] = {
        {BlendOperation::Lighten, 200, 100, 50, 255, 255, 108, 255},
        {BlendOperation::Screen, 200, 100, 50, 255, 255, 112, 255},
        {BlendOperation::Additive, 200, 100, 50, 255, 255, 98, 255},   // scaled destination
        {BlendOperation::LinearAdd, 200, 100, 50, 200, 255, 136, 222}, // scaled destination
        {BlendOperation::ColorDodge, 90, 255, 200, 255, 255, 255, 255},
        {BlendOperation::NiceGlow, 90, 255, 200, 255, 255, 200, 255},
        {BlendOperation::Glow, 90, 180, 200, 128, 255, 181, 218},
        {BlendOperation::Reflect, 90, 255, 200, 255, 200, 136, 255},
        {BlendOperation::Overlay, 90, 255, 200, 255, 255, 140, 255},
        {BlendOperation::Overlay, 200, 255, 90, 255, 255, 185, 255},
        {BlendOperation::DarkOverlay, 60, 255, 200, 255, 255, 71, 255},
        {BlendOperation::DarkOverlay, 220, 255, 200, 255, 255, 232, 255},
        {BlendOperation::Darken, 200, 100, 50, 255, 255, 49, 255},
        {BlendOperation::Multiply, 200, 255, 100, 255, 255, 78, 255},
        {BlendOperation::Multiply, 200, 128, 100, 128, 255, 133, 192},
        {BlendOperation::ColorBurn, 200, 255, 100, 255, 255, 115, 255},
        {BlendOperation::ColorBurn, 20, 255, 100, 255, 255, 0, 255},
        {BlendOperation::Difference, 200, 255, 100, 255, 255, 161, 255},
        {BlendOperation::LinearDifference, 100, 255, 200, 255, 255, 100, 255},
        {BlendOperation::Negation, 200, 255, 180, 255, 255, 221, 255},
        {BlendOperation::Negation, 60, 255, 50, 255, 255, 83, 255},
        {BlendOperation::LinearNegation, 200, 255, 180, 255, 255, 131, 255},
        {BlendOperation::Xor, 200, 255, 100, 255, 255, 172, 255},
        {BlendOperation::Xor, 200, 128, 100, 255, 128, 159, 192},
    };
    for (const Case& c : cases) {
        Pixel d = grey(c.d, c.da);
        // Both the source alpha and the layer opacity feed the blend, as in the Glow and Xor cases
        // where sa is below 255.
        BlendOver(d, grey(c.s, c.sa), c.op, c.o);
        EXPECT_EQ(d, grey(c.v, c.a)) << blendOperationCaption(c.op).toStdString() << " d=" << int(c.d)
                                     << " da=" << int(c.da) << " s=" << int(c.s);
        // the row routine gives the same pixel
        Pixel row = grey(c.d, c.da);
        const Pixel src = grey(c.s, c.sa);
        // A row of length one exercises the row entry point without relying on any vector block.
        BlendOverRow(c.op, &row, &src, 1, c.o);
        EXPECT_EQ(row, d);
    }
}

TEST(Blend, MultiplyByWhiteLosesOne)
{
    // The bottom row is a ramp from 1 to 255, one value per column, under a fully white opaque
    // layer.
    Bitmap bottom(255, 1), white(255, 1, grey(255));
    for (int x = 0; x < 255; ++x)
        bottom.setPixel(x, 0, Pixel(uint8_t(x + 1), uint8_t(x + 1), uint8_t(x + 1)));
    LayeredBitmap s(255, 1);
    s.addLayer(bottom);
    s.addLayer(white);
    // Index 1 is the second layer added, so the operation applies to the white layer over the
    // ramp.
    s.setBlendOperation(1, BlendOperation::Multiply);
    const Bitmap out = FlattenStack(s);
    // Multiplying by white scales each value down by one step, so 255 becomes 254 and 1 becomes 0
    // instead of staying the same.
    for (int d = 1; d <= 255; ++d)
        EXPECT_EQ(out.pixel(d - 1, 0), Pixel(uint8_t(d - 1), uint8_t(d - 1), uint8_t(d - 1))) << d;
}

TEST(Blend, XorOverIdenticalPictureLaysBlack)
{
    const Bitmap pic = test::photoLike(40, 20, 3);
    for (int alpha : {255, 128}) {
        // Only the alpha is changed, so the top layer keeps the same colours as the bottom layer.
        Bitmap top = pic;
        for (int y = 0; y < top.height(); ++y)
            for (int x = 0; x < top.width(); ++x)
                top.row(y)[x].a = uint8_t(alpha);
        LayeredBitmap s(40, 20);
        s.addLayer(pic);
        s.addLayer(top);
        s.setBlendOperation(1, BlendOperation::Xor);
        const Bitmap out = FlattenStack(s);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                Pixel expect = pic.pixel(x, y);
                // Xor of equal colours is black, so the expected pixel is black laid over the
                // picture at the top layer's alpha; at 255 that is pure opaque black.
                GammaOver(expect, Pixel(0, 0, 0), uint32_t(alpha));
                ASSERT_EQ(out.pixel(x, y), expect) << x << "," << y;
                if (alpha == 255) {
                    ASSERT_EQ(out.pixel(x, y), Pixel(0, 0, 0, 255));
                }
            }
        }
    }
}

TEST(Blend, SpecialModesOnTransparentDestinationActAsNormal)
{
    const Pixel src(100, 50, 20, 200);
    Pixel normal = Pixel::transparent();
    BlendOver(normal, src, BlendOperation::Normal, 255);
    EXPECT_EQ(normal, src);
    // Every operation from Lighten to the end of the list is checked against Normal over a fully
    // transparent destination.
    for (int i = int(BlendOperation::Lighten); i < kBlendOperationCount; ++i) {
        const auto op = BlendOperation(i);
        Pixel d = Pixel::transparent();
        BlendOver(d, src, op, 255);
        if (op == BlendOperation::NiceGlow) {
            // alpha lowered by the brightest channel: ((E[100] >> 8) * 201) >> 8 = 40
            EXPECT_EQ(d, Pixel(100, 50, 20, 40));
        } else {
            EXPECT_EQ(d, normal) << blendOperationCaption(op).toStdString();
        }
    }
    Pixel bright = Pixel::transparent(), dark = Pixel::transparent();
    // NiceGlow lowers alpha by the brightest channel, so a near-white source must keep more alpha
    // than a dark grey one.
    BlendOver(bright, Pixel(250, 250, 250, 255), BlendOperation::NiceGlow, 255);
    BlendOver(dark, Pixel(60, 60, 60, 255), BlendOperation::NiceGlow, 255);
    EXPECT_GT(bright.a, dark.a);
}

TEST(Blend, OpacityZeroChangesNothingInAnyMode)
{
    const Bitmap base = test::photoLike(16, 8, 5, 180);
    const Bitmap top = test::photoLike(16, 8, 9);
    for (int i = 0; i < kBlendOperationCount; ++i) {
        LayeredBitmap s(16, 8);
        s.addLayer(base);
        // The top layer is added with 0 as its last argument; in every mode the flattened stack
        // must then equal the translucent base exactly.
        s.addLayer(top, {}, 0);
        s.setBlendOperation(1, BlendOperation(i));
        EXPECT_EQ(FlattenStack(s), base) << i;
    }
}

TEST(Blend, NormalEqualsTransparentAndLinearDiffers)
{
    const Bitmap black(10, 10, grey(0));
    const Bitmap halfWhite(10, 10, grey(255, 128));
    auto flatten = [&](BlendOperation op) {
        LayeredBitmap s(10, 10);
        s.addLayer(black);
        s.addLayer(halfWhite);
        s.setBlendOperation(1, op);
        return FlattenStack(s);
    };
    EXPECT_EQ(flatten(BlendOperation::Normal), flatten(BlendOperation::Transparent));
    // Half white over black gives 170 under Normal, the same value as the GammaOver case above,
    // while LinearBlend gives 128.
    EXPECT_EQ(flatten(BlendOperation::Normal).pixel(3, 3), grey(170));
    EXPECT_EQ(flatten(BlendOperation::LinearBlend).pixel(3, 3), grey(128));
}
