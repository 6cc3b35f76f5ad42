#include "classroom.h"
#include "inifile.h"
#include "testsupport.h"

#include <QtTest>

#include <algorithm>

// Several processes writing one INI file at the same time, and a writer killed mid-write.
class TestIniProcesses : public QObject
{
    Q_OBJECT

private slots:
    void concurrentWritersLoseNothing();
    void killedWriterLeavesTheFileWhole();
    void emptyLockOfADeadWriterIsTakenOver();
};

static QString Helper()
{
    return QStringLiteral(INIWRITER_PATH);
}

void TestIniProcesses::concurrentWritersLoseNothing()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vorbal.rez"));
    constexpr int Writers = 4;
    constexpr int Keys = 40;
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int p = 0; p < Writers; ++p) {
        auto process = std::make_unique<QProcess>();
        process->start(Helper(), {file, "keys", QStringLiteral("S%1").arg(p % 2),
                                  QStringLiteral("p%1k").arg(p), QString::number(Keys)});
        QVERIFY(process->waitForStarted());
        writers.push_back(std::move(process));
    }
    for (auto &process : writers) {
        QVERIFY(process->waitForFinished(120000));
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QVERIFY2(process->exitCode() == 0, process->readAllStandardError().constData());
    }
    for (int p = 0; p < Writers; ++p) {
        const QString section = QStringLiteral("S%1").arg(p % 2);
        for (int i = 0; i < Keys; ++i) {
            const QString key = QStringLiteral("p%1k%2").arg(p).arg(i);
            QCOMPARE(IniReadText(file, section, key, "missing"),
                     QStringLiteral("p%1k-%2").arg(p).arg(i));
        }
    }
    QCOMPARE(IniReadSection(file, "S0").size(), Writers / 2 * Keys);
    QCOMPARE(IniReadSection(file, "S1").size(), Writers / 2 * Keys);
    QStringList sections;
    IniListSection(file, QString(), sections);
    QCOMPARE(sections.size(), 2);
}

void TestIniProcesses::killedWriterLeavesTheFileWhole()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vorbal.ini"));
    IniWriteText(file, "A", "sentinel", "kept");
    constexpr int Size = 300000;
    const QString letters(Size, QChar(0x0416));
    for (int round = 0; round < 3; ++round) {
        QProcess writer;
        writer.start(Helper(), {file, "loop", "B", "big", QString::number(Size)});
        QVERIFY(writer.waitForStarted());
        QVERIFY2(writer.waitForReadyRead(60000), writer.readAllStandardError().constData());
        QTest::qWait(150 + 70 * round);
        writer.kill();
        QVERIFY(writer.waitForFinished());

        QCOMPARE(IniReadText(file, "A", "sentinel", "lost"), QStringLiteral("kept"));
        const QVector<IniEntry> entries = IniReadSection(file, "B");
        QCOMPARE(entries.size(), 1);
        const QString value = entries.at(0).value;
        const int colon = value.indexOf(QLatin1Char(':'));
        bool counted = false;
        value.left(colon).toLongLong(&counted);
        QVERIFY(counted);
        QVERIFY(value.mid(colon + 1) == letters);
        QVERIFY(ReadBytes(file).endsWith("\r\n"));
    }
    // The lock of the killed writer does not stand in the way of the next write for long: one
    // that names the dead writer is taken over at once. One that the writer left before it could
    // name itself in it (emptyLockOfADeadWriterIsTakenOver) waits for the stale time, counted from
    // when the lock was made, so the wait is bounded from there.
    const QString lockPath = file + QStringLiteral(".lock");
    qint64 pid = 0;
    QString host, application;
    const bool unnamedLock = QFile::exists(lockPath)
        && !QLockFile(lockPath).getLockInfo(&pid, &host, &application);
    const QDateTime lockMade = QFileInfo(lockPath).lastModified();
    QElapsedTimer timer;
    timer.start();
    IniWriteText(file, "A", "after", "1");
    const qint64 waited = timer.elapsed();
    if (unnamedLock) {
        const qint64 staleLeft = std::max<qint64>(0, StaleLockMs - lockMade.msecsTo(QDateTime::currentDateTime()) + waited);
        QVERIFY2(waited <= staleLeft + 5000, qPrintable(QStringLiteral("%1 ms, %2 ms of stale time left")
                                                            .arg(waited).arg(staleLeft)));
    } else {
        QVERIFY2(waited < StaleLockMs / 2, qPrintable(QStringLiteral("%1 ms").arg(waited)));
    }
    QCOMPARE(IniReadText(file, "A", "after", ""), QStringLiteral("1"));
    // A writer killed between writing and renaming may leave its temporary "vorbal.ini.XXXXXX"
    // behind; the file itself and its lock are all that matter.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeIf([](const QString &name) {
        return QRegularExpression(QStringLiteral("^vorbal\\.ini\\.\\w{6}$")).match(name).hasMatch();
    });
    QCOMPARE(files, QStringList {"vorbal.ini"});
}

void TestIniProcesses::emptyLockOfADeadWriterIsTakenOver()
{
    // What a writer killed between creating its lock file and naming itself in it leaves behind.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("vorbal.rez"));
    const QString lockPath = file + QStringLiteral(".lock");
    WriteBytes(lockPath, QByteArray());
    QFile lock(lockPath);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    lock.close();
    QElapsedTimer timer;
    timer.start();
    IniWriteText(file, "A", "k", "v");
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(IniReadText(file, "A", "k", ""), QStringLiteral("v"));
    QVERIFY(!QFile::exists(lockPath));
}

QTEST_GUILESS_MAIN(TestIniProcesses)
#include "tst_iniprocesses.moc"
