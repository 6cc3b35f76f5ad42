// Every question a student answers or stops at leaves one line in the folder's answer log: which
// question, at which level, which of the file's answers was chosen, the lifelines used on it and
// the seconds it took; an answer that cannot be recorded changes nothing in the game.

#include "gamefixture.h"
#include "answerlog.h"
#include "cp1251.h"
#include "gametexts.h"
#include "phonecall.h"
#include "results.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

class TestGameAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }

    void gameLeavesOneLinePerQuestion_data();
    void gameLeavesOneLinePerQuestion();
    void letterNamesTheAnswerInTheFileNotTheButton_data();
    void letterNamesTheAnswerInTheFileNotTheButton();
    void unrecordedAnswersLeaveTheGameAndGradeAlone();
};

namespace {

const QString Student = QStringLiteral("Сидоров С.С.");

// The log's lines as text, without their line breaks.
QStringList LogLines(const QString &folder)
{
    QFile log(AnswerLogPath(folder));
    if (!log.exists())
        return {};
    if (!log.open(QIODevice::ReadOnly))
        return {QStringLiteral("unreadable")};
    QStringList lines = FromCp1251(log.readAll()).split(QStringLiteral("\r\n"));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The line the log should hold for the fixture's question of `level` (its first record).
QString ExpectedLine(int level, const QString &choiceLifelinesSeconds)
{
    const QString id = QStringLiteral("%1-1").arg(level);
    return QStringLiteral("ИНФ-1|%1|lesson.faq|%2|%3|%4")
        .arg(RegisterKey(Student),
             QuestionDigest(QStringLiteral("Вопрос ") + id, QStringLiteral("Верно ") + id))
        .arg(level)
        .arg(choiceLifelinesSeconds);
}

// The button that shows the caption ending in `answer`, 0 when none does.
int ButtonShowing(const GameEngine &engine, const QString &answer)
{
    const QStringList captions = engine.captions();
    for (int k = 0; k < 4; ++k)
        if (captions[k].endsWith(QStringLiteral(". ") + answer))
            return k + 1;
    return 0;
}

} // namespace

void TestGameAnswers::gameLeavesOneLinePerQuestion_data()
{
    // Steps: R the right answer, W2..W4 the file's 2nd..4th answer, S stop, F fifty-fifty,
    // A the audience poll, P phone a friend, N a new game started and cancelled, X the program closed. Before each
    // answer or stop the clock moves on by the level's number of seconds and a half.
    // Expected: level|choice|lifelines|seconds per line.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("right, then wrong")
        << QStringList{"R", "R", "W3"} << QStringList{"1|A|-|1", "2|A|-|2", "3|C|-|3"};
    QTest::newRow("stopped at the third")
        << QStringList{"R", "R", "S"} << QStringList{"1|A|-|1", "2|A|-|2", "3|S|-|3"};
    QTest::newRow("each lifeline on its own question")
        << QStringList{"F", "R", "A", "R", "P", "R", "W4"}
        << QStringList{"1|A|F|1", "2|A|A|2", "3|A|P|3", "4|D|-|4"};
    QTest::newRow("all three on one question, in the log's order")
        << QStringList{"P", "A", "F", "W2"} << QStringList{"1|B|FAP|1"};
    // The first question cannot be stopped at; its seconds run on from its showing.
    QTest::newRow("stop at the first question does nothing") << QStringList{"S", "W2"}
                                                            << QStringList{"1|B|-|3"};
    QTest::newRow("a question left by a new game is not recorded")
        << QStringList{"R", "N"} << QStringList{"1|A|-|1"};
    QTest::newRow("closing the program keeps the answers given")
        << QStringList{"R", "R", "X"} << QStringList{"1|A|-|1", "2|A|-|2"};
    // The host turns the twelfth click away: level 12 is still one line.
    QStringList whole, wholeLines;
    for (int level = 1; level <= 15; ++level) {
        whole << QStringLiteral("R");
        wholeLines << QStringLiteral("%1|A|-|%1").arg(level);
    }
    QTest::newRow("fifteen right") << whole << wholeLines;
}

void TestGameAnswers::gameLeavesOneLinePerQuestion()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, lines);

    GameFixture game;
    qint64 now = 1000000;
    game.engine->setClock([&now] { return now; });
    game.display.phoneScript = [](PhoneCall &call) { call.hangUp(); };
    QVERIFY(game.start(Student));
    int remarks = 0;
    for (const QString &step : steps) {
        const int level = game.engine ? game.state().level : 0;
        if (step == QLatin1String("F")) {
            game.engine->takeFiftyFifty();
        } else if (step == QLatin1String("A")) {
            game.engine->askTheAudience();
        } else if (step == QLatin1String("P")) {
            game.engine->phoneAFriend();
        } else if (step == QLatin1String("N")) {
            game.engine->newGame(); // no name typed: the start is cancelled
        } else if (step == QLatin1String("X")) {
            game.engine.reset(); // the program closes
            break;
        } else {
            now += level * 1000 + 500;
            if (step == QLatin1String("R")) {
                game.display.calls.clear();
                game.answerRight();
                for (const QString &call : game.display.calls)
                    remarks += call.startsWith(QStringLiteral("message "))
                        && call.endsWith(HostRemark(level));
            } else if (step == QLatin1String("S")) {
                game.engine->stopAndKeep();
            } else {
                const int button = ButtonShowing(
                    *game.engine, QStringLiteral("Мимо %1-1-%2").arg(level).arg(step.mid(1)));
                QVERIFY(button != 0);
                game.engine->answer(button);
            }
        }
    }

    QStringList expected;
    for (const QString &line : lines) {
        const int bar = line.indexOf(QLatin1Char('|'));
        expected << ExpectedLine(line.left(bar).toInt(), line.mid(bar + 1));
    }
    QCOMPARE(LogLines(game.folder), expected);
    if (steps.size() == 15)
        QVERIFY(remarks > 0); // the whole game did meet the host's interjection
}

