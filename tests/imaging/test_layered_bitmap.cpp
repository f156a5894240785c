/*
 * Tests LayeredBitmap, a stack of owned or referenced layers, each with offset, opacity,
 * visibility, name and blend mode. FlattenStack builds a picture from a range of layers, setting
 * the bottom layer rather than blending it. DrawStack lays the stack over an existing target.
 * freezeAround pre-composes the layers below and above one layer into frozen ranges, which must
 * keep matching a fresh composition after edits. Results are compared with references built from
 * SetRow, GammaOverRow and BlendOverRow.
 */
#include "imaging/layered_bitmap.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace corvane;

namespace {

Pixel grey(uint8_t v, uint8_t a = 255) { return Pixel(v, v, v, a); }

// Composes without any pre-composed range, for comparison.
Bitmap drawFresh(const LayeredBitmap& s, int w, int h, Pixel background)
{
    LayeredBitmap copy = s;
    copy.releaseRanges();
    Bitmap target(w, h, background);
    DrawStack(copy, target, 0, 0);
    return target;
}

} // namespace

TEST(LayeredBitmap, LayerBookkeeping)
{
    LayeredBitmap s(50, 40);
    s.addLayer(Bitmap(5, 5, grey(10)), {1, 2}, 200, "Cover");
    s.addLayer(Bitmap(5, 5, grey(20)));
    s.insertLayer(1, Bitmap(5, 5, grey(30)), {}, 255, "Middle");
    ASSERT_EQ(s.layerCount(), 3);
    EXPECT_EQ(s.layerName(0), "Cover");
    EXPECT_EQ(s.layerName(1), "Middle");
    EXPECT_EQ(s.layerName(2), "Layer3"); // empty names read "Layer" + index + 1
    EXPECT_EQ(s.layerOffset(0), QPoint(1, 2));
    EXPECT_EQ(s.layerOpacity(0), 200);
    EXPECT_TRUE(s.layerVisible(2));
    EXPECT_EQ(s.blendOperation(2), BlendOperation::Normal);

    // Unnamed layers take their name from their current index, so after moving to the bottom the
    // former third layer reads Layer1.
    s.moveLayer(2, 0);
    EXPECT_EQ(s.layerBitmap(0).pixel(0, 0), grey(20));
    EXPECT_EQ(s.layerName(0), "Layer1");
    s.removeLayer(0);
    EXPECT_EQ(s.layerCount(), 2);
    EXPECT_EQ(s.layerName(0), "Cover");
    // Removing an index past the end throws std::out_of_range rather than being ignored.
    EXPECT_THROW(s.removeLayer(5), std::out_of_range);

    Bitmap external(3, 3, grey(99));
    // A referenced layer points at the caller's bitmap, so layerBitmap returns that very object;
    // replaceBitmap then gives the layer an owned bitmap instead.
    s.addReferencedLayer(&external, {4, 4});
    EXPECT_FALSE(s.isOwned(2));
    EXPECT_EQ(&s.layerBitmap(2), &external);
    s.replaceBitmap(2, Bitmap(2, 2, grey(1)));
    EXPECT_TRUE(s.isOwned(2));
    EXPECT_EQ(external.pixel(0, 0), grey(99)); // a referenced bitmap stays the caller's
}

TEST(LayeredBitmap, FlattenBottomLayerRule)
{
    LayeredBitmap s(4, 2);
    s.addLayer(Bitmap(4, 2, Pixel(200, 100, 50)), {}, 128);
    const Bitmap out = FlattenStack(s);
    EXPECT_EQ(out.pixel(0, 0), Pixel(200, 100, 50, 128)); // (255 * 128 + 127) div 255
    // Opacity 255 copies the bottom pixels exactly, also partly transparent ones.
    LayeredBitmap t(4, 2);
    // A 2×2 layer at (1, 0) covers only x 1..2, so columns 0 and 3 stay transparent.
    t.addLayer(Bitmap(2, 2, Pixel(7, 8, 9, 33)), {1, 0});
    const Bitmap o2 = FlattenStack(t);
    EXPECT_EQ(o2.pixel(1, 0), Pixel(7, 8, 9, 33));
    EXPECT_EQ(o2.pixel(0, 0), Pixel::transparent());
    EXPECT_EQ(o2.pixel(3, 1), Pixel::transparent());
    // DrawStack lays the same layer over what the target shows.
    Bitmap target(4, 2, grey(0));
    DrawStack(t, target, 0, 0);
    Pixel expect = grey(0);
    // Over a target, the expected result is the layer colour laid with GammaOver at the layer
    // pixel's own alpha of 33.
    GammaOver(expect, Pixel(7, 8, 9), 33);
    EXPECT_EQ(target.pixel(1, 0), expect);
    EXPECT_EQ(target.pixel(0, 0), grey(0));
}

