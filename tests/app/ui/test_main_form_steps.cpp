/*
 * Drives main windows through scripted prompt answers and checks what they show afterwards. The
 * first test starts a document in each of eight ways, saves it as a template, reopens it in a
 * second window and compares the enabled commands. The second runs a table of rows, each in its
 * own Session, and checks the undo caption, named commands, status panels, modified mark and
 * messages. On Unix other than macOS, the last two tests call the real prompts' URL opener and
 * program starter, using a fake opener put first on PATH or shell commands. Each step queues its
 * answers before the click that raises the prompt they answer.
 */
#include "app/ui/main_form.h"
#include "app/ui/wizard_box.h"
#include "designers/ui/qr_box.h"
#include "designers/ui/social_box.h"
#include "designers/ui/text_box.h"
#include "imaging/ui/new_box.h"
#include "template/glvfs_pak.h"
#include "template/png_member.h"
#include "ui/prompts.h"

#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

using namespace corvane;

namespace {

// The commands whose enabling follows the document (the layer group follows
// the selection, undo and redo the history).
std::set<QString> enabledCommands(const TMainForm& form)
{
    // These commands are left out so a set taken in one window can be compared with one from a
    // freshly reopened window, whose selection and history need not match.
    static const std::set<QString> ignored = {
        "UndoItem", "RedoItem", "UndoBtn", "RedoBtn", "RemoveLayer", "LDelete", "LCopy", "LUp",
        "LDown", "LProp", "CopyLayer", "VLayer", "HLayer", "RotateLayer", "SizeLayer", "LayerOptions",
        "ReloadLayer", "LReset"};
    // A set, so an action and a tool button with the same object name count once, and the
    // comparison ignores order.
    std::set<QString> on;
    // Unnamed objects are skipped because only names can be matched across two windows.
    for (const QAction* a : form.findChildren<QAction*>())
        if (!a->objectName().isEmpty() && a->isEnabled() && !ignored.count(a->objectName()))
            on.insert(a->objectName());
    // Tool buttons go into the same set of names as the actions.
    for (const QToolButton* b : form.findChildren<QToolButton*>())
        if (!b->objectName().isEmpty() && b->isEnabled() && !ignored.count(b->objectName()))
            on.insert(b->objectName());
    return on;
}

// "&New..." with one fill of the new-template dialog, each sub-dialog confirmed.
std::function<void(TMainForm&, ScriptedPrompts&)> newWith(void (TNewBox::*fill)(), QString texture = {})
{
    // The member pointer and texture path are captured by value, so the returned function stays
    // usable after newWith returns and can be stored in the cases table.
    return [fill, texture](TMainForm& form, ScriptedPrompts& p) {
        // A colour answer is queued for every fill, and the clears below drop it if the fill takes
        // none.
        p.colors.push_back(QColor(30, 90, 160));
        // Only the texture case gets a file answer; an empty texture queues nothing.
        if (!texture.isEmpty())
            p.openFiles.push_back(texture);
        // The first dialog answer fills the new-template dialog by calling the chosen slot through
        // the member pointer, e.g. &TNewBox::GradientFillClick, and then reports OK.
        p.dialogs.push_back([fill](QDialog* d) {
            (static_cast<TNewBox*>(d)->*fill)();
            return kModalOk;
        });
        p.dialogs.push_back([](QDialog*) { return kModalOk; }); // the gradient dialogs
        // The answers must already be queued here, because this call raises the prompts they
        // answer.
        form.NewImageClick();
        // The prompts object is shared by every case, so leftover answers are dropped before they
        // can reach the save and open steps that follow.
        p.dialogs.clear();
        p.colors.clear();
        p.openFiles.clear();
    };
}

} // namespace

