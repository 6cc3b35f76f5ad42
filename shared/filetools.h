#pragma once
// Program-folder tools: files and folders, temporary names, the keyboard switch and text helpers.

#include <QString>
#include <QStringList>
#include <QTime>

// Silently copies all bytes; any failure leaves the target missing or incomplete. A file is never
// copied onto itself.
void CopyOneFile(const QString &source, const QString &target);
// Copies every file matching the wildcard pattern (folder + mask) into `targetFolder`, passing
// over names that begin with "." and folders.
void CopyMatchingFiles(const QString &pattern, const QString &targetFolder);
// The user's own trash, $XDG_DATA_HOME/Trash (~/.local/share/Trash when the variable is unset),
// with its folders "files" and "info". Whatever part of it is missing (a fresh account has no
// ~/.local/share at all) is created for the owner alone (0700). Empty when it cannot be made.
// Files always go to this trash, never to a trash folder on the mount they lie on: the program
// folder is shared by every seat of the class, and what it holds is readable by all of them.
QString HomeTrash();
// Moves the file to the user's home trash, with its information file (where it came from, when it
// was trashed), under its own name or, when the trash holds that name already, a numbered one;
// a file on another mount is copied into the trash and then removed. True on success; on failure
// the file stays where it was and nothing is left in the trash.
bool RecycleFile(const QString &path);
// Puts a copy of the file in the user's home trash, as if it had been trashed from where it lies;
// the file itself stays. Returns the copy's path in the trash, empty on failure.
QString TrashCopy(const QString &path);
// Trashes every file matching the pattern; false when nothing matched or the last try failed.
bool RecycleMatchingFiles(const QString &pattern);
// Creates every folder of the path; existing or impossible folders are passed over silently.
void MakeFolders(const QString &path);
// Appends text (CP1251), with CR LF first when `breakFirst` and the file is not empty; throws
// "Cannot open file %s" when an existing file cannot be opened, "Cannot create file %s" when a
// missing one cannot be created.
void AppendText(const QString &text, const QString &file, bool breakFirst);
// prefix + five digits of the seconds of the day + extension ("Qz32703.dbf" at 09:05:03).
QString TempFileName(const QString &prefix, const QString &extension,
                     const QTime &now = QTime::currentTime());
// Best effort; does nothing where the desktop offers no way.
void SwitchKeyboardToRussian();

// Text helpers.
QString PadRight(const QString &text, int width, QChar fill = QLatin1Char(' '));
QString PadLeft(const QString &text, int width, QChar fill = QLatin1Char(' '));
QString PadCenter(const QString &text, int width, QChar fill = QLatin1Char(' '));
QString IncludeTrailingSeparator(const QString &path);
// The folder with "/" at its end, unless it is empty or already ends in "/" or "\\".
QString WithSeparator(const QString &folder);
QString TempFolder(); // with a trailing separator

// The line buffer: one list of text lines read from and written to CP1251 files with CR LF.
class LineBuffer
{
public:
    QStringList lines;
    // Throws "Cannot open file %s".
    void loadFromFile(const QString &path);
    // Atomic; throws "Unable to write to %s".
    void saveToFile(const QString &path) const;
};
