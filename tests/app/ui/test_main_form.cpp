#include "app/ui/main_form.h"

#include "app/cover_commands.h"
#include "app/preview.h"
#include "ui/prompts.h"
#include "app/ui/size_box.h"
#include "app/ui/unsaved_box.h"
#include "app/ui/layer_box.h"
#include "designers/ui/qr_box.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace corvane;

namespace {

const Pixel kRed(255, 0, 0);
const Pixel kBlue(0, 0, 255);

using test::coordinates;

class MainForm : public ::testing::Test {
protected:
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    TMainForm form;

    bool on(const char* name) const
    {
        if (auto* a = form.findChild<QAction*>(name))
            return a->isEnabled();
        if (auto* m = form.findChild<QMenu*>(name))
            return m->isEnabled() && m->menuAction()->isEnabled();
        if (auto* w = form.findChild<QWidget*>(name))
            return w->isEnabled();
        ADD_FAILURE() << "no control " << name;
        return false;
    }
    void expectStates(std::initializer_list<std::pair<const char*, bool>> states) const
    {
        for (const auto& [name, enabled] : states)
            EXPECT_EQ(on(name), enabled) << name;
    }
    QString save(const Bitmap& b, const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(b.save(path));
        return path;
    }
    QString garbage(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no picture at all");
        return path;
    }
    void loadCover(const Bitmap& b, const QString& name = QStringLiteral("cover.png"))
    {
        p.openFiles.push_back(save(b, name));
        form.CoverBtnClick();
    }
    // "&New..." with the new-template dialog confirmed as it stands.
    void newDocument()
    {
        p.dialogs.push_back([](QDialog*) { return kModalOk; });
        form.NewImageClick();
    }
    Document& doc() { return form.document(); }
    QListWidget* list() { return form.LayerList; }
    QStringList panels() const { return {form.statusPanel(0), form.statusPanel(1), form.statusPanel(2)}; }
    // The caption as shown while the document is saved (no modified mark).
    QString caption() const { return QString(form.windowTitle()).remove(QStringLiteral("[*]")); }
};

// Answers a dialog with a fixed modal result.
std::function<int(QDialog*)> answer(int result)
{
    return [result](QDialog*) { return result; };
}

} // namespace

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

    expectStates({{"FileMenu", true},      {"NewImage", true},      {"OpenTemplates", true}, {"UseWizard", true},
                  {"ExportCover", false},  {"ExportAvatar", false}, {"ExportTemplate", false}, {"QuitItem", true},
                  {"CoverMenu", false},    {"AvatarMenu", false},   {"LayersMenu", false},   {"HelpMenu", true},
                  {"ASlice", false},       {"LReset", false},       {"ClearCover", false},   {"AClear", false},
                  {"RemoveLayer", false},  {"NewBtn", true},        {"SaveBtn", false},      {"CoverBtn", true},
                  {"ImageBtn", false},     {"TextBtn", false},      {"SocialBtn", false},    {"QRCodeBtn", false},
                  {"QuitBtn", true},       {"LDelete", false},      {"LProp", false},        {"MenuItem1", true}});
    EXPECT_FALSE(form.acceptsDroppedFiles());

    // The open and new commands work without a document.
    p.openFiles.push_back(save(Bitmap(10, 10, kRed), "a.png"));
    form.findChild<QToolButton*>("CoverBtn")->click();
    EXPECT_EQ(doc().cover().size(), QSize(10, 10));
    EXPECT_EQ(p.fileFilters.value(0),
              "All Supported Graphic Formats (*.bmp *.pbm *.pgm *.ppm *.jpg *.jpeg *.jpe *.jfif *.png *.gif);;"
              "Bitmaps (*.bmp);;Portable PixMap (*.pbm *.pgm *.ppm);;"
              "Joint Picture Expert Group (*.jpg *.jpeg *.jpe *.jfif);;Graphics Interchange Format (*.gif);;"
              "Portable Network Graphic (*.png)");
}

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
    for (QAction* a : form.findChild<QMenu*>("RenderMenu")->actions())
        render << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(render, QStringList({"White Bokeh", "Random Color Bokeh", "Advanced Bokeh", "-", "Polka Dot"}));
}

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

