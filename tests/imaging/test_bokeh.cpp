#include "imaging/bokeh.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace corvane;

namespace {

BokehShapeSettings oneShape(uint32_t fill, int size)
{
    BokehShapeSettings s;
    s.count = 1;
    s.minSize = s.maxSize = size;
    s.fillColor = fill;
    s.outlineColor = 0x00FF00;
    s.outlineWidth = 0;
    s.minAlpha = s.maxAlpha = 255;
    return s;
}

int coveredPixels(const Bitmap& b)
{
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            n += b.pixel(x, y).a > 0;
    return n;
}

// The area the shapes cover, antialiased pixels counted by their alpha.
double coveredArea(const Bitmap& b)
{
    double n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            n += b.pixel(x, y).a / 255.0;
    return n;
}

// A seed whose single shape lands at least `margin` pixels inside a size x size picture.
uint64_t seedInside(const BokehShapeSettings& s, int size, int margin)
{
    for (uint64_t seed = 1;; ++seed) {
        RandomGenerator r(seed);
        std::vector<BokehShapeDraw> d;
        ScatterBokeh(size, size, s, r, &d);
        if (d[0].x >= margin && d[0].y >= margin && d[0].x < size - margin && d[0].y < size - margin)
            return seed;
    }
}

} // namespace

TEST(Bokeh, RandomRanges)
{
    RandomGenerator r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.inRange(12, 5); // bounds in either order: [5, 12)
        ASSERT_GE(v, 5);
        ASSERT_LT(v, 12);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(r.inRange(30, 30), 30);
    for (int i = 0; i < 1000; ++i)
        ASSERT_LE(r.color(), 16777214u);

    RandomGenerator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 20; ++i) {
        const uint32_t va = a.next();
        EXPECT_EQ(va, b.next());
        differs |= va != c.next();
    }
    EXPECT_TRUE(differs);
}

// The values of each shape come from the generator in a fixed order: size,
// x, y, random outline colour, random fill colour, fill alpha, outline alpha.
TEST(Bokeh, OrderOfDraws)
{
    BokehShapeSettings s;
    s.count = 5;
    s.minSize = 10;
    s.maxSize = 40;
    s.randomOutline = s.randomFill = true;
    s.minAlpha = 50;
    s.maxAlpha = 100;
    RandomGenerator gen(99), replay(99);
    std::vector<BokehShapeDraw> draws;
    ScatterBokeh(300, 200, s, gen, &draws);
    ASSERT_EQ(draws.size(), 5u);
    for (const BokehShapeDraw& d : draws) {
        EXPECT_EQ(d.size, 10 + replay.below(30));
        EXPECT_EQ(d.x, replay.below(300));
        EXPECT_EQ(d.y, replay.below(200));
        EXPECT_EQ(d.outlineColor, uint32_t(replay.below(16777215)));
        EXPECT_EQ(d.fillColor, uint32_t(replay.below(16777215)));
        EXPECT_EQ(d.fillAlpha, 50 + replay.below(50));
        EXPECT_EQ(d.outlineAlpha, 50 + replay.below(50));
    }
    // Without random colours no colour is drawn: the next shape starts earlier.
    s.randomOutline = s.randomFill = false;
    RandomGenerator gen2(5), replay2(5);
    ScatterBokeh(300, 200, s, gen2, &draws);
    for (const BokehShapeDraw& d : draws) {
        EXPECT_EQ(d.size, 10 + replay2.below(30));
        replay2.below(300), replay2.below(200);
        EXPECT_EQ(d.fillColor, 0xFFFFFFu);
        EXPECT_EQ(d.fillAlpha, 50 + replay2.below(50));
        EXPECT_EQ(d.outlineAlpha, 50 + replay2.below(50));
    }
}

