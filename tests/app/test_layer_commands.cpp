/*
 * Exercises the layer commands on a Document: dropping and importing picture files, deleting and
 * restoring, moving, duplicating, resizing, flipping and naming layers. It also covers where new
 * layers land and two pieces of interaction state. PreviewDrag needs press() before move().
 * LayerNudge folds arrow-key moves into history steps by time and layer. Most tests check both the
 * entry list (captions) and the layer stack (names), which must stay in the same order.
 */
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

// A document with the cover and `n` picture layers named L1..Ln at (10*i, 5*i).
void addLayers(Document& d, int n)
{
    // Layer Li has size (8+i)x(4+i) and offset (10i, 5i). With the cover at index 0, Li sits at
    // index i.
    for (int i = 1; i <= n; ++i) {
        const QString name = QStringLiteral("L%1").arg(i);
        d.addLayer(Bitmap(8 + i, 4 + i, Pixel(uint8_t(i * 20), 0, 0)), QPoint(10 * i, 5 * i), 255, name, name,
                   ImageLayer);
    }
}

// Captions as shown in the layer list, in entry order.
QStringList captions(const Document& d)
{
    QStringList out;
    for (const LayerEntry& e : d.entries())
        out << e.caption;
    return out;
}

// Names as the layer stack reports them, in stack order. Used to check that the stack moves in
// step with the entries.
QStringList stackNames(const Document& d)
{
    QStringList out;
    for (int i = 0; i < d.layerCount(); ++i)
        out << d.DocumentLayers.layerName(i);
    return out;
}

} // namespace

TEST(LayerCommands, DroppablePictureExtensions)
{
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"a.png", true},       {"/x/b.PNG", true},  {"c.Jpeg", true},   {"d.jpg", true},  {"e.GIF", true},
        {"f.bmp", true},       {"g.txt", false},    {"h.jpe", false},   {"i.tif", false}, {"j.png.txt", false},
        {"k.pgm", false},      {"png", false},      {"l.pn\u0261", false},
    };
    // Matching is case-insensitive on png, jpg, jpeg, gif and bmp. Only the last extension counts,
    // and a bare "png" with no dot is refused.
    for (const auto& c : cases)
        EXPECT_EQ(isDroppablePicture(QString::fromUtf8(c.name)), c.accepted) << c.name;
}

TEST(LayerCommands, DropAddsPicturesInOrderAndSkipsOthers)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("Sun.PNG"), bmp = dir.filePath("moon.bmp"), txt = dir.filePath("notes.txt");
    ASSERT_TRUE(Bitmap(30, 20, kRed).save(dir.filePath("sun.png")));
    // The file is saved under a lower-case name and then renamed, so the drop sees "Sun.PNG". The
    // caption must keep that case.
    QFile::rename(dir.filePath("sun.png"), png);
    ASSERT_TRUE(Bitmap(5, 6, kBlue).save(bmp));
    test::writeFile(txt, "hello");

    Document d;
    QString error;
    // The text file is skipped without an error. The return value counts only the two pictures
    // added, in drop order.
    EXPECT_EQ(test::step(d, [&] { return dropFiles(d, {txt, png, bmp}, &error); }), 2);
    EXPECT_EQ(captions(d), QStringList({"Cover Photo", "Sun.PNG", "moon.bmp"}));
    EXPECT_EQ(stackNames(d), QStringList({"Cover Photo", "Sun.PNG", "moon.bmp"}));
    EXPECT_EQ(d.entry(1).icon, ImageLayer);
    EXPECT_TRUE(d.entry(1).checked);
    // Dropped pictures go to (0, 0), unlike importLayer, which places a picture at the cover
    // origin (16, 21).
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(0, 0));
    EXPECT_EQ(d.DocumentLayers.layerOpacity(1), 255);
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1), Bitmap(30, 20, kRed));
    EXPECT_TRUE(d.DocumentModified());
}

