#include "imaging/filters.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace corvane;

namespace {

Pixel grey(uint8_t v, uint8_t a = 255) { return Pixel(v, v, v, a); }

// A red square on a transparent ground.
Bitmap redSquare(int size, int margin)
{
    Bitmap b(size, size);
    for (int y = margin; y < size - margin; ++y)
        for (int x = margin; x < size - margin; ++x)
            b.setPixel(x, y, Pixel(255, 0, 0));
    return b;
}

const std::vector<std::pair<const char*, std::function<Bitmap(const Bitmap&)>>>& allFilters()
{
    static const std::vector<std::pair<const char*, std::function<Bitmap(const Bitmap&)>>> f = {
        {"grayscale", [](const Bitmap& b) { return Grayscale(b); }},
        {"negative", [](const Bitmap& b) { return Negative(b); }},
        {"normal 30", [](const Bitmap& b) { return RadialBlur(b, 30, BlurStyle::Normal); }},
        {"disk 200", [](const Bitmap& b) { return RadialBlur(b, 200, BlurStyle::Disk); }},
        {"corona 3", [](const Bitmap& b) { return RadialBlur(b, 3, BlurStyle::Corona); }},
        {"precise 30", [](const Bitmap& b) { return RadialBlur(b, 30, BlurStyle::Precise); }},
        {"fast 12", [](const Bitmap& b) { return RadialBlur(b, 12, BlurStyle::Fast); }},
        {"sharpen", [](const Bitmap& b) { return Sharpen(b); }},
        {"smooth", [](const Bitmap& b) { return Smooth(b); }},
        {"median", [](const Bitmap& b) { return Median(b); }},
        {"emboss", [](const Bitmap& b) { return Emboss(b, 135); }},
        {"contour", [](const Bitmap& b) { return Contour(b); }},
        {"pixelate fast", [](const Bitmap& b) { return Pixelate(b, 7, PixelateQuality::Fast); }},
        {"pixelate spline", [](const Bitmap& b) { return Pixelate(b, 300, PixelateQuality::Spline); }},
    };
    return f;
}

// Straightforward alpha-weighted convolution with a mask given as a function
// of the distance, borders repeated: the reference for the blur styles.
Bitmap referenceBlur(const Bitmap& src, double reach, const std::function<double(double)>& weight)
{
    const int R = int(std::ceil(reach));
    Bitmap out(src.width(), src.height());
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            double sw = 0, sa = 0, sr = 0, sg = 0, sb = 0;
            for (int dy = -R; dy <= R; ++dy)
                for (int dx = -R; dx <= R; ++dx) {
                    const double w = weight(std::hypot(dx, dy));
                    if (w <= 0)
                        continue;
                    const Pixel p = src.pixel(std::clamp(x + dx, 0, src.width() - 1),
                                              std::clamp(y + dy, 0, src.height() - 1));
                    sw += w;
                    sa += w * p.a;
                    sr += w * p.a * p.r;
                    sg += w * p.a * p.g;
                    sb += w * p.a * p.b;
                }
            const double a = sa / sw;
            if (a < 0.5)
                continue;
            out.setPixel(x, y, Pixel(uint8_t(std::lround(sr / sa)), uint8_t(std::lround(sg / sa)),
                                     uint8_t(std::lround(sb / sa)), uint8_t(std::lround(a))));
        }
    return out;
}

struct Diff {
    int max = 0;
    double mean = 0;
};

Diff difference(const Bitmap& a, const Bitmap& b)
{
    Diff d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Pixel p = a.pixel(x, y), q = b.pixel(x, y);
            for (int c : {std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)}) {
                d.max = std::max(d.max, c);
                sum += c;
            }
        }
    d.mean = sum / (4.0 * a.width() * a.height());
    return d;
}

} // namespace

