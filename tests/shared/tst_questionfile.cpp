/*
 * Tests the question-file format from three sides: the byte scrambling and line splitting
 * underneath, the game reader (GameQuestionFile, which gives the descrambled records of one level)
 * and the editor reader (QuestionRow lists with capitalised fields), together with the writer,
 * which must refuse any row that would not read back. Fixtures are written as plain lines;
 * FileLines scrambles the record lines, and FileBytes encodes every line to CP1251 with CR LF, so
 * both readers see the same bytes from a temporary file. Two randomised tests build small files
 * from the characters that matter to the line rules and check the readers against their invariants
 * and against PlainSectionRecords.
 */
#include "cp1251.h"
#include "qnerror.h"
#include "questionfile.h"
#include "scramble.h"
#include "testsupport.h"

#include <QtTest>

#include <random>

// Fixture lines: "R:" + a plain record stands for the scrambled record line; every other line is
// taken as it stands.
static QStringList FileLines(const QStringList &fixture)
{
    QStringList lines;
    for (const QString &line : fixture)
        lines << (line.startsWith(QLatin1String("R:")) ? ScrambleLine(line.mid(2)) : line);
    return lines;
}

static QByteArray FileBytes(const QStringList &fixture)
{
    QByteArray bytes;
    // Every line, the last one included, ends in CR LF, the same layout that writerLayout expects
    // from the writer.
    for (const QString &line : FileLines(fixture))
        bytes += ToCp1251(line) + "\r\n";
    return bytes;
}

static QString RowText(const QuestionRow &r)
{
    // Row(1, "q") gives "1:q|Да|Нет|Не знаю|Может быть|". The multi-argument arg() fills %2 to %7
    // in one pass, so a field that itself contains "%3" is not substituted again.
    return QStringLiteral("%1:%2|%3|%4|%5|%6|%7").arg(r.level).arg(r.QQ, r.A1, r.A2, r.A3, r.A4, r.A5);
}

static QStringList RowTexts(const QVector<QuestionRow> &rows)
{
    QStringList out;
    for (const QuestionRow &r : rows)
        out << RowText(r);
    return out;
}

static QuestionRow Row(int level, const QString &qq, const QString &a1 = "Да", const QString &a5 = "")
{
    QuestionRow r;
    r.level = level;
    r.QQ = qq;
    r.A1 = a1;
    r.A2 = QStringLiteral("Нет");
    r.A3 = QStringLiteral("Не знаю");
    r.A4 = QStringLiteral("Может быть");
    r.A5 = a5;
    return r;
}

class TestQuestionFile : public QObject
{
    Q_OBJECT

private slots:
    void scrambleIsItsOwnInverse();
    void splitLines_data();
    void splitLines();

    void threeSides_data();
    void threeSides();
    void editorReaderStopsAtBadSection_data();
    void editorReaderStopsAtBadSection();
    void nextField_data();
    void nextField();

    void writerLayout();
    void writerRefusesWhatWouldNotReadBack_data();
    void writerRefusesWhatWouldNotReadBack();
    void writeAndReadBackOnBothSides();
    void writeFailureKeepsTheOldFile();
    void readersSurviveAnyBytes();
    void gameReaderKeepsTheSectionRule();
};

void TestQuestionFile::scrambleIsItsOwnInverse()
{
    // Every byte value from 0 to 255, so the scramble is checked on the whole CP1251 range, NUL
    // included.
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    const QByteArray scrambled = ScrambleBytes(all);
    QCOMPARE(scrambled.size(), 256);
    // Index 'A' holds the byte 'A', so this checks the XOR with ScrambleKey at one known position.
    QCOMPARE(uchar(scrambled.at('A')), uchar('A' ^ ScrambleKey));
    QCOMPARE(ScrambleBytes(scrambled), all);
    QCOMPARE(ScrambleLine(ScrambleLine(FromCp1251(all))), FromCp1251(all));
    QCOMPARE(ScrambleLine(QString()), QString());
    // The two-argument form takes its own key: XOR with 0x20 flips the case of ASCII letters.
    QCOMPARE(ScrambleBytes("abc", 0x20), QByteArray("ABC"));
}

