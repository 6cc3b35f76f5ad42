// Drawing and showing a question: the per-level cursors, the answer shuffle, the level bands,
// the prize board, the ladder texts and the explanation address.

#include "explanationaddress.h"
#include "gamefixture.h"
#include "gametexts.h"
#include "settings.h"

#include <QMap>
#include <algorithm>
#include <QSet>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Encodes the rows with QuestionFileBytes and parses the result back as a question file.
GameQuestionFile FileOf(const QVector<QuestionRow> &rows)
{
    return GameQuestionFile(QuestionFileBytes(rows));
}

// Keeps only the rows of one level from QuestionRows(count); the tests below treat the result as
// count records of that level.
QVector<QuestionRow> LevelRows(int level, int count)
{
    QVector<QuestionRow> rows;
    for (const QuestionRow &row : QuestionRows(count)) {
        if (row.level == level)
            rows.append(row);
    }
    return rows;
}

} // namespace

// Cursors persist in the settings under KvizorSection, keyed by the level number, and init clears
// them so that no test sees another test's cursors.
class TestGameDrawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }

    void loadFaqFollowsStoredCursor_data();
    void loadFaqFollowsStoredCursor();
    void loadFaqStartsAtRandomAmongFirst25();
    void cursorsWrittenAtTheGameEndAndOnClose();
    void answerOrdersAreUniform();
    void captionsFollowAnswerOrder();
    void levelBands_data();
    void levelBands();
    void showPrizeBoard_data();
    void showPrizeBoard();
    void ladderLineTexts();
    void explanationAddress_data();
    void explanationAddress();
    void explanationOpensOnlyWhenPresent();
};

// A stored cursor inside 0..records-1 is drawn as it is and advanced by one; a cursor at or past
// the end, or below zero, starts over at record 0 and leaves 1 stored.
void TestGameDrawing::loadFaqFollowsStoredCursor_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("drawn"); // 0-based index of the record drawn
    QTest::addColumn<int>("next");  // the cursor stored afterwards

    // Storing 3 with four records draws the last record and leaves 4, which the next draw treats
    // as past the end.
    QTest::newRow("fourth of four") << 4 << 3 << 3 << 4;
    QTest::newRow("past the last starts over") << 4 << 4 << 0 << 1;
    QTest::newRow("stored 999") << 3 << 999 << 0 << 1;
    QTest::newRow("negative") << 3 << -2 << 0 << 1;
    QTest::newRow("first") << 2 << 0 << 0 << 1;
}

void TestGameDrawing::loadFaqFollowsStoredCursor()
{
    QFETCH(int, records);
    QFETCH(int, stored);
    QFETCH(int, drawn);
    QFETCH(int, next);

    // Records of level 7 between other levels, so that the section rule matters.
    QVector<QuestionRow> rows = LevelRows(6, 2) + LevelRows(7, records) + LevelRows(8, 2);
    SettingWriteNumber(KvizorSection(), QStringLiteral("7"), stored);
    // The fixed seed keeps any random choice repeatable; the rows here all expect a draw that
    // follows from the stored cursor alone.
    std::mt19937 random(1);
    QuestionCursors cursors;
    // The record text begins with the question and its correct answer, separated by '|', and each
    // names its level and 1-based record number, so drawn + 1 picks the expected record.
    const QString record = LoadFaq(FileOf(rows), 7, random, cursors);
    QVERIFY2(record.startsWith(QStringLiteral("Вопрос 7-%1|Верно 7-%1|").arg(drawn + 1)),
             qPrintable(record));
    // The cursor moves in memory first; only save writes it to the settings, which the next line
    // reads back.
    QCOMPARE(cursors.read(7, -1), next);
    cursors.save();
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("7"), -1), next);
}

