/*
 * Draws a colour swatch inside a push button and lets a click pick a new colour through prompts(),
 * so a scripted prompt object can stand in for the Qt dialog. The colour is always kept as opaque
 * RGB. setColor and setColorRef go through one path that signals only on a real change.
 * setColorSilently stores the colour and repaints without signalling.
 */
#include "ui/color_button.h"

#include "ui/prompts.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

namespace corvane {

namespace {
constexpr int kSwatch = 16;
}

ColorButton::ColorButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent)
{
    // Room for the swatch left of the caption.
    setStyleSheet(QStringLiteral("text-align: left; padding-left: %1px; padding-right: 8px;").arg(kSwatch + 12));
    connect(this, &QPushButton::clicked, this, &ColorButton::choose);
}

uint32_t ColorButton::colorRef() const
{
    return pixel().colorRef();
}

void ColorButton::setColor(const QColor& color)
{
    const QColor c = color.toRgb();
    // rgb() sets alpha to opaque, so colours that differ only in alpha count as equal; an
    // unchanged colour neither repaints nor fires colorChanged.
    if (c.rgb() == m_color.rgb())
        return;
    // Rebuilt from its components so the stored colour is always opaque, whatever alpha the caller
    // passed.
    m_color = QColor(c.red(), c.green(), c.blue());
    update();
    emit colorChanged(m_color);
}

void ColorButton::setColorRef(uint32_t colorRef)
{
    const Pixel p = Pixel::fromColorRef(colorRef);
    setColor(QColor(p.r, p.g, p.b));
}

void ColorButton::setColorSilently(const QColor& color)
{
    const QColor c = color.toRgb();
    m_color = QColor(c.red(), c.green(), c.blue());
    update();
}

void ColorButton::choose()
{
    const QString title = dialogTitle.isEmpty() ? text() : dialogTitle;
    // A cancelled dialog gives no colour, and the button keeps its old one.
    if (const auto c = prompts().chooseColor(this, m_color, title))
        setColor(*c);
}

void ColorButton::paintEvent(QPaintEvent* e)
{
    QPushButton::paintEvent(e);
    QPainter p(this);
    // Centred vertically: a 24 px high button puts the swatch's top at 4.
    const QRect swatch(8, (height() - kSwatch) / 2, kSwatch, kSwatch);
    p.fillRect(swatch, m_color);
    p.setPen(QColor(0, 0, 0, 140));
    // Shrunk by one pixel so that the one-pixel outline lies on the swatch's last row and column
    // rather than one past them.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

void installStandardCustomColors()
{
    static const uint32_t kCustom[20] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                         0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
                                         0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0};
    // Stops at the dialog's own slot count, so any entries beyond it are ignored.
    for (int i = 0; i < 20 && i < QColorDialog::customCount(); ++i) {
        const Pixel p = Pixel::fromColorRef(kCustom[i]);
        QColorDialog::setCustomColor(i, QColor(p.r, p.g, p.b));
    }
}

} // namespace corvane
