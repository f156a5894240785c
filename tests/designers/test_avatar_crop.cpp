#include "designers/avatar_crop.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const Pixel kBlue = AvatarCrop::kBackground;
const Pixel kRed(200, 30, 40);

// Rows (or columns) of the avatar that show the blue background completely.
int blueRows(const Bitmap& a, int from, int step)
{
    int n = 0;
    for (int y = from; y >= 0 && y < a.height(); y += step, ++n)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != kBlue)
                return n;
    return n;
}

int blueColumns(const Bitmap& a, int from, int step)
{
    int n = 0;
    for (int x = from; x >= 0 && x < a.width(); x += step, ++n)
        for (int y = 0; y < a.height(); ++y)
            if (a.pixel(x, y) != kBlue)
                return n;
    return n;
}

} // namespace

TEST(AvatarCrop, ShownSizeAndPlace)
{
    struct Case {
        QSize source;
        bool fit;
        QSize shown;
        QPoint at;
        int blueTop, blueBottom, blueLeft, blueRight; // of the avatar; -1: not checked
    } cases[] = {
        {{146, 74}, true, {73, 37}, {24, 43}, 18, 18, 0, 0},
        {{146, 73}, true, {73, 36}, {24, 43}, 18, 19, 0, 0}, // 36.5 rounds to the even 36
        {{74, 146}, true, {37, 73}, {24, 25}, 0, 0, 0, 36},
        {{10, 5}, true, {73, 36}, {24, 43}, 18, 19, 0, 0},   // small pictures grow
        {{1000, 500}, false, {160, 80}, {24, 25}, 0, 0, 0, 0},
        {{100, 50}, false, {100, 50}, {24, 25}, 0, 23, 0, 0}, // kept
        {{300, 100}, false, {160, 53}, {24, 25}, 0, -1, 0, 0},
        {{60, 60}, false, {60, 60}, {24, 25}, 0, 13, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " fit " << c.fit);
        EXPECT_EQ(AvatarCrop::shownSize(c.source, c.fit), c.shown);
        AvatarCrop crop;
        crop.setSource(Bitmap(c.source.width(), c.source.height(), kRed), c.fit);
        EXPECT_EQ(crop.shownPicture().size(), c.shown);
        EXPECT_EQ(crop.pictureOffset(), c.at);
        const Bitmap avatar = crop.avatar();
        ASSERT_EQ(avatar.size(), QSize(73, 73));
        EXPECT_EQ(blueRows(avatar, 0, 1), c.blueTop);
        if (c.blueBottom >= 0) {
            EXPECT_EQ(blueRows(avatar, 72, -1), c.blueBottom);
        }
        EXPECT_EQ(blueColumns(avatar, 0, 1), c.blueLeft);
        EXPECT_EQ(blueColumns(avatar, 72, -1), c.blueRight);
    }
}

TEST(AvatarCrop, StartPannningAndRecompute)
{
    AvatarCrop crop;
    // Before any picture: the grey square fills the window.
    EXPECT_EQ(crop.avatar(), Bitmap(73, 73, Pixel(220, 220, 220)));
    crop.recompute(true); // nothing loaded: nothing changes
    EXPECT_EQ(crop.pictureOffset(), QPoint(24, 25));

    // The frame: white around the window, transparent inside it, and it
    // never shows in the avatar.
    EXPECT_EQ(crop.paint().pixel(22, 60), Pixel(255, 255, 255));
    EXPECT_EQ(crop.paint().pixel(5, 5), kBlue);
    EXPECT_EQ(crop.CropFrame.pixel(60, 60).a, 0);

    const Bitmap picture = test::coordinates(100, 50);
    crop.setSource(picture, false);
    EXPECT_EQ(crop.avatar().copy(QRect(0, 0, 73, 50)), picture.copy(QRect(0, 0, 73, 50)));

    crop.moveBy(QPoint(5, -3));
    EXPECT_EQ(crop.pictureOffset(), QPoint(29, 22));
    const Bitmap moved = crop.avatar();
    EXPECT_EQ(moved.pixel(5, 0), picture.pixel(0, 3));
    EXPECT_EQ(moved.pixel(72, 10), picture.pixel(67, 13));
    EXPECT_EQ(moved.pixel(4, 10), kBlue);

    // Recomputing (the "Scale to fit" box) puts the picture back at its place.
    crop.recompute(true);
    EXPECT_EQ(crop.pictureOffset(), QPoint(24, 43));
    crop.moveBy(QPoint(-9, 9));
    crop.recompute(false);
    EXPECT_EQ(crop.pictureOffset(), QPoint(24, 25));
    EXPECT_EQ(crop.shownPicture(), picture);
}
