// Moodle GIFT banks: what the reader takes and passes over, the writer's layout, the round trip.

#include "bankcheck.h"

#include <QElapsedTimer>

#include <QTest>

class TestFormatsGift : public QObject
{
    Q_OBJECT
private slots:
    void readsBanks_data();
    void readsBanks();
    void writesCategoriesAndTitles();
    void roundTripKeepsRows();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void htmlOfStrayMarksReadsInTime_data();
    void htmlOfStrayMarksReadsInTime();
};

void TestFormatsGift::readsBanks_data()
{
    QTest::addColumn<QString>("gift");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("findings");

    QTest::newRow("plain question") << "::T1::Who? {=a ~b ~c ~d}"
        << QStringList{"-:1 Who?|a|b|c|d|"} << QStringList{};
    QTest::newRow("escapes") << QStringLiteral(
        "What\\: 2\\=2 \\{ok\\} \\~x \\#1 c\\:\\\\dir \\q?{=a\\=b ~c\\~d ~e\\#f ~g\\}h -\\> i}")
        << QStringList{"-:1 What: 2=2 {ok} ~x #1 c:\\dir \\q?|a=b|c~d|e#f|g}h -> i|"} << QStringList{};
    QTest::newRow("comments and several lines") << QStringLiteral(
        "// exported from a course\n\n::Title::\nWhich\n  river?  {\n// not an answer\n  =Volga\n"
        "  ~Don\n  ~Ob\n  ~Lena\n}\n")
        << QStringList{"-:3 Which river?|Volga|Don|Ob|Lena|"} << QStringList{};
    QTest::newRow("categories") << QStringLiteral(
        "$CATEGORY: $course$/top/База/3\n\n::a::Q{=a~b~c~d}\n\n::b::R{=a~b~c~d}\n\n"
        "$CATEGORY: $course$/top/Other\nS{=a~b~c~d}\n\n$CATEGORY: top/0\nU{=a~b~c~d}\n\n"
        "$CATEGORY: top/16\nV{=a~b~c~d}\n")
        << QStringList{"3:3 Q|a|b|c|d|", "3:5 R|a|b|c|d|", "-:8 S|a|b|c|d|", "0:11 U|a|b|c|d|",
                       "-:14 V|a|b|c|d|"}
        << QStringList{"N7:Other", "N13:top/16"};
    QTest::newRow("other kinds skipped with their line") << QStringLiteral(
        "Sky is blue.{T}\n\nSky is green.{FALSE#no}\n\nCapital?{=Paris =paris}\n\n"
        "Pair {=a -> 1 =b -> 2 =c -> 3}\n\nPi?{#3.14:0.01}\n\nWrite an essay{}\n\n"
        "Three {=a ~b ~c}\n\nFive {=a ~b ~c ~d ~e}\n\nTwo right {=a =b ~c ~d}\n\n"
        "Weighted {=a ~%50%b ~c ~d}\n\nThe {=cat ~dog ~cow ~pig} sat.\n\nJust a description.\n\n"
        "Open {=a ~b ~c ~d\n\nfoo {=a ~b ~c ~}\n\n::t::Good{=a ~b ~c ~d}")
        << QStringList{"-:29 Good|a|b|c|d|"}
        << QStringList{"S1:верно", "S3:верно", "S5:кратким", "S7:соответствие", "S9:числовой",
                       "S11:эссе", "S13:неверных 2", "S15:неверных 4", "S17:правильных ответов 2",
                       "S19:весами", "S21:пропущенным", "S23:без ответов", "S25:не закрыта",
                       "S27:пустой"};
    QTest::newRow("html") << QStringLiteral(
        "::h::[html]<p>2 &lt; 3 &amp;&amp; <b>x</b><br/>y</p>{=&laquo;a&raquo; ~&\\#1071; ~&\\#x42F; "
        "~<i>d</i> &unknown;}")
        << QStringList{"-:1 2 < 3 && x y|«a»|Я|Я|d &unknown;|"} << QStringList{};
    // Moodle escapes the "#" of a numeric entity; a bare one begins the answer's feedback.
    QTest::newRow("html, entity unescaped") << "[html]Q{=a ~b ~&#1071; ~d}"
        << QStringList{"-:1 Q|a|b|&|d|"} << QStringList{"C1:отзывы"};
    QTest::newRow("other markers keep the text") << "[markdown]**b** <i>{=a ~b ~c ~d}"
        << QStringList{"-:1 **b** <i>|a|b|c|d|"} << QStringList{};
    QTest::newRow("feedback dropped, general feedback kept") << QStringLiteral(
        "Q{=a#yes! ~b#no ~%-25%c ~%0%d ####see c\\:\\\\docs\\\\q.htm}")
        << QStringList{"-:1 Q|a|b|c|d|see c:\\docs\\q.htm"} << QStringList{"C1:отзывы"};
    // No-break spaces next to a weight or a feedback go as those next to "~" do, so the text
    // reads back the same once written out.
    QTest::newRow("blanks around a weight or a feedback") << QStringLiteral("Q{=a ~%0%\u00A0 b ~c\u00A0#no ~d}")
        << QStringList{"-:1 Q|a|b|c|d|"} << QStringList{"C1:отзывы"};
    // "&nbsp;" at a text's ends is dropped as the file's own blanks are, in a question and an answer.
    QTest::newRow("html no-break spaces at the ends") << QStringLiteral(
        "::t::[html]<p>&nbsp; Q1&nbsp;</p>{=&nbsp;a ~b&nbsp;c ~c ~d}\n\n::u::\u00A0 Q2\u00A0{=a ~b ~c ~d}")
        << QStringList{"-:1 Q1|a|b\u00A0c|c|d|", "-:3 Q2|a|b|c|d|"} << QStringList{};
    QTest::newRow("line breaks and CP1251 misfits replaced") << QStringLiteral(
        "Q\\nnext{=a|b ~€ ~c ~😀}")
        << QStringList{"-:1 Q next|a/b|€|c|?|"} << QStringList{"C1:заменены"};
}

