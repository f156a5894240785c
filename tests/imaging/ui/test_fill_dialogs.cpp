/*
 * Tests the fill dialogs: the colour button, the gradient box TGradBox, the double-gradient box
 * TDoubleG and the new-template box TNewBox, which opens the other two. Each test either sets the
 * widgets directly or goes through ScopedScriptedPrompts. Its queued dialog callbacks, colours and
 * file names are used in the order the code asks for them. The preview checks render the expected
 * picture with RenderGradient or RenderDoubleGradient using the same settings, which ties each
 * control to both the settings struct and the shown picture. The two sub-dialogs keep their values
 * from one use to the next, including after a Cancel.
 */
#include "ui/prompts.h"
#include "imaging/gradient.h"
#include "imaging/texture.h"
#include "ui/color_button.h"
#include "imaging/ui/doubleg_box.h"
#include "imaging/ui/grad_form.h"
#include "imaging/ui/new_box.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Packs r, g, b into a colour reference with red in the low byte and blue in bits 16 to 23, so
// rgb(1, 2, 3) is 0x030201; this is the $BBGGRR layout named in the custom-colour check below.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

// A scripted dialog answer: change the controls, then confirm or cancel.
template <class Dialog, class F>
std::function<int(QDialog*)> answer(int result, F change)
{
    // The prompts call this while the dialog is shown: it casts to the expected dialog type,
    // applies the control changes, then reports result as the way the dialog was closed, without
    // clicking any button.
    return [result, change](QDialog* d) {
        change(static_cast<Dialog*>(d));
        return result;
    };
}

} // namespace

TEST(ColorButton, FiresOnEveryChangeAlsoFromCode)
{
    ColorButton b("Start");
    int changes = 0;
    QObject::connect(&b, &ColorButton::colorChanged, [&] { ++changes; });
    b.setColorRef(rgb(1, 2, 3));
    b.setColorRef(rgb(1, 2, 3)); // same colour: no event
    b.setColor(QColor(9, 9, 9));
    // setColor fires like setColorRef, but setColorSilently changes the colour with no signal, so
    // only two changes are counted while the stored colour is the silent one.
    b.setColorSilently(QColor(5, 5, 5));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(b.colorRef(), rgb(5, 5, 5));

    ScopedScriptedPrompts p;
    p.colors = {QColor(200, 100, 0), std::nullopt};
    // The first scripted colour is taken; the second click gets nullopt, read as a cancel, so only
    // one more change is counted, giving 3.
    b.click();
    EXPECT_EQ(b.pixel(), Pixel(200, 100, 0));
    b.click(); // cancelled
    EXPECT_EQ(b.pixel(), Pixel(200, 100, 0));
    EXPECT_EQ(changes, 3);
}

TEST(GradBox, DefaultsAndPreviewFollowTheControls)
{
    TGradBox box;
    EXPECT_EQ(box.windowTitle(), "Make a fresh gradient...");
    EXPECT_EQ(box.settings(), GradientSettings{});
    EXPECT_EQ(box.settings().StartC, 1776411u);
    EXPECT_EQ(box.GStyle->count(), 14);
    EXPECT_EQ(box.GPrev->size(), QSize(150, 150));
    // The preview is RenderGradient at the preview's own 150 x 150 size with the current settings.
    EXPECT_EQ(box.GPrev->picture(), RenderGradient(150, 150, box.settings()));

    box.GStyle->setCurrentIndex(3);
    // Changing only the style list is enough to re-render the preview.
    EXPECT_EQ(box.GPrev->picture().pixel(75, 75), Pixel(27, 27, 27));
    box.SinusC->setChecked(true);
    box.GEColor->setColorRef(rgb(255, 0, 0));
    // The positional order here is style, start colour, end colour, sinus, matching the fields
    // checked elsewhere.
    EXPECT_EQ(box.GPrev->picture(), RenderGradient(150, 150, GradientSettings{3, 1776411, rgb(255, 0, 0), true}));

    // A list without a selection draws nothing.
    box.GStyle->setCurrentIndex(-1);
    // An index of -1 leaves the preview fully transparent rather than keeping the previous
    // picture.
    EXPECT_EQ(box.GPrev->picture().pixel(10, 10), Pixel::transparent());
}

