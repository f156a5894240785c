#include "ui/placement.h"
#include "ui/prompts.h"
#include "app/ui/size_box.h"
#include "app/ui/unsaved_box.h"
#include "app/ui/layer_box.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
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

TEST(DialogBoxes, LiveDialogsKeepTheHeaderInSight)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget dialog;
    dialog.resize(300, 100);

    // Room below the header: the dialog goes there, frame and all.
    const QRect header(screen.left() + 40, screen.top() + 40, 320, 160);
    placeClearOf(&dialog, header);
    const QRect framed = dialog.geometry().adjusted(-2, -24, 2, 2);
    EXPECT_FALSE(framed.intersects(header));
    EXPECT_TRUE(screen.contains(framed));
    EXPECT_EQ(dialog.size(), QSize(300, 100));

    // No room anywhere: the dialog stays where it was.
    dialog.move(screen.topLeft() + QPoint(7, 9));
    const QRect before = dialog.geometry();
    placeClearOf(&dialog, screen);
    EXPECT_EQ(dialog.geometry(), before);
}

// Layer Properties goes centred on the main window, clear of the layer list.
TEST(DialogBoxes, CentredOnTheWindowClearOfTheList)
{
    const QRect screen(0, 0, 1280, 800);
    const QRect window(240, 150, 800, 500);     // centre (640, 400)
    const QRect list(832, 216, 208, 380);       // the sidebar's list, at the right
    const struct {
        QSize size;
        QRect keepClear;
        QPoint at;
    } cases[] = {
        {{300, 200}, list, {490, 300}},                        // clear already: centred
        {{700, 200}, list, {832 - 12 - 700, 300}},             // would cover the list: left of it
        {{300, 200}, QRect(100, 100, 700, 600), {800 + 12, 300}}, // no room left of it: right of it
        {{900, 200}, list, {1280 - 900, 300}},                   // room on neither side: on the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(placeCentred(window, c.keepClear, screen, c.size), c.at) << c.size.width();
}
