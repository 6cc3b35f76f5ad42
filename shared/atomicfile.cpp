#include "atomicfile.h"

#include "qnerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

namespace {

// The lock "<file>.lock" names its owner: process number, host name and the machine's and the
// boot's ids. A waiting writer takes a lock over
// - at once when its owner ran on this machine since its last start and has died;
// - after StaleLockMs when the owner ran on another machine of a shared folder (or on this one
//   before a restart, or died before it could name itself in the lock): a seat whose power was
//   cut holds the others up for at most that long.
// A live owner holds the lock only while it reads and replaces one file, well under a second
// even for a register of 100,000 results, so a live seat's lock is never taken over while its
// write runs; the file's age counts by the clocks, so the clocks of the machines sharing the
// folder must agree within StaleLockMs. LockWaitMs outlasts StaleLockMs, so that a waiting
// writer lives to take a dead lock over.
constexpr int StaleLockMs = 20000;
constexpr int LockWaitMs = 30000;
// Between two tries a waiting writer sleeps this long, so that it takes a dead lock over soon
// after it has turned stale (QLockFile's own wait sleeps up to 6.4 s between tries).
constexpr int LockRetryMs = 100;

bool TakeLock(QLockFile &lock)
{
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || waited.elapsed() >= LockWaitMs)
            return false;
        QThread::msleep(LockRetryMs);
    }
    return true;
}

[[noreturn]] void ThrowUnableToWrite(const QString &path)
{
    throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(path)));
}

} // namespace

QString DisplayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void RewriteFile(const QString &path,
                 const std::function<std::optional<QByteArray>(const QByteArray &, bool)> &change)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(StaleLockMs);
    if (!TakeLock(lock))
        ThrowUnableToWrite(path);

    QByteArray old;
    QFile current(path);
    const bool exists = current.exists();
    if (exists) {
        if (!current.open(QIODevice::ReadOnly))
            ThrowUnableToWrite(path);
        old = current.readAll();
        if (current.error() != QFileDevice::NoError)
            ThrowUnableToWrite(path);
        current.close();
    }

    const std::optional<QByteArray> next = change(old, exists);
    if (!next)
        return;

    // The new file is made beside the old one and renamed over it; in a folder where new files
    // cannot be made (nor the lock above) the write fails and the old file stays. Writing into
    // the old file in place would tear it on a crash or a full disk, and without the lock
    // concurrent seats would lose each other's results.
    // Unbuffered, so that a short write (full disk, size limit) shows in write()'s count; a
    // buffered QSaveFile may drop the tail while its commit still reports success.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        ThrowUnableToWrite(path);
    if (out.write(*next) != next->size()) {
        out.cancelWriting();
        ThrowUnableToWrite(path);
    }
    if (!out.commit())
        ThrowUnableToWrite(path);
}

void ReplaceFile(const QString &path, const QByteArray &bytes)
{
    RewriteFile(path, [&bytes](const QByteArray &, bool) { return std::optional<QByteArray>(bytes); });
}

bool ParseDecimal(const QString &text, int &value)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        n = n * 10 + (c.unicode() - '0');
        if (n > qint64(INT_MAX) + 1)
            return false;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX || n < INT_MIN)
        return false;
    value = int(n);
    return true;
}
