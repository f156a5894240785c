#pragma once

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace corvane {

// The "Blur" dialog: a radius and a style. Confirming shows the waiting
// banner and runs the caller's work (the blur itself) before the dialog
// closes, so the banner stays up while the blur runs.
class TBlurBox : public QDialog {
    Q_OBJECT
public:
    explicit TBlurBox(QWidget* parent = nullptr);

    QSpinBox* BlurSize = nullptr;  // "Radius", 1..200
    QComboBox* StyleBox = nullptr; // "Normal", "Disk", "Corona", "Precise", "Fast"
    QPushButton* Okay = nullptr;
    QPushButton* IgnoreThis = nullptr;
    QLabel* WaitImage = nullptr;

    // Run by OkayClick after the banner is shown; cleared after each use.
    std::function<void()> work;

public slots:
    void OkayClick();
    void IgnoreThisClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
};

} // namespace corvane
