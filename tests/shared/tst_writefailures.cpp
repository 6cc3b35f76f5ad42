#include "atomicfile.h"
#include "classroom.h"
#include "qnerror.h"
#include "testsupport.h"

#include <QtTest>

#include <unistd.h>

// Writes into a program folder that refuses them: each fails with its message and leaves the old
// file as it was, and nothing else in the folder.
class TestWriteFailures : public QObject
{
    Q_OBJECT

private slots:
    void closedFolder_data();
    void closedFolder();
    void fullDisk_data();
    void fullDisk();
};

void TestWriteFailures::closedFolder_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("fileWritable");
    for (const char *what : {"results", "questions", "lessons"}) {
        QTest::addRow("%s, read-only folder", what) << what << false;
        QTest::addRow("%s, writable file in a closed folder", what) << what << true;
    }
}

// Root may write anywhere, so as root the write runs in a process of the user "nobody".
void TestWriteFailures::closedFolder()
{
    QFETCH(QString, what);
    QFETCH(bool, fileWritable);
    const bool root = geteuid() == 0;
    KV_REQUIRE(!root || !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty(),
               "setpriv is needed to write as another user");
    QTemporaryDir base;
    SetMode(base.path(), ReadOnly | Enter | QFile::WriteOwner);
    const QString folder = base.filePath(QStringLiteral("kvizor/"));
    QVERIFY(QDir().mkdir(folder));
    SeatWrite(folder, what, 1);
    const QString file = SeatFile(folder, what);
    SetMode(file, fileWritable ? ReadWrite : ReadOnly);
    SetMode(folder, ReadOnly | Enter);
    const QMap<QString, QByteArray> before = FolderContents(folder);

    QProcess writer;
    const QStringList args {folder, "once", what, "2"};
    if (root) {
        writer.start(QStringLiteral("setpriv"), QStringList {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                            QStringLiteral(SEATWRITER_PATH)} + args);
    } else {
        writer.start(QStringLiteral(SEATWRITER_PATH), args);
    }
    // Timed from the writer's "writing" on, so that starting it (under setpriv or a sanitizer)
    // does not count. No lock wait: one would last the stale time or the lock wait (30 s).
    // Plain QVERIFY: the QVERIFY2 of Qt 6.4 reads its message, the error output, even when it holds.
    QVERIFY(writer.waitForReadyRead(60000));
    QCOMPARE(writer.readLine().trimmed(), QByteArray("writing"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(timer.elapsed() < StaleLockMs / 2, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(writer.exitCode(), 1);
    QCOMPARE(QString::fromLocal8Bit(writer.readAllStandardError()).trimmed(),
             QStringLiteral("Unable to write to ") + DisplayPath(file));
    SetMode(folder, ReadWrite | Enter);
    QCOMPARE(FolderContents(folder), before);
}

void TestWriteFailures::fullDisk_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("register") << "results";
    QTest::newRow("question file") << "questions";
    QTest::newRow("lesson registry") << "lessons";
}

void TestWriteFailures::fullDisk()
{
    QFETCH(QString, what);
    KV_REQUIRE(geteuid() == 0, "needs root to mount a small file system");
    QTemporaryDir base;
    const QString folder = base.path() + QLatin1Char('/');
    QVERIFY(MountSmallDisk(base.path()));
    const auto unmount = qScopeGuard([&] { UnmountSmallDisk(base.path()); });
    SeatWrite(folder, what, 1);
    FillDisk(folder);
    const QMap<QString, QByteArray> before = FolderContents(folder);
    const QString file = SeatFile(folder, what);
    QCOMPARE(QnErrorText([&] { SeatWrite(folder, what, 2); }),
             QStringLiteral("Unable to write to ") + DisplayPath(file));
    QCOMPARE(FolderContents(folder), before);
}

QTEST_GUILESS_MAIN(TestWriteFailures)
#include "tst_writefailures.moc"
