#include "classroom.h"
#include "inifile.h"
#include "qnerror.h"
#include "results.h"
#include "testsupport.h"

#include <QLockFile>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

// A classroom of seats writing into one program folder at once, and writers killed mid-write.
class TestClassroom : public QObject
{
    Q_OBJECT

private slots:
    void seatsAndTeacherLoseNothing();
    void killedWritersLeaveWholeFiles_data();
    void killedWritersLeaveWholeFiles();
    void lockOfASeatOnAnotherMachineIsWaitedFor();
};

namespace {

std::unique_ptr<QProcess> StartSeat(const QStringList &args)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(SEATWRITER_PATH), args);
    return process;
}

// A lesson is saved in one write, so even a writer killed in the middle of a save leaves every
// lesson there is with all its keys, each whole.
void ExpectLessonWhole(const Lesson &lesson, const QString &code)
{
    QCOMPARE(lesson.faculty, QStringLiteral("Физмат"));
    QVERIFY2(lesson.topic.startsWith(QStringLiteral("Тема ")) && lesson.topic.endsWith(QString(200, QChar(0x0416))),
             qPrintable(code));
}

} // namespace

void TestClassroom::seatsAndTeacherLoseNothing()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    constexpr int Seats = 8;
    constexpr int Results = 100;
    constexpr int Lessons = 40;
    std::vector<std::unique_ptr<QProcess>> seats;
    for (int seat = 0; seat < Seats; ++seat)
        seats.push_back(StartSeat({folder, "results", QString::number(seat), QString::number(Results)}));
    seats.push_back(StartSeat({folder, "lessons", QString::number(Lessons)}));
    // Writers take turns: however many writes the other seats make in a row, none waits long.
    qint64 longest = 0;
    for (auto &seat : seats) {
        QVERIFY(seat->waitForFinished(240000));
        QCOMPARE(seat->exitStatus(), QProcess::NormalExit);
        QVERIFY2(seat->exitCode() == 0, seat->readAllStandardError().constData());
        const QByteArray said = seat->readAllStandardOutput().trimmed();
        QVERIFY2(said.startsWith("longest "), said.constData());
        longest = std::max(longest, said.mid(8).toLongLong());
    }
    qInfo("longest write: %lld ms", static_cast<long long>(longest));
    QVERIFY2(longest < 5000, qPrintable(QString::number(longest)));

    QHash<QString, ResultRecord> byName;
    for (const ResultRecord &record : ReadLessonResults(ClassLesson(), folder))
        byName.insert(record.name, record);
    QCOMPARE(byName.size(), Seats * Results);
    for (int seat = 0; seat < Seats; ++seat) {
        for (int i = 0; i < Results; ++i) {
            const ResultRecord record = byName.value(SeatName(seat, i));
            QCOMPARE(record.count, QString::number(i % 16));
            QCOMPARE(record.grade, SeatGrade(i));
        }
    }
    QStringList lessons;
    IniListSection(RegistryPath(folder), QString(), lessons);
    QCOMPARE(lessons.size(), Lessons);
    for (int i = 0; i < Lessons; ++i) {
        const Lesson lesson = LoadLesson(LessonCode(i), Lesson(), folder);
        QCOMPARE(lesson.group, SeatLesson(i).group);
        QCOMPARE(lesson.topic, SeatLesson(i).topic);
        QCOMPARE(lesson.questionFile, SeatLesson(i).questionFile);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList {"vorbal.ini", "vorbal.rez"}));
}

void TestClassroom::killedWritersLeaveWholeFiles_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("register") << "results";
    QTest::newRow("question file") << "questions";
    QTest::newRow("lesson registry") << "lessons";
}

