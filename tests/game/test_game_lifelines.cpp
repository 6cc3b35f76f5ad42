// The lifelines: fifty-fifty, the audience poll and phone a friend with its dialling.

#include "gamefixture.h"
#include "gametexts.h"
#include "phonecall.h"
#include "settings.h"

#include <QStandardPaths>
#include <QtTest>

namespace {

QStringList Captions(const QStringList &answers, int correctButton)
{
    // The correct answer on `correctButton`, the wrong ones on the others in record order.
    QStringList captions;
    const QString prefixes[4] = {"A. ", "B. ", "C. ", "D. "};
    // Index into the record of the next wrong answer; it starts at 1 because index 0 is the
    // correct one.
    int wrong = 1;
    for (int k = 1; k <= 4; ++k)
        captions << prefixes[k - 1] + (k == correctButton ? answers.at(0) : answers.at(wrong++));
    return captions;
}

} // namespace

class TestGameLifelines : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }

    void fiftyFiftyKeepsEachWrongAnswerAThird();
    void fiftyFiftyEmptiesTwoWrongCaptions();
    void pollVotesLeanToCorrectAnswer();
    void pollAfterFiftyFiftyShowsRemainingBars();
    void pollChartHidesAfterTenTicks();
    void answerHidesPollAndStopsTimer();
    void pollHiddenByOtherCommands_data();
    void pollHiddenByOtherCommands();
    void phoneNumber_data();
    void phoneNumber();
    void friendReply_data();
    void friendReply();
    void phoneCounters_data();
    void phoneCounters();
    void phoneUsedUpWithoutConnecting_data();
    void phoneUsedUpWithoutConnecting();
    void dialling_data();
    void dialling();
    void diallingConnectsOnSeventhDigit();
    void countdownClosesWithoutCue();
};

void TestGameLifelines::fiftyFiftyKeepsEachWrongAnswerAThird()
{
    // A fixed seed keeps the 3000 draws, and so the counts checked below, the same on every run.
    std::mt19937 random(77);
    const int draws = 3000;
    for (int correct = 1; correct <= 4; ++correct) {
        // Indexed by button number 1 to 4, so slot 0 stays unused.
        int kept[5] = {};
        for (int i = 0; i < draws; ++i) {
            const std::array<int, 2> emptied = DrawFiftyFifty(correct, random);
            QVERIFY(emptied[0] != emptied[1]);
            // The buttons 1 to 4 add up to 10, so taking away the correct button and both emptied
            // ones leaves the button that was kept: correct 2 with 1 and 4 emptied gives 8 - 1 - 4
            // = 3.
            int stays = 10 - correct; // the button neither correct nor emptied
            for (int button : emptied) {
                QVERIFY(button >= 1 && button <= 4 && button != correct);
                stays -= button;
            }
            ++kept[stays];
        }
        // A third each (1000, standard deviation 26).
        for (int button = 1; button <= 4; ++button) {
            if (button == correct)
                continue;
            // Each kept button should get 3000 / 3 = 1000 draws; the band 900 to 1100 is about
            // four standard deviations wide on each side.
            QVERIFY2(kept[button] > 900 && kept[button] < 1100,
                     qPrintable(QStringLiteral("correct %1, kept %2: %3").arg(correct).arg(button).arg(kept[button])));
        }
    }
}

