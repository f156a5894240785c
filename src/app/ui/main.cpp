#include "app/data_folders.h"
#include "app/ui/first_box.h"
#include "app/ui/icons.h"
#include "app/ui/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QStandardPaths>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif

namespace {

// The first text measured fills the font database: fontconfig reads and
// parses the system's font configuration, every installed font is listed,
// and the families of the fonts shown are matched. That takes longer than
// starting the application and building the window, so where Qt uses
// fontconfig it is done on a thread of its own: the configuration is read
// while the application starts and the document is made, the database is
// filled and the window's fonts matched as soon as the application exists
// (Qt keeps the database behind a lock, so a text measured early simply waits
// for it).
class FontWarmUp {
public:
    FontWarmUp()
    {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        using Init = int (*)();
        const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
        if (!init)
            return;
        m_thread = std::thread([this, init] {
            init();
            std::unique_lock lock(m_mutex);
            m_configured = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_applicationReady || m_cancelled; });
            if (m_cancelled)
                return;
            const QStringList fonts = m_fonts;
            lock.unlock();
            // Fonts of their own, not copies sharing data with the main thread's.
            for (const QString& description : fonts) {
                QFont font;
                if (font.fromString(description))
                    QFontMetrics(font).height();
            }
        });
#endif
    }
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;
    ~FontWarmUp() { finish(); }

    // Once the application exists: lets the thread fill the database and
    // match `fonts` when it has read the configuration.
    void applicationReady(const QList<QFont>& fonts)
    {
        if (!m_thread.joinable())
            return;
        const std::lock_guard lock(m_mutex);
        for (const QFont& font : fonts)
            m_fonts << font.toString();
        m_applicationReady = true;
        m_changed.notify_all();
    }

    // Before the first text is measured: waits for the configuration (a
    // second, concurrent first reading would parse it all again instead of
    // waiting for this one).
    void waitForConfiguration()
    {
        if (!m_thread.joinable())
            return;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_configured; });
    }

    // Before the application goes.
    void finish()
    {
        if (!m_thread.joinable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            m_cancelled = !m_applicationReady;
            m_changed.notify_all();
        }
        m_thread.join();
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_fonts;
    bool m_configured = false;
    bool m_applicationReady = false;
    bool m_cancelled = false;
};

// The platform's style with our own drawn picture on the buttons that open
// what a menu bar or toolbar has no room for. Every menu bar and toolbar asks
// for that picture when it is made, and the style's own one is a file whose
// reading loads all the image format plugins before the window can show.
class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (which) {
        case SP_ToolBarHorizontalExtensionButton: return corvane::extensionIcon(Qt::Horizontal);
        case SP_ToolBarVerticalExtensionButton: return corvane::extensionIcon(Qt::Vertical);
        default: return QProxyStyle::standardIcon(which, option, widget);
        }
    }
};

int run(QApplication& app, FontWarmUp& fonts)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane-T Lite"));
    QGuiApplication::setDesktopFileName(QStringLiteral("corvane-t")); // its desktop entry, when installed
    QApplication::setStyle(new ProgramStyle);
    // Installed, the first-run question is asked once per user.
    corvane::TFirstBox::setMarkerFolder(
        corvane::firstRunFolderFor(QDir::currentPath(), QCoreApplication::applicationDirPath(),
                                   QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    fonts.applicationReady({QApplication::font(), corvane::TMainForm::layerListFont()});
    auto document = std::make_unique<corvane::Document>(); // no text in it
    fonts.waitForConfiguration();

    corvane::TMainForm::DeferDialogs = true;
    corvane::TMainForm form(std::move(document));
    form.show();
    // Used by the start-up benchmark: leave as soon as the window has been
    // shown, before the work that showing it queues, and without tearing the
    // window, the document and the application down (nothing is unsaved).
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-show"))) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    FontWarmUp fonts;
    QApplication app(argc, argv);
    const int code = run(app, fonts);
    fonts.finish();
    return code;
}
