// The school server's store on a loopback PostgreSQL of its own (the tests' throw-away server):
// recording a result (as the move commands do) against the folder's WriteResult into a register
// of 100,000 records; one answer judged by the server (the call that returns the next question)
// against the same write, its median, and the answer's 99th percentile with 50, 200 and 1,000
// games at once (pgbench running the game's calls); a
// lesson's grade sheet among 1,000,000 results against the folder's read of the same lesson in
// a register of 1,000,000 and against 10 ms; the game's read of a base of 15 x 10,000 questions
// through the server's cache against reading the file; given the game's program (under a
// display), the game's start to its first shown window with the server chosen against the folder.

#include "benchsupport.h"

#include "cp1251.h"
#include "questionfile.h"
#include "results.h"
#include "scramble.h"
#include "servergame.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>
#include <vector>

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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A base of `perLevel` questions on each of the 15 levels, each with the right answer `right`.
QByteArray LevelledBase(int perLevel, const QString &right)
{
    QVector<QuestionRow> rows;
    for (int level = 1; level <= 15; ++level)
        for (int i = 0; i < perLevel; ++i)
            rows.append({level, QStringLiteral("Вопрос %1 уровня %2?").arg(i).arg(level), right,
                         QStringLiteral("неверно 1"), QStringLiteral("неверно 2"),
                         QStringLiteral("неверно 3"), QString()});
    return QuestionFileBytes(rows);
}

// A base whose right answers begin with "!", so that the benchmark's games go on to their
// fifteenth question while the seat still learns the right one only by answering.
QByteArray MarkedBase()
{
    return LevelledBase(50, QStringLiteral("!верно"));
}

int MarkedButton(const JudgedQuestion &question)
{
    for (int k = 0; k < 4; ++k)
        if (question.answers.at(k).startsWith(QLatin1Char('!')))
            return k + 1;
    qFatal("no marked answer");
}

// The game's calls as pgbench runs them, one call a transaction: a client with no game starts
// one (its transactions 0, 16, 32, ...), and answers its questions right until the fifteenth
// ends the game. pgbench puts its variables into the text as they are.
const char *const GameScript = R"(\set n random(1, 2000000000)
\if :num = 0
SELECT j->>'game' AS game, 1 AS num, (SELECT i FROM jsonb_array_elements_text(j->'question'->'answers') WITH ORDINALITY a(t, i) WHERE t LIKE '!%') AS b FROM kvizor.start_game('БЕНЧ', 'pgbench ' || :client_id || '-' || :n, 'pgbench') j \gset
\else
SELECT coalesce(r->'next'->>'number', '0') AS num, coalesce((SELECT i FROM jsonb_array_elements_text(r->'next'->'answers') WITH ORDINALITY a(t, i) WHERE t LIKE '!%'), 0) AS b FROM kvizor.answer(':game', :num, :b) r \gset
\endif
)";