void TestGameLifelines::fiftyFiftyEmptiesTwoWrongCaptions()
{
    // A seeded fixture, so the twelve rounds below draw a repeatable run of emptied pairs.
    GameFixture game(QuestionRows(1), 77);
    QVERIFY(game.start(QStringLiteral("Петров")));
    // Each round asks question 1 again, enables the game and clears the recorded calls, then
    // expects fifty-fifty to work afresh with two empty captions and never the right button's.
    for (int i = 0; i < 12; ++i) {
        game.askQuestion(1);
        game.engine->enableGame(true);
        game.display.calls.clear();
        game.engine->takeFiftyFifty();

        const QStringList captions = game.engine->captions();
        // Empty captions are the emptied buttons; counting them checks that exactly two were
        // cleared.
        QCOMPARE(captions.count(QString()), 2);
        QVERIFY(!captions.at(game.rightButton() - 1).isEmpty());
        // Only the two emptied buttons get a caption call; the other two are not redrawn.
        QCOMPARE(game.display.only({QStringLiteral("caption")}).size(), 2);
        QCOMPARE(game.display.only({QStringLiteral("cue")}), QStringList{QStringLiteral("cue 50x50 async")});
        // Disabling the command comes after the captions and the cue.
        QCOMPARE(game.display.calls.last(), QStringLiteral("disable FiftyFifty"));
        QVERIFY(!game.engine->commandEnabled(GameCommand::FiftyFifty));
    }
    // Used up: a second use on the same question does nothing.
    game.display.calls.clear();
    // The lifeline is spent from the last round, so nothing reaches the display.
    game.engine->takeFiftyFifty();
    QVERIFY(game.display.calls.isEmpty());

    // An emptied button still answers, and its answer is wrong.
    const int emptied = game.engine->captions().indexOf(QString()) + 1;
    game.engine->answer(emptied);
    QVERIFY(game.display.calls.contains(QStringLiteral("mark %1 Red").arg(emptied)));
    QVERIFY(game.display.calls.contains(QStringLiteral("cue false sync")));
    // A wrong answer on the first question leaves the level at 0.
    QCOMPARE(game.state().level, 0);
}

void TestGameLifelines::pollVotesLeanToCorrectAnswer()
{
    GameFixture game(QuestionRows(1), 4242);
    QVERIFY(game.start(QStringLiteral("Петров")));
    const int correct = game.rightButton();
    const int uses = 2000;
    double votes[4] = {};
    for (int i = 0; i < uses; ++i) {
        // The same question is polled 2000 times, so the game is enabled again before each use.
        game.engine->enableGame(true);
        game.display.calls.clear();
        game.engine->askTheAudience();
        const QVector<PollBar> &bars = game.display.lastPoll;
        QCOMPARE(bars.size(), 4);
        int total = 0;
        double percents = 0;
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(bars.at(k).letter, QString(QLatin1Char(char('A' + k))));
            total += bars.at(k).votes;
            percents += bars.at(k).percent;
            votes[k] += bars.at(k).votes;
            // 50 votes over four bars: whole percentages, "##0.## %" shows them without decimals.
            QCOMPARE(bars.at(k).percentText, QStringLiteral("%1 %").arg(bars.at(k).votes * 2));
        }
        // Fifty voters in all, each worth 2 %, so the percentages must sum to 100 up to rounding
        // error.
        QCOMPARE(total, 50);
        QVERIFY(qAbs(percents - 100.0) < 1e-9);
    }
    // Expected 20 votes for the correct answer and 10 for each other (mean's deviation ~0.08).
    for (int k = 0; k < 4; ++k) {
        const double mean = votes[k] / uses;
        const double expected = k + 1 == correct ? 20.0 : 10.0;
        // The tolerance 0.4 is about five times the deviation of the mean, so a fair engine fails
        // only by rare chance.
        QVERIFY2(qAbs(mean - expected) < 0.4, qPrintable(QString::number(mean)));
    }
    // The first bar is red and the last yellow whatever the votes were.
    QCOMPARE(game.display.lastPoll.at(0).colour, Colour::Red);
    QCOMPARE(game.display.lastPoll.at(3).colour, Colour::Yellow);
}

void TestGameLifelines::pollAfterFiftyFiftyShowsRemainingBars()
{
    GameFixture game(QuestionRows(1), 5);
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.engine->takeFiftyFifty();
    game.display.calls.clear();
    game.engine->askTheAudience();

    const QStringList captions = game.engine->captions();
    QStringList expectedLetters;
    // After fifty-fifty only the buttons with captions left get a bar, in letter order.
    for (int k = 0; k < 4; ++k) {
        if (!captions.at(k).isEmpty())
            expectedLetters << QString(QLatin1Char(char('A' + k)));
    }
    QStringList letters;
    double percents = 0;
    for (const PollBar &bar : game.display.lastPoll) {
        letters << bar.letter;
        percents += bar.percent;
        // "##0.## %": no trailing zeros after the comma.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,3}(,\\d?[1-9])? %$")).match(bar.percentText).hasMatch(),
                 qPrintable(bar.percentText));
        // Dropping " %" and turning the decimal comma into a point must give the percent rounded
        // to two places: 33.3333 shows as "33,33 %" and reads back as 33.33.
        QCOMPARE(bar.percentText.chopped(2).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                 qRound(bar.percent * 100) / 100.0);
    }
    QCOMPARE(letters, expectedLetters);
    QVERIFY(qAbs(percents - 100.0) < 1e-9);
    QVERIFY(game.engine->pollShown());
    QVERIFY(!game.engine->commandEnabled(GameCommand::Poll));
    // While the chart shows, the timer runs with a period of 10 ticks.
    QCOMPARE(game.state().tickPeriod, 10);
    QCOMPARE(game.display.only({QStringLiteral("cue")}), QStringList{QStringLiteral("cue zal async")});
}

