/*
 * Builds and drives the modal text designer: the constructor lays out three tab pages of controls,
 * wires each one to a handler and renders the default gradient fill onto the overlay layer. The
 * controls hold most values, while m_state holds the rest (font face, alignment, style flags, fill
 * kind, gradients, texture). design() merges both into one TextDesign, and every render, fill
 * builder and commit reads that. Edits made while the dialog is shown go through followChange to a
 * single-shot 16 ms timer, so a burst of edits renders once; explicit actions stop that timer and
 * render at once. setCanvas must run whenever the canvas changes, so that the overlay, the place
 * ranges and size-bound gradient fills match it; repainting reaches the main preview only through
 * the repaintPreview callback.
 */
#include "designers/ui/text_box.h"

#include "designers/data_folders.h"
#include "imaging/picture_export.h"
#include "imaging/texture.h"
#include "imaging/ui/doubleg_box.h"
#include "imaging/ui/grad_form.h"
#include "ui/color_button.h"
#include "ui/prompts.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

// Filter for the export save dialog; ExportPNGClick passes it together with the default suffix
// png.
const QString TTextBox::SaveTextFilter = QStringLiteral("Portable Network Graphic (*.png)");
// Filter for the texture open dialog that TextureFillClick shows, starting in TexturesFolder.
const QString TTextBox::OpenTexFilter = QStringLiteral("Corvane Textures (*.cvx)");

namespace {

// A toggle button for a font style, its letter drawn in that style.
QToolButton* styleButton(const char* name, const QString& letter, const QString& hint, void (QFont::*style)(bool),
                         QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(letter);
    b->setToolTip(hint);
    b->setCheckable(true);
    // The QFont setter is called through the member pointer on a copy of the button's own font, so
    // only that one style changes and the family and size stay as the button had them.
    QFont f = b->font();
    (f.*style)(true);
    b->setFont(f);
    b->setFixedSize(28, 28);
    return b;
}

// Only r, g and b are passed, so the resulting QColor is always fully opaque whatever alpha the
// pixel carries.
QColor qcolor(Pixel p) { return QColor(p.r, p.g, p.b); }

} // namespace

