/*
 * Drives the main window through the MainForm fixture: its start-up state, menu texts, file drops,
 * Ctrl-drags of a layer with partial repaints, the unsaved-work prompt, the maximised layout,
 * deferred dialog creation, painting, Shift shortcuts and commands that throw. Every dialog, file
 * chooser, yes/no question and message goes through the scripted prompts `p`. Each test queues the
 * answers a command will need before it triggers that command. It then reads what `p` recorded,
 * such as the messages, questions, dialogs shown and file filters, along with the document, the
 * history and the layer list.
 */
#include "main_form_fixture.h"

#include "imaging/progress.h"
#include "template/template_error.h"

#include <functional>
#include <new>
#include <stdexcept>

// With no document, the list holds only the checked, unselected cover entry, and actions that need
// a document are disabled while those that create or open one stay enabled.
TEST_F(MainForm, StartUpStates)
{
    EXPECT_EQ(caption(), "Corvane-T v1.3 Lite");
    EXPECT_EQ(panels(), QStringList({"No cover image", "", ""}));
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), "Cover Photo");
    EXPECT_EQ(list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(list()->item(0)->data(Qt::UserRole).toInt(), CoverLayer);
    EXPECT_TRUE(list()->selectedItems().isEmpty());
    EXPECT_EQ(list()->currentRow(), -1);
    EXPECT_FALSE(doc().DocumentModified());

    // Pairs each object name with its expected enabled state; the disabled names are the exports,
    // the document menus and the layer commands.
    expectStates({{"FileMenu", true},      {"NewImage", true},      {"OpenTemplates", true}, {"UseWizard", true},
                  {"ExportCover", false},  {"ExportAvatar", false}, {"ExportTemplate", false}, {"QuitItem", true},
                  {"CoverMenu", false},    {"AvatarMenu", false},   {"LayersMenu", false},   {"HelpMenu", true},
                  {"ASlice", false},       {"LReset", false},       {"ClearCover", false},   {"AClear", false},
                  {"RemoveLayer", false},  {"NewBtn", true},        {"SaveBtn", false},      {"CoverBtn", true},
                  {"ImageBtn", false},     {"TextBtn", false},      {"SocialBtn", false},    {"QRCodeBtn", false},
                  {"QuitBtn", true},       {"LDelete", false},      {"LProp", false},        {"MenuItem1", true}});
    // Drops are refused until a document exists; the drop test below checks the same from the
    // other side.
    EXPECT_FALSE(form.acceptsDroppedFiles());

    // The open and new commands work without a document.
    p.openFiles.push_back(save(Bitmap(10, 10, kRed), "a.png"));
    // The cover button works without a document; the queued file answers its open dialog, and the
    // 10 x 10 cover shows it was loaded.
    form.findChild<QToolButton*>("CoverBtn")->click();
    EXPECT_EQ(doc().cover().size(), QSize(10, 10));
    // value(0) gives an empty string when no file dialog was shown, so a missing dialog fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(p.fileFilters.value(0),
              "All Supported Graphic Formats (*.bmp *.pbm *.pgm *.ppm *.jpg *.jpeg *.jpe *.jfif *.png *.gif);;"
              "Bitmaps (*.bmp);;Portable PixMap (*.pbm *.pgm *.ppm);;"
              "Joint Picture Expert Group (*.jpg *.jpeg *.jpe *.jfif);;Graphics Interchange Format (*.gif);;"
              "Portable Network Graphic (*.png)");
}

