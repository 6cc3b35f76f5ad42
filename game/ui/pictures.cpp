#include "pictures.h"

#include <QFile>
#include <QStringList>

QPixmap BuiltInPicture(const QString &name)
{
    // The resources are named in capitals ("GAME", "DR7", "SL1_disabled") or in small letters
    // ("myhand", "kvizor32").
    const QString base = QStringLiteral(":/pictures/");
    QStringList candidates{name, name.toUpper(), name.toLower()};
    const int bar = name.indexOf(QLatin1Char('_'));
    if (bar > 0) // "sl1_disabled" is "SL1_disabled"
        candidates << name.left(bar).toUpper() + name.mid(bar).toLower();
    for (const QString &candidate : candidates) {
        const QString path = base + candidate + QStringLiteral(".png");
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return QPixmap();
}

QCursor BuiltInCursor(const QString &name, Qt::CursorShape fallback)
{
    const QPixmap pm = BuiltInPicture(name);
    if (pm.isNull())
        return QCursor(fallback);
    // The hand points with its fingertip, the arrow with its tip.
    const bool hand = name.compare(QLatin1String("myhand"), Qt::CaseInsensitive) == 0;
    return hand ? QCursor(pm, 10, 1) : QCursor(pm, 1, 1);
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const char *name : {"kvizor32", "kvizor256"}) {
        const QPixmap pm = BuiltInPicture(QLatin1String(name));
        if (!pm.isNull())
            icon.addPixmap(pm);
    }
    return icon;
}
