/*
 * Builds the new-template dialog, which owns one working Bitmap, m_work, and a scaled preview of
 * it. Each fill button opens its own chooser: the colour prompt, the shared gradient dialog, the
 * shared double-gradient dialog or a texture file. Only when the chooser succeeds does it render
 * into m_work, mark that button pressed through press and refresh the preview. A cancelled chooser
 * leaves the picture and the pressed state as they were. The last fill's inputs stay in BGColor,
 * Gradient, Double and m_texture, so refill can redo that fill when setLayout changes the size.
 */
#include "imaging/ui/new_box.h"

#include <algorithm>

#include "ui/prompts.h"
#include "ui/widgets.h"
#include "imaging/texture.h"
#include "ui/color_button.h"
#include "imaging/ui/doubleg_box.h"
#include "imaging/ui/grad_form.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QGridLayout>
#include <QSettings>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

const QString TNewBox::OpenTexFilter = QStringLiteral(
    "Corvane Textures (*.cvx);;"
    "All Supported Graphic Formats (*.bmp *.pbm *.pgm *.ppm *.jpg *.jpeg *.jpe *.jfif *.png *.gif);;"
    "Bitmaps (*.bmp);;"
    "Portable PixMap (*.pbm *.pgm *.ppm);;"
    "Joint Picture Expert Group (*.jpg *.jpeg *.jpe *.jfif);;"
    "Graphics Interchange Format (*.gif);;"
    "Portable Network Graphic (*.png)");

TNewBox::TNewBox(TGradBox* gradBox, TDoubleG* doubleG, QWidget* parent)
    : QDialog(parent)
    , m_gradBox(gradBox)
    , m_doubleG(doubleG)
    , m_work(kWorkWidth, kWorkHeight, Pixel(255, 255, 255))
{
    setObjectName(QStringLiteral("TNewBox"));
    setWindowTitle(QStringLiteral("Create a new template..."));
    setModal(true);
    resize(330, 257); // wide enough for the whole title

    LayoutLabel = new QLabel(QStringLiteral("Layout:"), this);
    LayoutLabel->setObjectName(QStringLiteral("LayoutLabel"));
    LayoutBox = new QComboBox(this);
    LayoutBox->setObjectName(QStringLiteral("LayoutBox"));
    for (const ProfileLayout* l : profileLayouts())
        LayoutBox->addItem(l->displayName(), l->idName());
    // The layout choice stays hidden until offerLayout(true).
    LayoutLabel->hide();
    LayoutBox->hide();
    Label5 = new QLabel(QStringLiteral("Fill With:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    BGColor = new ColorButton(QString(), this);
    BGColor->setObjectName(QStringLiteral("BGColor"));
    BGColor->setColorSilently(Qt::white);
    BGColor->setFixedWidth(48);
    SolidFill = button("SolidFill", QStringLiteral("Solid Color"), this);
    GradientFill = button("GradientFill", QStringLiteral("Gradient"), this);
    DoubleFill = button("DoubleFill", QStringLiteral("Double Gradient"), this);
    TextureFill = button("TextureFill", QStringLiteral("Texture"), this);
    for (QPushButton* b : {SolidFill, GradientFill, DoubleFill, TextureFill}) {
        b->setToolTip(QStringLiteral("Repaint the preview window"));
        // Shown pressed after a successful fill; the click itself never toggles it.
        b->setCheckable(true);
    }
    Preview = new BitmapSurface(QStringLiteral("Preview"), QSize(208, 120), this);
    OKBtn = button("OKBtn", QStringLiteral("OK"), this);
    OKBtn->setDefault(true);
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"), this);

    auto* solid = new QHBoxLayout;
    solid->addWidget(SolidFill, 1);
    solid->addWidget(BGColor);
    auto* layoutRow = new QHBoxLayout;
    layoutRow->addWidget(LayoutLabel);
    layoutRow->addWidget(LayoutBox, 1);
    auto* fills = new QVBoxLayout;
    fills->addLayout(layoutRow);
    fills->addWidget(Label5);
    fills->addLayout(solid);
    fills->addWidget(GradientFill);
    fills->addWidget(DoubleFill);
    fills->addWidget(TextureFill);
    fills->addWidget(Preview, 0, Qt::AlignHCenter);
    fills->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fills);
    layout->addLayout(buttons);

    connect(SolidFill, &QPushButton::clicked, this, &TNewBox::SolidFillClick);
    connect(BGColor, &ColorButton::colorChanged, this, &TNewBox::BGColorClick);
    connect(GradientFill, &QPushButton::clicked, this, &TNewBox::GradientFillClick);
    connect(DoubleFill, &QPushButton::clicked, this, &TNewBox::DoubleFillClick);
    connect(TextureFill, &QPushButton::clicked, this, &TNewBox::TextureFillClick);
    connect(OKBtn, &QPushButton::clicked, this, &TNewBox::OKBtnClick);
    // Maps the row back into profileLayouts(). -1 and out-of-range rows are ignored.
    connect(LayoutBox, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < int(profileLayouts().size()))
            setLayout(*profileLayouts()[size_t(i)]);
    });
    connect(CancelBtn, &QPushButton::clicked, this, &TNewBox::CancelBtnClick);

    installStandardCustomColors();
    // Starts with no fill button checked and a preview of the white image.
    press(std::nullopt);
    refreshPreview();
}

