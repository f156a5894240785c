/*
 * Checks that Document's history records each editing command as one undoable step: undo restores
 * the design captured before it, redo the design after it, and DocumentModified follows whether
 * the current state is the saved one. Design snapshots compare whole documents with copied pixels,
 * and prepare builds a populated starting document. Further tests cover steps that change nothing,
 * ScopedStep keeping or rolling back on an exception, the saved-state marker, the limits on step
 * count and unshared picture bytes, and undo and redo reusing stored pictures instead of
 * recomputing them.
 */
#include "app/cover_commands.h"
#include "app/document.h"
#include "app/document_history.h"
#include "app/filter_commands.h"
#include "app/generator_commands.h"
#include "app/layer_commands.h"
#include "app/layout_commands.h"
#include "app/template_io.h"

#include "imaging/gradient.h"
#include "imaging/polka.h"
#include "support/history_step.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace corvane;

namespace {

const Pixel kRed(255, 0, 0);
const Pixel kBlue(0, 0, 255);

// Everything of the design, with pixels copied, so that a command that wrote
// into a picture it shares with a kept state would show.
struct Design {
    // One layer's pixels and settings as read from the LayeredBitmap, compared field by field.
    struct Layer {
        Bitmap pixels;
        QString name;
        QPoint offset;
        int opacity;
        bool visible;
        BlendOperation op;
        bool operator==(const Layer&) const = default;
    };
    std::vector<Layer> layers;
    std::vector<LayerEntry> entries;
    Bitmap avatar, unfiltered;
    QByteArray text;
    QString title, coverFile, caption;
    bool coverFromTemplate, avatarFromTemplate;
    // Compared by address, so only a switch to another layout object counts as a change.
    const ProfileLayout* layout;
    bool operator==(const Design&) const = default;

    // Text settings are compared as their written XML, so any change to the tree shows as
    // different bytes.
    explicit Design(const Document& d)
        : entries(d.entries()), avatar(d.AvatarImage.copy()), unfiltered(d.AvatarUnfiltered.copy()),
          text(writeXml(d.TextSettingsTree)), title(d.DocumentTitle), coverFile(d.CoverFileName), caption(d.Caption),
          coverFromTemplate(d.CoverFromTemplate), avatarFromTemplate(d.AvatarFromTemplate), layout(&d.layout())
    {
        const LayeredBitmap& s = d.DocumentLayers;
        // Layers are read in stack order with raw names, so a reorder, rename or deletion shows as
        // a difference.
        for (int i = 0; i < s.layerCount(); ++i)
            layers.push_back({s.layerBitmap(i).copy(), s.layerRawName(i), s.layerOffset(i), s.layerOpacity(i),
                              s.layerVisible(i), s.blendOperation(i)});
    }
};

// A document with a photo cover, two picture layers (one deleted once), a
// text layer and a sliced avatar, as a template could hold.
void prepare(Document& d)
{
    d.setCover(test::photoLike(600, 300, 7));
    d.addLayer(test::photoLike(40, 30, 2, 180), {30, 40}, 200, "Photo", "Photo", ImageLayer);
    d.addLayer(Bitmap(20, 10, kRed), {100, 60}, 255, "Red", "Red", ImageLayer);
    d.addLayer(Bitmap(30, 12, kBlue), {5, 5}, 255, "Hello", "Hello", TextLayer);
    d.TextSettingsTree.root.addChild("Hello").addChild("FontSize", "30");
    // Layer 2 is deleted once here, so the commands on index 2 start from an already deleted
    // layer.
    deleteLayer(d, 2);
    // An avatar is sliced so that the avatar turn, filter and clear commands have one to change.
    sliceAvatar(d);
}

} // namespace

