/*
 * Places a window next to, or centred over, a rectangle on the screen under that rectangle.
 * placeBeside and placeCentred are pure geometry: given a screen area and an outer size, they
 * return a top-left corner. placeClearOf and placeCentredOn find that screen area and work out the
 * outer size from the inside size plus the frame margins. They then set the inside geometry,
 * shifted by the frame's left and top margins. Neither does anything for a null window, an empty
 * rectangle or no screen.
 */
#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace corvane {

QPoint placeBeside(const QRect& window, const QRect& screen, QSize size)
{
    const int gap = 12;
    // The window's top clamped so that the new window fits vertically; the max keeps the bounds
    // ordered when the window is taller than the screen. Example: screen 0..1079, height 300,
    // window top 900 gives 779.
    const int top = std::clamp(window.top(), screen.top(), std::max(screen.top(), screen.bottom() - size.height()));
    const int left = std::clamp(window.left(), screen.left(), std::max(screen.left(), screen.right() - size.width()));
    const QPoint candidates[] = {
        {window.right() + gap, top},
        {window.left() - gap - size.width(), top},
        {left, window.bottom() + gap},
        {left, window.top() - gap - size.height()},
    };
    // The candidates are tried right, left, below, above, and the first that lies wholly on the
    // screen wins.
    for (const QPoint& p : candidates)
        if (screen.contains(QRect(p, size)))
            return p;
    // This fallback overlaps the window, which placeClearOf detects and refuses.
    return QPoint(window.right() - size.width() - gap, window.top() + gap);
}

namespace {

// The screen's free area around `place`, or an empty rectangle.
QRect screenArea(const QRect& place)
{
    // A point that lies on no screen falls back to the primary screen.
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The window's inside size and its frame; before the first showing the frame
// is unknown: a title bar is allowed for.
std::pair<QSize, QMargins> insideAndFrame(const QWidget* window)
{
    // A window never resized explicitly will open at its size hint, so that is the size to place.
    const QSize inside = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    // Before the first showing the frame geometry equals the inner geometry, so an unknown frame
    // is recognised by that equality.
    const bool frameKnown = frame != inner;
    const QMargins margins = frameKnown ? QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                                   frame.right() - inner.right(), frame.bottom() - inner.bottom())
                                        : QMargins(2, 24, 2, 2);
    return {inside, margins};
}

} // namespace

void placeClearOf(QWidget* window, const QRect& keepVisible)
{
    if (!window || keepVisible.isEmpty())
        return;
    const QRect area = screenArea(keepVisible);
    if (area.isEmpty())
        return;
    const auto [inside, margins] = insideAndFrame(window);
    const QSize size = inside.grownBy(margins);
    const QPoint p = placeBeside(keepVisible, area, size);
    // When no side fits, the returned place covers keepVisible, and the window is left where it
    // was.
    if (!area.contains(QRect(p, size)) || QRect(p, size).intersects(keepVisible))
        return;
    // The geometry is that of the inside, whether the frame is known yet or not.
    window->setGeometry(QRect(p + QPoint(margins.left(), margins.top()), inside));
}

QPoint placeCentred(const QRect& over, const QRect& keepClear, const QRect& screen, QSize size)
{
    const int gap = 12;
    QRect r(QPoint(), size);
    r.moveCenter(over.center());
    if (r.intersects(keepClear)) {
        // Its right edge ends 12 px left of keepClear; when that runs off the screen, it starts 12
        // px right of keepClear instead.
        r.moveRight(keepClear.left() - 1 - gap);
        if (r.left() < screen.left())
            r.moveLeft(keepClear.right() + 1 + gap);
    }
    // On the screen, the top-left corner first.
    r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() + 1 - r.width())));
    r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() + 1 - r.height())));
    return r.topLeft();
}

void placeCentredOn(QWidget* window, const QRect& over, const QRect& keepClear)
{
    if (!window || over.isEmpty())
        return;
    const QRect area = screenArea(over);
    if (area.isEmpty())
        return;
    const auto [inside, margins] = insideAndFrame(window);
    const QPoint p = placeCentred(over, keepClear, area, inside.grownBy(margins));
    window->setGeometry(QRect(p + QPoint(margins.left(), margins.top()), inside));
}

} // namespace corvane
