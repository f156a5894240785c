#include "qrportal/portal_window.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace {

constexpr char kHelp[] =
    "Usage: QrPortal [OPTION]...\n"
    "Show an online QR code generator page in a window of its own.\n"
    "\n"
    "QrPortal opens the QR code generator page set in its settings (Web/QrGenerator, ZXing's online\n"
    "generator unless set) in an embedded web view. A page that cannot be loaded shows a short page\n"
    "saying so and how to make a QR code without it. The designer starts QrPortal from its menu.\n"
    "\n"
    "Options:\n"
    "  -h, --help  Show this help and exit.\n"
    "  --version  Show the program's name and version and exit.\n"
    "\n"
    "Files:\n"
    "  ~/.config/Corvane/QrPortal.conf  The settings.\n"
    "\n"
    "See also:\n"
    "  corvane(1), corvane-cli(1)\n";

// --help and --version are answered before anything of Qt starts. Returns
// the exit code, or -1 to go on.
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
            std::fputs("QrPortal (Corvane-T) " CORVANE_VERSION "\n", stdout);
            return 0;
        }
    }
    return -1;
}

// The web engine refuses to run its pages as root unless its sandbox is
// switched off, and then shows nothing at all.
bool refusedAsRoot()
{
#if defined(Q_OS_UNIX)
    if (geteuid() != 0)
        return false;
    if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    return !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(QLatin1String("--no-sandbox"));
#else
    return false;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    if (const int code = answerInformation(argc, argv); code >= 0)
        return code;
    // The web engine shares its drawing contexts with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv); // the command line is not read otherwise
    if (refusedAsRoot()) {
        const QString text = QStringLiteral(
            "QrPortal cannot show web pages when it runs as the administrator (root): the web engine "
            "refuses to run without its sandbox.\n\nStart QrPortal as an ordinary user.");
        std::fprintf(stderr, "QrPortal: %s\n", qPrintable(text));
        QMessageBox box(QMessageBox::Critical, QStringLiteral("QrPortal"), text, QMessageBox::Ok);
        box.setWindowIcon(qrportal::programIcon());
        box.exec();
        return 1;
    }
    return qrportal::run(app);
}
