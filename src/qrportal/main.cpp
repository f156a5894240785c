#include "qrportal/portal_window.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // The web engine shares its drawing contexts with the window's.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv); // the command line is not read
    return qrportal::run(app);
}
