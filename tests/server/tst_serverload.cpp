// Many seats playing at once on a real server, each in its own process (serverseat): every game's
// result and answers stored once, one game per name however close the seats come, and a server
// stopped in the middle of it all loses nothing, nor does one that is away when the seats start.

#include "questionfile.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct SeatRun
{
    int failed = 0; // processes that did not end with 0
    int stored = 0;
    int already = 0;
    int waited = 0; // calls sent again while the server was away
    QString errors;
    QString hung; // the first seat still running at the deadline, with what it printed
};

// However slow the machine, a batch of seats that has not ended by then is hung.
constexpr int SeatsDeadlineMs = 120000;

QString Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class ServerLoadTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;
    QTemporaryDir queues_;
    std::vector<std::unique_ptr<QProcess>> seats_;
    QStringList seatNames_;
    // Each seat prints to files, never to a pipe only read once it has ended.
    QString seatOutput(int seat) const { return queues_.filePath(seatNames_[seat] + QStringLiteral(".out")); }
    QString seatErrors(int seat) const { return queues_.filePath(seatNames_[seat] + QStringLiteral(".err")); }

    QString owner(const QString &sql) { return server_->psql(server_->ownerConnection(), sql); }

    // Starts the seats; with a hold file, every other seat (the even ones) holds in the middle of
    // its first game until that file exists (serverseat --hold).
    void startSeats(int seats, const QString &lesson, int results, const QString &oneName = {},
                    const QString &holdFile = {})
    {
        seats_.clear();
        seatNames_.clear();
        for (int i = 0; i < seats; ++i) {
            auto p = std::make_unique<QProcess>();
            QStringList args;
            if (!holdFile.isEmpty() && i % 2 == 0)
                args << QStringLiteral("--hold") << holdFile;
            args << QStringList{server_->seatConnection(), lesson,
                                queues_.filePath(QStringLiteral("%1-%2.queue").arg(lesson).arg(i)),
                                QStringLiteral("Место-%1").arg(i), QString::number(results)};
            if (!oneName.isEmpty())
                args << oneName;
            seatNames_ << QStringLiteral("%1-место-%2").arg(lesson).arg(i);
            p->setStandardOutputFile(seatOutput(i));
            p->setStandardErrorFile(seatErrors(i));
            p->start(QStringLiteral(SERVERSEAT_PATH), args);
            seats_.push_back(std::move(p));
        }
    }

    // Waits for all the seats under one deadline; at the first seat still running then, stops
    // them all and names it.
    SeatRun waitForSeats()
    {
        SeatRun run;
        const QDeadlineTimer deadline(SeatsDeadlineMs);
        for (size_t i = 0; i < seats_.size(); ++i) {
            QProcess &p = *seats_[i];
            if (p.state() != QProcess::NotRunning
                && !p.waitForFinished(int(std::max<qint64>(1, deadline.remainingTime())))) {
                run.hung = QStringLiteral("%1 still running after %2 s (%3 of %4 seats ended); "
                                          "it printed:\n%5\nand on its errors:\n%6")
                               .arg(seatNames_[int(i)])
                               .arg(SeatsDeadlineMs / 1000)
                               .arg(i)
                               .arg(seats_.size())
                               .arg(Text(seatOutput(int(i))), Text(seatErrors(int(i))));
                break;
            }
            if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
                ++run.failed;
                run.errors += QStringLiteral("%1 ended with %2: %3")
                                  .arg(seatNames_[int(i)])
                                  .arg(p.exitCode())
                                  .arg(Text(seatErrors(int(i))));
            }
            for (const QString &line : Text(seatOutput(int(i))).split(QLatin1Char('\n'))) {
                run.stored += line == QLatin1String("stored");
                run.already += line == QLatin1String("already");
                run.waited += line == QLatin1String("waited");
            }
        }
        seats_.clear(); // kills the seats still running
        return run;
    }

    // Waits (under the seats' deadline) until each of `seats` has printed `line`; returns the
    // names of those that have not, each with what it printed on its errors.
    QStringList waitForLine(const QList<int> &seats, const QString &line)
    {
        QStringList missing;
        QElapsedTimer waited;
        waited.start();
        do {
            missing.clear();
            for (int i : seats) {
                if (!Text(seatOutput(i)).split(QLatin1Char('\n')).contains(line))
                    missing << QStringLiteral("%1 (%2)").arg(seatNames_[i],
                                                              Text(seatErrors(i)).trimmed());
            }
            if (missing.isEmpty())
                break;
            QThread::msleep(50);
        } while (waited.elapsed() < SeatsDeadlineMs);
        return missing;
    }

    // How many lines the seats have printed so far.
    int printed()
    {
        int lines = 0;
        for (int i = 0; i < int(seats_.size()); ++i)
            lines += Text(seatOutput(i)).count(QLatin1Char('\n'));
        return lines;
    }

    // How many results the lesson has, how many distinct names among them, how many differ from
    // what their game was meant to reach (the name's number % 16), and the answers stored: right
    // ones and stops.
    QString stored(const QString &lesson)
    {
        return owner(QStringLiteral(
                         "SELECT count(*) || ' ' || count(DISTINCT key) || ' ' || count(*) FILTER "
                         "(WHERE count <> split_part(name, ' ', 2)::integer % 16) || ' ' || "
                         "(SELECT count(*) FILTER (WHERE choice = 'A') || 'A ' || count(*) FILTER "
                         "(WHERE choice = 'S') || 'S ' || count(*) FILTER (WHERE choice NOT IN "
                         "('A', 'S')) || 'X' FROM kvizor.answers WHERE lesson = '%1') "
                         "FROM kvizor.results WHERE lesson = '%1'")
                         .arg(lesson));
    }
    // What `seats` seats playing `games` games each store: every game's result, its right
    // answers and its stop.
    static QString expected(int seats, int games)
    {
        int right = 0;
        for (int i = 0; i < games; ++i)
            right += i % 16;
        return QStringLiteral("%1 %1 0 %2A %1S 0X").arg(seats * games).arg(seats * right);
    }

