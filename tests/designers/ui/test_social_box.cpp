/*
 * Exercises the social-link designer dialog: its start values, which controls only repaint the
 * preview and which re-render layers, loading icons and bar patterns from the data folder, the
 * gradient bar fill, saving the preview, and the help and link buttons. The fixture builds the
 * dialog over a gradient dialog and the test binary's data folder. shown() reads the preview
 * zone's picture, layer(i) reads one layer of the button's preview stack, and fill() reads the bar
 * fill kind. Scripted answers are queued before a click for the colour, file and dialog prompts
 * that the click raises. A separate test builds the dialog over an empty folder to check missing
 * data files.
 */
#include "designers/ui/social_box.h"

#include "ui/prompts.h"
#include "ui/color_button.h"
#include "imaging/ui/grad_form.h"
#include "support/test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Both helpers build paths under the test binary's folder, in the Icons and BackBars subfolders
// that the tests compare the dialog's pictures against.
QString iconFile(const char* name) { return QDir(test::binDir()).filePath(QStringLiteral("Icons/") + name); }
QString patternFile(const char* name) { return QDir(test::binDir()).filePath(QStringLiteral("BackBars/") + name); }

class SocialBoxTest : public ::testing::Test {
protected:
    ScopedScriptedPrompts p;
    TGradBox grad;
    // Declared after grad, which it receives by pointer, so the gradient dialog is built before it
    // and destroyed after it.
    TSocialBox box{&grad, nullptr, test::binDir()};

    const Bitmap& shown() const { return box.Zone->picture(); }
    const Bitmap& layer(int i) const { return box.button().SocialPreview.layerBitmap(i); }
    BarFill fill() const { return box.button().settings.barFill; }
};

} // namespace

TEST_F(SocialBoxTest, StartState)
{
    EXPECT_EQ(box.windowTitle(), "Social Network Link Designer");
    EXPECT_EQ(box.PageControl1->currentIndex(), 0);
    EXPECT_EQ(box.PageControl1->tabText(0), "Text");
    EXPECT_EQ(box.PageControl1->tabText(1), "Icon");
    EXPECT_EQ(box.PageControl1->tabText(2), "Background Bar");
    // Each row pairs a spin box with its expected minimum, maximum and start value. SCOPED_TRACE
    // tags any failure with the spin box's object name.
    struct Spin {
        QSpinBox* s;
        int min, max, value;
    } spins[] = {
        {box.TextSize, 4, 500, 18}, {box.TX, -200, 1000, 0},   {box.TY, -200, 1000, 0},
        {box.BlurSize, -200, 1000, 5}, {box.SX, -200, 1000, 3}, {box.SY, -200, 1000, 5},
        {box.IX, -200, 1000, 220}, {box.IY, -200, 1000, 35},   {box.BOpacity, 0, 255, 255},
        {box.BX, 0, 1000, 170},    {box.BY, -200, 1000, 33},   {box.BBSize, 0, 500, 2},
        {box.BBW, 0, 1000, 220},   {box.BBH, 0, 1000, 38},     {box.BRound, 5, 200, 15},
    };
    for (const Spin& s : spins) {
        SCOPED_TRACE(s.s->objectName().toStdString());
        EXPECT_EQ(s.s->minimum(), s.min);
        EXPECT_EQ(s.s->maximum(), s.max);
        EXPECT_EQ(s.s->value(), s.value);
    }
    EXPECT_EQ(box.Link->text(), "Test");
    EXPECT_EQ(box.TextColor->color(), QColor(Qt::white));
    EXPECT_EQ(box.SColor->color(), QColor(Qt::black));
    EXPECT_EQ(box.BBColor->color(), QColor(4, 175, 255));
    EXPECT_EQ(box.ColorButton1->color(), QColor(Qt::white));
    EXPECT_TRUE(box.Shadow->isChecked());
    EXPECT_FALSE(box.TextPos->isEnabled());
    EXPECT_EQ(box.TextPos->currentText(), "Align Center");
    EXPECT_EQ(box.SocIcons->count(), 9);
    EXPECT_EQ(box.SocIcons->itemText(3), "tumbrl");
    EXPECT_EQ(box.SocIcons->itemText(8), "*NO ICON");
    EXPECT_EQ(box.SocIcons->currentText(), "Youtube");
    // Counts the 31 pattern thumbnails by their object names, "Image" followed by digits.
    EXPECT_EQ(box.findChildren<QToolButton*>(QRegularExpression("^Image\\d+$")).size(), 31);
    EXPECT_EQ(fill(), BarFill::Picture);

    // The start-up preview: the YouTube icon of the data folder over the
    // rendered bar and label, on white.
    SocialButton expected(Bitmap::load(iconFile("Youtube_32.png")));
    ASSERT_EQ(expected.icon().size(), QSize(32, 32));
    expected.RenderSocialPreview();
    EXPECT_EQ(shown(), expected.paintPreview(Pixel(255, 255, 255)));
    EXPECT_EQ(box.Zone->size(), QSize(576, 104));
}

