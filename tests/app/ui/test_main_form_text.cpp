// The text designer in the main window: new text layers, editing,
// duplicating, restoring, live preview, and templates.
#include "app/text_commands.h"
#include "app/ui/main_form.h"
#include "app/ui/edit_actions.h"
#include "app/ui/file_actions.h"
#include "app/ui/insert_actions.h"
#include "app/ui/layer_actions.h"
#include "designers/ui/text_box.h"
#include "ui/prompts.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;

namespace {

class MainFormText : public ::testing::Test {
protected:
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    TMainForm form;

    Document& doc() { return form.document(); }
    TTextBox& box() { return *form.TextBox; }

    // Runs the designer: `edit` sets its controls, then OK or Cancel is
    // pressed as the user would.
    void designer(std::function<void(TTextBox&)> edit, bool ok = true)
    {
        p.dialogs.push_back([edit, ok](QDialog* d) {
            auto* b = static_cast<TTextBox*>(d);
            b->TextOverlay.setLayerVisible(0, true); // as when shown
            if (edit)
                edit(*b);
            if (ok)
                b->OKBtnClick();
            else
                b->CancelBtnClick();
            return b->result();
        });
    }
    int newText(const QString& text, std::function<void(TTextBox&)> more = {})
    {
        designer([text, more](TTextBox& b) {
            b.StringBox->setText(text);
            if (more)
                more(b);
        });
        form.Insert->TextBtnClick();
        return form.selectedIndex();
    }
};

} // namespace

TEST_F(MainFormText, TextButtonAddsATextLayerShownLiveMeanwhile)
{
    const Bitmap before = form.redrawSurface();
    Bitmap during;
    designer([&](TTextBox& b) {
        b.StringBox->setText("Hello there");
        b.UpdatePreview->click();
        during = form.redrawSurface(); // the preview shows the designer's text
    });
    form.Insert->TextBtnClick();
    EXPECT_NE(during, before);
    EXPECT_EQ(p.dialogsShown, QStringList({"TextBox"}));

    ASSERT_EQ(doc().layerCount(), 2);
    EXPECT_EQ(form.selectedIndex(), 1);
    EXPECT_EQ(doc().entry(1), (LayerEntry{"Hello there", TextLayer, true}));
    EXPECT_EQ(doc().DocumentLayers.layerName(1), "Text1");
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(1), box().flattenedOverlay());
    EXPECT_EQ(textLayerSettings(doc(), 1)->childValue("Text"), "Hello there");
    EXPECT_TRUE(doc().DocumentModified());
    // The overlay is hidden again; the layer shows the same text.
    EXPECT_FALSE(box().TextOverlay.layerVisible(0));
    EXPECT_EQ(form.redrawSurface(), during);

    // One step: undone, the document is as before.
    form.Edit->UndoItemClick();
    EXPECT_EQ(doc().layerCount(), 1);
    EXPECT_FALSE(doc().hasTextSettings("Text1"));
    EXPECT_FALSE(doc().DocumentModified());

    // Cancel adds nothing and hides the overlay.
    designer([](TTextBox& b) { b.StringBox->setText("Never"); }, false);
    form.Insert->TextBtnClick();
    EXPECT_EQ(doc().layerCount(), 1);
    EXPECT_FALSE(box().TextOverlay.layerVisible(0));
    EXPECT_EQ(form.redrawSurface(), before);
}

