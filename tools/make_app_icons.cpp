// Draws the program's icon for desktops (packaging/icons/hicolor/NxN/apps/corvane-t.png)
// from the same drawing as its window icon. Run by hand when the icon changes:
//   cmake --build BUILD --target make_app_icons && QT_QPA_PLATFORM=offscreen BUILD/bin/make_app_icons packaging/icons
#include "app/ui/icons.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_app_icons OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder = out.filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        const QString file = QDir(folder).filePath(QStringLiteral("corvane-t.png"));
        if (!QDir().mkpath(folder) || !corvane::appIcon().pixmap(size, size).save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
