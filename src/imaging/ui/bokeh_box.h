#pragma once

#include "imaging/bokeh.h"

#include "imaging/ui/knob.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace corvane {

// The knob of the opacity, angle and blur values.
using TBokehKnob = TKnob;

// "Add Bokeh...": the values of one generated bokeh picture. Created once,
// keeps its values between uses. Paired knobs and spin boxes stay in step;
// the minimum and maximum opacity and size never cross.
class TBokehBox : public QDialog {
    Q_OBJECT
public:
    explicit TBokehBox(QWidget* parent = nullptr);

    // The confirmed values: a random angle (0..360) when RAngle is ticked, a
    // random blur radius (0..60) when RBlur is ticked.
    BokehShapeSettings settings(RandomGenerator& random) const;

    uint32_t outlineColor() const { return m_outline; }
    uint32_t fillColor() const { return m_fill; }
    // Sets a colour button's colour (24-bit value $00BBGGRR) and its swatch.
    void setOutlineColor(uint32_t c);
    void setFillColor(uint32_t c);

    QTabWidget* Tabs;
    QComboBox* ShapeBox;
    QSpinBox *Ammo, *MinSize, *MaxSize, *OWidth;
    QPushButton *OColor, *FColor;
    QCheckBox *ROColor, *RFColor, *RAngle, *RBlur;
    TBokehKnob *MinAlpha, *MaxAlpha, *AngleKnob, *BlurKnob;
    QSpinBox *MinASpin, *MaxASpin, *AngleSpin, *BlurSpin;
    QPushButton *OKBtn, *CancelBtn;

public slots:
    void MinAlphaChange();
    void MaxAlphaChange();
    void MinASpinChange();
    void MaxASpinChange();
    void AngleKnobChange();
    void AngleSpinChange();
    void BlurKnobChange();
    void BlurSpinChange();
    void MinSizeChange();
    void MaxSizeChange();
    void OColorClick();
    void FColorClick();
    void OKBtnClick();
    void CancelBtnClick();

private:
    uint32_t m_outline = 0xFFFFFF, m_fill = 0xFFFFFF;
};

} // namespace corvane