// Texts are compared exactly, doubled spaces included; an empty shortcut string means the action
// has none.
TEST_F(MainForm, MenuCaptionsShortcutsAndHints)
{
    const struct {
        const char* name;
        const char* caption;
        const char* shortcut;
    } items[] = {
        {"NewImage", "&New...", "Ctrl+N"},
        {"ExportCover", "Export cover photo", "Ctrl+P"},
        {"ExportAvatar", "Export avatar image", "Ctrl+I"},
        {"ExportTemplate", "Export as template", "Ctrl+T"},
        {"QuitItem", "&Exit", "Ctrl+Q"},
        {"LoadCover", "&Load  From File", "Ctrl+O"},
        {"ReloadCover", "Reload", "Ctrl+R"},
        {"ClearCover", "Clear", "Del"},
        {"ASlice", "Slice From Cover Photo", "Shift+S"},
        {"ALoadFromFile", "Generate From File", "Shift+G"},
        {"AClear", "Clear", "Ctrl+Del"},
        {"MenuItem1", "Help Index", "F1"},
        {"RotateCWCover", "Rotate 90° Clockwise", ""},
        {"LayerOptions", "Layer Properties", ""},
        {"MenuItem3", "Fill With..", ""},
    };
    for (const auto& i : items) {
        auto* a = form.findChild<QAction*>(i.name);
        // ASSERT ends this test before a missing action would be dereferenced on the next lines.
        ASSERT_TRUE(a) << i.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(i.caption)) << i.name;
        EXPECT_EQ(a->shortcut().toString(), i.shortcut) << i.name;
    }
    const struct {
        const char* name;
        const char* hint;
    } buttons[] = {
        {"NewBtn", "Make a new template"},     {"SaveBtn", "Export images and template..."},
        {"ImageBtn", "Add  a image layer..."}, {"QRCodeBtn", "Insert a QR or MicroQR code"},
        {"QuitBtn", "Close the app..."},       {"LUp", "Move Layer Up"},
        {"LProp", "Properties"},
    };
    for (const auto& b : buttons)
        EXPECT_EQ(form.findChild<QToolButton*>(b.name)->toolTip(), b.hint) << b.name;
    QStringList render;
    // Separators are recorded as "-", so the grouping of the render menu is checked along with its
    // order.
    for (QAction* a : form.findChild<QMenu*>("RenderMenu")->actions())
        render << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(render, QStringList({"White Bokeh", "Random Color Bokeh", "Advanced Bokeh", "-", "Polka Dot"}));
}

TEST_F(MainForm, DropAddsPicturesOnceADocumentExists)
{
    const QString picture = save(Bitmap(12, 8, kRed), "photo.png");
    // The upper-case extension checks that a picture is recognised whatever the case of its name,
    // and the list entry keeps that name.
    QFile::rename(picture, dir.filePath("PHOTO.PNG"));
    // A non-picture file in the same drop is passed over without a message, so only one layer is
    // added.
    const QString text = garbage("notes.txt");
    const QStringList files = {dir.filePath("PHOTO.PNG"), text};

    // Before a document exists, the drop leaves the single cover layer.
    form.ApplicationProperties1DropFiles(files); // no document yet: ignored
    EXPECT_EQ(doc().layerCount(), 1);

    newDocument();
    form.ApplicationProperties1DropFiles(files);
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(list()->item(1)->text(), "PHOTO.PNG");
    EXPECT_EQ(list()->item(1)->data(Qt::UserRole).toInt(), ImageLayer);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Checked);
    // The dropped layer is added unselected, at the origin.
    EXPECT_EQ(form.selectedIndex(), -1);
    EXPECT_EQ(doc().DocumentLayers.layerOffset(1), QPoint(0, 0));
    EXPECT_TRUE(doc().DocumentModified()); // a drop is a change like any other
    EXPECT_TRUE(p.messages.empty());

    // A picture that cannot be decoded: one message naming it; the picture
    // before it is added, as one step.
    const int steps = form.history().count();
    // The valid picture, then an undecodable one, then the valid one again: the count goes from 2
    // to 3, so only the first is added and the drop stops at the broken file.
    form.ApplicationProperties1DropFiles({dir.filePath("PHOTO.PNG"), garbage("broken.gif"), dir.filePath("PHOTO.PNG")});
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].text.contains("broken.gif"));
    EXPECT_EQ(list()->count(), 3);
    // The whole drop is one history step, so one undo removes it.
    EXPECT_EQ(form.history().count(), steps + 1);
    form.Edit->UndoItemClick();
    EXPECT_EQ(list()->count(), 2);
}

