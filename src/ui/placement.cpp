#include "ui/placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace corvane {

QPoint placeBeside(const QRect& window, const QRect& screen, QSize size)
{
    const int gap = 12;
    const int top = std::clamp(window.top(), screen.top(), std::max(screen.top(), screen.bottom() - size.height()));
    const int left = std::clamp(window.left(), screen.left(), std::max(screen.left(), screen.right() - size.width()));
    const QPoint candidates[] = {
        {window.right() + gap, top},
        {window.left() - gap - size.width(), top},
        {left, window.bottom() + gap},
        {left, window.top() - gap - size.height()},
    };
    for (const QPoint& p : candidates)
        if (screen.contains(QRect(p, size)))
            return p;
    return QPoint(window.right() - size.width() - gap, window.top() + gap);
}

void placeClearOf(QWidget* window, const QRect& keepVisible)
{
    if (!window || keepVisible.isEmpty())
        return;
    QScreen* screen = QGuiApplication::screenAt(keepVisible.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the first showing the frame is unknown: allow for a title bar.
    const QSize inside = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    const bool frameKnown = frame != inner;
    const QMargins margins = frameKnown ? QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                                   frame.right() - inner.right(), frame.bottom() - inner.bottom())
                                        : QMargins(2, 24, 2, 2);
    const QSize size = inside.grownBy(margins);
    const QPoint p = placeBeside(keepVisible, area, size);
    if (!area.contains(QRect(p, size)) || QRect(p, size).intersects(keepVisible))
        return;
    // The geometry is that of the inside, whether the frame is known yet or not.
    window->setGeometry(QRect(p + QPoint(margins.left(), margins.top()), inside));
}

} // namespace corvane
