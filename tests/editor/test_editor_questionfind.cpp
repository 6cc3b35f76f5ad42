// Finding questions as the teacher types: which rows a text finds, in which column, within one
// level, and what a changed row does to the prepared texts.
#include "questionfind.h"

#include <QTest>

namespace {

// Four records in level order; row 2 holds "ё" and upper case, row 3 a match only in an answer
// and one only in the explanation file.
QVector<QuestionRow> Rows()
{
    return {
        {1, QStringLiteral("Столица Франции?"), QStringLiteral("Париж"), QStringLiteral("Рим"),
         QStringLiteral("Мадрид"), QStringLiteral("Берлин"), QString()},
        {1, QStringLiteral("Столица Италии?"), QStringLiteral("Рим"), QStringLiteral("Париж"),
         QStringLiteral("Вена"), QStringLiteral("Прага"), QString()},
        {2, QStringLiteral("Кто колючий: ЁЖ или уж?"), QStringLiteral("Ёж"), QStringLiteral("Уж"),
         QStringLiteral("Оба"), QStringLiteral("Никто"), QString()},
        {5, QStringLiteral("Какой газ легче воздуха?"), QStringLiteral("Водород"),
         QStringLiteral("Азот"), QStringLiteral("Углекислый газ"), QStringLiteral("Хлор"),
         QStringLiteral("C:\\Пояснения\\Водород.htm")},
    };
}

} // namespace

class TestEditorQuestionFind : public QObject
{
    Q_OBJECT
private slots:
    void matches_data();
    void matches();
    void changedRowIsFoundByItsNewText();
};

void TestEditorQuestionFind::matches_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("level");
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QVector<int>>("columns"); // the match column of each row found

    using V = QVector<int>;
    QTest::newRow("letter case does not matter") << "СТОЛИЦА франции" << -1 << V{0} << V{1};
    QTest::newRow("е finds ё, and upper case Ё") << "еж" << -1 << V{2} << V{1};
    QTest::newRow("ё finds е as well") << "ёж" << -1 << V{2} << V{1};
    QTest::newRow("a match in an answer only") << "мадрид" << -1 << V{0} << V{4};
    QTest::newRow("the first text that holds it names the column") << "водород" << -1 << V{3} << V{2};
    QTest::newRow("a match in the explanation file only") << "пояснения" << -1 << V{3} << V{6};
    QTest::newRow("more than one, in level order") << "париж" << -1 << V{0, 1} << V{2, 3};
    QTest::newRow("none") << "Лондон" << -1 << V{} << V{};
    QTest::newRow("no match across the end of one text and the start of the next")
        << "франции?париж" << -1 << V{} << V{};
    QTest::newRow("an empty text finds nothing") << "" << -1 << V{} << V{};
    QTest::newRow("within one level") << "столица" << 1 << V{0, 1} << V{1, 1};
    QTest::newRow("another level hides the rest") << "рим" << 5 << V{} << V{};
    QTest::newRow("a level's rows only") << "газ" << 5 << V{3} << V{1};
}

void TestEditorQuestionFind::matches()
{
    QFETCH(QString, needle);
    QFETCH(int, level);
    QFETCH(QVector<int>, rows);
    QFETCH(QVector<int>, columns);

    QuestionFindIndex index;
    index.reset(Rows());
    QCOMPARE(index.matches(needle, level), rows);
    QVector<int> found;
    for (int row : rows)
        found << index.matchColumn(row, needle);
    QCOMPARE(found, columns);
}

void TestEditorQuestionFind::changedRowIsFoundByItsNewText()
{
    QVector<QuestionRow> rows = Rows();
    QuestionFindIndex index;
    index.reset(rows);
    rows[1].A4 = QStringLiteral("Лондон");
    index.update(1, rows[1]);
    QCOMPARE(index.matches(QStringLiteral("прага")), QVector<int>());
    QCOMPARE(index.matches(QStringLiteral("лондон")), QVector<int>{1});
    QCOMPARE(index.matchColumn(1, QStringLiteral("лондон")), 5);
    // A row appended past the end (a record being added) is found as well.
    index.update(4, {0, QStringLiteral("Новый вопрос"), {}, {}, {}, {}, {}});
    QCOMPARE(index.rowCount(), 5);
    QCOMPARE(index.matches(QStringLiteral("новый")), QVector<int>{4});
    QVERIFY(index.isOfLevel(4, 0));
    QVERIFY(!index.isOfLevel(4, 1));
    // A character the table cannot hold, typed into a record not yet posted: the rest of the
    // record is still found, the character itself (or a "?" in its place) is not.
    index.update(2, {2, QStringLiteral("Снег ☃ идёт?"), {}, {}, {}, {}, {}});
    QCOMPARE(index.matches(QStringLiteral("снег")), QVector<int>{2});
    QCOMPARE(index.matches(QStringLiteral("идет")), QVector<int>{2});
    QCOMPARE(index.matches(QStringLiteral("☃")), QVector<int>());
    QCOMPARE(index.matches(QStringLiteral("г ? и")), QVector<int>());
}

QTEST_GUILESS_MAIN(TestEditorQuestionFind)
#include "test_editor_questionfind.moc"
