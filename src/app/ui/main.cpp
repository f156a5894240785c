#include "app/ui/file_actions.h"
#include "designers/data_folders.h"
#include "app/ui/first_box.h"
#include "app/ui/icons.h"
#include "app/ui/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QProxyStyle>
#include <QTimer>
#include <QWindow>
#include <QStandardPaths>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// The memory the start-up writes (the window's backing store, the preview and
// its overlay, the many small blocks of the widgets and the fonts) is fresh
// memory, which the system maps 4 KiB page by page as it is first touched. In
// a virtual machine each of those faults costs 10-20 microseconds, more than
// writing the page: a picture the size of the preview costs 2-3 ms to touch,
// and the start-up as a whole touches some 2000 pages. Mapped in 2 MiB pages,
// the same memory costs a fault per 2 MiB. So before anything is allocated,
// the heap is grown by a few large pages' worth and the system asked to back
// that part with large pages (as glibc's own glibc.malloc.hugetlb tunable
// does), and blocks of up to 4 MiB are taken from the heap instead of being
// mapped one by one, which also keeps a freed picture's pages for the next.
// Where the system does not offer large pages, nothing changes but the
// threshold.
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
// Kept (volatile, so that the block is really taken; see below).
void* volatile g_belowLargePages = nullptr;
#endif

void reserveHeapInLargePages()
{
#if defined(Q_OS_LINUX) && defined(__GLIBC__)
    constexpr size_t kLargePage = size_t(2) << 20;
    constexpr size_t kReserve = 5 * kLargePage;
    // A block the size of the reserve grows the heap by that much; only the
    // large pages that lie wholly inside it are asked for, as the heap marks
    // its end just after it (a page touched there would leave the large page
    // around it made of small ones).
    mallopt(M_MMAP_THRESHOLD, int(2 * kReserve));
    void* probe = std::malloc(kReserve);
    // Blocks of up to 4 MiB from the heap; what is freed stays for the next
    // blocks instead of going back at once.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    mallopt(M_TRIM_THRESHOLD, int(2 * kReserve));
    if (!probe)
        return;
    const uintptr_t from = (uintptr_t(probe) + kLargePage) & ~uintptr_t(kLargePage - 1);
    const uintptr_t to = (uintptr_t(probe) + kReserve) & ~uintptr_t(kLargePage - 1);
    std::free(probe);
    if (to <= from || madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0)
        return;
    // The heap's blocks are handed out from its low end up: a block that is
    // never freed nor touched (address space only) takes the small pages
    // below the first large one, so that what follows starts in large pages.
    if (from - uintptr_t(probe) > 4096)
        g_belowLargePages = std::malloc(from - uintptr_t(probe) - 4096);
#endif
}

constexpr char kHelp[] =
    "Usage: corvane [OPTION]... [TEMPLATE]\n"
    "Design Twitter header pictures and avatars on a mock-up of the profile page.\n"
    "\n"
    "Corvane-T designs the Twitter header picture and avatar on a live mock-up of the profile page:\n"
    "layers, bokeh and polka-dot generators, text, filters and templates. TEMPLATE, a \".cvt\"\n"
    "template or a \".cvl\" Facebook template, is opened at start.\n"
    "\n"
    "Options:\n"
    "  -h, --help  Show this help and exit.\n"
    "  --version  Show the program's name and version and exit.\n"
    "  --  End of the options: what follows is a file name, even when it starts with a dash.\n"
    "  -style STYLE  Qt's widget style (fusion, windows...).\n"
    "  -platform NAME  Qt's platform plugin (xcb, wayland, offscreen...).\n"
    "\n"
    "Files:\n"
    "  ~/.config/Corvane/Corvane-T Lite.conf  The settings (recent templates, web addresses).\n"
    "  ~/.local/share/Corvane/Corvane-T Lite/Templates  The user's templates.\n"
    "\n"
    "See also:\n"
    "  corvane-cli(1), QrPortal(1)\n";

// --help and --version are answered before anything of Qt starts, so that
// no window ever opens for them. Returns the exit code, or -1 to go on.
int answerInformation(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("corvane (Corvane-T) " CORVANE_VERSION "\n", stdout);
            return 0;
        }
    }
    return -1;
}

// The template named on the command line (after Qt took its own options),
// or an empty string.
QString templateArgument()
{
    const QStringList args = QCoreApplication::arguments().mid(1);
    bool options = true;
    for (const QString& a : args) {
        if (options && a == QLatin1String("--")) {
            options = false;
            continue;
        }
        if (options && a.startsWith(QLatin1Char('-')))
            continue;
        return a;
    }
    return {};
}

// The first text measured fills the font database: fontconfig reads and
// parses the system's font configuration, every installed font is listed,
// and the families of the fonts shown are matched. That takes longer than
// starting the application and building the window, so where Qt uses
// fontconfig the first two are done on a thread of its own: the
// configuration is read while the application starts and the document is
// made, the database is filled as soon as the application exists (Qt keeps
// it behind a lock, so a text measured early simply waits for it). The
// window's fonts are matched where they are used: Qt keeps the fonts it
// loads for each thread apart, so fonts matched here too were loaded twice,
// and measured slower, in processor time and to the first paint alike.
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
            lock.unlock();
            QFontDatabase::families();
        });
#endif
    }
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;
    ~FontWarmUp() { finish(); }

    // Once the application exists: lets the thread fill the database when it
    // has read the configuration.
    void applicationReady()
    {
        if (!m_thread.joinable())
            return;
        const std::lock_guard lock(m_mutex);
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

// Leaves the program, without tearing anything down, once the window's
// first paint has been handed to the screen (queued from the event in which
// it paints).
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
    fonts.applicationReady();
    auto document = std::make_unique<corvane::Document>(); // no text in it
    fonts.waitForConfiguration();

    corvane::TMainForm::DeferDialogs = true;
    corvane::TMainForm form(std::move(document));
    form.show();
    // Used by the start-up benchmark: leave, as below, right after the
    // window's first paint has been handed to the screen (this filter is
    // installed after the window's own, so it sees the paint first and its
    // exit is queued before the window's dialogs are made).
    QuitAfterFirstPaint quitAfterPaint(form.windowHandle());
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-first-paint")))
        app.installEventFilter(&quitAfterPaint);
    if (const QString file = templateArgument(); !file.isEmpty())
        QTimer::singleShot(0, &form, [&form, file] { form.File->openTemplateFile(file, false); });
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
    if (const int code = answerInformation(argc, argv); code >= 0)
        return code;
    reserveHeapInLargePages();
    FontWarmUp fonts;
    QApplication app(argc, argv);
    const int code = run(app, fonts);
    fonts.finish();
    return code;
}
