// Takes the screenshot the AppStream metainfo shows (packaging/screenshots/main-window.png):
// the designer's main window with the sample template open. Run by hand when the window changes:
//   cmake --build BUILD --target make_screenshots &&
//   QT_QPA_PLATFORM=offscreen BUILD/bin/make_screenshots BUILD/bin/Templates/Sample.cvt packaging/screenshots
#include "app/ui/main_form.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    // Settings of its own: the recent templates of the user stay as they are.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_screenshots TEMPLATE OUTDIR\n");
        return 2;
    }
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane-T Lite"));
    QApplication::setStyle(QStringLiteral("fusion"));
    corvane::TMainForm form;
    form.resize(1024, 700);
    form.show();
    QApplication::processEvents();
    form.openTemplateFile(QString::fromLocal8Bit(argv[1]), false);
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QString file = out.filePath(QStringLiteral("main-window.png"));
    if (!QDir().mkpath(out.path()) || !form.grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("%s (%dx%d)\n", qPrintable(file), form.width(), form.height());
    return 0;
}