TEST_F(MainForm, SelectionSwitchesLayerCommandsByKind)
{
    loadCover(Bitmap(30, 30, kRed));
    // Loading selects the cover entry.
    ASSERT_EQ(form.selectedIndex(), 0);
    expectStates({{"RemoveLayer", false}, {"ReloadLayer", false}, {"LDelete", false}, {"LUp", false},
                  {"LDown", false}, {"CopyLayer", true}, {"VLayer", true}, {"HLayer", true},
                  {"RotateLayer", true}, {"SizeLayer", true}, {"LayerOptions", true}, {"LReset", true},
                  {"LCopy", true}, {"LProp", true}});
    EXPECT_EQ(panels(), QStringList({"Cover Photo", "Size: 30x30", "16,21"}));

    doc().addLayer(Bitmap(4, 4, kBlue), QPoint(5, 6), 255, "T", "Title", TextLayer);
    doc().addLayer(Bitmap(4, 4, kBlue), QPoint(7, 8), 255, "G", "Gone", DeletedLayer, false);
    form.refreshLayerList();
    form.selectEntry(1);
    expectStates({{"ReloadLayer", false}, {"RemoveLayer", true}, {"LUp", true}, {"LayerOptions", true}});
    EXPECT_EQ(panels(), QStringList({"Title", "Size: 4x4", "5,6"}));
    form.selectEntry(2);
    expectStates({{"ReloadLayer", true}, {"RemoveLayer", true}, {"LDelete", true}, {"LCopy", false},
                  {"LUp", false}, {"LDown", false}, {"LProp", false}, {"CopyLayer", false}, {"VLayer", false},
                  {"HLayer", false}, {"SizeLayer", false}, {"LayerOptions", false}, {"RotateLayer", false}});
    form.selectEntry(-1);
    expectStates({{"RemoveLayer", false}, {"ReloadLayer", false}, {"LCopy", false}, {"LReset", false}});
    EXPECT_EQ(panels(), QStringList({"cover.png", "Size: 30x30", "16,21"}));
}

TEST_F(MainForm, DropAddsPicturesOnceADocumentExists)
{
    const QString picture = save(Bitmap(12, 8, kRed), "photo.png");
    QFile::rename(picture, dir.filePath("PHOTO.PNG"));
    const QString text = garbage("notes.txt");
    const QStringList files = {dir.filePath("PHOTO.PNG"), text};

    form.ApplicationProperties1DropFiles(files); // no document yet: ignored
    EXPECT_EQ(doc().layerCount(), 1);

    newDocument();
    form.ApplicationProperties1DropFiles(files);
    ASSERT_EQ(list()->count(), 2);
    EXPECT_EQ(list()->item(1)->text(), "PHOTO.PNG");
    EXPECT_EQ(list()->item(1)->data(Qt::UserRole).toInt(), ImageLayer);
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(form.selectedIndex(), -1);
    EXPECT_EQ(doc().DocumentLayers.layerOffset(1), QPoint(0, 0));
    EXPECT_TRUE(doc().DocumentModified()); // a drop is a change like any other
    EXPECT_TRUE(p.messages.empty());

    // A picture that cannot be decoded: one message naming it; the picture
    // before it is added, as one step.
    const int steps = form.history().count();
    form.ApplicationProperties1DropFiles({dir.filePath("PHOTO.PNG"), garbage("broken.gif"), dir.filePath("PHOTO.PNG")});
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].text.contains("broken.gif"));
    EXPECT_EQ(list()->count(), 3);
    EXPECT_EQ(form.history().count(), steps + 1);
    form.UndoItemClick();
    EXPECT_EQ(list()->count(), 2);
}

TEST_F(MainForm, UndecodableCoverOrImportLeavesTheDocument)
{
    p.openFiles.push_back(garbage("nope.jpg"));
    form.CoverBtnClick();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].text.contains("nope.jpg"));
    EXPECT_EQ(doc().cover(), Bitmap(520, 260, Pixel(245, 245, 245)));
    EXPECT_FALSE(on("CoverMenu"));
    EXPECT_EQ(form.statusPanel(0), "No cover image");

    newDocument();
    p.openFiles.push_back(garbage("nope.bmp"));
    form.ImportLayerClick();
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_TRUE(p.messages[1].text.contains("nope.bmp"));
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
    form.ScaleCoverClick();
    EXPECT_EQ(doc().cover().size(), QSize(550, 220));
    EXPECT_EQ(form.statusPanel(1), "Size: 550x220");
    EXPECT_EQ(form.statusPanel(2), "16,21");

    p.dialogs.push_back([](QDialog* d) {
        auto* box = static_cast<TSizeBox*>(d);
        EXPECT_TRUE(box->OKBtn1->isVisibleTo(box)); // the cover sizes hint is offered for the cover
        EXPECT_EQ(box->WSpin->value(), 550);
        EXPECT_EQ(box->HSpin->value(), 220);
        box->WSpin->setValue(275);
        box->HSpin->setValue(275);
        box->Prop->setChecked(true);
        return kModalOk;
    });
    form.ResizeCoverClick();
    EXPECT_EQ(doc().cover().size(), QSize(275, 110));
    EXPECT_EQ(form.statusPanel(1), "Size: 275x110");

    // Cancelled: nothing changes.
    form.ResizeCoverClick();
    EXPECT_EQ(doc().cover().size(), QSize(275, 110));

    form.ClearCoverClick();
    expectStates({{"ClearCover", false}, {"ASlice", false}, {"ExportCover", false}, {"CoverMenu", true}});
}