// A template saved from a document, however the document began, opens again
// in a fresh window with every command that was enabled before the save, so
// it can be saved and exported again.
TEST(MainFormReopen, EveryWayADocumentStartsSavesAndReopensWithItsCommands)
{
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.png");
    // A 600x300 picture used by the photo and wizard-picture cases.
    ASSERT_TRUE(test::photoLike(600, 300, 3).save(photo));
    const QString texture = QDir(test::sourceDir()).filePath("data/Textures/Brick.cvx");
    const QString sample = QDir(test::sourceDir()).filePath("data/Templates/Sample.cvt");

    // Each case names how the document starts and gives a function that builds it in a given
    // window with given prompts.
    const struct {
        const char* start;
        std::function<void(TMainForm&, ScriptedPrompts&)> make;
    } cases[] = {
        {"New, solid colour", newWith(&TNewBox::SolidFillClick)},
        {"New, gradient", newWith(&TNewBox::GradientFillClick)},
        {"New, double gradient", newWith(&TNewBox::DoubleFillClick)},
        {"New, texture", newWith(&TNewBox::TextureFillClick, texture)},
        {"a photo",
         [&](TMainForm& form, ScriptedPrompts& p) {
             // Queued before CoverBtnClick, which asks for the cover's file.
             p.openFiles.push_back(photo);
             form.CoverBtnClick();
         }},
        {"the wizard's picture",
         [&](TMainForm& form, ScriptedPrompts& p) {
             // The wizard is triggered first so findChild can find it among the form's children.
             form.UseWizard->trigger();
             p.openFiles.push_back(photo);
             form.findChild<TWizard*>()->OKBtn2->click();
         }},
        {"the wizard's fill",
         [&](TMainForm& form, ScriptedPrompts& p) {
             form.UseWizard->trigger();
             // One OK answer for the dialog that OKBtn3 raises.
             p.dialogs.push_back([](QDialog*) { return kModalOk; });
             form.findChild<TWizard*>()->OKBtn3->click();
         }},
        {"a template",
         [&](TMainForm& form, ScriptedPrompts& p) {
             p.openFiles.push_back(sample);
             form.OpenTemplatesClick();
         }},
    };
    // Numbers each saved template, x1.cvt, x2.cvt and so on, so no case overwrites another case's
    // file.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        TMainForm form;
        c.make(form, p);
        // The text after << is evaluated only on failure, so front() is read only when messages is
        // not empty.
        ASSERT_TRUE(p.messages.empty()) << p.messages.front().text.toStdString();
        // Selects no entry, so the set is taken in the same selection state for every case.
        form.selectEntry(-1);
        const std::set<QString> before = enabledCommands(form);
        // The command must be on before the save; otherwise the case would compare a document that
        // cannot be saved.
        ASSERT_TRUE(before.count("ExportTemplate"));

        const QString file = dir.filePath(QStringLiteral("x%1.cvt").arg(++n));
        p.saveFiles.push_back(file);
        // The save answer was queued on the line above; the call's result must be true.
        ASSERT_TRUE(form.ExportTemplateClick());

        // A second window rather than the first, so nothing the first window holds affects the
        // open.
        TMainForm reopened;
        p.openFiles.push_back(file);
        reopened.OpenTemplatesClick();
        ASSERT_TRUE(p.messages.empty()) << p.messages.front().text.toStdString();
        const std::set<QString> after = enabledCommands(reopened);
        // Only a subset check: the reopened window may enable more commands, but it must keep
        // every one that was on before.
        for (const QString& name : before)
            EXPECT_TRUE(after.count(name)) << name.toStdString();
        // These commands must be on after any reopen, whichever case made the document.
        for (const char* name : {"ExportCover", "ExportTemplate", "SaveBtn", "ASlice", "ClearCover"})
            EXPECT_TRUE(after.count(name)) << name;
        // The middle status panel must show the reopened cover's size in sizeText's format.
        EXPECT_EQ(reopened.statusPanel(1), sizeText(reopened.document().cover().size()));
        EXPECT_NE(reopened.statusPanel(0), "No cover image");
        EXPECT_FALSE(reopened.document().DocumentModified());
    }
}

namespace {

// Scripted answers, but the progress of long work is the real dialog, so a
// question asked while it could show would be covered by it.
struct RealProgressPrompts : ScopedScriptedPrompts {
    std::unique_ptr<ProgressView> progress(QWidget* parent, const QString& label, bool cancellable,
                                           bool atOnce) override
    {
        // The call is still recorded in progressShown, then the base Prompts::progress builds the
        // dialog that is returned.
        progressShown.push_back({label, cancellable, atOnce, {}, true});
        return Prompts::progress(parent, label, cancellable, atOnce);
    }
};

// The rectangle of a layer's pixels that are not fully transparent, in preview pixels.
QRect inkRect(const Document& d, int layer)
{
    // Scans every pixel; any pixel with nonzero alpha is united into the rectangle, so a layer
    // with no visible pixel gives an empty QRect.
    const Bitmap& b = d.DocumentLayers.layerBitmap(layer);
    QRect ink;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y).a)
                ink |= QRect(x, y, 1, 1);
    // Bitmap coordinates are shifted by the layer's offset so they can be compared with document
    // rectangles.
    return ink.translated(d.DocumentLayers.layerOffset(layer));
}