TEST(LayeredBitmap, FlattenRectangleAndRange)
{
    LayeredBitmap s(100, 100);
    s.addLayer(Bitmap(100, 100, grey(10)));
    s.addLayer(Bitmap(10, 10, grey(200)), {20, 30});
    s.addLayer(Bitmap(10, 10, grey(90)), {25, 30});
    // The rectangle starts at the second layer's corner, so its column 5 is stack column 25, where
    // the third layer begins.
    const Bitmap part = FlattenStack(s, QRect(20, 30, 10, 5));
    ASSERT_EQ(part.size(), QSize(10, 5));
    EXPECT_EQ(part.pixel(0, 0), grey(200));
    EXPECT_EQ(part.pixel(5, 0), grey(90));
    // Layers 1 to 1 alone, at full stack size: (29, 39) is the last pixel of the 10×10 layer
    // placed at (20, 30), and (0, 0) lies outside it.
    const Bitmap onlyMiddle = FlattenStack(s, QRect(), 1, 1);
    EXPECT_EQ(onlyMiddle.pixel(0, 0), Pixel::transparent());
    EXPECT_EQ(onlyMiddle.pixel(29, 39), grey(200));
    EXPECT_TRUE(FlattenStack(s, QRect(5, 5, 0, 10)).isEmpty());
}

TEST(LayeredBitmap, OffsetsClipAtNegativeAndFarPositions)
{
    struct Case {
        QPoint offset;
        QPoint inside;  // a target pixel the layer covers
        QPoint outside; // one it does not
    } cases[] = {
        {{-10, -5}, {9, 4}, {10, 5}},
        {{545, 345}, {549, 349}, {544, 344}},
        {{-19, 0}, {0, 0}, {1, 0}},
        {{100000, 100000}, {-1, -1}, {0, 0}},
        {{-100000, 5}, {-1, -1}, {0, 5}},
    };
    // An inside of (−1, −1) marks offsets where the layer reaches no target pixel; at (−10, −5),
    // for example, the 20×10 layer covers x −10..9 and y −5..4, so (9, 4) is its last visible
    // pixel.
    for (const Case& c : cases) {
        LayeredBitmap s(550, 350);
        s.addLayer(Bitmap(20, 10, grey(255)), c.offset);
        Bitmap drawn(550, 350, grey(0));
        DrawStack(s, drawn, 0, 0);
        const Bitmap flat = FlattenStack(s);
        if (c.inside.x() >= 0) {
            EXPECT_EQ(drawn.pixel(c.inside.x(), c.inside.y()), grey(255));
            EXPECT_EQ(flat.pixel(c.inside.x(), c.inside.y()), grey(255));
        }
        EXPECT_EQ(drawn.pixel(c.outside.x(), c.outside.y()), grey(0));
        EXPECT_EQ(flat.pixel(c.outside.x(), c.outside.y()), Pixel::transparent());
    }
    // The stack itself placed partly off the target.
    LayeredBitmap s(10, 10);
    s.addLayer(Bitmap(10, 10, grey(255)));
    Bitmap t(10, 10, grey(0));
    // Placed at (−5, 7), the 10×10 stack covers target x −5..4 and y 7..16, clipped to x 0..4 and
    // y 7..9.
    DrawStack(s, t, -5, 7);
    EXPECT_EQ(t.pixel(4, 9), grey(255));
    EXPECT_EQ(t.pixel(5, 9), grey(0));
    EXPECT_EQ(t.pixel(4, 6), grey(0));
    DrawStack(s, t, 1000, -1000); // nothing to do
}