// A level drawn for the first time starts at a random record among the first 25; with three
// records the draws 3..24 fall on the first record.
void TestGameDrawing::loadFaqStartsAtRandomAmongFirst25()
{
    const GameQuestionFile questions = FileOf(LevelRows(4, 3));
    int drawn[3] = {0, 0, 0};
    const int runs = 500;
    for (int seed = 0; seed < runs; ++seed) {
        // Clearing the settings before each seed leaves level 4 with no stored cursor, so every
        // run is a first draw.
        ClearGameSettings();
        std::mt19937 random(seed);
        QuestionCursors cursors;
        const QString record = LoadFaq(questions, 4, random, cursors);
        // Parses the record number from the first field, for example "Вопрос 4-2" gives index 1.
        const int index = record.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('-'), 1).toInt() - 1;
        QVERIFY(index >= 0 && index <= 2);
        ++drawn[index];
        cursors.save();
        // After a draw, the stored cursor always points just past the drawn record.
        QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("4"), -1), index + 1);
    }
    // Expected 20 each for the second and third record (1 in 25), 460 for the first.
    QVERIFY2(drawn[1] >= 8 && drawn[1] <= 36, qPrintable(QString::number(drawn[1])));
    // The bounds 8..36 lie around the expected 20, that is 500 runs at 1 in 25.
    QVERIFY2(drawn[2] >= 8 && drawn[2] <= 36, qPrintable(QString::number(drawn[2])));
    // The bound of 420 leaves 40 of slack below the expected 460.
    QVERIFY(drawn[0] >= 420);
}

// A draw moves its level's cursor in memory; the game's end writes the moved ones, a next game
// of the same program draws on from them, and the program's close writes what a game left.
void TestGameDrawing::cursorsWrittenAtTheGameEndAndOnClose()
{
    // Returns -1 when the level has no stored cursor.
    const auto stored = [](int level) {
        return SettingReadNumber(KvizorSection(), QString::number(level), -1);
    };
    GameFixture game(QuestionRows(3));
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.answerRight();
    // A right answer moves the cursors only in memory; nothing is written until the game ends.
    QCOMPARE(stored(1), -1);
    QCOMPARE(stored(2), -1);
    // The wrong answer ends the game, which writes the cursors of the levels drawn so far, levels
    // 1 and 2.
    game.answerWrong();
    const int first = stored(1);
    QVERIFY2(first >= 1 && first <= 3, qPrintable(QString::number(first)));
    QVERIFY(stored(2) >= 1 && stored(2) <= 3);
    QCOMPARE(stored(3), -1); // never drawn

    QVERIFY(game.start(QStringLiteral("Иванов")));
    // For example, first = 3 gives next = 1, and first = 1 gives next = 2.
    const int next = first % 3 + 1; // past the last record starts over
    QCOMPARE(game.state().question, QStringLiteral("Вопрос 1-%1").arg(next));
    // The new game's draw moved level 1's cursor only in memory, so the stored value is still the
    // old one.
    QCOMPARE(stored(1), first);
    // Destroying the engine takes the place of closing the program and writes the cursor the
    // unfinished game left.
    game.engine.reset(); // the program closes in the middle of the game
    QCOMPARE(stored(1), next);
}

void TestGameDrawing::answerOrdersAreUniform()
{
    // A fixed seed keeps the counts reproducible, so the statistical bounds give a stable result.
    std::mt19937 random(20240917);
    QMap<QString, int> orders;
    int correctOn[4] = {0, 0, 0, 0};
    const int draws = 24000;
    for (int i = 0; i < draws; ++i) {
        const QString order = DrawAnswerOrder(random);
        ++orders[order];
        // The digit '1' marks the correct answer, so its index in the order string is the correct
        // button, counted from 0.
        ++correctOn[order.indexOf(QLatin1Char('1'))];
    }
    // 24 orders, 1000 expected each (standard deviation about 31).
    QCOMPARE(orders.size(), 24);
    for (auto it = orders.cbegin(); it != orders.cend(); ++it) {
        QVERIFY2(QRegularExpression(QStringLiteral("^[1-4]{4}$")).match(it.key()).hasMatch(),
                 qPrintable(it.key()));
        // The bounds of ±120 lie about 3.9 standard deviations from 1000.
        QVERIFY2(it.value() > 880 && it.value() < 1120, qPrintable(it.key()));
    }
    // 6000 expected on each button (standard deviation 67).
    for (int k = 0; k < 4; ++k)
        QVERIFY2(correctOn[k] > 5750 && correctOn[k] < 6250, qPrintable(QString::number(correctOn[k])));
}

