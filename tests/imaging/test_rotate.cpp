/*
 * Checks rotation of bitmaps by any angle in degrees. It covers the size of the bounding box,
 * exact results for quarter and half turns, and transparent corners, soft edges and unchanged
 * colours on a general turn. Sources are built in place or taken from test::photoLike, then
 * compared as whole bitmaps or at chosen pixels.
 */
#include "imaging/rotate.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

// Sizes round up. At 30 degrees, 100x50 needs 100cos30 + 50sin30 = 111.6 across and 100sin30 +
// 50cos30 = 93.3 down, so the result is 112x94. A 1x1 pixel at 45 degrees needs 1.41, giving 2x2.
TEST(Rotate, BoundingBoxGrows)
{
    struct Case {
        int w, h;
        double angle;
        QSize size;
    } cases[] = {
        {100, 50, 0, {100, 50}},   {100, 50, 90, {50, 100}},  {100, 50, -90, {50, 100}},
        {100, 50, 180, {100, 50}}, {100, 50, 360, {100, 50}}, {100, 100, 45, {142, 142}}, // 100 sqrt 2 = 141.4
        {100, 50, 30, {112, 94}},  // 86.6 + 25, 50 + 43.3
        {1, 1, 45, {2, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RotatedSize(c.w, c.h, c.angle), c.size) << c.angle;
        EXPECT_EQ(RotateBitmap(Bitmap(c.w, c.h, Pixel(1, 2, 3)), c.angle).size(), c.size) << c.angle;
    }
}

TEST(Rotate, QuarterTurnsAreExactAndClockwise)
{
    const Bitmap src = test::photoLike(7, 4, 2);
    EXPECT_EQ(RotateBitmap(src, 0), src);
    EXPECT_EQ(RotateBitmap(src, 90), src.rotatedClockwise());
    EXPECT_EQ(RotateBitmap(src, -270), src.rotatedClockwise());
    EXPECT_EQ(RotateBitmap(src, 270), src.rotatedCounterClockwise());
    const Bitmap half = RotateBitmap(src, 180);
    // A half turn of the 7x4 source brings its last pixel (6, 3) to the origin.
    EXPECT_EQ(half.pixel(0, 0), src.pixel(6, 3));
    // Just short of a quarter turn a mark near the top left lands near the top
    // right, where the clockwise quarter turn puts it, at (7, 2).
    Bitmap marked(20, 10, Pixel(0, 0, 255));
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x)
            marked.setPixel(x, y, Pixel(255, 0, 0));
    // The quarter turn maps (x, y) of the 20x10 picture to (9 - y, x), so the mark's centre (2, 2)
    // goes to (7, 2). At 89 degrees the box is one column wider, so either of two neighbouring
    // columns may hold the mark.
    const Bitmap r = RotateBitmap(marked, 89);
    EXPECT_GT(std::max(r.pixel(7, 2).r, r.pixel(8, 2).r), 200);
}

TEST(Rotate, EdgesAreSoftCornersTransparentColoursKept)
{
    const Bitmap src(60, 40, Pixel(200, 40, 10));
    const Bitmap r = RotateBitmap(src, 30);
    EXPECT_EQ(r.pixel(0, 0), Pixel::transparent());
    EXPECT_EQ(r.pixel(r.width() - 1, r.height() - 1), Pixel::transparent());
    EXPECT_EQ(r.pixel(r.width() / 2, r.height() / 2), Pixel(200, 40, 10));
    int soft = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x) {
            const Pixel p = r.pixel(x, y);
            if (p.a == 0)
                continue;
            soft += p.a < 255;
            ASSERT_EQ(p, Pixel(200, 40, 10, p.a)) << x << "," << y; // no dark fringe
        }
    EXPECT_GT(soft, 100);
    EXPECT_TRUE(RotateBitmap(Bitmap(), 33).isEmpty());
}
