#pragma once

#include "designers/text_layer.h"
#include "imaging/bitmap.h"
#include "imaging/layered_bitmap.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

namespace corvane {

class ColorButton;
class TDoubleG;
class TGradBox;

// "Insert Text": one line of text styled with a font, size and styles,
// alignment, position, opacity, a blurred drop shadow and a solid, gradient,
// double-gradient or texture fill. While it is open the text shows on
// TextOverlay, which the main preview draws over everything else.
//
// Created once; its controls and state keep their values between openings.
// While it is shown the preview follows every change of its controls, at
// most once per frame (typing a word renders once per frame, not per key);
// "Update Preview" and the actions that render (font, shadow box, fills, OK)
// do so at once. Opening renders what the controls hold.
class TTextBox : public QDialog {
    Q_OBJECT
public:
    // The gradient and double-gradient dialogs are shared and owned elsewhere.
    TTextBox(TGradBox* gradBox, TDoubleG* doubleG, QSize overlaySize = QSize(550, 350), QWidget* parent = nullptr);

    // ---- what the main window hands in
    // Repaints the main preview (nothing when unset).
    std::function<void()> repaintPreview;
    // The program's "Textures" data folder: where the texture dialog
    // starts and where layers' textures are read by name.
    QString TexturesFolder;
    // The part of the overlay where the document's layers are seen (empty:
    // all of it): the main preview shows the designer's text only there, and
    // unshadowed lines are aligned inside it, so a line that fits keeps all
    // of its letters once it is a layer.
    QRect ShownArea;

    // The canvas the designer draws on (a profile layout's text canvas): the
    // overlay takes its size, ShownArea becomes `shown`, and the place
    // controls reach across it. Nothing happens when both are as they are.
    void setCanvas(QSize size, const QRect& shown);

    // ---- state
    // One layer as large as the stack, hidden except while the designer shows it.
    LayeredBitmap TextOverlay;
    // The picture the letters are filled with for every fill but solid.
    Bitmap TextFillImage;
    // The settings confirmed by the last OK (all zero or empty before).
    TextLayerSettings CurrentTextSettings;

    // Everything the controls and the designer hold.
    TextDesign design() const;
    // Shows a design in the controls without their user-facing reactions
    // (nothing renders, the fill does not switch); the style buttons follow
    // the flags. The fill buttons are left as they are.
    void setDesign(const TextDesign& design);
    // Which fill button is shown pressed (none before the first fill).
    std::optional<int> pressedFill() const { return m_pressed; }

    // ---- operations
    void RenderTextLayer();
    void MakeGradientFill();
    // Rebuilds the fill as a double gradient one font height tall, renders
    // and repaints.
    void MakeDoubleGradientFill();
    // Reads the remembered texture by name from TexturesFolder; when it
    // cannot be read the user is told and the previous fill stays.
    bool LoadTextureFill();
    // Fills the designer from a text layer's settings element (a missing
    // element or key keeps the designer's value; see LoadTextSettings), with
    // the text placed where the layer shows it (`layerOffset`), then makes
    // the fill of the stored kind, renders and repaints.
    void LoadTextLayer(const XmlElement* settings, QPoint layerOffset);
    // The overlay's layer composed onto a transparent picture of the overlay's
    // size (offset and opacity applied, shown or not): the text layer's
    // picture and the exported PNG.
    Bitmap flattenedOverlay() const;

    // The free-font web site the help recommends (setting "Web/Fonts").
    static QString fontSiteAddress();
    static QString helpText();
    static const QString SaveTextFilter;
    static const QString OpenTexFilter;

    // ---- controls
    QTabWidget* Pages = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* StringBox = nullptr;
    QPushButton* FontButton = nullptr;
    QLabel* Label2 = nullptr;
    QSpinBox* TexSize = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* PosBox = nullptr;
    QSpinBox *TX = nullptr, *TY = nullptr;
    QToolButton *BoldFont = nullptr, *ItalicFont = nullptr, *StrikeFont = nullptr, *UnderlineFont = nullptr;
    QLabel* Label4 = nullptr;
    QSpinBox* TexAlpha = nullptr;
    QCheckBox* Shadow = nullptr;
    ColorButton* SColor = nullptr;
    QLabel* Label5 = nullptr;
    QSpinBox* BlurSize = nullptr;
    QLabel* Label6 = nullptr;
    QSpinBox *SX = nullptr, *SY = nullptr;
    QLabel* Label7 = nullptr;
    QSpinBox* SAlpha = nullptr;
    QPushButton* SolidFill = nullptr;
    ColorButton* TexColor = nullptr;
    QPushButton *GradientFill = nullptr, *DoubleFill = nullptr, *TextureFill = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr, *HelpBtn = nullptr, *ExportPNG = nullptr,
                *UpdatePreview = nullptr;

public slots:
    void FontButtonClick();
    void TexSizeChange();
    void TXChange();
    void PosBoxChange();
    void BoldFontClick();
    void ItalicFontClick();
    void StrikeFontClick();
    void UnderlineFontClick();
    void ShadowChange();
    void SolidFillClick();
    void TexColorColorChanged();
    void GradientFillClick();
    void DoubleFillClick();
    void TextureFillClick();
    void UpdatePreviewClick();
    void OKBtnClick();
    void CancelBtnClick();
    void HelpBtnClick();
    void ExportPNGClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // A change of a control while the designer is shown: one render and
    // repaint at the next frame, however many changes come before it.
    void followChange();
    QPushButton* fillButton(int kind) const;
    // The fill buttons show `kind` pressed (none for a kind outside 0..3).
    void pressFill(std::optional<int> kind);
    void setFill(int kind);
    void repaint();

    TGradBox* m_gradBox;
    TDoubleG* m_doubleG;
    // The designer's own state beside the controls (font face, alignment,
    // fill kind, gradients, texture); the control values in it are unused.
    TextDesign m_state;
    std::optional<int> m_pressed;
    QTimer* m_followTimer = nullptr;
};

} // namespace corvane