void TestGameAnswers::letterNamesTheAnswerInTheFileNotTheButton_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("answer"); // the answer's place in the file, 1 the right one
    QTest::addColumn<QString>("letter");
    for (quint32 seed : {1u, 2u, 5u}) {
        for (int answer = 1; answer <= 4; ++answer)
            QTest::addRow("seed %u, answer %d", seed, answer)
                << seed << answer << QString(QLatin1Char(char('A' + answer - 1)));
    }
}

void TestGameAnswers::letterNamesTheAnswerInTheFileNotTheButton()
{
    QFETCH(quint32, seed);
    QFETCH(int, answer);
    QFETCH(QString, letter);

    GameFixture game(QuestionRows(1), seed);
    qint64 now = 0;
    game.engine->setClock([&now] { return now; });
    QVERIFY(game.start(Student));
    const int button = ButtonShowing(
        *game.engine, answer == 1 ? QStringLiteral("Верно 1-1") : QStringLiteral("Мимо 1-1-%1").arg(answer));
    QVERIFY(button != 0);
    game.engine->answer(button);
    QCOMPARE(ReadAnswerLog(QString(), game.folder).answers.size(), answer == 1 ? 0 : 1);
    game.engine->newGame(); // a right answer plays on: its answer is written when the game is left

    const AnswerLog log = ReadAnswerLog(QString(), game.folder);
    QCOMPARE(log.answers.size(), 1);
    QCOMPARE(QString(QLatin1Char(char('A' + int(log.answers[0].choice)))), letter);
    QCOMPARE(log.answers[0].right(), answer == 1);
}

void TestGameAnswers::unrecordedAnswersLeaveTheGameAndGradeAlone()
{
    GameFixture game;
    // A folder in place of the log makes every answer fail to be written.
    QVERIFY(QDir(game.folder).mkdir(AnswerLogFileName()));
    QVERIFY(game.start(Student));
    // The game's five answers (four right ones and the stop) go to the log in one write.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                           "the game's answers were not recorded: Unable to write to .*vorbal.ans")));
    game.reach(5);
    game.display.calls.clear();
    game.engine->stopAndKeep();

    // Played to its end, the grade of level 5 recorded, the failure told once.
    const QStringList errors = game.display.only({QStringLiteral("error")});
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors[0].startsWith(QStringLiteral("error Ответы этой игры записаны не все"))
                 && errors[0].contains(QStringLiteral("vorbal.ans")),
             qPrintable(errors[0]));
    QVERIFY(game.display.calls.contains(QStringLiteral("board Оценка: ") + GradeText(5)));
    const QVector<ResultRecord> results = game.store->lessonResults(GameFixture::lesson());
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].count, QStringLiteral("4"));
    QCOMPARE(results[0].grade, GradeText(5));

    // The next game starts without the last one's failure to tell.
    QVERIFY(QDir(game.folder).rmdir(AnswerLogFileName()));
    game.display.calls.clear();
    QVERIFY(game.start(QStringLiteral("Иванов")));
    game.answerWrong();
    QCOMPARE(game.display.only({QStringLiteral("error")}), QStringList());
    QCOMPARE(LogLines(game.folder).size(), 1);
}

QTEST_GUILESS_MAIN(TestGameAnswers)
#include "test_game_answers.moc"
