// A game judged by the store (a school's server): a game taken up again, a judge that does not
// answer for a while, the student leaving meanwhile, and what the game asks of the store.

#include "fakejudge.h"
#include "gamefixture.h"
#include "gametexts.h"
#include "inifile.h"
#include "phonecall.h"
#include "registry.h"
#include "testsupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

namespace {

const QString Student = QStringLiteral("ПЕТРОВ");

// The game's window over an engine whose store hands out a FakeJudge.
struct JudgedGame
{
    explicit JudgedGame(const GameOpening &opening = {FakeJudge::question(1)})
    {
        store.server.opening = opening;
        game.engine = std::make_unique<GameEngine>(game.display, store, game.folder,
                                                   std::mt19937(1));
    }
    ~JudgedGame() { game.engine.reset(); }

    FakeServer &server() { return store.server; }
    void start()
    {
        game.display.promptAnswers = {QStringLiteral("инф-1"), Student};
        game.engine->newGame();
    }

    GameFixture game;
    JudgedStore store{game.folder};
};

QString WaitingMessage()
{
    return QStringLiteral("message Kvizor Blue Yellow ") + GameTexts::WaitingForServer();
}

} // namespace

class TestGameJudged : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }

    void openingShowsItsQuestion_data();
    void openingShowsItsQuestion();
    void unreachableCallIsSentAgain_data();
    void unreachableCallIsSentAgain();
    void leavingWhileWaitingKeepsTheGame();
    void hostPictureReadOnceAGame();
    void phoneNumberCarriesTheNamedButton();
};

void TestGameJudged::openingShowsItsQuestion_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<unsigned>("lifelines");
    QTest::addColumn<QList<int>>("hidden");
    QTest::newRow("a new game") << 1 << unsigned(NoLifeline) << QList<int>();
    // Question 7's right answer is on D: fifty-fifty emptied A and B.
    QTest::newRow("resumed at 7, fifty-fifty used on it")
        << 7 << unsigned(FiftyFifty) << QList<int>{1, 2};
    QTest::newRow("resumed at 12, poll and phone used before")
        << 12 << unsigned(AudiencePoll | PhoneAFriend) << QList<int>();
}

void TestGameJudged::openingShowsItsQuestion()
{
    QFETCH(int, level);
    QFETCH(unsigned, lifelines);
    QFETCH(QList<int>, hidden);

    GameOpening opening{FakeJudge::question(level), lifelines};
    for (int button : hidden)
        opening.hidden[std::size_t(button - 1)] = true;
    opening.resumed = level > 1;
    JudgedGame g(opening);
    g.start();

    const GameFixture &game = g.game;
    QCOMPARE(g.server().calls, (QStringList{QStringLiteral("openLesson ИНФ-1"),
                                           QStringLiteral("start ") + Student}));
    QCOMPARE(game.state().level, level);
    QCOMPARE(game.state().currentSum, PrizeLadder(level - 1));
    QVERIFY(game.engine->questionShown());
    QVERIFY(game.display.calls.contains(QStringLiteral("question Вопрос %1").arg(level)));
    // The ladder as it is left: the question's line marked, every other one not.
    for (int line = 1; line <= 15; ++line) {
        const QStringList marks = game.display.only({QStringLiteral("ladder %1 ").arg(line)});
        QVERIFY(!marks.isEmpty());
        QCOMPARE(marks.last().section(QLatin1Char(' '), 2, 2), line == level ? ">" : "-");
    }
    QCOMPARE(game.display.calls.last(), QStringLiteral("repaint"));

    const QString prefixes[4] = {"A. ", "B. ", "C. ", "D. "};
    for (int button = 1; button <= 4; ++button) {
        const QString shown = hidden.contains(button)
            ? QString()
            : prefixes[button - 1] + QStringLiteral("Ответ %1-%2").arg(level).arg(button);
        QCOMPARE(game.engine->captions().at(button - 1), shown);
    }
    QCOMPARE(game.engine->commandEnabled(GameCommand::FiftyFifty), !(lifelines & FiftyFifty));
    QCOMPARE(game.engine->commandEnabled(GameCommand::Poll), !(lifelines & AudiencePoll));
    QCOMPARE(game.engine->commandEnabled(GameCommand::Phone), !(lifelines & PhoneAFriend));
    QVERIFY(game.engine->commandEnabled(GameCommand::Stop));

    // The prize reached counts: a stop keeps the grade of the level on screen, except at the
    // first question, where there is nothing to keep.
    game.engine->stopAndKeep();
    if (level == 1) {
        QCOMPARE(g.server().calls.size(), 2);
        QCOMPARE(game.state().level, 1);
    } else {
        QCOMPARE(g.server().calls.last(), QStringLiteral("stop %1").arg(level));
        QVERIFY(game.display.calls.contains(QStringLiteral("board Оценка: ") + GradeText(level)));
    }
}

