#pragma once

#include "imaging/layered_bitmap.h"

#include <QDialog>
#include <QWidget>

#include <optional>
#include <vector>

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollBar;

namespace corvane {

// The preview surface of the polka dot dialog: white, then the preview stack.
class TPolkaZone : public QWidget {
    Q_OBJECT
public:
    TPolkaZone(const LayeredBitmap* stack, QWidget* parent = nullptr);
    // Composes the stack afresh and repaints; call after the stack changed.
    void refresh();
    // White with the stack composed at (0, 0), the size of the surface, as of
    // the last refresh.
    const Bitmap& render() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const LayeredBitmap* m_stack;
    Bitmap m_surface;
};

// "Polka Dot Generator": a list of colours, a dot size and a spacing make a
// 520 x 260 pattern of dots (or one of another layout's header size),
// previewed over a copy of the cover photo (reduced when larger).
// Created once; its colours and settings stay for the whole run.
class TPolkaBox : public QDialog {
    Q_OBJECT
public:
    explicit TPolkaBox(QWidget* parent = nullptr);

    // "Polka Dot": the cover copied into the preview, the dialog shown through
    // the prompts; the pattern on OK, nothing otherwise.
    std::optional<Bitmap> run(const Bitmap& cover);
    // Puts a copy of the cover photo under the pattern in the preview.
    void setCover(const Bitmap& cover);
    // The size of the patterns made (a layout's header; 520 x 260 at first).
    void setPictureSize(QSize size);

    // The list's colours (their alpha included).
    std::vector<Pixel> colors() const;
    // Appends a colour with its swatch and caption.
    void addColor(Pixel color);
    // The settings text of a colour: red, green, blue, alpha, upper-case hex.
    static QString colorText(Pixel color);
    static Pixel colorFromText(const QString& text);

    const Bitmap& pattern() const { return m_pattern; }
    const LayeredBitmap& previewStack() const { return m_preview; }

    // Rebuilds the pattern from the current colours, size and spacing.
    void FormShow();

    QListWidget* CList;
    QLabel *ColorsLabel, *SizeL, *SpacingLabel, *SpacingLabel1;
    QScrollBar *PSize, *SpaceBar;
    QPushButton *AddC, *DelC, *PrevBtn, *HelpBtn, *OKBtn, *CancelBtn;
    QGroupBox* PreviewBox;
    TPolkaZone* Zone;

public slots:
    void PrevBtnClick();
    void AddCClick();
    void DelCClick();
    void CListDblClick();
    void CListSelectItem();
    void PSizeChange();
    void SpaceBarChange();
    void HelpBtnClick();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void setItemColor(QListWidgetItem* item, Pixel color);
    void updateButtons();

    Bitmap m_pattern;
    LayeredBitmap m_preview;
};

} // namespace corvane
