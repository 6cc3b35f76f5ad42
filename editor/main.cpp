#include "prepod.h"
#include "programfolder.h"
#include "qn_firstshow.h"
#include "tablefolder.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpEditorApplication();
    EnterProgramFolder();
    TFPedro window(ProgramFolder(), WorkTableFolder());
    ExitAfterFirstPaintWhenAsked(window);
    window.show();
    return app.exec();
}