TEST_F(MainForm, CtrlDragMovesTheSelectedLayer)
{
    loadCover(Bitmap(100, 50, kRed));
    ASSERT_EQ(form.selectedIndex(), 0);
    // The drag starts at the press point; status panel 2 then shows the layer's new offset as
    // "x,y", and panel 0 names the dragged layer.
    form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(224, 67));
    EXPECT_EQ(doc().DocumentLayers.layerOffset(0), QPoint(40, -12));
    EXPECT_EQ(form.statusPanel(2), "40,-12");
    EXPECT_EQ(form.Zone->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(form.statusPanel(0), "Cover Photo");
    // A move with no button ends the drag: the cursor returns to the arrow and no frozen layer
    // ranges remain.
    form.ZoneMouseMove(Qt::NoButton, Qt::NoModifier, QPoint(0, 0));
    EXPECT_EQ(form.Zone->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(doc().DocumentLayers.frozenRangeCount(), 0);

    // Hidden: no drag, arrow cursor.
    list()->item(0)->setCheckState(Qt::Unchecked);
    form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(300, 300));
    EXPECT_EQ(doc().DocumentLayers.layerOffset(0), QPoint(40, -12));
    EXPECT_EQ(form.Zone->cursor().shape(), Qt::ArrowCursor);
}

// A drag step repaints only the rectangle the layer left and entered; the
// preview then reads exactly as one composed whole.
TEST_F(MainForm, DragRepaintsOnlyTheMovedAreaAndMatchesAWholeComposition)
{
    loadCover(test::photoLike(520, 260, 1));
    doc().addLayer(test::photoLike(200, 120, 2, 150), QPoint(30, 40), 255, "a", "a", ImageLayer);
    // The selected layer, "moved", is 90 x 70 at (100, 80), with one layer under it and one
    // translucent layer above it.
    doc().addLayer(test::photoLike(90, 70, 3, 200), QPoint(100, 80), 255, "moved", "moved", ImageLayer);
    doc().addLayer(test::photoLike(300, 90, 4, 120), QPoint(60, 120), 200, "b", "b", ImageLayer);
    form.refreshLayerList();
    form.selectEntry(2);
    // A full repaint before the drag, so each later repaint can be checked for the area it
    // composes.
    form.updateSurface(form.Zone->rect());

    form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    // at follows the mouse, and offset holds the position the layer is expected to reach.
    QPoint at(0, 0), offset(100, 80);
    // The first step composes the layers around ahead and so repaints all.
    const QPoint steps[] = {{3, 2}, {1, 0}, {-20, 7}, {0, -1}, {400, 300}, {-60, -45}, {-500, -10}, {2, 2}};
    bool first = true;
    for (QPoint step : steps) {
        at += step;
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, at);
        // The old rectangle united with the new one; for example, step (3, 2) from (100, 80) gives
        // (100, 80) to (192, 151), 93 x 72.
        const QRect moved = QRect(offset, QSize(90, 70)).united(QRect(offset + step, QSize(90, 70)));
        offset += step;
        // The request is clipped to the zone, because steps such as (400, 300) and (-500, -10)
        // carry the layer partly or wholly outside it.
        const Bitmap& surface = form.updateSurface(moved.intersected(form.Zone->rect()));
        EXPECT_EQ(form.lastComposedArea(), first ? surface.rect() : moved.intersected(surface.rect())) << at.x();
        // Whatever area was recomposed, the surface must match a full composition of the document
        // and the text overlay.
        EXPECT_EQ(surface, composePreview(doc(), form.TextOverlay)) << at.x() << "," << at.y();
        first = false;
    }
    EXPECT_EQ(doc().DocumentLayers.layerOffset(2), offset);
    // A repaint of anything beyond what the drag changed composes all.
    form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, at + QPoint(1, 1));
    form.updateSurface(form.Zone->rect());
    EXPECT_EQ(form.lastComposedArea(), form.Zone->rect());
    form.ZoneMouseUp();
}

