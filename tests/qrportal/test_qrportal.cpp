/*
 * Runs the portal window against generator pages written to temporary folders and checks its
 * title, icon, placement and view geometry, the fallback page for addresses that fail, the escaped
 * fallback HTML, the window without a web engine, and the exit code of run. Each test points the
 * stored generator address at a local page through setGeneratorPage. It then detects loading by
 * polling the view's title with waitFor, which keeps the event loop turning. main must set the
 * platform, sandbox and OpenGL sharing before QApplication exists, and must redirect the settings
 * path before any test runs.
 */
#include "qrportal/portal_window.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace qrportal;

namespace {

// QrPortal's settings live in a folder of the test's own.
QTemporaryDir& settingsDir()
{
    // Function-local static, so the folder lives from main's QSettings::setPath until the process
    // exits, when it is removed.
    static QTemporaryDir dir;
    return dir;
}

void setGeneratorPage(const QString& address)
{
    // The first test expects GeneratorPageAddress() to give back the value stored here.
    QSettings(QStringLiteral("Corvane"), QStringLiteral("QrPortal")).setValue("Web/QrGenerator", address);
}

// Waits until `done` holds, at most `ms` milliseconds.
bool waitFor(const std::function<bool()>& done, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    // Events are processed in slices of at most 20 ms, so signals such as title changes are
    // delivered while waiting.
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked once more after the deadline, so a condition that became true during the last slice
    // still counts.
    return done();
}

class QrPortal : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString page(const QString& title)
    {
        // Each fixture instance has its own temporary folder, so the fixed file name never
        // collides between tests.
        const QString path = dir.filePath("generator.html");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("<html><head><title>" + title + "</title></head><body>QR</body></html>").toUtf8());
        // The QFile closes, and so flushes, when it leaves scope, before the caller loads the URL;
        // the title lets tests recognise the load through view->title().
        return QUrl::fromLocalFile(path).toString();
    }
};

} // namespace

TEST_F(QrPortal, WindowOpensTheGeneratorPageAndItsViewFollowsEveryResize)
{
    setGeneratorPage(page("Local Generator"));
    PortalWindow window;
    ASSERT_EQ(window.CreateBrowserWindow(), 0);
    EXPECT_EQ(window.OpenURL(GeneratorPageAddress()), 0);
    window.show();
    EXPECT_EQ(window.windowTitle(), "ZXing QR Codes Generator");
    EXPECT_FALSE(window.windowIcon().isNull());
    EXPECT_EQ(window.frameGeometry(), QRect(100, 100, 800, 600)); // offscreen: no frame
    QWebEngineView* view = window.GetBrowserHandle();
    ASSERT_NE(view, nullptr);
    // Loading is asynchronous; if the 20 s wait runs out, the streamed message prints the last
    // title seen.
    ASSERT_TRUE(waitFor([&] { return view->title() == "Local Generator"; })) << view->title().toStdString();
    // The sizes grow and then shrink below the start, and after each one the view must cover
    // exactly the window's client rectangle.
    for (const QSize size : {QSize(640, 480), QSize(1024, 700), QSize(300, 200)}) {
        window.resize(size);
        // Lets the resize and layout events run before the geometry is compared.
        QCoreApplication::processEvents();
        EXPECT_EQ(view->geometry(), window.rect()) << size.width() << "x" << size.height();
    }
}

TEST_F(QrPortal, PageThatCannotBeLoadedGivesOurOwnPage)
{
    // A missing file, and a port on this machine where nothing listens: no network needed.
    for (const QString& address : {QUrl::fromLocalFile(dir.filePath("gone.html")).toString(),
                                  QStringLiteral("http://127.0.0.1:9/generator/")}) {
        PortalWindow window;
        ASSERT_EQ(window.CreateBrowserWindow(), 0);
        QList<QUrl> unavailable;
        // Collects every emitted URL, so the test can require one emission carrying the requested
        // address.
        QObject::connect(&window, &PortalWindow::pageUnavailable, [&](const QUrl& url) { unavailable << url; });
        window.OpenURL(address);
        window.show();
        QWebEngineView* view = window.GetBrowserHandle();
        EXPECT_TRUE(waitFor([&] { return view->title() == unavailablePageTitle(); }))
            << address.toStdString() << ": " << view->title().toStdString();
        EXPECT_EQ(unavailable, QList<QUrl>{QUrl(address)});
    }
}

TEST(QrPortalPage, NamesTheAddressAndTheReasonEscaped)
{
    // Both the URL and the reason carry markup; the checks require the reason escaped as entities
    // and no raw <b> from the query.
    const QString html = unavailablePage(QUrl("https://example.invalid/gen?a=<b>"), "Host <not> found");
    EXPECT_TRUE(html.contains("<title>" + unavailablePageTitle() + "</title>"));
    EXPECT_TRUE(html.contains("Host &lt;not&gt; found"));
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_TRUE(html.contains("Insert QR Code..."));
}

TEST(QrPortalWithoutWebEngine, EmptyWindowStillResizesAndCloses)
{
    // The variable is pointed at a missing helper to make webEngineAvailable() report false, then
    // restored, or removed if it was unset, so the next check and later tests see the engine
    // again.
    const QByteArray saved = qgetenv("QTWEBENGINEPROCESS_PATH");
    qputenv("QTWEBENGINEPROCESS_PATH", "/nonexistent/QtWebEngineProcess");
    EXPECT_FALSE(webEngineAvailable());
    qputenv("QTWEBENGINEPROCESS_PATH", saved);
    if (saved.isEmpty())
        qunsetenv("QTWEBENGINEPROCESS_PATH");
    EXPECT_TRUE(webEngineAvailable()); // this machine has the engine

    // With false passed, the window is expected to refuse to create or open a browser with the
    // codes below and to give no view, yet still resize and close as an ordinary window.
    PortalWindow window(false);
    EXPECT_EQ(window.CreateBrowserWindow(), -2);
    EXPECT_EQ(window.OpenURL("https://example.invalid/"), -5);
    EXPECT_EQ(window.GetBrowserHandle(), nullptr);
    window.show();
    window.resize(500, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.size(), QSize(500, 400));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(QrPortal, ClosingTheWindowEndsTheProgramWithZero)
{
    setGeneratorPage(page("Closing"));
    bool titled = false;
    // run gets the application and a callback that receives the window; the callback only wires
    // signals, and the test expects run to return 0 once the window is closed.
    const int code = run(*qApp, [&](PortalWindow& window) {
        EXPECT_EQ(window.GetBrowserHandle(), nullptr); // shown before the engine starts
        // The view exists only after browserCreated, so the title handler is attached there;
        // reaching the page's title proves the page loaded before the close.
        QObject::connect(&window, &PortalWindow::browserCreated, [&](QWebEngineView* view) {
            QObject::connect(view, &QWebEngineView::titleChanged, &window, [&](const QString& title) {
                if (title == "Closing") {
                    titled = true;
                    window.close();
                }
            });
        });
        QTimer::singleShot(20000, &window, &QWidget::close); // never hang
    });
    EXPECT_EQ(code, 0);
    // Tells a close from the title handler apart from a close by the 20 s timer, which would also
    // give 0.
    EXPECT_TRUE(titled);
}

int main(int argc, char** argv)
{
    // The offscreen platform is used unless the environment already names one; the sandbox setting
    // below likewise keeps a value already set.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Qt WebEngine needs this attribute set before the QApplication is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Redirects native-format user settings to the private folder, after the application exists
    // and before any test writes settings.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir().path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
