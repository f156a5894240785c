/*
 * Hosts a QR code generator web page in a window of its own. run names the application, shows a
 * PortalWindow, and only after its first paint, through a queued connection, creates the web view
 * and loads the address from the settings. CreateBrowserWindow gives the view its own profile,
 * routes downloads to saveDownload and failed loads to loadingChanged, which shows unavailablePage
 * instead. keepOuterSize corrects the window's size once for the frame that the window manager
 * adds. Closing the window destroys the view before the profile and quits the application.
 */
#include "qrportal/portal_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPainter>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

namespace qrportal {

namespace {

// The outer frame at start; keepOuterSize subtracts the frame margins so that the framed window,
// not its client area, is 800 x 600 at (100, 100).
const QRect kStartFrame(100, 100, 800, 600);

// Chromium's "the navigation was abandoned" (another one replaced it): not a failure to report.
constexpr int kNavigationAborted = -3;

} // namespace

QString GeneratorPageAddress()
{
    // Uses the same organisation and application names that run sets, and falls back to
    // kDefaultGeneratorPage when the key is unset.
    return QSettings(QStringLiteral("Corvane"), QStringLiteral("QrPortal"))
        .value(QStringLiteral("Web/QrGenerator"), QString::fromLatin1(kDefaultGeneratorPage))
        .toString();
}

bool webEngineAvailable()
{
#ifdef Q_OS_WIN
    const QString helper = QStringLiteral("QtWebEngineProcess.exe");
#else
    const QString helper = QStringLiteral("QtWebEngineProcess");
#endif
    // The places the web engine itself looks, in its order.
    const QString chosen = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // An explicit path decides alone: if it is not a file, the result is false even when the
    // helper exists in another folder.
    if (!chosen.isEmpty())
        return QFileInfo(chosen).isFile();
    // Looks first in Qt's library executables folder, then beside the program.
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                  QCoreApplication::applicationDirPath()})
        if (QFileInfo(QDir(folder).filePath(helper)).isFile())
            return true;
    return false;
}

QString unavailablePageTitle() { return QStringLiteral("QR code generator unavailable"); }

QString unavailablePage(const QUrl& address, const QString& reason)
{
    // The readable form is shown as text, and the percent-encoded form goes into the link's href;
    // both are escaped for HTML.
    const QString shown = address.toDisplayString().toHtmlEscaped();
    const QString link = QString::fromUtf8(address.toEncoded()).toHtmlEscaped();
    // A single arg() call fills every placeholder in one pass, so a "%2" inside the address or
    // reason is never taken as a placeholder.
    return QStringLiteral(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><style>"
               "body{font-family:sans-serif;background:#f4f5f7;color:#24292f;margin:0}"
               "main{max-width:560px;margin:64px auto;padding:24px 32px;background:#fff;"
               "border:1px solid #d0d7de;border-radius:8px}"
               "h1{font-size:20px;margin-top:0}p{line-height:1.45}code{word-break:break-all}"
               "a{color:#0969da}</style></head><body><main>"
               "<h1>The QR code generator page could not be loaded</h1>"
               "<p>QrPortal could not open <code>%2</code> (%3).</p>"
               "<p>Check the internet connection and <a href=\"%4\">try again</a>.</p>"
               "<p>Corvane-T also makes QR codes itself, without the internet: click the QR button on "
               "its toolbar and choose \"Insert QR Code...\". The code becomes a layer of your header.</p>"
               "</main></body></html>")
        .arg(unavailablePageTitle(), shown, reason.toHtmlEscaped(), link);
}

QIcon programIcon()
{
    // A QR symbol on a 16 x 16 grid: three finder patterns and some modules.
    static const char* const kRows[16] = {
        "................", ".#####..#.#####.", ".#...#..#.#...#.", ".#.#.#.##.#.#.#.",
        ".#...#.#..#...#.", ".#####..#.#####.", ".......##.#.....", ".#.##.#.#..#.##.",
        "..#..##.##.#.#..", ".##.#...#.##..#.", ".#####.#.##.#.#.", ".#...#..##..##..",
        ".#.#.#.#..#.#.#.", ".#...#.##.##..#.", ".#####..#.#.##..", "................",
    };
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // The outline width and corner radius scale with the icon, so a 64 px icon gets a 2 px
        // outline and 8 px corners.
        p.setPen(QPen(QColor(40, 48, 64), size / 32.0));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 8.0, size / 8.0);
        // Antialiasing is off so the module squares stay crisp.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(24, 32, 48));
        // Integer cell size: a 24 px icon gets 1 px cells covering only 16 px, a 48 px icon 3 px
        // cells.
        const int cell = size / 16;
        // Rows and columns 0 and 15 are the blank border and are skipped.
        for (int y = 1; y < 15; ++y)
            for (int x = 1; x < 15; ++x)
                if (kRows[y][x] == '#')
                    p.drawRect(x * cell, y * cell, cell, cell);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// ================================================================ PortalWindow

PortalWindow::PortalWindow(bool withBrowser, QWidget* parent) : QWidget(parent), m_withBrowser(withBrowser)
{
    setObjectName(QStringLiteral("QrPortal"));
    setWindowTitle(QStringLiteral("ZXing QR Codes Generator"));
    setWindowIcon(programIcon());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The frame's size is only known once the window is shown (keepOuterSize).
    resize(kStartFrame.size());
    move(kStartFrame.topLeft());
}

// Safe to follow closeEvent, which already destroyed the view, because DestroyBrowserWindow
// returns when m_view is null.
PortalWindow::~PortalWindow() { DestroyBrowserWindow(); }

