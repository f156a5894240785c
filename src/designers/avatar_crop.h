#pragma once

// Making the avatar from a picture file: the picture, scaled by one of two
// rules, lies under a square window of a 120 x 120 preview that imitates the
// avatar frame of the profile page; the user moves it until the wanted part
// shows and takes the window's content.

#include "imaging/bitmap.h"
#include "imaging/layered_bitmap.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace corvane {

class AvatarCrop {
public:
    static constexpr QSize kPreviewSize{120, 120};
    // The window whose content becomes the avatar.
    static constexpr QRect kCropWindow{24, 25, 73, 73};
    // The white frame around the window.
    static constexpr QRect kFrame{20, 21, 81, 81};
    static constexpr int kFrameRadius = 4;
    static constexpr Pixel kBackground{0, 148, 255};
    static constexpr Pixel kStartPicture{220, 220, 220};
    // Without "Scale to fit" a picture larger than this is reduced to fit in it.
    static constexpr QSize kNoFitBox{160, 120};

    // The grey 73 x 73 square at the window's corner, and the frame.
    AvatarCrop();

    // Layer 0: the shown picture at the place the user moves it to;
    // layer 1: CropFrame at (0, 0).
    LayeredBitmap CropPreview;
    Bitmap CropFrame;
    // The loaded picture at its full size (empty before the first load).
    Bitmap SourcePicture;

    bool hasPicture() const { return !SourcePicture.isEmpty(); }
    // A page that shows the avatar round: the window's circle is marked, its
    // corners veiled (the frame only; avatarAt never draws it).
    void setRound(bool round);
    bool round() const { return m_round; }
    // A newly loaded picture, shown as recompute() makes it.
    void setSource(const Bitmap& picture, bool scaleToFit);
    // The shown picture made again from SourcePicture at its computed size
    // and place; any panning is dropped. Nothing happens before a load.
    void recompute(bool scaleToFit);
    // Moves the shown picture.
    void moveBy(QPoint delta);
    QPoint pictureOffset() const { return CropPreview.layerOffset(0); }
    const Bitmap& shownPicture() const { return CropPreview.layerBitmap(0); }

    // The preview as painted: the blue background with the stack over it.
    Bitmap paint() const;
    // The window's 73 x 73 pixels of the painted preview.
    Bitmap avatar() const;
    // What the window shows, drawn at `size` (a round page's 400 x 400): the
    // picture resampled from the loaded file, so it stays sharp. avatar() at
    // 73 x 73.
    Bitmap avatarAt(QSize size) const;

    // The size a w x h picture is shown at: with scaleToFit the longer side
    // becomes 73 (small pictures grow too); without it a picture larger than
    // 160 x 120 is reduced to fit inside, a smaller one keeps its size.
    // Sides are rounded halves to even.
    static QSize shownSize(QSize source, bool scaleToFit);
    // Where a picture of that size is put: at the window's corner, centred
    // vertically in the window with scaleToFit.
    static QPoint shownOffset(QSize shown, bool scaleToFit);

private:
    bool m_round = false;
};

// An avatar of `size` (a round page's 400 x 400) made from a picture: scaled
// (fine) so that it covers the square, or with scaleToFit lies inside it with
// transparency around, centred, then moved by `offset`.
Bitmap avatarOfSize(const Bitmap& picture, QSize size, bool scaleToFit, QPoint offset = {});

} // namespace corvane