void TestQuestionFile::splitLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList {"a", "b"};
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << QStringList {"a", "b"};
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList {"a", "b"};
    // CR followed by CR LF is two breaks, giving one empty line; LF followed by CR is likewise two
    // breaks, not one.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList {"a", "", "b"};
    QTest::newRow("LF CR") << QByteArray("a\n\rb") << QStringList {"a", "", "b"};
    // A final break adds no empty line, and its absence loses no line.
    QTest::newRow("last line without break") << QByteArray("a\r\nb") << QStringList {"a", "b"};
    QTest::newRow("empty lines") << QByteArray("\r\n\r\na") << QStringList {"", "", "a"};
    // An explicit length keeps the embedded NUL; everything from the NUL onward, including "c" and
    // "d", is dropped.
    QTest::newRow("NUL ends the text") << QByteArray("a\r\nb\0c\r\nd", 10) << QStringList {"a", "b"};
    QTest::newRow("NUL first") << QByteArray("\0a\r\n", 4) << QStringList();
    QTest::newRow("empty") << QByteArray() << QStringList();
    QTest::newRow("CP1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2") << QStringList {"Привет"};
}

void TestQuestionFile::splitLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitFileLines(bytes), lines);
}

void TestQuestionFile::threeSides_data()
{
    // Columns: the fixture lines, the level asked of the game reader, the records the game reader
    // returns for that level, and every row the editor reads, written as RowText.
    QTest::addColumn<QStringList>("fixture");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("gameRecords");
    QTest::addColumn<QStringList>("editorRows");

    QTest::newRow("layout as written")
        << QStringList {"[1]", "R:q1|a|b|c|d|", "[3]", "R:q3|a|b|c|d|e.htm", "[End]"} << 3
        << QStringList {"q3|a|b|c|d|e.htm"} << QStringList {"1:Q1|A|B|C|D|", "3:Q3|A|B|C|D|e.htm"};
    // The game reader ignores records before the first header, while the editor gives them level
    // 0.
    QTest::newRow("records before the first section")
        << QStringList {"R:before|a|b|c|d|", "[2]", "R:q|a|b|c|d|"} << 0 << QStringList()
        << QStringList {"0:Before|A|B|C|D|", "2:Q|A|B|C|D|"};
    // The game reader reads only the first [5] section and stops at the next header; the editor
    // keeps all three rows with their own levels.
    QTest::newRow("same level in two sections")
        << QStringList {"[5]", "R:first|a|b|c|d|", "[6]", "R:six|a|b|c|d|", "[5]", "R:second|a|b|c|d|", "[End]"}
        << 5 << QStringList {"first|a|b|c|d|"}
        << QStringList {"5:First|A|B|C|D|", "6:Six|A|B|C|D|", "5:Second|A|B|C|D|"};
    QTest::newRow("lines after [End]")
        << QStringList {"[2]", "R:q|a|b|c|d|", "[End]", "R:late|a|b|c|d|"} << 2
        << QStringList {"q|a|b|c|d|"} << QStringList {"2:Q|A|B|C|D|", "2:Late|A|B|C|D|"};
    // Only the editor trims the line and parses the number, so " [4] ", "[01]" and "[ 3]" are
    // headers for the editor but not for the game reader, which gives no records.
    QTest::newRow("section line with blanks around it")
        << QStringList {" [4] ", "R:q|a|b|c|d|"} << 4 << QStringList() << QStringList {"4:Q|A|B|C|D|"};
    QTest::newRow("section with a leading zero")
        << QStringList {"[01]", "R:q|a|b|c|d|"} << 1 << QStringList() << QStringList {"1:Q|A|B|C|D|"};
    QTest::newRow("blank before the level number")
        << QStringList {"[ 3]", "R:q|a|b|c|d|"} << 3 << QStringList() << QStringList {"3:Q|A|B|C|D|"};
    QTest::newRow("two-digit level")
        << QStringList {"[15]", "R:q|a|b|c|d|"} << 15 << QStringList {"q|a|b|c|d|"}
        << QStringList {"15:Q|A|B|C|D|"};
    // The game reader returns the empty line as a record; the editor skips it.
    QTest::newRow("empty line inside a section")
        << QStringList {"[1]", "", "R:q|a|b|c|d|", "[End]"} << 1 << QStringList {"", "q|a|b|c|d|"}
        << QStringList {"1:Q|A|B|C|D|"};
    // The editor drops lines of five characters or fewer; the game reader keeps them.
    QTest::newRow("lines of five characters or fewer")
        << QStringList {"[1]", "R:|||||", "R:abc", "[End]"} << 1 << QStringList {"|||||", "abc"}
        << QStringList();
    // Such a line is skipped by the game reader without ending its section, while the editor keeps
    // it as an ordinary row.
    QTest::newRow("record that scrambles to a leading [")
        << QStringList {"[1]", "R:]q|a|b|c|d|", "R:ok|a|b|c|d|", "[End]"} << 1
        << QStringList {"ok|a|b|c|d|"} << QStringList {"1:]q|A|B|C|D|", "1:Ok|A|B|C|D|"};
    QTest::newRow("record that scrambles to a trailing ]")
        << QStringList {"[1]", "R:q|a|b|c|d|x[", "R:ok|a|b|c|d|", "[End]"} << 1
        << QStringList {"ok|a|b|c|d|"} << QStringList {"1:Q|A|B|C|D|x[", "1:Ok|A|B|C|D|"};
    // A stored line that both begins with [ and ends with ] counts as a header for the game reader
    // and ends level 1 before any record.
    QTest::newRow("record that scrambles to [...] ends the game's section")
        << QStringList {"[1]", "R:]q|a|b|c|d|x[", "R:ok|a|b|c|d|", "[End]"} << 1 << QStringList()
        << QStringList {"1:]q|A|B|C|D|x[", "1:Ok|A|B|C|D|"};
    // The editor trims the stored line, so the blank that "&" becomes is lost and the question
    // reads "Q"; the game reader keeps "&q".
    QTest::newRow("record that scrambles to a leading blank")
        << QStringList {"[1]", "R:&q|a|b|c|d|"} << 1 << QStringList {"&q|a|b|c|d|"}
        << QStringList {"1:Q|A|B|C|D|"};
    // Any bars past the fifth stay inside the editor's sixth field, here "e|f".
    QTest::newRow("more than five bars")
        << QStringList {"[1]", "R:q|a|b|c|d|e|f"} << 1 << QStringList {"q|a|b|c|d|e|f"}
        << QStringList {"1:Q|A|B|C|D|e|f"};
    QTest::newRow("fewer than five bars")
        << QStringList {"[1]", "R:question|ans"} << 1 << QStringList {"question|ans"}
        << QStringList {"1:Question|A|A|A|A|ans"};
    // The editor capitalises the question and the four answers but leaves the sixth field, a file
    // name, as written; Cyrillic letters beyond the Russian alphabet are included.
    QTest::newRow("lower case comes back capitalised in the editor only")
        << QStringList {"[1]", "R:ёлка?|да|нет|ўсё|іней|файл.htm"} << 1
        << QStringList {"ёлка?|да|нет|ўсё|іней|файл.htm"}
        << QStringList {"1:Ёлка?|Да|Нет|Ўсё|Іней|файл.htm"};
    QTest::newRow("empty explanation and empty fourth answer")
        << QStringList {"[7]", "R:q|a|b|c||"} << 7 << QStringList {"q|a|b|c||"}
        << QStringList {"7:Q|A|B|C||"};
}