TEST(Filters, GrayscaleAndNegativeStatedValues)
{
    Bitmap b(6, 1);
    b.setPixel(0, 0, Pixel(255, 0, 0));
    b.setPixel(1, 0, Pixel(0, 255, 0));
    b.setPixel(2, 0, Pixel(0, 0, 255, 77));
    b.setPixel(3, 0, grey(128));
    b.setPixel(4, 0, Pixel(10, 20, 30, 0)); // transparent, colour left alone by the negative
    b.setPixel(5, 0, Pixel(0, 255, 255, 9));
    const Bitmap g = Grayscale(b);
    EXPECT_EQ(g.pixel(0, 0), grey(125));
    EXPECT_EQ(g.pixel(1, 0), grey(186));
    EXPECT_EQ(g.pixel(2, 0), grey(71, 77)); // alpha kept
    EXPECT_EQ(g.pixel(3, 0), grey(128));
    const Bitmap n = Negative(b);
    EXPECT_EQ(n.pixel(3, 0), grey(205));
    EXPECT_EQ(n.pixel(4, 0), Pixel(10, 20, 30, 0));
    EXPECT_EQ(n.pixel(0, 0), Pixel(0, 255, 255));
    EXPECT_EQ(n.pixel(5, 0), Pixel(255, 0, 0, 9));
    Bitmap inPlace = b.copy();
    NegativeInPlace(inPlace);
    EXPECT_EQ(inPlace, n);
    EXPECT_EQ(b.pixel(3, 0), grey(128)); // the functional forms leave the source alone
}

TEST(Filters, BlurStylesMatchStraightforwardReference)
{
    const Bitmap src = test::photoLike(23, 17, 3, 200);
    Bitmap holes = src.copy();
    for (int i = 0; i < 23; i += 3)
        holes.setPixel(i, i % 17, Pixel::transparent());
    auto cone = [](double r) { return [r](double d) { return std::max(0.0, 1 - d / (r + 1)); }; };
    struct Case {
        BlurStyle style;
        double radius;
        double reach;
        std::function<double(double)> weight;
    } cases[] = {
        {BlurStyle::Normal, 2, 3, [](double d) { return std::ceil(16 * std::max(0.0, 1 - d / 3) - 1e-9) / 16; }},
        {BlurStyle::Disk, 3, 4, [](double d) { return std::clamp(3.5 - d, 0.0, 1.0); }},
        {BlurStyle::Disk, 5, 6, [](double d) { return std::clamp(5.5 - d, 0.0, 1.0); }},
        {BlurStyle::Corona, 4, 5, [](double d) { return std::max(0.0, 1 - std::fabs(d - 4)); }},
        {BlurStyle::Precise, 20, 3, cone(2)},
        {BlurStyle::Precise, 5, 2, cone(0.5)},
        {BlurStyle::Fast, 1, 2, cone(1)},
        {BlurStyle::Fast, 3, 4, cone(3)},
    };
    for (const Case& c : cases)
        for (const Bitmap* pic : {&src, static_cast<const Bitmap*>(&holes)}) {
            const Diff d = difference(RadialBlur(*pic, c.radius, c.style), referenceBlur(*pic, c.reach, c.weight));
            EXPECT_LE(d.max, 1) << blurStyleCaptions().at(int(c.style)).toStdString() << " " << c.radius;
        }
    EXPECT_LE(difference(Smooth(src), referenceBlur(src, 2, cone(0.3))).max, 1);
    // Wider than one column tile of the full-resolution path.
    const Bitmap wide = test::photoLike(301, 9, 5, 230);
    EXPECT_LE(difference(RadialBlur(wide, 3, BlurStyle::Fast), referenceBlur(wide, 4, cone(3))).max, 1);
}

TEST(Filters, LargeRadiiStayCloseToTheExactMask)
{
    // Large radii work on a reduced picture; the result must stay close to the
    // exact convolution.
    const Bitmap src = test::photoLike(96, 64, 5);
    struct Case {
        BlurStyle style;
        double radius, reach;
        std::function<double(double)> weight;
    } cases[] = {
        {BlurStyle::Normal, 5, 6, [](double d) { return std::ceil(16 * std::max(0.0, 1 - d / 6) - 1e-9) / 16; }},
        {BlurStyle::Normal, 12, 13, [](double d) { return std::ceil(16 * std::max(0.0, 1 - d / 13) - 1e-9) / 16; }},
        {BlurStyle::Disk, 12, 13, [](double d) { return std::clamp(12.5 - d, 0.0, 1.0); }},
        {BlurStyle::Precise, 90, 10, [](double d) { return std::max(0.0, 1 - d / 10); }},
        {BlurStyle::Fast, 9, 10, [](double d) { return std::max(0.0, 1 - d / 10); }},
    };
    for (const Case& c : cases) {
        const Diff d = difference(RadialBlur(src, c.radius, c.style), referenceBlur(src, c.reach, c.weight));
        EXPECT_LT(d.mean, 2.0) << int(c.style);
        EXPECT_LT(d.max, 16) << int(c.style);
    }
}

