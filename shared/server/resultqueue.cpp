/*
 * Keeps a per-seat queue of results and answers as one compact JSON object per line, rewriting the
 * whole file on each change. Every public call takes a lock file beside the queue, reads all
 * lines, changes the list and writes it back, so processes sharing the queue do not overwrite each
 * other's entries. An "answer" field tells answers from results. drain hands the entries in order
 * to the caller's delivery functions, moves refused ones into a ".refused" file, and keeps every
 * entry from the first unreachable one on.
 */
#include "resultqueue.h"

#include "cp1251.h"
#include "qnerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

namespace {

// Owner-only modes: 0600 for the queue files, 0700 for a folder created here.
constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions PrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QJsonObject ResultObject(const QueuedResult &r)
{
    return {{QStringLiteral("lesson"), r.lesson},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("count"), r.count},
            {QStringLiteral("grade"), r.grade},
            {QStringLiteral("seat"), r.seat},
            {QStringLiteral("finished"), r.finished.toString(Qt::ISODateWithMs)}};
}

QueuedResult ResultOf(const QJsonObject &o)
{
    QueuedResult r;
    r.lesson = o.value(QStringLiteral("lesson")).toString();
    r.name = o.value(QStringLiteral("name")).toString();
    // A missing or non-integer count reads as -1; a missing or malformed time gives an invalid
    // QDateTime.
    r.count = o.value(QStringLiteral("count")).toInt(-1);
    r.grade = o.value(QStringLiteral("grade")).toString();
    r.seat = o.value(QStringLiteral("seat")).toString();
    r.finished = QDateTime::fromString(o.value(QStringLiteral("finished")).toString(),
                                       Qt::ISODateWithMs);
    return r;
}

// An answer is queued as the line the answer log would hold, so it reads back as the log reads.
QJsonObject AnswerObject(const QueuedAnswer &a)
{
    return {{QStringLiteral("answer"), FromCp1251(AnswerLine(a.answer))},
            {QStringLiteral("id"), a.id},
            {QStringLiteral("seat"), a.seat}};
}

bool IsAnswer(const QJsonObject &o)
{
    // Any object without "answer" counts as a result, including the empty object read() makes from
    // a line that is not JSON.
    return o.contains(QStringLiteral("answer"));
}

// The queued answer; one whose line does not read back (a queue file damaged by hand) has an
// empty lesson, which the server refuses, so it moves to the refused file.
QueuedAnswer AnswerOf(const QJsonObject &o)
{
    QueuedAnswer a;
    a.id = o.value(QStringLiteral("id")).toString();
    a.seat = o.value(QStringLiteral("seat")).toString();
    if (const auto record = ParseAnswerLine(ToCp1251(o.value(QStringLiteral("answer")).toString())))
        a.answer = *record;
    return a;
}

// Waits up to 60 s. A lock file older than 30 s may be treated as stale by QLockFile and taken
// over.
constexpr int LockWaitMs = 60000;

class QueueLock
{
public:
    // The lock is held for the object's lifetime and released when QLockFile is destroyed.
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

// Creates the folder when it is missing and makes only that new folder owner-only; an existing
// folder keeps its mode.
ResultQueue::ResultQueue(const QString &path) : path_(path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        QDir().mkpath(folder);
        QFile::setPermissions(folder, PrivateFolder);
    }
}

// Called with the lock held. A missing file gives an empty list and blank lines are skipped.
QVector<QJsonObject> ResultQueue::read() const
{
    QVector<QJsonObject> out;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.isEmpty())
            out << QJsonDocument::fromJson(line).object();
    }
    return out;
}

void ResultQueue::write(const QString &file, const QVector<QJsonObject> &entries) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // leaves the old file whole and throws.
    QSaveFile out(file);
    QByteArray bytes;
    for (const QJsonObject &o : entries)
        bytes += QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(PrivateFile)
        || out.write(bytes) != bytes.size() || !out.commit())
        throw QnError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(file)));
}

void ResultQueue::add(const QJsonObject &entry)
{
    // The whole read, append and write runs under one lock, so two processes cannot each drop the
    // other's addition.
    QueueLock lock(path_);
    QVector<QJsonObject> all = read();
    all << entry;
    write(path_, all);
}

void ResultQueue::append(const QueuedResult &result)
{
    add(ResultObject(result));
}

void ResultQueue::append(const QueuedAnswer &answer)
{
    add(AnswerObject(answer));
}

QVector<QueuedResult> ResultQueue::entries() const
{
    QueueLock lock(path_);
    QVector<QueuedResult> out;
    for (const QJsonObject &o : read())
        if (!IsAnswer(o))
            out << ResultOf(o);
    return out;
}

QVector<QueuedAnswer> ResultQueue::answers() const
{
    QueueLock lock(path_);
    QVector<QueuedAnswer> out;
    for (const QJsonObject &o : read())
        if (IsAnswer(o))
            out << AnswerOf(o);
    return out;
}

int ResultQueue::drain(const std::function<Delivery(const QueuedResult &)> &deliver,
                       const std::function<Delivery(const QueuedAnswer &)> &deliverAnswer)
{
    QueueLock lock(path_);
    const QVector<QJsonObject> all = read();
    if (all.isEmpty())
        return 0;
    QVector<QJsonObject> refused;
    int i = 0;
    // Delivered and refused entries both leave the queue. At the first Unreachable, i stops on
    // that entry, so it and everything after it stay.
    for (; i < all.size(); ++i) {
        const Delivery d = IsAnswer(all[i]) ? deliverAnswer(AnswerOf(all[i]))
                                            : deliver(ResultOf(all[i]));
        if (d == Delivery::Unreachable)
            break;
        if (d == Delivery::Refused)
            refused << all[i];
    }
    // Example: with five entries and the third unreachable, remaining holds entries three to five
    // and the call returns 3.
    const QVector<QJsonObject> remaining = all.mid(i);
    if (!refused.isEmpty()) {
        const QString refusedFile = path_ + QStringLiteral(".refused");
        QVector<QJsonObject> kept;
        // Earlier refused entries are kept and the new ones appended, read through a second
        // ResultQueue under the main queue's lock.
        if (QFile::exists(refusedFile))
            kept = ResultQueue(refusedFile).read();
        // Written before the queue: if this throws, the queue is untouched and the same entries
        // are handed over again next time.
        write(refusedFile, kept + refused);
    }
    // An empty remaining list leaves an empty file rather than removing it.
    write(path_, remaining);
    return remaining.size();
}