TEST_F(MainForm, LayerResizeWithAndWithoutKeepingTheAspectRatio)
{
    newDocument();
    p.openFiles.push_back(save(Bitmap(400, 100, kBlue), "bar.png"));
    form.ImportLayerClick();
    ASSERT_EQ(form.selectedIndex(), 1);
    EXPECT_EQ(form.statusPanel(0), "bar.png");
    EXPECT_TRUE(doc().DocumentModified());

    for (const bool keep : {true, false}) {
        p.dialogs.push_back([keep](QDialog* d) {
            auto* box = static_cast<TSizeBox*>(d);
            EXPECT_FALSE(box->OKBtn1->isVisibleTo(box));
            box->WSpin->setValue(200);
            box->HSpin->setValue(200);
            box->Prop->setChecked(keep);
            return kModalOk;
        });
        form.SizeLayerClick();
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(1).size(), keep ? QSize(200, 50) : QSize(200, 200));
        EXPECT_EQ(form.statusPanel(1), keep ? "Size: 200x50" : "Size: 200x200");
    }
}

TEST_F(MainForm, LayerListCommands)
{
    newDocument();
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        p.openFiles.push_back(save(Bitmap(5, 5, kRed), name));
        form.ImportLayerClick();
    }
    auto texts = [this] {
        QStringList t;
        for (int i = 0; i < list()->count(); ++i)
            t << list()->item(i)->text();
        return t;
    };
    form.selectEntry(1);
    form.LUpClick(); // not below the cover
    form.selectEntry(3);
    form.LDownClick(); // already last
    EXPECT_EQ(texts(), QStringList({"Cover Photo", "one.png", "two.png", "three.png"}));
    form.LUpClick();
    EXPECT_EQ(texts(), QStringList({"Cover Photo", "one.png", "three.png", "two.png"}));
    EXPECT_EQ(form.selectedIndex(), 2);

    // Delete once: trashcan, unticked, unselected; ticking it again is undone.
    form.LDeleteClick();
    EXPECT_EQ(form.selectedIndex(), -1);
    EXPECT_EQ(list()->currentRow(), -1); // the deleted entry loses the focus mark too
    EXPECT_EQ(list()->item(2)->data(Qt::UserRole).toInt(), DeletedLayer);
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Unchecked);
    list()->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(doc().DocumentLayers.layerVisible(2));

    // Restored as an image it loses the selection; as text it keeps it.
    form.selectEntry(2);
    form.ReloadLayerClick();
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(form.selectedIndex(), -1);
    EXPECT_FALSE(on("LDelete"));
    doc().TextSettingsTree.root.addChild("two.png");
    form.selectEntry(3);
    form.LDeleteClick();
    form.selectEntry(3);
    form.ReloadLayerClick();
    EXPECT_EQ(list()->item(3)->data(Qt::UserRole).toInt(), TextLayer);
    EXPECT_EQ(form.selectedIndex(), 3);
    EXPECT_TRUE(on("LDelete"));

    // Hiding through the check box.
    list()->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(doc().DocumentLayers.layerVisible(1));

    // Duplicate: the copy at (0,0), selected.
    form.selectEntry(3);
    doc().DocumentLayers.setLayerOffset(3, QPoint(120, 40));
    form.LCopyClick();
    EXPECT_EQ(form.selectedIndex(), 4);
    EXPECT_EQ(doc().DocumentLayers.layerOffset(4), QPoint(0, 0));
    EXPECT_EQ(list()->item(4)->text(), "two.png");
}

TEST_F(MainForm, CtrlDragMovesTheSelectedLayer)
{
    loadCover(Bitmap(100, 50, kRed));
    ASSERT_EQ(form.selectedIndex(), 0);
    form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
    form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(224, 67));
    EXPECT_EQ(doc().DocumentLayers.layerOffset(0), QPoint(40, -12));
    EXPECT_EQ(form.statusPanel(2), "40,-12");
    EXPECT_EQ(form.Zone->cursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(form.statusPanel(0), "Cover Photo");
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
    doc().addLayer(test::photoLike(90, 70, 3, 200), QPoint(100, 80), 255, "moved", "moved", ImageLayer);
    doc().addLayer(test::photoLike(300, 90, 4, 120), QPoint(60, 120), 200, "b", "b", ImageLayer);
    form.refreshLayerList();
    form.selectEntry(2);
    form.updateSurface(form.Zone->rect());

    form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
    QPoint at(0, 0), offset(100, 80);
    // The first step composes the layers around ahead and so repaints all.
    const QPoint steps[] = {{3, 2}, {1, 0}, {-20, 7}, {0, -1}, {400, 300}, {-60, -45}, {-500, -10}, {2, 2}};
    bool first = true;
    for (QPoint step : steps) {
        at += step;
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, at);
        const QRect moved = QRect(offset, QSize(90, 70)).united(QRect(offset + step, QSize(90, 70)));
        offset += step;
        const Bitmap& surface = form.updateSurface(moved.intersected(form.Zone->rect()));
        EXPECT_EQ(form.lastComposedArea(), first ? surface.rect() : moved.intersected(surface.rect())) << at.x();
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
    for (bool byRelease : {true, false}) {
        SCOPED_TRACE(byRelease ? "button released" : "Ctrl let go");
        form.selectEntry(1);
        form.updateSurface(form.Zone->rect());
        form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(0, 0));
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(5, 3));
        form.updateSurface(form.Zone->rect());
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(7, 2));
        const Bitmap during = form.updateSurface(form.Zone->rect()).copy();
        if (byRelease)
            form.ZoneMouseUp();
        else
            form.ZoneMouseMove(Qt::LeftButton, Qt::NoModifier, QPoint(7, 2));
        const Bitmap after = form.updateSurface(QRect(0, 0, 1, 1)).copy();
        doc().DocumentLayers.releaseRanges();
        doc().PreviewOverlay.releaseRanges();
        const Bitmap whole = composePreview(doc(), form.TextOverlay);
        ASSERT_NE(during, whole); // the copies do round differently here
        EXPECT_EQ(after, whole);
        form.ZoneMouseUp();
    }
}

