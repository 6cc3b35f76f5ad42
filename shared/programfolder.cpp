/*
 * Gives the executable's folder and the data folder, each ending in the native separator; the data
 * folder lives in one file-local string, empty until SetDataFolder sets it.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Set once at start, on the window thread, before anything reads it.
QString g_dataFolder;

QString WithNativeSeparator(QString dir)
{
    dir = QDir::toNativeSeparators(dir);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

} // namespace

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    // An empty path falls back to the working directory.
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return WithNativeSeparator(dir);
}

QString DataFolder()
{
    return g_dataFolder.isEmpty() ? ProgramFolder() : g_dataFolder;
}

void SetDataFolder(const QString &folder)
{
    g_dataFolder = WithNativeSeparator(folder);
    QDir::setCurrent(g_dataFolder);
}
