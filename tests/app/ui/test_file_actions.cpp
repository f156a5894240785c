/*
 * Tests the file commands through the main window. The new-document flow asks about unsaved work
 * first. A saved template must reopen with its layers, offsets, opacity and filtered and
 * unfiltered avatar unchanged, and reloading reads from the template. The templates folder falls
 * back to the user's data folder. Save and open report progress once per member, and cancelling
 * keeps both the file and the document. The last test swaps in the real progress dialog to check
 * that Cancel is answered within a second.
 */
#include "main_form_fixture.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

TEST_F(MainForm, NewDocumentEnablesExportsButNotTheSaveButton)
{
    newDocument();
    EXPECT_EQ(caption(), "Untitled  - Corvane-T v1.3 Lite");
    EXPECT_EQ(panels(), QStringList({"Untitled cover image", "Size: 520x260", "0,0"}));
    expectStates({{"SaveBtn", false}, {"ExportTemplate", true}, {"ExportCover", true}, {"ResetPos", true},
                  {"ASlice", true}, {"ClearCover", false}, {"ScaleCover", false}, {"CoverMenu", true},
                  {"AvatarMenu", true}, {"LayersMenu", true}, {"ImageBtn", true}, {"QRCodeBtn", true},
                  {"AClear", false}});
    EXPECT_TRUE(form.acceptsDroppedFiles());
    EXPECT_FALSE(form.LayersHeader1->isVisibleTo(&form));
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), "Cover Photo");
    EXPECT_EQ(doc().DocumentLayers.layerName(0), "Layer1");
    EXPECT_EQ(doc().cover().size(), QSize(520, 260));
    EXPECT_FALSE(doc().DocumentModified());
}

TEST_F(MainForm, NewAsksFirstAndKeepsWorkWhenTheSaveIsCancelled)
{
    loadCover(Bitmap(20, 20, kRed));
    p.dialogs.push_back(answer(kModalCancel));
    form.File->NewImageClick();
    EXPECT_EQ(doc().cover().size(), QSize(20, 20));
    // Answering Save with no save path queued cancels the save dialog, so the work stays and the
    // document is still modified.
    p.dialogs.push_back(answer(kModalOk)); // save, but the save dialog is cancelled
    form.File->NewImageClick();
    EXPECT_EQ(doc().cover().size(), QSize(20, 20));
    EXPECT_TRUE(doc().DocumentModified());
    // kModalThird closes without saving, after which the new-template dialog is accepted.
    p.dialogs.push_back(answer(kModalThird));
    newDocument();
    EXPECT_EQ(p.dialogsShown, QStringList({"UnsavedBox", "UnsavedBox", "UnsavedBox", "TNewBox"}));
    EXPECT_EQ(doc().cover().size(), QSize(520, 260));
    EXPECT_FALSE(doc().DocumentModified());
}

TEST_F(MainForm, SaveTemplateThenOpenItAgain)
{
    loadCover(coordinates(600, 300), "photo.png");
    p.openFiles.push_back(save(Bitmap(30, 20, kBlue), "logo.png"));
    form.Insert->ImportLayerClick();
    doc().DocumentLayers.setLayerOffset(1, QPoint(224, 45));
    doc().DocumentLayers.setLayerOpacity(1, 200);
    form.Avatar->ASliceClick();
    // The flip makes the shown avatar differ from the unfiltered one, so the reopen can tell the
    // two apart.
    form.Avatar->AFlipHorizontalClick(); // the shown avatar differs from the unfiltered one

    const QString file = dir.filePath("My Header.cvt");
    p.saveFiles.push_back(file);
    // The click returns whether the template was written.
    ASSERT_TRUE(form.File->ExportTemplateClick());
    EXPECT_EQ(p.fileFilters.last(), "Corvane-T File (*.cvt)");
    EXPECT_EQ(caption(), "My Header.cvt - Corvane-T v1.3 Lite");
    EXPECT_EQ(form.statusPanel(0), "My Header.cvt/Cover Photo.png");
    EXPECT_FALSE(doc().DocumentModified());

    const std::vector<LayerEntry> entries = doc().entries();
    const Bitmap cover = doc().cover(), logo = doc().DocumentLayers.layerBitmap(1);
    const Bitmap unfiltered = doc().AvatarUnfiltered, shown = doc().AvatarImage;
    ASSERT_NE(shown, unfiltered);

    newDocument(); // saved: no question
    EXPECT_FALSE(p.dialogsShown.contains("UnsavedBox"));
    ASSERT_EQ(doc().layerCount(), 1);

    p.openFiles.push_back(file);
    form.File->OpenTemplatesClick();
    EXPECT_EQ(p.fileFilters.last(), "Corvane-T Files (*.cvt);;Corvane Files (*.cvl)");
    EXPECT_TRUE(p.messages.empty()) << p.messages[0].text.toStdString();
    EXPECT_EQ(doc().entries(), entries);
    ASSERT_EQ(doc().layerCount(), 2);
    EXPECT_EQ(doc().cover(), cover);
    // The cover's position (16, 21) is restored from the template as well.
    EXPECT_EQ(doc().DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(1), logo);
    EXPECT_EQ(doc().DocumentLayers.layerOffset(1), QPoint(224, 45));
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 200);
    EXPECT_EQ(doc().AvatarImage, shown); // the filters survive the save
    EXPECT_EQ(doc().AvatarUnfiltered, unfiltered);
    EXPECT_EQ(list()->count(), 2);
    EXPECT_EQ(caption(), "My Header.cvt - Corvane-T v1.3 Lite");
    EXPECT_EQ(form.statusPanel(0), "My Header.cvt/Cover Photo.png");
    expectStates({{"CoverMenu", true}, {"ClearCover", true}, {"ASlice", true}, {"AClear", true},
                  {"ExportAvatar", true}, {"SaveBtn", true}, {"LayersMenu", true}});

    // The avatar came from the template: "Remove All Filters" reads it from there.
    form.Avatar->AFlipVerticalClick();
    form.Avatar->ARestoreClick();
    EXPECT_EQ(doc().AvatarImage, unfiltered);
    // So did the cover: "Reload" reads the template's cover picture again.
    form.Cover->FlipVCoverClick();
    ASSERT_NE(doc().cover(), cover);
    form.Cover->ReloadCoverClick();
    EXPECT_EQ(doc().cover(), cover);
    EXPECT_TRUE(p.messages.empty());
}

