#include "app/ui/main_form.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane-T Lite"));

    corvane::TMainForm form;
    form.show();

    // Used by the start-up benchmark: leave as soon as the window has been shown.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-show")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
