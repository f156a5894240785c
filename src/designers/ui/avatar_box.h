#pragma once

#include "designers/avatar_crop.h"

#include <QDialog>
#include <QPoint>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace corvane {

class TAvatarBox;

// The avatar dialog's 120 x 120 preview: paints what the dialog composed and
// hands the mouse to it.
class TAvatarZone : public QWidget {
    Q_OBJECT
public:
    explicit TAvatarZone(TAvatarBox* box, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    TAvatarBox* m_box;
};

// "AvatarBox": makes the 73 x 73 avatar from a picture file. The picture,
// scaled to fit or reduced to 160 x 120, lies under a square window that the
// user pans with the arrows or by dragging; OK hands the window's content to
// the caller (avatar()). Created once; keeps its picture, place and "Scale
// to fit" between uses.
class TAvatarBox : public QDialog {
    Q_OBJECT
public:
    explicit TAvatarBox(QWidget* parent = nullptr);

    static const QString OpenAvatarFilter;

    AvatarCrop& crop() { return m_crop; }
    const AvatarCrop& crop() const { return m_crop; }
    // The preview as last painted, and its window: the avatar OK gives.
    const Bitmap& surface() const { return m_surface; }
    Bitmap avatar() const { return m_surface.copy(AvatarCrop::kCropWindow); }
    // For a page that shows the avatar round: the window marks the circle.
    void setRound(bool round)
    {
        m_crop.setRound(round);
        ZoneRedraw();
    }
    // The same at a layout's avatar size (avatar() at 73 x 73).
    Bitmap avatar(QSize size) const
    {
        return size == AvatarCrop::kCropWindow.size() ? avatar() : m_crop.avatarAt(size);
    }

    // Loads a picture as the source; false (the error shown, nothing changed)
    // when it cannot be read.
    bool loadPicture(const QString& path);

    // ---- controls (object names are the same)
    TAvatarZone* Zone = nullptr;
    QPushButton* OKBtn1 = nullptr;
    QToolButton *MoveUp = nullptr, *MoveLeft = nullptr, *MoveRight = nullptr, *MoveDown = nullptr;
    QCheckBox* ScaleBox = nullptr;
    QLabel *Label3 = nullptr, *Label1 = nullptr, *Label2 = nullptr;
    QPushButton *OKBtn = nullptr, *CancelBtn = nullptr;

    void ZoneRedraw();
    void ZoneMouseDown(QPoint p);
    void ZoneMouseMove(Qt::MouseButtons buttons, QPoint p);

public slots:
    void OKBtn1Click();
    void ScaleBoxChange();
    void Label3Click();
    void MoveUpClick();
    void MoveLeftClick();
    void MoveRightClick();
    void MoveDownClick();
    void OKBtnClick();
    void CancelBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void move(QPoint delta);
    void enablePanning(bool on);

    AvatarCrop m_crop;
    Bitmap m_surface;
    QPoint m_last;
};

} // namespace corvane