TEST_F(SocialBoxTest, WhatRendersAndWhatOnlyRepaints)
{
    // The label layer is captured here so that any re-render caused by the changes below can be
    // detected.
    const Bitmap label = layer(SocialButton::LabelLayer);
    // Typing, the alignment and colours do not redraw the label.
    box.Link->setText("Follow me");
    box.Shadow->setChecked(false);
    // Turning the shadow off enables the alignment box, which stays disabled while the shadow is
    // on.
    EXPECT_TRUE(box.TextPos->isEnabled());
    box.TextPos->setCurrentIndex(0);
    box.TextColor->setColor(Qt::red);
    EXPECT_EQ(layer(SocialButton::LabelLayer), label);
    box.ColorButton1->setColor(QColor(0, 0, 255));
    // ColorButton1 sets the colour behind the preview, and pixel (0, 0) shows it at once without a
    // re-render.
    EXPECT_EQ(shown().pixel(0, 0), Pixel(0, 0, 255));
    box.Shadow->setChecked(true);
    EXPECT_FALSE(box.TextPos->isEnabled());
    box.Shadow->setChecked(false);

    // The icon follows its spin boxes at once, without a rendering.
    box.IX->setValue(300);
    // The icon layer moves to (300, 35): the new x together with the unchanged IY start value of
    // 35.
    EXPECT_EQ(box.button().SocialPreview.layerOffset(SocialButton::IconLayer), QPoint(300, 35));
    EXPECT_EQ(layer(SocialButton::LabelLayer), label);

    // A position of the text renders, with the latest text and settings.
    box.TX->setValue(12);
    // Changing TX triggers a render that picks up the text, shadow and alignment changed above, so
    // the label layer now differs.
    const Bitmap redrawn = layer(SocialButton::LabelLayer);
    EXPECT_NE(redrawn, label);
    EXPECT_EQ(box.button().settings.text, "Follow me");
    EXPECT_EQ(box.button().SocialPreview.layerOffset(SocialButton::LabelLayer), QPoint(12, 0));
    // Index 0 of TextPos maps to left alignment.
    EXPECT_EQ(box.button().settings.align, TextAlign::Left);

    // Bar settings wait for "Preview".
    box.BBW->setValue(300);
    box.BX->setValue(10);
    // The width and x changes are stored, but the bar layer stays at its start place (170, 33)
    // until Preview is clicked.
    EXPECT_EQ(box.button().SocialPreview.layerOffset(SocialButton::BarLayer), QPoint(170, 33));
    box.PreviewBtn->click();
    EXPECT_EQ(box.button().SocialPreview.layerOffset(SocialButton::BarLayer), QPoint(10, 33));
    // After Preview the bar is 300 wide, so its last column, x = 299, is opaque at half of the
    // 38-pixel height.
    EXPECT_EQ(layer(SocialButton::BarLayer).pixel(299, 19).a, 255);
}

