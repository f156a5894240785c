#pragma once

#include <QDialog>

class QLabel;

namespace corvane {

// The program's picture with its version; a click anywhere closes it.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;  // the picture, filling the window
    QLabel* Version = nullptr; // "1.3"

    // The picture, drawn by our own code.
    static QPixmap picture();

public slots:
    void Image1Click();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

} // namespace corvane