TEST(GradBox, PresetsShowTheirOwnGradientAndSetTheControls)
{
    TGradBox box;
    const auto& presets = TGradBox::presets();
    EXPECT_EQ(presets[8], (GradientSettings{3, rgb(255, 232, 232), rgb(255, 0, 0), false}));
    EXPECT_EQ(presets[7], (GradientSettings{5, rgb(169, 103, 13), rgb(193, 193, 53), true}));
    // There are 15 preset buttons, named BGRAButton1 to BGRAButton15, and button i + 1 belongs to
    // presets[i].
    for (int i = 0; i < 15; ++i) {
        QToolButton* b = box.findChild<QToolButton*>(QStringLiteral("BGRAButton%1").arg(i + 1));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->size(), QSize(56, 40));
        // The icon is the preset's gradient: its middle has the preset's colour there.
        const QImage icon = b->icon().pixmap(48, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        // The preset is rendered at the 48 x 32 pixmap size, so the same pixel (10, 20) is
        // compared; only r, g, b are compared.
        const Pixel expected = RenderGradient(48, 32, presets[size_t(i)]).pixel(10, 20);
        EXPECT_EQ(icon.pixelColor(10, 20), QColor(expected.r, expected.g, expected.b)) << i;
        // Clicking a preset copies it into every control, so settings() and the 150 x 150 preview
        // both match it.
        b->click();
        EXPECT_EQ(box.settings(), presets[size_t(i)]) << i;
        EXPECT_EQ(box.GPrev->picture(), RenderGradient(150, 150, presets[size_t(i)])) << i;
    }
}

TEST(GradBox, RandomStaysInsideTheStyles)
{
    TGradBox box;
    bool sawSine = false, sawPlain = false;
    // With 300 random picks both sinus values are expected to turn up; every pick must give a
    // style in [0, kGradientStyleCount) and a start colour of at most 24 bits.
    for (int i = 0; i < 300; ++i) {
        box.Button1->click();
        const GradientSettings s = box.settings();
        ASSERT_GE(s.Style, 0);
        ASSERT_LT(s.Style, kGradientStyleCount);
        ASSERT_LE(s.StartC, 0xFFFFFFu);
        (s.Sinus ? sawSine : sawPlain) = true;
    }
    EXPECT_TRUE(sawSine && sawPlain);
    // After the last random pick, the preview has been redrawn from the new settings.
    EXPECT_EQ(box.GPrev->picture(), RenderGradient(150, 150, box.settings()));
}

TEST(GradBox, KeepsValuesBetweenUsesAlsoAfterCancel)
{
    // One box is asked twice. The first answer changes the style and sinus and then cancels; the
    // second answer checks that those values survived.
    TGradBox box;
    ScopedScriptedPrompts p;
    p.dialogs.push_back(answer<TGradBox>(kModalCancel, [](TGradBox* b) {
        b->GStyle->setCurrentIndex(11);
        b->SinusC->setChecked(true);
    }));
    p.dialogs.push_back(answer<TGradBox>(kModalOk, [](TGradBox* b) {
        // Reopened: the values of the cancelled use are still there.
        EXPECT_EQ(b->GStyle->currentIndex(), 11);
        EXPECT_TRUE(b->SinusC->isChecked());
    }));
    // ask() returns nullopt on Cancel and the settings on OK; both calls show the same box object.
    EXPECT_EQ(box.ask(), std::nullopt);
    const auto s = box.ask();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Style, 11);
    EXPECT_EQ(p.dialogsShown, QStringList({"TGradBox", "TGradBox"}));
}