void TestQuestionFile::threeSides()
{
    QFETCH(QStringList, fixture);
    QFETCH(int, level);
    QFETCH(QStringList, gameRecords);
    QFETCH(QStringList, editorRows);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.faq"));
    WriteBytes(path, FileBytes(fixture));

    const GameQuestionFile questions = ReadGameQuestions(path);
    QStringList game;
    // The game reader is asked for one level only; the editor returns every row in file order.
    for (int i = 0; i < questions.recordCount(level); ++i)
        game << questions.record(level, i);
    QCOMPARE(game, gameRecords);

    QVector<QuestionRow> rows;
    ReadQuestionFile(path, rows);
    QCOMPARE(RowTexts(rows), editorRows);
}

void TestQuestionFile::editorReaderStopsAtBadSection_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("message");
    QTest::newRow("letters") << "[ab]" << "'ab' is not a valid integer value";
    QTest::newRow("nothing between") << "[]" << "'' is not a valid integer value";
    QTest::newRow("one letter") << "[x]" << "'x' is not a valid integer value";
    // "[ 3]" is accepted in threeSides while "[5 ]" is rejected here: a blank may precede the
    // number but not follow it.
    QTest::newRow("blank after the number") << "[5 ]" << "'5 ' is not a valid integer value";
    QTest::newRow("blank alone") << "[ ]" << "' ' is not a valid integer value";
}

