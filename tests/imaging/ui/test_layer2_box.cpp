/*
 * Tests TLayer2Box, the layer-properties dialog that edits the layer of a LayeredBitmap chosen by
 * the selected row of a QListWidget. setTarget hands it the stack, the list and a repaint
 * callback. EditSelected shows the dialog for the selected row and applies each control change to
 * the layer and list item at once, calling the callback. On Cancel it restores name, visibility,
 * opacity, offset and blend mode. blendIndexFor and blendOperationFor map between the blend list
 * and BlendOperation, and Normal and Transparent share index 2.
 */
#include "imaging/ui/layer2_box.h"

#include "ui/prompts.h"
#include "imaging/layered_bitmap.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A designer-like stack of three layers with a list in step, the middle one
// selected: offset (5, 6), opacity 200, LinearBlend, caption "Glow".
struct Fixture {
    LayeredBitmap stack{40, 30};
    QListWidget list;
    TLayer2Box box;
    int repaints = 0;

    Fixture()
    {
        // Row i of the list stands for layer i; each row is made checkable and ticked, so
        // visibility can show as its check state.
        for (const char* name : {"Background", "Glow", "Top"}) {
            stack.addLayer(Bitmap(40, 30, Pixel(200, 100, 50, 128)), {}, 255, QString::fromLatin1(name));
            auto* item = new QListWidgetItem(QString::fromLatin1(name), &list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        stack.setLayerOffset(1, {5, 6});
        stack.setLayerOpacity(1, 200);
        stack.setBlendOperation(1, BlendOperation::LinearBlend);
        list.setSelectionMode(QAbstractItemView::SingleSelection);
        list.item(1)->setSelected(true);
        // The callback only counts calls, so tests can see that edits repaint.
        box.setTarget(&stack, &list, [this] { ++repaints; });
    }
};

} // namespace

TEST(Layer2Box, BlendListEntries)
{
    struct Case {
        BlendOperation op;
        int index;
    };
    // The default operation shows "Transparent", never "Normal".
    const Case cases[] = {{BlendOperation::Normal, 2}, {BlendOperation::Transparent, 2},
                          {BlendOperation::LinearBlend, 1}, {BlendOperation::Lighten, 3},
                          {BlendOperation::Multiply, 14}, {BlendOperation::Xor, 20}};
    // Each case maps an operation to its row in the blend list.
    for (const Case& c : cases)
        EXPECT_EQ(TLayer2Box::blendIndexFor(c.op), c.index) << int(c.op);
    // Index 0 and index 2 both map back to Normal, so the two mappings are not inverse for every
    // index.
    EXPECT_EQ(TLayer2Box::blendOperationFor(0), BlendOperation::Normal);
    EXPECT_EQ(TLayer2Box::blendOperationFor(2), BlendOperation::Normal);
    EXPECT_EQ(TLayer2Box::blendOperationFor(14), BlendOperation::Multiply);

    TLayer2Box box;
    // There are 21 entries, and the item texts are compared exactly as stored, trailing space
    // included.
    ASSERT_EQ(box.BlendBox->count(), 21);
    EXPECT_EQ(box.BlendBox->itemText(4), "Screen ");
    // LX goes down to -2000 and LY up to 3000; the live test later sets -1500 and 2900, inside
    // these ranges.
    EXPECT_EQ(box.LX->minimum(), -2000);
    EXPECT_EQ(box.LY->maximum(), 3000);
}

// Every change shows at once on the layer; Cancel puts name, visibility,
// opacity, position and blend mode back.
TEST(Layer2Box, LivePreviewThenCancelRestores)
{
    Fixture f;
    ScopedScriptedPrompts p;
    // The callback runs while the dialog is shown, so it sees the controls already filled from
    // layer 1.
    p.dialogs.push_back([&](QDialog*) {
        // The handed-in values are shown, "LinearBlend" selected.
        EXPECT_EQ(f.box.NameBox->text(), "Glow");
        EXPECT_EQ(f.box.ASpin->value(), 200);
        EXPECT_EQ(f.box.AlphaBar->value(), 200);
        EXPECT_EQ(f.box.LX->value(), 5);
        EXPECT_EQ(f.box.LY->value(), 6);
        EXPECT_EQ(f.box.BlendBox->currentIndex(), 1);
        EXPECT_TRUE(f.box.VisBox->isChecked());

        const int before = f.repaints;
        f.box.NameBox->setText("Renamed");
        // Moving AlphaBar also moves ASpin, so the two stay in step.
        f.box.AlphaBar->setValue(128);
        f.box.LX->setValue(-1500);
        f.box.LY->setValue(2900);
        f.box.BlendBox->setCurrentIndex(14);
        f.box.VisBox->setChecked(false);
        EXPECT_EQ(f.list.item(1)->text(), "Renamed");
        EXPECT_EQ(f.box.ASpin->value(), 128);
        EXPECT_EQ(f.stack.layerOpacity(1), 128);
        EXPECT_EQ(f.stack.layerOffset(1), QPoint(-1500, 2900));
        EXPECT_EQ(f.stack.blendOperation(1), BlendOperation::Multiply);
        EXPECT_FALSE(f.stack.layerVisible(1));
        // Only growth of the repaint count is required, not a fixed count per change.
        EXPECT_GT(f.repaints, before);
        return kModalCancel;
    });
    // After Cancel, the list text, check state and every property of layer 1 are back.
    EXPECT_EQ(f.box.EditSelected(), kModalCancel);
    EXPECT_EQ(f.list.item(1)->text(), "Glow");
    EXPECT_EQ(f.list.item(1)->checkState(), Qt::Checked);
    EXPECT_TRUE(f.stack.layerVisible(1));
    EXPECT_EQ(f.stack.layerOpacity(1), 200);
    EXPECT_EQ(f.stack.layerOffset(1), QPoint(5, 6));
    EXPECT_EQ(f.stack.blendOperation(1), BlendOperation::LinearBlend);
    // The other layers were never touched.
    EXPECT_EQ(f.stack.layerOffset(2), QPoint(0, 0));
    EXPECT_EQ(f.stack.blendOperation(2), BlendOperation::Normal);
}

TEST(Layer2Box, OkKeepsTheValues)
{
    Fixture f;
    ScopedScriptedPrompts p;
    p.dialogs.push_back([&](QDialog*) {
        f.box.NameBox->setText("Kept");
        // Setting ASpin moves AlphaBar the other way.
        f.box.ASpin->setValue(77);
        f.box.LY->setValue(-40);
        f.box.VisBox->setChecked(false);
        f.box.BlendBox->setCurrentIndex(2); // "Transparent": the default operation
        // OKBtn sets result() to kModalOk, which the callback hands back.
        f.box.OKBtn->click();
        return f.box.result();
    });
    EXPECT_EQ(f.box.EditSelected(), kModalOk);
    EXPECT_EQ(f.list.item(1)->text(), "Kept");
    // Unchecking VisBox both hides the layer and unticks its list row.
    EXPECT_EQ(f.list.item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(f.stack.layerVisible(1));
    EXPECT_EQ(f.box.AlphaBar->value(), 77);
    EXPECT_EQ(f.stack.layerOpacity(1), 77);
    // Only LY was changed, so LX keeps 5.
    EXPECT_EQ(f.stack.layerOffset(1), QPoint(5, -40));
    EXPECT_EQ(f.stack.blendOperation(1), BlendOperation::Normal);
}

// OK without touching the blend list keeps the layer's operation, also when
// the previous layer edited got another one.
TEST(Layer2Box, UntouchedBlendModeStays)
{
    Fixture f;
    ScopedScriptedPrompts p;
    p.dialogs.push_back([&](QDialog*) {
        f.box.BlendBox->setCurrentIndex(16); // Difference on "Glow"
        return kModalOk;
    });
    f.box.EditSelected();
    ASSERT_EQ(f.stack.blendOperation(1), BlendOperation::Difference);

    // In single-selection mode, selecting row 2 drops row 1.
    f.list.item(2)->setSelected(true);
    p.dialogs.push_back([&](QDialog*) {
        // The blend list is reloaded from the newly selected layer, so Difference from the last
        // edit does not carry over.
        EXPECT_EQ(f.box.BlendBox->currentIndex(), 2); // "Top" has the default operation
        return kModalOk;
    });
    f.box.EditSelected();
    EXPECT_EQ(f.stack.blendOperation(2), BlendOperation::Normal);
    EXPECT_EQ(f.stack.blendOperation(1), BlendOperation::Difference);

    // Nothing selected: the dialog is not shown.
    f.list.clearSelection();
    // With no selected row, EditSelected returns 0 and shows no dialog, so only two dialogs were
    // shown.
    EXPECT_EQ(f.box.EditSelected(), 0);
    EXPECT_EQ(p.dialogsShown.size(), 2);
}
