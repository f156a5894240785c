/*
 * Renders gradients and checks their pixels, both for single gradients chosen by style (optionally
 * with a sine wave) and for two-part gradients drawn into a rectangle of an existing bitmap.
 * Pixels are compared with fixed samples and with geometric properties such as uniform columns and
 * equal rings. FastPathsMatchThePerPixelFormula also compares every pixel with a per-shape model
 * fed through MixGradientColor.
 */
#include "imaging/gradient.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;

namespace {

// Packs red into bits 0–7, green into bits 8–15 and blue into bits 16–23, so rgb(255, 255, 255) is
// 0xFFFFFF.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

GradientSettings blackToWhite(int style, bool sinus = false)
{
    return GradientSettings{style, rgb(0, 0, 0), rgb(255, 255, 255), sinus};
}

bool uniform(const Bitmap& b, Pixel p)
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != p)
                return false;
    return true;
}

} // namespace

TEST(Gradient, VerticalBlackToWhiteMixesInLinearLight)
{
    const Bitmap b = RenderGradient(150, 150, blackToWhite(0));
    ASSERT_EQ(b.size(), QSize(150, 150));
    // Style 0 grades along x over the full width, so column x sits at t = x/150; halfway, column
    // 75 reads 170, not the 127 or 128 a plain average would give.
    struct { int x, grey; } cols[] = {{0, 0}, {1, 13}, {37, 112}, {75, 170}, {112, 215}, {149, 254}};
    for (auto c : cols) {
        EXPECT_EQ(b.pixel(c.x, 0), Pixel(c.grey, c.grey, c.grey)) << "column " << c.x;
        EXPECT_EQ(b.pixel(c.x, 149), b.pixel(c.x, 0)) << "column " << c.x << " is one colour";
    }
    // The end colour would sit at x = 150, one past the last column, so column 149 stops at t =
    // 149/150 and reads 254.
    for (int x = 0; x < 150; ++x)
        EXPECT_NE(b.pixel(x, 10).r, 255) << "no column is pure white";
    // Quarter, half, three quarters of a longer run read 113, 170, 215.
    const Bitmap w = RenderGradient(400, 1, blackToWhite(0));
    // On 400 columns, 100, 200 and 300 are exactly a quarter, a half and three quarters, which 150
    // columns cannot hit.
    EXPECT_EQ(w.pixel(100, 0).r, 113);
    EXPECT_EQ(w.pixel(200, 0).r, 170);
    EXPECT_EQ(w.pixel(300, 0).r, 215);
}

TEST(Gradient, RadialHasStartAtCentreAndEndAtCorner)
{
    const Bitmap b = RenderGradient(150, 150, blackToWhite(3));
    EXPECT_EQ(b.pixel(75, 75), Pixel(0, 0, 0));
    // Style 3 measures distance from (75, 75) with the corner (0, 0) as its end, so (0, 0) is at t
    // = 1 and fully white, while (149, 149) lies at hypot(74, 74) and reads 253.
    EXPECT_EQ(b.pixel(0, 0), Pixel(255, 255, 255));
    EXPECT_EQ(b.pixel(149, 149), Pixel(253, 253, 253));
    // Rings: points at the same distance from the centre share a colour.
    EXPECT_EQ(b.pixel(75 - 30, 75), b.pixel(75 + 30, 75));
    EXPECT_EQ(b.pixel(75, 75 - 30), b.pixel(75, 75 + 30));
    EXPECT_EQ(b.pixel(75 - 30, 75), b.pixel(75, 75 + 30));
}