// The overlay is built at overlaySize before the body runs. The two gradient dialogs are only
// stored here, and a null one makes its fill button skip the gradient question.
TTextBox::TTextBox(TGradBox* gradBox, TDoubleG* doubleG, QSize overlaySize, QWidget* parent)
    : QDialog(parent)
    , TextOverlay(makeTextOverlay(overlaySize))
    , m_gradBox(gradBox)
    , m_doubleG(doubleG)
{
    setObjectName(QStringLiteral("TextBox"));
    setWindowTitle(QStringLiteral("Insert Text"));
    setModal(true);
    // Stored texture names are resolved only against this folder in LoadTextureFill, and the
    // texture dialog opens here.
    TexturesFolder = QDir(dataFolder()).filePath(QStringLiteral("Textures"));
    // A default-constructed design supplies every control's starting value below.
    const TextDesign start;

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // ---- "Text"
    auto* textPage = new QWidget;
    textPage->setObjectName(QStringLiteral("TextPage"));
    Label1 = label("Label1", QStringLiteral("Text To Display:"), textPage);
    StringBox = new QLineEdit(start.Text, textPage);
    StringBox->setObjectName(QStringLiteral("StringBox"));
    Label1->setBuddy(StringBox);
    FontButton = button("FontButton", QStringLiteral("Select Font"), textPage);
    Label2 = label("Label2", QStringLiteral("Size:"), textPage);
    // Limits come from the shared range constants; QSpinBox clamps a start value that falls
    // outside them.
    TexSize = spin("TexSize", kTexSizeRange.min, kTexSizeRange.max, start.TexSize, textPage);
    Label2->setBuddy(TexSize);
    Label3 = label("Label3", QStringLiteral("Position:"), textPage);
    PosBox = new QComboBox(textPage);
    PosBox->setObjectName(QStringLiteral("PosBox"));
    PosBox->addItems({QStringLiteral("Align Left"), QStringLiteral("Align Center"), QStringLiteral("Align Right")});
    // The combo index is the TextAlign value cast to int, so the item order must match the enum:
    // PosBoxChange reads indices 0 to 2 back as alignments.
    PosBox->setCurrentIndex(int(start.Align));
    // Alignment plays no part while the shadow is on.
    PosBox->setEnabled(!start.Shadow);
    Label3->setBuddy(PosBox);
    // TX and TY start with fixed ranges; setCanvas later replaces them with ranges computed from
    // the canvas size.
    TX = spin("TX", kTXRange.min, kTXRange.max, start.TX, textPage);
    TY = spin("TY", kTYRange.min, kTYRange.max, start.TY, textPage);
    BoldFont = styleButton("BoldFont", QStringLiteral("B"), QStringLiteral("Bold Text"), &QFont::setBold, textPage);
    ItalicFont =
        styleButton("ItalicFont", QStringLiteral("I"), QStringLiteral("Italic Text"), &QFont::setItalic, textPage);
    StrikeFont = styleButton("StrikeFont", QStringLiteral("S"), QStringLiteral("Striketrought Text"),
                             &QFont::setStrikeOut, textPage);
    UnderlineFont = styleButton("UnderlineFont", QStringLiteral("U"), QStringLiteral("Underline Text"),
                                &QFont::setUnderline, textPage);
    Label4 = label("Label4", QStringLiteral("Text Opacity"), textPage);
    TexAlpha = spin("TexAlpha", kOpacityRange.min, kOpacityRange.max, start.TexAlpha, textPage);
    Label4->setBuddy(TexAlpha);

    auto* textGrid = new QGridLayout(textPage);
    textGrid->addWidget(Label1, 0, 0, 1, 6);
    textGrid->addWidget(StringBox, 1, 0, 1, 5);
    textGrid->addWidget(FontButton, 1, 5);
    textGrid->addWidget(Label2, 2, 0);
    textGrid->addWidget(TexSize, 2, 1);
    textGrid->addWidget(Label3, 2, 2);
    textGrid->addWidget(PosBox, 2, 3, 1, 3);
    textGrid->addWidget(label("LabelX", QStringLiteral("X"), textPage), 3, 0, Qt::AlignRight);
    textGrid->addWidget(TX, 3, 1);
    textGrid->addWidget(label("LabelY", QStringLiteral("Y"), textPage), 3, 2, Qt::AlignRight);
    textGrid->addWidget(TY, 3, 3);
    auto* styles = new QHBoxLayout;
    for (QToolButton* b : {BoldFont, ItalicFont, StrikeFont, UnderlineFont})
        styles->addWidget(b);
    styles->addStretch();
    textGrid->addLayout(styles, 4, 0, 1, 4);
    textGrid->addWidget(Label4, 5, 0, 1, 2);
    textGrid->addWidget(TexAlpha, 5, 2);
    // Row 6 takes the spare height, so the controls stay packed at the top when the dialog grows.
    textGrid->setRowStretch(6, 1);
    Pages->addTab(textPage, QStringLiteral("Text"));

    // ---- "Shadow"
    auto* shadowPage = new QWidget;
    shadowPage->setObjectName(QStringLiteral("ShadowPage"));
    Shadow = new QCheckBox(QStringLiteral("Text Shadow"), shadowPage);
    Shadow->setObjectName(QStringLiteral("Shadow"));
    Shadow->setChecked(start.Shadow);
    SColor = new ColorButton(QStringLiteral("Shadow Color"), shadowPage);
    SColor->setObjectName(QStringLiteral("SColor"));
    SColor->setColorSilently(qcolor(start.ShadowColor));
    Label5 = label("Label5", QStringLiteral("Blur Radius:"), shadowPage);
    BlurSize = spin("BlurSize", kBlurRange.min, kBlurRange.max, start.BlurSize, shadowPage);
    Label5->setBuddy(BlurSize);
    Label6 = label("Label6", QStringLiteral("Shadow Position:"), shadowPage);
    SX = spin("SX", kShadowOffsetRange.min, kShadowOffsetRange.max, start.SX, shadowPage);
    SY = spin("SY", kShadowOffsetRange.min, kShadowOffsetRange.max, start.SY, shadowPage);
    Label7 = label("Label7", QStringLiteral("Opacity"), shadowPage);
    SAlpha = spin("SAlpha", kOpacityRange.min, kOpacityRange.max, start.SAlpha, shadowPage);
    Label7->setBuddy(SAlpha);

    auto* shadowGrid = new QGridLayout(shadowPage);
    shadowGrid->addWidget(Shadow, 0, 0, 1, 2);
    shadowGrid->addWidget(SColor, 0, 2, 1, 3);
    shadowGrid->addWidget(Label5, 1, 0, 1, 2);
    shadowGrid->addWidget(BlurSize, 1, 2);
    shadowGrid->addWidget(Label6, 2, 0, 1, 5);
    shadowGrid->addWidget(label("LabelSX", QStringLiteral("X"), shadowPage), 3, 0, Qt::AlignRight);
    shadowGrid->addWidget(SX, 3, 1);
    shadowGrid->addWidget(label("LabelSY", QStringLiteral("Y"), shadowPage), 3, 2, Qt::AlignRight);
    shadowGrid->addWidget(SY, 3, 3);
    shadowGrid->addWidget(Label7, 4, 0, 1, 2);
    shadowGrid->addWidget(SAlpha, 4, 2);
    shadowGrid->setRowStretch(5, 1);
    Pages->addTab(shadowPage, QStringLiteral("Shadow"));

    // ---- "Fill With"
    auto* fillPage = new QWidget;
    fillPage->setObjectName(QStringLiteral("FillPage"));
    SolidFill = button("SolidFill", QStringLiteral("Solid Color"), fillPage);
    // An empty title makes this a bare colour swatch next to the Solid Color button.
    TexColor = new ColorButton(QString(), fillPage);
    TexColor->setObjectName(QStringLiteral("TexColor"));
    TexColor->setColorSilently(qcolor(start.TexColor));
    TexColor->setFixedWidth(48);
    GradientFill = button("GradientFill", QStringLiteral("Gradient"), fillPage);
    DoubleFill = button("DoubleFill", QStringLiteral("Double Gradient"), fillPage);
    TextureFill = button("TextureFill", QStringLiteral("Texture"), fillPage);
    // A radio group by look: the chosen kind's button shows pressed; a click
    // alone never toggles it.
    for (QPushButton* b : {SolidFill, GradientFill, DoubleFill, TextureFill})
        b->setCheckable(true);
    auto* fillBox = new QVBoxLayout(fillPage);
    auto* solidRow = new QHBoxLayout;
    solidRow->addWidget(SolidFill, 1);
    solidRow->addWidget(TexColor);
    fillBox->addLayout(solidRow);
    fillBox->addWidget(GradientFill);
    fillBox->addWidget(DoubleFill);
    fillBox->addWidget(TextureFill);
    fillBox->addStretch();
    Pages->addTab(fillPage, QStringLiteral("Fill With"));

    // ---- bottom row
    ExportPNG = button("ExportPNG", QStringLiteral("Export as PNG Image"), this);
    UpdatePreview = button("UpdatePreview", QStringLiteral("Update Preview"), this);
    HelpBtn = button("HelpBtn", QStringLiteral("Help"), this);
    OKBtn = button("OKBtn", QStringLiteral("OK"), this);
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"), this);
    // Enter in the text box must not confirm the dialog.
    for (QPushButton* b : {ExportPNG, UpdatePreview, HelpBtn, OKBtn, CancelBtn, FontButton, SolidFill, GradientFill,
                           DoubleFill, TextureFill})
        b->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ExportPNG);
    bottom->addWidget(UpdatePreview);
    bottom->addStretch();
    bottom->addWidget(HelpBtn);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Pages);
    top->addLayout(bottom);

    connect(FontButton, &QPushButton::clicked, this, &TTextBox::FontButtonClick);
    // TexSizeChange does nothing; the size is read from the spin box at render time, and the
    // follow connection below renders it.
    connect(TexSize, &QSpinBox::valueChanged, this, &TTextBox::TexSizeChange);
    connect(TX, &QSpinBox::valueChanged, this, &TTextBox::TXChange);
    // Both place boxes share a handler that reads both values, so a change to either moves the
    // layer to the pair that is shown.
    connect(TY, &QSpinBox::valueChanged, this, &TTextBox::TXChange);
    connect(PosBox, &QComboBox::currentIndexChanged, this, &TTextBox::PosBoxChange);
    connect(BoldFont, &QToolButton::clicked, this, &TTextBox::BoldFontClick);
    connect(ItalicFont, &QToolButton::clicked, this, &TTextBox::ItalicFontClick);
    connect(StrikeFont, &QToolButton::clicked, this, &TTextBox::StrikeFontClick);
    connect(UnderlineFont, &QToolButton::clicked, this, &TTextBox::UnderlineFontClick);
    // The shadow box has no follow connection; ShadowChange renders at once instead.
    connect(Shadow, &QCheckBox::toggled, this, &TTextBox::ShadowChange);
    connect(SolidFill, &QPushButton::clicked, this, &TTextBox::SolidFillClick);
    // Any change of the swatch by the user makes the fill solid and renders immediately.
    connect(TexColor, &ColorButton::colorChanged, this, &TTextBox::TexColorColorChanged);
    connect(GradientFill, &QPushButton::clicked, this, &TTextBox::GradientFillClick);
    connect(DoubleFill, &QPushButton::clicked, this, &TTextBox::DoubleFillClick);
    connect(TextureFill, &QPushButton::clicked, this, &TTextBox::TextureFillClick);
    connect(UpdatePreview, &QPushButton::clicked, this, &TTextBox::UpdatePreviewClick);
    connect(OKBtn, &QPushButton::clicked, this, &TTextBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TTextBox::CancelBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TTextBox::HelpBtnClick);
    connect(ExportPNG, &QPushButton::clicked, this, &TTextBox::ExportPNGClick);

    // The preview follows the controls as they change, once per frame.
    m_followTimer = new QTimer(this);
    m_followTimer->setSingleShot(true);
    // Sixteen milliseconds is about one frame at 60 Hz. Because the timer is single-shot, the
    // first change starts it, and later changes inside that window are absorbed by followChange's
    // isActive check.
    m_followTimer->setInterval(16);
    connect(m_followTimer, &QTimer::timeout, this, [this] {
        // A timeout that arrives after the dialog was hidden renders nothing; showEvent renders
        // again on the next opening.
        if (isVisible())
            UpdatePreviewClick();
    });
    // These connections are made after the handler connections above, so for a spin box or style
    // button the handler first updates the offset or m_state, and only then is the timer armed.
    connect(StringBox, &QLineEdit::textChanged, this, &TTextBox::followChange);
    for (QSpinBox* s : {TexSize, TX, TY, TexAlpha, BlurSize, SX, SY, SAlpha})
        connect(s, &QSpinBox::valueChanged, this, &TTextBox::followChange);
    connect(PosBox, &QComboBox::currentIndexChanged, this, &TTextBox::followChange);
    for (QToolButton* b : {BoldFont, ItalicFont, StrikeFont, UnderlineFont})
        connect(b, &QToolButton::clicked, this, &TTextBox::followChange);
    // TexColor is left out because its own handler already renders at once.
    connect(SColor, &ColorButton::colorChanged, this, &TTextBox::followChange);

    // Start-up: the gradient fill made and rendered, the overlay still hidden.
    installStandardCustomColors();
    // No fill button is pressed at start; m_pressed stays empty until the user or a loaded layer
    // picks a kind.
    pressFill(std::nullopt);
    // The fill picture is built from the default design's gradient at the overlay size, then drawn
    // into the layer before the dialog is first shown.
    MakeGradientFill();
    RenderTextLayer();
    repaint();
}

