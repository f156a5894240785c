#pragma once

#include "imaging/bokeh.h"
#include "imaging/layered_bitmap.h"

#include <QDialog>
#include <QPoint>
#include <QWidget>

#include <optional>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace corvane {

class TBokehBox;
class TLayer2Box;

// The drawing surface of the bokeh designer: shows a picture, reports the mouse.
class TBokehZone : public QWidget {
    Q_OBJECT
public:
    explicit TBokehZone(QWidget* parent = nullptr);
    void setPicture(const Bitmap* picture) { m_picture = picture; }
    // The size of the pictures shown: a picture wider than kMaxShownWidth is
    // shown reduced to that width; mouse positions are reported in the
    // picture's pixels.
    void setPictureSize(QSize size);
    double shownScale() const { return m_scale; }
    static constexpr int kMaxShownWidth = 780;

signals:
    void pressed(QPoint pos);
    void moved(QPoint pos, Qt::MouseButtons buttons);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint inPicture(QPointF pos) const;

    const Bitmap* m_picture = nullptr;
    double m_scale = 1;
};

// "Bokeh Maker": a small stack of bokeh layers over a copy of the cover photo,
// each layer with its own opacity, position and blend mode. Created once; its
// layers stay from one use to the next.
class TBokehForm : public QDialog {
    Q_OBJECT
public:
    // List item states (the icon number of an item).
    enum ItemIcon { TrashedItem = 0, BokehItem = 1, BackgroundItem = 2 };

    explicit TBokehForm(QWidget* parent = nullptr);

    // Puts a copy of the cover photo into the bottom (background) layer. When
    // the background was deleted for good, a new one is put at the bottom.
    void setBackground(const Bitmap& cover);
    // The designer's stack flattened: hidden layers skipped, each layer with
    // its opacity, position and blend mode.
    Bitmap flattened() const;
    // "Advanced Bokeh": background from the cover, the designer shown through
    // the prompts; the flattened picture on OK, nothing otherwise.
    std::optional<Bitmap> run(const Bitmap& cover);
    // The size of the pictures the designer makes (a layout's header; 520 x
    // 260 at first). The layers it holds are resampled to it, their places
    // scaled alike, so a design carries over to a document of another layout.
    void setPictureSize(QSize size);
    QSize pictureSize() const { return m_stack.size(); }

    // A fixed seed makes the added layers repeatable (tests, automation).
    void setRandomSeed(uint64_t seed) { m_random.reseed(seed); }

    const LayeredBitmap& stack() const { return m_stack; }
    LayeredBitmap& stack() { return m_stack; }
    // The picture BZone shows: white, the visible layers composed on it.
    const Bitmap& surface() const { return m_surface; }
    int addedCount() const { return m_added; }
    bool moveMode() const { return m_moveMode; }
    static int itemIcon(const QListWidgetItem* item);

    TBokehZone* BZone;
    QListWidget* LayerList;
    QToolButton *AddLayerBtn, *RemoveLayer, *RestoreLayer, *UpLayer, *DownLayer, *CopyLayer, *LProps, *MoveBtn,
        *HelpBtn;
    QPushButton *OKBtn, *CancelBtn;
    TBokehBox* BokehBox;
    TLayer2Box* Layer2Box;

public slots:
    void AddLayerBtnClick();
    void RemoveLayerClick();
    void RestoreLayerClick();
    void UpLayerClick();
    void DownLayerClick();
    void CopyLayerClick();
    void LPropsClick();
    void MoveBtnClick();
    void HelpBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void LayerListItemChecked(QListWidgetItem* item);
    void LayerListSelectItem();
    void LayerListDblClick(QListWidgetItem* item);
    void BZoneMouseDown(QPoint pos);
    void BZoneMouseMove(QPoint pos, Qt::MouseButtons buttons);
    // Recomposes the surface and repaints BZone.
    void BZoneRedraw();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    int selectedIndex() const; // the single selected item's index, or -1
    QListWidgetItem* makeItem(const QString& caption, int icon, bool checked, bool background = false);
    void setItemIcon(QListWidgetItem* item, int icon);
    void setChecked(QListWidgetItem* item, bool checked);
    void swapLayers(int i, int j);
    void freezeForMove();
    void unfreeze(); // drops the pre-composed pictures of a move

    LayeredBitmap m_stack;
    Bitmap m_surface;
    RandomGenerator m_random = RandomGenerator::fromClock();
    int m_added = 0;
    QPoint m_lastPos;
    bool m_moveMode = false;
    bool m_syncing = false;
    int m_frozenAround = -1;
};

} // namespace corvane