TEST(LayerCommands, UndecodablePictureLeavesDocumentAsItWas)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.png"), bad = dir.filePath("broken.png");
    ASSERT_TRUE(Bitmap(4, 4, kRed).save(good));
    // These bytes carry a PNG extension but do not decode, so the loader must fail on them.
    test::writeFile(bad, "\x89PNG not really");

    Document d;
    QString error;
    // A drop keeps the pictures before the broken one and reads none after it.
    EXPECT_EQ(test::step(d, [&] { return dropFiles(d, {good, bad, good}, &error); }), 1);
    // The error message must name the file that failed.
    EXPECT_TRUE(error.contains("broken.png")) << error.toStdString();
    EXPECT_EQ(captions(d), QStringList({"Cover Photo", "good.png"}));
    // One undo removes the whole drop, leaving only the cover.
    d.history().undo();
    EXPECT_EQ(d.layerCount(), 1);

    error.clear();
    // A failed import returns -1, adds no layer and leaves the document unmodified.
    EXPECT_EQ(test::step(d, [&] { return importLayer(d, bad, &error); }), -1);
    EXPECT_TRUE(error.contains("broken.png"));
    EXPECT_EQ(d.layerCount(), 1);
    EXPECT_FALSE(d.DocumentModified());

    EXPECT_EQ(test::step(d, [&] { return importLayer(d, good, &error); }), 1);
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(16, 21));
    // LayerEntry compares caption, icon and checked state together.
    EXPECT_EQ(d.entry(1), (LayerEntry{"good.png", ImageLayer, true}));
    EXPECT_TRUE(d.DocumentModified());
}

TEST(LayerCommands, DeleteTwiceAndRestoreByKind)
{
    Document d;
    addLayers(d, 3);
    // A child named L2 under the text settings root is what makes L2 a text layer for
    // restoreLayer.
    d.TextSettingsTree.root.addChild("L2"); // L2 is a text layer

    EXPECT_EQ(deleteLayer(d, 0), DeleteOutcome::Nothing); // the cover cannot be deleted
    EXPECT_EQ(restoreLayer(d, 1), DeletedLayer);           // not deleted: nothing happens
    EXPECT_EQ(d.entry(1).icon, ImageLayer);

    // The first delete only trashes a layer. Its icon becomes DeletedLayer, and it is unticked and
    // hidden, but it stays in place.
    for (int i : {1, 2}) {
        EXPECT_EQ(deleteLayer(d, i), DeleteOutcome::Trashed);
        EXPECT_EQ(d.entry(i).icon, DeletedLayer);
        EXPECT_FALSE(d.entry(i).checked);
        EXPECT_FALSE(d.DocumentLayers.layerVisible(i));
    }
    // Restore returns the kind the layer had: image for L1, text for L2 because of its text
    // settings.
    EXPECT_EQ(restoreLayer(d, 1), ImageLayer);
    EXPECT_EQ(restoreLayer(d, 2), TextLayer);
    for (int i : {1, 2}) {
        EXPECT_EQ(d.entry(i).icon, i == 1 ? ImageLayer : TextLayer);
        EXPECT_TRUE(d.entry(i).checked);
        EXPECT_TRUE(d.DocumentLayers.layerVisible(i));
    }

    // Deleting a deleted entry removes layer and entry; the rest keep their order.
    test::step(d, [&] { return deleteLayer(d, 2); });
    // A second delete on an already trashed entry removes it from both the list and the stack.
    EXPECT_EQ(deleteLayer(d, 2), DeleteOutcome::Removed);
    EXPECT_EQ(captions(d), QStringList({"Cover Photo", "L1", "L3"}));
    EXPECT_EQ(stackNames(d), QStringList({"Cover Photo", "L1", "L3"}));
    EXPECT_TRUE(d.DocumentModified());
}

TEST(LayerCommands, MoveStopsAtTheCoverAndAtTheTop)
{
    Document d;
    addLayers(d, 3);
    // Index 1 cannot go below the cover, the top layer cannot go higher, and the cover itself
    // never moves. All three return -1 and change nothing.
    EXPECT_EQ(moveLayerUp(d, 1), -1);
    EXPECT_EQ(moveLayerDown(d, 3), -1);
    EXPECT_EQ(moveLayerDown(d, 0), -1);
    EXPECT_EQ(captions(d), QStringList({"Cover Photo", "L1", "L2", "L3"}));

    // L3 moves from 3 to 2, giving L1 L3 L2. Then L1 moves from 1 to 2, giving L3 L1 L2. Each call
    // returns the new index.
    EXPECT_EQ(moveLayerUp(d, 3), 2);
    EXPECT_EQ(moveLayerDown(d, 1), 2);
    EXPECT_EQ(captions(d), QStringList({"Cover Photo", "L3", "L1", "L2"}));
    EXPECT_EQ(stackNames(d), captions(d));
    // The offset travels with the layer. L3's (30, 15) is now at index 1.
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(30, 15));
}

