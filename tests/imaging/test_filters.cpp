#include "imaging/blend.h"
#include "imaging/filter_blur.h"
#include "imaging/filters.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <iostream>
#include <string>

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

// The exact result of a blur at one pixel: colours (the alpha-weighted
// average) and alpha, unrounded.
struct Exact {
    double c[3]; // b, g, r
    double a;
};

// Straightforward alpha-weighted convolution with a mask given as a function
// of the distance, borders repeated, in double precision: the reference for
// the blur styles. Taps of weight 0 are skipped.
std::vector<Exact> exactBlur(const Bitmap& src, double reach, const std::function<double(double)>& weight)
{
    const int R = int(std::ceil(reach)), W = src.width() + 2 * R, H = src.height() + 2 * R;
    std::vector<std::array<double, 4>> pad(size_t(W) * size_t(H)); // premultiplied b, g, r and a
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const Pixel p = src.pixel(std::clamp(x - R, 0, src.width() - 1), std::clamp(y - R, 0, src.height() - 1));
            pad[size_t(y) * size_t(W) + size_t(x)] = {double(p.b) * p.a, double(p.g) * p.a, double(p.r) * p.a,
                                                      double(p.a)};
        }
    std::vector<std::pair<ptrdiff_t, double>> taps;
    double sum = 0;
    for (int dy = -R; dy <= R; ++dy)
        for (int dx = -R; dx <= R; ++dx)
            if (const double w = weight(std::hypot(dx, dy)); w > 0) {
                taps.push_back({ptrdiff_t(dy) * W + dx, w});
                sum += w;
            }
    std::vector<Exact> out;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const auto* centre = &pad[size_t(y + R) * size_t(W) + size_t(x + R)];
            double s[4] = {0, 0, 0, 0};
            for (const auto& [offset, w] : taps)
                for (int c = 0; c < 4; ++c)
                    s[c] += w * centre[offset][c];
            Exact e{{0, 0, 0}, s[3] / sum};
            for (int c = 0; c < 3; ++c)
                e.c[c] = s[3] > 0 ? s[c] / s[3] : 0;
            out.push_back(e);
        }
    return out;
}

// The first pixel that breaks the bound, described, or empty: each level
// within +-2 of the exact value (colours wherever both results have some
// alpha), and wherever the exact value is a whole level, that level exactly,
// so that nothing outside the mask is lit and flat areas stay flat.
std::string offBound(const Bitmap& got, const std::vector<Exact>& exact)
{
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) {
            const Pixel p = got.pixel(x, y);
            const Exact& e = exact[size_t(y) * size_t(got.width()) + size_t(x)];
            const uint8_t mine[4] = {p.b, p.g, p.r, p.a};
            const double want[4] = {e.c[0], e.c[1], e.c[2], e.a};
            for (int c = 0; c < 4; ++c) {
                if (c < 3 && (p.a == 0 || e.a < 0.5))
                    continue;
                const bool whole = std::fabs(want[c] - std::round(want[c])) < 1e-6;
                if (std::fabs(mine[c] - want[c]) > 2 || (whole && mine[c] != std::lround(want[c])))
                    return "at " + std::to_string(x) + "," + std::to_string(y) + " channel " + "bgra"[c] + ": " +
                           std::to_string(mine[c]) + " against " + std::to_string(want[c]);
            }
            if (e.a == 0 && p != Pixel::transparent())
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": lit where nothing reaches";
        }
    return {};
}

