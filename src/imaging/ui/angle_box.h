#pragma once

#include "imaging/bitmap.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;
class QSpinBox;

namespace corvane {

class TKnob;

// The rotating mini preview: a copy of the caller's picture, shown turned by
// the current angle and shrunk to fit when it is larger than the control.
class TRotImage : public QWidget {
    Q_OBJECT
public:
    explicit TRotImage(QWidget* parent = nullptr);

    void setPicture(const Bitmap& picture);
    const Bitmap& picture() const { return m_picture; }
    void setAngle(double degrees);
    double angle() const { return m_angle; }
    // The full picture turned by the current angle (the bounding box grows).
    Bitmap rotatedPicture() const;
    // What the control shows: the fitted picture turned by the angle.
    const Bitmap& shownPicture() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void refresh();

    Bitmap m_picture, m_thumb, m_shown;
    double m_angle = 0;
};

// The angle dialog: a knob and a spin box kept in step, "Reset", and a mini
// preview of the picture turned by the angle. It serves as "Emboss Angle"
// (narrowed so that the preview is out of sight) and as "Rotate Layer".
class TAngleBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kFullWidth = 578;
    static constexpr int kNarrowWidth = 280;

    explicit TAngleBox(QWidget* parent = nullptr);

    TKnob* AngleKnob = nullptr;
    QSpinBox* AngleSpin = nullptr; // "Angle", 0..360
    QPushButton* ResetBtn = nullptr;
    QPushButton* Button1 = nullptr; // OK
    QPushButton* Button2 = nullptr; // Cancel
    TRotImage* MiniPreview = nullptr;
    // The layer a rotate command works on (set by the caller).
    int LayerIndex = -1;

    // Caption "Emboss Angle", narrowed to 280 pixels.
    void prepareForEmboss();
    // The given caption, full width, the preview holding a copy of `picture`.
    void prepareForRotate(const QString& caption, const Bitmap& picture, int layerIndex = -1);

    int angle() const;
    // The preview's picture turned by the chosen angle.
    Bitmap RotatedPicture() const { return MiniPreview->rotatedPicture(); }

public slots:
    void AngleKnobChange();
    void AngleSpinChange();
    void ResetBtnClick();
    void Button1Click(); // "OK"
    void Button2Click(); // "Cancel"
};

} // namespace corvane