const ProfileLayout& TNewBox::rememberedLayout()
{
    // A missing or unknown stored id falls back to the classic layout.
    const ProfileLayout* l = findProfileLayout(QSettings().value(QStringLiteral("New/Layout")).toString());
    return l ? *l : kTwitterLayout;
}

void TNewBox::rememberLayout(const ProfileLayout& layout)
{
    QSettings().setValue(QStringLiteral("New/Layout"), layout.idName());
}

void TNewBox::offerLayout(bool on)
{
    LayoutLabel->setVisible(on);
    LayoutBox->setVisible(on);
    // setLayout refills only when the remembered layout differs from the current one.
    if (on)
        setLayout(rememberedLayout());
}

void TNewBox::setLayout(const ProfileLayout& layout)
{
    const auto all = profileLayouts();
    const auto at = std::find(all.begin(), all.end(), &layout);
    // The combo box is only moved when the layout is in the list and not already selected. The
    // blocker keeps its handler from calling setLayout again.
    if (at != all.end() && LayoutBox->currentIndex() != int(at - all.begin())) {
        const QSignalBlocker block(LayoutBox);
        LayoutBox->setCurrentIndex(int(at - all.begin()));
    }
    // Setting the current layout again does not rebuild the picture.
    if (m_layout == &layout)
        return;
    m_layout = &layout;
    refill();
}

QSize TNewBox::workSize() const
{
    // Only the classic layout uses the fixed kWorkHeight. Every other layout works at its cover
    // size.
    return m_layout == &kTwitterLayout ? QSize(kWorkWidth, kWorkHeight) : m_layout->coverSize;
}

QSize TNewBox::gradientSize() const
{
    // For the classic layout a gradient uses the cover height, so it is shorter than the other
    // fills' kWorkHeight.
    return m_layout == &kTwitterLayout ? QSize(kWorkWidth, kGradientHeight) : m_layout->coverSize;
}

void TNewBox::refill()
{
    const QSize work = workSize();
    // A gradient replaces m_work at gradient size. Every other fill starts from white at work
    // size.
    if (m_pressed == FillKind::Gradient) {
        m_work = RenderGradient(gradientSize().width(), gradientSize().height(), Gradient);
    } else {
        // With no fill pressed, or no texture loaded yet, the picture stays white.
        m_work = Bitmap(work.width(), work.height(), Pixel(255, 255, 255));
        if (m_pressed == FillKind::Solid)
            m_work.fill(BGColor->pixel());
        else if (m_pressed == FillKind::DoubleGradient)
            RenderDoubleGradient(m_work, m_work.rect(), Double);
        else if (m_pressed == FillKind::Texture && !m_texture.isEmpty())
            TileFill(m_work, m_texture);
    }
    refreshPreview();
}