TEST(Bokeh, SizeAndAlphaRanges)
{
    struct Case {
        int minSize, maxSize, minAlpha, maxAlpha;
        int sizeLo, sizeHi, alphaLo, alphaHi; // inclusive expectations
    };
    const Case cases[] = {
        {30, 30, 128, 255, 30, 30, 128, 254}, // equal sizes: every shape that size; alpha never reaches the maximum
        {150, 30, 255, 255, 30, 149, 255, 255}, // bounds in either order; equal alphas: that alpha
        {1, 300, 0, 1, 1, 299, 0, 0},
    };
    for (const Case& c : cases) {
        BokehShapeSettings s;
        s.count = 1000;
        s.minSize = c.minSize;
        s.maxSize = c.maxSize;
        s.minAlpha = c.minAlpha;
        s.maxAlpha = c.maxAlpha;
        s.blurRadius = 0;
        RandomGenerator r(1);
        std::vector<BokehShapeDraw> draws;
        ScatterBokeh(64, 32, s, r, &draws);
        int sMin = 1000, sMax = -1, aMin = 1000, aMax = -1;
        for (const BokehShapeDraw& d : draws) {
            sMin = std::min(sMin, d.size), sMax = std::max(sMax, d.size);
            aMin = std::min({aMin, d.fillAlpha, d.outlineAlpha});
            aMax = std::max({aMax, d.fillAlpha, d.outlineAlpha});
            ASSERT_GE(d.x, 0);
            ASSERT_LT(d.x, 64);
            ASSERT_GE(d.y, 0);
            ASSERT_LT(d.y, 32);
        }
        EXPECT_EQ(sMin, c.sizeLo) << c.minSize << ".." << c.maxSize;
        EXPECT_EQ(sMax, c.sizeHi) << c.minSize << ".." << c.maxSize;
        EXPECT_EQ(aMin, c.alphaLo) << c.minAlpha << ".." << c.maxAlpha;
        EXPECT_EQ(aMax, c.alphaHi) << c.minAlpha << ".." << c.maxAlpha;
    }
}

TEST(Bokeh, CircleFillAndOutline)
{
    BokehShapeSettings s = oneShape(0x0000FF, 20); // red fill, green outline
    const uint64_t seed = seedInside(s, 200, 30);
    std::vector<BokehShapeDraw> d;
    RandomGenerator r(seed);
    Bitmap b = ScatterBokeh(200, 200, s, r, &d);
    const int cx = d[0].x, cy = d[0].y;
    // Width 0: no outline anywhere, only the red fill: a disc of radius 20
    // about (x, y), about pi * 400 pixels.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if (b.pixel(x, y).a > 0) {
                ASSERT_TRUE(b.pixel(x, y).r == 255 && b.pixel(x, y).g == 0) << x << "," << y << b.pixel(x, y);
            }
    EXPECT_NEAR(coveredArea(b), 3.14159 * 20 * 20, 10);
    EXPECT_EQ(b.pixel(cx, cy), Pixel(255, 0, 0, 255));

    // A 4-pixel outline is stroked over the edge in its own colour.
    s.outlineWidth = 4;
    RandomGenerator r2(seed);
    b = ScatterBokeh(200, 200, s, r2);
    for (auto [dx, dy] : {std::pair{20, 0}, std::pair{-21, 0}, std::pair{0, 20}, std::pair{0, -21}}) {
        const Pixel p = b.pixel(cx + dx, cy + dy);
        EXPECT_EQ(p.g, 255) << dx << "," << dy << p;
        EXPECT_EQ(p.r, 0) << dx << "," << dy << p;
    }
    EXPECT_EQ(b.pixel(cx, cy), Pixel(255, 0, 0, 255));
    EXPECT_NEAR(coveredArea(b), 3.14159 * 22 * 22, 25); // the pen reaches 2 pixels out
}

TEST(Bokeh, SquaresTurnAboutTheirCentre)
{
    BokehShapeSettings s = oneShape(0xFFFFFF, 40);
    s.shape = BokehShape::Squares;
    const uint64_t seed = seedInside(s, 200, 60);
    std::vector<BokehShapeDraw> d;
    RandomGenerator a(seed);
    const Bitmap straight = ScatterBokeh(200, 200, s, a, &d);
    s.angle = 45;
    RandomGenerator b(seed);
    const Bitmap turned = ScatterBokeh(200, 200, s, b);
    const int x = d[0].x, y = d[0].y;
    // Straight: the corner pixel inside, the square's own area covered exactly.
    EXPECT_EQ(straight.pixel(x + 1, y + 1).a, 255);
    EXPECT_EQ(straight.pixel(x - 1, y + 20).a, 0);
    EXPECT_NEAR(coveredArea(straight), 1600, 2);
    // Turned by 45 degrees: the corner is cut off, the diamond's tips stick out.
    EXPECT_EQ(turned.pixel(x + 1, y + 1).a, 0);
    EXPECT_EQ(turned.pixel(x + 20, y + 20).a, 255);
    EXPECT_GT(turned.pixel(x - 6, y + 20).a, 0);
    EXPECT_NEAR(coveredArea(turned), 1600, 10);
}

