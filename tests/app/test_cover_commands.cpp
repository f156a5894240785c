/*
 * Tests the cover and avatar commands on a fresh Document per test, saving source pictures into a
 * temporary directory through Fixture::save. The checks cover pixels, sizes, the offset of layer
 * 0, the cover file name, the template flags and the modified flag, and exported files are loaded
 * back and compared.
 */
#include "app/cover_commands.h"
#include "app/export.h"
#include "app/layer_commands.h"

#include "support/history_step.h"
#include "support/test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const Pixel kRed(255, 0, 0);
const Pixel kBlue(0, 0, 255);
const Pixel kGreen(0, 255, 0);

using test::coordinates;

struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    Document d;
    // Writes `b` under `name` in the temporary directory and returns its path, failing the test if
    // saving fails.
    QString save(const Bitmap& b, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(b.save(path));
        return path;
    }
};

using CoverCommands = Fixture;
using AvatarCommands = Fixture;

} // namespace

TEST_F(CoverCommands, LoadTakesThePictureAtTheCoverPosition)
{
    // An offset different from the cover position, so the test can see that loading moves the
    // layer back to (16, 21).
    d.DocumentLayers.setLayerOffset(0, QPoint(-40, 3));
    d.CoverFromTemplate = true;
    const QString path = save(coordinates(1000, 400), "wide photo.png");
    QString error;
    ASSERT_TRUE(test::step(d, [&] { return loadCover(d, path, &error); })) << error.toStdString();
    EXPECT_EQ(d.cover(), coordinates(1000, 400));
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_EQ(d.CoverFileName, "wide photo.png");
    EXPECT_FALSE(d.CoverFromTemplate);
    EXPECT_TRUE(d.DocumentModified());
    EXPECT_EQ(d.coverStatus().size, "Size: 1000x400");
}

TEST_F(CoverCommands, UndecodablePictureChangesNothing)
{
    const QString bad = dir.filePath("bad.jpg");
    test::writeFile(bad, "\xff\xd8 definitely not a jpeg");
    const Bitmap before = d.cover();
    QString error;
    // The test expects the error to name the file and expects the document to stay unmodified with
    // no cover file name.
    EXPECT_FALSE(test::step(d, [&] { return loadCover(d, bad, &error); }));
    EXPECT_TRUE(error.contains("bad.jpg")) << error.toStdString();
    EXPECT_EQ(d.cover(), before);
    EXPECT_EQ(d.CoverFileName, kNoCoverImage);
    EXPECT_FALSE(d.DocumentModified());
}

TEST_F(CoverCommands, ScaleToFitUsesThePreviewSpace)
{
    // The scale is the smaller of width and height ratios. For 1000x400 into 550x350 this is
    // min(0.55, 0.875), giving 550x220. For 200x700 it is min(2.75, 0.5), giving 100x350. For
    // 6000x4000 it is min(0.092, 0.0875), giving 525x350.
    const struct {
        QSize cover, expected;
    } cases[] = {
        {{1000, 400}, {550, 220}}, // 0.55 < 0.875
        {{100, 50}, {550, 275}},   // enlarged by 5.5
        {{200, 700}, {100, 350}},  // height decides
        {{6000, 4000}, {525, 350}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaleToFitSize(c.cover, QSize(550, 350)), c.expected) << c.cover.width();

    QString error;
    ASSERT_TRUE(loadCover(d, save(Bitmap(1000, 400, kRed), "red.png"), &error));
    // A moved cover, so the test can check that scaling to fit also resets the position.
    d.DocumentLayers.setLayerOffset(0, QPoint(300, 300));
    EXPECT_EQ(test::step(d, [&] { return scaleCoverToFit(d); }), QSize(550, 220));
    EXPECT_EQ(d.cover().size(), QSize(550, 220));
    EXPECT_EQ(d.cover().pixel(275, 110), kRed);
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_TRUE(d.DocumentModified()); // a change like any other
}

TEST_F(CoverCommands, ResizeKeepsTheAspectRatioWhenAsked)
{
    d.setCover(Bitmap(1000, 400, kBlue));
    d.DocumentLayers.setLayerOffset(0, QPoint(1, 1));
    // Keeping the ratio of 1000x400 within 520x260 scales by min(0.52, 0.65) = 0.52, giving
    // 520x208. Without the ratio, the asked size is taken as is.
    EXPECT_EQ(test::step(d, [&] { return resizeCover(d, QSize(520, 260), true); }), QSize(520, 208));
    EXPECT_EQ(d.cover().size(), QSize(520, 208));
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_TRUE(d.DocumentModified());
    EXPECT_EQ(resizeCover(d, QSize(300, 300), false), QSize(300, 300));
}

TEST_F(CoverCommands, ClearLeavesOtherLayersInPlace)
{
    d.setCover(Bitmap(900, 300, kRed));
    d.DocumentLayers.setLayerOffset(0, QPoint(-5, -5));
    // A second layer whose offset must survive clearing the cover.
    d.addLayer(Bitmap(10, 10, kBlue), QPoint(70, 80), 255, "a", "a", ImageLayer);
    test::step(d, [&] { clearCoverPhoto(d); });
    // The cleared cover is an empty 520x260 bitmap, whatever the old cover's size was, and it
    // moves back to the cover position.
    EXPECT_EQ(d.cover(), Bitmap(520, 260));
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(70, 80));
    EXPECT_EQ(d.layerCount(), 2);
    EXPECT_EQ(d.entry(0).caption, "Cover Photo");
    EXPECT_TRUE(d.DocumentModified());
}

