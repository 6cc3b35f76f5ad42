#include "tablefolder.h"

#include "atomicfile.h"
#include "qnerror.h"
#include "filetools.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

const QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const QFile::Permissions GroupAndOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                          | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The rights as the octal digits people know them by ("755").
QString Octal(QFile::Permissions permissions)
{
    const uint bits = uint(permissions);
    return QString::number(((bits >> 12) & 7) << 6 | ((bits >> 4) & 7) << 3 | (bits & 7), 8);
}

QString Named(const QString &folder)
{
    return QStringLiteral("Папка рабочих таблиц %1").arg(DisplayPath(folder));
}

} // namespace

QString WorkTableFolder()
{
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                         + QStringLiteral("/Tarnel/Kvizor/tables"));
}

QString PrivateFolderProblem(const QString &folder)
{
    // Without its trailing separator, so that a link is seen as the link and not as its target.
    const QFileInfo info(QDir::cleanPath(folder));
    if (info.isSymLink())
        return Named(folder) + QStringLiteral(" - ссылка на другую папку; рабочие таблицы "
                                              "хранятся только в собственной папке.");
    if (!info.exists())
        return Named(folder) + QStringLiteral(" не существует.");
    if (!info.isDir())
        return Named(folder) + QStringLiteral(" - не папка, а файл.");
#ifdef Q_OS_UNIX
    if (info.ownerId() != uint(geteuid()))
        return Named(folder) + QStringLiteral(" принадлежит другому пользователю (%1); рабочие "
                                              "таблицы хранятся только в собственной папке.")
                                   .arg(info.owner().isEmpty() ? QString::number(info.ownerId())
                                                               : info.owner());
    if (info.permissions() & GroupAndOthers)
        return Named(folder) + QStringLiteral(" открыта другим пользователям (права %1). В "
                                              "рабочих таблицах видны правильные ответы: закройте "
                                              "папку (права 700) или удалите её.")
                                   .arg(Octal(info.permissions()));
#endif
    return QString();
}

void MakePrivateFolder(const QString &folder)
{
    const QFileInfo info(QDir::cleanPath(folder));
    if (!info.exists() && !info.isSymLink()) {
        const QString path = info.absoluteFilePath();
        // The folders above are the user's own (the cache folder and the program's folders in
        // it) and get the usual rights; another editor may make the folder at the same moment.
        QDir().mkpath(info.absolutePath());
        if (QDir().mkdir(path, OwnerOnly))
            QFile::setPermissions(path, OwnerOnly); // mkdir leaves out what the umask forbids
        else if (!QFileInfo::exists(path))
            throw QnError(QStringLiteral("Не удалось создать папку рабочих таблиц %1.")
                              .arg(DisplayPath(folder)));
    }
    const QString problem = PrivateFolderProblem(folder);
    if (!problem.isEmpty())
        throw QnError(problem);
}
