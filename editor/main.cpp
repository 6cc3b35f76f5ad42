#include "programfolder.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    EnterProgramFolder();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Редактор тест-игры Kvizor"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
