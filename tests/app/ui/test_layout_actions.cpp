#include "main_form_fixture.h"

#include "app/export.h"
#include "app/layout_commands.h"
#include "app/qr_commands.h"
#include "app/ui/layout_box.h"
#include "app/ui/wizard_box.h"
#include "designers/qr_code.h"
#include "designers/social_button.h"
#include "designers/ui/avatar_box.h"
#include "designers/ui/text_box.h"
#include "imaging/ui/bokeh_form.h"
#include "imaging/ui/new_box.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>

#include <cmath>
#include <span>

namespace {

int layoutIndex(const ProfileLayout& layout)
{
    const auto all = profileLayouts();
    return int(std::find(all.begin(), all.end(), &layout) - all.begin());
}

// The layout "&New..." starts at is the user's: every test here leaves it classic.
auto forgetLayoutAfterwards()
{
    return qScopeGuard([] { TNewBox::rememberLayout(kTwitterLayout); });
}

// "&New..." with that layout chosen in the dialog.
void newDocumentFor(ScriptedPrompts& p, TMainForm& form, const ProfileLayout& layout)
{
    if (form.document().DocumentModified())
        p.dialogs.push_back(answer(kModalThird)); // the work so far is not kept
    p.dialogs.push_back([&layout](QDialog* d) {
        static_cast<TNewBox*>(d)->LayoutBox->setCurrentIndex(layoutIndex(layout));
        return kModalOk;
    });
    form.File->NewImageClick();
}

int scaledBy(int v, double f) { return int(std::lround(v * f)); }

} // namespace