TEST(LayerCommands, DuplicateGoesToTheOriginWithoutAName)
{
    Document d;
    addLayers(d, 1);
    d.DocumentLayers.setLayerOffset(1, QPoint(120, 40));
    d.DocumentLayers.setLayerOpacity(1, 90);
    d.setEntryCaption(1, "Shown name");

    const int copy = duplicateLayer(d, 1);
    ASSERT_EQ(copy, 2);
    EXPECT_EQ(d.DocumentLayers.layerOffset(2), QPoint(0, 0));
    // The copy keeps the opacity and bitmap but resets the offset to (0, 0) and drops the raw
    // name.
    EXPECT_EQ(d.DocumentLayers.layerOpacity(2), 90);
    EXPECT_EQ(d.DocumentLayers.layerRawName(2), QString());
    // With no raw name, the stack reports "Layer3" for the layer at index 2.
    EXPECT_EQ(d.DocumentLayers.layerName(2), "Layer3");
    EXPECT_EQ(d.entry(2), (LayerEntry{"Shown name", ImageLayer, true}));
    EXPECT_EQ(d.DocumentLayers.layerBitmap(2), d.DocumentLayers.layerBitmap(1));
    // A copy, not a shared picture.
    d.DocumentLayers.layerBitmapForEdit(1).fill(kBlue);
    EXPECT_NE(d.DocumentLayers.layerBitmap(2), d.DocumentLayers.layerBitmap(1));

    // A hidden layer's copy is hidden too, and its entry says so.
    d.setLayerVisible(1, false);
    const int hidden = test::step(d, [&] { return duplicateLayer(d, 1); });
    EXPECT_FALSE(d.entry(hidden).checked);
    EXPECT_FALSE(d.DocumentLayers.layerVisible(hidden));
    EXPECT_TRUE(d.DocumentModified());
}

TEST(LayerCommands, ResizeTargets)
{
    const struct {
        QSize now, wanted;
        bool keep;
        QSize expected;
    } cases[] = {
        {{400, 100}, {200, 200}, true, {200, 50}},
        {{400, 100}, {200, 200}, false, {200, 200}},
        {{1000, 400}, {520, 260}, true, {520, 208}},
        {{100, 50}, {300, 300}, true, {300, 150}},
        {{3, 3}, {2, 2}, true, {2, 2}},
        {{7, 3}, {2, 2}, true, {2, 1}}, // 0.857 rounds to 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(resizeTarget(c.now, c.wanted, c.keep), c.expected)
            << c.now.width() << "x" << c.now.height() << " keep " << c.keep;
}

TEST(LayerCommands, ResizeLayerResamplesInPlace)
{
    Document d;
    d.addLayer(Bitmap(400, 100, kRed), QPoint(7, 9), 255, "wide", "wide", ImageLayer);
    EXPECT_EQ(test::step(d, [&] { return resizeLayer(d, 1, QSize(200, 200), true); }), QSize(200, 50));
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1).size(), QSize(200, 50));
    // A solid red source must stay red after resampling, so the centre sample is an exact match.
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1).pixel(100, 25), kRed);
    // Resizing keeps the layer's offset.
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(7, 9));
    EXPECT_TRUE(d.DocumentModified());
    EXPECT_EQ(resizeLayer(d, 1, QSize(200, 200), false), QSize(200, 200));
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1).size(), QSize(200, 200));
}

TEST(LayerCommands, FlipAndResetPosition)
{
    Document d;
    Bitmap b(2, 2, kRed);
    b.setPixel(0, 0, kBlue);
    // Blue sits only at (0, 0), so each flip can be traced by where the blue pixel ends up.
    d.addLayer(b, QPoint(50, 60), 255, "x", "x", ImageLayer);
    // A false argument flips horizontally, moving blue from (0, 0) to (1, 0).
    flipLayer(d, 1, false);
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1).pixel(1, 0), kBlue);
    // A true argument flips vertically, moving blue from (1, 0) to (1, 1).
    flipLayer(d, 1, true);
    EXPECT_EQ(d.DocumentLayers.layerBitmap(1).pixel(1, 1), kBlue);
    test::step(d, [&] { resetLayerPosition(d, 1); });
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(0, 0));
    EXPECT_TRUE(d.DocumentModified());
}

