#pragma once
// The INI store: profile files in CP1251 in the program folder ("vorbal.ini", "vorbal.rez",
// "dremix.ini"). Section and key names match without regard to case. Every call opens the file,
// does one read or write and closes it. Every write replaces the file atomically under a lock
// file beside it, so concurrent writers from several processes lose nothing and a crash never
// leaves a torn file. Failed writes throw QnError("Unable to write to <full path>") and leave the
// file as it was. Names and values are stored as CP1251; a character outside it is stored as '?'.
// Lines that are neither a header nor an entry (comments, junk, a "[" without "]") are never read
// and are kept as they are when the file is rewritten.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// The value (blanks around it and one pair of enclosing ' or " removed, at most 2047
// characters), or `def` when file, section or key are missing.
QString IniReadText(const QString &file, const QString &section, const QString &key,
                    const QString &def);
struct IniEntry
{
    QString key;
    QString value;
};
// Every entry of the section in file order, in one read: names and values as IniReadText gives
// them, but without the length limit. Empty when file or section are missing.
QVector<IniEntry> IniReadSection(const QString &file, const QString &section);
// The same as raw CP1251 bytes, for readers that decode only what they use.
struct IniRawEntry
{
    QByteArray key;
    QByteArray value;
};
QVector<IniRawEntry> IniReadSectionBytes(const QString &file, const QString &section);
// Replaces an existing key in place, appends a new key to its section, a new section at the end.
// A key that is empty, begins with "[" or holds "=", and names or values with CR, LF or NUL,
// cannot be stored as one entry: they throw QnError naming the file and write nothing.
void IniWriteText(const QString &file, const QString &section, const QString &key,
                  const QString &value);
// Writes the entries into the section as IniWriteText would one after another, in one rewrite of
// the file: either all of them are written or, when one cannot be stored or the write fails,
// none.
void IniWriteEntries(const QString &file, const QString &section, const QVector<IniEntry> &entries);
// "0x"/"0X" + hex when longer than two characters, else decimal with optional blanks and sign;
// anything else gives `def`.
int IniReadNumber(const QString &file, const QString &section, const QString &key, int def);
// Erases every section of that name. `beforeErase`, when given, runs under the file's lock right
// before the file is replaced, while the file on disk is still the one read (a copy taken there
// holds every line, also those another process wrote a moment before); an exception from it
// leaves the file untouched. Neither happens when the file or the section is missing.
void IniEraseSection(const QString &file, const QString &section,
                     const std::function<void()> &beforeErase = {});
// Empties `list`, then adds the keys of `section` in file order, or with an empty section name
// the names of all sections; limited to 16384 characters in all (each name counts one more).
void IniListSection(const QString &file, const QString &section, QStringList &list);
// Plain case-sensitive text scan of the whole file (lines end at CR LF, CR or LF; a NUL byte is
// an ordinary character): lines after the exact line "[section]" up to the next line that begins
// with "[". Throws "Cannot open file %s" when the file cannot be read.
int IniCountSectionLines(const QString &file, const QString &section);