TEST(LayeredBitmap, OffsetsAtTheEndsOfTheIntRangeNeitherWrapNorCrash)
{
    constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    // Offsets at or near the ends of int, where adding a layer's width or height can overflow;
    // every one keeps both layers wholly outside the stack.
    const QPoint offsets[] = {{2147483600, 2147483600}, {kMax, kMax}, {kMin, kMin}, {kMin, 30}, {30, kMax},
                              {kMax - 50, 0}, {0, kMin + 1}};
    const QPoint placements[] = {{0, 0}, {16, 21}, {-16, -21}};
    for (const bool special : {false, true}) {
        for (const QPoint offset : offsets) {
            SCOPED_TRACE(testing::Message() << offset.x() << "," << offset.y() << (special ? " special" : ""));
            LayeredBitmap s(550, 350);
            s.addLayer(Bitmap(100, 100, grey(255)), offset);
            s.addLayer(Bitmap(10, 10, grey(200, 128)), offset);
            // With a Multiply layer, DrawStack works from the flattened picture, which must clip
            // the same way.
            if (special)
                s.setBlendOperation(1, BlendOperation::Multiply);
            for (const QPoint at : placements) {
                Bitmap drawn(550, 350, grey(0));
                DrawStack(s, drawn, at.x(), at.y());
                EXPECT_EQ(drawn, Bitmap(550, 350, grey(0)));
            }
            EXPECT_EQ(FlattenStack(s, QRect(16, 21, 520, 260)), Bitmap(520, 260));
            EXPECT_EQ(FlattenStack(s), Bitmap(550, 350));
        }
    }
    // Far off, but where a rectangle reaches the layer, its pixels are there.
    LayeredBitmap s(550, 350);
    s.addLayer(test::coordinates(100, 100), {2147483600, kMin});
    // The layer's corner is at (2147483600, kMin), so the rectangle from (2147483620, kMin + 5)
    // reads its column 20, row 5 first, and its column 39, row 24 at the far corner.
    const Bitmap far = FlattenStack(s, QRect(2147483620, kMin + 5, 20, 20));
    EXPECT_EQ(far.pixel(0, 0), test::coordinates(100, 100).pixel(20, 5));
    EXPECT_EQ(far.pixel(19, 19), test::coordinates(100, 100).pixel(39, 24));
}

TEST(LayeredBitmap, DrawStackSpecialModeUsesFlattenedPicture)
{
    // Two translucent Normal layers over an opaque target: drawn one by one
    // they round differently from their flattened picture laid at once.
    LayeredBitmap s(8, 8);
    s.addLayer(Bitmap(8, 8, Pixel(250, 10, 10, 128)));
    s.addLayer(Bitmap(8, 8, Pixel(10, 10, 250, 100)));
    s.addLayer(Bitmap(8, 8, grey(255)));
    // Layer 2 carries a special mode; while it is hidden, DrawStack lays the visible layers one by
    // one.
    s.setBlendOperation(2, BlendOperation::Multiply);
    s.setLayerVisible(2, false);

    Bitmap drawn(8, 8, grey(90));
    DrawStack(s, drawn, 0, 0);
    Pixel byLayers = grey(90);
    GammaOver(byLayers, Pixel(250, 10, 10), 128);
    GammaOver(byLayers, Pixel(10, 10, 250), 100);
    EXPECT_EQ(drawn.pixel(2, 2), byLayers); // the hidden special layer does not count

    s.setLayerVisible(2, true);
    Bitmap viaFlatten(8, 8, grey(90));
    DrawStack(s, viaFlatten, 0, 0);
    const Bitmap flat = FlattenStack(s);
    Pixel expect = grey(90);
    // Once it is visible, the target receives the flattened picture laid once at that picture's
    // alpha.
    GammaOver(expect, flat.pixel(2, 2), flat.pixel(2, 2).a);
    EXPECT_EQ(viaFlatten.pixel(2, 2), expect);
}

