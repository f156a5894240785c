#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setObjectName(QStringLiteral("MainForm"));
    w.setWindowTitle(QStringLiteral("Corvane-T v1.3 Lite"));
    w.resize(800, 560);
    w.show();
    return app.exec();
}
