// Lessons opened and closed, and the class's games as the teacher watches them: the state in
// words, the checks before the store is asked, and which games are marked for a look.
#include "fakelivestore.h"
#include "liveclass.h"
#include "qnerror.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds an unfinished or finished game at level 3 with a fixed start time. The seat host is
// always "pc-" plus the name, which the Host cell check relies on. Only a finished game gets a
// grade.
LiveGame Game(const QString &name, const QString &address, bool finished = false)
{
    LiveGame game;
    game.name = name;
    game.seatHost = QStringLiteral("pc-") + name;
    game.seatAddress = address;
    game.level = 3;
    game.startedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
    game.finished = finished;
    game.grade = finished ? QStringLiteral("Хорошо") : QString();
    return game;
}

} // namespace

class TestEditorLiveClass : public QObject
{
    Q_OBJECT
private slots:
    void openingStateInWords_data();
    void openingStateInWords();
    void openingRefusesWhatTheStoreMustNotBeAsked_data();
    void openingRefusesWhatTheStoreMustNotBeAsked();
    void networkOfAnAddress_data();
    void networkOfAnAddress();
    void gamesToLookAtAreMarked_data();
    void gamesToLookAtAreMarked();
    void tableShowsEachGameAndTheCounts();
};

// Each row's now is 13:50. An end on the same day shows only hours and minutes. An end on the next
// day, even at 00:05, also shows its day.
void TestEditorLiveClass::openingStateInWords_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QDateTime>("until");
    QTest::addColumn<QString>("words");
    const QDateTime now(QDate(2026, 12, 17), QTime(13, 50));
    QTest::newRow("nothing set") << true << QDateTime() << "открыто";
    QTest::newRow("closed") << false << QDateTime() << "закрыто";
    // A closed lesson says so whatever end its last opening had.
    QTest::newRow("closed before its end") << false << now.addSecs(600) << "закрыто";
    QTest::newRow("until today") << true << QDateTime(QDate(2026, 12, 17), QTime(14, 35))
                                 << "открыто до 14:35";
    QTest::newRow("until tomorrow") << true << QDateTime(QDate(2026, 12, 18), QTime(0, 5))
                                    << "открыто до 18.12.2026 00:05";
}

// This now must stay equal to the one in openingStateInWords_data, or the "until today" and
// "closed before its end" rows test other cases.
void TestEditorLiveClass::openingStateInWords()
{
    QFETCH(bool, open);
    QFETCH(QDateTime, until);
    QFETCH(QString, words);
    const QDateTime now(QDate(2026, 12, 17), QTime(13, 50));
    QCOMPARE(OpeningStateText(LessonOpening{open, until}, now), words);
}

// A typed code is trimmed and upper-cased before the call. 0 minutes opens until closed.
// MaxOpeningMinutes (1440 by the expected call) is still allowed. One more, or a negative count,
// is refused.
void TestEditorLiveClass::openingRefusesWhatTheStoreMustNotBeAsked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("call"); // empty: refused before the store is asked
    QTest::newRow("for 45 minutes, typed small with blanks") << " физ-1  " << 45 << "open ФИЗ-1 45";
    QTest::newRow("until closed") << "ФИЗ-1" << 0 << "open ФИЗ-1 0";
    QTest::newRow("a whole day") << "ФИЗ-1" << MaxOpeningMinutes << "open ФИЗ-1 1440";
    QTest::newRow("longer than a day") << "ФИЗ-1" << MaxOpeningMinutes + 1 << "";
    QTest::newRow("negative") << "ФИЗ-1" << -5 << "";
    QTest::newRow("no code") << "   " << 45 << "";
}

// FakeLiveStore records each call it gets as a string in store.calls. The temporary folder only
// gives it a place to live.
void TestEditorLiveClass::openingRefusesWhatTheStoreMustNotBeAsked()
{
    QFETCH(QString, typed);
    QFETCH(int, minutes);
    QFETCH(QString, call);
    QTemporaryDir dir;
    FakeLiveStore store(dir.path());
    try {
        // Reaching the next line means nothing was thrown, so the row must expect a call. The
        // catch branch requires the reverse.
        OpenLessonFor(store, LessonCodeToOpen(typed), minutes);
        QVERIFY2(!call.isEmpty(), "refusal expected");
    } catch (const QnError &e) {
        QVERIFY2(call.isEmpty(), qPrintable(e.message()));
        // The refusal says what to do: type a code, or which lengths are possible.
        QVERIFY(e.message().contains(QStringLiteral("шифр")) || e.message().contains(QStringLiteral("1440")));
    }
    // For a refused row the store's call list must stay empty. This is what proves the checks run
    // before the store is asked.
    QCOMPARE(store.calls, call.isEmpty() ? QStringList() : QStringList{call});
}

