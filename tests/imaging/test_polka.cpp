#include "imaging/polka.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const Pixel kPurple(178, 0, 255);     // #B200FF
const Pixel kDarkPurple(87, 0, 127);  // #57007F

bool sameColor(Pixel a, Pixel b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

} // namespace

TEST(Polka, StripSize)
{
    struct Case {
        int size, spacing, colors, width, height;
    };
    // width 2(s + p)N, height 2(s + p)
    const Case cases[] = {{25, 0, 2, 100, 50}, {4, 40, 1, 88, 88}, {10, 5, 3, 90, 30}, {50, 40, 2, 360, 180}};
    for (const Case& c : cases) {
        const Bitmap strip = PolkaRowStrip(std::vector<Pixel>(size_t(c.colors), kPurple), c.size, c.spacing);
        EXPECT_EQ(strip.width(), c.width) << c.size << "/" << c.spacing << "/" << c.colors;
        EXPECT_EQ(strip.height(), c.height) << c.size << "/" << c.spacing << "/" << c.colors;
    }
}

// Default settings: dots of diameter 50 touching, colours repeating every 100
// pixels across and every 50 down, right and bottom edges cutting dots.
TEST(Polka, DefaultPatternGeometryAndColours)
{
    const Bitmap pat = PolkaPattern({kPurple, kDarkPurple}, 25, 0, 520, 260);
    ASSERT_EQ(pat.size(), QSize(520, 260));
    struct Case {
        int x, y;
        Pixel color; // alpha 0: transparent expected
    };
    const Case cases[] = {
        {24, 24, kPurple},       {25, 25, kPurple},      {75, 25, kDarkPurple}, {125, 25, kPurple},
        {175, 75, kDarkPurple},  {25, 225, kPurple},     {475, 225, kDarkPurple},
        {48, 25, kPurple},       {51, 25, kDarkPurple},  // neighbours touch
        {519, 25, kPurple},      {25, 259, kPurple},     // edges cut the sixth dots
        {0, 0, Pixel::transparent()}, {50, 0, Pixel::transparent()}, {99, 49, Pixel::transparent()},
        {510, 0, Pixel::transparent()},
    };
    for (const Case& c : cases) {
        const Pixel p = pat.pixel(c.x, c.y);
        if (c.color.a == 0) {
            EXPECT_EQ(p.a, 0) << c.x << "," << c.y << " " << p;
        } else {
            EXPECT_TRUE(sameColor(p, c.color)) << c.x << "," << c.y << " " << p;
            EXPECT_EQ(p.a, 255) << c.x << "," << c.y;
        }
    }
    // The two pixels where neighbouring dots meet are almost fully covered.
    EXPECT_GE(pat.pixel(49, 25).a, 240);
    EXPECT_GE(pat.pixel(50, 25).a, 240);
    // Every column of dots has one colour, every row repeats the sequence.
    for (int y = 0; y < 260; ++y)
        for (int x = 0; x < 520; ++x)
            ASSERT_EQ(pat.pixel(x, y), pat.pixel(x % 100, y % 50)) << x << "," << y;
}

// Small dots far apart: one dot of diameter 8 per 88 x 88 cell, centred at (44, 44) of the cell.
TEST(Polka, SmallDotsWideSpacing)
{
    const Pixel c(16, 128, 240);
    const Bitmap pat = PolkaPattern({c}, 4, 40, 520, 260);
    for (int cy = 0; cy < 3; ++cy) {
        for (int cx = 0; cx < 5; ++cx) {
            const int x0 = cx * 88, y0 = cy * 88;
            if (x0 + 88 > 520 || y0 + 88 > 260)
                continue;
            int covered = 0;
            QRect box;
            for (int y = y0; y < y0 + 88; ++y)
                for (int x = x0; x < x0 + 88; ++x)
                    if (pat.pixel(x, y).a > 0) {
                        ++covered;
                        box |= QRect(x - x0, y - y0, 1, 1);
                        EXPECT_TRUE(sameColor(pat.pixel(x, y), c)) << x << "," << y;
                    }
            EXPECT_EQ(box, QRect(40, 40, 8, 8)) << cx << "," << cy;
            EXPECT_NEAR(covered, 52, 8); // about pi * 4^2 plus the antialiased rim
            EXPECT_EQ(pat.pixel(x0 + 44, y0 + 44).a, 255);
        }
    }
}

TEST(Polka, DotAlphaAndEmptyList)
{
    const Bitmap half = PolkaPattern({Pixel(255, 0, 0, 128)}, 10, 2, 520, 260);
    EXPECT_EQ(half.pixel(12, 12), Pixel(255, 0, 0, 128)); // the colour's own alpha is kept

    const Bitmap none = PolkaPattern({}, 25, 0, 520, 260);
    ASSERT_EQ(none.size(), QSize(520, 260));
    for (int y = 0; y < 260; y += 13)
        for (int x = 0; x < 520; x += 13)
            ASSERT_EQ(none.pixel(x, y), Pixel::transparent());
}
