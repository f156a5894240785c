#pragma once

#include "imaging/bitmap.h"
#include "imaging/gradient.h"

#include <QDialog>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace corvane {

class ColorButton;

// A fixed-size drawing surface showing a picture its owner renders.
class BitmapSurface : public QWidget {
    Q_OBJECT
public:
    BitmapSurface(const QString& name, QSize size, QWidget* parent = nullptr);
    const Bitmap& picture() const { return m_picture; }
    void setPicture(const Bitmap& picture);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Bitmap m_picture;
};

// "Make a fresh gradient...": a style, two colours and the sine wave option,
// previewed at 150 x 150, with a random choice and fifteen presets. Created
// once; keeps its values between uses, also after Cancel.
class TGradBox : public QDialog {
    Q_OBJECT
public:
    explicit TGradBox(QWidget* parent = nullptr);

    // The values of the controls (style -1 when the list has no selection).
    GradientSettings settings() const;
    // Sets the controls; the preview follows through their change events.
    void setSettings(const GradientSettings& s);

    // The fifteen presets in button order.
    static const std::array<GradientSettings, 15>& presets();

    // Shows the dialog modally; on OK returns its settings.
    std::optional<GradientSettings> ask();

    QLabel* GPrevLabel = nullptr;
    BitmapSurface* GPrev = nullptr;
    QComboBox* GStyle = nullptr;
    QCheckBox* SinusC = nullptr;
    ColorButton *GSColor = nullptr, *GEColor = nullptr;
    QPushButton* Button1 = nullptr;
    std::array<QToolButton*, 15> BGRAButtons{};
    QPushButton *BitBtn1 = nullptr, *BitBtn2 = nullptr;

public slots:
    void GPrevRedraw();
    void SinusBChange();
    void SinusCChange();
    void Button1Click(); // "Random"
    // Preset i (0..14) as BGRAButton<i+1>Click does it.
    void presetClick(int index);

private:
    void applyPreset(const GradientSettings& p);
};

} // namespace corvane