// IPv4 keeps three numbers, and a mask or an IPv6-wrapped IPv4 gives the same result. IPv6 keeps
// four groups in lower case, with "::" and zones expanded or dropped, then appends "::". Anything
// malformed gives an empty network.
void TestEditorLiveClass::networkOfAnAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("network");
    QTest::newRow("IPv4") << "192.168.10.23" << "192.168.10";
    QTest::newRow("IPv4 with a mask") << "10.0.0.5/32" << "10.0.0";
    QTest::newRow("IPv4 through IPv6") << "::ffff:10.0.0.5" << "10.0.0";
    QTest::newRow("IPv6 in full") << "2001:DB8:1:2:3:4:5:6" << "2001:db8:1:2::";
    QTest::newRow("IPv6 shortened, with a zone") << "fe80::1%eth0" << "fe80:0:0:0::";
    QTest::newRow("IPv6 loopback") << "::1" << "0:0:0:0::";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("a host name") << "pc-12" << "";
    QTest::newRow("number out of range") << "10.0.300.1" << "";
    QTest::newRow("two shortenings") << "1::2::3" << "";
    QTest::newRow("nine groups") << "1:2:3:4:5:6:7:8:9" << "";
}

void TestEditorLiveClass::networkOfAnAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, network);
    QCOMPARE(NetworkOf(address), network);
}

// Marks are bit flags, so one game can carry OtherNetwork | SharedAddress.
void TestEditorLiveClass::gamesToLookAtAreMarked_data()
{
    QTest::addColumn<QVector<LiveGame>>("games");
    QTest::addColumn<QVector<unsigned>>("marks");
    const auto g = [](const char *name, const char *address, bool finished = false) {
        return Game(QString::fromUtf8(name), QString::fromLatin1(address), finished);
    };
    // The class network is 10.1.5, with three games. The finished game there gets no mark. Only
    // the single 85.140.2 game is flagged.
    QTest::newRow("one seat from home")
        << QVector<LiveGame>{g("А", "10.1.5.11"), g("Б", "10.1.5.12"), g("В", "85.140.2.7"),
                             g("Г", "10.1.5.13", true)}
        << QVector<unsigned>{NoLiveMark, NoLiveMark, OtherNetwork, NoLiveMark};
    // Two unfinished games on one address are both marked SharedAddress. A lone seat on the same
    // network stays unmarked.
    QTest::newRow("two names playing on one seat at once")
        << QVector<LiveGame>{g("А", "10.1.5.11"), g("Б", "10.1.5.11"), g("В", "10.1.5.12")}
        << QVector<unsigned>{SharedAddress, SharedAddress, NoLiveMark};
    // One student after another on the same seat is how a computer room works.
    QTest::newRow("one after another on one seat")
        << QVector<LiveGame>{g("А", "10.1.5.11", true), g("Б", "10.1.5.11")}
        << QVector<unsigned>{NoLiveMark, NoLiveMark};
    // Two games on 10.1.5 and two on 85.140.2 tie. Under the tie rule, the first game's network is
    // the class's. So В and Г get OtherNetwork, and SharedAddress too, since both are still
    // playing on one address.
    QTest::newRow("both marks")
        << QVector<LiveGame>{g("А", "10.1.5.11"), g("Б", "10.1.5.12"), g("В", "85.140.2.7"),
                             g("Г", "85.140.2.7")}
        << QVector<unsigned>{NoLiveMark, NoLiveMark, OtherNetwork | SharedAddress,
                             OtherNetwork | SharedAddress};
    // On a tie the network of the earliest game is the class's.
    QTest::newRow("tie") << QVector<LiveGame>{g("А", "10.1.5.11"), g("Б", "10.2.5.11")}
                         << QVector<unsigned>{NoLiveMark, OtherNetwork};
    // Games without an address neither outvote the single known address nor count as sharing one.
    QTest::newRow("addresses unknown") << QVector<LiveGame>{g("А", ""), g("Б", ""), g("В", "10.1.5.1")}
                                       << QVector<unsigned>{NoLiveMark, NoLiveMark, NoLiveMark};
}

