#include "prepod.h"
#include "programfolder.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpEditorApplication();
    EnterProgramFolder();
    TFPedro window;
    window.show();
    return app.exec();
}
