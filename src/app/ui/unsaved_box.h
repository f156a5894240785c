#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvane {

// Asked before unsaved work would be lost: save (1), cancel (2) or go on without saving (3).
class TUnsavedBox : public QDialog {
    Q_OBJECT
public:
    explicit TUnsavedBox(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CloseBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // The document's title the question names; read when the box is shown.
    QString DocumentTitle = QStringLiteral("Untitled");

    static QString questionFor(const QString& title);

public slots:
    void FormShow();
    void SaveBtnClick();
    void CloseBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace corvane