// The 99th percentile of the answers' times in milliseconds, `clients` games at once for
// `seconds` (counted from pgbench's start, its connections among them), each game answering on
// average every `secondsPerAnswer` seconds, or at once when 0 (pgbench --rate: a student who reads the question
// before answering; the time a call waited for its turn is not counted), from pgbench's log of
// each transaction (its starts left out by their numbers, and each client's first answer).
double AnswerP99(const ThrowAwayServer &server, const QString &folder, int clients, int seconds,
                 double secondsPerAnswer)
{
    const QString script = folder + QStringLiteral("/game.pgbench");
    WriteAllOrStop(script, GameScript);
    const QString prefix = folder + QStringLiteral("/pgb%1").arg(clients);
    QProcess pgbench;
    pgbench.setProcessChannelMode(QProcess::MergedChannels);
    pgbench.setWorkingDirectory(folder);
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-f"), script, QStringLiteral("-D"),
                          QStringLiteral("num=0"), QStringLiteral("-c"), QString::number(clients),
                          QStringLiteral("-j"), QStringLiteral("2"), QStringLiteral("-T"),
                          QString::number(seconds), QStringLiteral("-l"),
                          QStringLiteral("--log-prefix=") + prefix, server.seatConnection()};
    if (secondsPerAnswer > 0)
        arguments << QStringLiteral("-R") << QString::number(clients / secondsPerAnswer);
    pgbench.start(QStringLiteral("pgbench"), arguments);
    if (!pgbench.waitForFinished(600000) || pgbench.exitCode() != 0)
        qFatal("pgbench (Debian package postgresql-15, through postgresql) failed: %s",
               pgbench.readAll().constData());
    const QByteArray report = pgbench.readAll();
    if (qEnvironmentVariableIsSet("KVIZOR_BENCH_VERBOSE"))
        std::fprintf(stderr, "%s\n", report.constData());
    std::vector<double> answers;
    const QDir dir(folder);
    for (const QString &log : dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral(".*")})) {
        QFile f(dir.filePath(log));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        while (!f.atEnd()) {
            const QList<QByteArray> fields = f.readLine().simplified().split(' ');
            // client, transaction, time (µs), script, epoch, µs[, lag behind the rate (µs)]
            const double lag = fields.size() >= 7 ? fields.at(6).toDouble() : 0.0;
            // A client's first start and answer warm its new connection (the server compiles the
            // game's functions for it once): a seat pays that once a day, not at each answer.
            const qint64 transaction = fields.size() >= 3 ? fields.at(1).toLongLong() : 0;
            if (transaction >= 2 && transaction % 16 != 0)
                answers.push_back((fields.at(2).toDouble() - lag) / 1000.0);
        }
    }
    if (answers.size() < 100)
        qFatal("pgbench answered %d times only", int(answers.size()));
    std::sort(answers.begin(), answers.end());
    return answers.at(answers.size() * 99 / 100);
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
            if (teacher.recordResult(QStringLiteral("ЗАНЯТИЕ25"), QStringLiteral("Новый-%1").arg(next++),
                                     11, Grade(11)) != RecordOutcome::Stored)
                qFatal("a result was not stored");
        });
        PrintRow("record a result on the server, 100000", serverWrite,
                 "WriteResult into 100000 records", folderWrite, 1.0);

        // One answer judged by the server, returning the next question, against that write.
        teacher.storeBase(QStringLiteral("бенч.faq"), MarkedBase(), dir.path());
        Lesson benchLesson;
        benchLesson.questionFile = QStringLiteral("бенч.faq");
        teacher.saveLesson(QStringLiteral("БЕНЧ"), benchLesson);
        std::vector<double> folderWrites, serverAnswers;
        for (int i = 0; i < 31; ++i)
            folderWrites.push_back(BestOfMs([&] {
                WriteResult(QStringLiteral("ЗАНЯТИЕ25"), QStringLiteral("МЕДИАНА-%1").arg(next++), 11,
                            Grade(11), folder);
            }, 1));
        for (int g = 0; g < 15; ++g) {
            ServerGame game(seat);
            game.openLesson(QStringLiteral("БЕНЧ"));
            JudgedQuestion question = game.start(QStringLiteral("Бенч %1").arg(g)).question;
            for (int n = 1; n < 15; ++n) {
                std::optional<JudgedQuestion> nextQuestion;
                serverAnswers.push_back(BestOfMs([&] {
                    nextQuestion = game.answer(n, MarkedButton(question), 0).next;
                }, 1));
                if (!nextQuestion)
                    qFatal("the game ended at question %d", n);
                question = *nextQuestion;
            }
        }
        const double folderMedian = Median(folderWrites);
        PrintRow("one answer through the server, median", Median(serverAnswers),
                 "WriteResult into 100000 records, median", folderMedian, 0.2);

        // Many games at once: the answer's 99th percentile against the same write.
        server.setMaxConnections(1100);
        server.stop();
        server.start();
        // A game answering every 5 s on average: faster than a student who reads the question;
        // a thousand of them make 200 answers a second.
        for (const int games : {50, 200, 1000}) {
            const QByteArray figure =
                QStringLiteral("answer p99, %1 games at once").arg(games).toUtf8();
            PrintRow(figure.constData(), AnswerP99(server, dir.path(), games, games >= 1000 ? 120 : 60, 5.0),
                     "WriteResult into 100000 records, median", folderMedian,
                     games == 200 ? 1.0 : 0);
        }
        // And with no pause at all: the server's limit on this machine.
        PrintRow("answer p99, 50 games answering at once", AnswerP99(server, dir.path(), 50, 20, 0.0),
                 "WriteResult into 100000 records, median", folderMedian, 0);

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
        const QByteArray base = LevelledBase(10000, QStringLiteral("верно"));
        const QString baseFile = dir.filePath(QStringLiteral("большой.faq"));
        WriteAllOrStop(baseFile, base);
        teacher.storeBase(QStringLiteral("большой.faq"), base, dir.path());
        int records = 0;
        const double fileRead = BestOfMs([&] {
            records = ReadGameQuestions(baseFile).recordCount(15);
        });
        // A teacher's program reads the base through its cache (the seats read no base now).
        const double serverRead = BestOfMs([&] {
            records = ReadGameQuestions(teacher.localBase(QStringLiteral("большой.faq"))).recordCount(15);
        });
        if (records != 10000)
            qFatal("the base has %d records of level 15", records);
        PrintRow("base read through the server's cache", serverRead,
                 "ReadGameQuestions of the file", fileRead, 3.0);
        // The first download of that base, for the reader: a teacher pays it once per change.
        const QString cache = dir.filePath(QStringLiteral("first-cache"));
        const double firstRead = BestOfMs(
            [&] {
                ServerStore fresh(server.teacherConnection(QStringLiteral("bench")),
                                  dir.filePath(QStringLiteral("fqueue")), cache);
                records = ReadGameQuestions(fresh.localBase(QStringLiteral("большой.faq"))).recordCount(15);
            },
            5, [&] { QDir(cache).removeRecursively(); });
        PrintRow("first read after a base changed", firstRead,
                 "ReadGameQuestions of the file", fileRead, 0);
        // A seat's start: the lesson checked and the first question drawn on the server, against
        // the folder's start from the base cached on the seat.
        Lesson bigLesson;
        bigLesson.questionFile = QStringLiteral("большой.faq");
        teacher.saveLesson(QStringLiteral("БОЛЬШОЙ"), bigLesson);
        int starts = 0;
        const double serverStart = BestOfMs([&] {
            ServerGame game(seat);
            game.openLesson(QStringLiteral("БОЛЬШОЙ"));
            if (game.start(QStringLiteral("Старт %1").arg(starts++)).question.number != 1)
                qFatal("the game did not start at question 1");
        });
        PrintRow("game start to its first question, server", serverStart,
                 "ReadGameQuestions of the file", fileRead, 1.5);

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
