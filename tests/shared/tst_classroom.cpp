#include "classroom.h"
#include "qn_ini.h"
#include "qnerror.h"
#include "results.h"
#include "testsupport.h"

#include <QtTest>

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

// How long a lock left by a dead writer may stand in the way of the next one (atomicfile.cpp).
constexpr int StaleLockMs = 20000;

std::unique_ptr<QProcess> StartSeat(const QStringList &args)
{
    auto process = std::make_unique<QProcess>();
    process->start(QStringLiteral(SEATWRITER_PATH), args);
    return process;
}

// A lesson is saved key by key, so a writer killed in between leaves the later keys of a new
// lesson unwritten; every key there is must be whole.
void ExpectLessonWhole(const Lesson &lesson, const QString &code)
{
    QCOMPARE(lesson.faculty, QStringLiteral("Физмат"));
    QVERIFY2(lesson.topic.isEmpty()
                 || (lesson.topic.startsWith(QStringLiteral("Тема ")) && lesson.topic.endsWith(QString(200, QChar(0x0416)))),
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
    for (auto &seat : seats) {
        QVERIFY(seat->waitForFinished(240000));
        QCOMPARE(seat->exitStatus(), QProcess::NormalExit);
        QVERIFY2(seat->exitCode() == 0, seat->readAllStandardError().constData());
    }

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
// once more in this process, which the dead writer's lock may hold up only for the stale time.
void TestClassroom::killedWritersLeaveWholeFiles()
{
    QFETCH(QString, what);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    std::mt19937 random(std::random_device {}());
    std::uniform_int_distribution<int> delay(0, 120);
    for (int round = 0; round < 12; ++round) {
        const auto writer = StartSeat({folder, "forever", what});
        QVERIFY2(writer->waitForReadyRead(60000), writer->readAllStandardError().constData());
        QTest::qWait(delay(random));
        writer->kill();
        QVERIFY(writer->waitForFinished());

        QElapsedTimer timer;
        timer.start();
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
        SeatWrite(folder, what, round);
        QVERIFY2(timer.elapsed() < StaleLockMs + 5000, qPrintable(QString::number(timer.elapsed())));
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
    QVERIFY(writer->waitForStarted());
    QTest::qWait(3000);
    QCOMPARE(writer->state(), QProcess::Running);
    QVERIFY(!QFile::exists(ResultsPath(folder)));
    QVERIFY(QFile::remove(lock));
    QVERIFY(writer->waitForFinished(10000));
    QCOMPARE(writer->exitCode(), 0);
    QCOMPARE(ReadLessonResults(ClassLesson(), folder).size(), 1);
}

QTEST_GUILESS_MAIN(TestClassroom)
#include "tst_classroom.moc"
