// "&New..." and "Fill With.." in the main window, through the new-template dialog.
#include "app/ui/main_form.h"
#include "app/ui/cover_actions.h"
#include "app/ui/file_actions.h"
#include "ui/prompts.h"
#include "imaging/gradient.h"
#include "imaging/ui/doubleg_box.h"
#include "imaging/ui/grad_form.h"
#include "imaging/ui/new_box.h"
#include "support/test_support.h"

#include <QAction>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

class FillCommands : public ::testing::Test {
protected:
    ScopedScriptedPrompts p;
    TMainForm form;

    Document& doc() { return form.document(); }
    bool on(const char* name) const { return form.findChild<QAction*>(name)->isEnabled(); }

    // Runs the new-template dialog: press its double-gradient button (confirmed
    // with the dialog's defaults) when asked, then answer with `result`.
    void answerNewBox(int result, bool doubleGradient = false)
    {
        p.dialogs.push_back([this, result, doubleGradient](QDialog* d) {
            EXPECT_EQ(d->objectName(), "TNewBox");
            if (doubleGradient) {
                p.dialogs.push_front([](QDialog*) { return kModalOk; });
                static_cast<TNewBox*>(d)->DoubleFill->click();
            }
            return result;
        });
    }
};

Bitmap doubleGradient(int w, int h)
{
    Bitmap b(w, h, Pixel(255, 255, 255));
    RenderDoubleGradient(b, QRect(0, 0, 520, 300), DoubleGradientSettings{});
    return b;
}

} // namespace

TEST_F(FillCommands, DialogsAreCreatedOnceAndShared)
{
    ASSERT_NE(form.NewBox, nullptr);
    EXPECT_EQ(form.findChildren<TGradBox*>().size(), 1);
    EXPECT_EQ(form.findChildren<TDoubleG*>().size(), 1);
    EXPECT_EQ(form.NewBox->workingImage(), Bitmap(520, 300, Pixel(255, 255, 255)));
}

TEST_F(FillCommands, NewTakesTheTopOfTheWorkingImage)
{
    // Cancel: the start-up document stays.
    answerNewBox(kModalCancel);
    form.File->NewImageClick();
    EXPECT_EQ(doc().cover().pixel(0, 0), Pixel(245, 245, 245));
    EXPECT_FALSE(on("ExportCover"));

    // First use, OK at once: plain white.
    answerNewBox(kModalOk);
    form.File->NewImageClick();
    EXPECT_EQ(doc().cover(), Bitmap(520, 260, Pixel(255, 255, 255)));
    EXPECT_TRUE(on("ExportCover"));

    // A 520 x 300 double gradient: the new cover is its top 520 x 260.
    answerNewBox(kModalOk, true);
    form.File->NewImageClick();
    EXPECT_EQ(doc().cover(), doubleGradient(520, 300).copy(QRect(0, 0, 520, 260)));
    EXPECT_EQ(doc().CoverFileName, "Untitled cover image");
}

TEST_F(FillCommands, FillWithReplacesTheCoverSizeIncluded)
{
    answerNewBox(kModalOk);
    form.File->NewImageClick();
    doc().DocumentLayers.setLayerOffset(0, QPoint(-40, 7));
    doc().history().markSaved();

    answerNewBox(kModalCancel, true); // the dialog's picture changes, but Cancel hands nothing over
    form.Cover->MenuItem3Click();
    EXPECT_EQ(doc().cover(), Bitmap(520, 260, Pixel(255, 255, 255)));
    EXPECT_EQ(doc().DocumentLayers.layerOffset(0), QPoint(-40, 7));

    answerNewBox(kModalOk);
    form.Cover->MenuItem3Click();
    EXPECT_EQ(doc().cover(), doubleGradient(520, 300));
    EXPECT_EQ(doc().DocumentLayers.layerOffset(0), QPoint(16, 21));
    EXPECT_EQ(doc().CoverFileName, "Untitled cover image");
    EXPECT_TRUE(doc().DocumentModified()); // "Fill With.." is a change like any other
    for (const char* name : {"ExportCover", "ExportTemplate", "ResetPos", "ASlice"})
        EXPECT_TRUE(on(name)) << name;
}