TEST_F(MainFormText, CommittedLayerShowsEveryPixelTheDesignerShowed)
{
    struct Row {
        int align; // PosBox item
        bool italic;
        int size;
        bool shadow;
        bool fits; // within the header window
    };
    const Row rows[] = {
        {2, false, 30, false, true}, // right-aligned: its end once fell outside the header window
        {0, false, 30, false, true},  {1, false, 30, false, true}, {2, true, 60, false, true},
        {0, true, 60, false, true},   {2, true, 30, true, true},
        {2, false, 160, false, false}, // two wrapped lines taller than the picture
        {1, true, 120, true, false},   // one line wider than the header
    };
    const QRect header = doc().layout().headerWindow;
    // Where a layer is seen: under no part of the card, its outline or the
    // avatar's frame (the designer shows its text over those).
    const Bitmap cardAndFrame = FlattenStack(doc().overlay());
    // Pixels that differ between two surfaces where `where` holds.
    auto differing = [](const Bitmap& a, const Bitmap& b, const std::function<bool(int, int)>& where) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += where(x, y) && !(a.pixel(x, y) == b.pixel(x, y));
        return n;
    };
    for (const Row& r : rows) {
        const std::string row = std::to_string(r.align) + (r.italic ? " italic " : " ") + std::to_string(r.size) +
                                (r.shadow ? " shadow" : "");
        const Bitmap before = form.redrawSurface();
        Bitmap during;
        designer([&](TTextBox& b) {
            b.StringBox->setText("Walk Test");
            b.TexSize->setValue(r.size);
            b.Shadow->setChecked(r.shadow);
            b.PosBox->setCurrentIndex(r.align);
            if (b.ItalicFont->isChecked() != r.italic)
                b.ItalicFont->click();
            b.UpdatePreview->click();
            during = form.redrawSurface();
        });
        form.Insert->TextBtnClick();
        ASSERT_EQ(doc().layerCount(), 2) << row;
        const Bitmap after = form.redrawSurface();
        EXPECT_EQ(differing(after, during, [&](int x, int y) { return cardAndFrame.pixel(x, y).a == 0; }), 0) << row;
        // Around the card the designer shows nothing a layer could not show.
        EXPECT_EQ(differing(during, before, [&](int x, int y) { return !header.contains(x, y); }), 0) << row;
        if (r.fits) {
            const Bitmap& layer = doc().DocumentLayers.layerBitmap(1);
            EXPECT_EQ(differing(layer, Bitmap(layer.width(), layer.height()),
                                [&](int x, int y) { return !header.contains(x, y); }),
                      0)
                << row;
        }
        form.Edit->UndoItemClick();
    }
}

TEST_F(MainFormText, LayerPropertiesEditsATextLayer)
{
    newText("First", [](TTextBox& b) { b.TX->setValue(20); });
    const Bitmap firstPicture = doc().DocumentLayers.layerBitmap(1);
    doc().DocumentLayers.setLayerOffset(1, QPoint(5, 6)); // dragged since
    form.selectEntry(1);

    // Opened with the layer's settings, the text where the layer shows it,
    // and the layer itself hidden meanwhile.
    bool hiddenMeanwhile = false;
    designer([&](TTextBox& b) {
        EXPECT_EQ(b.StringBox->text(), "First");
        EXPECT_EQ(b.TX->value(), 25);
        EXPECT_EQ(b.TY->value(), 6);
        hiddenMeanwhile = !doc().DocumentLayers.layerVisible(1);
        b.StringBox->setText("Second");
    });
    const int steps = doc().history().count();
    form.Layers->LPropClick();
    EXPECT_TRUE(hiddenMeanwhile);
    EXPECT_EQ(doc().history().count(), steps + 1);
    EXPECT_EQ(doc().entry(1).caption, "Second");
    EXPECT_EQ(doc().DocumentLayers.layerOffset(1), QPoint(0, 0));
    EXPECT_TRUE(doc().DocumentLayers.layerVisible(1));
    EXPECT_EQ(doc().TextSettingsTree.root.children.size(), 1u);
    EXPECT_EQ(textLayerSettings(doc(), 1)->childValue("Text"), "Second");
    EXPECT_EQ(textLayerSettings(doc(), 1)->childValue("TX"), "25");
    EXPECT_FALSE(box().TextOverlay.layerVisible(0));

    // Cancel keeps everything, adds no step, and leaves a hidden layer hidden.
    const Bitmap secondPicture = doc().DocumentLayers.layerBitmap(1);
    form.LayerList->item(1)->setCheckState(Qt::Unchecked);
    const int afterHide = doc().history().count();
    designer([](TTextBox& b) { b.StringBox->setText("Third"); }, false);
    form.Layers->LPropClick();
    EXPECT_EQ(doc().history().count(), afterHide);
    EXPECT_EQ(doc().entry(1).caption, "Second");
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(1), secondPicture);
    EXPECT_FALSE(doc().DocumentLayers.layerVisible(1));

    // Undo brings the first text back.
    form.Edit->UndoItemClick(); // the hiding
    form.Edit->UndoItemClick(); // the edit
    EXPECT_EQ(doc().entry(1).caption, "First");
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(1), firstPicture);
}

