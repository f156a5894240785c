/*
 * Checks the Document model: its starting layers, list entries, avatar and settings, and how
 * composePreview draws the design under the card overlay so that layers show only through the
 * header window. The tests then check that layer entries, visibility, newDocument and clearCover
 * keep the layer stack and its entries in step. Each test builds its own Document, changes it
 * through public methods and compares pixels or fields with fixed expectations, so no test depends
 * on another.
 */
#include "app/document.h"
#include "app/preview.h"

#include "support/history_step.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Colour composePreview is expected to show outside the card, where no layer reaches.
const Pixel kPage(220, 223, 227);
// Colour expected on the card below the header window, where layers are hidden.
const Pixel kCardBottom(100, 100, 100);
// Fill of the 520 x 260 cover that a fresh Document starts with.
const Pixel kStartCover(245, 245, 245);
// Marker colour: any red pixel in a preview must come from a layer a test added.
const Pixel kRed(255, 0, 0);

} // namespace

TEST(Document, StartUpState)
{
    Document d;
    ASSERT_EQ(d.layerCount(), 1);
    ASSERT_EQ(d.entries().size(), 1u);
    // The single entry stands for the cover, is checked and carries the caption shown in lists;
    // the layer's own name is checked separately below.
    EXPECT_EQ(d.entry(0), (LayerEntry{"Cover Photo", CoverLayer, true}));
    EXPECT_EQ(d.DocumentLayers.layerName(0), "Cover Photo");
    // The cover sits at (16,21) in the 550 x 350 design, so the preview's first cover row is at y
    // 21.
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_EQ(d.DocumentLayers.size(), QSize(550, 350));
    // Every layer owns its picture, so the design can be kept as a value.
    EXPECT_TRUE(d.DocumentLayers.isOwned(0));
    EXPECT_EQ(d.cover(), Bitmap(520, 260, kStartCover));

    // With no avatar set, both avatar bitmaps are blank 73 x 73 pictures and hasAvatar reports
    // false.
    EXPECT_EQ(d.AvatarImage, Bitmap(73, 73));
    EXPECT_EQ(d.AvatarUnfiltered, Bitmap(73, 73));
    EXPECT_FALSE(d.hasAvatar());
    ASSERT_EQ(d.PreviewOverlay.layerCount(), 4);
    // Overlay layer 3 is the document's own AvatarImage object, not a copy, so changing the avatar
    // changes the preview without rebuilding the overlay.
    EXPECT_EQ(&d.PreviewOverlay.layerBitmap(3), &d.AvatarImage);
    EXPECT_EQ(d.PreviewOverlay.layerOffset(3), QPoint(224, 45));

    EXPECT_EQ(d.TextSettingsTree.root.name, "Corvane");
    EXPECT_EQ(d.LayersInfoTree.root.name, "LayersInfo");
    EXPECT_EQ(d.DocumentTitle, "Untitled");
    EXPECT_EQ(d.Caption, "Corvane-T v1.3 Lite");
    EXPECT_EQ(d.CoverFileName, "No cover image");
    EXPECT_FALSE(d.DocumentModified());
    EXPECT_FALSE(d.CoverFromTemplate);
    EXPECT_FALSE(d.AvatarFromTemplate);
}

