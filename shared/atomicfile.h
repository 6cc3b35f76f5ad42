#pragma once
// Whole-file replacement shared by the writers of the program's data files. A write takes a lock
// file beside the target ("<file>.lock"), so writers in several processes take turns, and replaces
// the file through a temporary file that is renamed over it, so readers see either the old or the
// new file and a crash or a full disk never leaves a torn one.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The file's full path with native separators, as messages name it.
QString DisplayPath(const QString &path);

// Under the lock: reads the file (empty bytes and `exists` false when it is missing), passes its
// bytes to `change` and, unless that returns nothing, replaces the file with the returned bytes.
// Throws QnError("Unable to write to <full path>") when the lock cannot be taken, the existing file
// cannot be read or the new one cannot be written; the old file then stays as it was. Exceptions
// thrown by `change` pass through with the file untouched.
void RewriteFile(const QString &path,
                 const std::function<std::optional<QByteArray>(const QByteArray &bytes,
                                                               bool exists)> &change);

// Replaces the file with `bytes` under the lock, as above.
void ReplaceFile(const QString &path, const QByteArray &bytes);

// Under the same lock: appends `bytes` to the file (created when missing) with one write and
// flushes it to disk before the lock is released; nothing before the end is read but the last
// byte, so the cost does not grow with the file. When the file is not empty and its last byte is
// no LF (a line torn by a crash), CR LF goes first, so that the torn line stays apart. Throws
// QnError("Unable to write to <full path>") when the lock cannot be taken or the bytes cannot be
// written and flushed whole.
void AppendToFile(const QString &path, const QByteArray &bytes);

// A decimal whole number: optional sign and digits only, within the range of int.
bool ParseDecimal(const QString &text, int &value);

// The text without the blanks and control characters (codes up to 0x20) at its ends, as the
// readers of the program's text files trim lines and values.
inline uint CharCode(QChar c) { return c.unicode(); }
inline uint CharCode(char c) { return uchar(c); }
template <typename Text>
Text TrimControls(const Text &text)
{
    int begin = 0;
    int end = int(text.size());
    while (begin < end && CharCode(text.at(begin)) <= 0x20)
        ++begin;
    while (end > begin && CharCode(text.at(end - 1)) <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
