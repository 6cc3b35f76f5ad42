// The school server's store on a loopback PostgreSQL of its own (the tests' throw-away server):
// recording a result against the folder's WriteResult into a register of 100,000 records; a
// lesson's grade sheet among 1,000,000 results against the folder's read of the same lesson in
// a register of 1,000,000 and against 10 ms; the game's read of a base of 15 x 10,000 questions
// through the server's cache against reading the file; given the game's program (under a
// display), the game's start to its first shown window with the server chosen against the folder.

#include "benchsupport.h"

#include "cp1251.h"
#include "questionfile.h"
#include "results.h"
#include "scramble.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

QString Student(int i)
{
    return QStringLiteral("ПЕТРОВ-%1 А.Б.").arg(i);
}

QString Grade(int count)
{
    return count == 15 ? QStringLiteral("Отлично")
         : count >= 10 ? QStringLiteral("Хорошо")
         : count >= 5  ? QStringLiteral("Удовлетворительно")
                       : QStringLiteral("Неудовлетворительно");
}

// A register of `lessons` x `perLesson` records, as WriteResult writes them.
void WriteRegister(const QString &folder, int lessons, int perLesson)
{
    QByteArray bytes;
    for (int lesson = 1; lesson <= lessons; ++lesson) {
        bytes += "[" + ToCp1251(QStringLiteral("ЗАНЯТИЕ%1").arg(lesson)) + "]\r\n";
        for (int i = 0; i < perLesson; ++i) {
            const QString record = Student(i) + QStringLiteral("|%1|%2").arg(i % 16).arg(Grade(i % 16));
            bytes += ToCp1251(RegisterKey(Student(i))) + "=" + ScrambleBytes(ToCp1251(record)) + "\r\n";
        }
    }
    QFile file(ResultsPath(folder));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the register");
}