// True if any visible top-level QProgressDialog exists, whatever created it.
bool progressDialogShown()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QProgressDialog*>(w) && w->isVisible())
            return true;
    return false;
}

// A template made for Facebook: a picture layer, the wide cover and an avatar.
QString facebookTemplate(const QString& path)
{
    // Builds the package in memory from three PNG members and two XML members, then writes it to
    // path.
    TemplatePackage p;
    p.addMember("Avatar.png", encodePngMember(test::photoLike(100, 100, 7)));
    p.addMember("Bokeh.png", encodePngMember(test::photoLike(40, 30, 9, 120)));
    p.addMember("Cover.png", encodePngMember(test::photoLike(851, 315, 8)));
    p.addMember("info.xml", QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<Corvane>\r\n  <info>\r\n"
                                       "    <version>plus</version>\r\n  </info>\r\n</Corvane>\r\n"));
    p.addMember("layers.xml",
                QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<LayersInfo>\r\n  <Layers>\r\n"
                           "    <Layer0 X=\"5\" Y=\"6\" Alpha=\"200\" Visible=\"-1\" Icon=\"2\" ID=\"Bokeh\">Bokeh</Layer0>\r\n"
                           "  </Layers>\r\n</LayersInfo>\r\n"));
    p.save(path);
    return path;
}

// A fresh window with its prompts, for one row.
struct Session {
    // Members are built in declaration order, so the prompts exist before the window and outlive
    // it on destruction.
    RealProgressPrompts p;
    QTemporaryDir dir;
    TMainForm form;

    void showActive()
    {
        // Keyboard rows need the window shown and active before keys are sent.
        form.show();
        QApplication::setActiveWindow(&form);
        // A failed ASSERT here returns only from showActive; the row goes on afterwards.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // A photo as the cover and an imported picture layer, selected.
    void documentWithLayer()
    {
        const QString photo = dir.filePath("photo.png");
        EXPECT_TRUE(test::photoLike(600, 300, 2).save(photo));
        p.openFiles.push_back(photo);
        form.CoverBtnClick();
        const QString logo = dir.filePath("logo.png");
        EXPECT_TRUE(Bitmap(30, 20, Pixel(0, 0, 255)).save(logo));
        p.openFiles.push_back(logo);
        // The imported layer becomes entry 1, the cover being entry 0.
        form.ImportLayerClick();
    }
    void pressDelete(QWidget* focus)
    {
        // Focus first, so the key reaches the widget whose Delete handling the row tests.
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_Delete);
    }
};

} // namespace

