/*
 * Tests the text designer dialog. It checks its start captions, ranges and defaults, and what OK
 * and Cancel do to the shown overlay. It checks which controls re-render the text layer and which
 * only store values, the timed live preview while the dialog is shown, and the fill buttons acting
 * as one group with their dialogs. It also covers the font dialog, loading a stored text layer,
 * export, help, and the texture picker. The fixture builds scripted prompts, a gradient dialog, a
 * double gradient dialog and then the text dialog over both, in that order. picture() returns
 * layer 0 of TextOverlay, the rendered text.
 */
#include "designers/ui/text_box.h"

#include "imaging/ui/doubleg_box.h"
#include "imaging/ui/grad_form.h"
#include "support/test_support.h"
#include "ui/color_button.h"
#include "ui/prompts.h"
#include "ui/texture_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;

namespace {

struct Fixture {
    ScopedScriptedPrompts prompts;
    TGradBox gradBox;
    TDoubleG doubleG;
    TTextBox box{&gradBox, &doubleG};
    // Incremented by the replaced repaintPreview callback. Tests compare it before and after a
    // change to count repaints.
    int repaints = 0;

    // Replacing repaintPreview means no real repaint happens, and every call is counted instead.
    Fixture() { box.repaintPreview = [this] { ++repaints; }; }

    const Bitmap& picture() const { return box.TextOverlay.layerBitmap(0); }
    // Answers the next run of a dialog with `result`.
    void answer(int result)
    {
        prompts.dialogs.push_back([result](QDialog*) { return result; });
    }
};

// Scans row by row and returns true at the first pixel equal to p. It returns false for an empty
// bitmap.
bool hasPixel(const Bitmap& b, Pixel p)
{
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) == p)
                return true;
    return false;
}

} // namespace

TEST(TextBox, StartsWithItsCaptionsRangesAndDefaults)
{
    Fixture f;
    TTextBox& b = f.box;
    EXPECT_EQ(b.windowTitle(), "Insert Text");
    ASSERT_EQ(b.Pages->count(), 3);
    EXPECT_EQ(b.Pages->tabText(0), "Text");
    EXPECT_EQ(b.Pages->tabText(1), "Shadow");
    EXPECT_EQ(b.Pages->tabText(2), "Fill With");

    struct Spin {
        const char* name;
        int min, max, value;
    };
    // Each entry names a spin box by its object name, with the expected minimum, maximum and start
    // value. findChild must find the name before its values are compared.
    const Spin spins[] = {{"TexSize", 4, 500, 30},   {"TX", -300, 500, 0},   {"TY", -200, 500, 0},
                          {"TexAlpha", 0, 255, 255}, {"BlurSize", 0, 100, 5}, {"SX", -200, 300, 1},
                          {"SY", -200, 300, 1},      {"SAlpha", 0, 255, 255}};
    for (const Spin& s : spins) {
        auto* w = b.findChild<QSpinBox*>(QString::fromLatin1(s.name));
        ASSERT_TRUE(w) << s.name;
        EXPECT_EQ(w->minimum(), s.min) << s.name;
        EXPECT_EQ(w->maximum(), s.max) << s.name;
        EXPECT_EQ(w->value(), s.value) << s.name;
    }
    const std::pair<const char*, const char*> captions[] = {
        {"FontButton", "Select Font"},     {"SolidFill", "Solid Color"},     {"GradientFill", "Gradient"},
        {"DoubleFill", "Double Gradient"}, {"TextureFill", "Texture"},       {"OKBtn", "OK"},
        {"CancelBtn", "Cancel"},           {"HelpBtn", "Help"},              {"ExportPNG", "Export as PNG Image"},
        {"UpdatePreview", "Update Preview"}, {"SColor", "Shadow Color"}};
    for (const auto& [name, caption] : captions) {
        auto* w = b.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->text(), caption) << name;
    }
    const std::pair<const char*, const char*> labels[] = {{"Label1", "Text To Display:"}, {"Label2", "Size:"},
                                                          {"Label3", "Position:"},         {"Label4", "Text Opacity"},
                                                          {"Label5", "Blur Radius:"},     {"Label6", "Shadow Position:"},
                                                          {"Label7", "Opacity"}};
    for (const auto& [name, caption] : labels)
        EXPECT_EQ(b.findChild<QLabel*>(QString::fromLatin1(name))->text(), caption) << name;
    const std::pair<const char*, const char*> hints[] = {{"BoldFont", "Bold Text"},
                                                         {"ItalicFont", "Italic Text"},
                                                         {"StrikeFont", "Striketrought Text"},
                                                         {"UnderlineFont", "Underline Text"}};
    for (const auto& [name, hint] : hints) {
        auto* w = b.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(w->toolTip(), hint);
        EXPECT_FALSE(w->isChecked());
    }

    EXPECT_EQ(b.StringBox->text(), "Preview");
    ASSERT_EQ(b.PosBox->count(), 3);
    EXPECT_EQ(b.PosBox->itemText(0), "Align Left");
    EXPECT_EQ(b.PosBox->itemText(2), "Align Right");
    EXPECT_EQ(b.PosBox->currentText(), "Align Center");
    EXPECT_FALSE(b.PosBox->isEnabled()); // the shadow is on
    EXPECT_TRUE(b.Shadow->isChecked());
    EXPECT_EQ(b.Shadow->text(), "Text Shadow");
    EXPECT_EQ(b.SColor->pixel(), Pixel(0, 0, 0));
    EXPECT_EQ(b.TexColor->pixel(), Pixel(255, 255, 255));
    // pressedFill is empty at start: no fill button is down.
    EXPECT_EQ(b.pressedFill(), std::nullopt);
    EXPECT_EQ(b.design(), TextDesign());
    // The start-up text is already drawn, on a hidden overlay.
    EXPECT_EQ(b.TextOverlay.size(), QSize(550, 350));
    EXPECT_EQ(b.TextOverlay.layerCount(), 1);
    EXPECT_FALSE(b.TextOverlay.layerVisible(0));
    EXPECT_EQ(b.TextFillImage.size(), QSize(550, 350));
    EXPECT_NE(f.picture(), Bitmap(550, 350));
}

