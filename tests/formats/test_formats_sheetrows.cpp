// Rows of a spreadsheet to bank items: header, levels, missing cells, texts made fit.

#include "bankcheck.h"

#include <QTest>

class TestFormatsSheetRows : public QObject
{
    Q_OBJECT
private slots:
    void readsRows_data();
    void readsRows();
};

void TestFormatsSheetRows::readsRows_data()
{
    QTest::addColumn<QStringList>("sheet"); // one row a text, cells split at ";", row i+1
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("findings");

    // Row 1 is a Russian header and draws N1. Rows 3 ("") and 4 (";;") are blank and skipped
    // without a finding, yet row 5 keeps its own number. The seventh cell is the explanation file.
    QTest::newRow("header, gap, explanation") << QStringList{
        "Уровень;Вопрос;Ответ;Неверный 1;Неверный 2;Неверный 3;Файл", "3;Q;a;b;c;d;", "", ";;",
        "4;Q2;a;b;c;d;x.htm"}
        << QStringList{"3:2 Q|a|b|c|d|", "4:5 Q2|a|b|c|d|x.htm"} << QStringList{"N1"};
    // An English caption marks a header too, and two captions are enough.
    QTest::newRow("English header") << QStringList{"Level;Question", "1;Q;a;b;c;d"}
                                    << QStringList{"1:2 Q|a|b|c|d|"} << QStringList{"N1"};
    // A number in the first row is a question, not captions.
    QTest::newRow("no header") << QStringList{"1;Q;a;b;c;d", "2;R;a;b;c;d"}
                               << QStringList{"1:1 Q|a|b|c|d|", "2:2 R|a|b|c|d|"} << QStringList{};
    // Blanks are trimmed, and "3.0" and "15,00" count as whole numbers. Levels from -9 to 99 are
    // taken, 0 included.
    QTest::newRow("level as shown") << QStringList{" 3 ;Q;a;b;c;d", "3.0;Q;a;b;c;d", "15,00;Q;a;b;c;d",
                                                   "-9;Q;a;b;c;d", "99;Q;a;b;c;d", "0;Q;a;b;c;d"}
        << QStringList{"3:1 Q|a|b|c|d|", "3:2 Q|a|b|c|d|", "15:3 Q|a|b|c|d|", "-9:4 Q|a|b|c|d|",
                       "99:5 Q|a|b|c|d|", "0:6 Q|a|b|c|d|"}
        << QStringList{};
    // 3.5 is not whole, and a word or an empty cell is no level. 100 and -10 lie just outside the
    // range, and 1e400 overflows, so it counts as no number.
    QTest::newRow("bad levels") << QStringList{"3.5;Q;a;b;c;d", "Уровень;Q;a;b;c;d", ";Q;a;b;c;d",
                                               "100;Q;a;b;c;d", "-10;Q;a;b;c;d", "1e400;Q;a;b;c;d"}
        << QStringList{}
        << QStringList{"S1:не целое", "S2:не число", "S3:нет уровня", "S4:вне пределов",
                       "S5:вне пределов", "S6:не число"};
    // A blank " " counts as missing text. A row of five cells lacks F, and "1" alone is reported
    // for B, the first cell it lacks.
    QTest::newRow("missing texts") << QStringList{"1;;a;b;c;d", "1;Q;a;b; ;d", "1;Q;a;b;c", "1"}
        << QStringList{}
        << QStringList{"S1:вопроса в столбце B", "S2:столбце E", "S3:столбце F", "S4:столбце B"};
    // The line break and the tab become spaces, "|" becomes "/" and the emoji "?", all under one
    // C1 note. A cell past G is dropped with a note.
    QTest::newRow("texts made fit") << QStringList{"2;Q\nline;a|b;«b»;c\td;d😀;e", "2;Q;a;b;c;d;e;extra"}
        << QStringList{"2:1 Q line|a/b|«b»|c d|d?|e", "2:2 Q|a|b|c|d|e"}
        << QStringList{"C1", "C2:после G"};
}

void TestFormatsSheetRows::readsRows()
{
    QFETCH(QStringList, sheet);
    QFETCH(QStringList, items);
    QFETCH(QStringList, findings);
    // Numbers start at 1 as in a spreadsheet. Splitting "" gives one empty cell, so a blank line
    // is still a row.
    QVector<SheetRow> rows;
    for (int i = 0; i < sheet.size(); ++i)
        rows.append({i + 1, sheet.at(i).split(QLatin1Char(';'))});
    const BankRead read = ItemsFromSheetRows(rows);
    const QString mismatch = MismatchOfRead(read, items, findings);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

QTEST_GUILESS_MAIN(TestFormatsSheetRows)
#include "test_formats_sheetrows.moc"
