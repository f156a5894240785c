/*
 * Builds the "Add Bokeh..." dialog in three tabs (shape and size, opacity, blur and angle) and
 * turns its controls into BokehShapeSettings. The outline and fill colours live in m_outline and
 * m_fill as 24-bit values; they appear as swatches on their buttons and are changed through the
 * colour prompt. The slots copy each knob's value to its spin box and back. The spin-box slots
 * also push the partner of a minimum/maximum pair whenever the two would cross. settings() reads
 * the controls when it is called and draws the angle or blur from the given generator when their
 * Random boxes are ticked.
 */
#include "imaging/ui/bokeh_box.h"

#include "ui/prompts.h"
#include "ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The range is set before the value, so the value lands inside the new range.
TBokehKnob* knob(QWidget* parent, const char* name, int lo, int hi, int value, bool wraps)
{
    auto* k = named(new TBokehKnob(parent), name);
    k->setRange(lo, hi);
    k->setValue(value);
    if (!wraps)
        k->setAngles(-150, 150); // an arc with a gap at the bottom
    else
        k->setAngles(90, 450); // a full circle, 0 pointing right as on every angle knob
    // Every knob gets the same 72x72 size, so the tab columns line up.
    k->setFixedSize(72, 72);
    return k;
}

// Fills a 24x16 swatch with the colour that Pixel::fromColorRef decodes from the 24-bit value.
QIcon swatch(uint32_t colorRef)
{
    QPixmap pm(24, 16);
    const Pixel p = Pixel::fromColorRef(colorRef);
    pm.fill(QColor(p.r, p.g, p.b));
    return QIcon(pm);
}

// A knob above its spin box, with a caption.
QWidget* knobColumn(QWidget* parent, const QString& caption, QWidget* knobWidget, QWidget* spinBox,
                    QWidget* extra = nullptr)
{
    // Each column stacks a caption, a knob, a spin box and an optional Random box, centred, with a
    // stretch below.
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->addWidget(new QLabel(caption, w), 0, Qt::AlignHCenter);
    v->addWidget(knobWidget, 0, Qt::AlignHCenter);
    v->addWidget(spinBox, 0, Qt::AlignHCenter);
    if (extra)
        v->addWidget(extra, 0, Qt::AlignHCenter);
    v->addStretch();
    return w;
}

} // namespace