// ================================================================ state

TextDesign TTextBox::design() const
{
    // Starts from m_state for the fields no control holds (face, alignment, style flags, fill
    // kind, gradients, texture), then overwrites every control-backed field with the live control
    // value, so the result is current even for edits that went through no handler.
    TextDesign d = m_state;
    d.Text = StringBox->text();
    d.TexSize = TexSize->value();
    d.TX = TX->value();
    d.TY = TY->value();
    d.TexAlpha = TexAlpha->value();
    d.Shadow = Shadow->isChecked();
    d.ShadowColor = SColor->pixel();
    d.BlurSize = BlurSize->value();
    d.SX = SX->value();
    d.SY = SY->value();
    d.SAlpha = SAlpha->value();
    d.TexColor = TexColor->pixel();
    return d;
}

void TTextBox::setDesign(const TextDesign& d)
{
    // Stored first so that fields no control shows survive; the control-backed fields are
    // refreshed at the end.
    m_state = d;
    // Blocking keeps the handlers and followChange silent while values are written, so nothing
    // renders and PosBoxChange does not rewrite Align midway. The colour buttons are set silently
    // instead, and setChecked on the style buttons emits no clicked signal.
    const QSignalBlocker blocks[] = {QSignalBlocker(StringBox), QSignalBlocker(TexSize), QSignalBlocker(TX),
                                     QSignalBlocker(TY),        QSignalBlocker(TexAlpha), QSignalBlocker(Shadow),
                                     QSignalBlocker(BlurSize),  QSignalBlocker(SX),       QSignalBlocker(SY),
                                     QSignalBlocker(SAlpha),    QSignalBlocker(PosBox)};
    StringBox->setText(d.Text);
    TexSize->setValue(d.TexSize);
    TX->setValue(d.TX);
    TY->setValue(d.TY);
    TexAlpha->setValue(d.TexAlpha);
    Shadow->setChecked(d.Shadow);
    // ShadowChange is blocked, so the alignment box's enabled state is set here by hand.
    PosBox->setEnabled(!d.Shadow);
    BlurSize->setValue(d.BlurSize);
    SX->setValue(d.SX);
    SY->setValue(d.SY);
    SAlpha->setValue(d.SAlpha);
    // Align reaches only the combo box; m_state.Align already holds it from the copy above.
    PosBox->setCurrentIndex(int(d.Align));
    // Without alpha, and without the reaction of the user's own colour choice.
    SColor->setColorSilently(qcolor(d.ShadowColor));
    TexColor->setColorSilently(qcolor(d.TexColor));
    BoldFont->setChecked(d.Bold);
    ItalicFont->setChecked(d.Italic);
    StrikeFont->setChecked(d.Strike);
    UnderlineFont->setChecked(d.Underline);
    // The spin boxes may have clamped; the state holds what they show.
    m_state = design();
}

