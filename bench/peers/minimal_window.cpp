// The start-up benchmark's peer: the least a Qt Widgets program of this kind
// does before its window shows. A main window with a menu bar and a label
// showing text, the size of ours; with --quit-after-show it leaves as soon as
// the window has been shown, and with --quit-after-first-paint right after
// the window's first paint has been handed to the screen, without tearing
// anything down, exactly as corvane does. It links Qt Widgets only.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

namespace {

class QuitAfterFirstPaint : public QObject {
public:
    explicit QuitAfterFirstPaint(QWindow* window) : m_window(window) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window && (e->type() == QEvent::Expose || e->type() == QEvent::UpdateRequest))
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        return false;
    }

private:
    QWindow* m_window;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("E&xit"), &app, &QCoreApplication::quit);
    window.setCentralWidget(new QLabel(QStringLiteral("A minimal main window")));
    window.resize(800, 500);
    window.show();
    QuitAfterFirstPaint quitAfterPaint(window.windowHandle());
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-first-paint")))
        app.installEventFilter(&quitAfterPaint);
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-show"))) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return app.exec();
}