private slots:
    void initTestCase()
    {
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("load"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
        // The right answers begin with "!", so that the seats' games go as far as meant.
        QVector<QuestionRow> rows;
        for (int level = 1; level <= 15; ++level)
            for (int i = 0; i < 5; ++i)
                rows.append({level, QStringLiteral("Вопрос %1-%2").arg(level).arg(i),
                             QStringLiteral("!верно"), QStringLiteral("нет 1"),
                             QStringLiteral("нет 2"), QStringLiteral("нет 3"), QString()});
        ServerStore teacher(server_->teacherConnection(QStringLiteral("load")),
                            queues_.filePath(QStringLiteral("teacher.queue")),
                            queues_.filePath(QStringLiteral("teacher.cache")));
        teacher.storeBase(QStringLiteral("нагрузка.faq"), QuestionFileBytes(rows), queues_.path());
        Lesson lesson;
        lesson.questionFile = QStringLiteral("нагрузка.faq");
        for (const QString &code : {QStringLiteral("НАГРУЗКА"), QStringLiteral("ОСТАНОВ"),
                                    QStringLiteral("ОДНО-ИМЯ"), QStringLiteral("ПЕРЕРЫВ")})
            teacher.saveLesson(code, lesson);
    }

    void thirtySeatsPlayingAtOnce()
    {
        startSeats(30, QStringLiteral("нагрузка"), 8);
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QCOMPARE(run.stored, 240);
        QCOMPARE(stored(QStringLiteral("НАГРУЗКА")), expected(30, 8));
    }

    // Ten seats starting one name play one game: one result, whichever seat ends it.
    void tenSeatsOneNameOneGame()
    {
        startSeats(10, QStringLiteral("одно-имя"), 1, QStringLiteral("Петров 0"));
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QCOMPARE(run.stored + run.already, 10);
        QVERIFY(run.stored >= 1);
        QCOMPARE(stored(QStringLiteral("ОДНО-ИМЯ")), QStringLiteral("1 1 0 0A 1S 0X"));
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.games WHERE lesson = 'ОДНО-ИМЯ'")),
                 QStringLiteral("1"));
    }

    // Half the seats hold in the middle of their first game while the others play on; the
    // server stops while they are held, and they are let go before it starts again, so each of
    // them meets the stopped server however fast or slow the machine is. The server starts again
    // only once each held seat has found it away: nothing depends on who is quicker.
    void serverStoppedMidRun()
    {
        const QString holdFile = queues_.filePath(QStringLiteral("останов.go"));
        startSeats(30, QStringLiteral("останов"), 8, {}, holdFile);
        QList<int> held;
        for (int i = 0; i < 30; i += 2)
            held << i;
        const QStringList notHeld = waitForLine(held, QStringLiteral("held"));
        QVERIFY2(notHeld.isEmpty(), qPrintable(QStringLiteral("seats that never held: ")
                                               + notHeld.join(QStringLiteral(", "))));
        server_->stop();
        QFile go(holdFile);
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        const QStringList notWaited = waitForLine(held, QStringLiteral("waited"));
        server_->start();
        QVERIFY2(notWaited.isEmpty(),
                 qPrintable(QStringLiteral("held seats that did not feel the server's stop: ")
                            + notWaited.join(QStringLiteral(", "))));
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QVERIFY2(run.waited >= held.size(), "the server's stop was not felt by every held seat");
        QCOMPARE(run.stored, 240);
        QCOMPARE(stored(QStringLiteral("ОСТАНОВ")), expected(30, 8));
    }

    // Seats that find no server at their start wait, and play once it is there.
    void serverAwayWhenTheSeatsStart()
    {
        server_->stop();
        startSeats(5, QStringLiteral("перерыв"), 4);
        QElapsedTimer waited;
        waited.start();
        while (printed() < 5 && waited.elapsed() < SeatsDeadlineMs)
            QThread::msleep(100);
        server_->start();
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QVERIFY(run.waited >= 5);
        QCOMPARE(run.stored, 20);
        QCOMPARE(stored(QStringLiteral("ПЕРЕРЫВ")), expected(5, 4));
    }
};

QTEST_GUILESS_MAIN(ServerLoadTest)
#include "tst_serverload.moc"