QPushButton* TTextBox::fillButton(int kind) const
{
    // pressFill loops k over 0..3 and uses each result without a check, so the four FillKind
    // values must be exactly 0 to 3.
    switch (kind) {
    case int(FillKind::Solid): return SolidFill;
    case int(FillKind::Gradient): return GradientFill;
    case int(FillKind::DoubleGradient): return DoubleFill;
    case int(FillKind::Texture): return TextureFill;
    default: return nullptr;
    }
}

void TTextBox::pressFill(std::optional<int> kind)
{
    // An unknown kind, such as a Fill value from a layer outside 0..3, leaves no button pressed
    // instead of a stale one.
    if (kind && !fillButton(*kind))
        kind.reset();
    m_pressed = kind;
    for (int k = 0; k < 4; ++k)
        fillButton(k)->setChecked(kind == k);
}

void TTextBox::setFill(int kind)
{
    // setFill changes the kind that renders; pressFill alone changes only which button looks
    // pressed.
    m_state.Fill = kind;
    pressFill(kind);
}

void TTextBox::repaint()
{
    // repaintPreview is assigned by the owner after construction; until then, repainting does
    // nothing.
    if (repaintPreview)
        repaintPreview();
}

// ================================================================ operations

void TTextBox::RenderTextLayer() { corvane::RenderTextLayer(design(), TextFillImage, TextOverlay, ShownArea); }

