// Moodle XML banks: what the reader takes, names and refuses, an export in Moodle's own shape, and
// the writer's file read back by the reader and by Python's XML parser.

#include "bankcheck.h"
#include "qnerror.h"
#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The 1x1 PNG of a question's picture, as Moodle puts it beside the text.
const QByteArray Dot = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// A whole file around questions: they begin on line 3, one a line.
QByteArray Quiz(const QStringList &questions)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n")
            + questions.join(QLatin1Char('\n')) + QStringLiteral("\n</quiz>\n"))
        .toUtf8();
}

// The fraction is written as given, so tests can feed Moodle's own forms such as 100.0000000 or
// -33.33333, or a non-number. The answer text is HTML-escaped because the reader sees it first as
// XML text and then as HTML. Feedback is inserted as raw markup.
QString Answer(const QString &fraction, const QString &text, const QString &feedback = QString())
{
    return QStringLiteral("<answer fraction=\"%1\" format=\"html\"><text>%2</text><feedback "
                          "format=\"html\"><text>%3</text></feedback></answer>")
        .arg(fraction, text.toHtmlEscaped(), feedback);
}

// A multiple choice: its text in `format` (escaped here), its answers as Answer() made them, what
// else belongs in <questiontext> (files).
QString Choice(const QString &text, const QStringList &answers, const QString &files = QString(),
               const QString &format = QStringLiteral("html"), const QString &single = QStringLiteral("true"))
{
    return QStringLiteral("<question type=\"multichoice\"><name><text>Вопрос</text></name>"
                          "<questiontext format=\"%1\"><text>%2</text>%3</questiontext>"
                          "<single>%4</single>%5</question>")
        .arg(format, text.toHtmlEscaped(), files, single, answers.join(QString()));
}

// Only the first answer carries `right`, and the other three get fraction 0. Four("0") therefore
// makes a question with no right answer.
QStringList Four(const QString &right = QStringLiteral("100"))
{
    return {Answer(right, QStringLiteral("a")), Answer(QStringLiteral("0"), QStringLiteral("b")),
            Answer(QStringLiteral("0"), QStringLiteral("c")), Answer(QStringLiteral("0"), QStringLiteral("d"))};
}

// The path goes unescaped inside <text>. The old form, with the path straight in <category>, is
// written by hand in the data.
QString Category(const QString &path)
{
    return QStringLiteral("<question type=\"category\"><category><text>%1</text></category></question>").arg(path);
}

// Every file made here claims path "/" and base64. A file in a subfolder is written by hand.
QString File(const QString &name, const QString &base64)
{
    return QStringLiteral("<file name=\"%1\" path=\"/\" encoding=\"base64\">%2</file>").arg(name, base64);
}

} // namespace

class TestFormatsMoodle : public QObject
{
    Q_OBJECT
private slots:
    void readsQuestions_data();
    void readsQuestions();
    void picturesOfTheTextMakeItsPage();
    void readsAnExportInMoodlesShape();
    void refusesFiles_data();
    void refusesFiles();
    void roundTripKeepsRowsAndPictures();
    void pythonReadsTheWrittenFileAsTheFormatSays();
};

