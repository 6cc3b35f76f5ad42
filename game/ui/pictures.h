#pragma once
// The built-in pictures and cursors of the game, looked up by name among the program's
// resources. A picture that is missing gives a null pixmap; callers show nothing then.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// `name` without extension, any letter case ("GAME", "ways", "dr7", "SL1_disabled").
QPixmap BuiltInPicture(const QString &name);
// The picture of the built-in cursor `name` ("myhand", "norm") with its hot spot, or `fallback`.
QCursor BuiltInCursor(const QString &name, Qt::CursorShape fallback);
// The program icon in its sizes.
QIcon ProgramIcon();
