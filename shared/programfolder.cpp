#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

QString ProgramFolder()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    dir = QDir::toNativeSeparators(dir);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

void EnterProgramFolder()
{
    QDir::setCurrent(ProgramFolder());
}