// In these rows an item reads "level:line question|A1|A2|A3|A4|A5", with "-" for no level. A
// finding reads as a kind letter and a line, then words from its text.
void TestFormatsMoodle::readsQuestions_data()
{
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("findings");

    // A question with no category before it gets "-" as its level, and its <p> wrapper is
    // stripped.
    QTest::newRow("plain multichoice without a category")
        << QStringList{Choice(QStringLiteral("<p>Who?</p>"), Four())}
        << QStringList{"-:3 Who?|a|b|c|d|"} << QStringList{};
    // The right answer, given third here, is moved to the front and the wrong ones keep their
    // order. So b, c, a, d reads back as a|b|c|d.
    QTest::newRow("fractions as Moodle writes them, the right one anywhere")
        << QStringList{Choice(QStringLiteral("Q"),
                              {Answer("0", "b"), Answer("-33.33333", "c"), Answer("100.0000000", "a"),
                               Answer("-100", "d")})}
        << QStringList{"-:3 Q|a|b|c|d|"} << QStringList{};
    QTest::newRow("categories give levels, the old form too")
        << QStringList{Category("$course$/top/База/3"), Choice("Q", Four()),
                       Category("$course$/top/Прочее"), Choice("R", Four()), Choice("S", Four()),
                       "<question type=\"category\"><category>$course$/x/0</category></question>",
                       Choice("T", Four())}
        << QStringList{"3:4 Q|a|b|c|d|", "-:6 R|a|b|c|d|", "-:7 S|a|b|c|d|", "0:9 T|a|b|c|d|"}
        << QStringList{"N5:Прочее"};
    // Entities are decoded. The line break and the blank after it fold into one space, <b> is
    // dropped and <br> becomes a space. &nbsp; stays U+00A0 rather than a plain blank, and an
    // entity HTML does not know is left as typed.
    QTest::newRow("html: entities, breaks, blanks; a no-break space kept")
        << QStringList{Choice(QStringLiteral("<p>2 &lt; 3&nbsp;&amp;\n <b>x</b><br>y</p>"),
                              {Answer("100", "&laquo;a&raquo;"), Answer("0", "&#1071;"),
                               Answer("0", "<i>c</i>  d"), Answer("0", "&unknown;")})}
        << QStringList{QStringLiteral("-:3 2 < 3\u00A0& x y|«a»|Я|c d|&unknown;|")} << QStringList{};
    QTest::newRow("plain text and markdown: only blanks run together")
        << QStringList{Choice(QStringLiteral("a <b>\r\n  c"), Four(), QString(), "plain_text"), // two lines
                       Choice(QStringLiteral("**b**\n&amp;"), Four(), QString(), "markdown")}
        << QStringList{"-:3 a <b> c|a|b|c|d|", "-:5 **b** &amp;|a|b|c|d|"} << QStringList{};
    // As with "html", <br/> becomes a space and &amp; is decoded.
    QTest::newRow("moodle_auto_format is HTML")
        << QStringList{Choice(QStringLiteral("a<br/>b &amp; c"), Four(), QString(), "moodle_auto_format")}
        << QStringList{"-:3 a b & c|a|b|c|d|"} << QStringList{};
    QTest::newRow("CP1251 misfits replaced as in every bank")
        << QStringList{Choice(QStringLiteral("Q 😀|x"), Four())}
        << QStringList{"-:3 Q ?/x|a|b|c|d|"} << QStringList{"C3:заменены"};
    // Only feedback with visible text draws a note. R's "<p> </p>" is blank and draws none, and
    // neither feedback reaches the items.
    QTest::newRow("feedback noted, never taken")
        << QStringList{Choice("Q", {Answer("100", "a", "<p>верно, потому что a</p>"), Answer("0", "b"),
                                    Answer("0", "c"), Answer("0", "d")}),
                       Choice("R", {Answer("100", "a", "<p> </p>"), Answer("0", "b"), Answer("0", "c"),
                                    Answer("0", "d")})}
        << QStringList{"-:3 Q|a|b|c|d|", "-:4 R|a|b|c|d|"}
        << QStringList{"C3:«Вопрос»: отзывы Moodle не перенесены"};
    // Each question sits on its own line, 3 to 9, so each finding shows why that question was
    // dropped. The reasons in order are: three answers leave two wrong, 50 is a partial fraction,
    // Four("0") has no right answer, single false allows several answers, a blank paragraph is no
    // text, an answer is only an image, and a fraction is "x".
    QTest::newRow("skipped: too few wrong, partial, none right, not single, empty")
        << QStringList{Choice("Q", {Answer("100", "a"), Answer("0", "b"), Answer("0", "c")}),
                       Choice("Q", {Answer("100", "a"), Answer("50", "b"), Answer("0", "c"), Answer("0", "d")}),
                       Choice("Q", Four("0")),
                       Choice("Q", Four(), QString(), "html", "false"),
                       Choice("<p> </p>", Four()),
                       Choice("Q", {Answer("100", "a"), Answer("0", "<img src=\"x.png\">"), Answer("0", "c"), Answer("0", "d")}),
                       Choice("Q", {Answer("100", "a"), Answer("x", "b"), Answer("0", "c"), Answer("0", "d")})}
        << QStringList{}
        << QStringList{"S3:неверных ответов 2", "S4:частичной оценкой (50%)", "S5:правильных ответов 0",
                       "S6:несколько ответов", "S7:нет текста", "S8:только из картинки", "S9:не число"};
    // A name is trimmed, so " Слова " becomes «Слова». A question with no name is called «без
    // названия». A type the reader does not know still gets a Skipped note with its type.
    QTest::newRow("other types named with their name and type")
        << QStringList{"<question type=\"truefalse\"><name><text>Земля</text></name></question>",
                       "<question type=\"ddwtos\"><name><text> Слова </text></name></question>",
                       "<question type=\"newkind\"/>"}
        << QStringList{}
        << QStringList{"S3:«Земля»: тип truefalse, верно или неверно",
                       "S4:«Слова»: тип ddwtos, перетаскивание", "S5:«без названия»: тип newkind"};
    QTest::newRow("unknown elements and comments passed over")
        << QStringList{"<!-- question: 7 --><extra><question type=\"essay\"/></extra>",
                       Choice("Q", Four() << "<tags><tag><text>t</text></tag></tags>")}
        << QStringList{"-:4 Q|a|b|c|d|"} << QStringList{};
}