TEST(PreviewDrag, MovesBySteps)
{
    Document d;
    addLayers(d, 1); // L1 at (10, 5)
    PreviewDrag drag;
    drag.press(QPoint(100, 100));
    ScopedStep step(d.history(), "Move Layer"); // the window makes the drag one step
    // The offset moves by the pointer's change since the last point. (105, 98) minus (100, 100) is
    // (5, -2), so (10, 5) becomes (15, 3).
    EXPECT_TRUE(drag.move(d, 1, true, true, QPoint(105, 98)));
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(15, 3));
    // This delta is taken from (105, 98), not from the press point. (-25, 32) moves the layer to
    // (-10, 35).
    EXPECT_TRUE(drag.move(d, 1, true, true, QPoint(80, 130)));
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(-10, 35));
    // While the drag runs, both the layer stack and the preview overlay hold frozen ranges.
    EXPECT_GT(d.DocumentLayers.frozenRangeCount(), 0);
    EXPECT_GT(d.PreviewOverlay.frozenRangeCount(), 0);
    step.end();
    EXPECT_TRUE(d.DocumentModified());

    // A move without Ctrl releases the pre-composed copies and moves nothing.
    EXPECT_FALSE(drag.move(d, 1, false, true, QPoint(90, 140)));
    EXPECT_EQ(d.DocumentLayers.frozenRangeCount(), 0);
    EXPECT_EQ(d.PreviewOverlay.frozenRangeCount(), 0);
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(-10, 35));
}

TEST(PreviewDrag, JumpsAfterAMoveWithoutCtrl)
{
    Document d;
    PreviewDrag drag;
    drag.press(QPoint(10, 10));
    // Moved without Ctrl: the last point stays where the button went down.
    EXPECT_FALSE(drag.move(d, 0, false, true, QPoint(60, 30)));
    EXPECT_EQ(drag.lastPoint(), QPoint(10, 10));
    EXPECT_TRUE(drag.move(d, 0, true, true, QPoint(70, 40)));
    // (70, 40) minus (10, 10) is (60, 30), added to the cover's (16, 21).
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16 + 60, 21 + 30));
}

TEST(PreviewDrag, NothingForHiddenOrMissingSelectionOrOtherButton)
{
    Document d;
    addLayers(d, 1);
    d.setLayerVisible(1, false);
    PreviewDrag drag;
    drag.press(QPoint(0, 0));
    // The layer is unticked, so it is not dragged.
    EXPECT_FALSE(drag.move(d, 1, true, true, QPoint(5, 5)));  // unticked
    EXPECT_FALSE(drag.move(d, -1, true, true, QPoint(5, 5))); // no selection
    EXPECT_FALSE(drag.move(d, 0, true, false, QPoint(5, 5))); // no left button
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(10, 5));
    EXPECT_EQ(d.DocumentLayers.layerOffset(0), QPoint(16, 21));
}

TEST(LayerCommands, DesignedLayersGetNamesOfTheirOwn)
{
    Document d;
    d.addLayer(Bitmap(4, 4), QPoint(), 255, "social button", "x", ImageLayer);
    d.addLayer(Bitmap(4, 4), QPoint(), 255, "Social Button 2", "y", ImageLayer);
    // Name matching ignores letter case. The base name and "2" are both taken, so the next free
    // suffix is 3.
    EXPECT_EQ(uniqueLayerName(d, "Social Button"), "Social Button 3"); // letter case ignored
    EXPECT_EQ(uniqueLayerName(d, "Badge"), "Badge");
    // A designed layer takes a unique name for both the stack and its caption, and lands at
    // landingPosition for its size.
    const int i = insertDesignedLayer(d, Bitmap(5, 3, kRed), "Social Button");
    EXPECT_EQ(d.DocumentLayers.layerName(i), "Social Button 3");
    EXPECT_EQ(d.entry(i), (LayerEntry{"Social Button 3", ImageLayer, true}));
    EXPECT_EQ(d.DocumentLayers.layerOffset(i), landingPosition(d.layout(), QSize(5, 3)));
    EXPECT_EQ(d.DocumentLayers.layerBitmap(i), Bitmap(5, 3, kRed));
}

