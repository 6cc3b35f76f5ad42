/*
 * Spins the event loop so windows settle, then grabs the whole primary screen (window id 0) into a
 * PNG and prints its path.
 */
#include "screenshots.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

void Settle(int ms)
{
    QElapsedTimer t;
    t.start();
    // Events run in slices of at most 20 ms until the time is up.
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void Shot(const QString &folder, const QString &name)
{
    Settle(300);
    const QPixmap pm = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    pm.save(path);
    std::printf("%s\n", qPrintable(path));
}
