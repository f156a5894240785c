#pragma once

#include "imaging/blend.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

namespace corvane {

class LayeredBitmap;

// "Layer Properties" of a bokeh designer layer: name, visibility, opacity,
// position and blend mode. Every change is applied to the layer at once and
// the designer's surface repainted, so the dialog is its own preview; Cancel
// puts the handed-in values back.
class TLayer2Box : public QDialog {
    Q_OBJECT
public:
    explicit TLayer2Box(QWidget* parent = nullptr);

    // The stack and list being edited, and how to repaint their surface.
    void setTarget(LayeredBitmap* stack, QListWidget* list, std::function<void()> repaint);

    // Opens the dialog for the list's single selected entry (nothing happens
    // otherwise): hands in the layer's values, shows the dialog through the
    // prompts, then makes the values final (OK) or puts the old ones back.
    // Returns the modal result, or 0 when nothing was selected.
    int EditSelected();

    // The list entry selected for a blend operation: the default operation
    // shows "Transparent", never "Normal".
    static int blendIndexFor(BlendOperation op);
    // The operation of a list entry: "Normal" and "Transparent" give the default.
    static BlendOperation blendOperationFor(int index);

    // Handed in by the caller before the dialog is shown.
    int LayerIndex = -1;
    int OldOpacity = 255;
    QString OldCaption;
    int OldX = 0, OldY = 0;
    bool OldVisible = true;
    BlendOperation OldBlendOperation = BlendOperation::Normal;
    BlendOperation ChosenBlendOperation = BlendOperation::Normal;

    // Puts the handed-in values into the controls.
    void FormShow();

    QGroupBox* GroupBox1;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QLineEdit* NameBox;
    QComboBox* BlendBox;
    QCheckBox* VisBox;
    QLabel *UpdatePreview2, *UpdatePreview3;
    QSpinBox *LX, *LY, *ASpin;
    QSlider* AlphaBar;
    QPushButton *OKBtn, *CancelBtn;

public slots:
    void VisBoxChange();
    void LXChange();
    void NameBoxChange();
    void AlphaBarChange();
    void ASpinChange();
    void BlendBoxChange();
    void OKBtnClick();
    void CancelBtnClick();

private:
    bool ready() const;
    void repaint();

    LayeredBitmap* m_stack = nullptr;
    QListWidget* m_list = nullptr;
    std::function<void()> m_repaint;
};

} // namespace corvane
