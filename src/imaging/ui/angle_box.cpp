/*
 * Implements the angle dialog and its rotating preview. TRotImage keeps three bitmaps: the
 * caller's picture, a thumbnail shrunk to fit the control, and that thumbnail turned by the
 * current angle. Each angle change re-rotates only the thumbnail, while rotatedPicture turns the
 * full picture on demand. TAngleBox keeps the knob, the spin box and the preview in step: the knob
 * sets the spin box, and the spin box's change sets both the knob and the preview. Callers call
 * prepareForEmboss or prepareForRotate before showing the dialog, then read angle() or
 * RotatedPicture() after OK.
 */
#include "imaging/ui/angle_box.h"

#include "ui/prompts.h"
#include "imaging/resample.h"
#include "imaging/rotate.h"
#include "imaging/ui/knob.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// The preview's place in the full-width dialog. It starts at x 304, beyond kNarrowWidth (280), so
// narrowing the dialog hides it. Its size is also the fitting box while the preview widget has no
// size yet.
constexpr QRect kPreviewRect(304, 32, 256, 232);

// Scales a size down (never up) to fit inside a box.
QSize fitted(QSize s, QSize box)
{
    // A size already inside the box comes back unchanged, so small pictures are never enlarged.
    if (s.width() <= box.width() && s.height() <= box.height())
        return s;
    // The size is scaled with its aspect kept, and each side is kept at least 1. For example,
    // 4000x10 into 256x232 gives a height of 0.64, which truncates to 0 and is raised to 1.
    return s.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

} // namespace

TRotImage::TRotImage(QWidget* parent) : QWidget(parent) {}

void TRotImage::setPicture(const Bitmap& picture)
{
    m_picture = picture;
    // Fitting to the control bounds the cost of the rotation done on every angle change. Before
    // the widget has a size, kPreviewRect's size is used instead.
    const QSize s = fitted(picture.size(), size().isEmpty() ? kPreviewRect.size() : size());
    // The picture is resampled only when it had to shrink.
    m_thumb = s == picture.size() ? picture : ResampleMitchell(picture, s.width(), s.height());
    // Applies the angle already set, so a new picture appears at the current angle.
    refresh();
}

void TRotImage::setAngle(double degrees)
{
    // An unchanged angle skips the rotation and the repaint.
    if (degrees == m_angle)
        return;
    m_angle = degrees;
    refresh();
}

// Rotates the full-resolution picture on each call, not the thumbnail.
Bitmap TRotImage::rotatedPicture() const { return RotateBitmap(m_picture, m_angle); }

void TRotImage::refresh()
{
    // The rotated thumbnail is cached, so paintEvent only draws it.
    m_shown = RotateBitmap(m_thumb, m_angle);
    update();
}

void TRotImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A light chequer shows through transparent parts.
    const int cell = 8;
    // x and y are multiples of cell, so (x + y) / cell changes parity from each 8-pixel cell to
    // the next.
    for (int y = 0; y < height(); y += cell)
        for (int x = 0; x < width(); x += cell)
            p.fillRect(x, y, cell, cell, ((x + y) / cell) % 2 ? QColor(236, 236, 236) : QColor(255, 255, 255));
    p.setPen(QColor(160, 160, 160));
    // The -1 adjustment keeps the border inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_shown.isEmpty())
        return;
    // The turned picture may outgrow the control: shrink it to fit for display.
    const QSize s = fitted(m_shown.size(), size() - QSize(2, 2));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect target(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
    p.drawImage(target, m_shown.image());
}

TAngleBox::TAngleBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AngleBox"));
    setWindowTitle(QStringLiteral("Rotate Layer"));
    setFixedSize(kFullWidth, 275);

    auto* label = new QLabel(QStringLiteral("Angle"), this);
    label->setGeometry(20, 12, 240, 20);
    label->setAlignment(Qt::AlignHCenter);

    AngleKnob = new TKnob(this);
    AngleKnob->setObjectName(QStringLiteral("AngleKnob"));
    AngleKnob->setRange(0, 360);
    // 0 points to the right and angles grow clockwise, as the picture turns.
    AngleKnob->setAngles(90, 450);
    AngleKnob->setGeometry(65, 36, 150, 150);

    AngleSpin = new QSpinBox(this);
    AngleSpin->setObjectName(QStringLiteral("AngleSpin"));
    AngleSpin->setRange(0, 360);
    AngleSpin->setSuffix(QStringLiteral("°"));
    AngleSpin->setGeometry(65, 196, 80, 26);
    label->setBuddy(AngleSpin);

    ResetBtn = new QPushButton(QStringLiteral("Reset"), this);
    ResetBtn->setObjectName(QStringLiteral("ResetBtn"));
    ResetBtn->setGeometry(150, 196, 65, 26);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setGeometry(60, 236, 75, 28);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(145, 236, 75, 28);

    auto* previewLabel = new QLabel(QStringLiteral("Mini Preview"), this);
    previewLabel->setGeometry(kPreviewRect.left(), 12, kPreviewRect.width(), 18);
    MiniPreview = new TRotImage(this);
    MiniPreview->setObjectName(QStringLiteral("MiniPreview"));
    MiniPreview->setGeometry(kPreviewRect);

    connect(AngleKnob, &TKnob::valueChanged, this, &TAngleBox::AngleKnobChange);
    connect(AngleSpin, &QSpinBox::valueChanged, this, &TAngleBox::AngleSpinChange);
    connect(ResetBtn, &QPushButton::clicked, this, &TAngleBox::ResetBtnClick);
    connect(Button1, &QPushButton::clicked, this, &TAngleBox::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAngleBox::Button2Click);
}

// The narrow width puts the preview out of sight. LayerIndex -1 means no layer is targeted.
void TAngleBox::prepareForEmboss()
{
    setWindowTitle(QStringLiteral("Emboss Angle"));
    setFixedSize(kNarrowWidth, height());
    LayerIndex = -1;
}

void TAngleBox::prepareForRotate(const QString& caption, const Bitmap& picture, int layerIndex)
{
    setWindowTitle(caption);
    // Restores the full width in case an emboss use narrowed the dialog earlier.
    setFixedSize(kFullWidth, height());
    LayerIndex = layerIndex;
    MiniPreview->setPicture(picture);
    // The spin box keeps its value between uses, so the preview opens at the last chosen angle.
    MiniPreview->setAngle(AngleSpin->value());
}

int TAngleBox::angle() const { return AngleSpin->value(); }

// Setting the spin box fires its change, which then moves the knob and the preview.
void TAngleBox::AngleKnobChange() { AngleSpin->setValue(AngleKnob->value()); }

void TAngleBox::AngleSpinChange()
{
    AngleKnob->setValue(AngleSpin->value());
    MiniPreview->setAngle(AngleSpin->value());
}

void TAngleBox::ResetBtnClick()
{
    AngleSpin->setValue(0);
    AngleKnob->setValue(0);
    MiniPreview->setAngle(0);
}

// Callers compare the dialog's result with kModalOk.
void TAngleBox::Button1Click() { done(kModalOk); }

void TAngleBox::Button2Click() { done(kModalCancel); }

} // namespace corvane
