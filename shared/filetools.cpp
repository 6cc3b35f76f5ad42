#include "filetools.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "qnerror.h"
#include "questionfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QDir::separator();
}

// The files of the pattern's folder that match its mask, without regard to case, passing over
// folders and names that begin with ".".
QStringList MatchingFiles(const QString &pattern, QString &folder)
{
    const QFileInfo info(QDir::cleanPath(QDir::current().absoluteFilePath(pattern)));
    folder = IncludeTrailingSeparator(QDir::toNativeSeparators(info.path()));
    QDir dir(info.path());
    QStringList names;
    // Hidden files count (the system's own search finds them); only names beginning with "." are
    // passed over.
    const QStringList entries = dir.entryList({info.fileName()}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : entries) {
        if (!name.startsWith(QLatin1Char('.')))
            names << name;
    }
    return names;
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// Creates every missing folder of the absolute path, each for its owner alone; true when the
// path is a folder in the end.
bool MakeOwnerFolders(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QFileInfo info(clean);
    if (info.fileName().isEmpty() || !MakeOwnerFolders(info.path()))
        return false;
    QDir(info.path()).mkdir(info.fileName(), kOwnerOnly);
    return QFileInfo(clean).isDir();
}

enum class TrashMode { Move, Copy };

// Puts the file into the home trash: first its information file, created exclusively so that
// two programs trashing the same name at once get two entries, then the file under the same
// name. Returns the path in the trash, empty on failure (then nothing is left in the trash).
QString PutInTrash(const QString &path, TrashMode mode)
{
    const QFileInfo source(path);
    if (!source.exists() && !source.isSymLink())
        return QString();
    if (source.isDir())
        return QString();
    const QString trash = HomeTrash();
    if (trash.isEmpty())
        return QString();
    const QString files = trash + QStringLiteral("/files/");
    const QString info = trash + QStringLiteral("/info/");
    const QString original = QDir::cleanPath(source.absoluteFilePath());
    const QByteArray entry = "[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/")
        + "\nDeletionDate="
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1()
        + "\n";

    for (int n = 0; n < 10000; ++n) {
        const QString name = n == 0 ? source.fileName() : source.fileName() + QLatin1Char('.') + QString::number(n);
        QFile infoFile(info + name + QStringLiteral(".trashinfo"));
        if (!infoFile.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (infoFile.exists())
                continue;
            return QString();
        }
        const QString target = files + name;
        // An entry without its information file (left by some other program) keeps its name.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) {
            infoFile.remove();
            continue;
        }
        const bool written = infoFile.write(entry) == entry.size() && infoFile.flush();
        infoFile.close();
        // QFile::rename copies and removes when the trash lies on another mount, and undoes the
        // copy when the original cannot be removed.
        const bool placed = written
            && (mode == TrashMode::Move ? QFile::rename(path, target) : QFile::copy(path, target));
        if (!placed) {
            QFile::remove(infoFile.fileName());
            return QString();
        }
        return target;
    }
    return QString();
}

} // namespace

void CopyOneFile(const QString &source, const QString &target)
{
    // A file copied onto itself (the same path, or a folder reached twice through a link) would
    // be emptied by opening the target.
    const QFileInfo from(source);
    const QFileInfo to(target);
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    char buffer[65536];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        if (n <= 0 || out.write(buffer, n) != n)
            return;
    }
}

void CopyMatchingFiles(const QString &pattern, const QString &targetFolder)
{
    QString folder;
    const QString target = IncludeTrailingSeparator(targetFolder);
    for (const QString &name : MatchingFiles(pattern, folder))
        CopyOneFile(folder + name, target + name);
}

QString HomeTrash()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || QDir::isRelativePath(data))
        return QString();
    const QString trash = QDir::cleanPath(data + QStringLiteral("/Trash"));
    if (!MakeOwnerFolders(trash + QStringLiteral("/files")) || !MakeOwnerFolders(trash + QStringLiteral("/info")))
        return QString();
    return trash;
}

bool RecycleFile(const QString &path)
{
    return !PutInTrash(path, TrashMode::Move).isEmpty();
}

QString TrashCopy(const QString &path)
{
    return PutInTrash(path, TrashMode::Copy);
}

bool RecycleMatchingFiles(const QString &pattern)
{
    QString folder;
    const QStringList names = MatchingFiles(pattern, folder);
    if (names.isEmpty())
        return false;
    for (const QString &name : names) {
        if (!RecycleFile(folder + name))
            return false;
    }
    return true;
}

void MakeFolders(const QString &path)
{
    const QString full = IncludeTrailingSeparator(path);
    // Skip the root: the "C:\" of a drive letter, the leading separator of "/" or "\\server".
    // A relative path starts at its first character.
    int start = 0;
    if (full.size() >= 2 && full.at(1) == QLatin1Char(':'))
        start = 3;
    else if (IsSeparator(full.at(0)))
        start = 1;
    for (int i = start; i < full.size(); ++i) {
        if (IsSeparator(full.at(i)))
            QDir().mkdir(full.left(i));
    }
}

void AppendText(const QString &text, const QString &file, bool breakFirst)
{
    QFile out(file);
    const bool exists = out.exists();
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        throw QnError((exists ? QStringLiteral("Cannot open file %1") : QStringLiteral("Cannot create file %1"))
                          .arg(DisplayPath(file)));
    }
    QByteArray bytes = ToCp1251(text);
    if (breakFirst && out.size() > 0)
        bytes.prepend("\r\n");
    if (out.write(bytes) != bytes.size())
        throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(file)));
}

QString TempFileName(const QString &prefix, const QString &extension, const QTime &now)
{
    const QString head = prefix.isEmpty() ? QStringLiteral("tmp") : prefix;
    QString tail = extension;
    if (!tail.contains(QLatin1Char('.')))
        tail.prepend(QLatin1Char('.'));
    const int seconds = now.hour() * 3600 + now.minute() * 60 + now.second();
    return head + QStringLiteral("%1").arg(seconds, 5, 10, QLatin1Char('0')) + tail;
}

void SwitchKeyboardToRussian()
{
#ifdef Q_OS_WIN
    LoadKeyboardLayoutW(L"00000419", KLF_ACTIVATE);
#endif
    // Elsewhere the desktop owns the layouts and offers a program no way to pick one.
}

QString PadRight(const QString &text, int width, QChar fill)
{
    return text.size() >= width ? text : text + QString(width - text.size(), fill);
}

QString PadLeft(const QString &text, int width, QChar fill)
{
    return text.size() >= width ? text : QString(width - text.size(), fill) + text;
}

QString PadCenter(const QString &text, int width, QChar fill)
{
    if (text.size() >= width)
        return text;
    const int missing = width - text.size();
    const int left = missing / 2;
    return QString(left, fill) + text + QString(missing - left, fill);
}

QString IncludeTrailingSeparator(const QString &path)
{
    QString out = path;
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    if (out.isEmpty() || !IsSeparator(out.back()))
        out += QDir::separator();
    return out;
}

QString WithSeparator(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

QString TempFolder()
{
    return IncludeTrailingSeparator(QDir::toNativeSeparators(QDir::tempPath()));
}

void LineBuffer::loadFromFile(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(path)));
    lines = SplitFileLines(in.readAll());
}

void LineBuffer::saveToFile(const QString &path) const
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ToCp1251(line) + "\r\n";
    ReplaceFile(path, bytes);
}
