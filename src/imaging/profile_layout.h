#pragma once

// The fixed places of a profile mock-up. Every position of the document is an
// integer pair in pixels of the preview surface (the layout's pixels); the
// document, the preview overlay, avatar slicing and export read their places
// from one of these values, never from literals of their own. Another profile
// site is one more value in profileLayouts().
//
// The numbers of today's pages (sizes, limits, the crops of phone apps) are
// kept here and nowhere else, so a page that changes is one edit.

#include "imaging/bitmap.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <span>

namespace corvane {

// A part of the header that a platform covers or crops somewhere; drawn as a
// dashed outline over the preview on request, never exported.
struct SafeArea {
    const char* name;
    QRect rect; // in layout pixels (the preview surface's)
};

struct ProfileLayout {
    const char* id;            // "classic", "x", "linkedin": command lines and "layout.xml"
    const char* name;          // shown to the user: "Twitter (classic)", "X", "LinkedIn"

    QSize preview;             // the preview surface and both layer stacks
    QRect card;                // the card with rounded corners
    int cardRadius;
    QRect headerWindow;        // where the document layers show
    QPoint coverPosition;      // default top-left corner of the cover photo
    QSize coverSize;           // size of a new (default) cover photo
    QRect avatarFrame;         // the frame (square) or ring (round) around the avatar
    int avatarFrameRadius;
    QRect avatar;              // where the avatar shows on the mock-up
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

    // The avatar as a file: its size, and whether the platform shows it as a
    // circle (a display mask; the exported file stays square). A round avatar
    // is shown resampled into `avatar` with the frame drawn as a ring.
    QSize avatarFile;
    bool roundAvatar;

    // Upload limits in bytes (0: none).
    qint64 headerLimit;
    qint64 avatarLimit;

    std::array<SafeArea, 4> safeAreaSlots;
    int safeAreaCount;

