#pragma once

#include "imaging/bitmap.h"
#include "imaging/gradient.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace corvane {

class BitmapSurface;
class ColorButton;

// "Double Gradient": two linear gradients sharing the picture, previewed in
// Zone. Created once; keeps its values between uses, also after Cancel.
class TDoubleG : public QDialog {
    Q_OBJECT
public:
    explicit TDoubleG(QWidget* parent = nullptr);

    // The values callers read after the dialog closes: the cache, with the
    // percentage from FillP.
    DoubleGradientSettings settings() const;
    // Sets the controls (the cache follows through their change events).
    void setSettings(const DoubleGradientSettings& s);

    // Shows the dialog modally; on OK returns its settings.
    std::optional<DoubleGradientSettings> ask();

    // The cached values: colours as pixels, directions 0 vertical / 1 horizontal.
    struct Cache {
        Pixel gs1, ge1, gs2, ge2;
        int dir = 0, pDir = 0, sDir = 0;
        double percent = 0.72;
    };
    const Cache& cache() const { return m_cache; }

    QComboBox* DirBox = nullptr;
    QLabel* MakeGradBtn5 = nullptr;
    ColorButton *GS1 = nullptr, *GE1 = nullptr;
    QDoubleSpinBox* FillP = nullptr;
    QComboBox* PStyle = nullptr;
    QLabel* MakeGradBtn6 = nullptr;
    ColorButton *GS2 = nullptr, *GE2 = nullptr;
    QComboBox* SStyle = nullptr;
    BitmapSurface* Zone = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

public slots:
    // Any control changed: refresh the cache and repaint the preview.
    void GS1ColorChanged();
    void ZoneRedraw();

private:
    void FormCreate();

    Cache m_cache;
};

} // namespace corvane