// Once a drag ends, by the button's release or by letting go of Ctrl, the
// preview is the layers drawn one by one again: the pre-composed copies
// round translucent layers differently.
TEST_F(MainForm, PreviewAfterADragEqualsAWholeComposition)
{
    loadCover(test::photoLike(520, 260, 1));
    doc().addLayer(test::photoLike(90, 70, 3, 200), QPoint(100, 80), 255, "moved", "moved", ImageLayer);
    doc().addLayer(test::photoLike(300, 150, 4, 120), QPoint(60, 60), 200, "b", "b", ImageLayer);
    doc().addLayer(test::photoLike(250, 160, 5, 90), QPoint(90, 50), 255, "c", "c", ImageLayer);
    form.refreshLayerList();
    // Each round drags the same layer, ending the drag once with a release and once with a move
    // without Ctrl.
    for (bool byRelease : {true, false}) {
        SCOPED_TRACE(byRelease ? "button released" : "Ctrl let go");
        form.selectEntry(1);
        form.updateSurface(form.Zone->rect());
        form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(5, 3));
        form.updateSurface(form.Zone->rect());
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(7, 2));
        // copy() keeps this picture apart from the later repaints of the form's surface.
        const Bitmap during = form.updateSurface(form.Zone->rect()).copy();
        if (byRelease)
            form.ZoneMouseUp();
        else
            form.ZoneMouseMove(Qt::LeftButton, Qt::NoModifier, QPoint(7, 2));
        // A 1 x 1 request is enough, because once the drag has ended the surface must equal the
        // whole composition anyway.
        const Bitmap after = form.updateSurface(QRect(0, 0, 1, 1)).copy();
        // Both stacks drop their pre-composed ranges first, so the reference below is drawn layer
        // by layer.
        doc().DocumentLayers.releaseRanges();
        doc().PreviewOverlay.releaseRanges();
        const Bitmap whole = composePreview(doc(), form.TextOverlay);
        // Guards the premise: if the copies rounded the same way here, the next check would prove
        // nothing.
        ASSERT_NE(during, whole); // the copies do round differently here
        EXPECT_EQ(after, whole);
        // Ends the drag that the Ctrl round left open before the next round starts.
        form.ZoneMouseUp();
    }
}

TEST_F(MainForm, ClosingAsksAboutUnsavedWork)
{
    // An unmodified document closes without asking anything.
    EXPECT_TRUE(form.FormCloseQuery()); // nothing to lose
    EXPECT_TRUE(p.dialogsShown.isEmpty());

    loadCover(Bitmap(20, 20, kRed));
    ASSERT_TRUE(doc().DocumentModified());
    p.dialogs.push_back([](QDialog* d) {
        EXPECT_EQ(static_cast<TUnsavedBox*>(d)->Label1->text(),
                  "The \"Untitled\" was modified. \nWould you like to save changes?");
        return kModalCancel;
    });
    EXPECT_FALSE(form.FormCloseQuery());
    // The third answer discards the work and lets the window close.
    p.dialogs.push_back(answer(kModalThird));
    EXPECT_TRUE(form.FormCloseQuery());
    // Save chosen, then the save dialog cancelled: the window stays.
    p.dialogs.push_back(answer(kModalOk));
    EXPECT_FALSE(form.FormCloseQuery());
    EXPECT_TRUE(doc().DocumentModified());
    // Save chosen and done: the window closes and the file is there.
    p.dialogs.push_back(answer(kModalOk));
    // The document is written as "work.cvt": the extension is added to the chosen name.
    p.saveFiles.push_back(dir.filePath("work"));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(QFile::exists(dir.filePath("work.cvt")));
    EXPECT_FALSE(doc().DocumentModified());
    // Each of the four queries on a modified document showed the unsaved box once.
    EXPECT_EQ(p.dialogsShown, QStringList({"UnsavedBox", "UnsavedBox", "UnsavedBox", "UnsavedBox"}));
}