void TestFormatsMoodle::readsQuestions()
{
    QFETCH(QStringList, questions);
    QFETCH(QStringList, items);
    QFETCH(QStringList, findings);
    const BankRead read = ReadMoodleBank(Quiz(questions));
    const QString mismatch = MismatchOfRead(read, items, findings);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    // Questions without pictures must give an empty page, so only the picture tests below may
    // produce a page.
    for (const BankItem &item : read.items)
        QVERIFY(item.page.isEmpty());
}

void TestFormatsMoodle::picturesOfTheTextMakeItsPage()
{
    // The PNG is re-encoded so that File() can carry the same bytes under several names.
    const QString dot = QString::fromLatin1(Dot.toBase64());
    // A wrapped base64 as some sites write it, a name to make safe, a picture shown twice, one in
    // a folder, one missing, one that does not decode, a file that is no picture, a file never
    // shown, an answer's picture.
    const QString text = QStringLiteral(
        "<p>Смотри <img src=\"@@PLUGINFILE@@/my%20pic.png\" alt=\"\"> и <img alt='x' "
        "src='@@PLUGINFILE@@/sub/d.PNG'/> <img src=\"@@PLUGINFILE@@/my%20pic.png\"> "
        "<img src=\"@@PLUGINFILE@@/gone.png\"> <img src=\"@@PLUGINFILE@@/bad.png\"> "
        "<img src=\"@@PLUGINFILE@@/notes.pdf\"> <img src=\"https://example.org/x.png\"></p>");
    // The first file's base64 is broken by a newline and blanks after 20 characters, which the
    // reader must drop before it decodes. d.PNG gets path /sub/ to match the folder in its src.
    const QString files = File("my pic.png", dot.left(20) + "\n  " + dot.mid(20))
        + QStringLiteral("<file name=\"d.PNG\" path=\"/sub/\" encoding=\"base64\">%1</file>").arg(dot)
        + File("bad.png", "@@not base64@@") + File("notes.pdf", dot) + File("unused.png", dot);
    // Answer() escapes its text, so the <img> in the first answer reaches the reader as HTML
    // inside an answer and only draws a note.
    const BankRead read = ReadMoodleBank(Quiz({Choice(text, {Answer("100", "a <img src=\"@@PLUGINFILE@@/a.png\">"),
                                                             Answer("0", "b"), Answer("0", "c"), Answer("0", "d")},
                                                      files)}));
    const QString mismatch = MismatchOfRead(
        read, {"-:3 Смотри и|a|b|c|d|"},
        {"C3:картинки в ответах", "C3:«gone.png» нет среди файлов", "C3:«bad.png» не читается",
         "C3:«notes.pdf» не картинка"});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    const BankPage &page = read.items.at(0).page;
    QCOMPARE(page.title, QStringLiteral("Вопрос"));
    QCOMPARE(page.text, QStringLiteral("Смотри и"));
    // %20 in the src is decoded to match "my pic.png", and the blank is then made "_". Showing the
    // same file a second time adds nothing. d.PNG from /sub/ keeps only its name, with a
    // lower-case extension. The order is that of first appearance in the text.
    QCOMPARE(page.pictures, (QVector<BankFile>{{"my_pic.png", Dot}, {"d.png", Dot}}));
    // The page shows them from the folder it is given.
    const QString html = QString::fromUtf8(BankPageHtml(page, QStringLiteral("b 1_files")));
    // The folder name is percent-encoded in src, so "b 1_files" becomes "b%201_files", and the
    // picture names follow as made safe.
    QVERIFY2(html.contains(QStringLiteral("<img src=\"b%201_files/my_pic.png\"")), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("<img src=\"b%201_files/d.png\"")));
    QVERIFY(html.contains(QStringLiteral("<p>Смотри и</p>")));
}