void TestGameLifelines::pollChartHidesAfterTenTicks()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    // Five ticks go by first, so the ten counted below start from the poll and not from the
    // question.
    for (int tick = 0; tick < 5; ++tick)
        game.engine->tick();
    game.engine->askTheAudience();
    game.display.calls.clear();
    // Nine ticks after the poll change nothing on the display; the tenth hides the chart and plays
    // the background cue.
    for (int tick = 0; tick < 9; ++tick)
        game.engine->tick();
    QVERIFY(game.display.calls.isEmpty());
    game.engine->tick();
    QCOMPARE(game.display.calls, (QStringList{QStringLiteral("hidePoll"), QStringLiteral("cue fon1 async")}));
    QVERIFY(!game.engine->pollShown());
    // The period stays 10 until the next question.
    for (int tick = 0; tick < 10; ++tick)
        game.engine->tick();
    // Ten more ticks add just one more background cue, three calls in all, so the period is still
    // 10.
    QCOMPARE(game.display.calls.last(), QStringLiteral("cue fon1 async"));
    QCOMPARE(game.display.calls.size(), 3);
}

void TestGameLifelines::answerHidesPollAndStopsTimer()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.engine->askTheAudience();
    game.display.calls.clear();
    game.engine->answer(game.rightButton());
    // The timer stops before the chart is hidden and the click cue plays.
    QCOMPARE(game.display.calls.mid(0, 3), (QStringList{QStringLiteral("timer off"), QStringLiteral("hidePoll"),
                                                        QStringLiteral("cue btnclick async")}));
    // The next question switches the timer on again with its own band.
    QCOMPARE(game.display.calls.last(), QStringLiteral("timer on"));
    // The next question brings the period back from the poll's 10 to 13.
    QCOMPARE(game.state().tickPeriod, 13);
}

void TestGameLifelines::pollHiddenByOtherCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("fifty-fifty") << "50x50";
    QTest::newRow("new game") << "new";
}

// Fifty-fifty and a new game take the chart away at once; fifty-fifty leaves the timer alone.
void TestGameLifelines::pollHiddenByOtherCommands()
{
    QFETCH(QString, command);
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.engine->askTheAudience();
    game.display.calls.clear();
    if (command == QLatin1String("50x50")) {
        game.engine->takeFiftyFifty();
        // Fifty-fifty sends no timer or interval call, so the running timer stays as it was.
        QCOMPARE(game.display.only({QStringLiteral("timer"), QStringLiteral("interval")}), QStringList());
    } else {
        // The answers the display gives to the prompts of the new game.
        game.display.promptAnswers = {QStringLiteral("инф-1"), QStringLiteral("Сидоров")};
        game.engine->newGame();
    }
    // The chart is hidden first and only once, whichever command did it.
    QCOMPARE(game.display.calls.value(0), QStringLiteral("hidePoll"));
    QCOMPARE(game.display.count(QStringLiteral("hidePoll")), 1);
    QVERIFY(!game.engine->pollShown());
}

void TestGameLifelines::phoneNumber_data()
{
    // The values in the order PhoneNumber takes them.
    QTest::addColumn<QList<int>>("values"); // friend, phrase, button, level, sum
    QTest::addColumn<QString>("number");
    QTest::newRow("3524309") << QList<int>{3, 5, 2, 4, 300} << "3524309";
    QTest::newRow("1111099") << QList<int>{1, 1, 1, 1, 0} << "1111099";
    // Two-digit friend and level values still give a seven-digit number.
    QTest::newRow("long values") << QList<int>{14, 9, 4, 15, 500000} << "1494159";
}

