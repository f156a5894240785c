#pragma once

// QrPortal: one window with an embedded web view on an online QR code
// generator page. A program of its own; it shares nothing with the designer
// that starts it.

#include <QIcon>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QApplication;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace qrportal {

// Where the generator page is when nothing else is set.
inline constexpr char kDefaultGeneratorPage[] = "https://zxing.appspot.com/generator/";

// The generator page's address: the setting "Web/QrGenerator" of QrPortal's
// own settings (organisation "Corvane", application "QrPortal").
QString GeneratorPageAddress();

// Whether a web view can be made here. The web engine runs pages in a helper
// program; when that program is missing, making a view ends the whole
// process instead of failing, so it is looked for first.
bool webEngineAvailable();

// The page of our own shown instead of one that could not be loaded: what
// failed, and how to make a QR code without the page.
QString unavailablePage(const QUrl& address, const QString& reason);
// Its title, by which the window (and a test) tells it apart.
QString unavailablePageTitle();

// The program's icon: a small QR symbol.
QIcon programIcon();

class PortalWindow : public QWidget {
    Q_OBJECT
public:
    // With `withBrowser` false (no web engine), the window stays empty but
    // still resizes and closes normally.
    explicit PortalWindow(bool withBrowser = webEngineAvailable(), QWidget* parent = nullptr);
    ~PortalWindow() override;

    // Makes the web view filling the window: 0, or -2 when none can be made.
    int CreateBrowserWindow();
    // Opens an address in the view: 0; -5 without a view; -6 when the
    // address is not one.
    int OpenURL(const QString& address);
    // Closes the view; the window stays.
    void DestroyBrowserWindow();
    // The view, or nullptr.
    QWebEngineView* GetBrowserHandle() const { return m_view; }

signals:
    // The window has been painted for the first time.
    void firstPainted();
    // CreateBrowserWindow made the view.
    void browserCreated(QWebEngineView* view);
    // Our own page replaced one that could not be loaded.
    void pageUnavailable(const QUrl& address);

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;

private:
    void loadingChanged(const QWebEngineLoadingInfo& info);
    void keepOuterSize();
    void saveDownload(QObject* request);

    bool m_withBrowser;
    QWebEngineView* m_view = nullptr;
    bool m_outerSizeKept = false;
    bool m_painted = false;
};

// The program: the window shown at (100, 100), outer size 800 x 600, on the
// generator page; returns when the window is closed (exit code 0). The web
// engine takes about a second to start, so the window is shown first and the
// view made and the page opened once it has been painted. `shown` is called
// with the window right after showing it.
int run(QApplication& app, const std::function<void(PortalWindow&)>& shown = {});

} // namespace qrportal
