/*
 * Slices the avatar from a red cover with a blue dot layer over it, then checks the avatar pixels,
 * the preview, a clockwise turn undone by restore, the avatar and cover exports, and clearing. The
 * dot sits exactly at the avatar's top-left corner, so single pixels show where each step put it.
 */
#include "main_form_fixture.h"

TEST_F(MainForm, SliceFilterRestoreAndExport)
{
    Bitmap cover(520, 260, kRed);
    loadCover(cover);
    // The offset (224, 45) is the avatar's top-left corner, so the dot becomes avatar pixel (0,
    // 0).
    doc().addLayer(Bitmap(10, 10, kBlue), QPoint(224, 45), 255, "dot", "dot", ImageLayer);
    form.refreshLayerList();
    form.Avatar->ASliceClick();
    expectStates({{"AClear", true}, {"ARestore", true}, {"ExportAvatar", true}, {"AvatarFilters", true}});
    EXPECT_EQ(doc().AvatarImage.pixel(0, 0), kBlue);
    EXPECT_EQ(doc().AvatarImage.pixel(10, 10), kRed);
    // The preview shows it in the frame.
    Bitmap surface;
    form.ZoneRedraw(surface);
    EXPECT_EQ(surface.pixel(224, 45), kBlue);
    EXPECT_EQ(surface.pixel(240, 60), kRed);

    form.Avatar->ARotateCWClick();
    // The avatar is 73 pixels wide, as the cleared size below shows, so a clockwise turn moves the
    // top-left pixel to (72, 0).
    EXPECT_EQ(doc().AvatarImage.pixel(72, 0), kBlue);
    form.Avatar->ARestoreClick();
    EXPECT_EQ(doc().AvatarImage.pixel(0, 0), kBlue);

    const QString out = dir.filePath("avatar.png");
    p.saveFiles.push_back(out);
    form.File->ExportAvatarClick();
    EXPECT_EQ(Bitmap::load(out), doc().AvatarImage);
    // The last filter string offered shows PNG first, then BMP and JPEG.
    EXPECT_EQ(p.fileFilters.last(), "Portable Network Graphics (*.png);;Bitmap (*.bmp);;JPEG (*.jpg)");

    p.saveFiles.push_back(dir.filePath("header"));
    form.File->ExportCoverClick();
    // No extension was picked, so the export is read back as header.png.
    const Bitmap header = Bitmap::load(dir.filePath("header.png"));
    ASSERT_EQ(header.size(), QSize(520, 260));
    EXPECT_EQ(header.pixel(0, 0), kRed);
    EXPECT_EQ(header.pixel(208, 24), kBlue); // (224, 45) in the layer space
    EXPECT_TRUE(p.messages.empty());

    form.Avatar->AClearClick();
    expectStates({{"AClear", false}, {"ExportAvatar", false}});
    EXPECT_EQ(doc().AvatarImage, Bitmap(73, 73));
}