TEST(TextBox, OkCommitsAndLeavesTheOverlayShownCancelHidesIt)
{
    Fixture f;
    f.box.show();
    EXPECT_TRUE(f.box.TextOverlay.layerVisible(0));
    // OK stores CommitTextSettings of the current design in CurrentTextSettings and leaves the
    // overlay visible.
    f.box.OKBtnClick();
    EXPECT_EQ(f.box.result(), kModalOk);
    EXPECT_TRUE(f.box.TextOverlay.layerVisible(0));
    EXPECT_EQ(f.box.CurrentTextSettings, CommitTextSettings(TextDesign()));

    f.box.show();
    f.box.StringBox->setText("Changed");
    // Cancel hides the overlay but neither restores the controls nor touches CurrentTextSettings.
    f.box.CancelBtnClick();
    EXPECT_EQ(f.box.result(), kModalCancel);
    EXPECT_FALSE(f.box.TextOverlay.layerVisible(0));
    EXPECT_EQ(f.box.CurrentTextSettings.Text, "Preview"); // kept until the next OK
    EXPECT_EQ(f.box.StringBox->text(), "Changed");      // the designer keeps its values
}

TEST(TextBox, OnlyExplicitActionsRender)
{
    Fixture f;
    const Bitmap before = f.picture();
    f.box.StringBox->setText("Something else");
    f.box.TexSize->setValue(80);
    f.box.BlurSize->setValue(30);
    f.box.BoldFont->click();
    // These changes are stored in the controls without rendering. Only the shadow box renders at
    // once.
    f.box.Shadow->setChecked(false);
    f.box.PosBox->setCurrentIndex(0); // enabled now
    EXPECT_TRUE(f.box.PosBox->isEnabled());
    const Bitmap unshadowed = f.picture(); // the shadow box rendered
    EXPECT_NE(unshadowed, before);
    f.box.TexAlpha->setValue(10);
    f.box.SX->setValue(9);
    // Text opacity and shadow offset changes also wait: the layer and its opacity are unchanged.
    EXPECT_EQ(f.picture(), unshadowed);
    EXPECT_EQ(f.box.TextOverlay.layerOpacity(0), 255);
    f.box.TX->setValue(25); // moves the overlay at once
    EXPECT_EQ(f.box.TextOverlay.layerOffset(0), QPoint(25, 0));

    const int repaints = f.repaints;
    // Update Preview renders the whole design once and calls repaintPreview once. The stored text
    // opacity of 10 becomes the layer's opacity.
    f.box.UpdatePreview->click();
    EXPECT_EQ(f.repaints, repaints + 1);
    EXPECT_NE(f.picture(), unshadowed);
    EXPECT_EQ(f.box.TextOverlay.layerOpacity(0), 10);
    const TextDesign d = f.box.design();
    EXPECT_TRUE(d.Bold);
    // PosBox index 0 becomes left alignment, and the earlier bold and size changes are now part of
    // the design.
    EXPECT_EQ(d.Align, TextAlign::Left);
    EXPECT_EQ(d.TexSize, 80);

    f.box.Shadow->setChecked(true);
    EXPECT_FALSE(f.box.PosBox->isEnabled());
}

