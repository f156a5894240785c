#include "cli/cli.h"

#include <QGuiApplication>

#include <cstdio>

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
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    // The designer's settings (the template picture budget among them).
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane-T Lite"));
    QTextStream out(stdout), err(stderr);
    corvane::cli::Io io{out, err};
    return corvane::cli::run(args, io);
}
