/*
 * Tests that CheckBase reports the expected findings for a question base. Each data row starts
 * from the sound fifteen-level base of CleanBase and applies one Change lambda to it. The row then
 * runs CheckBase with the temporary folder as the program folder. It compares the findings,
 * flattened by Lines into "level/row: text" strings, with the expected list in order. initTestCase
 * must run first, because it creates the empty "есть.htm" that the explanations row expects to be
 * found.
 */
#include "basecheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// One sound question for each of the levels 1..15, in level order: row k holds level k + 1.
QVector<QuestionRow> CleanBase()
{
    // Every question differs by its level number, so the clean base has no repeats and any
    // duplicate finding comes only from a row's change.
    QVector<QuestionRow> rows;
    // Fields go level, question, the right answer, three wrong ones, then an empty explanation;
    // the explanations row fills that last field as A5.
    for (int level = 1; level <= 15; ++level)
        rows.append({level, QStringLiteral("Вопрос уровня %1?").arg(level), QStringLiteral("Верно"),
                     QStringLiteral("Неверно 1"), QStringLiteral("Неверно 2"), QStringLiteral("Неверно 3"),
                     QString()});
    return rows;
}

// Findings as "level/row: text" lines, to compare whole lists at once.
QStringList Lines(const QVector<BaseFinding> &findings)
{
    QStringList out;
    // A row of -1 marks a finding about a whole level rather than one record, as the empty-levels
    // row expects.
    for (const BaseFinding &f : findings)
        out << QStringLiteral("%1/%2: %3").arg(f.level).arg(f.row).arg(f.text);
    return out;
}

using Change = std::function<void(QVector<QuestionRow> &)>;

} // namespace

// Lets the std::function type be stored as a test-data column and read back by QFETCH.
Q_DECLARE_METATYPE(Change)

class TestEditorBaseCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void findings_data();
    void findings();

private:
    // QTemporaryDir removes the folder and the file in it when the test object is destroyed.
    QTemporaryDir m_folder; // the program folder, holding the explanation "есть.htm"
};

