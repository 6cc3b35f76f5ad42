#include "testsupport.h"

#include "qnerror.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString QnErrorText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const QnError &e) {
        return e.message();
    }
    return QString();
}

QByteArray SilentWav(int samples, const QByteArray &extra, qint64 claimedData)
{
    const auto le32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto le16 = [](quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    QByteArray fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    QByteArray body = "WAVE" + QByteArray("fmt ") + le32(fmt.size()) + fmt;
    if (!extra.isEmpty())
        body += "LIST" + le32(extra.size()) + extra + QByteArray(extra.size() % 2, '\0');
    const QByteArray data(samples * 2, '\0');
    body += "data" + le32(quint32(claimedData < 0 ? data.size() : claimedData)) + data;
    return "RIFF" + le32(body.size()) + body;
}

ScopedEnv::ScopedEnv(const QList<QPair<QByteArray, QByteArray>> &values)
{
    for (const auto &[name, value] : values) {
        m_saved.append({name, qEnvironmentVariableIsSet(name.constData()), qgetenv(name.constData())});
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

ScopedEnv::~ScopedEnv()
{
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->set)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

qint64 MemTotalFromProc()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 3 && words[0] == "MemTotal:" && words[2] == "kB")
            return words[1].toLongLong();
    }
    return 0;
}
