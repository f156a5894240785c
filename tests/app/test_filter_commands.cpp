/*
 * Checks the filter commands on a Document. Every filter kind is applied to the avatar with both
 * default and raised parameters, a pixelate is applied directly to the cover, and out-of-range
 * parameters must be refused without changing anything. Each call runs through test::step, and
 * DocumentModified is read afterwards.
 */
#include "app/filter_commands.h"

#include "app/document.h"
#include "support/history_step.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(FilterCommands, EveryFilterKeepsTheAvatarSizeAndMarksTheDocument)
{
    // These parameters sit well above the defaults, so every kind is also run with a stronger
    // second setting.
    FilterParams big;
    big.radius = 200;
    big.size = 300;
    big.style = 1;
    big.angle = 45;
    for (int k = 0; k < kFilterKindCount; ++k)
        for (const FilterParams& p : {FilterParams{}, big}) {
            Document d;
            d.setAvatar(test::photoLike(73, 73, 4));
            // A deep copy taken before filtering, later compared with both the filtered image and
            // AvatarUnfiltered.
            const Bitmap before = d.AvatarImage.copy();
            ASSERT_TRUE(test::step(d, [&] { return applyFilter(d, FilterTarget::Avatar, FilterKind(k), p); })) << k;
            EXPECT_EQ(d.AvatarImage.size(), QSize(73, 73)) << k;
            EXPECT_TRUE(d.DocumentModified()) << k;
            // The avatar as it was before the filter must be kept in AvatarUnfiltered.
            EXPECT_EQ(d.AvatarUnfiltered, before) << k;
            // This compares addresses. Overlay layer 3 must still be the document's own
            // AvatarImage object, not a replacement.
            EXPECT_EQ(&d.PreviewOverlay.layerBitmap(3), &d.AvatarImage);
            // Pixelate with a block size of 1 may leave every pixel unchanged, so only that case
            // skips the changed-image check.
            if (!(FilterKind(k) == FilterKind::Pixelate && p.size == 1))
                EXPECT_NE(d.AvatarImage, before) << k;
        }
}

TEST(FilterCommands, CoverIsReplacedByItsFilteredVersion)
{
    Document d;
    d.setCover(test::photoLike(300, 120, 8));
    const Bitmap cover = d.cover().copy();
    FilterParams p;
    p.size = 10;
    p.quality = 0;
    ASSERT_TRUE(applyFilter(d, FilterTarget::Cover, FilterKind::Pixelate, p));
    // The result must match filtering the saved copy directly, and the cover stays at the classic
    // origin (16, 21).
    EXPECT_EQ(d.cover(), *FilteredPicture(cover, FilterKind::Pixelate, p));
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    ASSERT_TRUE(test::step(d, [&] { return applyFilter(d, FilterTarget::Cover, FilterKind::Negative); }));
    EXPECT_EQ(d.cover().size(), QSize(300, 120));
    EXPECT_TRUE(d.DocumentModified());
}

TEST(FilterCommands, SelectionOutsideTheListsAppliesNothing)
{
    Document d;
    d.setAvatar(test::photoLike(73, 73, 4));
    d.setCover(test::photoLike(50, 40, 2));
    const Bitmap avatar = d.AvatarImage.copy(), cover = d.cover().copy();
    FilterParams noStyle, noQuality;
    // Style -1 and quality 4 fall outside the allowed choices, so both calls must return false for
    // either target.
    noStyle.style = -1;
    noQuality.quality = 4;
    for (FilterTarget t : {FilterTarget::Cover, FilterTarget::Avatar}) {
        EXPECT_FALSE(test::step(d, [&] { return applyFilter(d, t, FilterKind::Blur, noStyle); }));
        EXPECT_FALSE(test::step(d, [&] { return applyFilter(d, t, FilterKind::Pixelate, noQuality); }));
    }
    EXPECT_EQ(d.AvatarImage, avatar);
    EXPECT_EQ(d.cover(), cover);
    EXPECT_FALSE(d.DocumentModified());
    EXPECT_EQ(filterKindFromName("pixelate"), FilterKind::Pixelate);
    EXPECT_FALSE(filterKindFromName("blurry").has_value());
}
