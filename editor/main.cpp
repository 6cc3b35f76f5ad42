#include "prepod.h"
#include "programfolder.h"
#include "qn_tools.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpEditorApplication();
    EnterProgramFolder();
    TFPedro window(ProgramFolder(), TempFolder());
    window.show();
    return app.exec();
}
