#pragma once

// What the compositions of layers share: where a placed picture meets an
// area, and how an area is cut into bands (all pictures per band, so that
// the destination rows stay in cache) and into chunks for the threads.

#include <QRect>
#include <QSize>

#include <algorithm>

namespace corvane {

// The part of a picture of `size` with its top-left corner at (x, y) that
// lies inside `clip`, in 64-bit arithmetic so that no position wraps; empty
// when they do not meet. The result lies inside clip, so it fits a QRect.
inline QRect placedOverlap(qint64 x, qint64 y, QSize size, const QRect& clip)
{
    const qint64 left = std::max<qint64>(x, clip.left());
    const qint64 top = std::max<qint64>(y, clip.top());
    const qint64 right = std::min<qint64>(x + size.width(), qint64(clip.left()) + clip.width());
    const qint64 bottom = std::min<qint64>(y + size.height(), qint64(clip.top()) + clip.height());
    if (left >= right || top >= bottom)
        return QRect();
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// Rows of a band of an area `width` pixels wide: about 1 MiB of the
// destination. Narrower bands switch between the sources' rows more often
// than the processor's prefetching follows (bands of 16 rows of a 550-pixel
// preview measured 1.3 to 1.5 times the time of whole layers drawn one after
// the other).
inline int bandRows(int width)
{
    return std::max(16, (1 << 20) / std::max(1, width * 4));
}

// Rows of a chunk handed to one thread when `pictures` pictures are laid
// over `area`: a small piece of work (a drag step, a small preview) stays
// one chunk.
inline int chunkRows(const QRect& area, qint64 pictures)
{
    const qint64 work = qint64(area.width()) * area.height() * pictures;
    return work < 400000 ? area.height() : std::max(4, 16384 / std::max(1, area.width()));
}

} // namespace corvane