void TestGameLifelines::phoneNumber()
{
    QFETCH(QList<int>, values);
    QFETCH(QString, number);
    QCOMPARE(PhoneNumber(values[0], values[1], values[2], values[3], values[4]), number);
}

void TestGameLifelines::friendReply_data()
{
    QTest::addColumn<int>("friendNumber");
    QTest::addColumn<int>("phrase");
    QTest::addColumn<int>("correctButton");
    QTest::addColumn<QString>("reply");

    // Replies break lines with a carriage return, the first line being the friend's name.
    const QString cr = QStringLiteral("\r");
    // The rows pin, for each friend and phrase pair, which text the friend quotes: none, a bare
    // answer from the record, or the whole caption with its letter.
    QTest::newRow("6 + 4: no answer named") << 6 << 4 << 2
        << FriendName(6) + cr + QStringLiteral("Зря ты мне позвонил,\r       Я ответа не знаю!");
    QTest::newRow("2 + 8, correct on D: bare correct text") << 2 << 8 << 4
        << FriendName(2) + cr + QStringLiteral("Я больше склоняюсь \rк ответу \"Верно\"!");
    // With the correct answer on A this pair names "Мимо-2", the second answer of the record, and
    // not the correct one.
    QTest::newRow("2 + 8, correct on A: bare second answer") << 2 << 8 << 1
        << FriendName(2) + cr + QStringLiteral("Я больше склоняюсь \rк ответу \"Мимо-2\"!");
    QTest::newRow("3 + 5: caption of the correct button") << 3 << 5 << 2
        << FriendName(3) + cr + QStringLiteral("Я не уверен, \rно думаю что это\r\"B. Верно\"!");
    QTest::newRow("14 + 1") << 14 << 1 << 3
        << FriendName(14) + cr + QStringLiteral("Я думаю, \rчто правильный ответ:\r\"C. Верно\"!");
}

void TestGameLifelines::friendReply()
{
    QFETCH(int, friendNumber);
    QFETCH(int, phrase);
    QFETCH(int, correctButton);
    QFETCH(QString, reply);
    // Record order, correct answer first, as Captions expects.
    const QStringList answers = {"Верно", "Мимо-2", "Мимо-3", "Мимо-4"};
    QCOMPARE(FriendReply(friendNumber, phrase, correctButton, answers, Captions(answers, correctButton)),
             reply);
}

void TestGameLifelines::phoneCounters_data()
{
    QTest::addColumn<int>("storedFriend"); // -100: missing
    QTest::addColumn<int>("storedPhrase");
    QTest::addColumn<int>("friendNumber");
    QTest::addColumn<int>("phrase");
    // The call uses the stored counters plus one; past 14 for the friend and 9 for the phrase,
    // below range or with nothing stored, both start again at 1.
    QTest::newRow("missing") << -100 << -100 << 1 << 1;
    QTest::newRow("wrap 14 and 9") << 14 << 9 << 1 << 1;
    QTest::newRow("advance") << 5 << 2 << 6 << 3;
    QTest::newRow("out of range") << -3 << 12 << 1 << 1;
    QTest::newRow("far above") << 40 << 100 << 1 << 1;
    // 4 + 6 is 10: the friend names the answer after the right one in the file.
    QTest::newRow("friend names another answer") << 3 << 5 << 4 << 6;
}