void TestEditorLiveClass::gamesToLookAtAreMarked()
{
    QFETCH(QVector<LiveGame>, games);
    QFETCH(QVector<unsigned>, marks);
    QCOMPARE(MarkLiveGames(games), marks);
}

// Counts, cell texts, roles and tooltips of the live table for one finished game and one still
// playing.
void TestEditorLiveClass::tableShowsEachGameAndTheCounts()
{
    LiveGame done = Game(QStringLiteral("Петрова А.В."), QStringLiteral("10.1.5.11"), true);
    done.level = 16;
    done.lifelines = FiftyFifty | PhoneAFriend;
    done.lastAnswerAt = QDateTime(QDate(2026, 12, 17), QTime(9, 12, 30));
    LiveGame playing = Game(QStringLiteral("Сидоров И."), QStringLiteral("85.140.2.7"));
    // The start falls on the day before the day given to setGames. So the Started cell adds day
    // and month, while a same-day start shows only the time with seconds.
    playing.startedAt = QDateTime(QDate(2026, 12, 16), QTime(23, 58, 1));
    const QVector<LiveGame> games{done, playing};

    // The counts text holds the playing count and then the finished count. An empty list still
    // prints both zeros.
    QCOMPARE(LiveCountsText(CountLiveGames(games)), QStringLiteral("Играют: 1 · закончили: 1"));
    QCOMPARE(LiveCountsText(CountLiveGames({})), QStringLiteral("Играют: 0 · закончили: 0"));

    LiveGamesModel model;
    // The date passed here is the day the Started cells are judged against.
    model.setGames(games, QDate(2026, 12, 17));
    QCOMPARE(model.rowCount(), 2);
    const auto cell = [&model](int row, LiveGamesModel::Column column) {
        return model.data(model.index(row, column)).toString();
    };
    QCOMPARE(cell(0, LiveGamesModel::Name), QStringLiteral("Петрова А.В."));
    QCOMPARE(cell(0, LiveGamesModel::Host), QStringLiteral("pc-Петрова А.В."));
    QCOMPARE(cell(0, LiveGamesModel::Level), QStringLiteral("все 15"));
    QCOMPARE(cell(0, LiveGamesModel::Lifelines), QStringLiteral("50:50, звонок другу"));
    QCOMPARE(cell(0, LiveGamesModel::Started), QStringLiteral("09:00:00"));
    QCOMPARE(cell(0, LiveGamesModel::LastAnswer), QStringLiteral("09:12:30"));
    QCOMPARE(cell(0, LiveGamesModel::Grade), QStringLiteral("Хорошо"));
    // The finished game is on the class network, so its Mark cell is empty.
    QCOMPARE(cell(0, LiveGamesModel::Mark), QString());
    QCOMPARE(cell(1, LiveGamesModel::Address), QStringLiteral("85.140.2.7"));
    QCOMPARE(cell(1, LiveGamesModel::Level), QStringLiteral("3"));
    QCOMPARE(cell(1, LiveGamesModel::Lifelines), QStringLiteral("нет"));
    QCOMPARE(cell(1, LiveGamesModel::Started), QStringLiteral("16.12 23:58:01")); // yesterday
    QCOMPARE(cell(1, LiveGamesModel::LastAnswer), QString());
    // A game still playing shows a playing text in the Grade column in place of a grade.
    QCOMPARE(cell(1, LiveGamesModel::Grade), QStringLiteral("играет"));
    QCOMPARE(cell(1, LiveGamesModel::Mark), QStringLiteral("другая сеть"));
    // MarksRole gives the raw flag value, while the Mark column shows it in words with a non-empty
    // tooltip.
    QCOMPARE(model.data(model.index(1, 0), LiveGamesModel::MarksRole).toUInt(), unsigned(OtherNetwork));
    QVERIFY(!model.data(model.index(1, LiveGamesModel::Mark), Qt::ToolTipRole).toString().isEmpty());
}

// The model is tested without widgets, so no GUI application is started.
QTEST_GUILESS_MAIN(TestEditorLiveClass)
#include "test_editor_liveclass.moc"