TBokehBox::TBokehBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TBokehBox"));
    setWindowTitle(QStringLiteral("Add Bokeh..."));
    setModal(true);

    // Created before the pages, which use it as their parent.
    Tabs = named(new QTabWidget(this), "PageControl1");

    // ---- Shape and Size
    auto* shapePage = new QWidget(Tabs);
    ShapeBox = named(new QComboBox(shapePage), "ShapeBox");
    ShapeBox->addItems({QStringLiteral("Circles"), QStringLiteral("Rectangles")});
    ShapeBox->setCurrentIndex(0);
    Ammo = spin("Ammo", 1, 1000, 1, shapePage);
    MinSize = spin("MinSize", 1, 300, 30, shapePage);
    MaxSize = spin("MaxSize", 1, 300, 150, shapePage);
    OColor = named(new QPushButton(shapePage), "OColor");
    ROColor = named(new QCheckBox(QStringLiteral("Random"), shapePage), "ROColor");
    FColor = named(new QPushButton(shapePage), "FColor");
    RFColor = named(new QCheckBox(QStringLiteral("Random"), shapePage), "RFColor");
    OWidth = spin("OWidth", 0, 40, 2, shapePage);
    auto* shapeForm = new QGridLayout(shapePage);
    shapeForm->addWidget(new QLabel(QStringLiteral("Shape:"), shapePage), 0, 0);
    shapeForm->addWidget(ShapeBox, 0, 1);
    shapeForm->addWidget(new QLabel(QStringLiteral("Ammount"), shapePage), 1, 0);
    shapeForm->addWidget(Ammo, 1, 1);
    shapeForm->addWidget(new QLabel(QStringLiteral("Min Size:"), shapePage), 2, 0);
    shapeForm->addWidget(MinSize, 2, 1);
    shapeForm->addWidget(new QLabel(QStringLiteral("Max Size:"), shapePage), 3, 0);
    shapeForm->addWidget(MaxSize, 3, 1);
    shapeForm->addWidget(new QLabel(QStringLiteral("Outline:"), shapePage), 0, 2);
    shapeForm->addWidget(OColor, 0, 3);
    shapeForm->addWidget(ROColor, 0, 4);
    shapeForm->addWidget(new QLabel(QStringLiteral("Fill:"), shapePage), 1, 2);
    shapeForm->addWidget(FColor, 1, 3);
    shapeForm->addWidget(RFColor, 1, 4);
    shapeForm->addWidget(new QLabel(QStringLiteral("Outline Width:"), shapePage), 2, 2);
    shapeForm->addWidget(OWidth, 2, 3);
    // The stretch on row 4 pushes the grid's rows to the top of the page.
    shapeForm->setRowStretch(4, 1);
    Tabs->addTab(shapePage, QStringLiteral("Shape and Size"));

    // ---- Opacity
    auto* alphaPage = new QWidget(Tabs);
    // The opacity knobs start at 128 and 255, the same as their spin boxes, so each pair starts in
    // step.
    MinAlpha = knob(alphaPage, "MinAlpha", 0, 255, 128, false);
    MaxAlpha = knob(alphaPage, "MaxAlpha", 0, 255, 255, false);
    MinASpin = spin("MinASpin", 0, 255, 128, alphaPage);
    MaxASpin = spin("MaxASpin", 0, 255, 255, alphaPage);
    auto* alphaRow = new QHBoxLayout(alphaPage);
    alphaRow->addWidget(knobColumn(alphaPage, QStringLiteral("Min Opacity"), MinAlpha, MinASpin));
    alphaRow->addWidget(knobColumn(alphaPage, QStringLiteral("Max Opacity"), MaxAlpha, MaxASpin));
    Tabs->addTab(alphaPage, QStringLiteral("Opacity"));

    // ---- Blur and Angle
    auto* blurPage = new QWidget(Tabs);
    // The angle knob is the only one created with wraps set, so it draws a full circle.
    AngleKnob = knob(blurPage, "AngleKnob", 0, 360, 0, true);
    AngleSpin = spin("AngleSpin", 0, 360, 0, blurPage);
    RAngle = named(new QCheckBox(QStringLiteral("Random"), blurPage), "RAngle");
    BlurKnob = knob(blurPage, "BlurKnob", 0, 60, 0, false);
    BlurSpin = spin("BlurSpin", 0, 60, 0, blurPage);
    RBlur = named(new QCheckBox(QStringLiteral("Random"), blurPage), "RBlur");
    auto* blurRow = new QHBoxLayout(blurPage);
    blurRow->addWidget(knobColumn(blurPage, QStringLiteral("Blur"), BlurKnob, BlurSpin, RBlur));
    blurRow->addWidget(knobColumn(blurPage, QStringLiteral("Angle"), AngleKnob, AngleSpin, RAngle));
    Tabs->addTab(blurPage, QStringLiteral("Blur and Angle"));

    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    OKBtn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Tabs);
    main->addLayout(buttons);

    // The members already hold white, but the button swatches must still be drawn.
    setOutlineColor(0xFFFFFF);
    setFillColor(0xFFFFFF);

    // Each knob and spin box is connected to its partner's setter, and each size box to the check
    // against its partner.
    connect(MinAlpha, &TBokehKnob::valueChanged, this, &TBokehBox::MinAlphaChange);
    connect(MaxAlpha, &TBokehKnob::valueChanged, this, &TBokehBox::MaxAlphaChange);
    connect(MinASpin, &QSpinBox::valueChanged, this, &TBokehBox::MinASpinChange);
    connect(MaxASpin, &QSpinBox::valueChanged, this, &TBokehBox::MaxASpinChange);
    connect(AngleKnob, &TBokehKnob::valueChanged, this, &TBokehBox::AngleKnobChange);
    connect(AngleSpin, &QSpinBox::valueChanged, this, &TBokehBox::AngleSpinChange);
    connect(BlurKnob, &TBokehKnob::valueChanged, this, &TBokehBox::BlurKnobChange);
    connect(BlurSpin, &QSpinBox::valueChanged, this, &TBokehBox::BlurSpinChange);
    connect(MinSize, &QSpinBox::valueChanged, this, &TBokehBox::MinSizeChange);
    connect(MaxSize, &QSpinBox::valueChanged, this, &TBokehBox::MaxSizeChange);
    connect(OColor, &QPushButton::clicked, this, &TBokehBox::OColorClick);
    connect(FColor, &QPushButton::clicked, this, &TBokehBox::FColorClick);
    connect(OKBtn, &QPushButton::clicked, this, &TBokehBox::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TBokehBox::CancelBtnClick);
}

void TBokehBox::setOutlineColor(uint32_t c)
{
    // Keeps only the low 24 bits, dropping any top byte.
    m_outline = c & 0xFFFFFF;
    OColor->setIcon(swatch(m_outline));
}