void TestGameDrawing::captionsFollowAnswerOrder()
{
    GameFixture game(QuestionRows(1), 99);
    QVERIFY(game.start(QStringLiteral("Петров")));
    const QString prefixes[4] = {"A. ", "B. ", "C. ", "D. "};
    // The record's answers as the file holds them, the correct one first.
    const QString fileAnswers[4] = {"Верно 1-1", "Мимо 1-1-2", "Мимо 1-1-3", "Мимо 1-1-4"};
    QSet<int> correctButtons;
    for (int i = 0; i < 40; ++i) {
        game.display.calls.clear();
        // Asking level 1 again redraws the answer order each time.
        game.askQuestion(1);
        const QString order = game.judge().answerOrder();
        QString sorted = order;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, QStringLiteral("1234"));
        for (int k = 0; k < 4; ++k) {
            // Order digit k names which answer from the file goes on button k: for example, order
            // "3142" puts "Мимо 1-1-3" on A and the correct answer on B.
            const int answer = order.at(k).unicode() - '0';
            const QString caption = prefixes[k] + fileAnswers[answer - 1];
            QCOMPARE(game.engine->captions().at(k), caption);
            QVERIFY(game.display.calls.contains(QStringLiteral("caption %1 %2").arg(k + 1).arg(caption)));
        }
        // rightButton is 1-based, hence the +1 on the 0-based index of '1'.
        QCOMPARE(game.rightButton(), order.indexOf(QLatin1Char('1')) + 1);
        correctButtons.insert(game.rightButton());
    }
    // Forty draws must put the correct answer on all four buttons at least once.
    QCOMPARE(correctButtons.size(), 4);
}

// Levels 1–5 play fon1 with a period of 13, levels 6–10 play fon2 with 16, and levels 11–15 play
// fon3 with 7; each band is tested at both of its edges.
void TestGameDrawing::levelBands_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("cue");
    QTest::addColumn<int>("period");
    QTest::newRow("1") << 1 << "fon1" << 13;
    QTest::newRow("5") << 5 << "fon1" << 13;
    QTest::newRow("6") << 6 << "fon2" << 16;
    QTest::newRow("10") << 10 << "fon2" << 16;
    QTest::newRow("11") << 11 << "fon3" << 7;
    QTest::newRow("15") << 15 << "fon3" << 7;
}

void TestGameDrawing::levelBands()
{
    QFETCH(int, level);
    QFETCH(QString, cue);
    QFETCH(int, period);

    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    game.askQuestion(level);
    QCOMPARE(game.state().backgroundCue, cue);
    QCOMPARE(game.state().tickPeriod, period);
    // Each new question resets the tick count to zero.
    QCOMPARE(game.state().tickCount, 0);
    // The background cue plays asynchronously, and it is the only cue the question plays.
    QCOMPARE(game.display.only({QStringLiteral("cue")}), QStringList{QStringLiteral("cue %1 async").arg(cue)});
    QCOMPARE(game.display.only({QStringLiteral("question")}),
             QStringList{QStringLiteral("question Вопрос %1-1").arg(level)});
}

// Showing hides the question and shows the board, while hiding does the reverse; the board call
// carries the level's prize and always ends with a repaint.
void TestGameDrawing::showPrizeBoard_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("7 shown") << 7 << true
                             << QStringList{"board * 4000 *", "hide Question", "show Board", "repaint"};
    QTest::newRow("15 shown") << 15 << true
                              << QStringList{"board * 1000000 *", "hide Question", "show Board", "repaint"};
    QTest::newRow("1 hidden") << 1 << false
                              << QStringList{"board * 100 *", "hide Board", "show Question", "repaint"};
}

void TestGameDrawing::showPrizeBoard()
{
    QFETCH(int, level);
    QFETCH(bool, show);
    QFETCH(QStringList, calls);
    GameFixture game;
    // The fixture is never started, so the calls recorded are exactly those of showPrizeBoard.
    game.engine->showPrizeBoard(level, show);
    QCOMPARE(game.display.calls, calls);
}

