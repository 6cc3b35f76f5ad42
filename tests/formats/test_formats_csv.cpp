// CSV banks: separators, encodings, quoting, the writer's layout and the round trip.

#include "bankcheck.h"
#include "cp1251.h"
#include "csvtext.h"
#include "testsupport.h"

#include <QTest>

class TestFormatsCsv : public QObject
{
    Q_OBJECT
private slots:
    void readsBanks_data();
    void readsBanks();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void writesSpreadsheetLayout();
    void roundTripKeepsRows();
    void guardRoundTrips_data();
    void guardRoundTrips();
};

// Columns are the bytes to read, the items as DescribeItems prints them, and the finding patterns.
void TestFormatsCsv::readsBanks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("findings");

    const QByteArray header = QStringLiteral("Уровень;Вопрос;Ответ;Н1;Н2;Н3;Файл\r\n").toUtf8();
    QTest::newRow("semicolon, BOM, header") << "\xEF\xBB\xBF" + header + "1;Q;a;b;c;d;x.htm\r\n"
        << QStringList{"1:2 Q|a|b|c|d|x.htm"} << QStringList{"N1"};
    // Commas in the texts do not make "," the separator.
    QTest::newRow("commas inside") << QByteArray("2;Who, where?;a, b;c;d;e\n3;Q;a;b;c;d,e\n")
        << QStringList{"2:1 Who, where?|a, b|c|d|e|", "3:2 Q|a|b|c|d,e|"} << QStringList{};
    // The separator here is a comma. A quoted field keeps its semicolon, and a last row without a
    // line break is still read.
    QTest::newRow("comma, LF, no last break") << QByteArray("1,Q,a,b,c,d\n2,\"R;r\",a,b,c,d")
        << QStringList{"1:1 Q|a|b|c|d|", "2:2 R;r|a|b|c|d|"} << QStringList{};
    // Tab-separated rows ending in lone CRs, with ";" and "," kept as text inside fields.
    QTest::newRow("tab, lone CR") << QByteArray("1\tQ;q\ta,a\tb\tc\td\r2\tR\ta\tb\tc\td\r")
        << QStringList{"1:1 Q;q|a,a|b|c|d|", "2:2 R|a|b|c|d|"} << QStringList{};
    // CP1251 bytes decode to the same Cyrillic text a UTF-8 file would give.
    QTest::newRow("CP1251") << ToCp1251(QStringLiteral("5;Столица?;Москва;Рим;Осло;Бонн\r\n"))
        << QStringList{"5:1 Столица?|Москва|Рим|Осло|Бонн|"} << QStringList{};
    // A record over two lines is one sheet row; rows after it count as a spreadsheet shows them.
    QTest::newRow("quotes and breaks inside") << QByteArray(
        "1;\"Say \"\"hi\"\"\";\"two\r\nlines\";b;c;\"d\"\r\n\r\n2;Q;a;b;c;d\r\n")
        << QStringList{"1:1 Say \"hi\"|two lines|b|c|d|", "2:3 Q|a|b|c|d|"} << QStringList{"C1"};
    // A leading apostrophe is dropped only before a formula sign or another apostrophe. So "''q"
    // becomes "'q", while "'plain" keeps it.
    QTest::newRow("guard taken off") << QByteArray("1;'=A1;'-1;'@x;''q;'plain\r\n")
        << QStringList{"1:1 =A1|-1|@x|'q|'plain|"} << QStringList{};
    // A record of a hundred thousand fields keeps the columns a sheet is read to.
    QTest::newRow("fields past column BL dropped") << "1;Q;a;b;c;d" + QByteArray(100000, ';') + "x"
        << QStringList{"1:1 Q|a|b|c|d|"} << QStringList{"N1:правее столбца BL"};
    // Empty bytes give no items and no findings, not a refusal.
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{};
    // The first line is noted, and the second is skipped because its level field is not a number.
    QTest::newRow("not a bank") << QByteArray("just some words\nand more\n") << QStringList{}
        << QStringList{"N1", "S2:не число"};
}

