#include "resultqueue.h"

#include "qnerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

namespace {

constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions PrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QByteArray Line(const QueuedResult &r)
{
    const QJsonObject o{{QStringLiteral("lesson"), r.lesson},
                        {QStringLiteral("name"), r.name},
                        {QStringLiteral("count"), r.count},
                        {QStringLiteral("grade"), r.grade},
                        {QStringLiteral("seat"), r.seat},
                        {QStringLiteral("finished"), r.finished.toString(Qt::ISODateWithMs)}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

constexpr int LockWaitMs = 60000;

class QueueLock
{
public:
    explicit QueueLock(const QString &path) : lock_(path + QStringLiteral(".lock"))
    {
        lock_.setStaleLockTime(30000);
        // Bounded: a holder that never lets go (a program hung on the seat) must not freeze the
        // game too; the lock of a holder that died turns stale and is taken over well before.
        if (!lock_.tryLock(LockWaitMs))
            throw QnError(QStringLiteral("Очередь результатов %1 занята или недоступна (файл "
                                         "блокировки %2 не освободился за %3 с)")
                              .arg(QDir::toNativeSeparators(path),
                                   QDir::toNativeSeparators(path + QStringLiteral(".lock")))
                              .arg(LockWaitMs / 1000));
    }

private:
    QLockFile lock_;
};

} // namespace

ResultQueue::ResultQueue(const QString &path) : path_(path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, PrivateFolder);
    }
}

QVector<QueuedResult> ResultQueue::read() const
{
    QVector<QueuedResult> out;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        QueuedResult r;
        r.lesson = o.value(QStringLiteral("lesson")).toString();
        r.name = o.value(QStringLiteral("name")).toString();
        r.count = o.value(QStringLiteral("count")).toInt(-1);
        r.grade = o.value(QStringLiteral("grade")).toString();
        r.seat = o.value(QStringLiteral("seat")).toString();
        r.finished = QDateTime::fromString(o.value(QStringLiteral("finished")).toString(),
                                           Qt::ISODateWithMs);
        out << r;
    }
    return out;
}

void ResultQueue::write(const QString &file, const QVector<QueuedResult> &entries) const
{
    QSaveFile out(file);
    QByteArray bytes;
    for (const QueuedResult &r : entries)
        bytes += Line(r);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(PrivateFile)
        || out.write(bytes) != bytes.size() || !out.commit())
        throw QnError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(file)));
}

void ResultQueue::append(const QueuedResult &result)
{
    QueueLock lock(path_);
    QVector<QueuedResult> all = read();
    all << result;
    write(path_, all);
}

QVector<QueuedResult> ResultQueue::entries() const
{
    QueueLock lock(path_);
    return read();
}

int ResultQueue::drain(const std::function<Delivery(const QueuedResult &)> &deliver)
{
    QueueLock lock(path_);
    const QVector<QueuedResult> all = read();
    if (all.isEmpty())
        return 0;
    QVector<QueuedResult> remaining, refused;
    int i = 0;
    for (; i < all.size(); ++i) {
        const Delivery d = deliver(all[i]);
        if (d == Delivery::Unreachable)
            break;
        if (d == Delivery::Refused)
            refused << all[i];
    }
    remaining = all.mid(i);
    if (!refused.isEmpty()) {
        const QString refusedFile = path_ + QStringLiteral(".refused");
        QVector<QueuedResult> kept;
        {
            QFile f(refusedFile);
            if (f.exists()) {
                ResultQueue old(refusedFile);
                kept = old.read();
            }
        }
        write(refusedFile, kept + refused);
    }
    write(path_, remaining);
    return remaining.size();
}