TEST_F(MainForm, SliceFilterRestoreAndExport)
{
    Bitmap cover(520, 260, kRed);
    loadCover(cover);
    doc().addLayer(Bitmap(10, 10, kBlue), QPoint(224, 45), 255, "dot", "dot", ImageLayer);
    form.refreshLayerList();
    form.ASliceClick();
    expectStates({{"AClear", true}, {"ARestore", true}, {"ExportAvatar", true}, {"AvatarFilters", true}});
    EXPECT_EQ(doc().AvatarImage.pixel(0, 0), kBlue);
    EXPECT_EQ(doc().AvatarImage.pixel(10, 10), kRed);
    // The preview shows it in the frame.
    Bitmap surface;
    form.ZoneRedraw(surface);
    EXPECT_EQ(surface.pixel(224, 45), kBlue);
    EXPECT_EQ(surface.pixel(240, 60), kRed);

    form.ARotateCWClick();
    EXPECT_EQ(doc().AvatarImage.pixel(72, 0), kBlue);
    form.ARestoreClick();
    EXPECT_EQ(doc().AvatarImage.pixel(0, 0), kBlue);

    const QString out = dir.filePath("avatar.png");
    p.saveFiles.push_back(out);
    form.ExportAvatarClick();
    EXPECT_EQ(Bitmap::load(out), doc().AvatarImage);
    EXPECT_EQ(p.fileFilters.last(), "Portable Network Graphics (*.png);;Bitmap (*.bmp);;JPEG (*.jpg)");

    p.saveFiles.push_back(dir.filePath("header"));
    form.ExportCoverClick();
    const Bitmap header = Bitmap::load(dir.filePath("header.png"));
    ASSERT_EQ(header.size(), QSize(520, 260));
    EXPECT_EQ(header.pixel(0, 0), kRed);
    EXPECT_EQ(header.pixel(208, 24), kBlue); // (224, 45) in the layer space
    EXPECT_TRUE(p.messages.empty());

    form.AClearClick();
    expectStates({{"AClear", false}, {"ExportAvatar", false}});
    EXPECT_EQ(doc().AvatarImage, Bitmap(73, 73));
}

TEST_F(MainForm, ClosingAsksAboutUnsavedWork)
{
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
    p.dialogs.push_back(answer(kModalThird));
    EXPECT_TRUE(form.FormCloseQuery());
    // Save chosen, then the save dialog cancelled: the window stays.
    p.dialogs.push_back(answer(kModalOk));
    EXPECT_FALSE(form.FormCloseQuery());
    EXPECT_TRUE(doc().DocumentModified());
    // Save chosen and done: the window closes and the file is there.
    p.dialogs.push_back(answer(kModalOk));
    p.saveFiles.push_back(dir.filePath("work"));
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(QFile::exists(dir.filePath("work.cvt")));
    EXPECT_FALSE(doc().DocumentModified());
    EXPECT_EQ(p.dialogsShown, QStringList({"UnsavedBox", "UnsavedBox", "UnsavedBox", "UnsavedBox"}));
}

TEST_F(MainForm, NewAsksFirstAndKeepsWorkWhenTheSaveIsCancelled)
{
    loadCover(Bitmap(20, 20, kRed));
    p.dialogs.push_back(answer(kModalCancel));
    form.NewImageClick();
    EXPECT_EQ(doc().cover().size(), QSize(20, 20));
    p.dialogs.push_back(answer(kModalOk)); // save, but the save dialog is cancelled
    form.NewImageClick();
    EXPECT_EQ(doc().cover().size(), QSize(20, 20));
    EXPECT_TRUE(doc().DocumentModified());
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
    form.ImportLayerClick();
    doc().DocumentLayers.setLayerOffset(1, QPoint(224, 45));
    doc().DocumentLayers.setLayerOpacity(1, 200);
    form.ASliceClick();
    form.AFlipHorizontalClick(); // the shown avatar differs from the unfiltered one

    const QString file = dir.filePath("My Header.cvt");
    p.saveFiles.push_back(file);
    ASSERT_TRUE(form.ExportTemplateClick());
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
    form.OpenTemplatesClick();
    EXPECT_EQ(p.fileFilters.last(), "Corvane-T Files (*.cvt);;Corvane Files (*.cvl)");
    EXPECT_TRUE(p.messages.empty()) << p.messages[0].text.toStdString();
    EXPECT_EQ(doc().entries(), entries);
    ASSERT_EQ(doc().layerCount(), 2);
    EXPECT_EQ(doc().cover(), cover);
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
    form.AFlipVerticalClick();
    form.ARestoreClick();
    EXPECT_EQ(doc().AvatarImage, unfiltered);
    // So did the cover: "Reload" reads the template's cover picture again.
    form.FlipVCoverClick();
    ASSERT_NE(doc().cover(), cover);
    form.ReloadCoverClick();
    EXPECT_EQ(doc().cover(), cover);
    EXPECT_TRUE(p.messages.empty());
}

