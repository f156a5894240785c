/*
 * Draws a round knob over QAbstractSlider and turns mouse positions into slider values. Values map
 * linearly onto the arc from m_from to m_to, in degrees clockwise from twelve o'clock with y
 * pointing down. angleOfValue goes from value to angle for painting, and valueAtAngle goes from
 * angle to value for dragging. Press, move and release all pass the mouse through pointAt, which
 * sets the slider position while press has set sliderDown.
 */
#include "imaging/ui/knob.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <numbers>

namespace corvane {

TKnob::TKnob(QWidget* parent) : QAbstractSlider(parent)
{
    // On the default full circle this gives one step per degree.
    setRange(0, 360);
    setFocusPolicy(Qt::WheelFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TKnob::setAngles(double fromDegrees, double toDegrees)
{
    m_from = fromDegrees;
    m_to = toDegrees;
    update();
}

// The sweep may run either way, so 0..360 and 360..0 both count as full, within a small tolerance
// for floating-point angles.
bool TKnob::wrapping() const { return std::fabs(std::fabs(m_to - m_from) - 360) < 1e-9; }

double TKnob::angleOfValue(int v) const
{
    const int span = maximum() - minimum();
    // An empty range puts every value at the arc's start.
    const double t = span > 0 ? double(v - minimum()) / span : 0;
    return m_from + t * (m_to - m_from);
}

int TKnob::valueAtAngle(double degrees) const
{
    const double sweep = m_to - m_from;
    if (sweep == 0)
        return minimum();
    // Offset from the arc's start along the sweep direction, in [0, 360).
    double off = std::fmod((degrees - m_from) * (sweep > 0 ? 1 : -1), 360.0);
    // fmod keeps the sign of its input, so negative offsets are brought into [0, 360) here.
    if (off < 0)
        off += 360;
    const double len = std::fabs(sweep);
    // For example, on the arc 0..270, pointing at 300 gives off 300: 30 past the end against 60
    // before the start, so the end (maximum) wins. Pointing at 340 is 70 against 20, so the start
    // wins.
    if (off > len) // in the gap of a partial arc: the nearer end
        off = (off - len < 360 - off) ? len : 0;
    // For example, with range 0..360 on the full circle, pointing at 90 gives off 90 and value 90.
    // On a reversed arc from 270 to 0, pointing at 180 gives (180 - 270) * -1 = 90, so a third of
    // the range.
    const int v = minimum() + int(std::lround(off / len * (maximum() - minimum())));
    return std::clamp(v, minimum(), maximum());
}

void TKnob::pointAt(QPointF pos)
{
    const QPointF c = QRectF(rect()).center();
    const double dx = pos.x() - c.x(), dy = pos.y() - c.y();
    // The exact centre has no direction, so the value is left alone.
    if (dx == 0 && dy == 0)
        return;
    // Clockwise from twelve o'clock, y pointing down.
    const double deg = std::atan2(dx, -dy) * 180 / std::numbers::pi;
    int v = valueAtAngle(deg);
    // On a full circle the top is both ends: keep the end nearer the old value.
    if (wrapping() && (v == minimum() || v == maximum()))
        v = (value() - minimum() > maximum() - value()) ? maximum() : minimum();
    // While the slider is down, QAbstractSlider's tracking decides whether this also changes
    // value() and emits valueChanged.
    setSliderPosition(v);
}

void TKnob::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // sliderDown is set before the first pointAt so the jump to the pressed point counts as part
    // of the drag.
    setSliderDown(true);
    pointAt(e->position());
    e->accept();
}

void TKnob::mouseMoveEvent(QMouseEvent* e)
{
    if (!(e->buttons() & Qt::LeftButton)) {
        e->ignore();
        return;
    }
    pointAt(e->position());
    e->accept();
}

void TKnob::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    pointAt(e->position());
    // The release point is applied first. Clearing sliderDown afterwards lets QAbstractSlider
    // commit the position as the value when tracking is off.
    setSliderDown(false);
    e->accept();
}

void TKnob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The dial fits the shorter side, with 2 pixels spare on each edge.
    const double side = std::min(width(), height()) - 4;
    const QPointF c = QRectF(rect()).center();
    const double r = side / 2;
    const QPalette& pal = palette();

    // Scale ticks around the face.
    p.setPen(QPen(pal.color(QPalette::WindowText), 1));
    // A full circle gets 24 ticks, one every 15 degrees on 0..360, and skips the last because it
    // would fall on the first. A partial arc draws 21 ticks, both ends included.
    const int ticks = wrapping() ? 24 : 20;
    for (int i = 0; i <= ticks; ++i) {
        if (wrapping() && i == ticks)
            break;
        const double deg = m_from + (m_to - m_from) * i / ticks;
        const double a = deg * std::numbers::pi / 180;
        const QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(c + dir * (r * 0.86), c + dir * r);
    }

    // The face: a lit dome.
    const double fr = r * 0.78;
    // The gradient's centre is shifted up and left, so the face looks lit from the upper left.
    QRadialGradient g(c - QPointF(fr * 0.3, fr * 0.3), fr * 1.4);
    const QColor base = isEnabled() ? pal.color(QPalette::Button) : pal.color(QPalette::Window);
    g.setColorAt(0, base.lighter(135));
    g.setColorAt(1, base.darker(130));
    p.setBrush(g);
    p.setPen(QPen(pal.color(QPalette::Shadow), 1));
    p.drawEllipse(c, fr, fr);

    // The pointer.
    const double a = angleOfValue(value()) * std::numbers::pi / 180;
    const QPointF dir(std::sin(a), -std::cos(a));
    // The pointer is at least 2 pixels wide and thickens with the radius. It takes the highlight
    // colour while focused.
    p.setPen(QPen(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::ButtonText), std::max(2.0, r / 14),
                  Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + dir * (fr * 0.25), c + dir * (fr * 0.85));
}

} // namespace corvane