// What a user does, and what the window shows after it: the undo step it
// made, the enabled commands, the status panels, the modified mark and the
// messages.
TEST(MainFormSteps, WhatTheWindowShowsAfterEachStep)
{
    QTemporaryDir dir;
    const QString fb = facebookTemplate(dir.filePath("fb.cvl"));
    // The undo caption and the messages are always compared, so an empty undo expects no undo step
    // and an empty list expects no message; only panels and modified can be left unchecked.
    struct Row {
        const char* steps;
        std::function<void(Session&)> run;
        QString undo;                                          // the last step's undo caption
        std::vector<std::pair<const char*, bool>> enabled;     // commands and their state
        QStringList panels;                                    // empty: not checked
        std::optional<bool> modified;                          // the caption's mark
        QStringList messages;                                  // texts each message contains
    };
    const Row rows[] = {
        {"Delete in the layer list with a picture layer selected deletes the layer",
         [](Session& t) {
             t.documentWithLayer();
             t.showActive();
             t.pressDelete(t.form.LayerList);
             // Deleting marks the entry with the DeletedLayer icon rather than removing it, and
             // the cover keeps its 600x300 size.
             EXPECT_EQ(t.form.document().entry(1).icon, DeletedLayer);
             EXPECT_EQ(t.form.document().cover().size(), QSize(600, 300));
         },
         "Undo Delete Layer", {{"ClearCover", true}}, {}, {}, {}},
        {"Delete in the layer list on the cover entry clears the cover",
         [](Session& t) {
             t.documentWithLayer();
             // Entry 0, the cover, is selected instead, so the same key clears the cover.
             t.form.selectEntry(0);
             t.showActive();
             t.pressDelete(t.form.LayerList);
         },
         "Undo Clear Cover", {}, {}, {}, {}},
        {"Delete outside the layer list clears the cover",
         [](Session& t) {
             t.documentWithLayer();
             t.showActive();
             // The key goes to Zone rather than the list, and the cover is cleared even though the
             // layer is selected.
             t.pressDelete(t.form.Zone);
         },
         "Undo Clear Cover", {}, {}, {}, {}},
        {"a change marks the caption",
         [](Session& t) { t.documentWithLayer(); },
         "Undo Import Layer", {}, {}, true, {}},
        {"saving takes the mark off and keeps the caption's text",
         [](Session& t) {
             t.documentWithLayer();
             t.p.saveFiles.push_back(t.dir.filePath("x.cvt"));
             t.form.ExportTemplateClick();
             // The [*] placeholder is removed so the text is compared whatever the modified state
             // is.
             EXPECT_EQ(t.form.windowTitle().remove("[*]"), "x.cvt - Corvane-T v1.3 Lite");
             // The next save starts at the file, no longer in "Templates".
             t.form.ExportTemplateClick(); // cancelled
             // The first two recorded directories belong to the two file opens in
             // documentWithLayer; the next two are where the first save and the cancelled second
             // save started.
             EXPECT_EQ(t.p.fileDirectories.mid(2), QStringList({t.form.templatesFolder(), t.dir.filePath("x.cvt")}));
         },
         "Undo Import Layer", {}, {}, false, {}},
        {"a Facebook template answered Yes after a second: no progress over the question",
         [fb](Session& t) {
             t.documentWithLayer(); // the picture layer's row is selected before the open
             // Marked saved, so the history holds no unsaved change when the template is opened.
             t.form.history().markSaved();
             t.showActive();
             // One Yes answer for the conversion question.
             t.p.yesNo.push_back(true);
             // Runs while the question is pending: for about 1.2 seconds, checked every 50 ms, no
             // progress dialog may be visible.
             t.p.whileAsking = [] {
                 QElapsedTimer waited;
                 waited.start();
                 while (waited.elapsed() < 1200) {
                     QTest::qWait(50);
                     EXPECT_FALSE(progressDialogShown());
                 }
             };
             t.p.openFiles.push_back(fb);
             t.form.OpenTemplatesClick();
             // Exactly one question is asked, with the Information icon.
             EXPECT_EQ(t.p.questionIcons, std::vector<Prompts::Icon>({Prompts::Icon::Information}));
             EXPECT_EQ(t.p.questions, QStringList({"The template was made for Facebook.\nDo you want to convert it for Twitter?"}));
             // Index 1 stays selected, and its row now reads Cover Photo.
             EXPECT_EQ(t.form.selectedIndex(), 1);
             EXPECT_EQ(t.form.LayerList->item(1)->text(), "Cover Photo");
         },
         "Undo Open Template",
         {{"LCopy", true}, {"LProp", true}, {"LayerOptions", true}, {"VLayer", true}, {"ExportTemplate", true},
          {"SaveBtn", true}, {"ExportAvatar", true}},
         {"fb.cvl/Cover.png", "Size: 632x260", "16,21"}, false, {}},
        {"new QR, social and text layers land in the header clear of the avatar frame",
         [](Session& t) {
             t.documentWithLayer();
             t.p.dialogs.push_back([](QDialog* d) {
                 auto* box = static_cast<TQRBox*>(d);
                 box->TextEdit->setPlainText("https://twitter.com/corvane");
                 box->OKBtn->click();
                 // Returning the dialog's own result leaves acceptance to what the OK button did.
                 return d->result();
             });
             t.form.QRCodeBtnClick();
             // The social dialog is accepted unchanged.
             t.p.dialogs.push_back([](QDialog*) { return kModalOk; });
             t.form.SocialBtnClick();
             t.p.dialogs.push_back([](QDialog* d) {
                 auto* box = static_cast<TTextBox*>(d); // the text centred, as the designer starts
                 box->TextOverlay.setLayerVisible(0, true);
                 box->StringBox->setText("Walk Test");
                 box->UpdatePreview->click();
                 box->OKBtnClick();
                 return d->result();
             });
             t.form.TextBtnClick();
             const Document& d = t.form.document();
             // Cover, imported picture and the three new layers make five.
             ASSERT_EQ(d.layerCount(), 5);
             const QRect header = d.layout().exportedHeader, frame = d.layout().avatarFrame;
             // Indices 2 to 4 are the three layers added above.
             for (int i = 2; i < 5; ++i) {
                 const QRect ink = inkRect(d, i);
                 EXPECT_FALSE(ink.isEmpty()) << i;
                 EXPECT_TRUE(header.contains(ink)) << i;
                 EXPECT_FALSE(ink.intersects(frame)) << i;
             }
         },
         "Undo Insert Text", {}, {}, true, {}},
        {"arrow keys on the preview move the selected layer, a run within a second one step",
         [](Session& t) {
             t.documentWithLayer(); // the picture layer at (16, 21), selected
             t.showActive();
             const int before = t.form.history().index();
             t.form.Zone->setFocus();
             // Plain arrows move one pixel and Shift ten: 16+1+1 gives 18 and 21+10 gives 31.
             QTest::keyClick(t.form.Zone, Qt::Key_Right);
             QTest::keyClick(t.form.Zone, Qt::Key_Right);
             QTest::keyClick(t.form.Zone, Qt::Key_Down, Qt::ShiftModifier);
             const LayeredBitmap& layers = t.form.document().DocumentLayers;
             EXPECT_EQ(layers.layerOffset(1), QPoint(18, 31));
             EXPECT_EQ(t.form.statusPanel(2), "18,31");
             // Three keys within a second add one history step between them.
             EXPECT_EQ(t.form.history().index(), before + 1);
             // Waiting past a second makes the next key start a new step.
             QTest::qWait(1100);
             // Shift+Up takes y back to 21 as a second step.
             QTest::keyClick(t.form.Zone, Qt::Key_Up, Qt::ShiftModifier);
             EXPECT_EQ(t.form.history().index(), before + 2);
             // The first undo reverts the Up and the second the run of three, back to (16, 21).
             t.form.UndoItemClick();
             t.form.UndoItemClick();
             EXPECT_EQ(layers.layerOffset(1), QPoint(16, 21));
             // Redo brings back only the run, at (18, 31).
             t.form.RedoItemClick();
             EXPECT_EQ(layers.layerOffset(1), QPoint(18, 31));
             EXPECT_EQ(t.form.selectedIndex(), 1);
         },
         "Undo Move Layer", {{"LDelete", true}}, {}, true, {}},
        {"web items that no browser opens name their address",
         [](Session& t) {
             t.p.urlOpenerWorks = false;
             // Each of the three items must give one message naming its address, in the order
             // listed in the row.
             t.form.MenuItem7Click();
             t.form.MenuItem17Click();
             t.form.SocialBox->FontBtn1->click();
         },
         "", {}, {}, {},
         {"No web browser could be started.\nVisit " + TMainForm::facebookAddress(),
          "No web browser could be started.\nVisit " + TMainForm::twitterAddress(),
          "No web browser could be started.\nVisit " + TSocialBox::fontsAddress()}},
        {"a QR host that ends with an error at once",
         [](Session& t) {
             // ProgramFolder points at the temporary folder, and the empty file placed there by
             // the next line is the host the command starts.
             t.form.ProgramFolder = t.dir.path();
             test::writeFile(TMainForm::qrPortalPath(t.dir.path()), "");
             // The scripted start reports this failure text, which the expected message must
             // quote.
             t.p.programFailure = "it ended with exit code 1";
             t.form.OnlineQRClick();
             // The host is started once, from the temporary folder.
             EXPECT_EQ(t.p.programsStarted, QStringList({TMainForm::qrPortalPath(t.dir.path())}));
         },
         "", {}, {}, {},
         {"could not run (it ended with exit code 1).\nVisit " + TMainForm::qrGeneratorAddress()}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.steps);
        Session t; // each row starts afresh
        r.run(t);
        const DocumentHistory& h = t.form.history();
        // With no undo step the expected caption is empty; otherwise it is Undo plus the step's
        // text, e.g. Undo Import Layer.
        EXPECT_EQ(h.canUndo() ? "Undo " + h.undoText() : QString(), r.undo);
        for (const auto& [name, on] : r.enabled) {
            QObject* o = t.form.findChild<QObject*>(name);
            ASSERT_NE(o, nullptr) << name;
            // QAction and QWidget each have their own isEnabled and share no base class for it, so
            // the object is cast according to its kind.
            const bool isOn = qobject_cast<QAction*>(o) ? static_cast<QAction*>(o)->isEnabled()
                                                        : static_cast<QWidget*>(o)->isEnabled();
            EXPECT_EQ(isOn, on) << name;
        }
        if (!r.panels.isEmpty())
            EXPECT_EQ(QStringList({t.form.statusPanel(0), t.form.statusPanel(1), t.form.statusPanel(2)}), r.panels);
        if (r.modified)
            EXPECT_EQ(t.form.isWindowModified(), *r.modified);
        // The counts must match first, so the loop below never reads past either list.
        ASSERT_EQ(t.p.messages.size(), size_t(r.messages.size()));
        for (int i = 0; i < r.messages.size(); ++i)
            EXPECT_TRUE(t.p.messages[size_t(i)].text.contains(r.messages[i])) << t.p.messages[size_t(i)].text.toStdString();
    }
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The system's opener is a program: its exit status says whether the address
// opened (Qt alone reports success as soon as it starts).
TEST(OutsidePrograms, TheOpenersExitStatusTellsWhetherAnAddressOpened)
{
    QTemporaryDir bin;
    const QByteArray path = qgetenv("PATH");
    // The temporary folder goes first on PATH, so the xdg-open script written there is the one
    // found.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    const struct {
        QByteArray script;
        bool opened;
    } cases[] = {
        {"#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n", false},
        {"#!/bin/sh\nexit 0\n", true},
    };
    // The real prompts, not scripted ones, so the opener actually runs.
    QtPrompts qt;
    for (const auto& c : cases) {
        const QString opener = QDir(bin.path()).filePath("xdg-open");
        test::writeFile(opener, c.script);
        // Owner execute permission lets the script run.
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Exit 3 must count as not opened and exit 0 as opened.
        EXPECT_EQ(qt.openUrl(QUrl("https://example.org/")), c.opened) << c.script.constData();
    }
    // The saved PATH is put back; only EXPECTs come before this line, so it is always reached.
    qputenv("PATH", path);
}