void TestQuestionFile::editorReaderStopsAtBadSection()
{
    QFETCH(QString, section);
    QFETCH(QString, message);
    QVector<QuestionRow> rows;
    // The bad header throws with the reported message, and the rows read before it stay in `rows`,
    // so the record after it is never read.
    QCOMPARE(QnErrorText([&] { ReadQuestionRows(FileLines({"[1]", "R:q|a|b|c|d|", section, "R:z|a|b|c|d|"}), rows); }),
             message);
    QCOMPARE(RowTexts(rows), QStringList {"1:Q|A|B|C|D|"});
}

void TestQuestionFile::nextField_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("six fields") << "q|a|b|c|d|e" << QStringList {"q", "a", "b", "c", "d", "e"};
    QTest::newRow("empty explanation") << "q|a|b|c|d|" << QStringList {"q", "a", "b", "c", "d", ""};
    QTest::newRow("more bars: sixth ends at the next") << "q|a|b|c|d|e|f"
                                                       << QStringList {"q", "a", "b", "c", "d", "e"};
    QTest::newRow("fewer bars: the rest repeats") << "q|a" << QStringList {"q", "a", "a", "a", "a", "a"};
    // Trimming and capitalisation therefore belong to the editor reader, not to NextField.
    QTest::newRow("nothing trimmed or upper-cased") << " q |a" << QStringList {" q ", "a", "a", "a", "a", "a"};
}

void TestQuestionFile::nextField()
{
    QFETCH(QString, record);
    QFETCH(QStringList, fields);
    QStringList taken;
    // NextField takes fields off `record`; once the last bar is gone, each further call gives the
    // remaining text again, which is why "q|a" yields "a" four times.
    for (int i = 0; i < 6; ++i)
        taken << NextField(record);
    QCOMPARE(taken, fields);
}

void TestQuestionFile::writerLayout()
{
    // Two level-1 rows share one header; trailing blanks of "Третий   " and "Да  " must be gone
    // from the written line, and an empty sixth field leaves a trailing bar.
    const QVector<QuestionRow> rows {Row(1, "Первый"), Row(1, "Второй", "Да", "http://x.ru/a?b"),
                                     Row(3, "Третий   ", "Да  ")};
    QByteArray expected = "[1]\r\n" + ScrambleBytes(ToCp1251("Первый|Да|Нет|Не знаю|Может быть|")) + "\r\n"
        + ScrambleBytes(ToCp1251("Второй|Да|Нет|Не знаю|Может быть|http://x.ru/a?b")) + "\r\n"
        + "[3]\r\n" + ScrambleBytes(ToCp1251("Третий|Да|Нет|Не знаю|Может быть|")) + "\r\n[End]\r\n";
    QCOMPARE(QuestionFileBytes(rows), expected);
    // With no rows the file is only the end marker.
    QCOMPARE(QuestionFileBytes({}), QByteArray("[End]\r\n"));
}