    QSize avatarSize() const { return avatarFile; }
    QSize headerSize() const { return exportedHeader.size(); }
    std::span<const SafeArea> safeAreas() const { return {safeAreaSlots.data(), size_t(safeAreaCount)}; }
    QString displayName() const { return QString::fromUtf8(name); }
    QString idName() const { return QString::fromLatin1(id); }
};

// The Twitter profile of the designer: a 550 x 350 surface, a 520 x 260 header
// and a 73 x 73 avatar in a square frame above it. The default layout.
inline constexpr ProfileLayout kTwitterLayout{
    /*id*/ "classic",
    /*name*/ "Twitter (classic)",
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
    /*avatarFile*/ QSize(73, 73),
    /*roundAvatar*/ false,
    /*headerLimit*/ 0,
    /*avatarLimit*/ 0,
    /*safeAreaSlots*/ {SafeArea{"Avatar", QRect(220, 41, 81, 81)}},
    /*safeAreaCount*/ 1,
};

// X: a 1500 x 500 header (3:1). The desktop page shows it across a 600 px
// column, so one column pixel is 2.5 header pixels: the avatar circle, about
// 134 px across with a 4 px ring of the page colour, 16 px from the header's
// left and centred on its bottom edge, becomes a 336 px circle in a 356 px
// ring 40 px from the left. Phone apps crop 50 to 90 px at top and bottom in
// some reports (the band keeps 60 px off each, the usual figure) and keep only
// the central 1200 x 500 in others: both bands are marked.
inline constexpr ProfileLayout kXLayout{
    /*id*/ "x",
    /*name*/ "X",
    /*preview*/ QSize(1540, 760),
    /*card*/ QRect(19, 19, 1502, 722),
    /*cardRadius*/ 0,
    /*headerWindow*/ QRect(20, 20, 1500, 500),
    /*coverPosition*/ QPoint(20, 20),
    /*coverSize*/ QSize(1500, 500),
    /*avatarFrame*/ QRect(60, 342, 356, 356),
    /*avatarFrameRadius*/ 178,
    /*avatar*/ QRect(70, 352, 336, 336),
    /*exportedHeader*/ QRect(20, 20, 1500, 500),
    /*pageColor*/ Pixel(255, 255, 255),
    /*cardOutlineColor*/ Pixel(239, 243, 244),
    /*cardBottomColor*/ Pixel(255, 255, 255),
    /*avatarFrameOutline*/ Pixel(0, 0, 0, 0),
    /*avatarFrameFill*/ Pixel(255, 255, 255),
    /*startCoverColor*/ Pixel(207, 217, 222),
    /*convertedCoverSize*/ QSize(1215, 500),
    /*avatarFile*/ QSize(400, 400),
    /*roundAvatar*/ true,
    /*headerLimit*/ 5'000'000,
    /*avatarLimit*/ 2'000'000,
    /*safeAreaSlots*/ {SafeArea{"Avatar", QRect(60, 342, 356, 178)},
                       SafeArea{"Phone (top and bottom)", QRect(20, 80, 1500, 380)},
                       SafeArea{"Phone (sides)", QRect(170, 20, 1200, 500)}},
    /*safeAreaCount*/ 3,
};

// LinkedIn: a 1584 x 396 background (4:1). The desktop card shows it about
// 804 px wide (1 card pixel is about 1.97 background pixels): the photo, a
// 152 px circle with a 4 px white ring, 24 px from the left and overlapping
// the background by 112 of its 160 px, becomes a 300 px circle in a 316 px
// ring 47 px from the left with 221 px over the background. Phones show about
// the central 60 % of the width (x 317 to 1267) and move the photo towards
// the centre: both photo places are marked.
inline constexpr ProfileLayout kLinkedInLayout{
    /*id*/ "linkedin",
    /*name*/ "LinkedIn",
    /*preview*/ QSize(1624, 740),
    /*card*/ QRect(20, 20, 1584, 700),
    /*cardRadius*/ 16,
    /*headerWindow*/ QRect(20, 20, 1584, 396),
    /*coverPosition*/ QPoint(20, 20),
    /*coverSize*/ QSize(1584, 396),
    /*avatarFrame*/ QRect(67, 195, 316, 316),
    /*avatarFrameRadius*/ 158,
    /*avatar*/ QRect(75, 203, 300, 300),
    /*exportedHeader*/ QRect(20, 20, 1584, 396),
    /*pageColor*/ Pixel(244, 242, 238),
    /*cardOutlineColor*/ Pixel(224, 223, 220),
    /*cardBottomColor*/ Pixel(255, 255, 255),
    /*avatarFrameOutline*/ Pixel(0, 0, 0, 0),
    /*avatarFrameFill*/ Pixel(255, 255, 255),
    /*startCoverColor*/ Pixel(160, 180, 192),
    /*convertedCoverSize*/ QSize(963, 396),
    /*avatarFile*/ QSize(400, 400),
    /*roundAvatar*/ true,
    /*headerLimit*/ 8'000'000,
    /*avatarLimit*/ 8'000'000,
    /*safeAreaSlots*/ {SafeArea{"Photo", QRect(67, 195, 316, 221)},
                       SafeArea{"Photo (phone)", QRect(654, 195, 316, 221)},
                       SafeArea{"Phone (sides)", QRect(337, 20, 950, 396)}},
    /*safeAreaCount*/ 3,
};

// Every layout, the default first.
inline constexpr std::array<const ProfileLayout*, 3> kProfileLayouts{&kTwitterLayout, &kXLayout, &kLinkedInLayout};
inline std::span<const ProfileLayout* const> profileLayouts() { return kProfileLayouts; }

// The layout of an id ("classic", "x", "linkedin") or a name ("X"), letter
// case ignored; null when there is none.
const ProfileLayout* findProfileLayout(const QString& idOrName);

// The text designer's canvas in layout pixels: the classic designer draws on
// the whole preview surface (its text layers are pictures of that size at
// (0, 0)); the other layouts' on the header, so that a text layer is a
// picture of the header's size at its corner.
inline QRect textCanvas(const ProfileLayout& layout)
{
    return &layout == &kTwitterLayout ? QRect(QPoint(0, 0), layout.preview) : layout.exportedHeader;
}
// Where on that canvas the designer's text is seen and lines are aligned
// within (canvas pixels; empty: the whole canvas).
inline QRect textShownArea(const ProfileLayout& layout)
{
    return &layout == &kTwitterLayout ? layout.headerWindow : QRect();
}
// How many of the layout's header pixels make one of the classic header's:
// the scale designers draw at so that a button or a code keeps its share of
// the header (1 for the classic layout).
inline double headerScale(const ProfileLayout& layout)
{
    return double(layout.exportedHeader.width()) / kTwitterLayout.exportedHeader.width();
}

} // namespace corvane
