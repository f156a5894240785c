#pragma once

#include "designers/social_button.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace corvane {

class ColorButton;
class TGradBox;

// The designer's preview surface: shows the composed button and reports a
// click with the left button.
class TSocialZone : public QWidget {
    Q_OBJECT
public:
    explicit TSocialZone(QWidget* parent = nullptr);
    void setPicture(const Bitmap& picture);
    const Bitmap& picture() const { return m_picture; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    Bitmap m_picture;
};

// "Social Network Link Designer": a follow-me button made of a rounded bar,
// a network icon and a label. Created once; keeps every setting between
// uses. A click on the preview saves the button picture; OK hands it to the
// caller (picture()).
class TSocialBox : public QDialog {
    Q_OBJECT
public:
    // The gradient dialog is the main window's; the data folder holds
    // "Icons" and "BackBars" (the running program's data folder when empty).
    explicit TSocialBox(TGradBox* gradBox, QWidget* parent = nullptr, const QString& dataFolder = QString());

    // The composition and its working state.
    SocialButton& button() { return m_button; }
    const SocialButton& button() const { return m_button; }
    // The button picture: the three layers flattened on transparency.
    Bitmap picture() const { return m_button.flattened(); }

    static const QString OpenIconFilter;
    static const QString SaveDFilter;
    static const QString HelpText;
    // Web addresses (settings "Web/Fonts", "Web/ArtCommunity", "Web/IconSearch").
    static QString fontsAddress();
    static QString artCommunityAddress();
    static QString iconSearchAddress();

    // Where "Icons" and "BackBars" are.
    QString DataFolder;

    // ---- controls (object names are the same)
    QScrollArea* ZoneBox = nullptr;
    TSocialZone* Zone = nullptr;
    QPushButton *PreviewBtn = nullptr, *HelpBtn = nullptr, *OKBtn = nullptr, *CancelBtn = nullptr;
    ColorButton* ColorButton1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    // "Text"
    QLineEdit* Link = nullptr;
    QSpinBox* TextSize = nullptr;
    ColorButton* TextColor = nullptr;
    QPushButton* FontBtn = nullptr;
    QSpinBox *TX = nullptr, *TY = nullptr;
    QComboBox* TextPos = nullptr;
    QCheckBox* Shadow = nullptr;
    ColorButton* SColor = nullptr;
    QSpinBox* BlurSize = nullptr;
    QSpinBox *SX = nullptr, *SY = nullptr;
    QPushButton* FontBtn1 = nullptr;
    // "Icon"
    QComboBox* SocIcons = nullptr;
    QPushButton* LoadIconBtn = nullptr;
    QSpinBox *IX = nullptr, *IY = nullptr;
    QPushButton *LoadIconBtn1 = nullptr, *LoadIconBtn2 = nullptr;
    // "Background Bar"
    QPushButton *SolidFill = nullptr, *GradientBtn = nullptr, *NoFillBtn = nullptr;
    QSpinBox* BOpacity = nullptr;
    QSpinBox *BX = nullptr, *BY = nullptr;
    QSpinBox* BBSize = nullptr;
    ColorButton* BBColor = nullptr;
    QSpinBox *BBW = nullptr, *BBH = nullptr, *BRound = nullptr;
    QScrollArea* PatternBox = nullptr;
    std::array<QToolButton*, 31> Images{}; // Image1 .. Image31
    QPushButton* LoadIconBtn3 = nullptr;

    // ---- the designer's operations
    // Takes the controls into the settings, renders, repaints.
    void RenderSocialPreview();
    void DrawBar();
    void MakeBarGradient();
    // Composes the preview surface: the background colour under the stack.
    void ZoneRedraw();
    // Thumbnails of the patterns (made once, when first needed).
    void makeThumbnails();

public slots:
    void PreviewBtnClick();
    void TXChange();
    void IXChange();
    void TextPosChange();
    void ShadowChange();
    void FontBtnClick();
    void ColorChange();
    void SocIconsChange();
    void LoadIconBtnClick();
    void SolidFillClick();
    void GradientBtnClick();
    void NoFillBtnClick();
    // Image1Click .. Image31Click: pattern 0..30.
    void ImageClick(int index);
    void LoadIconBtn3Click();
    void ZoneClick();
    void HelpBtnClick();
    void FontBtn1Click();
    void LoadIconBtn1Click();
    void LoadIconBtn2Click();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void readControls();
    void showError(const QString& text);
    // A picture for the icon or the bar; empty (and the error shown) when it cannot be read.
    Bitmap readPicture(const QString& path);

    TGradBox* m_gradBox = nullptr;
    SocialButton m_button;
    bool m_thumbnailsMade = false;
};

} // namespace corvane
