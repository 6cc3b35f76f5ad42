#include "pictures.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <future>

namespace {

// The resource path of the built-in picture `name`, empty when there is none.
QString PicturePath(const QString &name)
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
            return path;
    }
    return QString();
}

// Pictures decoded ahead on a worker thread, by the name they were asked for. The worker only
// decodes; the pictures are handed over on the main thread, each once.
struct Preloaded
{
    QStringList names;
    std::future<QHash<QString, QImage>> decoding;
    QHash<QString, QImage> images;
};

Preloaded &Preload()
{
    static Preloaded preload;
    return preload;
}

// The preloaded picture `name`, taken out of the store; null when it was not preloaded.
QImage TakePreloaded(const QString &name)
{
    Preloaded &preload = Preload();
    if (!preload.names.contains(name))
        return QImage();
    if (preload.decoding.valid())
        preload.images = preload.decoding.get(); // waits for the rest of the batch
    preload.names.removeOne(name);
    return preload.images.take(name);
}

} // namespace

void PreloadBuiltInPictures(const QStringList &names)
{
    Preloaded &preload = Preload();
    if (preload.decoding.valid() || !preload.names.isEmpty())
        return;
    Q_ASSERT(QCoreApplication::instance());
    // The library paths and the library settings behind them are settled here, on this thread,
    // before the worker reads them through the plugin loader.
    QCoreApplication::libraryPaths();
    preload.names = names;
    preload.decoding = std::async(std::launch::async, [names] {
        QHash<QString, QImage> images;
        for (const QString &name : names) {
            const QString path = PicturePath(name);
            if (!path.isEmpty())
                images.insert(name, QImage(path));
        }
        return images;
    });
}

QPixmap BuiltInPicture(const QString &name)
{
    QImage preloaded = TakePreloaded(name);
    if (!preloaded.isNull())
        return QPixmap::fromImage(std::move(preloaded));
    const QString path = PicturePath(name);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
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
