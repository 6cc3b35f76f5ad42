// Many seats at once on a real server, each in its own process (serverseat): every result stored
// once, one attempt per name however close the seats come, and a server stopped in the middle of
// it all loses nothing, nor does one that is away when the seats start.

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
    int queued = 0;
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

    // Starts the seats; with a hold file, every other seat (the even ones) holds after its first
    // result until that file exists (serverseat --hold).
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
                run.queued += line == QLatin1String("queued");
            }
        }
        seats_.clear(); // kills the seats still running
        return run;
    }

    // How many lines the seats have printed so far.
    int printed()
    {
        int lines = 0;
        for (int i = 0; i < int(seats_.size()); ++i)
            lines += Text(seatOutput(i)).count(QLatin1Char('\n'));
        return lines;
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

    // How many results the lesson has, and how many distinct names among them.
    QString stored(const QString &lesson)
    {
        return owner(QStringLiteral("SELECT count(*) || ' ' || count(DISTINCT key) FROM kvizor.results "
                                    "WHERE lesson = '%1'").arg(lesson));
    }

private slots:
    void initTestCase()
    {
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            owner(QStringLiteral("INSERT INTO kvizor.lessons (code) VALUES ('НАГРУЗКА'), "
                                 "('ОСТАНОВ'), ('ОДНО-ИМЯ'), ('ПЕРЕРЫВ')"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
    }

    void sixtySeatsFiftyResultsEach()
    {
        startSeats(60, QStringLiteral("нагрузка"), 50);
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QCOMPARE(run.stored, 3000);
        QCOMPARE(stored(QStringLiteral("НАГРУЗКА")), QStringLiteral("3000 3000"));
    }

    void tenSeatsOneNameOneResult()
    {
        startSeats(10, QStringLiteral("одно-имя"), 1, QStringLiteral("Петров П.П."));
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QCOMPARE(run.stored, 1);
        QCOMPARE(run.already, 9);
        QCOMPARE(stored(QStringLiteral("ОДНО-ИМЯ")), QStringLiteral("1 1"));
    }

    // Half the seats hold after their first result while the others run on; the server stops
    // while they are held, and they are let go before it starts again, so each of them meets the
    // stopped server however fast or slow the machine is. The server starts again only once each
    // held seat has queued a result: nothing depends on who is quicker.
    void serverStoppedMidRun()
    {
        const QString holdFile = queues_.filePath(QStringLiteral("останов.go"));
        startSeats(60, QStringLiteral("останов"), 50, {}, holdFile);
        QList<int> held;
        for (int i = 0; i < 60; i += 2)
            held << i;
        const QStringList notHeld = waitForLine(held, QStringLiteral("held"));
        QVERIFY2(notHeld.isEmpty(), qPrintable(QStringLiteral("seats that never held: ")
                                               + notHeld.join(QStringLiteral(", "))));
        server_->stop();
        QFile go(holdFile);
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        const QStringList notQueued = waitForLine(held, QStringLiteral("queued"));
        server_->start();
        QVERIFY2(notQueued.isEmpty(),
                 qPrintable(QStringLiteral("held seats that did not feel the server's stop: ")
                            + notQueued.join(QStringLiteral(", "))));
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QVERIFY2(run.queued >= held.size(), "the server's stop was not felt by every held seat");
        QCOMPARE(run.stored + run.queued, 3000);
        QCOMPARE(run.already, 0);
        QCOMPARE(stored(QStringLiteral("ОСТАНОВ")), QStringLiteral("3000 3000"));
    }

    // Seats whose first connection finds no server queue everything, and send it all once the
    // server is back (their first connection is then made while they send their queue).
    void serverAwayWhenTheSeatsStart()
    {
        server_->stop();
        startSeats(5, QStringLiteral("перерыв"), 20);
        QElapsedTimer waited;
        waited.start();
        while (printed() < 100 && waited.elapsed() < SeatsDeadlineMs)
            QThread::msleep(100);
        server_->start();
        const SeatRun run = waitForSeats();
        QVERIFY2(run.hung.isEmpty(), qPrintable(run.hung));
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QCOMPARE(run.queued, 100);
        QCOMPARE(stored(QStringLiteral("ПЕРЕРЫВ")), QStringLiteral("100 100"));
    }
};

QTEST_GUILESS_MAIN(ServerLoadTest)
#include "tst_serverload.moc"