TEST(LayeredBitmap, FrozenRangesAreNeverStale)
{
    const Pixel bg = grey(30);
    Bitmap referenced = test::photoLike(120, 80, 7, 160);
    LayeredBitmap s(200, 150);
    s.addLayer(test::photoLike(200, 150, 1));
    s.addReferencedLayer(&referenced, {10, 10});
    s.addLayer(test::photoLike(60, 60, 2, 200), {50, 40}); // the moving layer
    s.addLayer(test::photoLike(90, 30, 3, 120), {70, 100});
    s.addLayer(test::photoLike(40, 40, 4), {150, 5}, 180);

    // Freezing around layer 2 composes layers 0–1 below it and layers 3–4 above it into two
    // ranges.
    s.freezeAround(2);
    EXPECT_EQ(s.frozenRangeCount(), 2);

    // Moving the middle layer keeps both ranges and draws like a fresh stack
    // (the range below starts at layer 0 and is exact).
    s.setLayerOffset(2, {55, 47});
    EXPECT_EQ(s.frozenRangeCount(), 2);
    const Bitmap flatFrozen = FlattenStack(s, QRect(), 0, 2);
    LayeredBitmap fresh = s;
    fresh.releaseRanges();
    EXPECT_EQ(flatFrozen, FlattenStack(fresh, QRect(), 0, 2));

    // Draws the stack with its ranges and without them over the same grey, and takes the largest
    // channel difference.
    auto expectFresh = [&](const char* what) {
        Bitmap t(200, 150, bg);
        DrawStack(s, t, 0, 0);
        const Bitmap f = drawFresh(s, 200, 150, bg);
        // Pre-composition may round the above range differently by a step;
        // a stale picture would differ by far more.
        int worst = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 200; ++x) {
                const Pixel a = t.pixel(x, y), b = f.pixel(x, y);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, 2) << what;
    };
    expectFresh("after the move");

    // Writing into a referenced bitmap behind the stack's back.
    referenced.fill(Pixel(255, 0, 0, 255));
    expectFresh("after writing the referenced bitmap");
    // By the time the stack has been drawn it has noticed the change, and one of its two ranges is
    // gone.
    EXPECT_EQ(s.frozenRangeCount(), 1);

    // Each edit below follows a fresh freeze, so every kind of change is checked against live
    // ranges.
    s.freezeAround(2);
    s.layerBitmapForEdit(4).fill(grey(0));
    expectFresh("after editing a layer above");
    s.freezeAround(2);
    s.setLayerOpacity(3, 10);
    expectFresh("after an opacity change");
    s.freezeAround(2);
    s.setLayerVisible(0, false);
    expectFresh("after hiding the bottom");
    s.freezeAround(2);
    s.setBlendOperation(1, BlendOperation::Difference);
    expectFresh("after a mode change");
    s.freezeAround(2);
    // Reordering layers or adding one leaves no range at all, as the counts show.
    s.moveLayer(0, 1);
    EXPECT_EQ(s.frozenRangeCount(), 0);
    s.freezeAround(2);
    s.addLayer(Bitmap(5, 5, grey(1)));
    EXPECT_EQ(s.frozenRangeCount(), 0);
    s.freezeAround(2);
    s.releaseRanges();
    EXPECT_EQ(s.frozenRangeCount(), 0);
}