TEST_F(CoverCommands, FlipsAndTurnsKeepThePosition)
{
    Bitmap b(3, 2, kRed);
    b.setPixel(0, 0, kBlue);
    d.setCover(b);
    d.DocumentLayers.setLayerOffset(0, QPoint(30, 40));
    // The blue pixel starts at (0, 0) of a 3x2 picture. Turning clockwise gives a 2x3 picture with
    // blue at (1, 0). Turning back and then flipping horizontally puts it at (2, 0), and flipping
    // vertically puts it at (2, 1).
    turnCover(d, Turn::Clockwise);
    EXPECT_EQ(d.cover().size(), QSize(2, 3));
    EXPECT_EQ(d.cover().pixel(1, 0), kBlue); // the top-left corner goes to the top right
    turnCover(d, Turn::CounterClockwise);
    turnCover(d, Turn::FlipHorizontal);
    EXPECT_EQ(d.cover().pixel(2, 0), kBlue);
    test::step(d, [&] { turnCover(d, Turn::FlipVertical); });
    EXPECT_EQ(d.cover().pixel(2, 1), kBlue);
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(30, 40));
    EXPECT_TRUE(d.DocumentModified());
}

TEST_F(CoverCommands, ReloadReadsTheLastFileAgain)
{
    const QString path = save(coordinates(600, 300), "photo.png");
    QString error;
    ASSERT_TRUE(loadCover(d, path, &error));
    turnCover(d, Turn::FlipVertical);
    d.DocumentLayers.setLayerOffset(0, QPoint(2, 3));
    // Reloading brings back the file's pixels, undoing the flip, but keeps the offset (2, 3) set
    // by hand.
    EXPECT_EQ(reloadCover(d, path, &error), ReloadOutcome::Reloaded);
    EXPECT_EQ(d.cover(), coordinates(600, 300));
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(2, 3));

    QFile::remove(path);
    // When the file is gone, the cover stays as it was, and the error message quotes the path.
    EXPECT_EQ(reloadCover(d, path, &error), ReloadOutcome::Missing);
    EXPECT_EQ(error, "Sorry... can't find the\n\"" + path + "\"");
    EXPECT_EQ(d.cover(), coordinates(600, 300));
}

TEST_F(CoverCommands, ExportedHeaderIsTheHeaderRectangle)
{
    QString error;
    ASSERT_TRUE(loadCover(d, save(coordinates(1000, 400), "wide.png"), &error));
    const QString out = dir.filePath("header");
    ASSERT_FALSE(exportDocument(d, "Cover", out, &error).isEmpty()) << error.toStdString();
    const Bitmap header = Bitmap::load(out + ".png");
    ASSERT_EQ(header.size(), QSize(520, 260));
    // The left 520 columns and top 260 rows of the photo.
    EXPECT_EQ(header, coordinates(1000, 400).copy(QRect(0, 0, 520, 260)));

    // Dragged to (100, 100): the uncovered corner is transparent.
    d.DocumentLayers.setLayerOffset(0, QPoint(100, 100));
    // The photo's top-left now falls at (100 − 16, 100 − 21) = (84, 79) in the header, so pixel
    // (83, 78) is uncovered and header pixel (519, 259) is photo pixel (435, 180).
    ASSERT_FALSE(exportDocument(d, "Cover", out + ".png", &error).isEmpty());
    const Bitmap moved = Bitmap::load(out + ".png");
    EXPECT_EQ(moved.pixel(0, 0), Pixel::transparent());
    EXPECT_EQ(moved.pixel(83, 78), Pixel::transparent());
    EXPECT_EQ(moved.pixel(84, 79), coordinates(1, 1).pixel(0, 0));
    EXPECT_EQ(moved.pixel(519, 259), coordinates(1000, 400).pixel(519 - 84, 259 - 79));
}

