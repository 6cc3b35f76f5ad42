// dremix: the teacher's editor. Chooses the class's data folder and store and shows the
// editor's window; a question file named on the command line ("dremix [--folder PATH] file.faq",
// as a file manager passes a double-clicked file) is opened once the window is up.

#include "datafolder.h"
#include "editorwindow.h"
#include "programfolder.h"
#include "programstart.h"
#include "firstpaintexit.h"
#include "serverlogindialog.h"
#include "tablefolder.h"

#include <QApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpEditorApplication();
    LoadQtRussian();
    // A file named relative to the folder the editor was started in, not to the data folder.
    const QString startFolder = QDir::currentPath();
    if (!StartInDataFolder(QApplication::arguments()))
        return 1;
    // A teacher's login is asked over the editor's window, made below; the store connects at the
    // first command, when the window is there.
    QWidget *loginParent = nullptr;
    const std::unique_ptr<ClassStore> store = StartClassStore(
        QApplication::arguments(),
        [&loginParent](ServerLogin &login) { return AskServerLogin(login, loginParent); });
    if (!store)
        return 1;
    const QStringList files = FileArguments(QApplication::arguments(), startFolder);
    const QString file = files.value(0);
    EditorWindow window(*store, DataFolder(), WorkTableFolder());
    loginParent = &window;
    window.openAtStart(file);
    ExitAfterFirstPaintWhenAsked(window);
    window.show();
    return app.exec();
}