// One table over the layouts: a new document of each, and every picture the
// window's designers make for it, at that page's sizes.
TEST_F(MainForm, NewDocumentOfEachLayoutGetsPicturesOfItsSizes)
{
    const auto forget = forgetLayoutAfterwards();
    const QString avatarPicture = save(test::photoLike(640, 480), "face.png");
    for (const ProfileLayout* layout : profileLayouts()) {
        SCOPED_TRACE(layout->id);
        const ProfileLayout& l = *layout;
        const bool classic = &l == &kTwitterLayout;
        const double f = headerScale(l);

        newDocumentFor(p, form, l);
        ASSERT_EQ(&doc().layout(), &l);
        EXPECT_EQ(&TNewBox::rememberedLayout(), &l);
        EXPECT_EQ(doc().cover().size(), l.coverSize);
        EXPECT_EQ(doc().DocumentLayers.layerOffset(0), l.coverPosition);
        EXPECT_EQ(caption(), classic ? QStringLiteral("Untitled  - Corvane-T v1.3 Lite")
                                     : QStringLiteral("Untitled  - Corvane-T v1.3 Lite (%1)").arg(l.displayName()));
        EXPECT_TRUE(form.layoutPanel().startsWith(l.displayName())) << form.layoutPanel().toStdString();
        EXPECT_EQ(form.File->ExportRoundAvatar->isVisible(), l.roundAvatar);
        EXPECT_TRUE(form.File->ChangeLayout->isEnabled());

        // "Fill With..": the dialog's picture, for this layout (the classic
        // one keeps its taller working picture).
        p.dialogs.push_back(answer(kModalOk));
        form.Cover->MenuItem3Click();
        EXPECT_EQ(doc().cover().size(), classic ? QSize(520, 300) : l.coverSize);

        form.Cover->MenuItem11Click(); // white bokeh
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(doc().layerCount() - 1).size(), l.coverSize);
        p.dialogs.push_back(answer(kModalOk)); // polka dots
        form.Cover->MenuItem14Click();
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(doc().layerCount() - 1).size(), l.coverSize);
        p.dialogs.push_back(answer(kModalCancel)); // the bokeh designer draws at the header's size
        form.Cover->MenuItem8Click();
        auto* bokeh = form.findChild<TBokehForm*>();
        ASSERT_NE(bokeh, nullptr);
        EXPECT_EQ(bokeh->pictureSize(), l.coverSize);

        // Text: a picture of the text canvas at its corner, the letters inside the header.
        p.dialogs.push_back([](QDialog* d) {
            auto* box = static_cast<TTextBox*>(d);
            box->StringBox->setText(QStringLiteral("Layout"));
            box->OKBtnClick();
            return d->result();
        });
        form.Insert->TextBtnClick();
        const int text = doc().layerCount() - 1;
        ASSERT_EQ(doc().entry(text).kind(), TextLayer);
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(text).size(), textCanvas(l).size());
        EXPECT_EQ(doc().DocumentLayers.layerOffset(text), textCanvas(l).topLeft());
        EXPECT_TRUE(hasVisiblePixel(
            doc().DocumentLayers.layerBitmap(text).copy(l.exportedHeader.translated(-textCanvas(l).topLeft()))));

        // The social button and the QR code at the header's scale, drawn sharp.
        p.dialogs.push_back(answer(kModalOk));
        form.Insert->SocialBtnClick();
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(doc().layerCount() - 1).size(),
                  QSize(scaledBy(SocialButton::kWidth, f), scaledBy(SocialButton::kHeight, f)));
        p.dialogs.push_back([](QDialog* d) {
            auto* box = static_cast<TQRBox*>(d);
            box->TextEdit->setPlainText(QStringLiteral("https://example.com"));
            box->ModuleSpin->setValue(4);
            box->OKBtn->click();
            return d->result();
        });
        form.Insert->QRCodeBtnClick();
        const QrCodeSettings* qr = qrCodeOf(doc(), doc().layerCount() - 1);
        ASSERT_NE(qr, nullptr);
        EXPECT_EQ(qr->moduleSize, scaledBy(4, f));
        EXPECT_EQ(doc().DocumentLayers.layerBitmap(doc().layerCount() - 1), MakeQrCode(*qr));

        // The avatar from a picture file, and the exports at the page's sizes.
        p.dialogs.push_back([&](QDialog* d) {
            static_cast<TAvatarBox*>(d)->loadPicture(avatarPicture);
            return kModalOk;
        });
        form.Avatar->ALoadFromFileClick();
        EXPECT_EQ(doc().AvatarImage.size(), l.avatarSize());
        EXPECT_EQ(form.AvatarBox->crop().round(), l.roundAvatar); // the window marks a round page's circle
        const QString header = dir.filePath(QStringLiteral("header-%1.png").arg(l.idName()));
        p.saveFiles.push_back(header);
        form.File->ExportCoverClick();
        EXPECT_EQ(QImage(header).size(), l.headerSize());
        EXPECT_EQ(form.File->ExportRoundAvatar->isEnabled(), l.roundAvatar); // on while shown
        if (l.roundAvatar) {
            const QString round = dir.filePath(QStringLiteral("round-%1.png").arg(l.idName()));
            p.saveFiles.push_back(round);
            form.File->ExportRoundAvatar->trigger();
            const QImage shot(round);
            EXPECT_EQ(shot.size(), l.avatarSize());
            EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0); // the corners outside the circle
            EXPECT_EQ(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 255);
        }
        EXPECT_TRUE(p.messages.empty());
    }
}

