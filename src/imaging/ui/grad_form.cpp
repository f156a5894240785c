/*
 * Provides BitmapSurface, a fixed-size widget that paints a Bitmap over a checkerboard, and
 * TGradBox, a modal tool dialog for one gradient with a style list, a sine checkbox, two colours,
 * a Random button and fifteen preset buttons. The dialog keeps no cache: settings() reads the
 * controls each time, and GPrevRedraw renders that into GPrev. Style and colour changes reach
 * GPrevRedraw through SinusBChange, the checkbox through SinusCChange, and preset clicks redraw
 * explicitly. ask returns settings() only on OK.
 */
#include "imaging/ui/grad_form.h"

#include "ui/prompts.h"
#include "ui/color_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

// ---------------------------------------------------------------- surface

BitmapSurface::BitmapSurface(const QString& name, QSize size, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    setFixedSize(size);
    // The attribute tells Qt the widget paints every pixel itself. paintEvent does so by covering
    // the whole area with the checkerboard before drawing the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BitmapSurface::setPicture(const Bitmap& picture)
{
    m_picture = picture;
    update();
}

void BitmapSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A light checkerboard shows where the picture is transparent.
    const int cell = 8;
    // x and y step in multiples of cell, so (x + y) / cell is column plus row. The cell at x 8, y
    // 0 gives 1 and is grey; the one at x 8, y 8 gives 2 and is white.
    for (int y = 0; y < height(); y += cell)
        for (int x = 0; x < width(); x += cell)
            p.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(204, 204, 204) : QColor(255, 255, 255));
    // An empty bitmap leaves only the checkerboard, and a smaller picture sits at the top left
    // corner.
    if (!m_picture.isEmpty())
        p.drawImage(0, 0, m_picture.image());
}

// ---------------------------------------------------------------- dialog

namespace {

// Packs red into the lowest byte, green into the next and blue into the third, so rgb(255, 0, 0)
// gives 0x0000FF and rgb(0, 0, 255) gives 0xFF0000.
constexpr uint32_t rgb(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }

} // namespace

const std::array<GradientSettings, 15>& TGradBox::presets()
{
    // The table is built once, on the first call. Each entry holds a style number, a start colour,
    // an end colour and a sine flag, and the table's order is the order of the preset buttons.
    static const std::array<GradientSettings, 15> p = {{
        {9, rgb(34, 63, 212), rgb(53, 188, 169), false},
        {5, rgb(16, 157, 67), rgb(140, 161, 33), false},
        {1, rgb(251, 223, 50), rgb(137, 151, 65), false},
        {12, rgb(225, 255, 67), rgb(96, 165, 60), false},
        {10, rgb(57, 124, 171), rgb(139, 222, 232), false},
        {7, rgb(104, 210, 231), rgb(187, 253, 108), false},
        {12, rgb(194, 239, 208), rgb(66, 103, 138), false},
        {5, rgb(169, 103, 13), rgb(193, 193, 53), true},
        {3, rgb(255, 232, 232), rgb(255, 0, 0), false},
        {8, rgb(242, 46, 85), rgb(194, 77, 125), false},
        {0, rgb(250, 236, 249), rgb(123, 152, 187), false},
        {10, rgb(91, 18, 57), rgb(239, 21, 134), false},
        {12, rgb(78, 35, 213), rgb(253, 11, 194), false},
        {1, rgb(174, 155, 120), rgb(65, 58, 45), false},
        {1, rgb(229, 59, 12), rgb(181, 204, 31), false},
    }};
    return p;
}