TEST(TextBox, ShownPreviewFollowsEveryChangeOncePerFrame)
{
    Fixture f;
    // Reference render: a fresh 550 x 350 overlay drawn from the current design and fill image, to
    // compare with the dialog's own layer.
    auto rendered = [&f] {
        LayeredBitmap overlay = makeTextOverlay(QSize(550, 350));
        corvane::RenderTextLayer(f.box.design(), f.box.TextFillImage, overlay);
        return overlay.layerBitmap(0);
    };
    f.box.StringBox->setText("Typed while closed");
    f.box.show(); // opening shows what the controls hold
    EXPECT_EQ(f.picture(), rendered());

    struct Step {
        const char* what;
        std::function<void()> change;
        int repaints = 1;
    };
    // Each step makes its changes within one frame. repaints says how many repaints the step must
    // cause; it is one by default because changes within a frame are merged.
    const Step steps[] = {
        {"typing a word", [&] { for (QChar c : QStringLiteral(" Walk")) f.box.StringBox->insert(QString(c)); }},
        {"size and blur", [&] { f.box.TexSize->setValue(44); f.box.BlurSize->setValue(12); }},
        {"italic", [&] { f.box.ItalicFont->click(); }},
        {"shadow offset and opacity", [&] { f.box.SX->setValue(-4); f.box.SAlpha->setValue(90); }},
        // the shadow box renders at once, as it always did
        {"alignment without the shadow", [&] { f.box.Shadow->setChecked(false); f.box.PosBox->setCurrentIndex(2); }, 2},
        {"text opacity", [&] { f.box.TexAlpha->setValue(99); }},
    };
    for (const Step& s : steps) {
        // Waiting first lets any pending update fire, so the count starts clean. The 60 ms wait
        // after the change gives the timed update time to run. Typing five characters must still
        // cause only one repaint.
        QTest::qWait(40); // a frame without changes: nothing pending
        const int repaints = f.repaints;
        s.change();
        QTest::qWait(60);
        EXPECT_EQ(f.repaints, repaints + s.repaints) << s.what;
        EXPECT_EQ(f.picture(), rendered()) << s.what;
    }
    EXPECT_EQ(f.box.TextOverlay.layerOpacity(0), 99);

    // Closed, changes wait for the next opening.
    f.box.CancelBtnClick();
    // After Cancel the dialog is hidden, so changes schedule no repaint until it is opened again.
    const int repaints = f.repaints;
    f.box.StringBox->setText("Later");
    QTest::qWait(60);
    EXPECT_EQ(f.repaints, repaints);
}