// A frozen range keeps only the part of the stack where it shows, and draws
// exactly as its whole picture would: laid over a preview, and as the set
// bottom of a flattened picture.
TEST(LayeredBitmap, FrozenRangesAreCroppedToWhereTheyShow)
{
    LayeredBitmap s(200, 150);
    s.addLayer(test::photoLike(40, 30, 1, 200), {170, 130}); // below: partly outside the stack
    s.addLayer(test::photoLike(20, 10, 2), {-5, 100});       // below: partly outside too
    s.addLayer(test::photoLike(60, 60, 3, 180), {70, 40});   // the moving layer
    s.addLayer(test::photoLike(30, 20, 4, 90), {30, 20});    // above
    s.addLayer(test::photoLike(10, 50, 5, 255), {120, 15});  // above
    s.addLayer(Bitmap(200, 150), {});                        // above, wholly transparent
    s.freezeAround(2);
    ASSERT_EQ(s.frozenRangeCount(), 2);
    // The range below is the union of its layers clipped to the stack: x 170..199 by y 130..149
    // and x 0..14 by y 100..109 give (0, 100, 200, 50).
    EXPECT_EQ(s.ranges()[0].area, QRect(0, 100, 200, 50));
    // Above, x 30..59 by y 20..39 and x 120..129 by y 15..64 give (30, 15, 100, 50); the wholly
    // transparent top layer does not widen it, and the stored picture is cropped to that size.
    EXPECT_EQ(s.ranges()[1].area, QRect(30, 15, 100, 50));
    EXPECT_EQ(s.ranges()[1].picture.size(), QSize(100, 50));

    LayeredBitmap fresh = s;
    fresh.releaseRanges();
    Bitmap repainted(200, 150, grey(60)); // repainted only where the moving layer left and entered
    DrawStack(s, repainted, 0, 0);
    QPoint was(70, 40);
    // The moving layer is tried where it was frozen, at the top-left corner, and partly off the
    // bottom-right edge.
    for (QPoint at : {QPoint(70, 40), QPoint(0, 0), QPoint(150, 120)}) {
        s.setLayerOffset(2, at);
        fresh.setLayerOffset(2, at);
        // The whole pictures of both ranges laid over a preview, the moving layer between.
        Bitmap want(200, 150, grey(60));
        // Layers 0–1 and 3–5 flattened without ranges stand for the whole pictures the two ranges
        // hold.
        const Bitmap below = FlattenStack(fresh, QRect(), 0, 1), above = FlattenStack(fresh, QRect(), 3, 5);
        const Bitmap& moving = fresh.layerBitmap(2);
        for (int y = 0; y < 150; ++y) {
            GammaOverRow(want.row(y), below.row(y), 200, 255);
            if (y >= at.y() && y < at.y() + 60) {
                // The moving layer is clipped to the stack's columns; at (150, 120) it covers x
                // 150..199 and rows 120..149.
                const int x0 = std::max(0, at.x()), x1 = std::min(200, at.x() + 60);
                GammaOverRow(want.row(y) + x0, moving.row(y - at.y()) + (x0 - at.x()), x1 - x0, 255);
            }
            GammaOverRow(want.row(y), above.row(y), 200, 255);
        }
        Bitmap got(200, 150, grey(60));
        DrawStack(s, got, 0, 0);
        EXPECT_EQ(got, want) << at.x() << "," << at.y();
        // Only the union of the old and new 60×60 places, clipped to the target, is refilled and
        // redrawn through DrawStack's clip rectangle; the rest keeps the previous frame.
        const QRect moved = QRect(was, QSize(60, 60)).united(QRect(at, QSize(60, 60))).intersected(got.rect());
        for (int y = moved.top(); y <= moved.bottom(); ++y)
            std::fill_n(repainted.row(y) + moved.left(), moved.width(), grey(60));
        DrawStack(s, repainted, 0, 0, moved);
        EXPECT_EQ(repainted, want) << at.x() << "," << at.y();
        was = at;
        // Flattened, the range below is the set bottom.
        EXPECT_EQ(FlattenStack(s, QRect(), 0, 2), FlattenStack(fresh, QRect(), 0, 2)) << at.x() << "," << at.y();
    }
    EXPECT_EQ(s.frozenRangeCount(), 2);

    // A wholly transparent range draws nothing.
    LayeredBitmap clear(50, 50);
    // Layer 1 is transparent and layer 2 sits beyond the stack, so the range above layer 0 shows
    // nowhere and its area is empty.
    clear.addLayer(Bitmap(50, 50, grey(90)));
    clear.addLayer(Bitmap(50, 50), {}, 255);
    clear.addLayer(Bitmap(10, 10, grey(200, 100)), {200, 200});
    clear.freezeAround(0);
    ASSERT_EQ(clear.frozenRangeCount(), 1);
    EXPECT_TRUE(clear.ranges()[0].area.isEmpty());
    Bitmap t(50, 50, grey(10));
    DrawStack(clear, t, 0, 0);
    EXPECT_EQ(t, Bitmap(50, 50, grey(90)));
}

TEST(LayeredBitmap, RangeAboveWithSpecialModeIsNotComposedAhead)
{
    LayeredBitmap s(30, 30);
    s.addLayer(Bitmap(30, 30, grey(200)));
    s.addLayer(Bitmap(10, 10, grey(40)), {5, 5});
    s.addLayer(Bitmap(30, 30, grey(128)));
    // A special mode among the layers above keeps them out of any range, while the range below is
    // still formed.
    s.setBlendOperation(2, BlendOperation::Multiply);
    s.freezeAround(1);
    EXPECT_EQ(s.frozenRangeCount(), 1); // only the range below
    Bitmap t(30, 30);
    DrawStack(s, t, 0, 0);
    LayeredBitmap fresh = s;
    fresh.releaseRanges();
    Bitmap f(30, 30);
    DrawStack(fresh, f, 0, 0);
    EXPECT_EQ(t, f);
}

TEST(LayeredBitmap, ParallelFlattenIsByteIdentical)
{
    // Large enough to be split across threads; compared row by row with a
    // single-layer-at-a-time reference built from the row routines.
    const int w = 700, h = 600;
    LayeredBitmap s(w, h);
    // The reference sets the bottom rows at opacity 240, then lays the Normal layer at (30, 20)
    // and the Screen layer at (100, 200) over their own rows, in stack order.
    s.addLayer(test::photoLike(w, h, 1), {}, 240);
    s.addLayer(test::photoLike(w - 50, h - 80, 2, 150), {30, 20});
    s.addLayer(test::photoLike(300, 300, 3, 90), {100, 200});
    s.setBlendOperation(2, BlendOperation::Screen);
    const Bitmap out = FlattenStack(s);
    Bitmap ref(w, h);
    for (int y = 0; y < h; ++y)
        SetRow(ref.row(y), s.layerBitmap(0).row(y), w, 240);
    for (int y = 20; y < 20 + h - 80; ++y)
        GammaOverRow(ref.row(y) + 30, s.layerBitmap(1).row(y - 20), w - 50, 255);
    // Rows 200..499 and columns 100..399 are where the 300×300 Screen layer lies.
    for (int y = 200; y < 500; ++y)
        BlendOverRow(BlendOperation::Screen, ref.row(y) + 100, s.layerBitmap(2).row(y - 200), 300, 255);
    EXPECT_EQ(out, ref);
}