void TestFormatsCsv::readsBanks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QFETCH(QStringList, findings);
    const BankRead read = ReadCsvBank(bytes);
    const QString mismatch = MismatchOfRead(read, items, findings);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestFormatsCsv::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // a piece of it

    QTest::newRow("quote left open") << QByteArray("1;Q;a;b;c;d\n2;\"Q;a;b;c;d\n3;Q;a;b;c;d\n")
                                     << QStringLiteral("строке 2");
    // The cell is one character past the limit, BankMaxCellChars + 1.
    QTest::newRow("cell too long") << "1;" + QByteArray(BankMaxCellChars + 1, 'x') + ";a;b;c;d"
                                   << QStringLiteral("длиннее 65536");
    // One row past BankMaxRows is refused as a whole, not read up to the limit.
    QTest::newRow("too many rows") << QByteArray("1;Q;a;b;c;d\n").repeated(BankMaxRows + 1)
                                   << QStringLiteral("больше 100000 строк");
}

void TestFormatsCsv::refusesBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString mismatch = MismatchOfRefusal(ReadCsvBank, bytes, message);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestFormatsCsv::writesSpreadsheetLayout()
{
    // One row puts each quoting and guard rule to work at once.
    const QByteArray csv = WriteCsvBank(RowsFromTexts({"3|=1+1|a;b|Say \"hi\"| x |-|doc.htm"}));
    // Expected: BOM, header, CRLF, an apostrophe before "=" and "-", quotes around the fields with
    // ";", with inner quotes doubled, and with blanks at the ends. The plain "doc.htm" stays bare.
    QCOMPARE(csv, "\xEF\xBB\xBF" + QStringLiteral(
        "Уровень;Вопрос;Правильный ответ;Неверный ответ 1;Неверный ответ 2;Неверный ответ 3;"
        "Файл пояснения\r\n3;'=1+1;\"a;b\";\"Say \"\"hi\"\"\";\" x \";'-;doc.htm\r\n").toUtf8());
}

void TestFormatsCsv::roundTripKeepsRows()
{
    // The rows hold separators, quotes, formula signs, apostrophes, blanks at the ends, an empty
    // field, a path, a link and a negative level. All of them must come back unchanged.
    const QVector<QuestionRow> rows = RowsFromTexts({
        "1|«Ёлка» — что это?|ель; сосна|\"кавычки\"|=SUM(A1)|+7|",
        "15|@home|-1|'=x|''|'plain|c:\\docs\\a b.htm",
        "0| leading and trailing |a|b|c|d|http://x.ru/?a=1;b=2",
        "-9|Q|a|b|c|d|"});
    const BankRead read = ReadCsvBank(WriteCsvBank(rows));
    QVector<QuestionRow> back;
    for (const BankItem &item : read.items)
        back << item.row;
    QCOMPARE(back, rows);
    // The writer's header is read back as note N1 and is the only finding.
    QVERIFY2(MismatchOfFindings(read, {"N1"}).isEmpty(), "only the header is noted");
}

void TestFormatsCsv::guardRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    // Every formula sign, an apostrophe alone and doubled, "'" before "=" and a letter, tab or CR
    // before "=", an apostrophe at the end, and the empty text.
    for (const char *text : {"=", "+", "-", "@", "'", "''", "'=", "'a", "\t=1", "\r=1", "a'", ""})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// Every text comes back from the field it was written as, with or without the guard.
void TestFormatsCsv::guardRoundTrips()
{
    QFETCH(QString, text);
    const QString field = CsvField(text);
    QString unquoted = field;
    // Undoes quoting the way a reader would: strip the outer quotes, then turn each doubled quote
    // into one.
    if (field.startsWith(QLatin1Char('"')))
        unquoted = field.mid(1, field.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    QCOMPARE(CsvUnguard(unquoted), text);
    // QString::contains of an empty string is true, so an empty field would fail the first test.
    // That is why the isEmpty() alternative is needed.
    QVERIFY2(!QStringLiteral("=+-@\t\r").contains(unquoted.left(1)) || unquoted.isEmpty(),
             "a field never begins as a formula");
}

// The moc include follows the main, because TestFormatsCsv is declared with Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestFormatsCsv)
#include "test_formats_csv.moc"