void TestQuestionFile::writerRefusesWhatWouldNotReadBack_data()
{
    QTest::addColumn<QuestionRow>("row");
    QTest::addColumn<QString>("reason");
    // Each reason is a fragment of the Russian error text. A bar in any field would shift the
    // fields on reading.
    QuestionRow bar = Row(2, "Что такое a|b?");
    QTest::newRow("bar in a field") << bar << "\"|\"";
    QuestionRow bar5 = Row(2, "Вопрос", "Да", "a|b.htm");
    QTest::newRow("bar in the explanation") << bar5 << "\"|\"";
    // These bytes would become a line break or a NUL once scrambled, splitting or cutting the
    // stored line.
    QTest::newRow("byte that scrambles to CR") << Row(2, QStringLiteral("Во\x0Bпрос")) << "управляющие";
    QTest::newRow("byte that scrambles to LF") << Row(2, QStringLiteral("Во\x0Cпрос")) << "управляющие";
    QTest::newRow("byte that scrambles to NUL") << Row(2, QStringLiteral("Во\x06прос")) << "управляющие";
    // A stored line that begins with [ or ends with ] is taken by the game reader as a header or
    // skipped; a leading or trailing blank is lost to the editor's trim.
    QTest::newRow("line would begin with [") << Row(2, "]Вопрос") << "начинаться знаком \"]\"";
    QTest::newRow("line would end with ]") << Row(2, "Вопрос", "Да", "a.htm[") << "кончаться знаком \"[\"";
    QTest::newRow("line would begin with a blank") << Row(2, "&Вопрос") << "начинаться знаком \"&\"";
    QTest::newRow("line would end with a blank") << Row(2, "Вопрос", "Да", "a.htm?x=1&") << "кончаться";
    QTest::newRow("control character at the start") << Row(2, QStringLiteral("\tВопрос")) << "управляющим";
    QuestionRow empty;
    empty.level = 4;
    QTest::newRow("all fields empty") << empty << "пусты";
    QTest::newRow("character outside CP1251") << Row(2, "Что такое ω?") << "Windows-1251";
    // Levels must fit the two characters allowed between the brackets, -9 to 99; 100 needs three.
    QTest::newRow("level of three characters") << Row(100, "Вопрос") << "от -9 до 99";
}

void TestQuestionFile::writerRefusesWhatWouldNotReadBack()
{
    QFETCH(QuestionRow, row);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.faq"));
    // The old file must come through byte for byte, so the writer has to check every row before it
    // writes anything, including the valid first row.
    WriteBytes(path, "[End]\r\n");
    const QString message = QnErrorText([&] { WriteQuestionFile(path, {Row(1, "Хороший"), row}); });
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The message must name the bad row's level and, when the row has one, its question text.
    QVERIFY2(message.contains(QStringLiteral("уровень %1").arg(row.level)), qPrintable(message));
    if (!row.QQ.isEmpty())
        QVERIFY2(message.contains(row.QQ), qPrintable(message));
    QCOMPARE(ReadBytes(path), QByteArray("[End]\r\n"));
}