TEST_F(MainForm, PreviewSurfaceCentredOnlyWhileMaximised)
{
    form.resize(1400, 900);
    form.show();
    form.setWindowState(Qt::WindowMaximized);
    // Called after each state change so the form places the 550 x 350 zone again.
    form.FormWindowStateChange();
    // For example, a 1390 x 840 widget would leave 840 x 490 free and put the zone at (420, 245).
    const QSize free = form.Box->widget()->size() - QSize(550, 350);
    ASSERT_GT(free.width(), 0);
    EXPECT_EQ(form.zonePosition(), QPoint(free.width() / 2, free.height() / 2));
    form.setWindowState(Qt::WindowNoState);
    form.FormWindowStateChange();
    EXPECT_EQ(form.zonePosition(), QPoint(0, 0));
}

// The window is shown (and painted) before any dialog is made; the dialogs
// come once its first paint is done, or at once with input that comes sooner.
TEST(MainFormStartUp, DialogsMadeAfterTheFirstPaintOrAtTheFirstInput)
{
    ScopedScriptedPrompts p;
    for (bool input : {false, true}) {
        SCOPED_TRACE(input ? "input first" : "paint first");
        // The flag is set only while the form is built, so later forms make their dialogs at once
        // again.
        TMainForm::DeferDialogs = true;
        TMainForm form;
        TMainForm::DeferDialogs = false;
        EXPECT_EQ(form.SizeBox, nullptr);
        form.show();
        EXPECT_EQ(form.SizeBox, nullptr);
        if (input) {
            // A key sent to the zone counts as the first input and makes the dialogs before any
            // paint.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(form.Zone, &key);
        } else {
            // Without input, the dialogs come once the window has been exposed and its pending
            // events processed.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            QCoreApplication::processEvents();
        }
        EXPECT_NE(form.SizeBox, nullptr);
        EXPECT_NE(form.UnsavedBox, nullptr);
        EXPECT_NE(form.LayerBox, nullptr);
    }
}

TEST_F(MainForm, ZonePaintsTheComposedPreview)
{
    loadCover(Bitmap(520, 260, kRed));
    // A grab of the zone at its 550 x 350 size, sampled inside the header window, on the page
    // around it, and on the card below it.
    const QImage shot = form.Zone->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(550, 350));
    EXPECT_EQ(QColor(shot.pixel(100, 100)), QColor(255, 0, 0));    // the cover in the header window
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(220, 223, 227));    // the page
    EXPECT_EQ(QColor(shot.pixel(100, 300)), QColor(100, 100, 100)); // the card below the header
}

TEST_F(MainForm, EveryChangeAsksBeforeClosing)
{
    const struct {
        const char* what;
        std::function<void()> run;
    } changes[] = {
        {"drop", [&] { form.ApplicationProperties1DropFiles({save(Bitmap(4, 4, kBlue), "drop.png")}); }},
        {"generator", [&] { form.Cover->MenuItem11Click(); }},
        {"drag",
         [&] {
             form.selectEntry(0);
             form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
             form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(210, 90));
             form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(230, 95));
             form.ZoneMouseUp();
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        newDocument();
        ASSERT_FALSE(doc().DocumentModified());
        const int steps = form.history().count();
        c.run();
        // However many moves a drag makes, each change adds exactly one history step.
        EXPECT_EQ(form.history().count(), steps + 1); // one step, however many moves
        p.dialogsShown.clear();
        p.dialogs.push_back(answer(kModalCancel));
        EXPECT_FALSE(form.FormCloseQuery());
        EXPECT_EQ(p.dialogsShown, QStringList({"UnsavedBox"}));
        // Answers the prompt that the next newDocument raises for this modified document; the last
        // one is never used, hence the clear below.
        p.dialogs.push_back(answer(kModalThird)); // don't save: the next case starts anew
    }
    p.dialogs.clear();
}

