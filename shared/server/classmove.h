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
// are found in `documentFolder`), and every record of "vorbal.rez". A lesson's base is stored under
// the name the lesson gives it; a relative name is found in the folder.
MoveReport MoveFolderToServer(const QString &folder, const QString &documentFolder,
                              ServerStore &server);

// Every lesson, the bases they name and their results into `folder`'s "vorbal.ini", question files
// and "vorbal.rez". A base named by a relative name is written there; one named by an absolute path
// is written into the folder under its file name, and the lesson then names that file.
MoveReport MoveServerToFolder(ServerStore &server, const QString &folder);