// Every kind of command: one step; undo gives back the design before it, redo
// the design after it, and undoing to the saved design makes it unmodified.
TEST(DocumentHistory, EveryCommandUndoesAndRedoes)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png"), logo = dir.filePath("logo.png");
    ASSERT_TRUE(test::photoLike(300, 200, 9).save(photo));
    ASSERT_TRUE(Bitmap(12, 12, kBlue).save(logo));
    const QString saved = dir.filePath("saved.cvt");
    {
        // The saved template gets an extra layer so that opening it yields a design different from
        // the prepared one.
        Document t;
        prepare(t);
        t.addLayer(Bitmap(5, 5, kBlue), {1, 2}, 99, "Extra", "Extra", ImageLayer);
        SaveTemplate(t, saved);
    }
    // One generator is shared by reference between both bokeh commands.
    RandomGenerator random(3);
    FilterParams params;
    params.size = 6; // a pixelate block larger than one pixel
    using Run = std::function<void(Document&)>;
    // Builds a Run that applies filter k to target t with the shared params, captured by value.
    const auto filter = [&](FilterTarget t, FilterKind k) {
        return Run([=](Document& d) { applyFilter(d, t, k, params); });
    };
    // fresh marks commands run through applyFresh, which leave the document unmodified; setup
    // changes the document before the "before" snapshot so the command has something to change.
    const struct {
        const char* name;
        Run run;
        bool fresh = false;
        Run setup = {};
    } commands[] = {
        {"import layer", [&](Document& d) { importLayer(d, logo, nullptr); }},
        {"drop", [&](Document& d) { dropFiles(d, {logo, photo}, nullptr); }},
        {"delete", [](Document& d) { deleteLayer(d, 1); }},
        {"delete a deleted layer", [](Document& d) { deleteLayer(d, 2); }},
        {"restore", [](Document& d) { restoreLayer(d, 2); }},
        {"duplicate", [](Document& d) { duplicateLayer(d, 1); }},
        {"move up", [](Document& d) { moveLayerUp(d, 3); }},
        {"move down", [](Document& d) { moveLayerDown(d, 1); }},
        {"flip layer", [](Document& d) { flipLayer(d, 1, true); }},
        {"resize layer", [](Document& d) { resizeLayer(d, 1, QSize(80, 80), true); }},
        {"reset layer position", [](Document& d) { resetLayerPosition(d, 1); }},
        {"properties",
         [](Document& d) {
             // Three changes made in one step must be undone together.
             d.setLayerVisible(1, false);
             d.DocumentLayers.setLayerOpacity(1, 77);
             d.setEntryCaption(1, "Renamed");
         }},
        {"drag",
         [](Document& d) {
             // A press followed by three moves, all of which must be recorded as a single step.
             PreviewDrag drag;
             drag.press({10, 10});
             drag.move(d, 1, true, true, {30, 25});
             drag.move(d, 1, true, true, {50, 5});
             drag.move(d, 1, false, false, {50, 5});
         }},
        {"cover load", [&](Document& d) { loadCover(d, photo, nullptr); }},
        {"cover flip", [](Document& d) { turnCover(d, Turn::FlipHorizontal); }},
        {"cover rotate", [](Document& d) { turnCover(d, Turn::Clockwise); }},
        {"cover scale to fit", [](Document& d) { scaleCoverToFit(d); }},
        {"cover resize", [](Document& d) { resizeCover(d, QSize(300, 300), false); }},
        {"cover clear", [](Document& d) { clearCoverPhoto(d); }},
        {"cover reset position", [](Document& d) { resetCoverPosition(d); }, false,
         [](Document& d) { d.DocumentLayers.setLayerOffset(0, {3, 4}); }},
        {"cover fill", [](Document& d) { d.setCover(RenderGradient(300, 100, GradientSettings{})); }},
        {"avatar slice", [](Document& d) { sliceAvatar(d); }, false, [](Document& d) { clearAvatarImage(d); }},
        {"avatar flip", [](Document& d) { turnAvatar(d, Turn::FlipVertical); }},
        {"avatar filter", filter(FilterTarget::Avatar, FilterKind::Emboss)},
        {"avatar negative", filter(FilterTarget::Avatar, FilterKind::Negative)},
        {"avatar remove filters", [](Document& d) { restoreAvatar(d); }, false,
         [](Document& d) { applyFilter(d, FilterTarget::Avatar, FilterKind::Grayscale); }},
        {"avatar clear", [](Document& d) { clearAvatarImage(d); }},
        {"grayscale", filter(FilterTarget::Cover, FilterKind::Grayscale)},
        {"negative", filter(FilterTarget::Cover, FilterKind::Negative)},
        {"blur", filter(FilterTarget::Cover, FilterKind::Blur)},
        {"sharpen", filter(FilterTarget::Cover, FilterKind::Sharpen)},
        {"smooth", filter(FilterTarget::Cover, FilterKind::Smooth)},
        {"median", filter(FilterTarget::Cover, FilterKind::Median)},
        {"pixelate", filter(FilterTarget::Cover, FilterKind::Pixelate)},
        {"emboss", filter(FilterTarget::Cover, FilterKind::Emboss)},
        {"contour", filter(FilterTarget::Cover, FilterKind::Contour)},
        {"white bokeh", [&](Document& d) { addWhiteBokeh(d, random); }},
        {"colour bokeh", [&](Document& d) { addRandomColorBokeh(d, random); }},
        {"polka dot", [](Document& d) { addPolkaDot(d, PolkaPattern({kRed}, 10, 4, 520, 260)); }},
        {"change layout", [](Document& d) { changeLayout(d, kXLayout); }},
        {"template open", [&](Document& d) { OpenTemplate(d, saved); }, true},
        {"new", [](Document& d) { d.newDocument(Bitmap(10, 10, kRed)); }, true},
    };
    // Each command starts from its own prepared document, so none depends on another's result.
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        Document d;
        prepare(d);
        if (c.setup)
            c.setup(d);
        const Design before(d);
        if (c.fresh)
            d.history().applyFresh(c.name, [&] { c.run(d); });
        else
            test::step(d, [&] { c.run(d); });
        const Design after(d);
        // A command that changed nothing would make the undo check below meaningless.
        ASSERT_FALSE(after == before) << "the command changed nothing";
        ASSERT_EQ(d.history().count(), 1);
        // A fresh step such as open or new leaves the document unmodified, so after undo it is
        // modified, the reverse of every other command.
        EXPECT_EQ(d.DocumentModified(), !c.fresh);

        d.history().undo();
        EXPECT_TRUE(Design(d) == before);
        EXPECT_EQ(d.DocumentModified(), c.fresh);
        // Undo must keep overlay layer 3 pointing at the document's AvatarImage instead of a
        // restored copy.
        EXPECT_EQ(&d.PreviewOverlay.layerBitmap(3), &d.AvatarImage);
        d.history().redo();
        EXPECT_TRUE(Design(d) == after);
        EXPECT_EQ(d.DocumentModified(), !c.fresh);
    }
}