// The server's results: `lessons` x `perLesson`, made on the server itself.
void FillServer(ThrowAwayServer &server, int lessons, int perLesson)
{
    server.psql(server.ownerConnection(),
                QStringLiteral("TRUNCATE kvizor.results;"
                               "INSERT INTO kvizor.lessons (code) SELECT 'ЗАНЯТИЕ' || l "
                               "FROM generate_series(1, %1) l ON CONFLICT DO NOTHING;"
                               "INSERT INTO kvizor.results (lesson, key, name, count, grade) "
                               "SELECT 'ЗАНЯТИЕ' || l, 'ПЕТРОВ-' || i || ' А.Б.', 'Петров-' || i || ' А.Б.', "
                               "i % 16, kvizor.grade_of(i % 16) "
                               "FROM generate_series(1, %1) l, generate_series(0, %2) i;"
                               "ANALYZE kvizor.results;")
                    .arg(lessons)
                    .arg(perLesson - 1));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    try {
        ThrowAwayServer server;
        server.addTeacher(QStringLiteral("bench"));
        ServerStore seat(server.seatConnection(), dir.filePath(QStringLiteral("queue")),
                         dir.filePath(QStringLiteral("cache")));
        ServerStore teacher(server.teacherConnection(QStringLiteral("bench")),
                            dir.filePath(QStringLiteral("tqueue")), dir.filePath(QStringLiteral("tcache")));

        // Recording one result among 100,000.
        WriteRegister(folder, 50, 2000);
        FillServer(server, 50, 2000);
        seat.hasPlayed(QStringLiteral("ЗАНЯТИЕ25"), QStringLiteral("x")); // connected, as in a game
        int next = 0;
        const double folderWrite = BestOfMs([&] {
            WriteResult(QStringLiteral("ЗАНЯТИЕ25"), QStringLiteral("НОВЫЙ-%1").arg(next++), 11,
                        Grade(11), folder);
        });
        const double serverWrite = BestOfMs([&] {
            if (seat.recordResult(QStringLiteral("ЗАНЯТИЕ25"), QStringLiteral("Новый-%1").arg(next++),
                                  11, Grade(11)) != RecordOutcome::Stored)
                qFatal("a result was not stored");
        });
        PrintRow("record a result on the server, 100000", serverWrite,
                 "WriteResult into 100000 records", folderWrite, 1.0);

        // A lesson's grade sheet among 1,000,000.
        WriteRegister(folder, 500, 2000);
        FillServer(server, 500, 2000);
        int rows = 0;
        const double folderSheet = BestOfMs([&] {
            rows = ReadLessonResults(QStringLiteral("ЗАНЯТИЕ250"), folder).size();
        });
        const double serverSheet = BestOfMs([&] {
            rows = teacher.lessonResults(QStringLiteral("ЗАНЯТИЕ250")).size();
        });
        if (rows != 2000)
            qFatal("the sheet has %d rows", rows);
        PrintRow("grade sheet on the server, 1000000", serverSheet,
                 "ReadLessonResults in 1000000 records", folderSheet, 1.0);
        PrintRow("grade sheet on the server, 1000000", serverSheet, "the budget of 10 ms", 10.0, 1.0);

        // The game's read of a base of 15 x 10,000 questions.
        QVector<QuestionRow> questions;
        for (int level = 1; level <= 15; ++level)
            for (int i = 0; i < 10000; ++i)
                questions.append({level, QStringLiteral("Вопрос %1 уровня %2?").arg(i).arg(level),
                                  QStringLiteral("верно"), QStringLiteral("неверно 1"),
                                  QStringLiteral("неверно 2"), QStringLiteral("неверно 3"), QString()});
        const QByteArray base = QuestionFileBytes(questions);
        const QString baseFile = dir.filePath(QStringLiteral("большой.faq"));
        QFile file(baseFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(base) != base.size())
            qFatal("cannot write the base");
        file.close();
        teacher.storeBase(QStringLiteral("большой.faq"), base, dir.path());
        int records = 0;
        const double fileRead = BestOfMs([&] {
            records = ReadGameQuestions(baseFile).recordCount(15);
        });
        const double serverRead = BestOfMs([&] {
            records = ReadGameQuestions(seat.localBase(QStringLiteral("большой.faq"))).recordCount(15);
        });
        if (records != 10000)
            qFatal("the base has %d records of level 15", records);
        PrintRow("game start, 15x10000 base from server", serverRead,
                 "ReadGameQuestions of the file", fileRead, 3.0);
        // The first download of that base, for the reader: a seat pays it once per change.
        const QString cache = dir.filePath(QStringLiteral("first-cache"));
        const double firstRead = BestOfMs(
            [&] {
                ServerStore fresh(server.seatConnection(), dir.filePath(QStringLiteral("fqueue")),
                                  cache);
                records = ReadGameQuestions(fresh.localBase(QStringLiteral("большой.faq"))).recordCount(15);
            },
            5, [&] { QDir(cache).removeRecursively(); });
        PrintRow("first game start after a base changed", firstRead,
                 "ReadGameQuestions of the file", fileRead, 0);

        // The game's start to its first window: with the server chosen, the connection waits
        // until after the first paint, so the start is the folder's.
        if (argc > 1) {
            const QString game = QString::fromLocal8Bit(argv[1]);
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("KVIZOR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
            environment.insert(QStringLiteral("HOME"), dir.path());
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
            const QStringList chosen{QStringLiteral("--server"), server.seatConnection()};
            double best[2] = {1e300, 1e300};
            // In turn, so that a slow moment of the machine falls on both; the first round fills
            // the file caches and is not counted.
            for (int round = 0; round <= 5; ++round) {
                for (int i = 0; i < 2; ++i) {
                    const double ms = RunToFirstWindowMs(game, i == 0 ? chosen : QStringList(),
                                                         environment);
                    if (round > 0 && ms < best[i])
                        best[i] = ms;
                }
            }
            PrintRow("vorbal to its first window, server", best[0],
                     "vorbal to its first window, data folder", best[1], 1.1);
        }
    } catch (const std::exception &e) {
        qFatal("%s", e.what());
    }
    return 0;
}