void TNewBox::refreshPreview()
{
    // Scaled to the preview's width; the height shows whether the picture is
    // 300 or 260 rows high.
    const QSize box = Preview->size();
    // For example, 520 x 300 into the 208 x 120 preview scales by 0.4 to 208 x 120. A 260-row
    // picture becomes 208 x 104.
    const Bitmap small(m_work.image().scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Copying a rect larger than the image pads it to the full preview size.
    Preview->setPicture(small.copy(QRect(QPoint(0, 0), box))); // transparent below the picture
}

QPushButton* TNewBox::fillButton(FillKind kind) const
{
    switch (kind) {
    case FillKind::Solid: return SolidFill;
    case FillKind::Gradient: return GradientFill;
    case FillKind::DoubleGradient: return DoubleFill;
    case FillKind::Texture: return TextureFill;
    }
    // Not reached for any of the four FillKind values.
    return nullptr;
}

void TNewBox::press(std::optional<FillKind> kind)
{
    m_pressed = kind;
    // Leaves exactly the button of `kind` checked, or none for nullopt.
    for (FillKind k : {FillKind::Solid, FillKind::Gradient, FillKind::DoubleGradient, FillKind::Texture})
        fillButton(k)->setChecked(kind == k);
}

void TNewBox::SolidFillClick()
{
    // Clicking a checkable button toggles it, so the old checks are put back before the chooser
    // opens.
    press(m_pressed); // a click alone changes nothing
    installStandardCustomColors();
    const auto c = prompts().chooseColor(this, BGColor->color(), QStringLiteral("Color"));
    if (!c)
        return;
    BGColor->setColor(*c);
    press(FillKind::Solid);
    // Fills m_work at its current size, which after a gradient is the gradient size.
    m_work.fill(BGColor->pixel());
    refreshPreview();
}

void TNewBox::BGColorClick()
{
    // A colour chosen through the colour button itself counts as a solid fill at once.
    press(FillKind::Solid);
    m_work.fill(BGColor->pixel());
    refreshPreview();
}

void TNewBox::GradientFillClick()
{
    press(m_pressed);
    // Without a shared gradient dialog the button does nothing.
    if (!m_gradBox)
        return;
    const auto s = m_gradBox->ask();
    if (!s)
        return;
    Gradient = *s;
    press(FillKind::Gradient);
    // The gradient is rendered fresh at gradientSize, replacing the working image and its size.
    m_work = RenderGradient(gradientSize().width(), gradientSize().height(), Gradient);
    refreshPreview();
}

void TNewBox::DoubleFillClick()
{
    press(m_pressed);
    if (!m_doubleG)
        return;
    const auto s = m_doubleG->ask();
    if (!s)
        return;
    press(FillKind::DoubleGradient);
    Double = *s;
    // Laid out for 300 rows; a 260-row picture (after a gradient) keeps its top part.
    RenderDoubleGradient(m_work, QRect(QPoint(0, 0), workSize()), Double);
    refreshPreview();
}

void TNewBox::TextureFillClick()
{
    press(m_pressed);
    // An empty path means the choice was cancelled.
    const QString file = prompts().chooseTexture(this, QStringLiteral("Open a texture"), OpenTexFilter, TexturesFolder);
    if (file.isEmpty())
        return;
    QString error;
    const Bitmap texture = LoadTexture(file, &error);
    // A texture that fails to load leaves the picture and the pressed button unchanged;
    // LoadTexture supplies the message text.
    if (texture.isEmpty()) {
        prompts().message(this, QStringLiteral("Error"), error, Prompts::Icon::Error);
        return;
    }
    // Tiles into the working image at its current size. m_texture keeps the tile so refill can
    // repeat it.
    TileFill(m_work, texture);
    m_texture = texture;
    press(FillKind::Texture);
    refreshPreview();
}

void TNewBox::OKBtnClick()
{
    done(kModalOk);
}

void TNewBox::CancelBtnClick()
{
    done(kModalCancel);
}

} // namespace corvane
