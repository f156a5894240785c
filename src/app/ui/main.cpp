#include "app/ui/main_form.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Corvane-T Lite"));

    corvane::TMainForm::DeferDialogs = true;
    corvane::TMainForm form;
    form.show();
    // Used by the start-up benchmark: leave as soon as the window has been
    // shown, before the work that showing it queues.
    if (QCoreApplication::arguments().contains(QStringLiteral("--quit-after-show")))
        return 0;
    return app.exec();
}
