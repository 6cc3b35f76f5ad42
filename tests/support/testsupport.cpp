#include "testsupport.h"

#include "qnerror.h"

#include <QFile>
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