void TestFormatsGift::readsBanks()
{
    QFETCH(QString, gift);
    QFETCH(QStringList, items);
    QFETCH(QStringList, findings);
    // The same bank with Windows line ends reads the same.
    for (const QString &text : {gift, QString(gift).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))}) {
        const BankRead read = ReadGiftBank(text.toUtf8());
        const QString mismatch = MismatchOfRead(read, items, findings);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
    // What was read, written out and read again, is the same rows (the writer puts the levels
    // in order).
    QVector<QuestionRow> rows;
    for (const BankItem &item : ReadGiftBank(gift.toUtf8()).items)
        rows << item.row;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    QVector<QuestionRow> again;
    for (const BankItem &item : ReadGiftBank(WriteGiftBank(rows, QStringLiteral("База"))).items)
        again << item.row;
    QCOMPARE(again, rows);
}

void TestFormatsGift::writesCategoriesAndTitles()
{
    const QByteArray gift = WriteGiftBank(
        RowsFromTexts({"2|Q2|a|b|c|d|", "1|Q1|a:b|c|d|e|x.htm", "2|Q3|a|b|c|d|"}), "Физика 9/А");
    QCOMPARE(QString::fromUtf8(gift), QStringLiteral(
        "$CATEGORY: Физика 9//А/1\n\n"
        "::Уровень 1, вопрос 1::Q1 {\n\t=a\\:b\n\t~c\n\t~d\n\t~e\n\t####x.htm\n}\n\n"
        "$CATEGORY: Физика 9//А/2\n\n"
        "::Уровень 2, вопрос 1::Q2 {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n"
        "::Уровень 2, вопрос 2::Q3 {\n\t=a\n\t~b\n\t~c\n\t~d\n}\n\n"));
    // A base's name is text, not a pattern to fill in.
    QVERIFY(WriteGiftBank(RowsFromTexts({"3|Q|a|b|c|d|"}), "Тест%1").startsWith("$CATEGORY: Тест%1/3\n"));
}

void TestFormatsGift::roundTripKeepsRows()
{
    const QVector<QuestionRow> rows = RowsFromTexts({
        "0|«Ёлка» — что это? 100%; a=b, {x}|~tilde|#hash|\"quotes\"|back\\slash|c:\\docs\\a b.htm",
        "3|[html] <b>not</b> &amp; html|%50% off|a -> b|=lead|::colon::|http://x.ru/#top",
        "3|// not a comment|$CATEGORY: x/1|####|a#b|end\\|",
        "15|Q|a|b|c|d|"});
    const BankRead read = ReadGiftBank(WriteGiftBank(rows, QStringLiteral("База: «Тест»")));
    QVector<QuestionRow> back;
    for (const BankItem &item : read.items) {
        QVERIFY(item.hasLevel);
        back << item.row;
    }
    QCOMPARE(back, rows);
    QVERIFY2(MismatchOfFindings(read, {}).isEmpty(), qPrintable(MismatchOfFindings(read, {})));
}

void TestFormatsGift::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // a piece of it

    // Passed-over questions count, or a file of them would make a finding each without end.
    QTest::newRow("passed-over questions past the limit") << QByteArray("x{}\n\n").repeated(BankMaxRows + 1)
                                                          << QStringLiteral("больше 100000 вопросов");
    QTest::newRow("question too long") << "Q{=a ~b ~c ~d\n" + QByteArray(BankMaxCellChars, 'x') + "}"
                                       << QStringLiteral("строке 1 файла длиннее 65536");
}

void TestFormatsGift::refusesBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    const QString mismatch = MismatchOfRefusal(ReadGiftBank, bytes, message);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestFormatsGift::htmlOfStrayMarksReadsInTime_data()
{
    QTest::addColumn<char>("mark");
    QTest::newRow("tags never closed") << '<';
    QTest::newRow("entities never closed") << '&';
}

// A "<" without a ">" after it, or a "&" without a ";", is text; finding that out must not
// look again to the end of the question from every one of them. Looking again would take
// minutes here (50 questions of 60,000 marks); one look takes well under a second, also in the
// checked build, so the bound leaves room for a machine busy with other work.
void TestFormatsGift::htmlOfStrayMarksReadsInTime()
{
    QFETCH(char, mark);
    const QByteArray marks(60000, mark);
    const QByteArray bank = ("[html]" + marks + "{=a ~b ~c ~d}\n\n").repeated(50);
    QElapsedTimer timer;
    timer.start();
    const BankRead read = ReadGiftBank(bank);
    const qint64 elapsed = timer.elapsed();
    QCOMPARE(read.items.size(), 50);
    QCOMPARE(read.items.last().row.QQ, QString::fromLatin1(marks));
    QVERIFY2(elapsed < 10000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
}

QTEST_GUILESS_MAIN(TestFormatsGift)
#include "test_formats_gift.moc"
