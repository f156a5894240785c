#include "cli/cli.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    // Headless by design: no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Taken before Qt sees them: Qt removes options of its own (such as
    // --style) from the command line.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Help, version and thumbnails draw no text: they start without the
    // platform and its fonts, which would take longer than their own work.
    int qtArgc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (corvane::cli::needsNoFonts(args))
        app = std::make_unique<QCoreApplication>(qtArgc, argv);
    else
        app = std::make_unique<QGuiApplication>(qtArgc, argv);
    // The designer's settings (the template picture budget among them).
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane-T Lite"));
    QTextStream out(stdout), err(stderr);
    corvane::cli::Io io{out, err};
    return corvane::cli::run(args, io);
}
