/*
 * Checks the filter dialogs attached to a main window. It covers their built-in defaults, that
 * cancelling leaves the cover and avatar untouched, that OK applies the chosen values and the
 * dialogs keep them for the next run, and that the rotate dialog's knob, spin box and preview
 * follow each other. Each test builds a Fixture whose window owns one FilterDialogs set, and
 * scripts modal answers through ScopedScriptedPrompts: one queued callback answers each dialog
 * shown, and the object name of each dialog is recorded. The same paths are also driven through
 * the layer rotate command and the main form's filter menus.
 */
#include "imaging/ui/angle_box.h"
#include "imaging/ui/blur_box.h"
#include "app/ui/filter_dialogs.h"
#include "imaging/ui/knob.h"
#include "imaging/ui/pixel_box.h"

#include "app/document.h"
#include "app/ui/main_form.h"
#include "ui/prompts.h"
#include "imaging/filters.h"
#include "imaging/rotate.h"
#include "support/history_step.h"
#include "support/test_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QWidget>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A window with its FilterDialogs and a document holding a 120x60 cover and a 73x73 avatar;
// dialogs is bound from window during construction, so window must stay declared before it.
struct Fixture {
    QWidget window;
    FilterDialogs& dialogs = FilterDialogs::of(&window);
    Document doc;
    Fixture()
    {
        doc.setCover(test::photoLike(120, 60, 3));
        doc.setAvatar(test::photoLike(73, 73, 5));
    }
};

} // namespace

TEST(FilterDialogs, DialogsAndTheirDefaults)
{
    Fixture f;
    EXPECT_EQ(&FilterDialogs::of(&f.window), &f.dialogs); // made once
    // Dialogs are looked up by object name as children of the window, and these are the names the
    // prompt recorder reports later.
    TBlurBox* blur = f.window.findChild<TBlurBox*>("BlurBox");
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->windowTitle(), "Blur");
    EXPECT_EQ(blur->size(), QSize(298, 187));
    EXPECT_EQ(blur->BlurSize->minimum(), 1);
    EXPECT_EQ(blur->BlurSize->maximum(), 200);
    EXPECT_EQ(blur->BlurSize->value(), 30);
    EXPECT_EQ(blur->StyleBox->count(), 5);
    EXPECT_EQ(blur->StyleBox->currentText(), "Precise");
    EXPECT_TRUE(blur->WaitImage->isHidden());
    TPixelBox* px = f.window.findChild<TPixelBox*>("PixelBox");
    ASSERT_TRUE(px);
    EXPECT_EQ(px->windowTitle(), "Pixelate");
    EXPECT_EQ(px->size(), QSize(323, 122));
    EXPECT_EQ(px->PxSize->value(), 1);
    EXPECT_EQ(px->PxSize->maximum(), 300);
    EXPECT_EQ(px->QBox->currentText(), "Linear");
    TAngleBox* angle = f.window.findChild<TAngleBox*>("AngleBox");
    ASSERT_TRUE(angle);
    EXPECT_EQ(angle->size(), QSize(578, 275));
    EXPECT_EQ(angle->AngleSpin->maximum(), 360);
    // The preview's 256x232 area sits at the right of the full-width rotate layout.
    EXPECT_EQ(angle->MiniPreview->geometry(), QRect(304, 32, 256, 232));
}

TEST(FilterDialogs, CancelChangesNothing)
{
    Fixture f;
    ScopedScriptedPrompts prompts;
    const Bitmap cover = f.doc.cover().copy(), avatar = f.doc.AvatarImage.copy();
    // Six runs, blur, pixelate and emboss for each target; each run needs its own scripted answer,
    // pushed before the call that shows the dialog.
    for (FilterTarget t : {FilterTarget::Cover, FilterTarget::Avatar})
        for (FilterKind k : {FilterKind::Blur, FilterKind::Pixelate, FilterKind::Emboss}) {
            prompts.dialogs.push_back([](QDialog* d) {
                if (auto* b = qobject_cast<TBlurBox*>(d))
                    b->IgnoreThisClick();
                return kModalCancel;
            });
            // runFilter returns false when the dialog is cancelled, and neither image nor the
            // modified flag may change.
            EXPECT_FALSE(f.dialogs.runFilter(f.doc, t, k));
        }
    // Emboss uses the angle dialog, so AngleBox appears in third place for each target.
    EXPECT_EQ(prompts.dialogsShown,
              QStringList({"BlurBox", "PixelBox", "AngleBox", "BlurBox", "PixelBox", "AngleBox"}));
    EXPECT_EQ(f.doc.cover(), cover);
    EXPECT_EQ(f.doc.AvatarImage, avatar);
    EXPECT_FALSE(f.doc.DocumentModified());
}

