#include "atomicfile.h"

#include "qnerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace {

// Long enough to wait out a burst of writers. A lock whose owner has died is taken over at once
// when it names that owner, and after StaleLockMs when the owner died before it could write its
// name into it; no live writer holds the lock for more than a moment.
constexpr int LockWaitMs = 30000;
constexpr int StaleLockMs = 10000;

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
    if (!lock.tryLock(LockWaitMs))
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