TEST(DocumentHistory, NothingChangedIsNoStep)
{
    Document d;
    prepare(d);
    // A blur with these params makes no change, so test::step is expected to report that no step
    // was made.
    EXPECT_FALSE(test::step(d, [&] { return applyFilter(d, FilterTarget::Cover, FilterKind::Blur, {0, -1}); }));
    test::step(d, [&] { d.DocumentLayers.setLayerOffset(1, d.DocumentLayers.layerOffset(1)); });
    test::step(d, [&] { return moveLayerUp(d, 1); });      // never below the cover
    // A failing open throws TemplateError out of apply and records nothing.
    EXPECT_THROW(d.history().apply("open", [&] { OpenTemplate(d, "/no/such/file.cvt"); }), TemplateError);
    // None of the four attempts added a step or marked the document modified.
    EXPECT_EQ(d.history().count(), 0);
    EXPECT_FALSE(d.DocumentModified());
    EXPECT_FALSE(d.history().canUndo());
}

// A step over several changes is kept by end(); one that an exception leaves
// puts the design back, keeps nothing and leaves undo working.
TEST(DocumentHistory, ScopedStepKeepsOrPutsBack)
{
    Document d;
    prepare(d);
    const Design start(d);
    {
        // Both offset changes inside the ScopedStep become one history step once end() is called.
        ScopedStep step(d.history(), "Move Layer");
        EXPECT_TRUE(d.history().inStep());
        d.DocumentLayers.setLayerOffset(1, {1, 2});
        d.DocumentLayers.setLayerOffset(1, {3, 4});
        step.end();
    }
    EXPECT_EQ(d.history().count(), 1);
    const Design moved(d);

    // The step is left by an exception before end(), so the opacity change is rolled back and no
    // step is kept.
    EXPECT_THROW(
        {
            ScopedStep step(d.history(), "Layer Properties");
            d.DocumentLayers.setLayerOpacity(1, 10);
            throw std::runtime_error("midway");
        },
        std::runtime_error);
    EXPECT_FALSE(d.history().inStep());
    EXPECT_TRUE(Design(d) == moved);
    EXPECT_EQ(d.history().count(), 1);
    // Undo goes back past the rolled-back attempt straight to the state before the move.
    d.history().undo();
    EXPECT_TRUE(Design(d) == start);
    d.history().redo();
    EXPECT_TRUE(Design(d) == moved);
}

