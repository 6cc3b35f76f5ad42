#include "atomicfile.h"

#include "qnerror.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include <algorithm>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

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
// Waiting writers take turns with a writer that writes many times in a row (a seat saving a
// lesson key by key, a test seat writing a hundred results): a waiting writer tries again after
// a short pause of random length, and a writer that has just released a lock leaves it free for
// HandOverMs, longer than the longest pause, before it takes it again. Otherwise the writer in
// a row would find its lock free at once each time and the waiters only ever find it taken.
// The short pauses also take a dead lock over soon after it has turned stale (QLockFile's own
// wait sleeps up to 6.4 s between tries).
constexpr int LockRetryMinMs = 2;
constexpr int LockRetryMaxMs = 10;
constexpr int HandOverMs = 15;

// When this process last released each lock (by the lock file's path).
class RecentReleases
{
public:
    void released(const QString &lockPath)
    {
        const QMutexLocker locker(&mutex_);
        QElapsedTimer &since = released_[lockPath];
        since.start();
    }
    // How long the lock is still left to the other writers.
    int handOverLeft(const QString &lockPath)
    {
        const QMutexLocker locker(&mutex_);
        const auto found = released_.constFind(lockPath);
        if (found == released_.constEnd())
            return 0;
        return int(std::max<qint64>(0, HandOverMs - found->elapsed()));
    }

private:
    QMutex mutex_;
    QHash<QString, QElapsedTimer> released_;
};

RecentReleases &Releases()
{
    static RecentReleases releases;
    return releases;
}

bool TakeLock(QLockFile &lock, const QString &lockPath)
{
    if (const int left = Releases().handOverLeft(lockPath))
        QThread::msleep(left);
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        if (lock.error() != QLockFile::LockFailedError || waited.elapsed() >= LockWaitMs)
            return false;
        QThread::msleep(QRandomGenerator::global()->bounded(LockRetryMinMs, LockRetryMaxMs + 1));
    }
    return true;
}

[[noreturn]] void ThrowUnableToWrite(const QString &path)
{
    throw QnError(QStringLiteral("Unable to write to %1").arg(DisplayPath(path)));
}

bool FlushToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// A new file's name is durable only once its folder is flushed too.
void FlushFolder(const QString &path)
{
#ifndef Q_OS_WIN
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

class HeldLock
{
public:
    explicit HeldLock(const QString &path)
        : lockPath_(path + QStringLiteral(".lock")), lock_(lockPath_)
    {
        lock_.setStaleLockTime(StaleLockMs);
        if (!TakeLock(lock_, lockPath_))
            ThrowUnableToWrite(path);
    }
    ~HeldLock()
    {
        lock_.unlock();
        Releases().released(lockPath_);
    }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

private:
    QString lockPath_;
    QLockFile lock_;
};

} // namespace

QString DisplayPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

void RewriteFile(const QString &path,
                 const std::function<std::optional<QByteArray>(const QByteArray &, bool)> &change)
{
    const HeldLock lock(path);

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

void AppendToFile(const QString &path, const QByteArray &bytes)
{
    const HeldLock lock(path);
    QFile file(path);
    const bool existed = file.exists();
    // Unbuffered, so that a short write shows in write()'s count; Append, so that every write
    // lands at the end whatever another writer did meanwhile.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        ThrowUnableToWrite(path);
    QByteArray out;
    const qint64 size = file.size();
    if (size > 0) {
        char last = 0;
        if (!file.seek(size - 1) || file.read(&last, 1) != 1)
            ThrowUnableToWrite(path);
        if (last != '\n')
            out = "\r\n";
    }
    out += bytes;
    if (file.write(out) != out.size() || !FlushToDisk(file))
        ThrowUnableToWrite(path);
    file.close();
    if (!existed)
        FlushFolder(path);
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