// One sample per style pins down each style's shape and its two points.
TEST(Gradient, EveryStyleOnItsOwnGeometry)
{
    const uint32_t s = rgb(34, 63, 212), e = rgb(53, 188, 169);
    struct Case {
        int style, x, y;
        Pixel expected;
    } cases[] = {
        {1, 40, 60, Pixel(42, 124, 196)},  // Horizontal: top to bottom
        {2, 30, 70, Pixel(41, 116, 198)},  // Diagonal
        {4, 40, 60, Pixel(44, 134, 192)},  // Radial Top Left
        {5, 40, 60, Pixel(50, 172, 177)},  // Radial Top Right
        {6, 40, 60, Pixel(43, 126, 195)},  // Radial Top Center
        {7, 40, 60, Pixel(47, 154, 185)},  // Radial Bottom Left
        {8, 40, 60, Pixel(47, 155, 184)},  // Radial Bottom Right
        {10, 10, 40, Pixel(47, 155, 184)}, // Cross
        {11, 10, 40, Pixel(51, 175, 175)}, // Diagonal Crossed
        {12, 20, 100, Pixel(41, 116, 198)}, // Center Line
        {13, 100, 20, Pixel(41, 116, 198)}, // Vertical Line
    };
    for (const Case& c : cases) {
        const Bitmap b = RenderGradient(150, 150, GradientSettings{c.style, s, e, false});
        EXPECT_EQ(b.pixel(c.x, c.y), c.expected) << gradientStyleCaptions()[c.style].toStdString();
    }
    // Style 9 is checked on a picture twice as wide as it is high rather than on the square used
    // above; its bottom row must still be opaque.
    const Bitmap rbc = RenderGradient(520, 260, GradientSettings{9, s, e, false});
    EXPECT_EQ(rbc.pixel(100, 50), Pixel(48, 160, 182));
    EXPECT_EQ(rbc.pixel(300, 200), Pixel(38, 96, 204));
    EXPECT_EQ(rbc.pixel(260, 259).a, 255);
}

TEST(Gradient, SineWaveOscillatesAlongTheDistance)
{
    const Bitmap b = RenderGradient(150, 150, blackToWhite(0, true));
    // With the wave, d/L is one full period: k starts at the midpoint 32768 (grey 170), peaks near
    // column 37, returns to 32768 at column 75 and dips almost to 0 at column 112.
    struct { int x, grey; } cols[] = {{0, 170}, {1, 174}, {37, 255}, {75, 170}, {112, 1}, {149, 165}};
    for (auto c : cols)
        EXPECT_EQ(b.pixel(c.x, 5).r, c.grey) << "column " << c.x;
    // Beyond o2 the wave goes on instead of stopping at the end colour.
    const Bitmap d = RenderGradient(150, 150, GradientSettings{2, rgb(34, 63, 212), rgb(53, 188, 169), true});
    // Same style, colours and point as the Diagonal case above, which read (41, 116, 198) without
    // the wave.
    EXPECT_EQ(d.pixel(30, 70), Pixel(52, 182, 172));
}

TEST(Gradient, EqualColoursAndBadStylesAndTinyPictures)
{
    const uint32_t c = rgb(10, 200, 30);
    // Equal start and end colours give that colour at every t, with or without the wave.
    EXPECT_TRUE(uniform(RenderGradient(60, 40, GradientSettings{1, c, c, false}), Pixel(10, 200, 30)));
    EXPECT_TRUE(uniform(RenderGradient(60, 40, GradientSettings{3, c, c, true}), Pixel(10, 200, 30)));
    // Only the low 24 bits of a colour count.
    EXPECT_TRUE(uniform(RenderGradient(8, 8, GradientSettings{1, 0xFF000000u | c, c, false}), Pixel(10, 200, 30)));

    // Styles outside the known range still give a bitmap of the requested size, left wholly
    // transparent.
    for (int style : {-1, 14, 1000}) {
        const Bitmap b = RenderGradient(30, 20, blackToWhite(style));
        ASSERT_EQ(b.size(), QSize(30, 20));
        EXPECT_TRUE(uniform(b, Pixel::transparent())) << style;
    }
    EXPECT_TRUE(RenderGradient(0, 10, blackToWhite(0)).isEmpty());
    // One pixel: the two points of the centred styles coincide; still opaque and defined.
    for (int style = 0; style < kGradientStyleCount; ++style)
        EXPECT_EQ(RenderGradient(1, 1, blackToWhite(style)).pixel(0, 0).a, 255) << style;
}

