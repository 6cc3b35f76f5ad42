#pragma once
// The built-in pictures and cursors of the game, looked up by name among the program's
// resources. A picture that is missing gives a null pixmap; callers show nothing then.

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// `name` without extension, any letter case ("GAME", "ways", "dr7", "SL1_disabled").
QPixmap BuiltInPicture(const QString &name);
// The picture of the built-in cursor `name` ("myhand", "norm") with its hot spot, or `fallback`.
QCursor BuiltInCursor(const QString &name, Qt::CursorShape fallback);
// The program icon in its sizes.
QIcon ProgramIcon();

// Starts decoding the pictures `names` on a worker thread, so that the first BuiltInPicture
// (or BuiltInCursor) of each takes it from there instead of decoding it then; a later request
// for the same name decodes it again. Only once the application object exists: decoding asks
// Qt's plugin loader for the image formats, whose library paths the application object resets
// and recomputes while it is made. Only the first call counts.
void PreloadBuiltInPictures(const QStringList &names);