TEST(Bokeh, BlurSoftensEdges)
{
    BokehShapeSettings s = oneShape(0xFFFFFF, 30);
    const uint64_t seed = seedInside(s, 300, 50);
    std::vector<BokehShapeDraw> d;
    RandomGenerator a(seed);
    const Bitmap hard = ScatterBokeh(300, 300, s, a, &d);
    s.blurRadius = 10;
    RandomGenerator b(seed);
    const Bitmap soft = ScatterBokeh(300, 300, s, b);
    const int x = d[0].x, y = d[0].y;
    // Hard antialiased edge: full inside, nothing two pixels outside.
    EXPECT_EQ(hard.pixel(x + 27, y).a, 255);
    EXPECT_EQ(hard.pixel(x + 32, y).a, 0);
    // Blurred: the edge spreads both ways; the centre stays full and white.
    EXPECT_LT(soft.pixel(x + 27, y).a, 255);
    EXPECT_GT(soft.pixel(x + 32, y).a, 0);
    EXPECT_EQ(soft.pixel(x, y).a, 255);
    EXPECT_EQ(soft.pixel(x + 32, y).r, 255);
}

TEST(Bokeh, ThousandLargeSquaresCoverThePicture)
{
    BokehShapeSettings s;
    s.shape = BokehShape::Squares;
    s.count = 1000;
    s.minSize = s.maxSize = 300;
    RandomGenerator r(2);
    const Bitmap b = ScatterBokeh(520, 260, s, r);
    EXPECT_GT(coveredPixels(b), 520 * 260 * 99 / 100);
}

TEST(Bokeh, FixedSeedRepeatsThePicture)
{
    BokehShapeSettings s;
    s.count = 40;
    s.minSize = 5;
    s.maxSize = 60;
    s.randomFill = s.randomOutline = true;
    s.blurRadius = 4;
    RandomGenerator a(1234), b(1234), c(1235);
    const Bitmap first = ScatterBokeh(520, 260, s, a);
    EXPECT_EQ(first, ScatterBokeh(520, 260, s, b));
    EXPECT_NE(first, ScatterBokeh(520, 260, s, c));

    RandomGenerator w1(77), w2(77), w3(78);
    const Bitmap white = WhiteBokeh(w1, QSize(520, 260));
    ASSERT_EQ(white.size(), QSize(520, 260));
    EXPECT_EQ(white, WhiteBokeh(w2, QSize(520, 260)));
    EXPECT_NE(white, WhiteBokeh(w3, QSize(520, 260)));
}

// The ready-made bokeh is all in one colour: white, or the generator's first draw.
TEST(Bokeh, ReadyMadeColours)
{
    RandomGenerator w(5);
    const Bitmap white = WhiteBokeh(w, QSize(520, 260));
    RandomGenerator c(6), first(6);
    const Bitmap color = RandomColorBokeh(c, QSize(520, 260));
    const Pixel expected = Pixel::fromColorRef(first.color());
    int seen = 0;
    for (int y = 0; y < 260; ++y) {
        for (int x = 0; x < 520; ++x) {
            const Pixel pw = white.pixel(x, y), pc = color.pixel(x, y);
            if (pw.a > 8) {
                ASSERT_TRUE(pw.r >= 254 && pw.g >= 254 && pw.b >= 254) << x << "," << y << pw;
            }
            if (pc.a > 100) { // fainter pixels lose colour precision to antialiasing
                ++seen;
                ASSERT_NEAR(pc.r, expected.r, 2) << x << "," << y;
                ASSERT_NEAR(pc.g, expected.g, 2) << x << "," << y;
                ASSERT_NEAR(pc.b, expected.b, 2) << x << "," << y;
            }
        }
    }
    EXPECT_GT(seen, 520 * 260 / 20);
}

// On a larger page's header the ready-made bokeh looks as on the classic one:
// about the same share of the header covered, and discs as large relative to
// its height (not the classic's few small discs, nor a header drowned in them).
TEST(Bokeh, ReadyMadeBokehKeepsItsLookOnLargerHeaders)
{
    const auto look = [](QSize size) {
        double cover = 0;
        int largest = 0;
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            RandomGenerator r(seed);
            const Bitmap b = WhiteBokeh(r, size);
            double sum = 0;
            for (int y = 0; y < b.height(); ++y) {
                int run = 0;
                for (int x = 0; x < b.width(); ++x) {
                    sum += b.pixel(x, y).a;
                    run = b.pixel(x, y).a > 60 ? run + 1 : 0;
                    largest = std::max(largest, run);
                }
            }
            cover += sum / (255.0 * b.width() * b.height()) / 4;
        }
        return std::pair{cover, double(largest) / size.height()};
    };
    const auto [classicCover, classicRun] = look(QSize(520, 260));
    for (const QSize size : {QSize(1500, 500), QSize(1584, 396)}) {
        const auto [cover, run] = look(size);
        EXPECT_NEAR(cover, classicCover, classicCover * 0.35) << size.width();
        EXPECT_GT(run, classicRun * 0.5) << size.width();
    }
}