// The weight of each style at radius r as a function of the distance (the
// falloffs reach zero at one pixel beyond their radius, "Precise" works at a
// tenth of the radius), and how far it reaches.
std::function<double(double)> styleWeight(BlurStyle style, double r)
{
    switch (style) {
    case BlurStyle::Normal:
        return [r](double d) { return std::ceil(16 * std::max(0.0, 1 - d / (r + 1)) - 1e-9) / 16; };
    case BlurStyle::Disk:
        return [r](double d) { return std::clamp(r + 0.5 - d, 0.0, 1.0); };
    case BlurStyle::Corona:
        return [r](double d) { return std::max(0.0, 1 - std::fabs(d - r)); };
    case BlurStyle::Precise:
        return [r](double d) { return std::max(0.0, 1 - d / (r / 10 + 1)); };
    case BlurStyle::Fast:
        return [r](double d) { return std::max(0.0, 1 - d / (r + 1)); };
    }
    return {};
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

TEST(Filters, BlurStylesFollowTheirMasksAtEveryRadius)
{
    // A photo with transparent holes and a white block on black, every style
    // at every radius from 1 to 60 and a few large ones; RadialBlur, and the
    // direct and the transform convolutions each on its own.
    Bitmap photo = test::photoLike(23, 17, 3, 200);
    for (int i = 0; i < 23; i += 3)
        photo.setPixel(i, i % 17, Pixel::transparent());
    photo.setPixel(5, 9, Pixel(250, 10, 90, 7));
    Bitmap block(25, 25, grey(0));
    for (int y = 8; y < 17; ++y)
        for (int x = 8; x < 17; ++x)
            block.setPixel(x, y, grey(255));
    std::vector<int> radii;
    for (int r = 1; r <= 60; ++r)
        radii.push_back(r);
    radii.insert(radii.end(), {97, 143, 200});
    for (int s = 0; s < kBlurStyleCount; ++s)
        for (int r : radii) {
            const auto style = BlurStyle(s);
            const double rho = style == BlurStyle::Precise ? r / 10.0 : r;
            const detail::SquareMask mask = detail::blurMask(style, rho);
            for (const Bitmap* pic : {static_cast<const Bitmap*>(&photo), static_cast<const Bitmap*>(&block)}) {
                const std::vector<Exact> exact = exactBlur(*pic, rho + 1, styleWeight(style, r));
                const std::string label = blurStyleCaptions().at(s).toStdString() + " " + std::to_string(r) +
                                          (pic == &photo ? " photo " : " block ");
                ASSERT_EQ(offBound(RadialBlur(*pic, r, style), exact), "") << label;
                ASSERT_EQ(offBound(detail::directConvolve(*pic, mask), exact), "") << label << "direct";
                ASSERT_EQ(offBound(detail::fftConvolve(*pic, mask), exact), "") << label << "transform";
            }
        }
    const std::vector<Exact> smooth = exactBlur(photo, 2, styleWeight(BlurStyle::Precise, 3));
    EXPECT_EQ(offBound(Smooth(photo), smooth), "");
}

TEST(Filters, BlurGivesTheSameBytesOnEveryInstructionSet)
{
    // Direct and transform convolutions and the levels blur at every level
    // this processor runs, against the scalar level; widths that leave
    // partial vector blocks.
    Bitmap photo = test::photoLike(77, 41, 8, 190);
    for (int i = 0; i < 77; i += 5)
        photo.setPixel(i, i % 41, Pixel::transparent());
    const Bitmap opaque = test::photoLike(53, 29, 9);
    QImage plane(61, 37, QImage::Format_Alpha8);
    for (int y = 0; y < plane.height(); ++y)
        for (int x = 0; x < plane.width(); ++x)
            plane.scanLine(y)[x] = uchar((x * 7 + y * 13) % 256);
    auto blurs = [&] {
        std::vector<QImage> out;
        for (int s = 0; s < kBlurStyleCount; ++s)
            for (int r : {3, 40})
                for (const Bitmap* pic : {static_cast<const Bitmap*>(&photo), &opaque}) {
                    const detail::SquareMask mask = detail::blurMask(BlurStyle(s), r);
                    out.push_back(detail::directConvolve(*pic, mask).image());
                    out.push_back(detail::fftConvolve(*pic, mask).image());
                }
        for (int r : {2, 25})
            out.push_back(BlurLevels(plane, QRect(-5, -5, 71, 47), r, BlurStyle::Normal));
        return out;
    };
    const SimdLevel saved = simdLevel();
    ASSERT_EQ(setSimdLevel(SimdLevel::Scalar), SimdLevel::Scalar);
    const std::vector<QImage> want = blurs();
    for (SimdLevel level : {SimdLevel::Avx2, SimdLevel::Avx512}) {
        if (setSimdLevel(level) != level) {
            std::cout << "[ SKIPPED  ] " << simdLevelName(level) << " blur: not on this processor\n";
            continue;
        }
        const std::vector<QImage> got = blurs();
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(got[i] == want[i]) << simdLevelName(level) << " blur " << i;
    }
    setSimdLevel(saved);
}

TEST(Filters, BlurLevelsCountNothingOutsideThePlane)
{
    // A plane of levels with holes and ink on its edges, blurred over windows
    // that hold its whole reach, lie inside it, cut across it or lie partly
    // beyond it: the exact alpha of the plane set in zeros wide enough that
    // the blur never meets their edges. Small radii go tap by tap, larger
    // ones through the transform.
    const int w = 60, h = 40;
    const Bitmap photo = test::photoLike(w, h, 3);
    QImage plane(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plane.scanLine(y)[x] = (x + 2 * y) % 7 == 0 ? 0 : photo.pixel(x, y).g;
    for (int r : {2, 12, 30}) {
        const int pad = r + 2;
        Bitmap padded(w + 2 * pad, h + 2 * pad);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                padded.setPixel(x + pad, y + pad, Pixel(0, 0, 0, plane.constScanLine(y)[x]));
        const std::vector<Exact> exact = exactBlur(padded, r + 1, styleWeight(BlurStyle::Fast, r));
        for (const QRect window : {QRect(-pad, -pad, w + 2 * pad, h + 2 * pad), QRect(5, 4, 9, 6),
                                   QRect(-pad, 8, w + 2 * pad, 2), QRect(-r - 9, -r - 9, 14, 14)}) {
            const QImage got = BlurLevels(plane, window, r, BlurStyle::Fast);
            ASSERT_EQ(got.size(), window.size());
            for (int y = window.top(); y <= window.bottom(); ++y)
                for (int x = window.left(); x <= window.right(); ++x) {
                    const QPoint at(x + pad, y + pad);
                    const double want = QRect(QPoint(0, 0), padded.size()).contains(at)
                                            ? exact[size_t(at.y()) * size_t(padded.width()) + size_t(at.x())].a
                                            : 0.0;
                    const int level = got.constScanLine(y - window.top())[x - window.left()];
                    const bool whole = std::fabs(want - std::round(want)) < 1e-6;
                    ASSERT_TRUE(std::fabs(level - want) <= 2 && (!whole || level == std::lround(want)))
                        << "r " << r << " at " << x << "," << y << ": " << level << " against " << want;
                }
        }
    }
}

TEST(Filters, BlurTilesJoinSeamlessly)
{
    // Pictures longer than the largest transform, so that they are cut into
    // several tiles across or down, and wider than one column tile of the
    // direct convolution.
    const Bitmap wide = test::photoLike(4400, 3, 5, 230);
    const Bitmap tall = wide.rotatedClockwise();
    for (const auto& [style, r] : {std::pair{BlurStyle::Disk, 9.0}, {BlurStyle::Normal, 40.0}}) {
        const detail::SquareMask mask = detail::blurMask(style, r);
        for (const Bitmap* pic : {&wide, &tall}) {
            const std::vector<Exact> exact = exactBlur(*pic, r + 1, styleWeight(style, r));
            EXPECT_EQ(offBound(detail::fftConvolve(*pic, mask), exact), "") << int(style) << " " << pic->width();
            EXPECT_EQ(offBound(detail::directConvolve(*pic, mask), exact), "") << int(style) << " " << pic->width();
        }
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
            if (d <= 4.5) {
                EXPECT_EQ(out.pixel(x, y).r, inner) << x << "," << y;
            } else if (d >= 5.5) {
                EXPECT_EQ(out.pixel(x, y).r, 0) << x << "," << y;
            }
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
        if (i <= std::size(blurs)) { // the blurs and Smooth
            EXPECT_GT(soft, 0) << "result " << i; // blurs soften the edge
        }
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