TEST(DoubleG, CacheAndPreviewFollowEveryControl)
{
    TDoubleG box;
    EXPECT_EQ(box.windowTitle(), "Double Gradient");
    EXPECT_EQ(box.settings(), DoubleGradientSettings{});
    EXPECT_EQ(box.cache().gs1, Pixel(0, 128, 192));
    EXPECT_EQ(box.Zone->size(), QSize(170, 178));
    // Zone is 170 x 178, and it shows RenderDoubleGradient over its whole rect.
    Bitmap expected(170, 178);
    RenderDoubleGradient(expected, expected.rect(), DoubleGradientSettings{});
    EXPECT_EQ(box.Zone->picture(), expected);

    box.GE2->setColorRef(rgb(1, 2, 3));
    box.DirBox->setCurrentIndex(1);
    box.FillP->setValue(0.25);
    // Each control change also updates the box's cache, which holds Pixel colours and list indices
    // next to the settings.
    EXPECT_EQ(box.cache().ge2, Pixel(1, 2, 3));
    EXPECT_EQ(box.cache().dir, 1);
    EXPECT_DOUBLE_EQ(box.cache().percent, 0.25);
    DoubleGradientSettings s;
    s.GE2 = rgb(1, 2, 3);
    // Direction index 1 of DirBox comes out of settings() as GradientDirection::Horizontal.
    s.Direction = GradientDirection::Horizontal;
    s.Percent = 0.25;
    EXPECT_EQ(box.settings(), s);
    expected.clear();
    RenderDoubleGradient(expected, expected.rect(), s);
    EXPECT_EQ(box.Zone->picture(), expected);

    // A list without a selection keeps the cached direction.
    box.PStyle->setCurrentIndex(1);
    box.PStyle->setCurrentIndex(-1);
    // Index 1 was cached first, so the -1 from an empty selection does not overwrite pDir, and
    // PPos stays Horizontal.
    EXPECT_EQ(box.cache().pDir, 1);
    EXPECT_EQ(box.settings().PPos, GradientDirection::Horizontal);
}

TEST(DoubleG, KeepsValuesAfterCancel)
{
    TDoubleG box;
    ScopedScriptedPrompts p;
    // FillP is changed and the dialog is cancelled; the second use confirms without changes and
    // still returns 0.4.
    p.dialogs.push_back(answer<TDoubleG>(kModalCancel, [](TDoubleG* b) { b->FillP->setValue(0.4); }));
    EXPECT_EQ(box.ask(), std::nullopt);
    p.dialogs.push_back(answer<TDoubleG>(kModalOk, [](TDoubleG*) {}));
    const auto s = box.ask();
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->Percent, 0.4);
}

// TNewBox gets pointers to the two sub-dialogs, so they are declared before it, which makes them
// constructed first and destroyed last; each test gets fresh prompts and a temporary folder for
// texture files.
class NewBoxTest : public ::testing::Test {
protected:
    TGradBox grad;
    TDoubleG dbl;
    TNewBox box{&grad, &dbl};
    ScopedScriptedPrompts prompts;
    QTemporaryDir dir;
};