TEST(Filters, DiskSpreadsAPointEvenlyOverItsRadius)
{
    Bitmap b(31, 31, grey(0));
    b.setPixel(15, 15, grey(255));
    const Bitmap out = RadialBlur(b, 5, BlurStyle::Disk);
    const int inner = out.pixel(15, 15).r;
    EXPECT_GT(inner, 0);
    for (int y = 0; y < 31; ++y)
        for (int x = 0; x < 31; ++x) {
            const double d = std::hypot(x - 15, y - 15);
            if (d <= 4.5)
                EXPECT_EQ(out.pixel(x, y).r, inner) << x << "," << y;
            else if (d >= 5.5)
                EXPECT_EQ(out.pixel(x, y).r, 0) << x << "," << y;
        }
    // "Precise" at 5 works at a radius of 0.5: only the closest ring is touched.
    const Bitmap light = RadialBlur(b, 5, BlurStyle::Precise);
    EXPECT_GT(light.pixel(15, 15).r, 80);
    EXPECT_GT(light.pixel(16, 15).r, 0);
    EXPECT_EQ(light.pixel(17, 15).r, 0);
}

TEST(Filters, TransparentGroundNeverDarkensAnyFilteredEdge)
{
    const Bitmap src = redSquare(64, 16);
    const std::pair<BlurStyle, double> blurs[] = {{BlurStyle::Normal, 5},  {BlurStyle::Normal, 40},
                                                  {BlurStyle::Disk, 4},    {BlurStyle::Disk, 25},
                                                  {BlurStyle::Corona, 20}, {BlurStyle::Precise, 60},
                                                  {BlurStyle::Fast, 30}};
    std::vector<Bitmap> results;
    for (auto [style, r] : blurs)
        results.push_back(RadialBlur(src, r, style));
    results.push_back(Smooth(src));
    results.push_back(Sharpen(src));
    results.push_back(Median(src));
    results.push_back(Pixelate(src, 5, PixelateQuality::Mitchell));
    for (size_t i = 0; i < results.size(); ++i) {
        int soft = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const Pixel p = results[i].pixel(x, y);
                if (p.a == 0)
                    continue;
                soft += p.a < 255;
                ASSERT_EQ(p.r, 255) << "result " << i << " at " << x << "," << y;
                ASSERT_EQ(p.g, 0) << "result " << i << " at " << x << "," << y;
            }
        if (i <= std::size(blurs)) // the blurs and Smooth
            EXPECT_GT(soft, 0) << "result " << i; // blurs soften the edge
    }
}

TEST(Filters, PixelateBlockGeometry)
{
    const Bitmap avatar = test::photoLike(73, 73, 7);
    for (int q = 0; q < kPixelateQualityCount; ++q)
        EXPECT_EQ(Pixelate(avatar, 1, PixelateQuality(q)), avatar) << q;
    EXPECT_EQ(Pixelate(avatar, 0, PixelateQuality::Fast), avatar);

    // n = 300 on 73 x 73: one block, for "Fast" the pixel at (36, 36).
    const Bitmap one = Pixelate(avatar, 300, PixelateQuality::Fast);
    EXPECT_EQ(one, Bitmap(73, 73, avatar.pixel(36, 36)));
    const Bitmap oneLinear = Pixelate(avatar, 300, PixelateQuality::Linear);
    EXPECT_EQ(oneLinear, Bitmap(73, 73, oneLinear.pixel(0, 0)));

    // n = 10 on 520 x 260: 52 x 26 blocks from (i 10, j 10), no offset.
    const Bitmap cover = test::photoLike(520, 260, 9);
    const Bitmap p = Pixelate(cover, 10, PixelateQuality::Fast);
    for (int y = 0; y < 260; y += 7)
        for (int x = 0; x < 520; x += 3)
            ASSERT_EQ(p.pixel(x, y), cover.pixel(x / 10 * 10, y / 10 * 10)) << x << "," << y;

    // 73 with n = 10: W mod n = 3, samples at 1 + 10 i, blocks start at -3 + 10 i.
    const Bitmap q = Pixelate(avatar, 10, PixelateQuality::Fast);
    for (int x = 0; x < 73; ++x) {
        const int i = (x + 3) / 10;
        ASSERT_EQ(q.pixel(x, 40), avatar.pixel(1 + 10 * i, 1 + 10 * 4)) << x;
    }
}

