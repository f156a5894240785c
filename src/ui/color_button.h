#pragma once

#include "imaging/bitmap.h"

#include <QColor>
#include <QPushButton>

namespace corvane {

// A button showing a colour swatch beside its caption. Clicking it asks for a
// colour through the prompts; colorChanged fires whenever the colour changes,
// also when code sets a different colour.
class ColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit ColorButton(const QString& caption = {}, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // The colour as a 24-bit value $00BBGGRR.
    uint32_t colorRef() const;
    Pixel pixel() const { return Pixel(uint8_t(m_color.red()), uint8_t(m_color.green()), uint8_t(m_color.blue())); }

    void setColor(const QColor& color);
    void setColorRef(uint32_t colorRef);
    // Sets the colour without firing colorChanged (for loaders).
    void setColorSilently(const QColor& color);

    // The title of the colour dialog (the caption when empty).
    QString dialogTitle;

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void choose();

    QColor m_color = Qt::black;
};

// Puts the program's standard custom colours into the colour dialog ("ColorA"
// to "ColorT", $BBGGRR; Qt's dialog has room for the first sixteen).
void installStandardCustomColors();

} // namespace corvane