// "Change Layout..." converts the document in one step, and one undo brings
// back the classic document, caption and panel included.
TEST_F(MainForm, ChangeLayoutMenuIsOneUndoableStep)
{
    EXPECT_FALSE(form.File->ChangeLayout->isEnabled()); // no document yet
    newDocument();
    form.Cover->MenuItem11Click();
    const DocumentState before = doc().state();
    const QString classicCaption = caption(), classicPanel = form.layoutPanel();
    const int steps = form.history().count();

    p.dialogs.push_back(answer(kModalCancel));
    form.File->ChangeLayout->trigger();
    EXPECT_EQ(form.history().count(), steps);

    p.dialogs.push_back([](QDialog* d) {
        auto* box = static_cast<TLayoutBox*>(d);
        EXPECT_EQ(&box->chosen(), &kTwitterLayout); // starts at the document's layout
        box->LayoutBox->setCurrentIndex(layoutIndex(kXLayout));
        EXPECT_EQ(box->Sizes->text(), QStringLiteral("1500 x 500 header, 400 x 400 avatar (round)"));
        return kModalOk;
    });
    form.File->ChangeLayout->trigger();
    EXPECT_EQ(form.history().count(), steps + 1);
    EXPECT_EQ(&doc().layout(), &kXLayout);
    EXPECT_EQ(doc().cover().width(), 1500); // scaled by the header widths
    EXPECT_EQ(form.Edit->UndoItem->text(), QStringLiteral("Undo Change Layout"));
    EXPECT_TRUE(caption().endsWith(QStringLiteral(" (X)")));
    EXPECT_TRUE(form.layoutPanel().startsWith(QStringLiteral("X")));

    form.Edit->UndoItem->trigger();
    EXPECT_EQ(&doc().layout(), &kTwitterLayout);
    EXPECT_TRUE(doc().state().sameAs(before));
    EXPECT_EQ(caption(), classicCaption);
    EXPECT_EQ(form.layoutPanel(), classicPanel);

    // With an avatar, the round preview's export follows the layout through
    // undo and redo.
    form.Avatar->ASliceClick();
    form.Edit->UndoItem->trigger();
    form.Edit->RedoItem->trigger();
    p.dialogs.push_back([](QDialog* d) {
        static_cast<TLayoutBox*>(d)->LayoutBox->setCurrentIndex(layoutIndex(kLinkedInLayout));
        return kModalOk;
    });
    form.File->ChangeLayout->trigger();
    EXPECT_TRUE(form.File->ExportRoundAvatar->isVisible());
    EXPECT_TRUE(form.File->ExportRoundAvatar->isEnabled());
    form.Edit->UndoItem->trigger();
    EXPECT_FALSE(form.File->ExportRoundAvatar->isVisible());
    form.Edit->RedoItem->trigger();
    EXPECT_TRUE(form.File->ExportRoundAvatar->isEnabled());
}

// A text layer keeps its settings in step when the document changes layout:
// drawn again at the scaled size and place, so the designer opens it as shown.
TEST_F(MainForm, ChangeLayoutDrawsTextLayersAgainFromScaledSettings)
{
    newDocument();
    p.dialogs.push_back([](QDialog* d) {
        auto* box = static_cast<TTextBox*>(d);
        box->StringBox->setText(QStringLiteral("Scaled"));
        box->TexSize->setValue(40);
        box->OKBtnClick();
        return d->result();
    });
    form.Insert->TextBtnClick();
    const TextLayerSettings classic = form.TextBox->CurrentTextSettings;
    ASSERT_TRUE(form.history().apply(kChangeLayoutStep, [&] { return changeLayout(doc(), kXLayout); }));
    const int text = doc().layerCount() - 1;
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(text).size(), QSize(1500, 500));
    EXPECT_EQ(doc().DocumentLayers.layerOffset(text), kXLayout.exportedHeader.topLeft());
    TextDesign d;
    LoadTextSettings(d, *doc().textSettings(doc().DocumentLayers.layerName(text)), QPoint(), QSize(1500, 500));
    EXPECT_EQ(d.TexSize, scaledBy(40, headerScale(kXLayout)));
    EXPECT_EQ(d.Text, classic.Text);
    // The designer, opened on it, draws the same picture.
    p.dialogs.push_back([](QDialog* dialog) {
        static_cast<TTextBox*>(dialog)->OKBtnClick();
        return dialog->result();
    });
    const Bitmap shown = doc().DocumentLayers.layerBitmap(text);
    form.selectEntry(text);
    form.Layers->LPropClick();
    EXPECT_EQ(doc().DocumentLayers.layerBitmap(text), shown);
}