TEST_F(SocialBoxTest, IconsAndPatterns)
{
    // IX is set first so the icon switch below can be checked to keep this position.
    box.IX->setValue(100);
    // The no-icon entry leaves an icon layer in which every pixel is fully transparent.
    box.SocIcons->setCurrentIndex(kNoIconIndex);
    const Bitmap& icon = layer(SocialButton::IconLayer);
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            ASSERT_EQ(icon.pixel(x, y).a, 0);
    box.SocIcons->setCurrentIndex(4);
    // Index 4 loads its icon file from the data folder, and the layer keeps its offset of (100,
    // 35).
    EXPECT_EQ(layer(SocialButton::IconLayer), Bitmap::load(iconFile("Twitter_32.png")));
    EXPECT_EQ(box.button().SocialPreview.layerOffset(SocialButton::IconLayer), QPoint(100, 35));
    EXPECT_TRUE(p.messages.empty());

    // A pattern sets the bar's picture whatever the fill was before.
    p.colors.push_back(QColor(10, 20, 30));
    box.SolidFill->click();
    EXPECT_EQ(fill(), BarFill::Solid);
    // (170 + 20, 33 + 19) lies 20 and 19 pixels into the bar from its start place (170, 33), so it
    // shows the bar's fill.
    EXPECT_EQ(shown().pixel(170 + 20, 33 + 19), Pixel(10, 20, 30));
    // Thumbnail 9 switches the fill to picture, whatever fill was active, and loads its pattern as
    // BarImage.
    box.Images[9]->click();
    EXPECT_EQ(fill(), BarFill::Picture);
    const Bitmap clovers = Bitmap::load(patternFile("Clovers.jpg"));
    EXPECT_EQ(box.button().BarImage, clovers);
    // The pattern is drawn from the bar's top-left corner, so bar point (20, 19) takes pattern
    // pixel (20, 19).
    EXPECT_EQ(shown().pixel(170 + 20, 33 + 19), clovers.pixel(20, 19));
    box.NoFillBtn->click();
    EXPECT_EQ(fill(), BarFill::None);
    // With no fill, the bar area shows the white background.
    EXPECT_EQ(shown().pixel(170 + 20, 33 + 19), Pixel(255, 255, 255));
    box.Images[0]->click();
    EXPECT_EQ(fill(), BarFill::Picture);
    EXPECT_EQ(box.button().BarImage, Bitmap::load(patternFile("BlackFabric.jpg")));

    // Every thumbnail shows its pattern once the dialog has been shown.
    box.makeThumbnails();
    for (QToolButton* b : box.Images)
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
}

TEST_F(SocialBoxTest, GradientTakesTheBarSizeAndOpacity)
{
    box.BBW->setValue(100);
    box.BBH->setValue(20);
    // Bar size 100 x 20 and opacity 200 are set before the gradient dialog runs, so the rendered
    // gradient takes that size and alpha.
    box.BOpacity->setValue(200);
    // The scripted dialog sets a red-to-blue gradient and accepts.
    p.dialogs.push_back([](QDialog* d) {
        auto* g = static_cast<TGradBox*>(d);
        g->setSettings(GradientSettings{0, Pixel(255, 0, 0).colorRef(), Pixel(0, 0, 255).colorRef(), false});
        return kModalOk;
    });
    box.GradientBtn->click();
    // The expected image is the same gradient rendered at the bar size, with every pixel's alpha
    // replaced by the bar opacity 200.
    Bitmap want = RenderGradient(100, 20, GradientSettings{0, Pixel(255, 0, 0).colorRef(), Pixel(0, 0, 255).colorRef(), false});
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 100; ++x)
            want.row(y)[x].a = 200;
    EXPECT_EQ(box.button().BarImage, want);
    EXPECT_EQ(box.button().SocialPreview.layerOpacity(SocialButton::BarLayer), 200);

    // Cancelled: the fill still switches to the picture, nothing is redrawn.
    box.NoFillBtn->click();
    const Bitmap before = shown();
    // No dialog answer is queued now, so the gradient dialog counts as cancelled.
    box.GradientBtn->click();
    EXPECT_EQ(fill(), BarFill::Picture);
    EXPECT_EQ(shown(), before);
}