void TestGameLifelines::phoneCounters()
{
    QFETCH(int, storedFriend);
    QFETCH(int, storedPhrase);
    QFETCH(int, friendNumber);
    QFETCH(int, phrase);

    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    // The counters are written after the game starts and before the phone is picked up.
    if (storedFriend != -100) {
        SettingWriteNumber(KvizorSection(), QStringLiteral("Друг"), storedFriend);
        SettingWriteNumber(KvizorSection(), QStringLiteral("Фраза"), storedPhrase);
    }
    game.engine->askTheAudience(); // the poll's chart goes when the phone is picked up
    game.display.calls.clear();
    bool ran = false;
    // Stands in for the phone dialog: it checks the dialog's first state, dials the shown number
    // on the keypad, which must connect, and then hangs up with Enter.
    game.display.phoneScript = [&](PhoneCall &call) {
        ran = true;
        QCOMPARE(call.friendNumber(), friendNumber);
        QCOMPARE(call.pictureName(), QStringLiteral("dr%1").arg(friendNumber));
        QCOMPARE(call.caption(), QStringLiteral("Звонок другу!"));
        QCOMPARE(call.labelText(), QStringLiteral("Наберите номер телефона: \r\r        ") + call.number());
        // The call starts with a 30-second countdown.
        QCOMPARE(call.secondsLeft(), 30);
        for (QChar digit : call.number())
            call.keypad(digit);
        QVERIFY(call.connected());
        call.keyPress(QLatin1Char('\r'));
    };
    game.engine->phoneAFriend();
    QVERIFY(ran);

    const int correct = game.rightButton();
    // The number carries the button of the answer the friend names.
    const int named = FriendNamedButton(friendNumber, phrase, correct, game.judge().answerOrder());
    // The first four calls are hiding the chart, the picture, the click cue and showing the
    // number.
    QCOMPARE(game.display.calls.mid(0, 4),
             (QStringList{QStringLiteral("hidePoll"), QStringLiteral("picture WAYS "),
                          QStringLiteral("cue btnclick async"),
                          QStringLiteral("phone ") + PhoneNumber(friendNumber, phrase, named, 1, 0)}));
    // The reply quotes the named caption without its three-character "A. " prefix.
    QVERIFY(game.state().friendReply.contains(game.engine->captions().at(named - 1).mid(3)));
    // After the number: ringon when the seventh digit connects, ringoff on Enter, then the dialog
    // closes and the command is disabled.
    QCOMPARE(game.display.calls.mid(4), (QStringList{QStringLiteral("cue ringon async"), QStringLiteral("cue ringoff async"),
                                                     QStringLiteral("phoneClosed"), QStringLiteral("disable Phone")}));
    // The counters used for this call are stored for the next one.
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("Друг"), 0), friendNumber);
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("Фраза"), 0), phrase);
    QCOMPARE(game.state().friendReply,
             FriendReply(friendNumber, phrase, correct, game.judge().recordAnswers(), game.engine->captions()));
    QCOMPARE(game.display.lastPhoneLabel, game.state().friendReply);
    QVERIFY(!game.engine->commandEnabled(GameCommand::Phone));
}

void TestGameLifelines::phoneUsedUpWithoutConnecting_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QStringList>("cues");
    // Hanging up with the button or with Enter plays ringoff; running out the countdown plays no
    // cue.
    QTest::newRow("time button") << "button" << QStringList{"cue ringoff async"};
    QTest::newRow("enter") << "enter" << QStringList{"cue ringoff async"};
    QTest::newRow("countdown") << "countdown" << QStringList();
}

// The call ends before the friend is reached: the lifeline is used up, the counters have moved
// on and the reply was never shown.
void TestGameLifelines::phoneUsedUpWithoutConnecting()
{
    QFETCH(QString, ending);
    QFETCH(QStringList, cues);

    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.phoneScript = [&](PhoneCall &call) {
        // A single digit is never the whole number, so the call cannot connect.
        call.keyPress(QLatin1Char('1'));
        if (ending == QLatin1String("button"))
            call.hangUp();
        else if (ending == QLatin1String("enter"))
            call.keyPress(QLatin1Char('\r'));
        else
            for (int tick = 0; tick < 30; ++tick)
                call.tick();
        QVERIFY(call.closed());
        QVERIFY(!call.connected());
    };
    game.display.calls.clear();
    game.engine->phoneAFriend();

    QCOMPARE(game.display.only({QStringLiteral("cue ring")}), cues);
    QVERIFY(game.display.lastPhoneLabel.startsWith(QStringLiteral("Наберите номер телефона: ")));
    QCOMPARE(game.display.calls.last(), QStringLiteral("disable Phone"));
    QVERIFY(!game.engine->commandEnabled(GameCommand::Phone));
    // From empty settings the counters still move to 1 and 1, though nobody answered.
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("Друг"), 0), 1);
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("Фраза"), 0), 1);

    game.display.calls.clear();
    // The lifeline is spent, so a second use reaches the display not at all.
    game.engine->phoneAFriend();
    QVERIFY(game.display.calls.isEmpty());
}

