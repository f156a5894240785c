// The main window's "Social" toolbar button and "Generate From File", through
// the designers' dialogs: each is one undoable step.
#include "app/ui/main_form.h"

#include "designers/ui/avatar_box.h"
#include "designers/ui/social_box.h"
#include "support/test_support.h"
#include "ui/prompts.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Builds the whole main form, with the scripted prompts declared first. answer() queues a fixed
// result for the next modal dialog. on() finds an action by its object name and reports whether it
// is enabled.
class Wiring : public ::testing::Test {
protected:
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    TMainForm form;

    Document& doc() { return form.document(); }
    void answer(int result) { p.dialogs.push_back([result](QDialog*) { return result; }); }
    bool on(const char* name) const { return form.findChild<QAction*>(name)->isEnabled(); }
};

} // namespace

TEST_F(Wiring, SocialButtonBecomesALayerInOneStep)
{
    ASSERT_NE(form.SocialBox, nullptr);
    EXPECT_EQ(form.SocialBox->parent(), &form);
    const int layers = doc().layerCount();

    answer(kModalCancel);
    // Cancelling must leave the layer count and the modified flag untouched, and the dialog is
    // recorded once under its name.
    form.SocialBtnClick();
    EXPECT_EQ(doc().layerCount(), layers);
    EXPECT_FALSE(doc().DocumentModified());
    EXPECT_EQ(p.dialogsShown, QStringList({"TSocialBox"}));

    form.SocialBox->Link->setText("@corvane");
    // Preview renders the button with the new link before OK is pressed, so the inserted layer
    // must equal the dialog's picture.
    form.SocialBox->PreviewBtn->click();
    answer(kModalOk);
    form.SocialBtnClick();
    ASSERT_EQ(doc().layerCount(), layers + 1);
    const int index = layers;
    EXPECT_EQ(doc().DocumentLayers.layerName(index), "Social Button");
    EXPECT_EQ(doc().entry(index).caption, "Social Button");
    EXPECT_EQ(doc().entry(index).kind(), ImageLayer);
    // The new layer lands at the offset that landingOffset computes from the document layout and
    // the picture.
    EXPECT_EQ(doc().DocumentLayers.layerOffset(index), landingOffset(doc().layout(), form.SocialBox->picture()));
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(index), form.SocialBox->picture());
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(index).size(), QSize(576, 104));
    EXPECT_EQ(form.LayerList->count(), layers + 1);
    EXPECT_EQ(form.selectedIndex(), index);
    EXPECT_TRUE(doc().DocumentModified());
    // The whole insertion is a single history step, labelled for the undo menu.
    EXPECT_EQ(form.history().undoText(), "Insert Social Button");

    // A second button gets a name of its own.
    answer(kModalOk);
    form.SocialBtnClick();
    // A second insertion gets the suffix 2, which keeps the layer names distinct.
    EXPECT_EQ(doc().DocumentLayers.layerName(index + 1), "Social Button 2");

    form.history().undo();
    form.history().undo();
    // Two undos remove both buttons and clear the modified flag. The single redo after them brings
    // back only the first button, with its original name.
    EXPECT_EQ(doc().layerCount(), layers);
    EXPECT_FALSE(doc().DocumentModified());
    form.history().redo();
    EXPECT_EQ(doc().DocumentLayers.layerName(index), "Social Button");
    EXPECT_EQ(form.LayerList->count(), layers + 1);
}

TEST_F(Wiring, GenerateFromFileMakesTheAvatarInOneStep)
{
    EXPECT_FALSE(on("AClear"));
    // OK right after start-up: the light grey square.
    answer(kModalOk);
    form.ALoadFromFileClick();
    // With no picture loaded, OK yields the same 73 x 73 light grey square that the dialog returns
    // in its start state. It is stored both as AvatarImage and as AvatarUnfiltered.
    EXPECT_EQ(doc().AvatarImage, Bitmap(73, 73, Pixel(220, 220, 220)));
    EXPECT_EQ(doc().AvatarUnfiltered, doc().AvatarImage);
    EXPECT_TRUE(on("AClear"));
    EXPECT_TRUE(on("ARestore"));
    EXPECT_TRUE(doc().DocumentModified());
    Bitmap surface;
    form.ZoneRedraw(surface);
    // The point checked lies 36 pixels to the right of and below (224, 45), about halfway across a
    // 73-pixel side.
    EXPECT_EQ(surface.pixel(224 + 36, 45 + 36), Pixel(220, 220, 220));

    // A picture loaded and moved in the dialog.
    const QString file = dir.filePath("photo.png");
    const Bitmap photo = test::coordinates(146, 74);
    ASSERT_TRUE(photo.save(file));
    // Set to true so the test can see that generating the avatar from a file clears it.
    doc().AvatarFromTemplate = true;
    p.dialogs.push_back([&](QDialog* d) {
        auto* box = static_cast<TAvatarBox*>(d);
        // The picture is loaded directly rather than through the file prompt. One MoveLeft step
        // then shifts the cut by one pixel, so avatar pixel (0, 0) is photo pixel (1, 0).
        EXPECT_TRUE(box->loadPicture(file));
        box->MoveLeftClick();
        return kModalOk;
    });
    form.ALoadFromFileClick();
    const Bitmap expected = form.AvatarBox->avatar();
    EXPECT_EQ(expected.pixel(0, 0), photo.pixel(1, 0));
    EXPECT_EQ(doc().AvatarImage, expected);
    EXPECT_EQ(doc().AvatarUnfiltered, expected);
    EXPECT_FALSE(doc().AvatarFromTemplate);
    EXPECT_EQ(form.history().undoText(), "Generate Avatar");

    // Cancel changes nothing; undo brings the grey square back.
    answer(kModalCancel);
    form.ALoadFromFileClick();
    // Cancel keeps the loaded avatar. A single undo then returns to the grey square, because
    // generating the avatar was one step.
    EXPECT_EQ(doc().AvatarImage, expected);
    form.history().undo();
    EXPECT_EQ(doc().AvatarImage, Bitmap(73, 73, Pixel(220, 220, 220)));
}
