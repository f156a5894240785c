#pragma once

// The fixed places of a profile mock-up. Every position of the document is an
// integer pair in pixels of the preview surface; the document, the preview
// overlay, avatar slicing and export read their places from one of these
// values, never from literals of their own. Another profile site is one more
// value.

#include "imaging/bitmap.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace corvane {

struct ProfileLayout {
    QSize preview;             // the preview surface and both layer stacks
    QRect card;                // the card with rounded corners
    int cardRadius;
    QRect headerWindow;        // where the document layers show
    QPoint coverPosition;      // default top-left corner of the cover photo
    QSize coverSize;           // size of a new (default) cover photo
    QRect avatarFrame;         // the white frame around the avatar
    int avatarFrameRadius;
    QRect avatar;              // the avatar picture; its size is the avatar's size
    QRect exportedHeader;      // the rectangle of the composed document that is exported

    Pixel pageColor;           // the page around the card and the preview background
    Pixel cardOutlineColor;
    Pixel cardBottomColor;     // the card below the header window
    Pixel avatarFrameOutline;
    Pixel avatarFrameFill;
    Pixel startCoverColor;     // the cover photo right after start-up

    // Templates made for the older wide-cover layout are converted to this
    // cover size (placed at coverPosition).
    QSize convertedCoverSize;

    QSize avatarSize() const { return avatar.size(); }
};

// The Twitter profile of the designer: a 550 x 350 surface, a 520 x 260 header
// and a 73 x 73 avatar.
inline constexpr ProfileLayout kTwitterLayout{
    /*preview*/ QSize(550, 350),
    /*card*/ QRect(15, 20, 522, 312),
    /*cardRadius*/ 6,
    /*headerWindow*/ QRect(15, 20, 522, 261),
    /*coverPosition*/ QPoint(16, 21),
    /*coverSize*/ QSize(520, 260),
    /*avatarFrame*/ QRect(220, 41, 81, 81),
    /*avatarFrameRadius*/ 4,
    /*avatar*/ QRect(224, 45, 73, 73),
    /*exportedHeader*/ QRect(16, 21, 520, 260),
    /*pageColor*/ Pixel(220, 223, 227),
    /*cardOutlineColor*/ Pixel(133, 133, 133),
    /*cardBottomColor*/ Pixel(100, 100, 100),
    /*avatarFrameOutline*/ Pixel(0, 0, 0, 127),
    /*avatarFrameFill*/ Pixel(255, 255, 255),
    /*startCoverColor*/ Pixel(245, 245, 245),
    /*convertedCoverSize*/ QSize(632, 260),
};

} // namespace corvane
