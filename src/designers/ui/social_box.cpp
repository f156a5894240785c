/*
 * Builds a three-tab editor for a social-network button: text, icon and background bar, with a
 * live preview above the tabs. The constructor creates and lays out every control, connects them
 * to the handlers only at the end, then renders once. Most handlers change part of
 * `m_button.settings` or its pictures and go through `RenderSocialPreview`, which copies the
 * controls into the settings, renders and repaints. A few handlers only repaint through
 * `ZoneRedraw`. Pictures are read through `readPicture`, which reports failures, and the pattern
 * thumbnails are built on the first show.
 */
#include "designers/ui/social_box.h"

#include "designers/data_folders.h"
#include "ui/prompts.h"
#include "ui/widgets.h"
#include "imaging/texture.h"
#include "ui/color_button.h"
#include "imaging/ui/grad_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace corvane {

// Filter for the open-file prompt; both custom-picture handlers use it, for the icon
// (`LoadIconBtnClick`) and for the bar (`LoadIconBtn3Click`).
const QString TSocialBox::OpenIconFilter = QStringLiteral(
    "Joint Picture Expert Group (*.jpg *.jpeg *.jpe *.jfif);;"
    "Bitmaps (*.bmp);;"
    "Graphics Interchange Format (*.gif);;"
    "Portable Network Graphic (*.png);;"
    "Portable PixMap (*.pbm *.pgm *.ppm)");
// Filter for saving the button in `ZoneClick`, where "png" is passed as the default suffix.
const QString TSocialBox::SaveDFilter =
    QStringLiteral("Portable Network Graphics (*.png);;Bitmap (*.bmp);;JPEG (*.jpg)");
const QString TSocialBox::HelpText = QStringLiteral(
    "Well it may look confusing,but it's really easy.\n"
    "Step 1. Select Network icon and type your profile name\n"
    "Step 2. Select font and optionally you can use a text shadow\n"
    "Step 3. Select a background type and size\n"
    "Step 4. Press the \"Preview\" button");

namespace {

// Size of each pattern thumbnail. Its tool button is 6 pixels larger each way (106×26), and
// `PatternBox` is sized from it to fit three columns.
constexpr QSize kThumbnail(100, 20);

// Creates a colour button with its start colour set through `setColorSilently`. The colorChanged
// connections are made only at the end of the constructor. With an empty caption the button is a
// 60-pixel swatch.
ColorButton* colorButton(QWidget* parent, const char* name, const QString& caption, const QColor& c)
{
    auto* b = named(new ColorButton(caption, parent), name);
    b->setColorSilently(c);
    if (caption.isEmpty())
        b->setFixedWidth(60);
    return b;
}

// The button's colour as a `Pixel`, in the form `readControls` stores it in the settings.
Pixel opaque(const ColorButton* b) { return b->pixel(); }

// A string from the application's `QSettings` under `key`, or `fallback` when the key has no
// value.
QString setting(const char* key, const char* fallback)
{
    return QSettings().value(QString::fromLatin1(key), QString::fromLatin1(fallback)).toString();
}

} // namespace

// ---------------------------------------------------------------- surface

TSocialZone::TSocialZone(QWidget* parent) : QWidget(parent)
{
    // The object name is fixed here, because the dialog creates the zone directly instead of
    // through `named`.
    setObjectName(QStringLiteral("Zone"));
    // The widget has exactly the button's size, so the picture is drawn at 0,0 with no scaling.
    setFixedSize(SocialButton::kWidth, SocialButton::kHeight);
    // `paintEvent` paints white when there is no picture, so Qt is told not to erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click to save the button as a picture"));
}

void TSocialZone::setPicture(const Bitmap& picture)
{
    m_picture = picture;
    update();
}

void TSocialZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Before any picture has been set, the preview is plain white.
    if (m_picture.isEmpty())
        p.fillRect(rect(), Qt::white);
    else
        p.drawImage(0, 0, m_picture.image());
}