TEST_F(MainForm, ShiftShortcutsLeaveTextFieldsTheirKeys)
{
    loadCover(Bitmap(600, 300, kRed));
    // The fields are children of the window, so they can take focus within it and receive the
    // shortcuts' keys.
    auto* line = new QLineEdit(form.Panel1);
    auto* spin = new QSpinBox(form.Panel1);
    auto* text = new QPlainTextEdit(form.Panel1);
    form.show();
    // The window must be active for the key clicks to reach shortcuts at all.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    const struct {
        QWidget* field;
        Qt::Key key;
        bool fires;
    } cases[] = {
        {line, Qt::Key_S, false}, {line, Qt::Key_G, false}, {spin, Qt::Key_S, false},
        {text, Qt::Key_G, false}, {text, Qt::Key_S, false}, {form.LayerList, Qt::Key_S, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->metaObject()->className() + std::string(" ") + char(c.key));
        c.field->setFocus();
        const int steps = form.history().count();
        p.dialogsShown.clear();
        QTest::keyClick(c.field, c.key, Qt::ShiftModifier);
        // A Shift shortcut counts as fired if it added a history step or showed a dialog.
        const bool fired = form.history().count() != steps || !p.dialogsShown.isEmpty();
        EXPECT_EQ(fired, c.fires);
    }
    // The keys were typed into the fields (QTest sends the letters' lower-case text).
    EXPECT_EQ(line->text().toUpper(), "SG");
    EXPECT_EQ(text->toPlainText().toUpper(), "GS");
}

// Whatever a command throws ends at the command: cancelled work shows nothing,
// a damaged file its own message, anything else a message naming the command;
// the window goes on and undo still works.
TEST_F(MainForm, ACommandThatThrowsShowsAMessageNamingIt)
{
    const struct {
        std::function<void()> run;
        const char* shown; // nullptr: nothing
    } cases[] = {
        {[] { throw WorkCancelled(); }, nullptr},
        {[] { throw TemplateError("t.cvt - The package is damaged: no members"); },
         "t.cvt - The package is damaged: no members"},
        {[] { throw std::bad_alloc(); }, "\"Blur\" could not be completed: there is not enough memory."},
        {[] { throw std::out_of_range("layer index out of range"); },
         "\"Blur\" could not be completed: layer index out of range"},
        {[] { throw 7; }, "\"Blur\" could not be completed."},
    };
    for (const auto& c : cases) {
        p.messages.clear();
        // The message names the command without its ampersand.
        runCommand(form, "&Blur", c.run);
        if (!c.shown) {
            EXPECT_TRUE(p.messages.empty());
            continue;
        }
        ASSERT_EQ(p.messages.size(), 1u) << c.shown;
        EXPECT_EQ(p.messages[0].text, c.shown);
        EXPECT_EQ(p.messages[0].icon, Prompts::Icon::Error);
    }

    // Through a menu entry: the dialog of "Layer Properties" fails midway.
    newDocument();
    p.openFiles.push_back(save(Bitmap(10, 10, kBlue), "logo.png"));
    form.Insert->ImportLayerClick();
    p.messages.clear();
    // The dialog changes the opacity spin and then throws before returning a result.
    p.dialogs.push_back([](QDialog* d) -> int {
        static_cast<TLayerBox*>(d)->ASpin->setValue(40);
        throw std::runtime_error("midway");
    });
    form.findChild<QAction*>("LayerOptions")->trigger();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].text, "\"Layer Properties\" could not be completed: midway");
    // The failed dialog changed nothing: the imported layer keeps full opacity.
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 255);
    // Undo still works after the failure and removes the imported layer.
    form.Edit->UndoItem->trigger();
    EXPECT_EQ(doc().layerCount(), 1);
}