TEST(FilterDialogs, OkAppliesTheChosenValuesAndTheyPersist)
{
    Fixture f;
    ScopedScriptedPrompts prompts;
    const Bitmap cover = f.doc.cover().copy(), avatar = f.doc.AvatarImage.copy();
    bool bannerShown = false;
    prompts.dialogs.push_back([&](QDialog* d) {
        // The first queued answer meets the blur dialog, so the static cast matches what runFilter
        // shows.
        auto* b = static_cast<TBlurBox*>(d);
        b->BlurSize->setValue(4);
        // Style index 1 is what the expected result below calls BlurStyle::Disk.
        b->StyleBox->setCurrentIndex(1);
        b->OkayClick(); // runs the blur under the banner
        // The banner must still be showing when OkayClick returns, after the blur has run inside
        // the dialog.
        bannerShown = !b->WaitImage->isHidden();
        return b->result();
    });
    ASSERT_TRUE(test::step(f.doc, [&] { return f.dialogs.runFilter(f.doc, FilterTarget::Cover, FilterKind::Blur); }));
    EXPECT_TRUE(bannerShown);
    // Size 4 and the Disk style, set above, give the expected cover.
    EXPECT_EQ(f.doc.cover(), RadialBlur(cover, 4, BlurStyle::Disk));
    EXPECT_TRUE(f.doc.DocumentModified());
    // Answered without a click: the command blurs after the dialog, with the values kept.
    prompts.dialogs.push_back([](QDialog*) { return kModalOk; });
    // The dialog is not touched, yet the avatar gets size 4 and Disk, so the blur dialog keeps its
    // last values between runs.
    ASSERT_TRUE(f.dialogs.runFilter(f.doc, FilterTarget::Avatar, FilterKind::Blur));
    EXPECT_EQ(f.doc.AvatarImage, RadialBlur(avatar, 4, BlurStyle::Disk));

    // Resetting the avatar makes each following check start from the original picture.
    f.doc.setAvatar(avatar);
    prompts.dialogs.push_back([](QDialog* d) {
        auto* p = static_cast<TPixelBox*>(d);
        // 300 is the spin box's maximum and exceeds the 73x73 avatar, so the whole image becomes
        // one block of one colour, expected to be the centre pixel (36,36).
        p->PxSize->setValue(300);
        p->QBox->setCurrentIndex(0);
        p->OKBtnClick();
        return p->result();
    });
    ASSERT_TRUE(f.dialogs.runFilter(f.doc, FilterTarget::Avatar, FilterKind::Pixelate));
    EXPECT_EQ(f.doc.AvatarImage, Bitmap(73, 73, avatar.pixel(36, 36)));

    f.doc.setAvatar(avatar);
    prompts.dialogs.push_back([](QDialog* d) {
        auto* a = static_cast<TAngleBox*>(d);
        // For emboss the angle dialog carries that filter's title and is narrowed to 280, against
        // 578 when rotating.
        EXPECT_EQ(a->windowTitle(), "Emboss Angle");
        EXPECT_EQ(a->width(), 280);
        a->AngleSpin->setValue(200);
        return kModalOk;
    });
    ASSERT_TRUE(f.dialogs.runFilter(f.doc, FilterTarget::Avatar, FilterKind::Emboss));
    EXPECT_EQ(f.doc.AvatarImage, Emboss(avatar, 200));
    // The chosen angle stays in the dialog after it closes.
    EXPECT_EQ(f.dialogs.AngleBox->AngleSpin->value(), 200);
    // Emboss keeps the avatar at 73x73, unlike a rotation.
    EXPECT_EQ(f.doc.AvatarImage.size(), QSize(73, 73));

    // Filters without a dialog ask nothing.
    const int shown = prompts.dialogsShown.size();
    // Contour has no dialog, so the count of shown dialogs must not grow.
    ASSERT_TRUE(f.dialogs.runFilter(f.doc, FilterTarget::Cover, FilterKind::Contour));
    EXPECT_EQ(prompts.dialogsShown.size(), shown);
}