TEST(TextBox, TexturePickerShowsTheFolderAsThumbnails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(Bitmap(8, 8, Pixel(9, 99, 199)).save(dir.filePath("b.png")));
    // Copying the PNG under a .cvx name gives a readable texture. Broken.cvx holds text that
    // cannot be decoded.
    QFile::copy(dir.filePath("b.png"), dir.filePath("Stone.cvx"));
    test::writeFile(dir.filePath("Broken.cvx"), "not a picture");
    ScopedScriptedPrompts prompts;
    TTexturePicker picker(nullptr, "Open a texture", TTextBox::OpenTexFilter, dir.path());
    // Only the two .cvx files are listed, ordered by name, so Broken.cvx comes first and has no
    // icon.
    ASSERT_EQ(picker.Grid->count(), 2); // the textures only, by name
    EXPECT_EQ(picker.Grid->item(0)->text(), "Broken.cvx");
    EXPECT_TRUE(picker.Grid->item(0)->icon().isNull());
    // The centre pixel of the thumbnail has the texture's colour.
    const QImage thumb = picker.Grid->item(1)->icon().pixmap(TTexturePicker::kThumbnailSize).toImage();
    EXPECT_EQ(thumb.pixelColor(thumb.width() / 2, thumb.height() / 2), QColor(9, 99, 199));

    picker.Grid->setCurrentRow(1);
    picker.OKBtn->click();
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    // OK with row 1 selected returns the full path of Stone.cvx.
    EXPECT_EQ(picker.chosenFile(), dir.filePath("Stone.cvx"));

    // Any other file through the file dialog.
    TTexturePicker other(nullptr, "Open a texture", TTextBox::OpenTexFilter, dir.path());
    // With no open-file answer queued, the file dialog counts as cancelled and chosenFile stays
    // empty.
    other.OtherBtn->click(); // cancelled: still open
    EXPECT_TRUE(other.chosenFile().isEmpty());
    prompts.openFiles.push_back("/elsewhere/Wood.cvx");
    other.OtherBtn->click();
    EXPECT_EQ(other.chosenFile(), "/elsewhere/Wood.cvx");
    // The file dialog receives the text dialog's texture filter.
    EXPECT_EQ(prompts.fileFilters.last(), TTextBox::OpenTexFilter);
}

