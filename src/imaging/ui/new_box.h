#pragma once

#include "imaging/profile_layout.h"
#include "imaging/bitmap.h"
#include "imaging/gradient.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace corvane {

class BitmapSurface;
class ColorButton;
class TDoubleG;
class TGradBox;

// "Create a new template...": makes the picture a cover photo starts from (a
// solid colour, a gradient, a double gradient or a tiled texture). Created
// once with a white 520 x 300 working image that is never reset: each use
// starts from the last picture.
//
// The picture is made for a profile layout: the classic layout's as above,
// another layout's of its cover size. For a new document the dialog offers
// the layout (offerLayout), remembered from one confirmed use to the next
// (setting "New/Layout"); a change of layout makes the last fill again at
// the new size.
class TNewBox : public QDialog {
    Q_OBJECT
public:
    // The gradient and double-gradient dialogs are shared with other designers
    // and owned elsewhere.
    TNewBox(TGradBox* gradBox, TDoubleG* doubleG, QWidget* parent = nullptr);

    static constexpr int kWorkWidth = kTwitterLayout.coverSize.width();
    static constexpr int kWorkHeight = 300;
    static constexpr int kGradientHeight = kTwitterLayout.coverSize.height();

    // The picture a confirmed dialog hands over.
    const Bitmap& workingImage() const { return m_work; }

    // The layout the picture is made for.
    const ProfileLayout& layout() const { return *m_layout; }
    void setLayout(const ProfileLayout& layout);
    // With `on` the dialog shows the layout choice, starting at the layout
    // last confirmed; without it the choice is hidden (the picture is made
    // for the layout set). The "New" command remembers the layout confirmed.
    void offerLayout(bool on);
    // The layout remembered from the last confirmed "New" (the classic one at first).
    static const ProfileLayout& rememberedLayout();
    static void rememberLayout(const ProfileLayout& layout);

    // The values last confirmed in the sub-dialogs.
    GradientSettings Gradient;
    DoubleGradientSettings Double;

    // The filter of the texture file dialog (Qt form).
    static const QString OpenTexFilter;
    // Where the texture file dialog starts: "Textures" beside the program.
    QString TexturesFolder;

    // Which fill button is shown pressed (none before the first fill).
    std::optional<FillKind> pressedFill() const { return m_pressed; }

    QLabel* LayoutLabel = nullptr;
    QComboBox* LayoutBox = nullptr; // "Layout:" one entry per profile layout, in their order
    QLabel* Label5 = nullptr;
    ColorButton* BGColor = nullptr;
    QPushButton *SolidFill = nullptr, *GradientFill = nullptr, *DoubleFill = nullptr, *TextureFill = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;
    // A small picture of the working image, so every fill is seen before OK.
    BitmapSurface* Preview = nullptr;

public slots:
    void SolidFillClick();
    void BGColorClick();
    void GradientFillClick();
    void DoubleFillClick();
    void TextureFillClick();
    void OKBtnClick();
    void CancelBtnClick();

private:
    QPushButton* fillButton(FillKind kind) const;
    void press(std::optional<FillKind> kind);
    void refreshPreview();

    // The last fill made again on a working image of the layout's size.
    void refill();
    QSize workSize() const;
    QSize gradientSize() const;

    TGradBox* m_gradBox;
    TDoubleG* m_doubleG;
    const ProfileLayout* m_layout = &kTwitterLayout;
    Bitmap m_texture; // the last texture tiled
    Bitmap m_work;
    std::optional<FillKind> m_pressed;
};

} // namespace corvane