TEST_F(SocialBoxTest, ClickOnThePreviewSavesOnTransparency)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("button.png");
    // A red background is set, yet the saved file has a transparent corner: saving writes the
    // picture without the background colour.
    box.ColorButton1->setColor(QColor(255, 0, 0));
    p.saveFiles.push_back(file);
    // Emitting the zone's clicked signal directly runs the save path without a real mouse click.
    emit box.Zone->clicked();
    const Bitmap saved = Bitmap::load(file);
    ASSERT_EQ(saved.size(), QSize(576, 104));
    EXPECT_EQ(saved.pixel(0, 0).a, 0);
    EXPECT_EQ(saved, box.picture());
    // Cancelled: nothing written.
    emit box.Zone->clicked();
    // The second click finds no save path queued, so the folder still holds only the first file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

TEST_F(SocialBoxTest, LinksAndHelp)
{
    box.FontBtn1->click();
    box.LoadIconBtn1->click();
    box.LoadIconBtn2->click();
    // Each link button opens one address, in click order: fonts, art community, then icon search.
    EXPECT_EQ(p.urlsOpened, QStringList({TSocialBox::fontsAddress(), TSocialBox::artCommunityAddress(),
                                         TSocialBox::iconSearchAddress()}));
    box.HelpBtn->click();
    ASSERT_EQ(p.messages.size(), 1u);
    EXPECT_TRUE(p.messages[0].text.startsWith("Well it may look confusing,but it's really easy.\nStep 1."));
}

TEST(SocialBox, MissingDataFilesAreReportedAndChangeNothing)
{
    ScopedScriptedPrompts p;
    QTemporaryDir empty;
    // Built over an empty temporary folder, so every data file lookup fails.
    TSocialBox box(nullptr, nullptr, empty.path());
    // No YouTube icon: a black 48 x 48 square, no error.
    EXPECT_EQ(box.button().icon(), Bitmap(48, 48, Pixel(0, 0, 0)));
    EXPECT_TRUE(p.messages.empty());

    const Bitmap before = box.Zone->picture();
    const Bitmap icon = box.button().icon();
    box.SocIcons->setCurrentIndex(1);
    // Icon 1 and pattern 4 both fail to load. Each adds one message naming its missing file, and
    // neither the preview nor the icon changes.
    box.Images[4]->click();
    ASSERT_EQ(p.messages.size(), 2u);
    EXPECT_TRUE(p.messages[0].text.contains("Facebook_32.png"));
    EXPECT_TRUE(p.messages[1].text.contains("BlueBokeh.jpg"));
    EXPECT_EQ(p.messages[1].icon, Prompts::Icon::Error);
    EXPECT_EQ(box.Zone->picture(), before);
    EXPECT_EQ(box.button().icon(), icon);

    // A custom bar picture that is not a picture: the fill has switched, nothing redrawn.
    const QString junk = empty.filePath("junk.png");
    test::writeFile(junk, "not a picture");
    // No fill is chosen first, so the switch to picture made by the custom load can be seen.
    box.NoFillBtn->click();
    const Bitmap ring = box.Zone->picture();
    p.openFiles.push_back(junk);
    // The third load button asks for a file. The unreadable file still switches the fill to
    // picture, adds a third message and leaves the preview as it was.
    box.LoadIconBtn3->click();
    EXPECT_EQ(p.messages.size(), 3u);
    EXPECT_EQ(box.button().settings.barFill, BarFill::Picture);
    EXPECT_EQ(box.Zone->picture(), ring);
}