void TestEditorBaseCheck::initTestCase()
{
    QVERIFY(m_folder.isValid());
    QFile f(m_folder.filePath(QStringLiteral("есть.htm")));
    // Opening for writing creates the file empty; only its existence matters, and it is closed
    // when f leaves scope.
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TestEditorBaseCheck::findings_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("expected");

    // The unchanged base must give no findings, which every other row relies on as its baseline.
    QTest::newRow("clean base") << Change([](auto &) {}) << QStringList();
    // The prepended level-0 record gets emptiness findings at row 0 but no out-of-range finding,
    // and the shifted rows after it stay silent.
    QTest::newRow("level 0 is never asked, so may be anything")
        << Change([](auto &r) { r.prepend({0, QString(), QString(), QString(), QString(), QString(), QString()}); })
        << QStringList{"0/0: Пустой вопрос", "0/0: Пустой ответ A", "0/0: Пустой ответ B",
                       "0/0: Пустой ответ C", "0/0: Пустой ответ D"};
    // Index 6 is removed first while indices still equal levels minus one; removing 0 first would
    // shift level 8 into index 6. Afterwards r[0] holds level 2, hence "2/0".
    QTest::newRow("empty levels, listed before the records")
        << Change([](auto &r) { r.remove(6); r.remove(0); r[0].QQ.clear(); })
        << QStringList{"1/-1: На уровне 1 нет ни одного вопроса: игра не примет такой файл",
                       "7/-1: На уровне 7 нет ни одного вопроса: игра не примет такой файл",
                       "2/0: Пустой вопрос"};
    QTest::newRow("level outside 0..15")
        << Change([](auto &r) {
               // The copy of the level-15 record lands at row 15, so its finding reads "16/15".
               r.append(r.last());
               r.last().level = 16;
               r.last().QQ = QStringLiteral("Вопрос уровня 16?"); // not a repeat of level 15's
           })
        << QStringList{"16/15: Уровень 16 вне пределов 0-15: игра этот вопрос не задаст"};
    // Whitespace-only answers count as empty, and two blank answers are not reported as matching
    // each other.
    QTest::newRow("blank answer counts as empty, and is not a repeat of another")
        << Change([](auto &r) { r[2].A3 = QStringLiteral("   "); r[2].A4 = QStringLiteral(" "); })
        << QStringList{"3/2: Пустой ответ C", "3/2: Пустой ответ D"};
    // Case, surrounding blanks and doubled inner blanks are ignored when comparing answers, so
    // each pair is reported once on its record.
    QTest::newRow("answers that read the same on the buttons")
        << Change([](auto &r) {
               r[4].A1 = QStringLiteral("Москва");
               r[4].A4 = QStringLiteral(" МОСКВА ");
               r[5].A2 = QStringLiteral("Новый  Уренгой");
               r[5].A3 = QStringLiteral("новый уренгой");
           })
        << QStringList{"5/4: Ответы A и D совпадают", "6/5: Ответы B и C совпадают"};
    // Comparison is of whole texts, so one being the start of the other is not a match.
    QTest::newRow("answers one letter apart are different")
        << Change([](auto &r) { r[0].A1 = QStringLiteral("Рим"); r[0].A2 = QStringLiteral("Рига"); })
        << QStringList();
    // A plain name is looked for in the folder given to CheckBase, a web address is skipped, and
    // other paths are reported by the text as written.
    QTest::newRow("explanations")
        << Change([](auto &r) {
               r[0].A5 = QStringLiteral("есть.htm");         // in the program folder
               r[1].A5 = QStringLiteral("нет.htm");
               r[2].A5 = QStringLiteral("https://example.org/x.htm"); // not checked
               r[3].A5 = QStringLiteral("/nowhere/нет.htm");
               r[4].A5 = QStringLiteral("C:\\Уроки\\нет.htm");    // the game takes it unchanged
           })
        << QStringList{"2/1: Нет файла пояснений: нет.htm", "4/3: Нет файла пояснений: /nowhere/нет.htm",
                       "5/4: Нет файла пояснений: C:\\Уроки\\нет.htm"};
    // Record numbers in the message count from 1, so row 1 is "записи 2"; case, extra blanks and ё
    // against е are ignored.
    QTest::newRow("a question twice, told apart only by case, blanks and ё: both copies named")
        << Change([](auto &r) {
               r[1].QQ = QStringLiteral("Где растёт ёлка?");
               r[9].QQ = QStringLiteral("  где  РАСТЕТ елка ? ");
           })
        << QStringList{"2/1: Тот же вопрос стоит в записи 10 (уровень 10)",
                       "10/9: Тот же вопрос стоит в записи 2 (уровень 2)"};
    // With three copies, the plural form lists the other two in record order; the upper-cased copy
    // still matches.
    QTest::newRow("a question three times, each copy names the other two")
        << Change([](auto &r) { r[3].QQ = r[0].QQ; r[14].QQ = r[0].QQ.toUpper(); })
        << QStringList{"1/0: Тот же вопрос стоит в записях 4 (уровень 4), 15 (уровень 15)",
                       "4/3: Тот же вопрос стоит в записях 1 (уровень 1), 15 (уровень 15)",
                       "15/14: Тот же вопрос стоит в записях 1 (уровень 1), 4 (уровень 4)"};
    QTest::newRow("questions one word apart are different")
        << Change([](auto &r) {
               r[0].QQ = QStringLiteral("Столица Франции?");
               r[1].QQ = QStringLiteral("Столица Италии?");
           })
        << QStringList();
    // Whether questions and answers fit is checked against the game's own window, in the game's
    // window tests (test_gameui_questionfit).
}

void TestEditorBaseCheck::findings()
{
    // Each row gets a fresh CleanBase, so no change carries over into the next row.
    QFETCH(Change, change);
    QFETCH(QStringList, expected);
    QVector<QuestionRow> rows = CleanBase();
    change(rows);
    // The trailing slash is part of the folder argument, against which "есть.htm" is resolved.
    QCOMPARE(Lines(CheckBase(rows, m_folder.path() + QLatin1Char('/'))), expected);
}

QTEST_GUILESS_MAIN(TestEditorBaseCheck)
#include "test_editor_basecheck.moc"
