// vorbal: the game program. Chooses the class's data folder and store, creates the main window
// and the engine, wires them together and runs until the exit command or the idle exit.

#include "gameengine.h"
#include "gamewindow.h"
#include "pictures.h"
#include "programfolder.h"
#include "programstart.h"
#include "firstpaintexit.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <future>

int main(int argc, char *argv[])
{
    // No Qt::AA_ShareOpenGLContexts: it would load the OpenGL driver before the first window.
    // The explanation browser shares the contexts itself when it loads the browser engine.
    // Fontconfig reads its configuration and its font caches once per process, a few
    // milliseconds that the window would otherwise spend at its first font: done meanwhile on a
    // worker thread (fontconfig is thread-safe; Qt's own FcInit then finds it initialised).
    const std::future<void> fonts = std::async(std::launch::async, [] { FcInit(); });
    QApplication app(argc, argv);
    // The pictures of the opening window are decoded while the icon, the translation and the
    // data folder are made ready (see PreloadBuiltInPictures for why not earlier).
    PreloadBuiltInPictures(GameWindow::firstWindowPictures());
    // The application title. No display name: the platform would append it to every window
    // caption ("Звонок другу! — Kvizor", "Ошибка — Kvizor").
    QApplication::setApplicationName(QStringLiteral("Kvizor"));
    QApplication::setWindowIcon(ProgramIcon());
    LoadQtRussian();
    if (!StartInDataFolder(QApplication::arguments()))
        return 1;
    const std::unique_ptr<ClassStore> store = StartClassStore(QApplication::arguments());
    if (!store)
        return 1;

    GameWindow form(*store, ProgramFolder());
    GameEngine engine(form, *store, ProgramFolder());
    form.setEngine(&engine);
    QObject::connect(&form, &GameWindow::exitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    ExitAfterFirstPaintWhenAsked(form);
    form.showFullScreen();
    form.open();
    return app.exec();
}