TEST_F(MainFormText, DuplicateAndRestoreOfATextLayer)
{
    newText("One");
    newText("Two");
    form.selectEntry(1);
    form.Layers->LCopyClick();
    ASSERT_EQ(doc().layerCount(), 4);
    EXPECT_EQ(form.selectedIndex(), 3);
    EXPECT_EQ(doc().entry(3), (LayerEntry{"One", TextLayer, true}));
    EXPECT_EQ(textLayerSettings(doc(), 3)->childValue("Text"), "One"); // not "Two", confirmed last

    // The copy opens in the designer with its own text.
    designer([](TTextBox& b) { EXPECT_EQ(b.StringBox->text(), "One"); }, false);
    form.Layers->LPropClick();

    form.selectEntry(3);
    form.Layers->LDeleteClick();
    EXPECT_EQ(doc().entry(3).icon, DeletedLayer);
    form.selectEntry(3);
    form.Layers->ReloadLayerClick();
    EXPECT_EQ(doc().entry(3).icon, TextLayer);
    EXPECT_EQ(form.selectedIndex(), 3);
    EXPECT_TRUE(doc().DocumentLayers.layerVisible(3));
}

TEST_F(MainFormText, TemplateKeepsTextLayersEditable)
{
    newText("Big title", [this](TTextBox& b) {
        b.TexSize->setValue(60);
        b.TY->setValue(-80);
        b.BoldFont->click();
        p.colors.push_back(QColor(200, 30, 30));
        b.SolidFill->click();
    });
    const QString wood = QDir(test::binDir()).filePath("Textures/Wood.cvx");
    newText("Small print wrapped over more than one line of the picture", [this, wood](TTextBox& b) {
        b.TexSize->setValue(40);
        b.Shadow->setChecked(false);
        b.PosBox->setCurrentIndex(0);
        p.openFiles.push_back(wood);
        b.TextureFill->click();
    });
    ASSERT_TRUE(p.messages.empty());
    const Bitmap pictures[] = {doc().DocumentLayers.layerBitmap(1), doc().DocumentLayers.layerBitmap(2)};
    EXPECT_EQ(textLayerSettings(doc(), 2)->childValue("Texture"), "Wood.cvx");

    const QString file = dir.filePath("texts.cvt");
    p.saveFiles.push_back(file);
    ASSERT_TRUE(form.File->ExportTemplateClick());

    // A fresh window, its designer at its start-up values, opens the template
    // and confirms each text layer unchanged: the same pictures and settings.
    TMainForm fresh;
    p.openFiles.push_back(file);
    fresh.File->OpenTemplatesClick();
    ASSERT_EQ(fresh.document().layerCount(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(fresh.document().entry(i).icon, TextLayer) << i;
        fresh.selectEntry(i);
        designer({});
        fresh.Layers->LPropClick();
        EXPECT_EQ(fresh.document().DocumentLayers.layerBitmap(i), pictures[i - 1]) << i;
        EXPECT_EQ(*textLayerSettings(fresh.document(), i), *textLayerSettings(doc(), i)) << i;
    }
    EXPECT_TRUE(p.messages.empty());
}