// Each round kills the writer at a random moment of its work, finds the file whole, and writes
// once more in this process. The dead writer's lock holds that write up only when the writer died
// before it could name itself in the lock (for the stale time, the write still succeeds); a named
// lock of a dead writer is taken over at once. KV_SEED=<n> replays the delays of a printed seed.
void TestClassroom::killedWritersLeaveWholeFiles()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const uint seed = qEnvironmentVariableIsSet("KV_SEED") ? qEnvironmentVariable("KV_SEED").toUInt()
                                                         : std::random_device {}();
    qInfo("seed %u", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(0, 120);
    const QString lockPath = SeatFile(folder, what) + QStringLiteral(".lock");
    for (int round = 0; round < 12; ++round) {
        const auto writer = StartSeat({folder, "forever", what});
        QVERIFY2(writer->waitForReadyRead(60000), writer->readAllStandardError().constData());
        QTest::qWait(delay(random));
        writer->kill();
        QVERIFY(writer->waitForFinished());
        qint64 pid = 0;
        QString host, application;
        const bool unnamedLock = QFile::exists(lockPath)
            && !QLockFile(lockPath).getLockInfo(&pid, &host, &application);

        if (what == QLatin1String("results")) {
            const QVector<ResultRecord> records = ReadLessonResults(ClassLesson(), folder);
            QVERIFY(!records.isEmpty());
            for (const ResultRecord &record : records) {
                QVERIFY2(record.name.startsWith(QStringLiteral("УЧЕНИК 0-")), qPrintable(record.name));
                QCOMPARE(record.grade, SeatGrade(record.count.toInt()));
            }
        } else if (what == QLatin1String("questions")) {
            const QString file = SeatFile(folder, what);
            QVector<QuestionRow> rows;
            ReadQuestionFile(file, rows);
            QCOMPARE(rows.size(), 15 * 40);
            // One round's file, not a mixture of two.
            const QString suffix = rows.first().QQ.mid(rows.first().QQ.indexOf(QStringLiteral(" раунда")));
            for (const QuestionRow &row : rows)
                QVERIFY2(row.QQ.endsWith(suffix), qPrintable(row.QQ));
        } else {
            QStringList lessons;
            IniListSection(RegistryPath(folder), QString(), lessons);
            QVERIFY(!lessons.isEmpty());
            for (const QString &code : lessons)
                ExpectLessonWhole(LoadLesson(code, Lesson(), folder), code);
        }
        QElapsedTimer timer;
        timer.start();
        SeatWrite(folder, what, round); // throws when the dead writer's lock is never taken over
        const qint64 waited = timer.elapsed();
        if (unnamedLock)
            qInfo("round %d: the writer died before naming itself in its lock, %lld ms", round,
                  static_cast<long long>(waited));
        else
            QVERIFY2(waited < StaleLockMs / 2, qPrintable(QStringLiteral("round %1: %2 ms").arg(round).arg(waited)));
    }
}

// A fresh lock that names another machine belongs to a seat whose write may still run: a writer
// waits for it instead of taking it over, and writes once it is gone.
void TestClassroom::lockOfASeatOnAnotherMachineIsWaitedFor()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    const QString lock = ResultsPath(folder) + QStringLiteral(".lock");
    WriteBytes(lock, "4242\nvorbal\nseat-17\n5f0c2d0e9a7b4c1d8e6f3a2b1c0d9e8f\n"
                     "0b6f7c1e-2d3a-4b5c-9d8e-7f6a5b4c3d2e\n");
    const auto writer = StartSeat({folder, "once", "results", "3"});
    // From "writing" on the writer tries for the lock; a while later it still waits.
    QVERIFY2(writer->waitForReadyRead(60000), writer->readAllStandardError().constData());
    QCOMPARE(writer->readLine().trimmed(), QByteArray("writing"));
    QTest::qWait(2000);
    QCOMPARE(writer->state(), QProcess::Running);
    QVERIFY(!QFile::exists(ResultsPath(folder)));
    QVERIFY(QFile::remove(lock));
    QVERIFY(writer->waitForFinished(10000));
    QCOMPARE(writer->exitCode(), 0);
    QCOMPARE(ReadLessonResults(ClassLesson(), folder).size(), 1);
}

QTEST_GUILESS_MAIN(TestClassroom)
#include "tst_classroom.moc"
