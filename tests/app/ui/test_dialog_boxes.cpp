#include "ui/prompts.h"
#include "app/ui/size_box.h"
#include "app/ui/unsaved_box.h"
#include "designers/ui/layer_box.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

int resultOfClicking(QDialog& dialog, const char* button)
{
    dialog.setResult(-1);
    auto* b = dialog.findChild<QAbstractButton*>(button);
    if (!b)
        return -100;
    b->click();
    return dialog.result();
}

} // namespace

TEST(DialogBoxes, ButtonsGiveTheirModalResults)
{
    TUnsavedBox unsaved;
    TSizeBox size;
    TLayerBox layer;
    const struct {
        QDialog* dialog;
        const char* button;
        int result;
    } cases[] = {
        {&unsaved, "SaveBtn", kModalOk},   {&unsaved, "CloseBtn", kModalThird}, {&unsaved, "CancelBtn", kModalCancel},
        {&size, "OKBtn", kModalOk},        {&size, "CancelBtn", kModalCancel},  {&layer, "OKBtn", kModalOk},
        {&layer, "CancelBtn", kModalCancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resultOfClicking(*c.dialog, c.button), c.result) << c.dialog->objectName().toStdString() << " "
                                                                   << c.button;
}

TEST(DialogBoxes, SizeBoxRemembersKeepAspectRatioAndOffersCoverSizes)
{
    ScopedScriptedPrompts p;
    TSizeBox box;
    box.Prop->setChecked(true);
    box.prepare(851, 315, true);
    EXPECT_TRUE(box.Prop->isChecked());
    EXPECT_EQ(box.WSpin->maximum(), 4000);
    EXPECT_EQ(box.HSpin->minimum(), 1);
    box.OKBtn1->click();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].text.contains("851x315"));
    EXPECT_TRUE(p.messages[0].text.contains("851x400"));
}
