#include "imaging/ui/new_box.h"

#include "ui/prompts.h"
#include "ui/widgets.h"
#include "imaging/texture.h"
#include "ui/color_button.h"
#include "imaging/ui/doubleg_box.h"
#include "imaging/ui/grad_form.h"

#include <QGridLayout>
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
    auto* fills = new QVBoxLayout;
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
    connect(CancelBtn, &QPushButton::clicked, this, &TNewBox::CancelBtnClick);

    installStandardCustomColors();
    press(std::nullopt);
    refreshPreview();
}

void TNewBox::refreshPreview()
{
    // Scaled to the preview's width; the height shows whether the picture is
    // 300 or 260 rows high.
    const QSize box = Preview->size();
    const Bitmap small(m_work.image().scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation));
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
    return nullptr;
}

void TNewBox::press(std::optional<FillKind> kind)
{
    m_pressed = kind;
    for (FillKind k : {FillKind::Solid, FillKind::Gradient, FillKind::DoubleGradient, FillKind::Texture})
        fillButton(k)->setChecked(kind == k);
}

void TNewBox::SolidFillClick()
{
    press(m_pressed); // a click alone changes nothing
    installStandardCustomColors();
    const auto c = prompts().chooseColor(this, BGColor->color(), QStringLiteral("Color"));
    if (!c)
        return;
    BGColor->setColor(*c);
    press(FillKind::Solid);
    m_work.fill(BGColor->pixel());
    refreshPreview();
}

void TNewBox::BGColorClick()
{
    press(FillKind::Solid);
    m_work.fill(BGColor->pixel());
    refreshPreview();
}

void TNewBox::GradientFillClick()
{
    press(m_pressed);
    if (!m_gradBox)
        return;
    const auto s = m_gradBox->ask();
    if (!s)
        return;
    Gradient = *s;
    press(FillKind::Gradient);
    m_work = RenderGradient(kWorkWidth, kGradientHeight, Gradient);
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
    RenderDoubleGradient(m_work, QRect(0, 0, kWorkWidth, kWorkHeight), Double);
    refreshPreview();
}

void TNewBox::TextureFillClick()
{
    press(m_pressed);
    const QString file = prompts().chooseTexture(this, QStringLiteral("Open a texture"), OpenTexFilter, TexturesFolder);
    if (file.isEmpty())
        return;
    QString error;
    const Bitmap texture = LoadTexture(file, &error);
    if (texture.isEmpty()) {
        prompts().message(this, QStringLiteral("Error"), error, Prompts::Icon::Error);
        return;
    }
    TileFill(m_work, texture);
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