TEST_F(AvatarCommands, SliceTakesEveryVisibleLayerUnderTheFrame)
{
    d.setCover(Bitmap(520, 260, kRed));
    // The blue square is placed at (224, 45) so that it fills the avatar's top-left 20x20 pixels.
    // The green layer is hidden (last argument false) and must not appear in the avatar.
    d.addLayer(Bitmap(20, 20, kBlue), QPoint(224, 45), 255, "blue", "blue", ImageLayer);
    d.addLayer(Bitmap(550, 350, kGreen), QPoint(0, 0), 255, "hidden", "hidden", ImageLayer, false);
    d.AvatarFromTemplate = true;
    test::step(d, [&] { sliceAvatar(d); });
    ASSERT_EQ(d.AvatarImage.size(), QSize(73, 73));
    EXPECT_EQ(d.AvatarImage.pixel(0, 0), kBlue);
    EXPECT_EQ(d.AvatarImage.pixel(19, 19), kBlue);
    EXPECT_EQ(d.AvatarImage.pixel(20, 20), kRed);
    EXPECT_EQ(d.AvatarImage.pixel(72, 72), kRed);
    EXPECT_EQ(d.AvatarUnfiltered, d.AvatarImage);
    // The preview overlay's layer 3 must refer to the avatar bitmap itself, not to a copy.
    EXPECT_EQ(&d.PreviewOverlay.layerBitmap(3), &d.AvatarImage);
    EXPECT_FALSE(d.AvatarFromTemplate);
    EXPECT_TRUE(d.DocumentModified());
}

TEST_F(AvatarCommands, RemoveAllFiltersBringsBackTheSlicedAvatar)
{
    d.setCover(coordinates(520, 260));
    sliceAvatar(d);
    const Bitmap sliced = d.AvatarImage;
    turnAvatar(d, Turn::Clockwise);
    turnAvatar(d, Turn::FlipHorizontal);
    // Stands in for a filter's result, so the test can check that restoreAvatar goes back to the
    // unfiltered copy.
    d.AvatarImage.fill(kGreen); // what a filter might leave
    ASSERT_NE(d.AvatarImage, sliced);
    test::step(d, [&] { restoreAvatar(d); });
    EXPECT_EQ(d.AvatarImage, sliced);
    EXPECT_TRUE(d.DocumentModified()); // a change like any other
}

TEST_F(AvatarCommands, TurnsLeaveTheUnfilteredCopy)
{
    d.setCover(coordinates(520, 260));
    sliceAvatar(d);
    const Bitmap sliced = d.AvatarImage;
    turnAvatar(d, Turn::CounterClockwise);
    EXPECT_EQ(d.AvatarImage.size(), QSize(73, 73));
    // A counter-clockwise turn moves the top-left pixel to the bottom-left, (0, 72), while the
    // unfiltered copy keeps the sliced picture.
    EXPECT_EQ(d.AvatarImage.pixel(0, 72), sliced.pixel(0, 0));
    EXPECT_EQ(d.AvatarUnfiltered, sliced);
}

TEST_F(AvatarCommands, ClearMakesBothTransparentAndExportsSo)
{
    d.setCover(Bitmap(520, 260, kRed));
    sliceAvatar(d);
    test::step(d, [&] { clearAvatarImage(d); });
    EXPECT_EQ(d.AvatarImage, Bitmap(73, 73));
    EXPECT_EQ(d.AvatarUnfiltered, Bitmap(73, 73));
    EXPECT_TRUE(d.DocumentModified());
    QString error;
    const QString out = dir.filePath("avatar.png");
    // The cleared avatar is expected to be written out as an empty 73x73 picture.
    ASSERT_FALSE(exportDocument(d, "Avatar", out, &error).isEmpty()) << error.toStdString();
    EXPECT_EQ(Bitmap::load(out), Bitmap(73, 73));
}
