#pragma once
// Moving a class's data folder to a school's server and writing the server's data back into a
// folder, in today's formats. Both run with a teacher's login and can be run again: what is there
// already is not added twice.

#include <QString>
#include <QStringList>

class ServerStore;

struct MoveReport
{
    QStringList moved;    // one line a lesson, base or result moved
    QStringList notMoved; // one line each, with the file and line where there is one
    int alreadyThere = 0; // results the target had already
};

// Lessons of "vorbal.ini" (sections holding lesson keys; the layouts and "настройки" stay, they are
// kept by hand), the bases they name with the explanation documents the bases name (relative names
// are found in `documentFolder`), every record of "vorbal.rez" and every answer of "vorbal.ans". A
// lesson's base is stored under the name the lesson gives it; a relative name is found in the
// folder. An answer is sent under an id made from its line, so a second move adds it only once.
// Each base goes with its question rows, from which the server draws the games.
MoveReport MoveFolderToServer(const QString &folder, const QString &documentFolder,
                              ServerStore &server);

// Every lesson, the bases they name, their results and their answers (a finished game's result and
// answers; a game not finished is named among what was not moved and stays on the server) into
// `folder`'s "vorbal.ini",
// question files, "vorbal.rez" and "vorbal.ans" (answers the log holds already are not added
// again). A base named by a relative name is written there; one named by an absolute path
// is written into the folder under its file name, and the lesson then names that file.
MoveReport MoveServerToFolder(ServerStore &server, const QString &folder);