TGradBox::TGradBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TGradBox"));
    setWindowTitle(QStringLiteral("Make a fresh gradient..."));
    setWindowFlag(Qt::Tool);
    setModal(true);
    resize(549, 250);

    GPrev = new BitmapSurface(QStringLiteral("GPrev"), QSize(150, 150), this);

    GStyle = new QComboBox(this);
    GStyle->setObjectName(QStringLiteral("GStyle"));
    GStyle->addItems(gradientStyleCaptions());
    GStyle->setCurrentIndex(0);

    SinusC = new QCheckBox(QStringLiteral("Sine Wave"), this);
    SinusC->setObjectName(QStringLiteral("SinusC"));

    GSColor = new ColorButton(QStringLiteral("Start Color"), this);
    GSColor->setObjectName(QStringLiteral("GSColor"));
    GSColor->setColorSilently(QColor(27, 27, 27));
    GEColor = new ColorButton(QStringLiteral("End Color"), this);
    GEColor->setObjectName(QStringLiteral("GEColor"));
    GEColor->setColorSilently(QColor(212, 212, 212));

    Button1 = new QPushButton(QStringLiteral("Random"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));

    auto* presetGrid = new QGridLayout;
    presetGrid->setSpacing(6);
    // Index i goes to row i / 3 and column i % 3, so preset 7 lands in row 2, column 1, and the
    // fifteen presets fill five rows.
    for (int i = 0; i < 15; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("BGRAButton%1").arg(i + 1));
        b->setFixedSize(56, 40);
        b->setIconSize(QSize(48, 32));
        // Each preset shows its own gradient.
        b->setIcon(QIcon(QPixmap::fromImage(RenderGradient(48, 32, presets()[size_t(i)]).image())));
        // The tooltip names the preset's style. QStringList::value gives an empty string for a
        // style number outside the captions.
        b->setToolTip(gradientStyleCaptions().value(presets()[size_t(i)].Style));
        connect(b, &QToolButton::clicked, this, [this, i] { presetClick(i); });
        BGRAButtons[size_t(i)] = b;
        presetGrid->addWidget(b, i / 3, i % 3);
    }

    auto* controls = new QVBoxLayout;
    auto* styleLabel = new QLabel(QStringLiteral("Style:"), this);
    controls->addWidget(styleLabel);
    controls->addWidget(GStyle);
    controls->addWidget(SinusC);
    controls->addWidget(GSColor);
    controls->addWidget(GEColor);
    controls->addWidget(Button1);
    controls->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);

    auto* top = new QHBoxLayout;
    top->addWidget(GPrev, 0, Qt::AlignTop);
    top->addLayout(controls, 1);
    top->addLayout(presetGrid);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    connect(GStyle, &QComboBox::currentIndexChanged, this, &TGradBox::SinusBChange);
    connect(GSColor, &ColorButton::colorChanged, this, &TGradBox::SinusBChange);
    connect(GEColor, &ColorButton::colorChanged, this, &TGradBox::SinusBChange);
    connect(SinusC, &QCheckBox::stateChanged, this, &TGradBox::SinusCChange);
    connect(Button1, &QPushButton::clicked, this, &TGradBox::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { done(kModalOk); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { done(kModalCancel); });

    // One explicit render gives GPrev its first picture, since the start colours were set silently
    // before any connects existed.
    GPrevRedraw();
}

GradientSettings TGradBox::settings() const
{
    // A combo box with no selection gives a Style of -1.
    return GradientSettings{GStyle->currentIndex(), GSColor->colorRef(), GEColor->colorRef(), SinusC->isChecked()};
}

void TGradBox::setSettings(const GradientSettings& s)
{
    applyPreset(s);
}

std::optional<GradientSettings> TGradBox::ask()
{
    if (prompts().runDialog(this) != kModalOk)
        return std::nullopt;
    return settings();
}

void TGradBox::GPrevRedraw()
{
    GPrev->setPicture(RenderGradient(GPrev->width(), GPrev->height(), settings()));
}

void TGradBox::SinusBChange()
{
    GPrevRedraw();
}

void TGradBox::SinusCChange()
{
    GPrevRedraw();
}

void TGradBox::Button1Click()
{
    auto* rng = QRandomGenerator::global();
    GStyle->setCurrentIndex(int(rng->bounded(kGradientStyleCount)));
    // bounded yields 0 up to 2147483646, and the mask keeps the low 24 bits, so any colour from
    // 0x000000 to 0xFFFFFF can result; 0x12345678 becomes 0x345678.
    GSColor->setColorRef(rng->bounded(2147483647u) & 0xFFFFFF);
    GEColor->setColorRef(rng->bounded(2147483647u) & 0xFFFFFF);
    // This is a fair coin for the sine flag. The slot calls no redraw itself and leaves the
    // preview to the controls' change signals.
    SinusC->setChecked(rng->bounded(2) == 1);
}

void TGradBox::presetClick(int index)
{
    if (index < 0 || index >= 15)
        return;
    applyPreset(presets()[size_t(index)]);
    // The explicit redraw covers a preset equal to the current values, where the combo box and
    // checkbox emit no change.
    GPrevRedraw();
}

void TGradBox::applyPreset(const GradientSettings& p)
{
    // A style outside 0 to kGradientStyleCount - 1 clears the list's selection with -1, and
    // settings() then reports Style -1.
    GStyle->setCurrentIndex(p.Style >= 0 && p.Style < kGradientStyleCount ? p.Style : -1);
    SinusC->setChecked(p.Sinus);
    GSColor->setColorRef(p.StartC);
    GEColor->setColorRef(p.EndC);
}

} // namespace corvane