void TSocialZone::mouseReleaseEvent(QMouseEvent* e)
{
    // A click counts only when the left button is released inside the widget. A press that is
    // dragged out and released elsewhere emits nothing.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

// ---------------------------------------------------------------- dialog

QString TSocialBox::fontsAddress() { return setting("Web/Fonts", "https://www.dafont.com/"); }
QString TSocialBox::artCommunityAddress() { return setting("Web/ArtCommunity", "https://www.deviantart.com/"); }
QString TSocialBox::iconSearchAddress() { return setting("Web/IconSearch", "https://www.iconfinder.com/"); }

// `DataFolder` is declared in the class before `m_button`, so it is already set when `startIcon`
// reads the icons folder from it. Reordering those declarations would make `startIcon` read an
// empty string.
TSocialBox::TSocialBox(TGradBox* gradBox, QWidget* parent, const QString& dataFolder)
    : QDialog(parent)
    , DataFolder(dataFolder.isEmpty() ? corvane::dataFolder() : dataFolder)
    , m_gradBox(gradBox)
    , m_button(startIcon(iconsFolder(DataFolder)))
{
    setObjectName(QStringLiteral("TSocialBox"));
    setWindowTitle(QStringLiteral("Social Network Link Designer"));
    setModal(true);
    installStandardCustomColors();

    // ---- preview and the button row
    PreviewBtn = named(new QPushButton(QStringLiteral("Preview"), this), "PreviewBtn");
    HelpBtn = named(new QPushButton(QStringLiteral("Help"), this), "HelpBtn");
    ColorButton1 = colorButton(this, "ColorButton1", QStringLiteral("Preview Background"), Qt::white);
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    OKBtn->setDefault(true);
    auto* previewLabel = new QLabel(QStringLiteral("Preview"), this);
    ZoneBox = named(new QScrollArea(this), "ZoneBox");
    Zone = new TSocialZone(ZoneBox);
    ZoneBox->setWidget(Zone);
    // The scroll area is 4 pixels larger than the button each way, so the fixed-size zone fits
    // without scroll bars.
    ZoneBox->setMinimumSize(SocialButton::kWidth + 4, SocialButton::kHeight + 4);
    ZoneBox->setAlignment(Qt::AlignCenter);

    PageControl1 = named(new QTabWidget(this), "PageControl1");

    // ---- "Text"
    auto* textPage = new QWidget(PageControl1);
    Link = named(new QLineEdit(QStringLiteral("Test"), textPage), "Link");
    TextSize = spin("TextSize", 4, 500, 18, textPage);
    TextColor = colorButton(textPage, "TextColor", QString(), Qt::white);
    FontBtn = named(new QPushButton(QStringLiteral("Choose Font"), textPage), "FontBtn");
    TX = spin("TX", -200, 1000, 0, textPage);
    TY = spin("TY", -200, 1000, 0, textPage);
    TextPos = named(new QComboBox(textPage), "TextPos");
    TextPos->addItems({QStringLiteral("Align Left"), QStringLiteral("Align Center"), QStringLiteral("Align Right")});
    // Centre alignment is chosen but disabled. `ShadowChange` enables it only while Shadow is
    // unchecked, and Shadow starts checked, so the two controls agree from the start.
    TextPos->setCurrentIndex(1);
    TextPos->setEnabled(false);
    Shadow = named(new QCheckBox(QStringLiteral("Text Shadow"), textPage), "Shadow");
    Shadow->setChecked(true);
    SColor = colorButton(textPage, "SColor", QString(), Qt::black);
    // The blur and shadow offsets accept negative values down to -200. The spin boxes are the only
    // limit applied to them before `readControls` stores them.
    BlurSize = spin("BlurSize", -200, 1000, 5, textPage);
    SX = spin("SX", -200, 1000, 3, textPage);
    SY = spin("SY", -200, 1000, 5, textPage);
    FontBtn1 = named(new QPushButton(QStringLiteral("Download More Fonts"), textPage), "FontBtn1");
    auto* hint = new QLabel(QStringLiteral("Hint: Use \"Insert Text\" function for more fancy text."), textPage);
    {
        auto* g = new QGridLayout(textPage);
        g->addWidget(new QLabel(QStringLiteral("Profile Link:"), textPage), 0, 0);
        g->addWidget(Link, 0, 1, 1, 4);
        g->addWidget(new QLabel(QStringLiteral("Size:"), textPage), 1, 0);
        g->addWidget(TextSize, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Color:"), textPage), 1, 2);
        g->addWidget(TextColor, 1, 3);
        g->addWidget(FontBtn, 2, 1);
        g->addWidget(FontBtn1, 2, 3);
        g->addWidget(new QLabel(QStringLiteral("Position:"), textPage), 3, 0);
        auto* pos = new QHBoxLayout;
        pos->addWidget(new QLabel(QStringLiteral("X"), textPage));
        pos->addWidget(TX);
        pos->addWidget(new QLabel(QStringLiteral("Y"), textPage));
        pos->addWidget(TY);
        pos->addWidget(TextPos);
        g->addLayout(pos, 3, 1, 1, 3);
        g->addWidget(Shadow, 4, 0);
        g->addWidget(new QLabel(QStringLiteral("Color:"), textPage), 4, 2);
        g->addWidget(SColor, 4, 3);
        g->addWidget(new QLabel(QStringLiteral("Blur Size:"), textPage), 5, 0);
        g->addWidget(BlurSize, 5, 1);
        g->addWidget(new QLabel(QStringLiteral("Shadow Position:"), textPage), 6, 0);
        auto* spos = new QHBoxLayout;
        spos->addWidget(new QLabel(QStringLiteral("X"), textPage));
        spos->addWidget(SX);
        spos->addWidget(new QLabel(QStringLiteral("Y"), textPage));
        spos->addWidget(SY);
        spos->addStretch();
        g->addLayout(spos, 6, 1, 1, 3);
        g->addWidget(hint, 7, 0, 1, 4);
        g->setRowStretch(8, 1);
        g->setColumnStretch(4, 1);
    }
    PageControl1->addTab(textPage, QStringLiteral("Text"));

    // ---- "Icon"
    auto* iconPage = new QWidget(PageControl1);
    SocIcons = named(new QComboBox(iconPage), "SocIcons");
    for (const SocialIcon& icon : socialIcons()) {
        // An entry with no file gets an empty icon in the combo box; `SocIconsChange` treats
        // `kNoIconIndex` separately.
        const QString file = icon.file.isEmpty() ? QString() : QDir(iconsFolder(DataFolder)).filePath(icon.file);
        SocIcons->addItem(file.isEmpty() ? QIcon() : QIcon(file), icon.caption);
    }
    // Index 0 is selected before currentIndexChanged is connected, so `SocIconsChange` does not
    // run during construction. The start icon already comes from `startIcon`.
    SocIcons->setCurrentIndex(0);
    LoadIconBtn = named(new QPushButton(QStringLiteral("Custom"), iconPage), "LoadIconBtn");
    IX = spin("IX", -200, 1000, 220, iconPage);
    IY = spin("IY", -200, 1000, 35, iconPage);
    LoadIconBtn1 = named(new QPushButton(QStringLiteral("DeviantArt"), iconPage), "LoadIconBtn1");
    LoadIconBtn2 = named(new QPushButton(QStringLiteral("Iconfinder"), iconPage), "LoadIconBtn2");
    {
        auto* g = new QGridLayout(iconPage);
        g->addWidget(new QLabel(QStringLiteral("Network Icon"), iconPage), 0, 0);
        g->addWidget(SocIcons, 0, 1);
        g->addWidget(LoadIconBtn, 0, 2);
        g->addWidget(new QLabel(QStringLiteral("Position:"), iconPage), 1, 0);
        auto* pos = new QHBoxLayout;
        pos->addWidget(new QLabel(QStringLiteral("X"), iconPage));
        pos->addWidget(IX);
        pos->addWidget(new QLabel(QStringLiteral("Y"), iconPage));
        pos->addWidget(IY);
        pos->addStretch();
        g->addLayout(pos, 1, 1, 1, 2);
        g->addWidget(new QLabel(QStringLiteral("Need more icons?"), iconPage), 2, 0);
        g->addWidget(LoadIconBtn1, 2, 1);
        g->addWidget(LoadIconBtn2, 2, 2);
        g->setRowStretch(3, 1);
        g->setColumnStretch(3, 1);
    }
    PageControl1->addTab(iconPage, QStringLiteral("Icon"));

    // ---- "Background Bar"
    auto* barPage = new QWidget(PageControl1);
    SolidFill = named(new QPushButton(QStringLiteral("Solid Color"), barPage), "SolidFill");
    GradientBtn = named(new QPushButton(QStringLiteral("Gradient"), barPage), "GradientBtn");
    NoFillBtn = named(new QPushButton(QStringLiteral("None"), barPage), "NoFillBtn");
    BOpacity = spin("BOpacity", 0, 255, 255, barPage);
    BX = spin("BX", 0, 1000, 170, barPage);
    BY = spin("BY", -200, 1000, 33, barPage);
    BBSize = spin("BBSize", 0, 500, 2, barPage);
    BBColor = colorButton(barPage, "BBColor", QString(), QColor(4, 175, 255));
    BBW = spin("BBW", 0, 1000, 220, barPage);
    BBH = spin("BBH", 0, 1000, 38, barPage);
    BRound = spin("BRound", 5, 200, 15, barPage);
    LoadIconBtn3 = named(new QPushButton(QStringLiteral("Custom"), barPage), "LoadIconBtn3");
    PatternBox = named(new QScrollArea(barPage), "PatternBox");
    auto* patterns = new QWidget(PatternBox);
    auto* patternGrid = new QGridLayout(patterns);
    patternGrid->setSpacing(4);
    // One tool button per entry of `Images` (31), laid out three per row: button i goes to row
    // i/3, column i%3, e.g. i = 7 lands at row 2, column 1. The tooltip is the pattern file name
    // minus its last four characters. The lambda captures i, so each button passes its own index
    // to `ImageClick`.
    for (int i = 0; i < int(Images.size()); ++i) {
        auto* b = new QToolButton(patterns);
        b->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        b->setFixedSize(kThumbnail + QSize(6, 6));
        b->setIconSize(kThumbnail);
        b->setAutoRaise(true);
        b->setToolTip(barPatternFiles().at(i).chopped(4));
        connect(b, &QToolButton::clicked, this, [this, i] { ImageClick(i); });
        Images[size_t(i)] = b;
        patternGrid->addWidget(b, i / 3, i % 3);
    }
    PatternBox->setWidget(patterns);
    // Three thumbnails with 10 pixels each for spacing, plus 40 for the frame and the vertical
    // scroll bar: 3 × 110 + 40 = 370. The horizontal bar is turned off, so only vertical scrolling
    // is offered.
    PatternBox->setMinimumWidth(3 * (kThumbnail.width() + 10) + 40);
    PatternBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        auto* g = new QGridLayout(barPage);
        auto* fills = new QHBoxLayout;
        fills->addWidget(SolidFill);
        fills->addWidget(GradientBtn);
        fills->addWidget(NoFillBtn);
        g->addLayout(fills, 0, 0, 1, 4);
        g->addWidget(new QLabel(QStringLiteral("Opacity:"), barPage), 1, 0);
        g->addWidget(BOpacity, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Background Position:"), barPage), 2, 0);
        auto* pos = new QHBoxLayout;
        pos->addWidget(new QLabel(QStringLiteral("X"), barPage));
        pos->addWidget(BX);
        pos->addWidget(new QLabel(QStringLiteral("Y"), barPage));
        pos->addWidget(BY);
        g->addLayout(pos, 2, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Size:"), barPage), 3, 0);
        g->addWidget(BBSize, 3, 1);
        g->addWidget(new QLabel(QStringLiteral("Color:"), barPage), 3, 2);
        g->addWidget(BBColor, 3, 3);
        g->addWidget(new QLabel(QStringLiteral("Width:"), barPage), 4, 0);
        g->addWidget(BBW, 4, 1);
        g->addWidget(new QLabel(QStringLiteral("Height:"), barPage), 4, 2);
        g->addWidget(BBH, 4, 3);
        g->addWidget(new QLabel(QStringLiteral("Round:"), barPage), 5, 0);
        g->addWidget(BRound, 5, 1);
        auto* right = new QVBoxLayout;
        right->addWidget(new QLabel(QStringLiteral("Background Bar Paterns:"), barPage));
        right->addWidget(PatternBox, 1);
        right->addWidget(LoadIconBtn3, 0, Qt::AlignLeft);
        // The pattern column sits at column 4 and spans rows 0 to 6, next to all the bar controls.
        g->addLayout(right, 0, 4, 7, 1);
        g->setRowStretch(6, 1);
    }
    PageControl1->addTab(barPage, QStringLiteral("Background Bar"));
    PageControl1->setCurrentIndex(0);

    auto* top = new QHBoxLayout;
    top->addWidget(PreviewBtn);
    top->addWidget(HelpBtn);
    top->addWidget(ColorButton1);
    top->addStretch();
    top->addWidget(OKBtn);
    top->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(previewLabel);
    layout->addWidget(ZoneBox);
    // The tab widget takes all extra height; the preview keeps its minimum size.
    layout->addWidget(PageControl1, 1);

    // ---- handlers
    connect(PreviewBtn, &QPushButton::clicked, this, &TSocialBox::PreviewBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TSocialBox::HelpBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TSocialBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSocialBox::CancelBtnClick);
    connect(Zone, &TSocialZone::clicked, this, &TSocialBox::ZoneClick);
    // Both coordinates of the text position trigger a full render.
    for (QSpinBox* s : {TX, TY})
        connect(s, &QSpinBox::valueChanged, this, &TSocialBox::TXChange);
    for (QSpinBox* s : {IX, IY})
        connect(s, &QSpinBox::valueChanged, this, &TSocialBox::IXChange);
    connect(TextPos, &QComboBox::currentIndexChanged, this, &TSocialBox::TextPosChange);
    connect(Shadow, &QCheckBox::toggled, this, &TSocialBox::ShadowChange);
    connect(FontBtn, &QPushButton::clicked, this, &TSocialBox::FontBtnClick);
    for (ColorButton* b : {TextColor, SColor, ColorButton1})
        connect(b, &ColorButton::colorChanged, this, &TSocialBox::ColorChange);
    connect(SocIcons, &QComboBox::currentIndexChanged, this, &TSocialBox::SocIconsChange);
    connect(LoadIconBtn, &QPushButton::clicked, this, &TSocialBox::LoadIconBtnClick);
    connect(SolidFill, &QPushButton::clicked, this, &TSocialBox::SolidFillClick);
    connect(GradientBtn, &QPushButton::clicked, this, &TSocialBox::GradientBtnClick);
    connect(NoFillBtn, &QPushButton::clicked, this, &TSocialBox::NoFillBtnClick);
    connect(LoadIconBtn3, &QPushButton::clicked, this, &TSocialBox::LoadIconBtn3Click);
    connect(FontBtn1, &QPushButton::clicked, this, &TSocialBox::FontBtn1Click);
    connect(LoadIconBtn1, &QPushButton::clicked, this, &TSocialBox::LoadIconBtn1Click);
    connect(LoadIconBtn2, &QPushButton::clicked, this, &TSocialBox::LoadIconBtn2Click);

    // Renders once after every connection exists, so the preview is filled before the first show.
    RenderSocialPreview();
}

// ---------------------------------------------------------------- operations

void TSocialBox::readControls()
{
    // Copies only the values that live in controls. Font, alignment, bar fill, bar colour and the
    // pictures are kept in the settings by their own handlers, so they are not overwritten here.
    SocialButtonSettings& s = m_button.settings;
    s.text = Link->text();
    s.textSize = TextSize->value();
    s.textColor = opaque(TextColor);
    s.textPos = QPoint(TX->value(), TY->value());
    s.shadow = Shadow->isChecked();
    s.shadowColor = opaque(SColor);
    s.blurSize = BlurSize->value();
    s.shadowOffset = QPoint(SX->value(), SY->value());
    s.iconPos = QPoint(IX->value(), IY->value());
    s.opacity = BOpacity->value();
    s.barPos = QPoint(BX->value(), BY->value());
    s.border = BBSize->value();
    s.borderColor = opaque(BBColor);
    s.barSize = QSize(BBW->value(), BBH->value());
    s.round = BRound->value();
}

void TSocialBox::RenderSocialPreview()
{
    // Each render starts from the controls, so changes that only repainted (colours, font) are
    // picked up here.
    readControls();
    m_button.RenderSocialPreview();
    ZoneRedraw();
}

void TSocialBox::DrawBar()
{
    readControls();
    m_button.DrawBar();
    ZoneRedraw();
}

// Builds the gradient bar picture without repainting; `GradientBtnClick` renders afterwards.
void TSocialBox::MakeBarGradient()
{
    readControls();
    m_button.MakeBarGradient();
}

void TSocialBox::ZoneRedraw()
{
    // Draws the layer stack over the preview-background colour from `ColorButton1`. It reads no
    // other control, so values still only in controls do not show until the next render.
    Zone->setPicture(m_button.paintPreview(ColorButton1->pixel()));
}

void TSocialBox::makeThumbnails()
{
    // The flag makes this run once per dialog, even if the dialog is shown many times.
    if (m_thumbnailsMade)
        return;
    m_thumbnailsMade = true;
    const QDir folder(backBarsFolder(DataFolder));
    for (int i = 0; i < int(Images.size()); ++i) {
        // A piece of the bar as the pattern fills it, at the pattern's own scale.
        const Bitmap pattern = Bitmap::load(folder.filePath(barPatternFiles().at(i)));
        if (pattern.isEmpty())
            continue; // the click reports the missing file
        // Each thumbnail is 100×20, filled by tiling the pattern at its own scale.
        const Bitmap thumbnail = TiledBitmap(pattern, kThumbnail.width(), kThumbnail.height());
        Images[size_t(i)]->setIcon(QIcon(QPixmap::fromImage(thumbnail.image())));
    }
}

void TSocialBox::showEvent(QShowEvent* e)
{
    // Thumbnails are built before the base class shows the window, so on the first show the
    // pattern buttons already have their icons.
    makeThumbnails();
    QDialog::showEvent(e);
}

void TSocialBox::showError(const QString& text)
{
    prompts().message(this, QStringLiteral("Error"), text, Prompts::Icon::Error);
}

Bitmap TSocialBox::readPicture(const QString& path)
{
    QString error;
    Bitmap b = Bitmap::load(path, &error);
    // When the loader gives no message, a generic one naming the path is shown instead. Either way
    // the caller gets an empty bitmap.
    if (b.isEmpty())
        showError(error.isEmpty() ? QStringLiteral("Cannot read the picture \"%1\".").arg(path) : error);
    return b;
}

// ---------------------------------------------------------------- handlers

void TSocialBox::PreviewBtnClick() { RenderSocialPreview(); }

void TSocialBox::TXChange() { RenderSocialPreview(); }

// Only the icon moves. The settings take the new position and `placeIcon` is called without
// `readControls` or a full render.
void TSocialBox::IXChange()
{
    m_button.settings.iconPos = QPoint(IX->value(), IY->value());
    m_button.placeIcon();
    ZoneRedraw();
}

void TSocialBox::TextPosChange()
{
    // Only indexes 0–2 map onto `TextAlign`; −1 (no selection) leaves the alignment unchanged.
    const int i = TextPos->currentIndex();
    if (i >= 0 && i < 3)
        m_button.settings.align = TextAlign(i);
    ZoneRedraw(); // the label is drawn again on the next rendering
}

// Only toggles whether alignment can be chosen; nothing is rendered.
void TSocialBox::ShadowChange() { TextPos->setEnabled(!Shadow->isChecked()); }

void TSocialBox::FontBtnClick()
{
    // Qt's font dialog has no colour: the text colour stays on its button.
    SocialButtonSettings& s = m_button.settings;
    // Starts the font dialog from the stored face and styles at the size in `TextSize`.
    QFont start = designerFont(s.fontFace, TextSize->value(), s.bold, s.italic, s.underline, s.strikeOut);
    start.setPointSize(TextSize->value());
    const auto picked = prompts().chooseFont(this, start, QStringLiteral("Choose Font"));
    if (!picked)
        return;
    // `pointSize()` is −1 for a font set in pixels, so the pixel size is used then, e.g. 24 px
    // gives 24. `TextSize` limits the value to 4–500, and it has no change handler, so nothing
    // renders from this call.
    const int size = picked->pointSize() > 0 ? picked->pointSize() : picked->pixelSize();
    if (size > 0)
        TextSize->setValue(size);
    // The face and styles go into the settings directly; like the alignment, they appear in the
    // label at the next render.
    s.fontFace = picked->family();
    s.bold = picked->bold();
    s.italic = picked->italic();
    s.underline = picked->underline();
    s.strikeOut = picked->strikeOut();
    ZoneRedraw();
}

// Repaints only. The preview background takes effect at once, while text and shadow colours reach
// the settings at the next `readControls`.
void TSocialBox::ColorChange() { ZoneRedraw(); }

void TSocialBox::SocIconsChange()
{
    const int i = SocIcons->currentIndex();
    // Ignores no selection (−1) or an index beyond the icon table.
    if (i < 0 || i >= int(socialIcons().size()))
        return;
    if (i == kNoIconIndex) {
        m_button.clearIcon();
    } else {
        const Bitmap icon = readPicture(QDir(iconsFolder(DataFolder)).filePath(socialIcons()[size_t(i)].file));
        // If the icon file cannot be read, the error is shown and the current icon stays.
        if (icon.isEmpty())
            return;
        m_button.setIcon(icon);
    }
    ZoneRedraw();
}

void TSocialBox::LoadIconBtnClick()
{
    const QString file = prompts().openFile(this, QStringLiteral("Open image from file..."), OpenIconFilter);
    // An empty name means the prompt was cancelled.
    if (file.isEmpty())
        return;
    const Bitmap icon = readPicture(file);
    if (icon.isEmpty())
        return;
    m_button.setIcon(icon);
    RenderSocialPreview();
}

void TSocialBox::SolidFillClick()
{
    // The standard custom colours are installed again before the colour prompt.
    installStandardCustomColors();
    const Pixel now = m_button.settings.barColor;
    const auto c = prompts().chooseColor(this, QColor(now.r, now.g, now.b), QStringLiteral("Color"));
    if (!c)
        return;
    // Only red, green and blue are taken from the chosen colour; the bar's transparency comes from
    // the opacity setting.
    m_button.settings.barColor = Pixel(uint8_t(c->red()), uint8_t(c->green()), uint8_t(c->blue()));
    m_button.settings.barFill = BarFill::Solid;
    // Rebuilds the bar in the new colour, then runs a full render; each step reads the controls
    // first.
    DrawBar();
    RenderSocialPreview();
}

void TSocialBox::GradientBtnClick()
{
    // The fill becomes Picture even when no gradient dialog exists or it is cancelled; the current
    // `BarImage` is kept in that case.
    m_button.settings.barFill = BarFill::Picture;
    if (!m_gradBox)
        return;
    const auto g = m_gradBox->ask();
    if (!g)
        return;
    m_button.barGradient = *g;
    MakeBarGradient();
    // The gradient takes the bar's opacity as its own alpha.
    const uint8_t alpha = uint8_t(std::clamp(BOpacity->value(), 0, 255));
    Bitmap& image = m_button.BarImage;
    for (int y = 0; y < image.height(); ++y) {
        Pixel* p = image.row(y);
        for (int x = 0; x < image.width(); ++x)
            p[x].a = alpha;
    }
    RenderSocialPreview();
}

void TSocialBox::NoFillBtnClick()
{
    m_button.settings.barFill = BarFill::None;
    RenderSocialPreview();
}

void TSocialBox::ImageClick(int index)
{
    // Ignores an index outside the pattern file list.
    if (index < 0 || index >= barPatternFiles().size())
        return;
    const Bitmap pattern = readPicture(QDir(backBarsFolder(DataFolder)).filePath(barPatternFiles().at(index)));
    if (pattern.isEmpty())
        return;
    // The chosen pattern replaces the bar picture and switches the fill to Picture; a file that
    // cannot be read changes nothing.
    m_button.BarImage = pattern;
    m_button.settings.barFill = BarFill::Picture;
    RenderSocialPreview();
}

void TSocialBox::LoadIconBtn3Click()
{
    const QString file = prompts().openFile(this, QStringLiteral("Open image from file..."), OpenIconFilter);
    if (file.isEmpty())
        return;
    // The fill becomes Picture before the file is read, so a file that cannot be read still leaves
    // Picture with the previous `BarImage`.
    m_button.settings.barFill = BarFill::Picture;
    const Bitmap picture = readPicture(file);
    if (picture.isEmpty())
        return;
    m_button.BarImage = picture;
    RenderSocialPreview();
}

void TSocialBox::ZoneClick()
{
    const QString file =
        prompts().saveFile(this, QStringLiteral("Save the button as a picture"), SaveDFilter, QString(), QStringLiteral("png"));
    if (file.isEmpty())
        return;
    QString error;
    // The wait cursor covers only the save and is restored before any error box appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Saves the flattened layers over transparency, not the zone's picture with the preview
    // background colour.
    const bool saved = picture().save(file, &error);
    QApplication::restoreOverrideCursor();
    if (!saved)
        showError(error);
}

void TSocialBox::HelpBtnClick()
{
    prompts().message(this, QStringLiteral("Help"), HelpText, Prompts::Icon::Information);
}

// Each link opens the address from the settings, or its default.
void TSocialBox::FontBtn1Click() { openWebAddress(this, fontsAddress()); }
void TSocialBox::LoadIconBtn1Click() { openWebAddress(this, artCommunityAddress()); }
void TSocialBox::LoadIconBtn2Click() { openWebAddress(this, iconSearchAddress()); }

// The dialog ends with `kModalOk`; the caller then takes the button picture through `picture()`.
void TSocialBox::OKBtnClick() { done(kModalOk); }
void TSocialBox::CancelBtnClick() { done(kModalCancel); }

} // namespace corvane