void TestGameDrawing::ladderLineTexts()
{
    // The level is right-aligned in three characters and the prize in nine, with dots as thousand
    // separators; levels 5, 10 and 15 carry a trailing number.
    QCOMPARE(LadderLineText(15), QStringLiteral(" 15 - 1.000.000 - 5"));
    QCOMPARE(LadderLineText(10), QStringLiteral(" 10 -    32.000 - 4"));
    QCOMPARE(LadderLineText(5), QStringLiteral("  5 -     1.000 - 3"));
    QCOMPARE(LadderLineText(1), QStringLiteral("  1 -       100"));
    for (int level = 1; level <= 15; ++level) {
        const QString line = LadderLineText(level);
        // Index 4 is always the '-' marker, because the level takes three characters and a space.
        QCOMPARE(line.at(4), QLatin1Char('-')); // the marker
        // For level 10, mid(5) gives "    32.000 - 4", dropping the dots gives "    32000 - 4",
        // and the part before '-' trims to 32000.
        QCOMPARE(line.mid(5).remove(QLatin1Char('.')).section(QLatin1Char('-'), 0, 0).trimmed().toInt(),
                 PrizeLadder(level));
    }
}

// Text with a scheme-like prefix and no blank before the colon stays a URL; drive-letter and
// absolute paths become local files; everything else resolves against the folder, including a
// colon after a blank or in first place.
void TestGameDrawing::explanationAddress_data()
{
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QUrl>("address");
    const QString folder = QStringLiteral("/opt/kvizor/");
    QTest::newRow("http") << "http://example.org/a.htm" << QUrl("http://example.org/a.htm");
    QTest::newRow("https") << "https://example.org/a.htm" << QUrl("https://example.org/a.htm");
    QTest::newRow("file") << "file:///srv/docs/a.htm" << QUrl("file:///srv/docs/a.htm");
    QTest::newRow("drive") << "C:/docs/a.htm" << QUrl::fromLocalFile("C:/docs/a.htm");
    QTest::newRow("absolute") << "/srv/docs/a.htm" << QUrl::fromLocalFile("/srv/docs/a.htm");
    QTest::newRow("bare name") << "a.htm" << QUrl::fromLocalFile(folder + "a.htm");
    QTest::newRow("subfolder") << "docs/a.htm" << QUrl::fromLocalFile(folder + "docs/a.htm");
    // A word like "see" before the colon counts as a scheme even though it is not a web or file
    // scheme.
    QTest::newRow("scheme-like word") << "see:a.htm" << QUrl("see:a.htm");
    QTest::newRow("colon after a blank") << "my doc: a.htm" << QUrl::fromLocalFile(folder + "my doc: a.htm");
    QTest::newRow("colon first") << ":a.htm" << QUrl::fromLocalFile(folder + ":a.htm");
}

void TestGameDrawing::explanationAddress()
{
    QFETCH(QString, explanation);
    QFETCH(QUrl, address);
    QCOMPARE(ExplanationAddress(QStringLiteral("/opt/kvizor/"), explanation), address);
}

void TestGameDrawing::explanationOpensOnlyWhenPresent()
{
    QVector<QuestionRow> rows = QuestionRows(1);
    // A5 holds the explanation, and only the level 1 record gets one.
    rows[0].A5 = QStringLiteral("demo.htm"); // level 1 only
    GameFixture game(rows);
    QVERIFY(game.start(QStringLiteral("Петров")));
    // Starting shows the level 1 question, whose bare file name opens resolved against the game
    // folder.
    QCOMPARE(game.display.only({QStringLiteral("explain"), QStringLiteral("collapse")}),
             QStringList{QStringLiteral("explain ") + QUrl::fromLocalFile(game.folder + "demo.htm").toString()});
    game.display.calls.clear();
    game.answerRight();
    // The answer collapses the browser; the next question has no explanation and opens nothing.
    QCOMPARE(game.display.only({QStringLiteral("explain"), QStringLiteral("collapse")}),
             QStringList{QStringLiteral("collapse")});
}

QTEST_GUILESS_MAIN(TestGameDrawing)
#include "test_game_drawing.moc"
