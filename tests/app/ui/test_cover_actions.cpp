/*
 * Checks the cover commands through the main window. A picture that fails to decode leaves the
 * document unchanged and reports the file by name. Scaling, resizing with and without kept
 * proportions, and clearing each set the enabled controls and status panels. OK with unchanged
 * sizes adds no history step. Resetting the position updates the status. Long picture work shows a
 * cancellable progress, and cancelling restores the exact earlier state with no history step.
 */
#include "main_form_fixture.h"

TEST_F(MainForm, UndecodableCoverOrImportLeavesTheDocument)
{
    p.openFiles.push_back(garbage("nope.jpg"));
    form.Cover->CoverBtnClick();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].text.contains("nope.jpg"));
    // After the failed load the cover is still the default 520x260 light-grey picture.
    EXPECT_EQ(doc().cover(), Bitmap(520, 260, Pixel(245, 245, 245)));
    EXPECT_FALSE(on("CoverMenu"));
    EXPECT_EQ(form.statusPanel(0), "No cover image");

    newDocument();
    p.openFiles.push_back(garbage("nope.bmp"));
    form.Insert->ImportLayerClick();
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_TRUE(p.messages[1].text.contains("nope.bmp"));
    // The list holds only the cover entry, and the modified flag stays off.
    EXPECT_EQ(list()->count(), 1);
    EXPECT_FALSE(doc().DocumentModified());
}

TEST_F(MainForm, CoverLoadScaleAndResize)
{
    loadCover(coordinates(1000, 400), "wide.png");
    EXPECT_TRUE(doc().DocumentModified());
    expectStates({{"CoverMenu", true}, {"ClearCover", true}, {"ScaleCover", true}, {"ASlice", true},
                  {"SaveBtn", true}, {"ExportTemplate", true}, {"AClear", false}});
    EXPECT_EQ(doc().CoverFileName, "wide.png");

    form.selectEntry(-1);
    form.Cover->ScaleCoverClick();
    // 1000x400 scaled keeps the 2.5 ratio at a width of 550, giving 550x220.
    EXPECT_EQ(doc().cover().size(), QSize(550, 220));
    EXPECT_EQ(form.statusPanel(1), "Size: 550x220");
    EXPECT_EQ(form.statusPanel(2), "16,21");

    p.dialogs.push_back([](QDialog* d) {
        auto* box = static_cast<TSizeBox*>(d);
        EXPECT_TRUE(box->OKBtn1->isVisibleTo(box)); // the cover sizes hint is offered for the cover
        EXPECT_EQ(box->WSpin->value(), 550);
        EXPECT_EQ(box->HSpin->value(), 220);
        // With keep-proportions on, the width wins. Going from 550 to 275 halves the width, so the
        // height goes from 220 to 110, not 275.
        box->WSpin->setValue(275);
        box->HSpin->setValue(275);
        box->Prop->setChecked(true);
        return kModalOk;
    });
    form.Cover->ResizeCoverClick();
    EXPECT_EQ(doc().cover().size(), QSize(275, 110));
    EXPECT_EQ(form.statusPanel(1), "Size: 275x110");

    // Cancelled: nothing changes.
    form.Cover->ResizeCoverClick();
    EXPECT_EQ(doc().cover().size(), QSize(275, 110));

    form.Cover->ClearCoverClick();
    // Clearing turns off the cover commands but keeps the Cover Photo menu open for loading.
    expectStates({{"ClearCover", false}, {"ASlice", false}, {"ExportCover", false}, {"CoverMenu", true}});
}

