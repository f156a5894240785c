#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace corvane {

// The resize dialog: a new width and height for a layer or the cover photo,
// optionally fitted inside them keeping the picture's aspect ratio.
class TSizeBox : public QDialog {
    Q_OBJECT
public:
    explicit TSizeBox(QWidget* parent = nullptr);

    QSpinBox* WSpin = nullptr;
    QSpinBox* HSpin = nullptr;
    QCheckBox* Prop = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QToolButton* OKBtn1 = nullptr;   // information about the usual cover sizes

    // Fills the spin boxes with the current size; the information button only for the cover photo.
    // The largest side the boxes offer, unless the picture is larger already.
    static constexpr int kMaxSide = 4000;
    void prepare(int width, int height, bool forCover);

    static QString coverSizeHint();

public slots:
    void OKBtnClick();
    void CancelBtnClick();
    void OKBtn1Click();
};

} // namespace corvane