void TestGameJudged::unreachableCallIsSentAgain_data()
{
    // At question 2 (right answer on C), the judge's replies to three sends of `call` are lost.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("then"); // what shows once the judge answers
    QTest::addColumn<int>("answers");  // the answers the judge counted
    QTest::newRow("the lesson code") << "code" << "openLesson ИНФ-1" << "question Вопрос 1" << 0;
    QTest::newRow("a right answer") << "right" << "answer 2 3" << "question Вопрос 3" << 2;
    QTest::newRow("a wrong answer") << "wrong" << "answer 2 4"
                                    << "board Оценка: Неудовлетворительно" << 2;
    QTest::newRow("stop") << "stop" << "stop 2" << "board Оценка: Неудовлетворительно" << 1;
    QTest::newRow("fifty-fifty") << "fifty" << "fiftyFifty 2" << "caption 4 " << 1;
    QTest::newRow("the audience") << "poll" << "audienceVotes 2" << "poll " << 1;
    QTest::newRow("the friend") << "phone" << "phoneAFriend 2 1 1" << "phone " << 1;
}

void TestGameJudged::unreachableCallIsSentAgain()
{
    QFETCH(QString, step);
    QFETCH(QString, call);
    QFETCH(QString, then);
    QFETCH(int, answers);

    JudgedGame g;
    GameFixture &game = g.game;
    if (step == QLatin1String("code")) {
        g.server().unreachable = 3;
        g.start();
    } else {
        g.start();
        game.engine->answer(FakeJudge::rightButtonOf(1));
        QCOMPARE(game.state().level, 2);
        g.server().calls.clear();
        game.display.calls.clear();
        g.server().unreachable = 3;
        if (step == QLatin1String("right"))
            game.engine->answer(3);
        else if (step == QLatin1String("wrong"))
            game.engine->answer(4);
        else if (step == QLatin1String("stop"))
            game.engine->stopAndKeep();
        else if (step == QLatin1String("fifty"))
            game.engine->takeFiftyFifty();
        else if (step == QLatin1String("poll"))
            game.engine->askTheAudience();
        else if (step == QLatin1String("phone"))
            game.engine->phoneAFriend();
    }

    // The same call, four times, then the game goes on.
    const QStringList &sent = g.server().calls;
    QCOMPARE(sent.count(call), 4);
    QCOMPARE(sent.mid(sent.indexOf(call), 4), QStringList(4, call));
    QCOMPARE(g.server().taken.size(), answers);

    const QStringList &calls = game.display.calls;
    QCOMPARE(calls.count(WaitingMessage()), 1);
    QCOMPARE(calls.count(QStringLiteral("waitForStore 3000")), 3);
    const int told = int(calls.indexOf(WaitingMessage()));
    const int closed = int(calls.indexOf(QStringLiteral("closeMessage"), told));
    QVERIFY(closed > told);
    QVERIFY(calls.lastIndexOf(QStringLiteral("waitForStore 3000")) < closed);
    const auto shown = std::find_if(calls.begin() + closed, calls.end(),
                                    [&](const QString &line) { return line.startsWith(then); });
    QVERIFY2(shown != calls.end(), qPrintable(calls.join(QLatin1Char('|'))));
    QVERIFY(game.display.only({QStringLiteral("error")}).isEmpty());
    // The answer is shown once, however often it was sent.
    if (call.startsWith(QLatin1String("answer")))
        QCOMPARE(calls.count(QStringLiteral("mark %1 Red").arg(call.right(1))), 1);
}