TEST(TextBox, FillButtonsActAsARadioGroup)
{
    Fixture f;
    const Bitmap gradientText = f.picture();

    // Solid: the kind switches before the colour question.
    f.box.SolidFill->click();
    EXPECT_EQ(f.box.design().Fill, 0);
    EXPECT_EQ(f.box.pressedFill(), 0);
    EXPECT_EQ(f.picture(), gradientText); // cancelled: not rendered
    f.prompts.colors.push_back(QColor(255, 0, 0));
    f.box.SolidFill->click();
    EXPECT_EQ(f.box.TexColor->pixel(), Pixel(255, 0, 0));
    // The red colour is set on TexColor, and the rendered text contains red pixels.
    EXPECT_TRUE(hasPixel(f.picture(), Pixel(255, 0, 0)));

    // Gradient: switches before its dialog; on OK the dialog's values are taken.
    f.answer(kModalCancel);
    f.box.GradientFill->click();
    EXPECT_EQ(f.box.design().Fill, 1);
    EXPECT_EQ(f.box.pressedFill(), 1);
    // Checking the gradient button unchecks the solid one, as in a radio group.
    EXPECT_TRUE(f.box.GradientFill->isChecked());
    EXPECT_FALSE(f.box.SolidFill->isChecked());
    // Both gradient colours are blue, so every fill pixel is blue whatever the style.
    f.gradBox.setSettings(GradientSettings{0, Pixel(0, 0, 255).colorRef(), Pixel(0, 0, 255).colorRef(), false});
    f.answer(kModalOk);
    f.box.GradientFill->click();
    EXPECT_EQ(f.box.design().Gradient.Style, 0);
    // On OK, the fill image is redrawn from the gradient dialog's values.
    EXPECT_EQ(f.box.TextFillImage.pixel(100, 100), Pixel(0, 0, 255));

    // Double gradient and texture switch only when confirmed.
    f.answer(kModalCancel);
    // A cancelled double gradient keeps kind 1 and leaves its own button unchecked.
    f.box.DoubleFill->click();
    EXPECT_EQ(f.box.design().Fill, 1);
    EXPECT_EQ(f.box.pressedFill(), 1);
    EXPECT_FALSE(f.box.DoubleFill->isChecked());
    f.answer(kModalOk);
    f.box.DoubleFill->click();
    const TextDesign d = f.box.design();
    EXPECT_EQ(d.Fill, 2);
    EXPECT_EQ(f.box.pressedFill(), 2);
    // The first colour is taken from the double gradient dialog with full alpha 255, and the
    // percent is taken from its spin box. The fill image becomes 550 x 30.
    EXPECT_EQ(d.GS1, Pixel::fromColorRef(f.doubleG.settings().GS1));
    EXPECT_EQ(d.GS1.a, 255);
    EXPECT_DOUBLE_EQ(d.Percent, f.doubleG.FillP->value());
    EXPECT_EQ(f.box.TextFillImage.size(), QSize(550, 30));

    QTemporaryDir dir;
    const QString good = dir.filePath("Stone.cvx"), bad = dir.filePath("Broken.cvx");
    ASSERT_TRUE(Bitmap(8, 8, Pixel(9, 99, 199)).save(dir.filePath("stone.png")));
    QFile::copy(dir.filePath("stone.png"), good);
    test::writeFile(bad, "not a picture");
    // No file is queued, so the picker is cancelled and the fill stays at kind 2.
    f.box.TextureFill->click(); // cancelled
    EXPECT_EQ(f.box.design().Fill, 2);
    f.prompts.openFiles.push_back(good);
    // With Stone.cvx queued, texture kind 3 is pressed, the path is stored, and the text takes the
    // texture's colour.
    f.box.TextureFill->click();
    EXPECT_EQ(f.box.design().Fill, 3);
    EXPECT_EQ(f.box.pressedFill(), 3);
    EXPECT_EQ(f.box.design().Texture, good);
    EXPECT_EQ(f.prompts.fileFilters.last(), TTextBox::OpenTexFilter);
    EXPECT_TRUE(hasPixel(f.picture(), Pixel(9, 99, 199)));
    // A texture that cannot be read is reported; the kind is texture, the old picture stays.
    f.answer(kModalOk);
    // DoubleFill is confirmed again, so the fill image is the 550 x 30 double gradient before the
    // bad texture is tried.
    f.box.DoubleFill->click();
    f.prompts.openFiles.push_back(bad);
    f.box.TextureFill->click();
    EXPECT_EQ(f.box.design().Fill, 3);
    // The unreadable texture sets kind 3, but the fill image stays the 550 x 30 double gradient,
    // and an error message is shown.
    EXPECT_EQ(f.box.TextFillImage.size(), QSize(550, 30));
    ASSERT_FALSE(f.prompts.messages.empty());
    EXPECT_EQ(f.prompts.messages.back().icon, Prompts::Icon::Error);

    // The colour button alone switches to solid and renders.
    f.box.TexColor->setColor(QColor(0, 255, 0));
    EXPECT_EQ(f.box.design().Fill, 0);
    EXPECT_EQ(f.box.pressedFill(), 0);
    EXPECT_TRUE(hasPixel(f.picture(), Pixel(0, 255, 0)));
}

TEST(TextBox, FontDialogGivesFaceAndSizeOnly)
{
    Fixture f;
    QFont chosen(QStringLiteral("DejaVu Serif"), 48);
    chosen.setBold(true);
    // The queued font is bold, but only its family and size are taken.
    f.prompts.fonts.push_back(chosen);
    f.box.FontButton->click();
    const TextDesign d = f.box.design();
    EXPECT_EQ(d.FontName, chosen.family());
    EXPECT_EQ(d.TexSize, 48);
    EXPECT_FALSE(d.Bold);
    EXPECT_FALSE(f.box.BoldFont->isChecked());
    // No font is queued, so the dialog is cancelled and the chosen family is kept.
    f.box.FontButton->click(); // cancelled
    EXPECT_EQ(f.box.design().FontName, chosen.family());
}