TEST_F(NewBoxTest, StartsWhiteAndSolidColourRefills)
{
    EXPECT_EQ(box.windowTitle(), "Create a new template...");
    // The working image starts as 520 x 300 white, and no fill button is pressed.
    EXPECT_EQ(box.workingImage(), Bitmap(520, 300, Pixel(255, 255, 255)));
    EXPECT_EQ(box.pressedFill(), std::nullopt);
    EXPECT_EQ(box.SolidFill->toolTip(), "Repaint the preview window");
    // The colour dialog's custom colours ($BBGGRR): "ColorB=000080" is dark red,
    // "ColorJ=0000FF" red (Qt's dialog holds the first 16 of them).
    EXPECT_EQ(QColorDialog::customColor(1), QColor(128, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(9), QColor(255, 0, 0));

    // The first colour answer cancels; the second picks (10, 20, 30).
    prompts.colors = {std::nullopt, QColor(10, 20, 30)};
    box.SolidFill->click(); // cancelled: nothing changes, the button is not shown pressed
    EXPECT_EQ(box.workingImage().pixel(5, 5), Pixel(255, 255, 255));
    // A cancelled fill leaves SolidFill unchecked even though it was clicked.
    EXPECT_FALSE(box.SolidFill->isChecked());
    box.SolidFill->click();
    EXPECT_EQ(box.workingImage(), Bitmap(520, 300, Pixel(10, 20, 30)));
    EXPECT_EQ(box.BGColor->pixel(), Pixel(10, 20, 30));
    EXPECT_TRUE(box.SolidFill->isChecked());

    // Setting the colour button refills too.
    box.BGColor->setColorRef(rgb(0, 255, 0));
    // setColorRef emits colorChanged (see the ColorButton test), and the box answers it by
    // refilling the whole 520 x 300 image.
    EXPECT_EQ(box.workingImage().pixel(519, 299), Pixel(0, 255, 0));
}

TEST_F(NewBoxTest, GradientMakesItShorterAndDoubleGradientKeepsItsLayout)
{
    // A double gradient at first use keeps 520 x 300.
    prompts.dialogs.push_back(answer<TDoubleG>(kModalOk, [](TDoubleG*) {}));
    box.DoubleFill->click();
    EXPECT_EQ(box.workingImage().size(), QSize(520, 300));
    // Row 216 of the 300 rows already shows the GS2 colour of the default settings.
    EXPECT_EQ(box.workingImage().pixel(0, 216), Pixel::fromColorRef(DoubleGradientSettings{}.GS2));
    EXPECT_EQ(box.pressedFill(), FillKind::DoubleGradient);

    // The scripted answer clicks preset 8 inside the gradient dialog before it returns OK.
    prompts.dialogs.push_back(answer<TGradBox>(kModalOk, [](TGradBox* b) { b->BGRAButtons[8]->click(); }));
    box.GradientFill->click();
    // A gradient fill makes the working image 520 x 260, rendered directly at that size. Gradient
    // keeps the chosen settings, and only the last fill button stays checked.
    EXPECT_EQ(box.workingImage(), RenderGradient(520, 260, TGradBox::presets()[8]));
    EXPECT_EQ(box.Gradient, TGradBox::presets()[8]);
    EXPECT_TRUE(box.GradientFill->isChecked());
    EXPECT_FALSE(box.DoubleFill->isChecked());

    // Then a double gradient: the upper 260 rows of its 300-row layout.
    prompts.dialogs.push_back(answer<TDoubleG>(kModalOk, [](TDoubleG* d) { d->FillP->setValue(0.5); }));
    box.DoubleFill->click();
    // The expected picture is rendered over the full 520 x 300 rect and then cut to its top 260
    // rows, so the layout is not squeezed into 260 rows.
    Bitmap full(520, 300);
    DoubleGradientSettings s;
    s.Percent = 0.5;
    RenderDoubleGradient(full, full.rect(), s);
    EXPECT_EQ(box.workingImage(), full.copy(QRect(0, 0, 520, 260)));
    EXPECT_DOUBLE_EQ(box.Double.Percent, 0.5);

    // Cancelled sub-dialogs leave the picture.
    const Bitmap before = box.workingImage();
    // Both sub-dialogs cancel. The style change stays inside the gradient box but is not applied,
    // and DoubleFill stays the pressed button.
    prompts.dialogs.push_back(answer<TGradBox>(kModalCancel, [](TGradBox* b) { b->GStyle->setCurrentIndex(2); }));
    prompts.dialogs.push_back(answer<TDoubleG>(kModalCancel, [](TDoubleG*) {}));
    box.GradientFill->click();
    box.DoubleFill->click();
    EXPECT_EQ(box.workingImage(), before);
    EXPECT_EQ(box.pressedFill(), FillKind::DoubleGradient);
    EXPECT_TRUE(box.DoubleFill->isChecked());
}

TEST_F(NewBoxTest, TextureTilesOverTheWorkingImage)
{
    // A 64 x 64 tile with marked corners, so a test can see where each repeat starts and ends.
    Bitmap tile(64, 64, Pixel(200, 150, 100));
    tile.setPixel(0, 0, Pixel(1, 2, 3));
    tile.setPixel(63, 63, Pixel::transparent());
    ASSERT_TRUE(tile.save(dir.filePath("t.png")));
    // The PNG data is saved under a .cvx name, and loading succeeds from its content under that
    // name.
    QFile::copy(dir.filePath("t.png"), dir.filePath("tile.cvx"));
    prompts.openFiles = {dir.filePath("tile.cvx")};
    box.TextureFill->click();
    ASSERT_TRUE(prompts.messages.empty()) << prompts.messages.front().text.toStdString();
    EXPECT_TRUE(prompts.fileFilters.last().startsWith("Corvane Textures (*.cvx)"));
    EXPECT_EQ(box.workingImage().size(), QSize(520, 300));
    // 512 = 8 × 64 and 256 = 4 × 64, so (512, 256) is a tile's top-left pixel and (511, 255) the
    // previous tile's transparent bottom-right. That pixel stays transparent, so tiles replace the
    // white rather than blend over it, and column 519 is still filled.
    EXPECT_EQ(box.workingImage().pixel(512, 256), Pixel(1, 2, 3));
    EXPECT_EQ(box.workingImage().pixel(511, 255), Pixel::transparent());
    EXPECT_EQ(box.workingImage().pixel(519, 299), Pixel(200, 150, 100));
    EXPECT_EQ(box.pressedFill(), FillKind::Texture);
}

TEST_F(NewBoxTest, UnreadableTextureLeavesThePictureAndSaysWhy)
{
    QFile junk(dir.filePath("broken.cvx"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // This content is not a readable image. The first open shows one error naming the file; the
    // second file answer is an empty name, taken as a cancel.
    junk.write("BM this is not a picture");
    junk.close();
    prompts.openFiles = {dir.filePath("broken.cvx"), QString()};
    box.TextureFill->click();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].icon, Prompts::Icon::Error);
    EXPECT_TRUE(prompts.messages[0].text.contains("broken.cvx"));
    box.TextureFill->click(); // file dialog cancelled
    // Neither attempt changes the white image or checks TextureFill.
    EXPECT_EQ(box.workingImage(), Bitmap(520, 300, Pixel(255, 255, 255)));
    EXPECT_FALSE(box.TextureFill->isChecked());
}

TEST_F(NewBoxTest, OkAndCancelAnswerTheirResults)
{
    // Each callback clicks a real button and returns the dialog's result(), so OKBtn and CancelBtn
    // must set kModalOk and kModalCancel themselves.
    prompts.dialogs.push_back([](QDialog* d) {
        static_cast<TNewBox*>(d)->OKBtn->click();
        return d->result();
    });
    prompts.dialogs.push_back([](QDialog* d) {
        static_cast<TNewBox*>(d)->CancelBtn->click();
        return d->result();
    });
    EXPECT_EQ(corvane::prompts().runDialog(&box), kModalOk);
    EXPECT_EQ(corvane::prompts().runDialog(&box), kModalCancel);
}

TEST_F(NewBoxTest, PreviewShowsTheWorkingImage)
{
    EXPECT_EQ(box.Preview->picture().pixel(100, 60), Pixel(255, 255, 255));
    box.BGColor->setColorRef(rgb(0, 0, 255));
    // The preview follows the working image as soon as the colour changes.
    EXPECT_EQ(box.Preview->picture().pixel(100, 60), Pixel(0, 0, 255));
    prompts.dialogs.push_back(answer<TGradBox>(kModalOk, [](TGradBox*) {}));
    box.GradientFill->click();
    // 520 x 260 scaled to the preview's width leaves its lowest rows empty.
    EXPECT_EQ(box.Preview->picture().pixel(100, 119), Pixel::transparent());
    // The left edge at row 50 is inside the scaled gradient and fully opaque.
    EXPECT_EQ(box.Preview->picture().pixel(0, 50).a, 255);
}