TEST(FilterDialogs, AngleControlsStayInStep)
{
    Fixture f;
    TAngleBox* a = f.dialogs.AngleBox;
    // Prepares the dialog for rotating a 600x300 picture from angle 0, which restores the full 578
    // width.
    a->prepareForRotate("Rotate Layer", test::photoLike(600, 300, 2), 0);
    EXPECT_EQ(a->width(), 578);
    EXPECT_EQ(a->windowTitle(), "Rotate Layer");
    // Setting either control moves the other one and the preview's angle.
    a->AngleKnob->setValue(45);
    EXPECT_EQ(a->AngleSpin->value(), 45);
    EXPECT_EQ(a->MiniPreview->angle(), 45);
    a->AngleSpin->setValue(300);
    EXPECT_EQ(a->AngleKnob->value(), 300);
    EXPECT_EQ(a->MiniPreview->angle(), 300);
    // The preview shrinks a large picture to fit its 256 x 232 area.
    a->AngleSpin->setValue(90);
    // 600x300 scaled by 256/600 gives 256x128, and a quarter turn makes that 128x256.
    EXPECT_EQ(a->MiniPreview->shownPicture().size(), QSize(128, 256));
    // Reset returns the spin box, knob and preview to 0 together.
    a->ResetBtnClick();
    EXPECT_EQ(a->AngleSpin->value(), 0);
    EXPECT_EQ(a->AngleKnob->value(), 0);
    EXPECT_EQ(a->MiniPreview->angle(), 0);
}

TEST(FilterDialogs, KnobPointsAtTheMouse)
{
    // The knob is a 100x100 square, so its centre is (50,50); each click point lies 40 pixels from
    // it on an axis, or on the diagonal for 45.
    QWidget host;
    TKnob knob(&host);
    knob.setGeometry(0, 0, 100, 100);
    knob.setRange(0, 360);
    knob.setAngles(90, 450); // 0 at three o'clock, clockwise
    struct Case {
        QPoint at;
        int value;
    } cases[] = {{{90, 50}, 0}, {{50, 90}, 90}, {{10, 50}, 180}, {{50, 10}, 270}, {{85, 85}, 45}};
    // A press and release at one point set the value from that point's direction around the
    // centre; since y grows downward, (50,90) below the centre gives 90.
    for (const Case& c : cases) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(c.at), QPointF(c.at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&knob, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(c.at), QPointF(c.at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&knob, &release);
        EXPECT_EQ(knob.value(), c.value) << c.at.x() << "," << c.at.y();
    }
    // A partial arc: the gap snaps to the nearer end.
    knob.setRange(0, 100);
    // The arc from -135 to 135 degrees spans 270 degrees for 0..100, so 0 degrees is the midpoint
    // 50.
    knob.setAngles(-135, 135);
    EXPECT_EQ(knob.valueAtAngle(0), 50);
    // 170 lies in the gap 35 degrees past 135 and 55 before -135 (that is, 225), so it snaps to
    // 135 and value 100; -170 is the mirror case and snaps to 0.
    EXPECT_EQ(knob.valueAtAngle(170), 100);
    EXPECT_EQ(knob.valueAtAngle(-170), 0);
    EXPECT_DOUBLE_EQ(knob.angleOfValue(100), 135);
}

