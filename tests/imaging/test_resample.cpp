#include "imaging/resample.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const ResampleFilter kFilters[] = {ResampleFilter::Linear, ResampleFilter::Mitchell, ResampleFilter::Spline};

} // namespace

TEST(Resample, ConstantPictureStaysConstantAtAnySize)
{
    const Pixel c(200, 90, 17, 140);
    const QSize from[] = {{1, 1}, {1, 7}, {9, 1}, {37, 23}, {640, 31}};
    const QSize to[] = {{1, 1}, {1, 13}, {5, 1}, {64, 48}, {11, 3}, {700, 2}};
    for (ResampleFilter f : kFilters)
        for (QSize a : from)
            for (QSize b : to) {
                const Bitmap out = Resample(Bitmap(a.width(), a.height(), c), b.width(), b.height(), f);
                ASSERT_EQ(out.size(), b);
                for (int y = 0; y < out.height(); ++y)
                    for (int x = 0; x < out.width(); ++x)
                        ASSERT_EQ(out.pixel(x, y), c) << a.width() << "x" << a.height() << " -> " << b.width() << "x"
                                                      << b.height() << " at " << x << "," << y;
            }
}

TEST(Resample, TransparentNeighboursDoNotDarkenAnEdge)
{
    // An opaque red square on a transparent ground: every pixel that keeps some
    // alpha must stay pure red, whether enlarged or reduced.
    Bitmap src(40, 40);
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            src.setPixel(x, y, Pixel(255, 0, 0));
    for (ResampleFilter f : kFilters)
        for (QSize s : {QSize(13, 13), QSize(97, 61)}) {
            const Bitmap out = Resample(src, s.width(), s.height(), f);
            int partial = 0;
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x) {
                    const Pixel p = out.pixel(x, y);
                    if (p.a == 0)
                        continue;
                    partial += p.a < 255;
                    ASSERT_EQ(p.r, 255) << x << "," << y;
                    ASSERT_EQ(p.g, 0) << x << "," << y;
                }
            EXPECT_GT(partial, 0); // the edge is soft, not cut
        }
}

TEST(Resample, ReductionAveragesEverySourcePixel)
{
    // Fine black and white stripes reduced 10 times become an even grey: with a
    // filter that did not widen its support, whole stripes would be skipped.
    Bitmap src(400, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 400; ++x)
            src.setPixel(x, y, (x % 2) ? Pixel(255, 255, 255) : Pixel(0, 0, 0));
    for (ResampleFilter f : kFilters) {
        const Bitmap out = Resample(src, 40, 1, f);
        for (int x = 2; x < 38; ++x)
            EXPECT_NEAR(out.pixel(x, 0).r, 128, 2) << x;
    }
}

TEST(Resample, EnlargingInterpolatesAndKeepsTheMidpoint)
{
    // A black-to-white step enlarged 8 times: near the two colours at the ends,
    // their mean at the step.
    Bitmap src(2, 1);
    src.setPixel(0, 0, Pixel(0, 0, 0));
    src.setPixel(1, 0, Pixel(255, 255, 255));
    for (ResampleFilter f : kFilters) {
        const Bitmap out = Resample(src, 16, 1, f);
        EXPECT_LE(out.pixel(0, 0).r, 20);
        EXPECT_GE(out.pixel(15, 0).r, 235);
        EXPECT_NEAR((out.pixel(7, 0).r + out.pixel(8, 0).r) / 2.0, 127.5, 1.0);
        EXPECT_LT(out.pixel(6, 0).r, out.pixel(9, 0).r);
    }
}

TEST(Resample, DegenerateSizes)
{
    EXPECT_TRUE(ResampleMitchell(Bitmap(5, 5, Pixel(1, 2, 3)), 0, 4).isEmpty());
    EXPECT_TRUE(ResampleMitchell(Bitmap(5, 5, Pixel(1, 2, 3)), 4, -1).isEmpty());
    const Bitmap fromEmpty = ResampleMitchell(Bitmap(), 3, 2);
    ASSERT_EQ(fromEmpty.size(), QSize(3, 2));
    EXPECT_EQ(fromEmpty.pixel(2, 1), Pixel::transparent());
}