// The student ends the program while the game waits: nothing more is sent, the game is left
// unfinished (a judge that keeps games takes it up again at its question), no grade shows.
void TestGameJudged::leavingWhileWaitingKeepsTheGame()
{
    JudgedGame g;
    GameFixture &game = g.game;
    g.start();
    g.server().unreachable = 1000;
    game.display.leavesAtStoreWait = [](int n) { return n == 2; };
    game.display.calls.clear();
    game.engine->answer(FakeJudge::rightButtonOf(1));

    QCOMPARE(g.server().calls, (QStringList{QStringLiteral("openLesson ИНФ-1"),
                                           QStringLiteral("start ") + Student,
                                           QStringLiteral("answer 1 2"),
                                           QStringLiteral("answer 1 2"), QStringLiteral("leave")}));
    const QStringList &calls = game.display.calls;
    QCOMPARE(calls.mid(calls.indexOf(QStringLiteral("waitForStore 3000 left"))).first(3),
             (QStringList{QStringLiteral("waitForStore 3000 left"), QStringLiteral("closeMessage"),
                          QStringLiteral("picture WAYS ")}));
    QCOMPARE(calls.last(), QStringLiteral("quit"));
    QVERIFY(game.display.only({QStringLiteral("board Оценка")}).isEmpty());
    QVERIFY(game.display.only({QStringLiteral("error")}).isEmpty());
    QVERIFY(!game.engine->questionShown());
    QVERIFY(!game.engine->commandEnabled(GameCommand::Stop));
    QVERIFY(!game.engine->busy());
    // Left once: closing the engine sends no second leave.
    game.engine.reset();
    QCOMPARE(g.server().calls.count(QStringLiteral("leave")), 1);
}

// The host's picture is the store's to give once a game, not at every answer (a round trip to a
// server each time).
void TestGameJudged::hostPictureReadOnceAGame()
{
    JudgedGame g;
    GameFixture &game = g.game;
    IniWriteText(RegistryPath(game.folder), QStringLiteral("настройки"),
                 QStringLiteral("Ведущий"), QStringLiteral("host.bmp"));
    QVERIFY(QDir(game.folder).mkdir(QStringLiteral("FOTO")));
    WriteBytes(game.folder + QStringLiteral("FOTO/host.bmp"), "BM");

    g.start();
    for (int level = 1; level <= 3; ++level)
        game.engine->answer(FakeJudge::rightButtonOf(level));
    QCOMPARE(game.state().level, 4);
    QCOMPARE(game.display.count(QStringLiteral("picture VEDOK host.bmp")), 3);
    QCOMPARE(g.store.hostPictureReads, 1);

    g.start();
    game.engine->answer(FakeJudge::rightButtonOf(1));
    QCOMPARE(g.store.hostPictureReads, 2);
}

// The number to dial carries the button of the answer the friend names, never the right one as
// such: here a friend who is wrong.
void TestGameJudged::phoneNumberCarriesTheNamedButton()
{
    JudgedGame g;
    GameFixture &game = g.game;
    g.start();
    game.engine->phoneAFriend();
    const int named = FakeJudge::rightButtonOf(1) % 4 + 1;
    QCOMPARE(game.display.only({QStringLiteral("phone ")}),
             QStringList{QStringLiteral("phone ") + PhoneNumber(1, 1, named, 1, 0)});
    QCOMPARE(game.state().friendReply,
             FriendReplyText(1, 1, QStringLiteral("Ответ 1-%1").arg(named)));
}

QTEST_GUILESS_MAIN(TestGameJudged)
#include "test_game_judged.moc"