TEST(Document, StartUpPreview)
{
    Document d;
    const Bitmap p = composePreview(d);
    ASSERT_EQ(p.size(), QSize(550, 350));
    struct Case {
        QPoint at;
        Pixel expected;
        const char* what;
    };
    // Each case pairs a point with its expected pixel; for example, (260,80) lies inside the
    // avatar frame, but the empty avatar lets the cover colour show there.
    const Case cases[] = {
        {{5, 5}, kPage, "page outside the card"},
        {{545, 345}, kPage, "page, bottom right"},
        {{100, 100}, kStartCover, "header window"},
        {{30, 21}, kStartCover, "header's first row of cover"},
        {{100, 300}, kCardBottom, "card below the header"},
        {{222, 100}, Pixel(255, 255, 255), "avatar frame"},
        {{260, 80}, kStartCover, "empty avatar shows the document"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(p.pixel(c.at.x(), c.at.y()), c.expected) << c.what;
    // The card outline shows as a grey line along the top of the header window.
    const Pixel outline = p.pixel(100, 20);
    EXPECT_NE(outline, kPage);
    EXPECT_LT(outline.r, 220);
}

TEST(Document, PreviewShowsLayersOnlyThroughTheHeaderWindow)
{
    Document d;
    d.addLayer(Bitmap(550, 350, kRed), QPoint(0, 0), 255, "Red", "Red", ImageLayer);
    d.setAvatar(Bitmap(73, 73, Pixel(0, 0, 255)));
    const Bitmap p = composePreview(d);
    // The frame's rounded corners leave its corner pixels to the header.
    const QRect window(15, 20, 522, 261), frame = QRect(220, 41, 81, 81).adjusted(1, 1, -1, -1);
    int redInside = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 550; ++x) {
            const bool red = p.pixel(x, y) == kRed;
            // Red outside the window or inside the frame would mean the layer leaked past the card
            // or under the avatar.
            if (!window.contains(x, y) || frame.contains(x, y))
                ASSERT_FALSE(red) << x << "," << y;
            redInside += red;
        }
    // The window holds about 522 x 261 pixels, so more than 100,000 red ones means the layer fills
    // most of it.
    EXPECT_GT(redInside, 500 * 200);
    // The opaque blue avatar covers the red layer inside its frame.
    EXPECT_EQ(p.pixel(260, 80), Pixel(0, 0, 255));

    // A hidden layer contributes nothing.
    d.setLayerVisible(1, false);
    EXPECT_FALSE(d.entry(1).checked);
    d.clearAvatar();
    // With the red layer hidden and the avatar cleared, the preview must match a fresh document's
    // pixel for pixel.
    EXPECT_EQ(composePreview(d), composePreview(Document()));
}

TEST(Document, TextOverlayIsDrawnLastInsideTheHeaderWindow)
{
    Document d;
    LayeredBitmap text(550, 350);
    text.addLayer(Bitmap(550, 350, kRed), QPoint(0, 0));
    // The optional text overlay is passed separately and drawn after the avatar.
    const Bitmap shown = composePreview(d, &text);
    EXPECT_EQ(shown.pixel(230, 50), kRed); // over the avatar
    // Outside the header window a layer is never seen, so neither is the text.
    EXPECT_EQ(shown.pixel(5, 5), kPage);
    EXPECT_EQ(shown.pixel(540, 100), kPage);
    text.setLayerVisible(0, false);
    // Hiding the overlay's only layer must give the same pixel as passing no overlay at all.
    EXPECT_EQ(composePreview(d, &text).pixel(230, 50), composePreview(d).pixel(230, 50));
}

TEST(Document, EntriesFollowTheirLayers)
{
    Document d;
    d.addLayer(Bitmap(4, 4), {1, 1}, 255, "A", "Caption A", ImageLayer);
    // The trailing false adds the layer hidden, and its entry starts unchecked to match.
    d.addLayer(Bitmap(5, 5), {2, 2}, 128, "B", "Caption B", TextLayer, false);
    // Icon 4 is none of the named kinds; its entry is expected to report ImageLayer.
    d.addLayer(Bitmap(6, 6), {3, 3}, 255, "C", "Caption C", 4);
    EXPECT_FALSE(d.DocumentLayers.layerVisible(2));
    EXPECT_FALSE(d.entry(2).checked);
    EXPECT_EQ(d.entry(3).kind(), ImageLayer); // icon 4 behaves as an image

    // Moving layer 3 to index 1 shifts A and B down, and the entries must move the same way, as
    // the loop checks each caption against its layer's name.
    d.moveLayer(3, 1);
    const char* order[] = {"Cover Photo", "C", "A", "B"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d.DocumentLayers.layerName(i), order[i]);
        if (i > 0)
            EXPECT_EQ(d.entry(i).caption, QString("Caption ") + order[i]);
    }
    // After the move the order is Cover, C, A, B, so removing index 2 drops A, and B moves up to
    // index 2 in both the layers and the entries.
    d.removeLayer(2);
    ASSERT_EQ(d.layerCount(), 3);
    ASSERT_EQ(d.entries().size(), 3u);
    EXPECT_EQ(d.entry(2).caption, "Caption B");
    EXPECT_EQ(d.DocumentLayers.layerName(2), "B");

    // setLayerVisible updates both the layer's flag and its entry's checked state.
    d.setLayerVisible(2, true);
    EXPECT_TRUE(d.DocumentLayers.layerVisible(2));
    EXPECT_TRUE(d.entry(2).checked);
    // layerStatus formats the entry caption, the bitmap size as "Size: WxH" and the offset as
    // "x,y".
    EXPECT_EQ(d.layerStatus(2).name, "Caption B");
    EXPECT_EQ(d.layerStatus(2).size, "Size: 5x5");
    EXPECT_EQ(d.layerStatus(2).position, "2,2");
}