TEST(FilterDialogs, RotateLayerTurnsTheLayerInPlace)
{
    Fixture f;
    ScopedScriptedPrompts prompts;
    const Bitmap pic = test::photoLike(40, 20, 6);
    // An image layer at (100,70) with opacity 255; runRotateLayer takes its index.
    const int i = f.doc.addLayer(pic, QPoint(100, 70), 255, "Picture", "Picture", ImageLayer);
    prompts.dialogs.push_back([](QDialog*) { return kModalCancel; });
    // Cancelling returns false and leaves the layer bitmap exactly as added.
    EXPECT_FALSE(f.dialogs.runRotateLayer(f.doc, i));
    EXPECT_EQ(f.doc.DocumentLayers.layerBitmap(i), pic);

    prompts.dialogs.push_back([](QDialog* d) {
        auto* a = static_cast<TAngleBox*>(d);
        EXPECT_EQ(a->windowTitle(), "Rotate Layer");
        // The preview is handed the layer's own 40x20 bitmap.
        EXPECT_EQ(a->MiniPreview->picture().size(), QSize(40, 20));
        // The knob sets the angle here, relying on the spin box following it.
        a->AngleKnob->setValue(30);
        a->Button1Click();
        return a->result();
    });
    ASSERT_TRUE(test::step(f.doc, [&] { return f.dialogs.runRotateLayer(f.doc, i); }));
    EXPECT_EQ(f.doc.DocumentLayers.layerBitmap(i), RotateBitmap(pic, 30));
    EXPECT_EQ(f.doc.DocumentLayers.layerOffset(i), QPoint(100, 70)); // the top-left corner stays
    EXPECT_TRUE(f.doc.DocumentModified());
}

TEST(FilterDialogs, MenuEntriesOfTheMainWindow)
{
    ScopedScriptedPrompts prompts;
    // A full main form whose document gets a 200x100 cover and a 73x73 avatar.
    TMainForm form;
    Document& doc = form.document();
    doc.setCover(test::photoLike(200, 100, 2));
    doc.setAvatar(test::photoLike(73, 73, 3));
    const Bitmap cover = doc.cover().copy(), avatar = doc.AvatarImage.copy();
    // The two "Apply Filter" menus, each in its own order.
    const auto entries = [&](const char* menu) {
        QStringList out;
        for (QAction* a : form.findChild<QMenu*>(menu)->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + ":" + a->text());
        return out;
    };
    EXPECT_EQ(entries("CoverFilters"),
              QStringList({"CGrayscale:Grayscale", "CNegative:Negative", "-", "CBlur:Blur", "CSharpen:Sharpen",
                           "CSmooth:Smooth", "CMedian:Median", "CPixelate:Pixelate", "CEmboss:Emboss",
                           "CContour:Contour"}));
    // The avatar menu swaps Smooth with Sharpen and Emboss with Pixelate relative to the cover
    // menu.
    EXPECT_EQ(entries("AvatarFilters"),
              QStringList({"AGrayscale:Grayscale", "ANegative:Negative", "-", "ABlur:Blur", "ASmooth:Smooth",
                           "ASharpen:Sharpen", "AMedian:Median", "AEmboss:Emboss", "APixelate:Pixelate",
                           "AContour:Contour"}));
    auto trigger = [&](const char* name) {
        QAction* a = form.findChild<QAction*>(name);
        // An ASSERT inside a lambda only leaves the lambda, so later checks still run after a
        // missing action.
        ASSERT_TRUE(a) << name;
        a->trigger();
    };
    // Cancelled dialogs change nothing.
    for (const char* name : {"CBlur", "CPixelate", "CEmboss", "ABlur", "APixelate", "AEmboss"}) {
        prompts.dialogs.push_back([](QDialog*) { return kModalCancel; });
        trigger(name);
    }
    EXPECT_EQ(doc.cover(), cover);
    EXPECT_EQ(doc.AvatarImage, avatar);
    EXPECT_FALSE(doc.DocumentModified());

    // Grayscale shows no dialog, so no answer is queued for it.
    trigger("CGrayscale");
    EXPECT_EQ(doc.cover(), Grayscale(cover));
    EXPECT_TRUE(doc.DocumentModified());
    trigger("ANegative");
    EXPECT_EQ(doc.AvatarImage, Negative(avatar));
    // The avatar's unfiltered copy still holds the original after the negative.
    EXPECT_EQ(doc.AvatarUnfiltered, avatar);

    prompts.dialogs.push_back([](QDialog* d) {
        static_cast<TAngleBox*>(d)->AngleSpin->setValue(90);
        return kModalOk;
    });
    const Bitmap before = doc.cover().copy();
    // Entry 0 is the cover, so RotateLayer turns the cover, and 90 degrees gives a clockwise
    // quarter turn.
    form.selectEntry(0);
    trigger("RotateLayer");
    EXPECT_EQ(doc.cover(), before.rotatedClockwise());
}