void TestFormatsMoodle::readsAnExportInMoodlesShape()
{
    // KV_MOODLE_EXPORT is the path of a sample file, and the levels and line numbers expected
    // below are those of that file.
    const BankRead read = ReadMoodleBank(ReadBytes(QStringLiteral(KV_MOODLE_EXPORT)));
    const QString mismatch = MismatchOfRead(
        read,
        {QStringLiteral("7:15 Период маятника «T» на\u00A0рисунке. Что будет, если взять груз "
                        "тяжелее?|Ничего|Вырастет|Уменьшится|Станет 0|"),
         "3:135 Какая линза собирает лучи?|Собирающая|Рассеивающая|Плоская|Никакая|"},
        {"C15:«Маятник»: отзывы Moodle не перенесены", "S71:«Земля»: тип truefalse",
         "S100:«Столица»: тип shortanswer",
         "C135:«Линза»: неверных ответов 5: взяты три первых, отброшены «Вогнутая», «Цилиндрическая»",
         "S202:«Цвета»: можно выбрать несколько ответов"});
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    const BankPage &page = read.items.at(0).page;
    QCOMPARE(page.pictures.size(), 1);
    QCOMPARE(page.pictures.at(0).name, QStringLiteral("pendulum_small.png"));
    // The eight-byte PNG signature at the start shows the base64 was decoded to the real file
    // bytes.
    QVERIFY(page.pictures.at(0).bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QVERIFY(!page.text.contains(QStringLiteral("масс"))); // the feedback's words stay out
    // The second question shows no picture, so its page stays empty.
    QVERIFY(read.items.at(1).page.isEmpty());
}

void TestFormatsMoodle::refusesFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    // The DOCTYPE is refused on the line it sits on, before its entity is ever used.
    QTest::newRow("DOCTYPE with an entity from outside")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE quiz [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n"
                      "<quiz><question type=\"multichoice\"><name><text>&x;</text></name></question></quiz>")
        << "в строке 2 файла объявление DOCTYPE";
    QTest::newRow("not well formed, its line named")
        << Quiz({Choice("Q", Four()), "<question type=\"multichoice\"><name></question>"})
        << "ошибка XML в строке 4";
    QTest::newRow("another root") << QByteArray("<?xml version=\"1.0\"?><bank/>") << "<bank>, а не <quiz>";
    QTest::newRow("no element at all") << QByteArray("<?xml version=\"1.0\"?>\n") << "нет элемента <quiz>";
    // Every essay question is skipped, but each still counts toward the limit, so BankMaxRows + 1
    // of them refuse the whole file.
    QTest::newRow("more questions than any bank, skipped ones counted")
        << Quiz(QStringList(BankMaxRows + 1, QStringLiteral("<question type=\"essay\"/>")))
        << "больше 100000 вопросов";
}

void TestFormatsMoodle::refusesFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    // ReadMoodleBank is passed as a function, with the bytes and the words the refusal must
    // contain.
    const QString mismatch = MismatchOfRefusal(ReadMoodleBank, bytes, said);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