// The gradient picture spans the whole overlay, which is why setCanvas remakes it when the size
// changes.
void TTextBox::MakeGradientFill() { TextFillImage = corvane::MakeGradientFill(design(), TextOverlay.size()); }

void TTextBox::MakeDoubleGradientFill()
{
    // Only the overlay width is passed; the height of the double gradient comes from design().
    TextFillImage = corvane::MakeDoubleGradientFill(design(), TextOverlay.width());
    RenderTextLayer();
    repaint();
}

bool TTextBox::LoadTextureFill()
{
    // A name from a layer's settings is a file in the textures folder and
    // nothing else.
    const QString path = textureFilePath(TexturesFolder, m_state.Texture);
    // This message is shown when the name resolves to no path; when a path exists, the message is
    // handed to LoadTextureAsPng for its own report.
    QString error = QStringLiteral("\"%1\" is not the name of a texture in the Textures folder.").arg(m_state.Texture);
    // An empty path skips reading entirely, so an empty Bitmap signals failure in both cases.
    const Bitmap texture = path.isEmpty() ? Bitmap() : LoadTextureAsPng(path, &error);
    if (texture.isEmpty()) {
        prompts().message(this, QStringLiteral("Error"), error, Prompts::Icon::Error);
        return false;
    }
    // The fill is replaced only on success; on failure, TextFillImage keeps whatever the previous
    // fill built.
    TextFillImage = texture;
    return true;
}