// The renderer copies rows and splits them over threads; every pixel must
// still be what the per-pixel formula gives.
TEST(Gradient, FastPathsMatchThePerPixelFormula)
{
    // Maps a phase w in 0..65536 to (sin(2πw/65536) + 1) · 32768, so half(0) = 32768 and
    // half(16384) = 65536.
    const auto half = [](long w) { return std::lrint((std::sin(2 * M_PI * w / 65536) + 1) * 32768); };
    // Small pictures, one large enough for the colour table, and header
    // sizes where tilted styles copy rows from colour lines and radial
    // styles fill rings; colours far apart and close together.
    struct Case {
        QSize size;
        Pixel s, e;
    } cases[] = {{{37, 301}, {200, 10, 90}, {5, 250, 60}},
                 {{613, 449}, {200, 10, 90}, {5, 250, 60}},
                 {{300, 100}, {200, 10, 90}, {5, 250, 60}},
                 {{300, 100}, {34, 63, 212}, {53, 188, 169}},
                 {{1500, 500}, {34, 63, 212}, {53, 188, 169}}};
    for (const Case& cs : cases) {
        const int W = cs.size.width(), H = cs.size.height();
        const Pixel s = cs.s, e = cs.e;
        // Each style is modelled as a shape measured from (x1, y1) toward (x2, y2); the points
        // depend on W and H, and W / 2 truncates as integer division.
        struct Style {
            int style;
            char shape; // l linear, r reflected, d diamond, c circle
            double x1, y1, x2, y2;
        } styles[] = {{0, 'l', 0, 0, W, 0},           {1, 'l', 0, 0, 0, H},          {3, 'c', W / 2, H / 2, 0, 0},
                      {8, 'c', W, H, 0, 0},           {10, 'd', W / 2, H / 2, 0, 0}, {11, 'd', W / 2, H / 2, W / 2, 0},
                      {12, 'r', W / 2, H / 2, W / 2, 0}, {13, 'r', W / 2, 0, 0, 0}, {2, 'r', W / 2, H / 2, 0, 0},
                      {5, 'c', W, 0, 0, 0}};
        for (bool sinus : {false, true}) {
            for (const Style& st : styles) {
                const Bitmap b = RenderGradient(W, H, GradientSettings{st.style, s.colorRef(), e.colorRef(), sinus});
                const double L = std::hypot(st.x2 - st.x1, st.y2 - st.y1);
                const double ux = (st.x2 - st.x1) / L, uy = (st.y2 - st.y1) / L;
                int bad = 0;
                for (int y = 0; y < H; ++y) {
                    for (int x = 0; x < W; ++x) {
                        const double px = x - st.x1, py = y - st.y1;
                        // a is the distance along the unit vector (ux, uy) and c the distance
                        // across it. Linear uses a, reflected uses |a|, diamond uses the larger of
                        // |a| and |c|, and circle uses the straight distance to (x1, y1).
                        const double a = px * ux + py * uy, c = px * uy - py * ux;
                        const double d = st.shape == 'l'   ? a
                                         : st.shape == 'r' ? std::fabs(a)
                                         : st.shape == 'd' ? std::max(std::fabs(a), std::fabs(c))
                                                           : std::hypot(px, py);
                        long k;
                        if (sinus) {
                            // The phase is a 16-bit fraction of L that wraps, so points past the
                            // end start a new period instead of clamping; for v = 49152, k = 65536
                            // − half(16384) = 0, the start colour.
                            const long v = std::lrint(d * 65536 / L) & 0xFFFF;
                            k = v < 32768 ? half(v) : 65536 - half(v - 32768);
                        } else {
                            const double t = d / L;
                            // Without the wave, t clamps to 0..1 and k to 0..65536, where 65536
                            // gives the end colour exactly.
                            k = t <= 0 ? 0 : t >= 1 ? 65536 : std::lrint(t * 65536);
                        }
                        if (b.pixel(x, y) != MixGradientColor(s, e, uint32_t(k)))
                            ++bad;
                    }
                }
                EXPECT_EQ(bad, 0) << "style " << st.style << (sinus ? " with sine wave" : "") << " on " << W << "x"
                                  << H;
            }
        }
    }
}