void TestFormatsMoodle::roundTripKeepsRowsAndPictures()
{
    // Texts HTML and XML must guard, blanks HTML would run together, a no-break space, level 0,
    // a base name with a slash.
    const QVector<QuestionRow> rows = RowsFromTexts(
        {"12|<b>Что</b> значит a && b \"в кавычках\" ]]> 'x'?|=A1+1|a;b,c|@@PLUGINFILE@@/x|-5|",
         "1|  два  пробела |Да|Нет|Может\u00A0быть|&amp;|",
         "0|Черновик|Да|Нет|Может быть|Не знаю|",
         "1|Второй первого уровня|x|y|z|w|"});
    // There is one picture list per row, by index, and only row 1 has any. The bytes are not
    // checked to be pictures, since "not really a jpeg" comes back as it went.
    QVector<QVector<BankFile>> pictures(rows.size());
    pictures[1] = {{"фото 1.png", Dot}, {"a.jpg", "not really a jpeg"}, {"A.JPG", "another"}};
    const QByteArray written = WriteMoodleBank(rows, QStringLiteral("База/9"), pictures);

    const BankRead read = ReadMoodleBank(written);
    // Any finding fails the test here, so the writer's output must read with no change, skip or
    // note.
    QVERIFY2(read.findings.isEmpty(), qPrintable(MismatchOfFindings(read, {})));
    // Items come back grouped by level, so levels 12, 1, 0, 1 read as 0, 1, 1, 12. The stable sort
    // keeps the two level-1 rows in written order, which makes index 1 the row that had the
    // pictures.
    QVector<QuestionRow> expected = rows;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    QCOMPARE(read.items.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(read.items.at(i).row, expected.at(i));
        // Each question is written under a category, so every read item has a level, level 0
        // included.
        QVERIFY(read.items.at(i).hasLevel);
    }
    // The pictures come back as the page of their question, under names safe for a folder.
    QCOMPARE(read.items.at(1).row.QQ, QStringLiteral("  два  пробела "));
    // The blank in "фото 1.png" becomes "_". "A.JPG" gets a lower-case extension, and "A.jpg"
    // clashes with "a.jpg" when case is ignored, so it becomes "A-2.jpg".
    QCOMPARE(read.items.at(1).page.pictures,
             (QVector<BankFile>{{"фото_1.png", Dot}, {"a.jpg", "not really a jpeg"}, {"A-2.jpg", "another"}}));
    for (int i : {0, 2, 3})
        QVERIFY(read.items.at(i).page.isEmpty());
}

void TestFormatsMoodle::pythonReadsTheWrittenFileAsTheFormatSays()
{
    // Row 0 is level 2 and holds characters XML must escape, and row 1 is level 1.
    const QVector<QuestionRow> rows = RowsFromTexts(
        {"2|x < y & \"z\"?|Да|Нет|Может быть|Не знаю|doc.htm", "1|Первый?|a|b|c|d|"});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.xml"));
    // The picture list gives p.png to row 0 and nothing to row 1.
    WriteBytes(path, WriteMoodleBank(rows, QStringLiteral("Физика"), {{{"p.png", Dot}}, {}}));
    QProcess python;
    // KV_MOODLE_CHECK is the path of the Python script. Its standard output is split into lines
    // below, and on a non-zero exit its standard error becomes the failure message.
    python.start(QStringLiteral("python3"), {QStringLiteral(KV_MOODLE_CHECK), path});
    // The process gets 30 seconds, and python3 failing to start also fails here.
    QVERIFY2(python.waitForFinished(30000), "python3 did not run");
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString answers = QStringLiteral("100=html:a 0=html:b 0=html:c 0=html:d");
    // Categories come level 1 first, and questions are named "Уровень N, вопрос M". The text is
    // wrapped in <p> with &lt; &amp; &quot;, and the picture follows as its own paragraph pointing
    // at @@PLUGINFILE@@. The file is listed with its byte size and "shown", because the text uses
    // it.
    QCOMPARE(lines, (QStringList{
        "category $course$/Физика/1",
        "multichoice Уровень 1, вопрос 1 | single=true shuffle=true | html <p>Первый?</p> | " + answers + " | ",
        "category $course$/Физика/2",
        "multichoice Уровень 2, вопрос 1 | single=true shuffle=true | html <p>x &lt; y &amp; &quot;z&quot;?</p>"
        "<p><img src=\"@@PLUGINFILE@@/p.png\" alt=\"\"></p> | "
        "100=html:Да 0=html:Нет 0=html:Может быть 0=html:Не знаю | p.png:" + QString::number(Dot.size()) + ":shown"}));
}

QTEST_GUILESS_MAIN(TestFormatsMoodle)
#include "test_formats_moodle.moc"
