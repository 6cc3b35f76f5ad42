// Many seats at once on a real server, each in its own process (serverseat): every result stored
// once, one attempt per name however close the seats come, and a server stopped in the middle of
// it all loses nothing.

#include "throwawayserver.h"

#include <QElapsedTimer>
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
};

} // namespace

class ServerLoadTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;
    QTemporaryDir queues_;
    std::vector<std::unique_ptr<QProcess>> seats_;

    QString owner(const QString &sql) { return server_->psql(server_->ownerConnection(), sql); }

    void startSeats(int seats, const QString &lesson, int results, const QString &oneName = {})
    {
        seats_.clear();
        for (int i = 0; i < seats; ++i) {
            auto p = std::make_unique<QProcess>();
            QStringList args{server_->seatConnection(), lesson,
                             queues_.filePath(QStringLiteral("%1-%2.queue").arg(lesson).arg(i)),
                             QStringLiteral("Место-%1").arg(i), QString::number(results)};
            if (!oneName.isEmpty())
                args << oneName;
            p->start(QStringLiteral(SERVERSEAT_PATH), args);
            seats_.push_back(std::move(p));
        }
    }

    SeatRun waitForSeats()
    {
        SeatRun run;
        for (auto &p : seats_) {
            if (!p->waitForFinished(240000) || p->exitStatus() != QProcess::NormalExit
                || p->exitCode() != 0) {
                ++run.failed;
                run.errors += QString::fromUtf8(p->readAllStandardError());
            }
            for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
                run.stored += line == "stored";
                run.already += line == "already";
                run.queued += line == "queued";
            }
        }
        seats_.clear();
        return run;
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
                                 "('ОСТАНОВ'), ('ОДНО-ИМЯ')"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
    }

    void sixtySeatsFiftyResultsEach()
    {
        startSeats(60, QStringLiteral("нагрузка"), 50);
        const SeatRun run = waitForSeats();
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QCOMPARE(run.stored, 3000);
        QCOMPARE(stored(QStringLiteral("НАГРУЗКА")), QStringLiteral("3000 3000"));
    }

    void tenSeatsOneNameOneResult()
    {
        startSeats(10, QStringLiteral("одно-имя"), 1, QStringLiteral("Петров П.П."));
        const SeatRun run = waitForSeats();
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QCOMPARE(run.stored, 1);
        QCOMPARE(run.already, 9);
        QCOMPARE(stored(QStringLiteral("ОДНО-ИМЯ")), QStringLiteral("1 1"));
    }

    void serverStoppedMidRun()
    {
        startSeats(60, QStringLiteral("останов"), 50);
        QElapsedTimer waited;
        waited.start();
        while (owner(QStringLiteral("SELECT count(*) FROM kvizor.results WHERE lesson = 'ОСТАНОВ'")).toInt() < 300
               && waited.elapsed() < 120000)
            QThread::msleep(100);
        server_->stop();
        QThread::msleep(1500);
        server_->start();
        const SeatRun run = waitForSeats();
        QVERIFY2(run.failed == 0, qPrintable(run.errors));
        QVERIFY2(run.queued > 0, "the server's stop was not felt by any seat");
        QCOMPARE(run.stored + run.queued, 3000);
        QCOMPARE(run.already, 0);
        QCOMPARE(stored(QStringLiteral("ОСТАНОВ")), QStringLiteral("3000 3000"));
    }
};

QTEST_GUILESS_MAIN(ServerLoadTest)
#include "tst_serverload.moc"
