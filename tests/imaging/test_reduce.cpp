// The area-averaging reduction of the reduced preview.
#include "imaging/reduce.h"
#include "imaging/resample.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace corvane;

TEST(ReduceArea, EveryPixelIsTheMeanOfTheAreaItCovers)
{
    // Two columns of 255 then two of 0 (red), taken to 3 columns: the middle
    // one covers 2/3 of a 255 column and 2/3 of a 0 column.
    Bitmap stripes(4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            stripes.setPixel(x, y, Pixel(x < 2 ? 255 : 0, 10, 20));
    // Half transparent: the colour of the opaque half, at half alpha.
    Bitmap edge(2, 2);
    edge.setPixel(0, 0, Pixel(200, 100, 50));
    edge.setPixel(0, 1, Pixel(200, 100, 50));
    const struct {
        const char* what;
        Bitmap src;
        QSize size;
        std::vector<Pixel> firstRow;
    } cases[] = {
        {"solid", Bitmap(37, 23, Pixel(12, 200, 99, 180)), {11, 7}, std::vector<Pixel>(11, Pixel(12, 200, 99, 180))},
        {"stripes", stripes, {3, 1}, {Pixel(255, 10, 20), Pixel(128, 10, 20), Pixel(0, 10, 20)}},
        {"transparent beside opaque", edge, {1, 1}, {Pixel(200, 100, 50, 128)}},
        {"unchanged size", stripes, {4, 2}, {stripes.pixel(0, 0), stripes.pixel(1, 0), stripes.pixel(2, 0),
                                             stripes.pixel(3, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bitmap r = ReduceArea(c.src, c.size.width(), c.size.height());
        ASSERT_EQ(r.size(), c.size);
        for (int x = 0; x < r.width(); ++x)
            EXPECT_EQ(r.pixel(x, 0), c.firstRow[size_t(x)]) << x;
    }
    // Larger than the source, or nothing: no picture.
    EXPECT_TRUE(ReduceArea(stripes, 5, 2).isEmpty());
    EXPECT_TRUE(ReduceArea(Bitmap(), 1, 1).isEmpty());
}

// On a photo it agrees with the fine resampler.
TEST(ReduceArea, AgreesWithTheFineResampler)
{
    const Bitmap photo = test::photoLike(1500, 500, 7, 200);
    const Bitmap reduced = ReduceArea(photo, 1044, 348);
    const Bitmap fine = Resample(photo, 1044, 348, ResampleFilter::Linear);
    qint64 off = 0;
    for (int y = 0; y < reduced.height(); ++y)
        for (int x = 0; x < reduced.width(); ++x) {
            const Pixel a = reduced.pixel(x, y), b = fine.pixel(x, y);
            off += std::abs(a.r - b.r) > 16 || std::abs(a.g - b.g) > 16 || std::abs(a.b - b.b) > 16 ||
                   std::abs(a.a - b.a) > 2;
        }
    EXPECT_LT(off, reduced.width() * reduced.height() / 100);
}
