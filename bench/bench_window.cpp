// The yardstick of the start-up figure: an empty full-screen main window, nothing else. Built
// twice: with Qt Widgets only, and with KVIZOR_SAME_MODULES, where it also needs the other Qt
// libraries the game needs, so that both load the same libraries at start.

#include "firstpaintexit.h"

#include <QApplication>
#include <QMainWindow>

#ifdef KVIZOR_SAME_MODULES
#include <QChartView>
#include <QSoundEffect>

// A reference to each library keeps it among the program's needed libraries; nothing of them runs.
const void *const ModuleAnchors[] = {&QChartView::staticMetaObject,
                                     &QSoundEffect::staticMetaObject};
const void *volatile AnchorSink = nullptr;
#endif

int main(int argc, char *argv[])
{
#ifdef KVIZOR_SAME_MODULES
    for (const void *anchor : ModuleAnchors)
        AnchorSink = anchor;
#endif
    QApplication app(argc, argv);
    QMainWindow window;
    ExitAfterFirstPaintWhenAsked(window);
    window.showFullScreen();
    return app.exec();
}