void TTextBox::setCanvas(QSize size, const QRect& shown)
{
    // The early return leaves the overlay picture and ranges untouched when the same size and
    // shown area are handed in again.
    if (size == TextOverlay.size() && shown == ShownArea)
        return;
    ShownArea = shown;
    if (size != TextOverlay.size()) {
        // The new overlay's visibility is taken from the old one, so a resize while the designer
        // is open keeps the text shown.
        const bool visible = TextOverlay.layerVisible(0);
        TextOverlay = makeTextOverlay(size);
        TextOverlay.setLayerVisible(0, visible);
        // The layer starts at the spin boxes' current place. If setRange below clamps a value, the
        // valueChanged it emits reaches TXChange, which moves the layer again. setCanvas renders
        // nothing itself.
        TextOverlay.setLayerOffset(0, QPoint(TX->value(), TY->value()));
        const IntRange x = textXRange(size), y = textYRange(size);
        TX->setRange(x.min, x.max);
        TY->setRange(y.min, y.max);
        // A gradient is as large as the canvas; a texture is repeated as it is.
        if (m_state.Fill == int(FillKind::Gradient) || m_state.Fill == int(FillKind::DoubleGradient))
            TextFillImage = MakeTextFill(design(), size);
    }
}

void TTextBox::LoadTextLayer(const XmlElement* settings, QPoint layerOffset)
{
    // Starts from the current design, so any key the element lacks keeps the designer's value.
    TextDesign d = design();
    if (settings) {
        LoadTextSettings(d, *settings, layerOffset, TextOverlay.size());
    } else {
        // Without settings only the place is taken, clamped to the canvas; for a range starting at
        // 0, an x of -40 becomes 0.
        d.TX = textXRange(TextOverlay.size()).clamp(layerOffset.x());
        d.TY = textYRange(TextOverlay.size()).clamp(layerOffset.y());
    }
    // setDesign writes the controls silently, so the layer offset, fill buttons and fill picture
    // are brought in line by hand below.
    setDesign(d);
    TextOverlay.setLayerOffset(0, QPoint(TX->value(), TY->value()));
    // A kind outside 0..3 leaves every fill button unpressed and reaches the default case.
    pressFill(m_state.Fill);
    switch (m_state.Fill) {
    case int(FillKind::Solid): RenderTextLayer(); break;
    case int(FillKind::Gradient):
        MakeGradientFill();
        RenderTextLayer();
        break;
    case int(FillKind::DoubleGradient):
        MakeDoubleGradientFill(); // renders
        break;
    case int(FillKind::Texture):
        // A texture that cannot be read is reported; the previous fill stands in.
        LoadTextureFill();
        RenderTextLayer();
        break;
    default: break; // nothing is drawn
    }
    repaint();
}

Bitmap TTextBox::flattenedOverlay() const
{
    LayeredBitmap shown = TextOverlay; // shares the picture
    // Visibility is forced only on the copy, so the exported and layer pictures include the text
    // even while the designer is closed; TextOverlay's own flag is untouched.
    shown.setLayerVisible(0, true);
    return FlattenStack(shown);
}

QString TTextBox::fontSiteAddress()
{
    // A QSettings built with no arguments uses the application's organisation and name; the
    // built-in address applies when the key is absent.
    return QSettings().value(QStringLiteral("Web/Fonts"), QStringLiteral("https://www.fontsquirrel.com")).toString();
}