// A PNG over the page's upload limit is not written: the window says so and
// offers a JPEG within the limit.
TEST(LayoutExport, PngOverTheLimitOffersAJpeg)
{
    ScopedScriptedPrompts p;
    QTemporaryDir dir;
    static ProfileLayout small = kXLayout; // X with a 1 MB header limit
    small.headerLimit = 1'000'000;
    TMainForm form(std::make_unique<Document>(small));
    Bitmap noise(1500, 500);
    uint32_t seed = 7;
    for (int y = 0; y < noise.height(); ++y)
        for (Pixel& px : std::span(noise.row(y), size_t(noise.width()))) {
            seed = seed * 1664525u + 1013904223u;
            px = Pixel(uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8));
        }
    form.document().setCover(noise);

    const QString png = dir.filePath("header.png"), jpg = dir.filePath("header.jpg");
    for (const bool yes : {false, true}) {
        p.saveFiles.push_back(png);
        p.yesNo.push_back(yes);
        form.File->ExportCoverClick();
        ASSERT_EQ(p.questions.size(), yes ? 2 : 1);
        EXPECT_TRUE(p.questions.last().contains(QStringLiteral("1 MB"))) << p.questions.last().toStdString();
        EXPECT_TRUE(p.questions.last().contains(QStringLiteral("\"header.jpg\""))) << p.questions.last().toStdString();
        EXPECT_FALSE(QFileInfo::exists(png));
        EXPECT_EQ(QFileInfo::exists(jpg), yes);
    }
    EXPECT_LE(QFileInfo(jpg).size(), small.headerLimit);
    // Once there, the JPEG is named as replaced before it is.
    p.saveFiles.push_back(png);
    p.yesNo.push_back(false);
    form.File->ExportCoverClick();
    EXPECT_TRUE(p.questions.last().contains(QStringLiteral("replacing"))) << p.questions.last().toStdString();
    EXPECT_EQ(QImage(jpg).size(), QSize(1500, 500));
    EXPECT_TRUE(p.messages.empty());
}

// The wizard offers the layout ("&New..." starts at it) and opens the
// shipped templates of the new pages.
TEST_F(MainForm, WizardOffersTheLayoutAndOpensTheNewTemplates)
{
    const auto forget = forgetLayoutAfterwards();
    form.File->UseWizard->trigger();
    auto* wizard = form.findChild<TWizard*>();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->LayoutBox->currentIndex(), 0);
    wizard->LayoutBox->setCurrentIndex(layoutIndex(kLinkedInLayout));
    emit wizard->LayoutBox->activated(layoutIndex(kLinkedInLayout));
    EXPECT_EQ(&TNewBox::rememberedLayout(), &kLinkedInLayout);
    p.dialogs.push_back([](QDialog* d) {
        EXPECT_EQ(static_cast<TNewBox*>(d)->LayoutBox->currentIndex(), layoutIndex(kLinkedInLayout));
        return kModalOk;
    });
    wizard->OKBtn3->click();
    EXPECT_EQ(&doc().layout(), &kLinkedInLayout);

    ASSERT_TRUE(wizard->TemplateBtn->isEnabled());
    for (const QString name : {QStringLiteral("X Minimal.cvt"), QStringLiteral("LinkedIn Bokeh.cvt")}) {
        const QString file = test::binDir() + QStringLiteral("/Templates/") + name;
        ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        p.openFiles.push_back(file);
        wizard->TemplateBtn->click();
        EXPECT_EQ(p.fileDirectories.last(), form.templatesFolder());
        EXPECT_EQ(&doc().layout(), name.startsWith('X') ? &kXLayout : &kLinkedInLayout);
        EXPECT_TRUE(caption().startsWith(name)) << caption().toStdString();
        EXPECT_TRUE(wizard->MoveBtn->isEnabled());
    }
}
