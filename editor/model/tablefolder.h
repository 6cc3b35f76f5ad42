#pragma once
// The folder of the editor's working tables. A working table holds the right answers of a base
// unscrambled, so it lives in a folder that only its user can enter (rights 0700), never in the
// shared temporary folder where every user of the machine could read it.

#include <QString>

// The user's folder of working tables, with a trailing separator: "Tarnel/Kvizor/tables" in the
// user's cache folder (~/.cache on Linux, %LOCALAPPDATA%\cache on Windows). It is on disk and
// outlives a crash, so a table left over by a crashed editor is still there on the next start.
// Only names the folder; MakePrivateFolder creates it.
QString WorkTableFolder();

// What is wrong with an existing `folder` as a private folder, as a text for the user, or an
// empty text when it is fine: it must be a real folder (not a link to one), owned by the user
// running the program, with no rights for group or others. A missing folder is a problem too.
// Where the system has no such rights (Windows), only the first condition is checked.
QString PrivateFolderProblem(const QString &folder);

// Creates `folder` when it is missing (the folders above it as usual, the folder itself with
// rights 0700 whatever the umask). Throws QnError with the text of PrivateFolderProblem when the
// folder cannot be created or is not private. An existing folder is never changed: a folder that
// others may enter is refused, not mended, since what it holds may have been read or planted.
void MakePrivateFolder(const QString &folder);
