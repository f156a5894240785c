#pragma once

#include "designers/qr_code.h"

#include <QDialog>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace corvane {

class ColorButton;

// The preview of the QR dialog: the code at 1:1 on a checkerboard, so that a
// transparent light colour shows as such.
class TQRZone : public QWidget {
    Q_OBJECT
public:
    explicit TQRZone(QWidget* parent = nullptr);
    void setPicture(const Bitmap& picture);
    const Bitmap& picture() const { return m_picture; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bitmap m_picture;
};

// "Insert QR Code": a QR or Micro QR code from a text or an address, with its
// error correction, module size, quiet zone, colours and module shape,
// previewed live. The symbol's version and module count are shown; a text too
// long for the chosen symbol is told in the dialog and OK is disabled.
// Created once; its settings stay for the whole run.
class TQRBox : public QDialog {
    Q_OBJECT
public:
    explicit TQRBox(QWidget* parent = nullptr);

    // The controls' settings, and setting them all at once (for editing a
    // layer again) without the per-control reactions; the preview follows.
    QrCodeSettings settings() const;
    void setSettings(const QrCodeSettings& settings);

    // What the settings make now: the picture (empty when the text cannot be
    // encoded), the symbol and the message for the user.
    const Bitmap& picture() const { return Zone->picture(); }
    const QrSymbol& symbol() const { return m_symbol; }
    QString message() const;

    // Shows the dialog through the prompts, starting from `initial` when
    // given (else from the last settings); the settings on OK when they make
    // a code, nothing otherwise.
    std::optional<QrCodeSettings> run(const std::optional<QrCodeSettings>& initial = std::nullopt);

    QPlainTextEdit* TextEdit;
    QComboBox* EccBox;
    QCheckBox *MicroBox, *TransparentBox, *RoundedBox;
    QSpinBox *ModuleSpin, *QuietSpin;
    ColorButton *DarkBtn, *LightBtn;
    QLabel *InfoLabel, *ErrorLabel;
    QScrollArea* PreviewArea;
    TQRZone* Zone;
    QPushButton *OKBtn, *CancelBtn;

public slots:
    // Every control's change: the code is made again and shown.
    void SettingsChange();
    void TransparentBoxClick();
    void OKBtnClick();
    void CancelBtnClick();

private:
    void refresh();

    // The last encoding and what it was made from.
    QrSymbol m_symbol;
    QString m_error;
    bool m_encoded = false;
    QString m_encodedText;
    QrErrorLevel m_encodedLevel = QrErrorLevel::M;
    bool m_encodedMicro = false;
};

} // namespace corvane
