/*
 * Tests SplitOffField, which takes the first bar-separated field off the line it is given and
 * returns it. The expected values show that the returned field's first letter is upper-cased. Five
 * calls yield the question and four answers, and what is left of the line is taken unchanged as
 * the explanation. An empty line gives six empty fields.
 */
#include "fieldsplit.h"

#include <QTest>

class TestEditorFieldSplit : public QObject
{
    Q_OBJECT
private slots:
    void splitsRecordLines_data();
    void splitsRecordLines();
};

void TestEditorFieldSplit::splitsRecordLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields"); // QQ, A1..A4 and what is left as A5
    QTest::newRow("all six") << QStringLiteral("кто?|я|ты|он|мы|c:\\x.htm")
                             << QStringList{"Кто?", "Я", "Ты", "Он", "Мы", "c:\\x.htm"};
    QTest::newRow("empty explanation") << QStringLiteral("a|b|c|d|e|")
                                       << QStringList{"A", "B", "C", "D", "E", ""};
    QTest::newRow("empty fourth answer") << QStringLiteral("q|r|w1|w2||doc.htm")
                                         << QStringList{"Q", "R", "W1", "W2", "", "doc.htm"};
    // Once the separators are used up, every further field is the first letter of the rest.
    QTest::newRow("three separators") << QStringLiteral("Кто?|я|ты|он")
                                      << QStringList{"Кто?", "Я", "Ты", "О", "О", "он"};
    // Bars after the fifth stay inside the remainder, which also keeps its lower case.
    QTest::newRow("extra separators stay in A5") << QStringLiteral("q|a|b|c|d|e|f")
                                                 << QStringList{"Q", "A", "B", "C", "D", "e|f"};
    // A null line still yields five fields, all empty, plus an empty remainder.
    QTest::newRow("empty line") << QString() << QStringList{"", "", "", "", "", ""};
}

void TestEditorFieldSplit::splitsRecordLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    // SplitOffField shortens the string it is given, so a copy is worked on and its remainder
    // becomes the sixth field.
    QString workLine = line;
    QStringList got;
    for (int i = 0; i < 5; ++i)
        got << SplitOffField(workLine);
    got << workLine;
    QCOMPARE(got, fields);
}

QTEST_GUILESS_MAIN(TestEditorFieldSplit)
#include "test_editor_fieldsplit.moc"
