#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QSpinBox;

namespace corvane {

// The "Pixelate" dialog: a block size and a resampling quality.
class TPixelBox : public QDialog {
    Q_OBJECT
public:
    explicit TPixelBox(QWidget* parent = nullptr);

    QSpinBox* PxSize = nullptr; // "Pixel Size:", 1..300
    QComboBox* QBox = nullptr;  // "Quality:": "Fast", "Linear", "Mitchell", "Spline"
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

public slots:
    void OKBtnClick();
    void CancelBtnClick();
};

} // namespace corvane