TEST_F(MainForm, ResizeOkWithoutChangesKeepsALargePicture)
{
    // One side is above 4000 in each picture. OK with the values as shown must leave them
    // unclamped.
    loadCover(Bitmap(4100, 40, kRed), "large.png");
    p.openFiles.push_back(save(Bitmap(10, 4200, kBlue), "tall.png"));
    form.Insert->ImportLayerClick();
    // Each case is the entry to select, the resize command to run, and the size the picture must
    // keep.
    const struct {
        const char* what;
        int entry;
        void (*resize)(TMainForm&);
        QSize size;
    } cases[] = {
        {"cover", 0, [](TMainForm& f) { f.Cover->ResizeCoverClick(); }, QSize(4100, 40)},
        {"layer", 1, [](TMainForm& f) { f.Layers->SizeLayerClick(); }, QSize(10, 4200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.selectEntry(c.entry);
        const int steps = form.history().count();
        p.dialogs.push_back(answer(kModalOk));
        c.resize(form);
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(c.entry).size(), c.size);
        EXPECT_EQ(form.statusPanel(1), sizeText(c.size));
        // The history count is taken before the dialog, so an unchanged OK must leave it equal.
        EXPECT_EQ(form.history().count(), steps); // nothing changed, no step
    }
}

TEST_F(MainForm, StatusShowsThePositionAfterResetPosition)
{
    loadCover(Bitmap(600, 300, kRed));
    p.openFiles.push_back(save(Bitmap(30, 20, kBlue), "logo.png"));
    form.Insert->ImportLayerClick();
    const struct {
        const char* what;
        int selected; // the entry dragged and then selected (-1: none)
        void (*reset)(TMainForm&);
        const char* position;
    } cases[] = {
        {"cover, cover selected", 0, [](TMainForm& f) { f.Cover->ResetPosClick(); }, "16,21"},
        {"cover, nothing selected", -1, [](TMainForm& f) { f.Cover->ResetPosClick(); }, "16,21"},
        {"layer", 1, [](TMainForm& f) { f.Layers->LResetClick(); }, "0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The drag needs a selected entry, so the "nothing selected" case drags the cover and only
        // then clears the selection.
        form.selectEntry(c.selected < 0 ? 0 : c.selected);
        form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(237, 71));
        form.ZoneMouseUp();
        // Makes sure the drag really moved the entry, so the reset that follows has something to
        // undo.
        ASSERT_NE(form.statusPanel(2), c.position);
        form.selectEntry(c.selected);
        c.reset(form);
        EXPECT_EQ(form.statusPanel(2), c.position);
    }
}

TEST_F(MainForm, PictureWorkShowsProgressAndCancelLeavesTheDocument)
{
    loadCover(coordinates(900, 600), "photo.png");
    p.openFiles.push_back(save(coordinates(700, 400), "logo.png"));
    form.Insert->ImportLayerClick();
    const QString other = save(coordinates(800, 500), "other.png");
    // Returns a size-box answer with proportions off, so both the width and the height given are
    // taken.
    const auto resizeTo = [](int w, int h) {
        return [w, h](QDialog* d) {
            auto* box = static_cast<TSizeBox*>(d);
            box->Prop->setChecked(false);
            box->WSpin->setValue(w);
            box->HSpin->setValue(h);
            return kModalOk;
        };
    };
    const struct {
        const char* what;
        std::function<void()> run;
    } commands[] = {
        {"load cover", [&] { p.openFiles.push_back(other); form.Cover->CoverBtnClick(); }},
        {"reload cover", [&] { form.Cover->ReloadCoverClick(); }},
        {"import layer", [&] { p.openFiles.push_back(other); form.Insert->ImportLayerClick(); }},
        {"resize cover", [&] { p.dialogs.push_back(resizeTo(1200, 700)); form.Cover->ResizeCoverClick(); }},
        {"resize layer",
         [&] {
             form.selectEntry(1);
             p.dialogs.push_back(resizeTo(600, 900));
             form.Layers->SizeLayerClick();
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const DocumentState before = doc().state();
        const int steps = form.history().count();
        p.progressShown.clear();
        // Cancels at the second progress report, so exactly two percentages are recorded.
        p.cancelAtShowing = 2;
        c.run();
        ASSERT_EQ(p.progressShown.size(), 1u);
        EXPECT_TRUE(p.progressShown[0].cancellable);
        EXPECT_TRUE(p.progressShown[0].busyCursor);
        EXPECT_EQ(p.progressShown[0].percents.size(), 2u);
        // After the cancel the document must match its earlier state exactly, with no history
        // step, no message and no busy cursor left behind.
        EXPECT_TRUE(doc().state().sameAs(before));
        EXPECT_EQ(form.history().count(), steps);
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        p.progressShown.clear();
        // Zero turns cancelling off, so this run completes.
        p.cancelAtShowing = 0;
        c.run();
        ASSERT_EQ(p.progressShown.size(), 1u);
        EXPECT_EQ(p.progressShown[0].percents.back(), 100);
        EXPECT_GT(p.progressShown[0].percents.size(), 2u);
        // Each completed command adds exactly one history step.
        EXPECT_EQ(form.history().count(), steps + 1);
    }
}