TEST(LayeredBitmap, OpaqueLayerOverWholeAreaGivesSameBytes)
{
    // Whatever lies under an opaque full-size layer at full opacity cannot
    // show; composing must give exactly what drawing every layer gives.
    for (QPoint coverAt : {QPoint(0, 0), QPoint(1, 0), QPoint(-3, -2)}) {
        // At (1, 0) the cover leaves column 0 open; at (0, 0) and (−3, −2) it covers the whole
        // stack, so layer 0 cannot show there.
        const int w = 64, h = 48;
        LayeredBitmap s(w, h);
        s.addLayer(test::photoLike(w, h, 1, 140));
        s.addLayer(test::photoLike(w + 3, h + 2, 2), coverAt);
        s.addLayer(test::photoLike(40, 30, 3, 100), {5, 6});
        Bitmap drawn(w, h, grey(77));
        DrawStack(s, drawn, 0, 0);
        Bitmap refDrawn(w, h, grey(77)), refFlat(w, h);
        for (int y = 0; y < h; ++y) {
            GammaOverRow(refDrawn.row(y), s.layerBitmap(0).row(y), w, 255);
            // The flattened reference sets the bottom layer, while the drawn one lays it over the
            // grey 77 target.
            SetRow(refFlat.row(y), s.layerBitmap(0).row(y), w, 255);
        }
        for (int i = 1; i < 3; ++i) {
            const Bitmap& b = s.layerBitmap(i);
            // Layers 1 and 2 are clipped to the stack, since the cover may start at a negative
            // offset.
            const QRect r = QRect(s.layerOffset(i), b.size()).intersected(QRect(0, 0, w, h));
            for (int y = r.top(); y <= r.bottom(); ++y) {
                const Pixel* src = b.row(y - s.layerOffset(i).y()) + (r.left() - s.layerOffset(i).x());
                GammaOverRow(refDrawn.row(y) + r.left(), src, r.width(), 255);
                GammaOverRow(refFlat.row(y) + r.left(), src, r.width(), 255);
            }
        }
        EXPECT_EQ(drawn, refDrawn) << coverAt.x();
        EXPECT_EQ(FlattenStack(s), refFlat) << coverAt.x();
    }
}

TEST(LayeredBitmap, ManyTranslucentLayersGiveTheBytesOfLayerByLayer)
{
    // Several translucent layers (alphas 0..255, opacities below and at
    // 255) over a target that is itself partly transparent.
    const int w = 90, h = 40;
    LayeredBitmap s(w, h);
    const int opacities[] = {255, 200, 255, 77};
    for (int i = 0; i < 4; ++i) {
        Bitmap b = test::photoLike(w - 10 * i, h - 3 * i, unsigned(i + 2));
        // Alpha is spread over 0..255 by x, y and layer, so that both translucent and fully
        // transparent pixels are composed.
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                b.row(y)[x].a = uint8_t((x * 37 + y * 11 + i * 50) % 256);
        s.addLayer(b, QPoint(3 * i, i), opacities[i]);
    }
    Bitmap target = test::photoLike(w, h, 9);
    // The first 30 columns stay opaque; beyond them the target's own alpha varies.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            target.row(y)[x].a = uint8_t(x < 30 ? 255 : (x * 7 + y) % 256);
    Bitmap ref = target;
    DrawStack(s, target, 0, 0);
    // Layer i is (w − 10i) by (h − 3i) at (3i, i), so it fits inside the stack and the reference
    // needs no clipping.
    for (int i = 0; i < 4; ++i) {
        const Bitmap& b = s.layerBitmap(i);
        const QPoint o = s.layerOffset(i);
        for (int y = o.y(); y < o.y() + b.height(); ++y)
            GammaOverRow(ref.row(y) + o.x(), b.row(y - o.y()), b.width(), opacities[i]);
    }
    EXPECT_EQ(target, ref);
}