TEST(Filters, NeighbourhoodFiltersOnFlatAndEdgedPictures)
{
    const Bitmap flat(9, 9, Pixel(90, 140, 30));
    EXPECT_EQ(Sharpen(flat), flat);
    EXPECT_EQ(Median(flat), flat);
    EXPECT_EQ(Emboss(flat, 33), Bitmap(9, 9, grey(128)));
    EXPECT_EQ(Contour(flat), Bitmap(9, 9, grey(255)));

    // Left half dark, right half light.
    Bitmap step(10, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            step.setPixel(x, y, grey(x < 5 ? 100 : 130));
    const Bitmap s = Sharpen(step);
    EXPECT_LT(s.pixel(4, 2).r, 100); // overshoot on both sides of the edge
    EXPECT_GT(s.pixel(5, 2).r, 130);
    EXPECT_EQ(s.pixel(1, 2).r, 100);
    const Bitmap c = Contour(step);
    EXPECT_EQ(c.pixel(1, 2), grey(255));
    EXPECT_LT(c.pixel(4, 2).r, 255);
    // Lit from the right (angle 0) the dark side of the edge faces a brighter
    // neighbour and goes below grey; lit from the left, the light side rises.
    EXPECT_LT(Emboss(step, 0).pixel(4, 2).r, 128);
    EXPECT_EQ(Emboss(step, 0).pixel(5, 2).r, 128);
    EXPECT_GT(Emboss(step, 180).pixel(5, 2).r, 128);
    // A diagonal direction samples between pixels.
    const int diag = Emboss(step, 45).pixel(4, 2).r;
    EXPECT_LT(diag, 128);
    EXPECT_GT(diag, Emboss(step, 0).pixel(4, 2).r);

    // The median removes lone specks and keeps the edge.
    Bitmap specks = step.copy();
    specks.setPixel(2, 2, grey(255));
    specks.setPixel(7, 1, Pixel::transparent());
    EXPECT_EQ(Median(specks), step);

    // On an opaque photo every channel is the plain median of nine (borders repeated).
    const Bitmap photo = test::photoLike(21, 13, 9);
    const Bitmap med = Median(photo);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x) {
            std::vector<int> r, g, b;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const Pixel p = photo.pixel(std::clamp(x + dx, 0, 20), std::clamp(y + dy, 0, 12));
                    r.push_back(p.r);
                    g.push_back(p.g);
                    b.push_back(p.b);
                }
            for (auto* v : {&r, &g, &b})
                std::nth_element(v->begin(), v->begin() + 4, v->end());
            ASSERT_EQ(med.pixel(x, y), Pixel(uint8_t(r[4]), uint8_t(g[4]), uint8_t(b[4]))) << x << "," << y;
        }
}

TEST(Filters, TinyAndEmptyPicturesAreSafe)
{
    const Bitmap dot(1, 1, Pixel(10, 200, 30, 255));
    const Bitmap line = test::photoLike(1, 9, 2);
    for (const auto& [name, f] : allFilters()) {
        EXPECT_TRUE(f(Bitmap()).isEmpty()) << name;
        EXPECT_EQ(f(dot).size(), QSize(1, 1)) << name;
        EXPECT_EQ(f(line).size(), QSize(1, 9)) << name;
    }
    EXPECT_EQ(RadialBlur(dot, 200, BlurStyle::Disk), dot);
}

TEST(Filters, ListsByCaptionOrIndex)
{
    EXPECT_EQ(blurStyleFromText("disk"), BlurStyle::Disk);
    EXPECT_EQ(blurStyleFromText("PRECISE"), BlurStyle::Precise);
    EXPECT_EQ(blurStyleFromText("4"), BlurStyle::Fast);
    EXPECT_FALSE(blurStyleFromText("5").has_value());
    EXPECT_FALSE(blurStyleFromText("-1").has_value());
    EXPECT_FALSE(blurStyleFromText("gaussian").has_value());
    EXPECT_EQ(pixelateQualityFromText("mitchell"), PixelateQuality::Mitchell);
    EXPECT_EQ(pixelateQualityFromText("0"), PixelateQuality::Fast);
    EXPECT_FALSE(pixelateQualityFromIndex(4).has_value());
}
