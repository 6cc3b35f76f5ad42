#include "programfolder.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    EnterProgramFolder();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kvizor"));
    window.showMaximized();
    return app.exec();
}