QString TTextBox::helpText()
{
    return QStringLiteral("Don't worry it is really easy to make a fancy text.\n"
                          "1. Type your text in a text field\n"
                          "2. Select a font,font styles,size,color and fill type.\n"
                          "3. Optionally you can select a text shadow effect\n"
                          "4. Press a \"Update Preview\" to see your text.\n"
                          "There is text is limited to a preview box size.\n"
                          "Use a few layers if you want to write long sentences and\n"
                          "huge fonts will get cut. I am working on the solution for this.\n"
                          "Fancy fonts make fancy texts: you can download many of them for free from\n") +
           fontSiteAddress();
}

// ================================================================ handlers

void TTextBox::showEvent(QShowEvent* e)
{
    // The layer is made visible before rendering, so the main preview shows the text as soon as it
    // repaints; CancelBtnClick hides it again.
    TextOverlay.setLayerVisible(0, true);
    // What the controls hold, also when they changed since the last render.
    RenderTextLayer();
    repaint();
    QDialog::showEvent(e);
}

void TTextBox::followChange()
{
    // While a render is pending, further changes add nothing; for example, five keys typed within
    // 16 ms give one render. A hidden dialog never arms the timer.
    if (isVisible() && !m_followTimer->isActive())
        m_followTimer->start();
}

void TTextBox::FontButtonClick()
{
    // The face comes from m_state and the size from the spin box, so the font dialog opens on the
    // current choice.
    QFont initial = designerFont(m_state.FontName, TexSize->value());
    initial.setPointSize(TexSize->value()); // the dialog speaks in sizes; its size is our height in pixels
    const auto f = prompts().chooseFont(this, initial, QStringLiteral("Select Font"));
    if (!f)
        return;
    // Only the face and the size are taken; the style buttons keep the styles.
    m_state.FontName = f->family();
    // The returned font may carry only a pixel size, leaving pointSize at -1. Either number goes
    // into TexSize unchanged, so 36 pt becomes a TexSize of 36, while a result of zero or less
    // keeps the old size.
    const int size = f->pointSize() > 0 ? f->pointSize() : f->pixelSize();
    if (size > 0)
        TexSize->setValue(size);
    RenderTextLayer();
    repaint();
}

void TTextBox::TexSizeChange()
{
    // The size is read from TexSize whenever the text is drawn.
}

// The layer moves without its picture being redrawn; the follow connection does the render.
void TTextBox::TXChange() { TextOverlay.setLayerOffset(0, QPoint(TX->value(), TY->value())); }

void TTextBox::PosBoxChange()
{
    // An index of -1 from an empty combo, or any other index out of range, leaves Align as it was.
    const int i = PosBox->currentIndex();
    if (i >= 0 && i <= 2)
        m_state.Align = TextAlign(i);
}

// Each style handler copies its button's checked state into m_state, where design() reads it; the
// follow connection, made after these, renders.
void TTextBox::BoldFontClick() { m_state.Bold = BoldFont->isChecked(); }
void TTextBox::ItalicFontClick() { m_state.Italic = ItalicFont->isChecked(); }
void TTextBox::StrikeFontClick() { m_state.Strike = StrikeFont->isChecked(); }
void TTextBox::UnderlineFontClick() { m_state.Underline = UnderlineFont->isChecked(); }

void TTextBox::ShadowChange()
{
    // The combo keeps its index while disabled, so turning the shadow off brings back the earlier
    // alignment.
    PosBox->setEnabled(!Shadow->isChecked());
    RenderTextLayer();
    repaint();
}

void TTextBox::SolidFillClick()
{
    // The kind switches before the question, whatever the answer.
    setFill(int(FillKind::Solid));
    installStandardCustomColors();
    // The question starts on the swatch colour; cancelling keeps the solid kind already set but
    // renders nothing.
    const auto c = prompts().chooseColor(this, TexColor->color(), QStringLiteral("Text Color"));
    if (!c)
        return;
    TexColor->setColorSilently(*c);
    RenderTextLayer();
    repaint();
}

void TTextBox::TexColorColorChanged()
{
    // Any swatch change switches the fill to solid, whatever kind was pressed before.
    setFill(int(FillKind::Solid));
    RenderTextLayer();
    repaint();
}

