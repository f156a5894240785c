#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace corvane {

class Document;

// The properties of one document layer: its caption in the layer list, its
// visibility and its opacity. Every change applies to the document at once,
// so the preview shows it while the dialog is open; the caller makes the
// values final on OK or puts the handed-in ones back (restoreHandedIn).
class TLayerBox : public QDialog {
    Q_OBJECT
public:
    explicit TLayerBox(QWidget* parent = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* NameBox = nullptr;
    QCheckBox* SeeMe = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* ASpin = nullptr;
    QSlider* ABar = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Values handed in by the caller, kept to undo with.
    int LayerIndex = -1;
    int OldOpacity = 255;
    QString OldCaption;
    bool OldVisible = true;

    // Hands in the layer `index` of `document`: its opacity, its entry's
    // caption and check mark; the name can be edited except for the cover.
    // `changed` is called after every live change (repaint, list refresh).
    void handIn(Document* document, int index, std::function<void()> changed);
    // Puts the handed-in visibility, opacity and caption back.
    void restoreHandedIn();

public slots:
    void FormShow();
    void SeeMeChange();
    void ABarChange();
    void ASpinChange();
    void NameBoxChange();
    void OKBtnClick();
    void CancelBtnClick();

private:
    bool ready() const;
    void notify();

    Document* m_document = nullptr;
    std::function<void()> m_changed;
};

} // namespace corvane
