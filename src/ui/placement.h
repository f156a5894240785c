#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvane {

// Where a window of the given size goes beside `window` without covering it:
// right, left, below, above, the first that lies wholly on `screen`; when none
// fits, over the window's top-right corner.
QPoint placeBeside(const QRect& window, const QRect& screen, QSize size);

// Moves a window that is about to be shown so that it keeps `keepVisible`
// (global coordinates) uncovered, when the screen has room beside it; leaves
// the window where it is otherwise. Used by dialogs whose changes are shown
// live on the main window's preview.
void placeClearOf(QWidget* window, const QRect& keepVisible);

// Where a window of the given size goes centred on `over`; when it would
// overlap `keepClear`, moved sideways just clear of it (to its left, or to its
// right when the left has no room); kept on `screen`.
QPoint placeCentred(const QRect& over, const QRect& keepClear, const QRect& screen, QSize size);

// Moves a window that is about to be shown to placeCentred on `over`, clear
// of `keepClear` (global coordinates).
void placeCentredOn(QWidget* window, const QRect& over, const QRect& keepClear);

} // namespace corvane