TEST(DocumentHistory, SavedStateAndNames)
{
    QTemporaryDir dir;
    Document d;
    prepare(d);
    test::step(d, [&] { turnCover(d, Turn::Clockwise); });
    test::step(d, [&] { applyFilter(d, FilterTarget::Cover, FilterKind::Grayscale); });
    d.history().undo();
    // Saving after one undo marks the state after the rotation as the saved one.
    SaveTemplate(d, dir.filePath("work.cvt"));
    EXPECT_FALSE(d.DocumentModified());
    // Steps made by test::step are named Step, and redoText reports the name of the step redo
    // would apply.
    EXPECT_EQ(d.history().redoText(), "Step");

    d.history().redo();
    EXPECT_TRUE(d.DocumentModified());
    d.history().undo();
    EXPECT_FALSE(d.DocumentModified());
    // Undoing past the saved state marks the document modified again.
    d.history().undo();
    EXPECT_TRUE(d.DocumentModified());
    // Undo never brings back the name the design had before it was saved.
    EXPECT_EQ(d.DocumentTitle, "work.cvt");
    EXPECT_EQ(d.Package.FileName(), dir.filePath("work.cvt"));

    // A new step after undoing drops what could be redone; the saved state is
    // then out of reach.
    test::step(d, [&] { turnCover(d, Turn::FlipVertical); });
    EXPECT_FALSE(d.history().canRedo());
    d.history().undo();
    EXPECT_TRUE(d.DocumentModified());
}

TEST(DocumentHistory, OldStepsGoWhenTheLimitsAreReached)
{
    Document d;
    d.setCover(test::photoLike(100, 100, 4)); // 40,000 bytes a picture
    const qint64 picture = 100 * 100 * 4;

    // A limit of three steps with a byte budget too large to matter, so five rotations leave only
    // the newest three.
    d.history().setLimits(3, qint64(1) << 30);
    for (int i = 0; i < 5; ++i)
        test::step(d, [&] { turnCover(d, Turn::Clockwise); });
    EXPECT_EQ(d.history().count(), 3);

    // Room for the pictures of two steps besides the current one.
    d.history().setLimits(100, 2 * picture);
    const Bitmap start = d.cover().copy();
    for (int i = 0; i < 6; ++i)
        test::step(d, [&] { turnCover(d, Turn::FlipHorizontal); });
    // Each kept step stores one earlier cover of one picture's size, so a budget of two pictures
    // keeps two steps.
    EXPECT_EQ(d.history().count(), 2);
    EXPECT_LE(d.history().unsharedPictureBytes(), 2 * picture);
    d.history().undo();
    d.history().undo();
    EXPECT_FALSE(d.history().canUndo());
    EXPECT_EQ(d.cover(), start); // six flips: the fourth state is the start again
    EXPECT_TRUE(d.DocumentModified()); // the clean state was dropped

    // A single step larger than the budget is still kept: the last command can be undone.
    d.history().setLimits(100, picture / 2);
    // The step is kept even though its one picture exceeds the half-picture budget.
    test::step(d, [&] { turnCover(d, Turn::FlipHorizontal); });
    EXPECT_EQ(d.history().count(), 1);
    d.history().undo();
    EXPECT_EQ(d.cover(), start);
}

// The bytes counted follow the steps as undo shares, a new step cuts off
// the undone ones, and clear drops them all.
TEST(DocumentHistory, PictureBytesFollowTheKeptSteps)
{
    Document d;
    d.setCover(test::photoLike(100, 100, 4));
    const qint64 picture = 100 * 100 * 4;
    for (int i = 0; i < 3; ++i)
        test::step(d, [&] { turnCover(d, Turn::FlipHorizontal); });
    EXPECT_EQ(d.history().unsharedPictureBytes(), 3 * picture); // the three earlier covers
    d.history().undo();
    d.history().undo();
    // After two undos the stored covers are the same four states; the current one is among them
    // and is not counted.
    EXPECT_EQ(d.history().unsharedPictureBytes(), 3 * picture); // the current cover is one of the four
    // The two undone states go with their steps, leaving the start and the first flip stored
    // besides the current cover.
    test::step(d, [&] { turnCover(d, Turn::FlipVertical); });
    EXPECT_EQ(d.history().count(), 2);
    EXPECT_EQ(d.history().unsharedPictureBytes(), 2 * picture); // the two undone covers went with their steps
    // Clearing drops every step and its pictures.
    d.history().clear();
    EXPECT_EQ(d.history().unsharedPictureBytes(), 0);
}

TEST(DocumentHistory, UndoSharesPicturesInsteadOfCopying)
{
    Document d;
    d.setCover(test::photoLike(200, 100, 4));
    test::step(d, [&] { applyFilter(d, FilterTarget::Cover, FilterKind::Blur); });
    // The cacheKey of the image identifies its pixel buffer, so the same key after undo and redo
    // shows that redo reused the stored blurred picture instead of blurring again.
    const qint64 blurred = d.cover().image().cacheKey();
    d.history().undo();
    d.history().redo();
    EXPECT_EQ(d.cover().image().cacheKey(), blurred); // the same pixels, not a new blur
}