// New designed layers land inside the header clear of the avatar frame
// (220, 41, 81, 81), 8 pixels from both: right of the frame in (309, 29) to
// (527, 272), else below it in (24, 130) to (527, 272).
TEST(LayerCommands, NewLayersLandInTheHeaderClearOfTheAvatar)
{
    const struct {
        QSize size;
        QPoint at;
    } cases[] = {
        {{148, 148}, {309 + 35, 29 + 48}}, // right of the frame
        {{219, 244}, {309, 29}},           // fills that part exactly
        {{220, 40}, {24 + 142, 130 + 51}}, // too wide for it: below the frame
        {{504, 143}, {24, 130}},
        {{505, 143}, {16 + 7, 21 + 58}},   // fits neither: centred in the header
        {{600, 400}, {16 - 40, 21 - 70}},
    };
    const ProfileLayout& l = kTwitterLayout;
    for (const auto& c : cases) {
        const QPoint at = landingPosition(l, c.size);
        EXPECT_EQ(at, c.at) << c.size.width() << "x" << c.size.height();
        // Only sizes that fit one of the two areas are sure to miss the frame. Centred pictures
        // may overlap it.
        if (c.size.width() <= 504)
            EXPECT_FALSE(QRect(at, c.size).intersects(l.avatarFrame));
    }
    // A picture's transparent margins do not count: its seen part lands.
    Bitmap picture(600, 100);
    for (int y = 5; y < 45; ++y)
        for (int x = 30; x < 230; ++x)
            picture.setPixel(x, y, kRed);
    // The visible 200x40 block fits the right-hand area at (309+9, 29+102). The offset then
    // subtracts the transparent margin of (30, 5).
    EXPECT_EQ(landingOffset(l, picture), QPoint(309 + 9, 29 + 102) - QPoint(30, 5));
}

// Arrow-key moves: a run of moves of one layer, each within a second of the
// one before, is one step; a pause, another layer or another step starts a
// new run.
TEST(LayerCommands, NudgesWithinASecondAreOneStep)
{
    Document d;
    d.addLayer(Bitmap(4, 4, kRed), QPoint(50, 60), 255, "a", "a", ImageLayer);
    d.addLayer(Bitmap(4, 4, kBlue), QPoint(70, 80), 255, "b", "b", ImageLayer);
    d.history().markSaved();
    const int start = d.history().index();
    LayerNudge nudge;
    const struct {
        int layer;
        QPoint delta;
        qint64 at;
        QPoint offset; // the layer's offset afterwards
        int steps;     // steps made since the start (the history's index)
    } presses[] = {
        {1, {1, 0}, 0, {51, 60}, 1},      {1, {1, 0}, 400, {52, 60}, 1},   {1, {0, 10}, 1400, {52, 70}, 1},
        {1, {-1, 0}, 2401, {51, 70}, 2},  // more than a second later
        {2, {0, -1}, 2500, {70, 79}, 3},  // another layer
        {1, {-1, 0}, 2600, {50, 70}, 4},  // back to the first: a new run
        {1, {0, 1}, 2700, {50, 71}, 4},   // ... going on
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.at);
        EXPECT_TRUE(nudge.move(d, p.layer, p.delta, p.at, "Move Layer"));
        EXPECT_EQ(d.DocumentLayers.layerOffset(p.layer), p.offset);
        EXPECT_EQ(d.history().index() - start, p.steps);
        EXPECT_EQ(d.history().undoText(), "Move Layer");
    }
    // Back to where the run began: no step is left of it.
    EXPECT_TRUE(nudge.move(d, 1, {0, -1}, 2800, "Move Layer"));
    EXPECT_TRUE(nudge.move(d, 1, {1, 0}, 2900, "Move Layer"));
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(51, 70));
    EXPECT_EQ(d.history().index() - start, 3);
    // There is no layer 9, and an empty delta moves nothing. Both calls return false.
    EXPECT_FALSE(nudge.move(d, 9, {1, 0}, 2900, "Move Layer"));
    EXPECT_FALSE(nudge.move(d, 1, {}, 2900, "Move Layer"));
    d.history().undo();
    d.history().undo();
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(52, 70)); // the first run undone as one
    d.history().undo();
    EXPECT_EQ(d.DocumentLayers.layerOffset(1), QPoint(50, 60));
    // Three undos return the history to the index where it was marked saved.
    EXPECT_FALSE(d.DocumentModified());
}