TEST_F(MainForm, TemplatesFolderFallsBackToTheUsersDataFolder)
{
    // Given a writable program folder, a Templates folder is created inside it.
    EXPECT_EQ(TMainForm::ensureTemplatesFolder(dir.path()), dir.filePath("Templates"));
    EXPECT_TRUE(QFileInfo(dir.filePath("Templates")).isDir());

    // A program folder where nothing can be made (a file stands in its way).
    const QString blocked = garbage("blocked");
    // A file named "blocked" stands where the folder would go, so creation fails and the user's
    // data folder is used, without a message.
    const QString folder = TMainForm::ensureTemplatesFolder(blocked);
    EXPECT_EQ(folder, QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("Templates"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(p.messages.empty());
}

TEST_F(MainForm, TemplateSaveAndOpenReportEveryMemberAndCancelKeepsFileAndDocument)
{
    loadCover(coordinates(600, 300), "photo.png");
    for (const Pixel& c : {kRed, kBlue}) {
        p.openFiles.push_back(save(Bitmap(40, 30, c), "logo.png"));
        form.Insert->ImportLayerClick();
    }
    form.Avatar->ASliceClick();
    const QString file = dir.filePath("work.cvt");
    // Six members in total: the avatar, the cover and two layers, and two XML documents.
    const int members = 1 + 3 + 2; // avatar, three layers, two XML documents

    p.progressShown.clear();
    p.saveFiles.push_back(file);
    ASSERT_TRUE(form.File->ExportTemplateClick());
    ASSERT_EQ(p.progressShown.size(), 1u);
    EXPECT_EQ(p.progressShown[0].label, "Saving the template...");
    EXPECT_TRUE(p.progressShown[0].busyCursor);
    EXPECT_FALSE(p.progressShown[0].atOnce); // small pictures: shown only if it lasts
    // 0 %, one step per member, the file written at 100 %
    EXPECT_EQ(p.progressShown[0].percents.size(), size_t(members) + 2);
    EXPECT_EQ(p.progressShown[0].percents.back(), 100);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();

    // A changed design saved over it, cancelled part way: the file and the document stay.
    form.Cover->FlipVCoverClick();
    const DocumentState changed = doc().state();
    // Cancelling at the second report stops before any member; cancelling at members + 1 stops
    // after the last one. Either way the report count equals the cancel point.
    for (int at : {2, members + 1}) {
        p.progressShown.clear();
        p.cancelAtShowing = at;
        p.saveFiles.push_back(file);
        EXPECT_FALSE(form.File->ExportTemplateClick());
        ASSERT_EQ(p.progressShown.size(), 1u);
        EXPECT_EQ(p.progressShown[0].percents.size(), size_t(at));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), saved);
        f.close();
        EXPECT_TRUE(doc().DocumentModified());
        EXPECT_TRUE(doc().state().sameAs(changed));
    }
    EXPECT_TRUE(p.messages.empty());

    // Opening, cancelled at the third showing: the document stays.
    p.dialogs.push_back(answer(kModalThird)); // don't save the flipped design
    p.progressShown.clear();
    p.cancelAtShowing = 3;
    p.openFiles.push_back(file);
    form.File->OpenTemplatesClick();
    ASSERT_EQ(p.progressShown.size(), 1u);
    EXPECT_EQ(p.progressShown[0].label, "Opening the template...");
    // Cancelling at the third report leaves exactly three percentages, and the flipped design and
    // caption stay.
    EXPECT_EQ(p.progressShown[0].percents.size(), 3u);
    EXPECT_TRUE(doc().state().sameAs(changed));
    EXPECT_TRUE(doc().DocumentModified());
    EXPECT_EQ(caption(), "work.cvt - Corvane-T v1.3 Lite");

    p.dialogs.push_back(answer(kModalThird));
    p.progressShown.clear();
    p.cancelAtShowing = 0;
    p.openFiles.push_back(file);
    form.File->OpenTemplatesClick();
    ASSERT_EQ(p.progressShown.size(), 1u);
    // By the bytes of the pictures decoded: from 0 to 100 %, rising.
    const std::vector<int>& percents = p.progressShown[0].percents;
    ASSERT_GE(percents.size(), 3u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_FALSE(doc().DocumentModified());
    EXPECT_EQ(doc().layerCount(), 3);
    EXPECT_TRUE(p.messages.empty());
}

namespace {

// Scripted answers, but the real progress dialog.
struct RealProgressPrompts : ScriptedPrompts {
    // Overrides the scripted progress with the base Prompts one, so a real progress dialog appears
    // while everything else stays scripted.
    std::unique_ptr<ProgressView> progress(QWidget* parent, const QString& label, bool cancellable,
                                           bool atOnce) override
    {
        return Prompts::progress(parent, label, cancellable, atOnce);
    }
};

// Clicks Cancel on the progress dialog once it shows some progress; `clicked`
// starts then.
struct CancelClicker {
    // Polls every 20 ms for a visible progress dialog. `clicked` measures the time from the click
    // until the work stops.
    QTimer timer;
    QElapsedTimer clicked;
    CancelClicker()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QProgressDialog*>(w);
                // Skips hidden dialogs and ones still at 0, so the click lands while work is under
                // way.
                if (!dialog || !dialog->isVisible() || dialog->value() <= 0)
                    continue;
                QPushButton* cancel = dialog->findChild<QPushButton*>();
                if (!cancel)
                    continue;
                // Stops the timer before clicking, so Cancel is clicked once only.
                timer.stop();
                clicked.start();
                cancel->click();
            }
        });
        timer.start(20);
    }
};

} // namespace