int PortalWindow::CreateBrowserWindow()
{
    // A second call keeps the existing view and still reports success. The codes are 0 for
    // success, -2 for a window made without a browser, -5 for no view and -6 for an unusable
    // address.
    if (m_view)
        return 0;
    if (!m_withBrowser)
        return -2;
    // Nothing is kept between runs: no cookies, cache or history on disk.
    auto* profile = new QWebEngineProfile(this);
    connect(profile, &QWebEngineProfile::downloadRequested, this,
            [this](QWebEngineDownloadRequest* request) { saveDownload(request); });
    m_view = new QWebEngineView(this);
    m_view->setObjectName(QStringLiteral("WebBrowser"));
    // The page is a child of the view, so deleting the view deletes the page.
    m_view->setPage(new QWebEnginePage(profile, m_view));
    // A page that cannot be loaded gets our own page instead of the engine's.
    m_view->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    connect(m_view->page(), &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) { loadingChanged(info); });
    // layout() is the margin-free QVBoxLayout made in the constructor, so the view fills the
    // window.
    layout()->addWidget(m_view);
    emit browserCreated(m_view);
    return 0;
}

int PortalWindow::OpenURL(const QString& address)
{
    if (!m_view)
        return -5;
    // fromUserInput turns bare input such as "example.org" into a full http URL.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || url.isEmpty())
        return -6;
    m_view->load(url);
    return 0;
}

void PortalWindow::DestroyBrowserWindow()
{
    if (!m_view)
        return;
    QWebEnginePage* page = m_view->page();
    QWebEngineProfile* profile = page->profile();
    delete m_view; // its page with it; the profile goes after every page using it
    m_view = nullptr;
    // The default profile is shared and is never deleted; the one made in CreateBrowserWindow is
    // deleted here.
    if (profile != QWebEngineProfile::defaultProfile())
        delete profile;
}

void PortalWindow::loadingChanged(const QWebEngineLoadingInfo& info)
{
    // Only failed loads are handled here.
    if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
    // An aborted navigation has been replaced by another one, so it is ignored. A code from the
    // HTTP domain means something else and is still reported.
    if (info.errorCode() == kNavigationAborted && info.errorDomain() != QWebEngineLoadingInfo::HttpErrorDomain)
        return;
    // setHtml loads its content as a data URL, so a failure of that page is ignored to avoid
    // replacing it again and again.
    if (info.url().scheme() == QLatin1String("data")) // our own page
        return;
    QString reason = info.errorString();
    // An empty engine message gets a fallback that carries the error code.
    if (reason.isEmpty())
        reason = QStringLiteral("The page could not be loaded (error %1).").arg(info.errorCode());
    // The generated page's link points back at the failed address, so the user can retry.
    m_view->setHtml(unavailablePage(info.url(), reason));
    emit pageUnavailable(info.url());
}

void PortalWindow::saveDownload(QObject* object)
{
    // A picture saved from the page (its context menu's "Save image"), to a file the user picks.
    auto* request = static_cast<QWebEngineDownloadRequest*>(object);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The dialog starts at the page's suggested file name inside the user's Pictures folder.
    const QString file = QFileDialog::getSaveFileName(
        this, QStringLiteral("Save"), QDir(folder).filePath(request->suggestedFileName()));
    // Dismissing the dialog cancels the download.
    if (file.isEmpty()) {
        request->cancel();
        return;
    }
    const QFileInfo info(file);
    // The chosen path is split into the folder and the file name that the request expects.
    request->setDownloadDirectory(info.absolutePath());
    request->setDownloadFileName(info.fileName());
    request->accept();
}

void PortalWindow::closeEvent(QCloseEvent* e)
{
    DestroyBrowserWindow();
    e->accept();
    // Quits explicitly, because run turns off quitting when the last window closes.
    QCoreApplication::quit();
}

void PortalWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Shown windows may already know their frame; if not, later Move and Resize events retry
    // through event().
    keepOuterSize();
}

void PortalWindow::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    // firstPainted is emitted once, after the first paint, so the web engine starts only once the
    // window is on screen.
    if (!m_painted) {
        m_painted = true;
        emit firstPainted();
    }
}

bool PortalWindow::event(QEvent* e)
{
    // The window manager tells the frame's size some time after showing.
    if (e->type() == QEvent::Move || e->type() == QEvent::Resize)
        keepOuterSize();
    return QWidget::event(e);
}

void PortalWindow::keepOuterSize()
{
    // A one-time correction that needs a native window and a visible widget.
    if (m_outerSizeKept || !windowHandle() || !isVisible())
        return;
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull())
        return; // no frame (yet): the window's size is its outer size
    // Set before resize because the resize sends a Resize event back into keepOuterSize, and the
    // flag stops it from running again.
    m_outerSizeKept = true;
    // Margins of 1, 30, 1 and 1 (left, top, right, bottom) give a client size of 798 x 569, so the
    // framed window is 800 x 600.
    resize(kStartFrame.width() - frame.left() - frame.right(), kStartFrame.height() - frame.top() - frame.bottom());
    // move sets the frame's top-left corner, which puts the outer window back at (100, 100).
    move(kStartFrame.topLeft());
}

int run(QApplication& app, const std::function<void(PortalWindow&)>& shown)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("QrPortal"));
    // The window's closing ends the program (PortalWindow::closeEvent).
    app.setQuitOnLastWindowClosed(false);
    PortalWindow window;
    QObject::connect(
        &window, &PortalWindow::firstPainted, &window,
        [&window] {
            window.CreateBrowserWindow();
            window.OpenURL(GeneratorPageAddress());
        },
        Qt::QueuedConnection);
    window.show();
    // The optional callback sees the window after it is shown and before the event loop starts.
    if (shown)
        shown(window);
    app.exec();
    // Returns 0 whatever exec() returns.
    return 0;
}

} // namespace qrportal