void TestQuestionFile::writeAndReadBackOnBothSides()
{
    // Every CP1251 character the format can carry, inside the fields.
    QByteArray middle;
    // Byte 0 is skipped, along with the bar, ScrambleKey (which scrambles to NUL) and the bytes
    // that scramble to CR or LF, which are the cases the writer refuses.
    for (int b = 1; b < 256; ++b) {
        if (b != '|' && b != ScrambleKey && b != ('\r' ^ ScrambleKey) && b != ('\n' ^ ScrambleKey))
            middle += char(b);
    }
    QVector<QuestionRow> rows;
    // Odd levels get an empty sixth field; even levels get a path with backslashes and a blank.
    for (int level = 0; level <= 15; ++level)
        rows << Row(level, QStringLiteral("Вопрос %1?").arg(level), "Ответ", level % 2 ? "" : "C:\\Мои документы\\a b.htm");
    // Rows 0 and 1 hold levels 0 and 1, so inserting at index 2 keeps both level-1 rows together
    // in one section.
    rows.insert(2, Row(1, "Второй вопрос первого уровня"));
    QuestionRow gaps = Row(9, "Пропуски");
    gaps.A4.clear();
    gaps.A2.clear();
    // After the earlier insert, index 11 sits just after the level-9 row, so with the insert at 12
    // level 9 has three rows in a row.
    rows.insert(11, gaps);
    // The CP1251 bytes are wrapped in "Ж" and "x" so that none of them starts or ends a field or
    // line, where the writer would reject or the editor would trim or capitalise them; the leading
    // "Ж" is already upper case, so capitalisation leaves it unchanged.
    rows.insert(12, Row(9, "Ж" + FromCp1251(middle) + "Ж", "Ж" + FromCp1251(middle), "x" + FromCp1251(middle) + "x"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("урок.faq"));
    WriteQuestionFile(path, rows);

    QVector<QuestionRow> editor;
    ReadQuestionFile(path, editor);
    QCOMPARE(editor, rows);

    const GameQuestionFile questions = ReadGameQuestions(path);
    // Each game record is split back into a row with NextField and compared with the rows written
    // at that level, in order.
    for (int level = 1; level <= 15; ++level) {
        QVector<QuestionRow> expected;
        for (const QuestionRow &r : rows)
            if (r.level == level)
                expected << r;
        QVector<QuestionRow> game;
        for (int i = 0; i < questions.recordCount(level); ++i) {
            QString rest = questions.record(level, i);
            QuestionRow r;
            r.level = level;
            r.QQ = NextField(rest);
            r.A1 = NextField(rest);
            r.A2 = NextField(rest);
            r.A3 = NextField(rest);
            r.A4 = NextField(rest);
            r.A5 = NextField(rest);
            game << r;
        }
        QCOMPARE(game, expected);
    }
}

void TestQuestionFile::writeFailureKeepsTheOldFile()
{
    QTemporaryDir dir;
    // The subfolder "missing" is never created, so the write must fail.
    const QString path = dir.filePath(QStringLiteral("missing/t.faq"));
    QCOMPARE(QnErrorText([&] { WriteQuestionFile(path, {Row(1, "Вопрос")}); }),
             QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path));
    // Nothing was written, so both readers fail when they open the file.
    QVERIFY_THROWS_EXCEPTION(QnError, ReadGameQuestions(path));
    QVector<QuestionRow> rows;
    QCOMPARE(QnErrorText([&] { ReadQuestionFile(path, rows); }),
             QStringLiteral("Cannot open file ") + QDir::toNativeSeparators(path));
}

void TestQuestionFile::readersSurviveAnyBytes()
{
    // Random files from the bytes that matter to the line rules; the readers must give records
    // that obey their own rules, or the editor's one error, and never crash or hang.
    std::mt19937 random(20261216);
    // The explicit length keeps the NUL among the 16 bytes.
    const QByteArray alphabet("[]|\r\n\0 \t&05Ab\xC0\xFF", 16);
    for (int n = 0; n < 500; ++n) {
        // Files are 0 to 199 bytes long.
        QByteArray bytes(int(random() % 200), '\0');
        for (char &b : bytes)
            b = alphabet.at(int(random() % alphabet.size()));
        const QStringList lines = SplitFileLines(bytes);
        for (const QString &line : lines)
            QVERIFY(!line.contains(QLatin1Char('\r')) && !line.contains(QLatin1Char('\n')) && !line.contains(QChar(0)));
        const GameQuestionFile questions(bytes);
        for (int level = 0; level <= 15; ++level) {
            for (int i = 0; i < questions.recordCount(level); ++i) {
                // Scrambling a record again gives back the stored line, which must not look like a
                // header edge.
                const QString record = ScrambleLine(questions.record(level, i));
                QVERIFY(!record.startsWith(QLatin1Char('[')) && !record.endsWith(QLatin1Char(']')));
            }
        }
        QVector<QuestionRow> rows;
        try {
            ReadQuestionRows(lines, rows);
        } catch (const QnError &e) {
            // The only error the editor may raise is the bad header number; levels it does accept
            // must lie from -9 to 99.
            QVERIFY2(e.message().endsWith(QLatin1String("is not a valid integer value")), qPrintable(e.message()));
        }
        for (const QuestionRow &r : rows)
            QVERIFY(r.level >= -9 && r.level <= 99);
    }
}