// Cancel during the save of a large picture is answered within a second of
// the click, whatever the percentage does meanwhile; the file before stays
// and no temporary file is left.
TEST_F(MainForm, CancelDuringTheSaveOfALargePictureIsAnsweredAtOnce)
{
    const QString file = dir.filePath("large.cvt");
    p.saveFiles.push_back(file);
    // A first save of the new document gives the file whose bytes must survive the cancelled save.
    ASSERT_TRUE(form.File->ExportTemplateClick());
    const QByteArray before = test::readFile(file);

    // A 4000x3200 layer makes the save long enough to cancel while it runs.
    doc().addLayer(test::photoLike(4000, 3200, 4), {}, 255, QStringLiteral("Photo"), QStringLiteral("Photo"), ImageLayer);
    RealProgressPrompts real;
    real.saveFiles.push_back(file);
    // The real prompts are set only for the cancelled save and then put back, so later calls use
    // the scripted ones.
    setPrompts(&real);
    CancelClicker clicker;
    EXPECT_FALSE(form.File->ExportTemplateClick());
    setPrompts(&p);
    ASSERT_TRUE(clicker.clicked.isValid());
    EXPECT_LT(clicker.clicked.elapsed(), 1000);
    EXPECT_EQ(test::readFile(file), before);
    // Hidden files are listed too, so no leftover temporary file can escape the check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"large.cvt"});
    EXPECT_TRUE(real.messages.empty());

    // A piece of work whose percentage stays still for long sees the click too.
    CancelClicker again;
    QElapsedTimer working;
    working.start();
    bool stopped = false;
    {
        setPrompts(&real);
        LongWork work(&form, QStringLiteral("Working..."), true, true);
        // Reports a fixed 500 of 1000 and then keeps repeating it, so the percentage never moves.
        work.progress()(500, 1000);
        while (!stopped && working.elapsed() < 5000) {
            QThread::msleep(20);
            // The progress callback returns false once the dialog is cancelled, which ends the
            // loop. The 5 s limit keeps the test from hanging if it never does.
            stopped = !work.progress()(500, 1000);
        }
        setPrompts(&p);
    }
    EXPECT_TRUE(stopped);
    ASSERT_TRUE(again.clicked.isValid());
    // The callback's answer must come within a second of the click, even though the percentage
    // never changed.
    EXPECT_LT(again.clicked.elapsed(), 1000);
}