void TBokehBox::setFillColor(uint32_t c)
{
    m_fill = c & 0xFFFFFF;
    FColor->setIcon(swatch(m_fill));
}

// Knobs and spin boxes: each sets its partner; setting an equal value fires
// nothing, so the pairs settle at once.
void TBokehBox::MinAlphaChange() { MinASpin->setValue(MinAlpha->value()); }
// The spin box's change then runs MaxASpinChange, which also keeps the minimum at or below the
// maximum.
void TBokehBox::MaxAlphaChange() { MaxASpin->setValue(MaxAlpha->value()); }

void TBokehBox::MinASpinChange()
{
    MinAlpha->setValue(MinASpin->value());
    // Raising the minimum to or past the maximum lifts the maximum to match. For example, min 200
    // and max 150 makes max 200. MaxASpinChange then sees equal values and sets the minimum to its
    // own value, which fires nothing.
    if (MinASpin->value() >= MaxASpin->value())
        MaxASpin->setValue(MinASpin->value());
}

void TBokehBox::MaxASpinChange()
{
    MaxAlpha->setValue(MaxASpin->value());
    // The mirror of MinASpinChange. Lowering the maximum to or under the minimum pulls the minimum
    // down to it.
    if (MaxASpin->value() <= MinASpin->value())
        MinASpin->setValue(MaxASpin->value());
}

void TBokehBox::AngleKnobChange() { AngleSpin->setValue(AngleKnob->value()); }
// Together with AngleKnobChange this forms a loop that stops once both hold the same value.
void TBokehBox::AngleSpinChange() { AngleKnob->setValue(AngleSpin->value()); }
void TBokehBox::BlurKnobChange() { BlurSpin->setValue(BlurKnob->value()); }
void TBokehBox::BlurSpinChange() { BlurKnob->setValue(BlurSpin->value()); }

void TBokehBox::MinSizeChange()
{
    // The same rule as for opacity, applied to sizes. The MaxSize change this causes runs
    // MaxSizeChange, which finds the values equal.
    if (MaxSize->value() <= MinSize->value())
        MaxSize->setValue(MinSize->value());
}

void TBokehBox::MaxSizeChange()
{
    // Lowering the maximum size to or below the minimum pulls the minimum down.
    if (MinSize->value() >= MaxSize->value())
        MinSize->setValue(MaxSize->value());
}

void TBokehBox::OColorClick()
{
    const Pixel p = Pixel::fromColorRef(m_outline);
    // Starts from the current colour. A cancelled prompt gives an empty result and nothing
    // changes. A chosen colour goes back to the 24-bit form through Pixel.
    if (const auto c = prompts().chooseColor(this, QColor(p.r, p.g, p.b), QStringLiteral("Outline")))
        setOutlineColor(Pixel(uint8_t(c->red()), uint8_t(c->green()), uint8_t(c->blue())).colorRef());
}

void TBokehBox::FColorClick()
{
    const Pixel p = Pixel::fromColorRef(m_fill);
    if (const auto c = prompts().chooseColor(this, QColor(p.r, p.g, p.b), QStringLiteral("Fill")))
        setFillColor(Pixel(uint8_t(c->red()), uint8_t(c->green()), uint8_t(c->blue())).colorRef());
}

void TBokehBox::OKBtnClick() { done(kModalOk); }
void TBokehBox::CancelBtnClick() { done(kModalCancel); }

BokehShapeSettings TBokehBox::settings(RandomGenerator& random) const
{
    BokehShapeSettings s;
    // Index 1 ("Rectangles") maps to Squares; any other index gives circles.
    s.shape = ShapeBox->currentIndex() == 1 ? BokehShape::Squares : BokehShape::Circles;
    s.count = Ammo->value();
    s.minSize = MinSize->value();
    s.maxSize = MaxSize->value();
    s.outlineColor = m_outline;
    s.randomOutline = ROColor->isChecked();
    s.fillColor = m_fill;
    s.randomFill = RFColor->isChecked();
    s.outlineWidth = OWidth->value();
    // Read from the spin boxes, whose slots keep min at or below max.
    s.minAlpha = MinASpin->value();
    s.maxAlpha = MaxASpin->value();
    // A new value is drawn on every call while the box is ticked, and each draw advances the
    // caller's generator. below(361) matches the spin box's 0..360 range, and below(61) below
    // matches the blur range 0..60.
    s.angle = RAngle->isChecked() ? random.below(361) : AngleSpin->value();
    s.blurRadius = RBlur->isChecked() ? random.below(61) : BlurSpin->value();
    return s;
}

} // namespace corvane