// The game's section rule stated on lines, line by line: the records of a level are the lines after
// the first line "[level]" up to the next line that begins with "[" and ends with "]", less those
// that begin with "[" or end with "]".
static QStringList PlainSectionRecords(const QStringList &lines, int level)
{
    // A line that both opens and closes is a header. The first header met inside the section stops
    // the scan; until then each header sets inSection by an exact match. For level 1, "[1]", "x",
    // "[2]" yields only "x", and "[01]" never matches.
    const QString header = QStringLiteral("[%1]").arg(level);
    QStringList records;
    bool inSection = false;
    for (const QString &line : lines) {
        const bool opens = line.startsWith(QLatin1Char('['));
        const bool closes = line.endsWith(QLatin1Char(']'));
        if (opens && closes) {
            if (inSection)
                break;
            inSection = line == header;
            continue;
        }
        // A line that only opens or only closes is skipped without ending the section; empty lines
        // are kept, as the game reader keeps them.
        if (inSection && !opens && !closes)
            records << ScrambleLine(line);
    }
    return records;
}

void TestQuestionFile::gameReaderKeepsTheSectionRule()
{
    // Files made of the lines that matter to the rule, joined by every kind of line break, with
    // now and then a NUL or no final break; the one-pass reader must give what the rule gives.
    const QByteArray pieces[] = {"[1]", "[5]", "[15]", "[0]", "[16]", "[01]", "[ 1]", "[1] ",
                                 "[End]", "[]", "[", "]", "[1", "1]", "", "q", "ab]c", "\xC0\xFF",
                                 "[-1]", "[+1]", "[1a]"};
    const QByteArray breaks[] = {"\r\n", "\r", "\n", "\n\r"};
    std::mt19937 random(20261217);
    for (int n = 0; n < 2000; ++n) {
        QByteArray bytes;
        // Up to 11 pieces, with a NUL after about one piece in 30 and a random break after each
        // piece; the last piece gets a break only half the time.
        const int lines = int(random() % 12);
        for (int i = 0; i < lines; ++i) {
            bytes += pieces[random() % std::size(pieces)];
            if (random() % 30 == 0)
                bytes += '\0';
            if (i + 1 < lines || random() % 2)
                bytes += breaks[random() % std::size(breaks)];
        }
        const QStringList split = SplitFileLines(bytes);
        // The game reader gives descrambled records, and the rule scrambles its lines, so both
        // sides compare in the same plain form.
        const GameQuestionFile questions(bytes);
        for (int level = 0; level <= 15; ++level) {
            QStringList game;
            for (int i = 0; i < questions.recordCount(level); ++i)
                game << questions.record(level, i);
            // The failure message gives the level and the file's bytes, percent-encoded, so that a
            // failing case can be reproduced.
            QVERIFY2(game == PlainSectionRecords(split, level),
                     qPrintable(QStringLiteral("level %1 of %2").arg(level).arg(QString::fromLatin1(bytes.toPercentEncoding()))));
        }
    }
}

QTEST_GUILESS_MAIN(TestQuestionFile)
#include "tst_questionfile.moc"