TEST(DoubleGradient, SplitRowsAndEndPercentages)
{
    DoubleGradientSettings s; // the dialog's defaults: 0.72, everything vertical
    const Pixel gs1 = Pixel::fromColorRef(s.GS1), gs2 = Pixel::fromColorRef(s.GS2);

    Bitmap b(520, 300, Pixel(9, 9, 9));
    RenderDoubleGradient(b, QRect(0, 0, 520, 300), s);
    EXPECT_EQ(b.pixel(0, 0), gs1);
    // With Percent 0.72 the split falls at 0.72 × 300 = 216: row 215 is the first part's last row,
    // and row 216 starts the second part at GS2.
    EXPECT_EQ(b.pixel(519, 100), Pixel(81, 89, 223));
    EXPECT_EQ(b.pixel(7, 215), Pixel(128, 5, 255));
    EXPECT_EQ(b.pixel(7, 216), gs2);
    EXPECT_EQ(b.pixel(7, 299), Pixel(5, 127, 254));

    // Percent 0 leaves no first part, so row 0 already shows GS2.
    s.Percent = 0;
    RenderDoubleGradient(b, QRect(0, 0, 520, 300), s);
    EXPECT_EQ(b.pixel(3, 0), gs2);
    EXPECT_EQ(b.pixel(3, 299), Pixel(2, 128, 255));

    s.Percent = 1;
    RenderDoubleGradient(b, QRect(0, 0, 520, 300), s);
    EXPECT_EQ(b.pixel(3, 0), gs1);
    EXPECT_EQ(b.pixel(3, 299), Pixel(128, 4, 255));
}

TEST(DoubleGradient, HorizontalSplitAndPartDirections)
{
    DoubleGradientSettings s;
    s.Direction = GradientDirection::Horizontal; // split at round(0.72 * 520) = 374
    s.PPos = GradientDirection::Horizontal;
    s.SPos = GradientDirection::Horizontal;
    Bitmap b(520, 300);
    RenderDoubleGradient(b, QRect(0, 0, 520, 300), s);
    EXPECT_EQ(b.pixel(0, 50), Pixel::fromColorRef(s.GS1));
    // Columns 373 and 374 straddle the split, just as rows 215 and 216 do in the vertical case.
    EXPECT_EQ(b.pixel(373, 50), Pixel(128, 4, 255));
    EXPECT_EQ(b.pixel(374, 50), Pixel::fromColorRef(s.GS2));
    EXPECT_EQ(b.pixel(519, 299), Pixel(3, 127, 254));

    s.PPos = GradientDirection::Vertical; // primary part now grades top to bottom
    RenderDoubleGradient(b, QRect(0, 0, 520, 300), s);
    EXPECT_EQ(b.pixel(200, 150), Pixel(85, 85, 225));
    // Graded top to bottom, the primary part is the same across its columns, so columns 10 and 373
    // match on one row.
    EXPECT_EQ(b.pixel(10, 150), b.pixel(373, 150));
}

TEST(DoubleGradient, DrawsAtTheRectangleAndClipsToTheTarget)
{
    DoubleGradientSettings s;
    // A 300-row gradient on a 260-row picture keeps its 300-row layout.
    Bitmap b(520, 260, Pixel(255, 255, 255));
    // The target has 260 rows but the rectangle has 300, so the split stays at row 216 and rows
    // 260 to 299 are clipped away.
    RenderDoubleGradient(b, QRect(0, 0, 520, 300), s);
    EXPECT_EQ(b.pixel(0, 216), Pixel::fromColorRef(s.GS2));
    EXPECT_EQ(b.pixel(0, 259), Pixel(42, 86, 200));

    Bitmap c(100, 100, Pixel(1, 2, 3));
    // The rectangle spans x 20..69 and y 30..79; the pixels just left of, right of and below it
    // keep the fill (1, 2, 3).
    RenderDoubleGradient(c, QRect(20, 30, 50, 50), s);
    EXPECT_EQ(c.pixel(19, 50), Pixel(1, 2, 3));
    EXPECT_EQ(c.pixel(20, 30), Pixel::fromColorRef(s.GS1));
    EXPECT_EQ(c.pixel(70, 50), Pixel(1, 2, 3));
    EXPECT_EQ(c.pixel(50, 80), Pixel(1, 2, 3));
    RenderDoubleGradient(c, QRect(-10, -10, 40, 40), s); // partly outside: no crash, clipped
    EXPECT_EQ(c.pixel(0, 0).a, 255);
}

TEST(GradientDirection, Codes)
{
    EXPECT_EQ(gradientDirectionCode(GradientDirection::Vertical), "V");
    EXPECT_EQ(gradientDirectionCode(GradientDirection::Horizontal), "H");
    EXPECT_EQ(gradientDirectionFromCode("H"), GradientDirection::Horizontal);
    EXPECT_EQ(gradientDirectionFromCode("v"), std::nullopt);
    EXPECT_EQ(gradientStyleCaptions().size(), kGradientStyleCount);
    EXPECT_EQ(gradientStyleCaptions()[12], "Center Line");
}