TEST_F(MainForm, LayerPropertiesApplyLiveAndCancelPutsThemBack)
{
    newDocument();
    p.openFiles.push_back(save(Bitmap(10, 10, kBlue), "logo.png"));
    form.ImportLayerClick();
    doc().history().markSaved();

    p.dialogs.push_back([this](QDialog* d) {
        auto* box = static_cast<TLayerBox*>(d);
        EXPECT_EQ(box->NameBox->text(), "logo.png");
        EXPECT_TRUE(box->NameBox->isEnabled());
        EXPECT_EQ(box->ASpin->value(), 255);
        box->NameBox->setText("Logo");
        EXPECT_EQ(list()->item(1)->text(), "Logo"); // the list follows while typing
        box->ABar->setValue(128);
        EXPECT_EQ(box->ASpin->value(), 128);
        EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 128);
        box->SeeMe->setChecked(false);
        EXPECT_FALSE(doc().DocumentLayers.layerVisible(1));
        box->NameBox->setText("Cover Photo"); // the cover's caption is taken
        EXPECT_FALSE(box->OKBtn->isEnabled());
        box->NameBox->setText("Cover Photos");
        EXPECT_TRUE(box->OKBtn->isEnabled());
        return kModalCancel;
    });
    form.LPropClick();
    EXPECT_EQ(list()->item(1)->text(), "logo.png");
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 255);
    EXPECT_TRUE(doc().DocumentLayers.layerVisible(1));
    EXPECT_EQ(list()->item(1)->checkState(), Qt::Checked);
    EXPECT_FALSE(doc().DocumentModified());

    p.dialogs.push_back([](QDialog* d) {
        auto* box = static_cast<TLayerBox*>(d);
        box->NameBox->setText("Logo");
        box->ASpin->setValue(77);
        return kModalOk;
    });
    form.LPropClick();
    EXPECT_EQ(list()->item(1)->text(), "Logo");
    EXPECT_EQ(doc().DocumentLayers.layerName(1), "logo.png"); // renaming changes the caption only
    EXPECT_EQ(doc().DocumentLayers.layerOpacity(1), 77);
    EXPECT_TRUE(doc().DocumentModified());

    // The cover's caption cannot be edited.
    p.dialogs.push_back([](QDialog* d) {
        EXPECT_FALSE(static_cast<TLayerBox*>(d)->NameBox->isEnabled());
        return kModalCancel;
    });
    form.selectEntry(0);
    form.LPropClick();
}

