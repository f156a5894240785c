#pragma once

#include <QAbstractSlider>

namespace corvane {

// A round knob of our own drawing. The value, range, steps, wheel and
// keyboard and the valueChanged(int) signal are QAbstractSlider's. The value
// range maps linearly onto an arc of the dial: setAngles(from, to) in degrees
// clockwise from twelve o'clock (the default 0..360 is the full circle, where
// dragging past the top wraps around). Dragging points the knob at the mouse.
class TKnob : public QAbstractSlider {
    Q_OBJECT
public:
    explicit TKnob(QWidget* parent = nullptr);

    void setAngles(double fromDegrees, double toDegrees);
    double fromAngle() const { return m_from; }
    double toAngle() const { return m_to; }
    // Where the pointer of a value points, degrees clockwise from twelve o'clock.
    double angleOfValue(int value) const;
    // The value the knob takes when pointed in a direction (same measure).
    int valueAtAngle(double degrees) const;
    // True when the arc is a full circle; dragging past the end then wraps.
    bool wrapping() const;
    // Accepted for QDial compatibility; wrapping follows the arc.
    void setWrapping(bool) {}

    QSize sizeHint() const override { return QSize(80, 80); }
    QSize minimumSizeHint() const override { return QSize(32, 32); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void pointAt(QPointF pos);

    double m_from = 0, m_to = 360;
};

} // namespace corvane