void TestGameLifelines::dialling_data()
{
    QTest::addColumn<QString>("keys");   // sent to keyPress
    QTest::addColumn<QString>("keypad"); // sent to keypad afterwards
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("dialled");

    QTest::newRow("keyboard") << "3524309" << "" << true << "3524309";
    // Backspace takes the last digit off, so the wrong 8 goes and the number still completes.
    QTest::newRow("wrong digit, backspace, right digit") << "35248\b309" << "" << true << "3524309";
    QTest::newRow("backspace on empty display") << "\b\b3524309" << "" << true << "3524309";
    QTest::newRow("other keys change nothing") << "35a2 4-309" << "" << true << "3524309";
    // The string literal is split after "\x1b" so the digits that follow are not read as more of
    // the hex escape; Escape clears the three nines.
    QTest::newRow("escape clears") << "999\x1b" "3524309" << "" << true << "3524309";
    QTest::newRow("keypad") << "" << "3524309" << true << "3524309";
    QTest::newRow("keypad star clears") << "" << "12*3524309" << true << "3524309";
    // Hash clears the five digits, and nothing follows, so the display ends empty.
    QTest::newRow("keypad hash clears") << "" << "35243#" << false << "";
    // The first seven digits are not the number, and an eighth does not connect either.
    QTest::newRow("eight digits never match") << "13524309" << "" << false << "13524309";
    QTest::newRow("wrong number") << "3524300" << "" << false << "3524300";
}

void TestGameLifelines::dialling()
{
    QFETCH(QString, keys);
    QFETCH(QString, keypad);
    QFETCH(bool, connected);
    QFETCH(QString, dialled);

    QStringList cues;
    // Friend 3 with the number to match and the reply to show; each cue name the call plays goes
    // into cues.
    PhoneCall call(3, QStringLiteral("3524309"), QStringLiteral("Reply"),
                   [&](const QString &cue) { cues << cue; });
    // The call is activated before any key reaches it.
    call.activate();
    for (QChar key : keys)
        call.keyPress(key);
    for (QChar key : keypad)
        call.keypad(key);
    QCOMPARE(call.connected(), connected);
    QCOMPARE(call.dialled(), dialled);
    // Once connected the label shows the reply; until then it shows the prompt with the number to
    // dial.
    QCOMPARE(call.labelText(), connected ? QStringLiteral("Reply")
                                         : QStringLiteral("Наберите номер телефона: \r\r        3524309"));
    QCOMPARE(cues, connected ? QStringList{QStringLiteral("ringon")} : QStringList());
    // None of these keys hang up, so the call stays open whether it connected or not.
    QVERIFY(!call.closed());
}

void TestGameLifelines::diallingConnectsOnSeventhDigit()
{
    QStringList cues;
    PhoneCall call(1, QStringLiteral("1111099"), QStringLiteral("Reply"),
                   [&](const QString &cue) { cues << cue; });
    call.activate();
    // Six of the seven digits leave the call unconnected.
    for (QChar key : QStringLiteral("111109"))
        call.keyPress(key);
    QVERIFY(!call.connected());
    call.keyPress(QLatin1Char('9'));
    QVERIFY(call.connected());
    QCOMPARE(cues, QStringList{QStringLiteral("ringon")});
    // Enter hangs up with "ringoff".
    call.keyPress(QLatin1Char('\r'));
    QVERIFY(call.closed());
    QCOMPARE(cues, (QStringList{QStringLiteral("ringon"), QStringLiteral("ringoff")}));
}

void TestGameLifelines::countdownClosesWithoutCue()
{
    QStringList cues;
    PhoneCall call(1, QStringLiteral("1111099"), QStringLiteral("Reply"),
                   [&](const QString &cue) { cues << cue; });
    call.activate();
    QCOMPARE(call.secondsLeft(), 30);
    // Each tick takes one second off: after 29 ticks one second is left and the call is still
    // open.
    for (int tick = 0; tick < 29; ++tick)
        call.tick();
    QCOMPARE(call.secondsLeft(), 1);
    QVERIFY(!call.closed());
    // The thirtieth tick closes the call at 0 seconds without a ringoff cue.
    call.tick();
    QVERIFY(call.closed());
    QCOMPARE(call.secondsLeft(), 0);
    QVERIFY(cues.isEmpty());
}

QTEST_GUILESS_MAIN(TestGameLifelines)
#include "test_game_lifelines.moc"
