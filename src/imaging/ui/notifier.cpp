/*
 * Shows a frameless tool-tip window with a bold title and a wrapped text, placed beside its
 * owner's window, which fades out after a timer or closes at once on a click. notify is the entry
 * point: it discards any Notifier already a direct child of the owner, then builds, sizes, places
 * and shows a new one. The single-shot timer started in the constructor calls fadeOut, which
 * animates windowOpacity to zero and closes the widget when done. WA_DeleteOnClose then deletes
 * it, and m_fading keeps a second fade from starting.
 */
#include "imaging/ui/notifier.h"

#include "ui/placement.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

Notifier::Notifier(QWidget* owner, const QString& title, const QString& text, int durationMs)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_title(title)
    , m_text(text)
{
    setObjectName(QStringLiteral("Notifier"));
    // Both the click and the end of the fade call close(), which deletes the widget, so the
    // pointer returned by notify must not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps keyboard focus in the owner's window while the notice is shown.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Lets the rounded corners drawn in paintEvent show what lies behind; the labels' transparent
    // style sheet serves the same end.
    setAttribute(Qt::WA_TranslucentBackground);

    auto* titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("NotifierTitle"));
    QFont f = titleLabel->font();
    f.setBold(true);
    // The title is 15% larger than the label's default, so 10 pt becomes 11.5 pt.
    f.setPointSizeF(f.pointSizeF() * 1.15);
    titleLabel->setFont(f);
    auto* textLabel = new QLabel(text, this);
    textLabel->setObjectName(QStringLiteral("NotifierText"));
    textLabel->setWordWrap(true);
    // Long text wraps into more lines instead of widening the box past 380 px; adjustSize in
    // notify then takes up the extra height.
    textLabel->setMaximumWidth(380);
    const QString style = QStringLiteral("color: #F4F4F4; background: transparent;");
    titleLabel->setStyleSheet(style);
    textLabel->setStyleSheet(style);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 14);
    layout->setSpacing(6);
    layout->addWidget(titleLabel);
    layout->addWidget(textLabel);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &Notifier::fadeOut);
    // A negative duration is clamped to 0, so the fade begins as soon as the event loop runs the
    // timer.
    m_timer->start(std::max(0, durationMs));
}

Notifier* Notifier::notify(QWidget* owner, const QString& title, const QString& text, int durationMs)
{
    if (owner) {
        // Only direct children of this owner are replaced; with a null owner nothing is removed.
        for (Notifier* old : owner->findChildren<Notifier*>(QString(), Qt::FindDirectChildrenOnly)) {
            old->hide();
            // Detaching first takes the old notice out of the owner's children at once, before the
            // deferred deletion, so the new one is the owner's only Notifier child.
            old->setParent(nullptr);
            old->deleteLater();
        }
    }
    auto* n = new Notifier(owner, title, text, durationMs);
    // place reads size(), so the widget must fit its labels before it is placed.
    n->adjustSize();
    n->place();
    n->show();
    return n;
}

QPoint Notifier::placeBeside(const QRect& window, const QRect& screen, QSize size)
{
    // Beside the window, where it hides none of its controls.
    return corvane::placeBeside(window, screen, size);
}

void Notifier::place()
{
    QRect screen, window;
    if (QScreen* s = QGuiApplication::primaryScreen())
        screen = s->availableGeometry();
    if (parentWidget())
        window = parentWidget()->window()->frameGeometry();
    // With no parent, the primary screen's available area stands for the window; with no screen,
    // the window stands for the screen; if both are empty the widget keeps its position.
    if (window.isEmpty())
        window = screen;
    if (screen.isEmpty())
        screen = window;
    if (window.isEmpty())
        return;
    move(placeBeside(window, screen, size()));
}

void Notifier::fadeOut()
{
    // The timer and a direct call can both reach this point; only the first starts an animation.
    if (m_fading)
        return;
    m_fading = true;
    // An early fade started by a direct call leaves no pending timeout behind.
    m_timer->stop();
    auto* anim = new QPropertyAnimation(this, "windowOpacity", this);
    anim->setDuration(700);
    anim->setStartValue(windowOpacity());
    anim->setEndValue(0.0);
    // Closing at the end of the fade also deletes the widget, because WA_DeleteOnClose is set.
    connect(anim, &QPropertyAnimation::finished, this, &QWidget::close);
    anim->start();
}

void Notifier::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // A click closes the notice at once, even in the middle of a fade.
    close();
}

void Notifier::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(QColor(40, 44, 52, 235));
    // The half-pixel inset keeps the 1 px antialiased border inside rect(), so it is not clipped
    // at the edges.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace corvane
