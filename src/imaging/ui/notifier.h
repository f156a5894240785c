#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace corvane {

// A small transient notification: a title and a text in a frameless box near
// the bottom right of the owner's window. It stays a few seconds, then fades
// out and deletes itself; a click dismisses it at once. Showing a new one for
// the same owner replaces the previous one.
class Notifier : public QWidget {
    Q_OBJECT
public:
    // Where a notice of `size` goes for a window on a screen (global
    // coordinates): beside the window, covering none of its controls.
    static QPoint placeBeside(const QRect& window, const QRect& screen, QSize size);
    static constexpr int kDefaultDuration = 4000; // milliseconds before the fade starts

    // Shows a notification for owner (may be null: then it sits near the
    // bottom right of the primary screen). The returned widget is a child of
    // owner and is found with owner->findChild<Notifier*>("Notifier").
    static Notifier* notify(QWidget* owner, const QString& title, const QString& text,
                            int durationMs = kDefaultDuration);

    QString title() const { return m_title; }
    QString text() const { return m_text; }
    bool isFading() const { return m_fading; }

    // Starts the fade at once (also what the timer does).
    void fadeOut();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Notifier(QWidget* owner, const QString& title, const QString& text, int durationMs);
    void place();

    QString m_title, m_text;
    QTimer* m_timer = nullptr;
    bool m_fading = false;
};

} // namespace corvane