void TTextBox::GradientFillClick()
{
    // The kind switches before the question, whatever the answer.
    setFill(int(FillKind::Gradient));
    // Without a gradient dialog, the kind is still Gradient and the current fill picture stays.
    if (!m_gradBox)
        return;
    const auto s = m_gradBox->ask();
    if (!s)
        return;
    // Only the gradient settings are copied; MakeGradientFill then reads them through design().
    m_state.Gradient = *s;
    MakeGradientFill();
    RenderTextLayer();
    repaint();
}

void TTextBox::DoubleFillClick()
{
    // A checkable button toggles on a click before this handler runs; re-pressing the remembered
    // kind undoes that, so the double kind is chosen only after the dialog answers.
    pressFill(m_pressed); // a click alone changes nothing
    if (!m_doubleG)
        return;
    const auto s = m_doubleG->ask();
    if (!s)
        return;
    // Only a confirmed answer switches the kind. The colours arrive as colour refs and are
    // converted to Pixel, while the positions and direction are stored as plain ints.
    setFill(int(FillKind::DoubleGradient));
    m_state.Percent = s->Percent;
    m_state.GS1 = Pixel::fromColorRef(s->GS1);
    m_state.GE1 = Pixel::fromColorRef(s->GE1);
    m_state.GS2 = Pixel::fromColorRef(s->GS2);
    m_state.GE2 = Pixel::fromColorRef(s->GE2);
    m_state.PPos = int(s->PPos);
    m_state.SPos = int(s->SPos);
    m_state.Direction = int(s->Direction);
    // MakeDoubleGradientFill renders and repaints by itself.
    MakeDoubleGradientFill();
}

void TTextBox::TextureFillClick()
{
    pressFill(m_pressed); // a click alone changes nothing
    const QString file =
        prompts().chooseTexture(this, QStringLiteral("Open a texture"), OpenTexFilter, TexturesFolder);
    // An empty name means the dialog was cancelled; both the kind and the fill stay as they were.
    if (file.isEmpty())
        return;
    // The kind switches before the read is tried, so the Texture button stays pressed even when
    // reading fails.
    setFill(int(FillKind::Texture));
    QString error;
    const Bitmap texture = LoadTextureAsPng(file, &error);
    if (texture.isEmpty()) {
        // The previous fill picture stays and serves as the texture.
        prompts().message(this, QStringLiteral("Error"), error, Prompts::Icon::Error);
        return;
    }
    TextFillImage = texture;
    // The name is recorded only after a successful read, so a failed choice keeps the earlier
    // texture name.
    m_state.Texture = file;
    RenderTextLayer();
    repaint();
}

void TTextBox::UpdatePreviewClick()
{
    m_followTimer->stop(); // rendered now
    RenderTextLayer();
    repaint();
}

void TTextBox::OKBtnClick()
{
    // A pending follow render is dropped because the render below covers it.
    m_followTimer->stop();
    RenderTextLayer();
    repaint();
    // Committed from design() after the final render, so the stored settings match the picture on
    // the overlay.
    CurrentTextSettings = CommitTextSettings(design());
    // The overlay stays visible until the caller hides it.
    done(kModalOk);
}

void TTextBox::CancelBtnClick()
{
    m_followTimer->stop();
    // Cancel hides the text at once, while m_state and the controls keep the edits for the next
    // opening of this reused dialog.
    TextOverlay.setLayerVisible(0, false);
    done(kModalCancel);
}

void TTextBox::HelpBtnClick() { prompts().message(this, QStringLiteral("Help"), helpText()); }

void TTextBox::ExportPNGClick()
{
    // An empty start folder and the suffix png are passed; an empty result means the user
    // cancelled.
    const QString file = prompts().saveFile(this, QStringLiteral("Export as PNG Image"), SaveTextFilter, QString(),
                                            QStringLiteral("png"));
    if (file.isEmpty())
        return;
    QString error;
    // An empty return marks failure, and error then holds the reason shown to the user.
    if (writeExportPicture(flattenedOverlay(), file, &error).isEmpty())
        prompts().message(this, QStringLiteral("Error"), error, Prompts::Icon::Error);
}

} // namespace corvane