TEST(Document, NewDocumentStartsAgainFromThePicture)
{
    Document d;
    d.addLayer(Bitmap(4, 4, kRed), {}, 255, "Layer A", "Layer A", TextLayer);
    d.TextSettingsTree.root.addChild("LayerA").addChild("FontSize", "30");
    d.setAvatar(Bitmap(73, 73, kRed));
    d.DocumentTitle = "old.cvt";
    // The offset change is made inside a history step, which marks the document modified before
    // newDocument runs.
    test::step(d, [&] { d.DocumentLayers.setLayerOffset(0, QPoint(-40, 7)); });
    ASSERT_TRUE(d.DocumentModified());

    // A 30 x 20 picture is repeated from (0,0) over the 520 x 260 cover.
    const Bitmap tile = test::photoLike(30, 20, 3);
    // newDocument runs as a fresh history step, which is expected to leave the document
    // unmodified.
    d.history().applyFresh("New", [&] { d.newDocument(tile); });

    ASSERT_EQ(d.layerCount(), 1);
    EXPECT_EQ(d.entry(0), (LayerEntry{"Cover Photo", CoverLayer, true}));
    // The cover layer's own name becomes Layer1, while its entry caption stays Cover Photo.
    EXPECT_EQ(d.DocumentLayers.layerName(0), "Layer1");
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_TRUE(d.DocumentLayers.isOwned(0));
    ASSERT_EQ(d.cover().size(), QSize(520, 260));
    // Each point maps to the tile pixel at (x mod 30, y mod 20); for example, (31,45) takes tile
    // pixel (1,5) and (519,259) takes (9,19).
    for (QPoint p : {QPoint(0, 0), QPoint(29, 19), QPoint(31, 45), QPoint(519, 259), QPoint(517, 241)})
        EXPECT_EQ(d.cover().pixel(p.x(), p.y()), tile.pixel(p.x() % 30, p.y() % 20)) << p.x() << "," << p.y();

    EXPECT_FALSE(d.hasAvatar());
    EXPECT_EQ(d.AvatarUnfiltered, Bitmap(73, 73));
    EXPECT_TRUE(d.TextSettingsTree.root.children.empty());
    EXPECT_EQ(d.TextSettingsTree.root.name, "Corvane");
    EXPECT_EQ(d.DocumentTitle, "Untitled");
    // The caption is rebuilt from the reset title.
    EXPECT_EQ(d.Caption, "Untitled  - Corvane-T v1.3 Lite");
    EXPECT_EQ(d.CoverFileName, "Untitled cover image");
    EXPECT_FALSE(d.DocumentModified()); // a new document starts unmodified
}

TEST(Document, ClearCoverKeepsTheOtherLayers)
{
    Document d;
    const Bitmap photo = test::photoLike(1000, 400);
    d.setCover(photo);
    d.DocumentLayers.setLayerOffset(0, QPoint(-5, 9));
    d.addLayer(Bitmap(8, 8, kRed), {40, 50}, 255, "Top", "Top", ImageLayer);
    EXPECT_EQ(d.coverStatus().size, "Size: 1000x400");

    // Clearing the cover replaces it with a blank 520 x 260 bitmap and puts its offset back at
    // (16,21), even though it was moved to (-5,9).
    d.clearCover();
    EXPECT_EQ(d.cover(), Bitmap(520, 260));
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_EQ(photo.size(), QSize(1000, 400)); // the picture set before is untouched
    ASSERT_EQ(d.layerCount(), 2);
    // The other layer keeps its offset and its entry.
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(40, 50));
    EXPECT_EQ(d.entry(1).caption, "Top");
}
