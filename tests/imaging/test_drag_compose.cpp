// The drag's composition: a stack frozen around a layer drawn run by run
// over the range above, checked byte for byte against the ranges and the
// layer laid one over the other with the row routines.
#include "imaging/drag_compose.h"
#include "imaging/layered_bitmap.h"
#include "imaging/prepared_over.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace corvane;

namespace {

Pixel grey(uint8_t v, uint8_t a = 255) { return Pixel(v, v, v, a); }

// Lays pic with its top-left corner at `at` over t inside clip.
void layOver(Bitmap& t, const Bitmap& pic, QPoint at, const QRect& clip, int opacity = 255, bool linear = false)
{
    const QRect r = QRect(at, pic.size()) & clip & t.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        Pixel* d = t.row(y) + r.left();
        const Pixel* s = pic.row(y - at.y()) + (r.left() - at.x());
        if (linear)
            LinearOverRow(d, s, r.width(), opacity);
        else
            GammaOverRow(d, s, r.width(), opacity);
    }
}

// Stripes across the picture: 20 columns transparent, 24 opaque, 6 at
// alpha 120, 3 opaque (too few to be a run of their own), 7 at random alphas.
Bitmap stripes(int w, int h, unsigned seed)
{
    Bitmap b = test::photoLike(w, h, seed);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int c = (x + y / 3) % 60;
            Pixel& p = b.row(y)[x];
            p.a = c < 20 ? 0 : c < 44 ? 255 : c < 50 ? 120 : c < 53 ? 255 : uint8_t(rng());
        }
    return b;
}

} // namespace

TEST(PreparedOver, EqualsGammaOverRow)
{
    std::mt19937 rng(23);
    for (int round = 0; round < 200; ++round) {
        const int n = 1 + int(rng() % 70);
        std::vector<Pixel> s(static_cast<size_t>(n)), d(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const uint8_t alphas[] = {0, 1, 254, 255, uint8_t(rng())};
            s[size_t(i)] = Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), alphas[rng() % 5]);
            // Mostly opaque destinations, now and then a translucent or a transparent one.
            const uint32_t k = rng() % 16;
            d[size_t(i)] = Pixel(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), k == 0 ? 0 : k == 1 ? uint8_t(rng()) : 255);
        }
        std::vector<PreparedPixel> p(static_cast<size_t>(n));
        prepareOver(p.data(), s.data(), n);
        std::vector<Pixel> want = d, got = d;
        GammaOverRow(want.data(), s.data(), n, 255);
        preparedOverRow(got.data(), s.data(), p.data(), n);
        ASSERT_EQ(got, want) << "round " << round;
    }
}

TEST(DragCompose, DrawsAsTheRangesAndTheLayerOneOverTheOther)
{
    LayeredBitmap s(180, 120);
    s.addLayer(test::photoLike(180, 120, 1));
    s.addLayer(test::photoLike(100, 70, 2, 140), {30, 20});
    s.addLayer(stripes(70, 50, 3), {40, 30}); // the dragged layer
    s.addLayer(Bitmap(90, 30, Pixel(200, 30, 60)), {10, 70}); // opaque runs above
    s.addLayer(stripes(150, 60, 4), {-20, 10});
    s.addLayer(test::photoLike(40, 40, 5, 90), {150, 90}, 200);
    s.freezeAround(2);
    ASSERT_EQ(s.frozenRangeCount(), 2);
    ASSERT_TRUE(s.ranges()[1].runs); // drawn run by run
    LayeredBitmap fresh = s;
    fresh.releaseRanges();
    const Bitmap below = FlattenStack(fresh, QRect(), 0, 1), above = FlattenStack(fresh, QRect(), 3, 5);

    struct Case {
        QPoint at;      // the dragged layer's place
        QPoint origin;  // where the stack is drawn
        QRect clip;     // null: all of it
        Pixel ground;   // the target before
        int opacity;
        BlendOperation op;
    };
    const Case cases[] = {
        {{40, 30}, {0, 0}, {}, grey(60), 255, BlendOperation::Normal},
        {{-30, -20}, {0, 0}, {}, grey(60), 255, BlendOperation::Normal},
        {{150, 100}, {5, -7}, {}, grey(200), 255, BlendOperation::Normal},
        {{60, 40}, {0, 0}, QRect(50, 35, 80, 60), grey(60), 255, BlendOperation::Normal},
        {{61, 41}, {0, 0}, QRect(0, 0, 180, 120), grey(90, 100), 255, BlendOperation::Normal}, // translucent ground
        {{20, 50}, {-3, 4}, {}, grey(60), 150, BlendOperation::Normal},
        {{25, 45}, {0, 0}, {}, grey(60), 255, BlendOperation::LinearBlend},
    };
    // The range above is laid run by run with prepared values, or row by
    // row where the row routine is faster (AVX-512).
    const SimdLevel saved = simdLevel();
    for (SimdLevel level : {SimdLevel::Scalar, SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (setSimdLevel(level) != level)
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << simdLevelName(level) << " " << c.at.x() << "," << c.at.y()
                                            << " opacity " << c.opacity);
            s.setLayerOffset(2, c.at);
            s.setLayerOpacity(2, c.opacity);
            s.setBlendOperation(2, c.op);
            ASSERT_EQ(s.frozenRangeCount(), 2);
            // Nothing outside the stack is drawn.
            const QRect clip = (c.clip.isNull() ? QRect(0, 0, 180, 120) : c.clip) & QRect(c.origin, s.size());
            Bitmap want(180, 120, c.ground);
            layOver(want, below, c.origin, clip);
            layOver(want, s.layerBitmap(2), c.origin + c.at, clip, c.opacity, c.op == BlendOperation::LinearBlend);
            layOver(want, above, c.origin, clip);
            Bitmap got(180, 120, c.ground);
            DrawStack(s, got, c.origin.x(), c.origin.y(), c.clip);
            EXPECT_EQ(got, want);
        }
    }
    setSimdLevel(saved);

    // The dragged layer hidden: the ranges alone.
    s.setLayerVisible(2, false);
    Bitmap want(180, 120, grey(60));
    layOver(want, below, {}, want.rect());
    layOver(want, above, {}, want.rect());
    Bitmap got(180, 120, grey(60));
    DrawStack(s, got, 0, 0);
    EXPECT_EQ(got, want);
}