TEST(TextBox, LoadsALayerKeepingTheStoredFillAndButtonsInStep)
{
    Fixture f;
    TextDesign stored;
    stored.Text = QStringLiteral("Stored");
    stored.TexColor = Pixel(255, 0, 0); // differs from the white TexColor shows
    stored.Fill = int(FillKind::Gradient);
    stored.Bold = true;
    stored.Shadow = false;
    stored.Align = TextAlign::Right;
    stored.TX = 7;
    // The stored design is committed and written as an XML element named Text1, then loaded with a
    // layer offset of (3, 0).
    XmlElement e = textSettingsElement("Text1", CommitTextSettings(stored));
    f.box.LoadTextLayer(&e, QPoint(3, 0));
    const TextDesign d = f.box.design();
    EXPECT_EQ(d.Fill, 1);
    EXPECT_EQ(f.box.pressedFill(), 1);
    EXPECT_EQ(f.box.TexColor->pixel(), Pixel(255, 0, 0));
    EXPECT_TRUE(f.box.BoldFont->isChecked());
    EXPECT_EQ(f.box.PosBox->currentIndex(), 2);
    EXPECT_TRUE(f.box.PosBox->isEnabled());
    // TX becomes 10, the stored 7 plus the layer's x offset of 3, and the overlay moves to (10,
    // 0).
    EXPECT_EQ(d.TX, 10);
    EXPECT_EQ(f.box.TextOverlay.layerOffset(0), QPoint(10, 0));
    EXPECT_EQ(f.box.StringBox->text(), "Stored");

    // A missing element keeps every value; the place follows the layer.
    f.box.LoadTextLayer(nullptr, QPoint(-5, 6));
    EXPECT_EQ(f.box.design().Text, "Stored");
    EXPECT_EQ(QPoint(f.box.TX->value(), f.box.TY->value()), QPoint(-5, 6));

    // A texture name with a folder part is refused and reported, never read.
    e.child("Fill")->value = "3";
    e.child("Texture")->value = "../../secret.png";
    // The element is edited to a texture fill whose path leaves the folder. Loading keeps kind 3
    // but reports one error.
    f.box.LoadTextLayer(&e, QPoint(0, 0));
    EXPECT_EQ(f.box.design().Fill, 3);
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    EXPECT_EQ(f.prompts.messages[0].icon, Prompts::Icon::Error);

    // A fill kind outside the list renders nothing and presses no button.
    e.child("Fill")->value = "x";
    const Bitmap before = f.picture();
    f.box.LoadTextLayer(&e, QPoint(0, 0));
    EXPECT_EQ(f.box.design().Fill, -1);
    EXPECT_EQ(f.box.pressedFill(), std::nullopt);
    EXPECT_EQ(f.picture(), before);
}

TEST(TextBox, ExportWritesTheFlattenedOverlay)
{
    Fixture f;
    QTemporaryDir dir;
    f.box.TX->setValue(20);
    f.box.TY->setValue(-10);
    f.box.Shadow->setChecked(false);
    // The save answer has no extension, and the written file gets .png appended.
    f.prompts.saveFiles.push_back(dir.filePath("text"));
    f.box.ExportPNG->click();
    const Bitmap written = Bitmap::load(dir.filePath("text.png"));
    ASSERT_EQ(written.size(), QSize(550, 350));
    // The file equals the overlay flattened to one 550 x 350 bitmap, including the shifted text.
    EXPECT_EQ(written, f.box.flattenedOverlay());
    EXPECT_NE(written, Bitmap(550, 350));
    EXPECT_EQ(f.prompts.fileFilters.last(), TTextBox::SaveTextFilter);
}

TEST(TextBox, HelpNamesTheFontSite)
{
    Fixture f;
    f.box.HelpBtn->click();
    ASSERT_EQ(f.prompts.messages.size(), 1u);
    EXPECT_TRUE(f.prompts.messages[0].text.startsWith("Don't worry it is really easy to make a fancy text.\n1. Type"));
    // The help text must end with the font site address.
    EXPECT_TRUE(f.prompts.messages[0].text.endsWith(TTextBox::fontSiteAddress()));
}