TEST_F(MainForm, HelpWebPagesAndQrHost)
{
    form.ProgramFolder = dir.path();
    form.MenuItem1Click();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(p.messages[0].text, "Sorry can't find the \"Help.html\"\nPlease reinstall the application.");
    form.OnlineQRClick();
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.messages[1].text, "Can't find the QR generator app - " + QFileInfo(TMainForm::qrPortalPath("")).fileName() +
                                      ".\nVisit " + TMainForm::qrGeneratorAddress() + " to generate code online.");
    EXPECT_TRUE(p.urlsOpened.isEmpty());
    EXPECT_TRUE(p.programsStarted.isEmpty());

    QFile help(dir.filePath("Help.html"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    QFile host(TMainForm::qrPortalPath(dir.path()));
    ASSERT_TRUE(host.open(QIODevice::WriteOnly));
    host.close();
    form.MenuItem1Click();
    form.OnlineQR->trigger();
    form.MenuItem7Click();
    form.MenuItem17Click();
    EXPECT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(p.urlsOpened, QStringList({QUrl::fromLocalFile(dir.filePath("Help.html")).toString(),
                                         TMainForm::facebookAddress(), TMainForm::twitterAddress()}));
    EXPECT_EQ(p.programsStarted, QStringList({TMainForm::qrPortalPath(dir.path())}));

    // No browser can be started: the user is told where to look instead.
    p.urlOpenerWorks = false;
    form.MenuItem1Click();
    form.MenuItem7Click();
    ASSERT_EQ(p.messages.size(), 4u);
    EXPECT_TRUE(p.messages[2].text.contains(QDir::toNativeSeparators(dir.filePath("Help.html"))));
    EXPECT_TRUE(p.messages[3].text.contains(TMainForm::facebookAddress()));
}

// The QR button inserts a code made in the QR dialog as one step; Layer
// Properties on it opens the dialog again with its settings; a template keeps
// them.
TEST_F(MainForm, QrCodeLayers)
{
    newDocument();
    QStringList items;
    for (QAction* a : form.QRCodeMenu->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Insert QR Code...", "Online QR Generator"}));
    EXPECT_EQ(form.QRCodeMenu->defaultAction(), form.InsertQR);
    EXPECT_EQ(form.QRCodeBtn->menu(), form.QRCodeMenu);

    const auto typeAndConfirm = [](const QString& text, int moduleSize = 4) {
        return [text, moduleSize](QDialog* d) {
            auto* box = static_cast<TQRBox*>(d);
            box->TextEdit->setPlainText(text);
            box->ModuleSpin->setValue(moduleSize);
            box->OKBtn->click(); // does nothing while OK is disabled
            return d->result() == kModalOk ? kModalOk : kModalCancel;
        };
    };
    // Too long: told in the dialog, OK stays off, nothing is added.
    const int fresh = form.history().count();
    p.dialogs.push_back(typeAndConfirm(QString(3000, QLatin1Char('x'))));
    form.QRCodeBtn->click();
    EXPECT_EQ(doc().layerCount(), 1);
    EXPECT_EQ(form.history().count(), fresh);
    EXPECT_TRUE(p.messages.empty());

    p.dialogs.push_back(typeAndConfirm(QStringLiteral("https://twitter.com/corvane")));
    form.QRCodeBtn->click();
    ASSERT_EQ(doc().layerCount(), 2);
    EXPECT_EQ(list()->item(1)->text(), "QR Code");
    EXPECT_EQ(form.selectedIndex(), 1);
    EXPECT_EQ(panels(), QStringList({"QR Code", "Size: 148x148", "344,77"}));
    EXPECT_EQ(form.history().undoText(), "Insert QR Code");
    EXPECT_TRUE(doc().DocumentModified());

    form.InsertQR->trigger(); // cancelled
    EXPECT_EQ(doc().layerCount(), 2);
    p.dialogs.push_back(typeAndConfirm(QStringLiteral("second"))); // a second layer, "QR Code 2"
    form.InsertQR->trigger();
    ASSERT_EQ(doc().layerCount(), 3);
    EXPECT_EQ(doc().DocumentLayers.layerName(2), "QR Code 2");
    // Layer Properties: the dialog shows the layer's settings; OK draws it anew.
    form.selectEntry(1);
    QString shown;
    p.dialogs.push_back([&](QDialog* d) {
        auto* box = static_cast<TQRBox*>(d);
        shown = box->TextEdit->toPlainText();
        box->ModuleSpin->setValue(2);
        box->OKBtn->click();
        return d->result();
    });
    form.LPropClick();
    EXPECT_EQ(shown, "https://twitter.com/corvane");
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(1).size(), QSize(74, 74));
    EXPECT_EQ(form.history().undoText(), "Edit QR Code");
    EXPECT_EQ(form.statusPanel(1), "Size: 74x74");
    // Cancel, or OK without a change, makes no step.
    const int steps = form.history().count();
    p.dialogs.push_back(answer(kModalCancel));
    form.LPropClick();
    p.dialogs.push_back([](QDialog* d) {
        static_cast<TQRBox*>(d)->OKBtn->click();
        return d->result();
    });
    form.LPropClick();
    EXPECT_EQ(form.history().count(), steps);

    // Saved and opened again, the layer still opens in the QR dialog.
    const QString file = dir.filePath("qr.cvt");
    p.saveFiles.push_back(file);
    ASSERT_TRUE(form.ExportTemplateClick());
    newDocument();
    p.openFiles.push_back(file);
    form.OpenTemplatesClick();
    ASSERT_EQ(doc().layerCount(), 3);
    form.selectEntry(1);
    p.dialogs.push_back([&](QDialog* d) {
        shown = static_cast<TQRBox*>(d)->TextEdit->toPlainText();
        return kModalCancel;
    });
    form.LayerListDblClick();
    EXPECT_EQ(shown, "https://twitter.com/corvane");
    EXPECT_EQ(p.dialogsShown.count("QRBox"), 8);
    EXPECT_FALSE(p.dialogsShown.contains("LayerBox"));
    EXPECT_TRUE(p.messages.empty());
}

TEST_F(MainForm, TemplatesFolderFallsBackToTheUsersDataFolder)
{
    EXPECT_EQ(TMainForm::ensureTemplatesFolder(dir.path()), dir.filePath("Templates"));
    EXPECT_TRUE(QFileInfo(dir.filePath("Templates")).isDir());

    // A program folder where nothing can be made (a file stands in its way).
    const QString blocked = garbage("blocked");
    const QString folder = TMainForm::ensureTemplatesFolder(blocked);
    EXPECT_EQ(folder, QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath("Templates"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(p.messages.empty());
}

TEST_F(MainForm, PreviewSurfaceCentredOnlyWhileMaximised)
{
    form.resize(1400, 900);
    form.show();
    form.setWindowState(Qt::WindowMaximized);
    form.FormWindowStateChange();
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
        TMainForm::DeferDialogs = true;
        TMainForm form;
        TMainForm::DeferDialogs = false;
        EXPECT_EQ(form.SizeBox, nullptr);
        form.show();
        EXPECT_EQ(form.SizeBox, nullptr);
        if (input) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QCoreApplication::sendEvent(form.Zone, &key);
        } else {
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
    const QImage shot = form.Zone->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(550, 350));
    EXPECT_EQ(QColor(shot.pixel(100, 100)), QColor(255, 0, 0));    // the cover in the header window
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(220, 223, 227));    // the page
    EXPECT_EQ(QColor(shot.pixel(100, 300)), QColor(100, 100, 100)); // the card below the header
}

TEST_F(MainForm, UndoAndRedoFollowTheHistory)
{
    ASSERT_TRUE(form.EditMenu);
    QStringList menus;
    for (QAction* a : form.menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus.mid(0, 3), QStringList({"File", "Edit", "Cover Photo"}));
    EXPECT_EQ(form.UndoItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_TRUE(form.RedoItem->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
    EXPECT_TRUE(form.RedoItem->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
    expectStates({{"UndoItem", false}, {"RedoItem", false}, {"UndoBtn", false}, {"RedoBtn", false}});

    loadCover(Bitmap(520, 260, kRed));
    const auto pixel = [&] { return QColor(form.Zone->grab().toImage().pixel(100, 100)); };
    EXPECT_EQ(pixel(), QColor(255, 0, 0));
    form.findChild<QAction*>("CNegative")->trigger();
    EXPECT_EQ(pixel(), QColor(0, 255, 255));
    EXPECT_EQ(form.UndoItem->text(), "Undo Negative Cover");
    expectStates({{"UndoItem", true}, {"UndoBtn", true}, {"RedoItem", false}});

    form.UndoItem->trigger(); // Ctrl+Z
    EXPECT_EQ(pixel(), QColor(255, 0, 0));
    EXPECT_EQ(form.RedoItem->text(), "Redo Negative Cover");
    form.RedoItem->trigger(); // Ctrl+Shift+Z
    EXPECT_EQ(pixel(), QColor(0, 255, 255));

    // Undo back before the cover was loaded: the window is as it was then.
    form.UndoItem->trigger();
    form.UndoItem->trigger();
    expectStates({{"CoverMenu", false}, {"ImageBtn", false}, {"UndoItem", false}, {"RedoItem", true}});
    EXPECT_EQ(form.statusPanel(0), "No cover image");
    EXPECT_FALSE(doc().DocumentModified());
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_TRUE(p.dialogsShown.isEmpty()); // nothing to lose: no question
    form.RedoItem->trigger();
    expectStates({{"CoverMenu", true}, {"ImageBtn", true}});
    EXPECT_EQ(form.selectedIndex(), 0); // as the load left it
    EXPECT_EQ(form.statusPanel(0), "Cover Photo");
}

TEST_F(MainForm, EveryChangeAsksBeforeClosing)
{
    const struct {
        const char* what;
        std::function<void()> run;
    } changes[] = {
        {"drop", [&] { form.ApplicationProperties1DropFiles({save(Bitmap(4, 4, kBlue), "drop.png")}); }},
        {"generator", [&] { form.MenuItem11Click(); }},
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
        EXPECT_EQ(form.history().count(), steps + 1); // one step, however many moves
        p.dialogsShown.clear();
        p.dialogs.push_back(answer(kModalCancel));
        EXPECT_FALSE(form.FormCloseQuery());
        EXPECT_EQ(p.dialogsShown, QStringList({"UnsavedBox"}));
        p.dialogs.push_back(answer(kModalThird)); // don't save: the next case starts anew
    }
    p.dialogs.clear();
}

TEST_F(MainForm, ShiftShortcutsLeaveTextFieldsTheirKeys)
{
    loadCover(Bitmap(600, 300, kRed));
    auto* line = new QLineEdit(form.Panel1);
    auto* spin = new QSpinBox(form.Panel1);
    auto* text = new QPlainTextEdit(form.Panel1);
    form.show();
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
        const bool fired = form.history().count() != steps || !p.dialogsShown.isEmpty();
        EXPECT_EQ(fired, c.fires);
    }
    // The keys were typed into the fields (QTest sends the letters' lower-case text).
    EXPECT_EQ(line->text().toUpper(), "SG");
    EXPECT_EQ(text->toPlainText().toUpper(), "GS");
}

TEST_F(MainForm, ResizeOkWithoutChangesKeepsALargePicture)
{
    loadCover(Bitmap(4100, 40, kRed), "large.png");
    p.openFiles.push_back(save(Bitmap(10, 4200, kBlue), "tall.png"));
    form.ImportLayerClick();
    const struct {
        const char* what;
        int entry;
        void (TMainForm::*resize)();
        QSize size;
    } cases[] = {
        {"cover", 0, &TMainForm::ResizeCoverClick, QSize(4100, 40)},
        {"layer", 1, &TMainForm::SizeLayerClick, QSize(10, 4200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.selectEntry(c.entry);
        const int steps = form.history().count();
        p.dialogs.push_back(answer(kModalOk));
        (form.*c.resize)();
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(c.entry).size(), c.size);
        EXPECT_EQ(form.statusPanel(1), sizeText(c.size));
        EXPECT_EQ(form.history().count(), steps); // nothing changed, no step
    }
}

TEST_F(MainForm, StatusShowsThePositionAfterResetPosition)
{
    loadCover(Bitmap(600, 300, kRed));
    p.openFiles.push_back(save(Bitmap(30, 20, kBlue), "logo.png"));
    form.ImportLayerClick();
    const struct {
        const char* what;
        int selected; // the entry dragged and then selected (-1: none)
        void (TMainForm::*reset)();
        const char* position;
    } cases[] = {
        {"cover, cover selected", 0, &TMainForm::ResetPosClick, "16,21"},
        {"cover, nothing selected", -1, &TMainForm::ResetPosClick, "16,21"},
        {"layer", 1, &TMainForm::LResetClick, "0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        form.selectEntry(c.selected < 0 ? 0 : c.selected);
        form.ZoneMouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        form.ZoneMouseMove(Qt::LeftButton, Qt::ControlModifier, QPoint(237, 71));
        form.ZoneMouseUp();
        ASSERT_NE(form.statusPanel(2), c.position);
        form.selectEntry(c.selected);
        (form.*c.reset)();
        EXPECT_EQ(form.statusPanel(2), c.position);
    }
}

TEST_F(MainForm, PictureWorkShowsProgressAndCancelLeavesTheDocument)
{
    loadCover(coordinates(900, 600), "photo.png");
    p.openFiles.push_back(save(coordinates(700, 400), "logo.png"));
    form.ImportLayerClick();
    const QString other = save(coordinates(800, 500), "other.png");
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
        {"load cover", [&] { p.openFiles.push_back(other); form.CoverBtnClick(); }},
        {"reload cover", [&] { form.ReloadCoverClick(); }},
        {"import layer", [&] { p.openFiles.push_back(other); form.ImportLayerClick(); }},
        {"resize cover", [&] { p.dialogs.push_back(resizeTo(1200, 700)); form.ResizeCoverClick(); }},
        {"resize layer",
         [&] {
             form.selectEntry(1);
             p.dialogs.push_back(resizeTo(600, 900));
             form.SizeLayerClick();
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        const DocumentState before = doc().state();
        const int steps = form.history().count();
        p.progressShown.clear();
        p.cancelAtShowing = 2;
        c.run();
        ASSERT_EQ(p.progressShown.size(), 1u);
        EXPECT_TRUE(p.progressShown[0].cancellable);
        EXPECT_TRUE(p.progressShown[0].busyCursor);
        EXPECT_EQ(p.progressShown[0].percents.size(), 2u);
        EXPECT_TRUE(doc().state().sameAs(before));
        EXPECT_EQ(form.history().count(), steps);
        EXPECT_TRUE(p.messages.empty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        p.progressShown.clear();
        p.cancelAtShowing = 0;
        c.run();
        ASSERT_EQ(p.progressShown.size(), 1u);
        EXPECT_EQ(p.progressShown[0].percents.back(), 100);
        EXPECT_GT(p.progressShown[0].percents.size(), 2u);
        EXPECT_EQ(form.history().count(), steps + 1);
    }
}

TEST_F(MainForm, TemplateSaveAndOpenReportEveryMemberAndCancelKeepsFileAndDocument)
{
    loadCover(coordinates(600, 300), "photo.png");
    for (const Pixel& c : {kRed, kBlue}) {
        p.openFiles.push_back(save(Bitmap(40, 30, c), "logo.png"));
        form.ImportLayerClick();
    }
    form.ASliceClick();
    const QString file = dir.filePath("work.cvt");
    const int members = 1 + 3 + 2; // avatar, three layers, two XML documents

    p.progressShown.clear();
    p.saveFiles.push_back(file);
    ASSERT_TRUE(form.ExportTemplateClick());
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
    form.FlipVCoverClick();
    const DocumentState changed = doc().state();
    for (int at : {2, members + 1}) {
        p.progressShown.clear();
        p.cancelAtShowing = at;
        p.saveFiles.push_back(file);
        EXPECT_FALSE(form.ExportTemplateClick());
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
    form.OpenTemplatesClick();
    ASSERT_EQ(p.progressShown.size(), 1u);
    EXPECT_EQ(p.progressShown[0].label, "Opening the template...");
    EXPECT_EQ(p.progressShown[0].percents.size(), 3u);
    EXPECT_TRUE(doc().state().sameAs(changed));
    EXPECT_TRUE(doc().DocumentModified());
    EXPECT_EQ(caption(), "work.cvt - Corvane-T v1.3 Lite");

    p.dialogs.push_back(answer(kModalThird));
    p.progressShown.clear();
    p.cancelAtShowing = 0;
    p.openFiles.push_back(file);
    form.OpenTemplatesClick();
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