// A program started with a watch reports a failure to start or an early
// error exit; an early clean exit is no failure.
TEST(OutsidePrograms, AWatchedProgramReportsAnEarlyError)
{
    // Gives a path that holds no program, for the start-failure case.
    QTemporaryDir dir;
    const struct {
        QString program;
        QStringList arguments;
        const char* reported; // empty: nothing is reported
    } cases[] = {
        {"/bin/sh", {"-c", "exit 4"}, "it ended with exit code 4"},
        {dir.filePath("no such program"), {}, "it could not be started"},
        {"/bin/sh", {"-c", "exit 0"}, ""},
    };
    QtPrompts qt;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        std::optional<QString> what;
        // The call is expected to return true in every case, even for the missing program;
        // failures arrive only through the callback.
        EXPECT_TRUE(qt.startProgram(c.program, c.arguments, [&](const QString& w) { what = w; }));
        QElapsedTimer waited;
        waited.start();
        // Waits up to 1.5 seconds for the callback, checking every 20 ms; the clean-exit case
        // waits the whole time.
        while (!what && waited.elapsed() < 1500)
            QTest::qWait(20);
        // The first character tells whether the expected text is empty; an empty one means the
        // callback must not have run.
        if (*c.reported)
            EXPECT_TRUE(what && what->contains(c.reported)) << (what ? what->toStdString() : "nothing");
        else
            EXPECT_FALSE(what);
    }
}
#endif
