// The help file and the demo lesson as the build lays them out in the program folder, and the
// demo tool: its refusal of malformed import lines and its register mode.

#include "cp1251.h"
#include "inifile.h"
#include "questionfile.h"
#include "registry.h"
#include "scramble.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// The trailing slash lets the file names below be appended directly.
const QString ProgramDir = QStringLiteral(KV_PROGRAM_DIR "/");
const QString Faqbuild = QStringLiteral(KV_FAQBUILD);
const QString DemoCode = QStringLiteral("ДЕМО");
// QCOMPARE on string lists is order-sensitive, so this order must match the order IniListSection
// yields for a layout section.
const QStringList LayoutKeys = {
    QStringLiteral("Ответ"),         QStringLiteral("Уровень-Ширина"),
    QStringLiteral("Уровень-Слева"), QStringLiteral("Вопрос-шрифт"),
    QStringLiteral("Вопрос-сверху"), QStringLiteral("Уровень-отступ"),
    QStringLiteral("Табло-высота")};
const QStringList LayoutSections = {QStringLiteral("1024x768"), QStringLiteral("1366x768"),
                                    QStringLiteral("1920x1080")};

// A default Run (exit code -1) stands for a timeout or crash, so it fails every comparison with 0
// or 1.
struct Run
{
    int exitCode = -1;
    QString errors;
};

Run RunFaqbuild(const QStringList &args)
{
    QProcess p;
    p.start(Faqbuild, args);
    // The tool gets 30 seconds; an unfinished or crashed run returns the default Run.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardError())};
}

// The lesson, registry and question-file helpers take a folder prefix ending in a slash.
QString Folder(const QTemporaryDir &dir) { return dir.path() + QLatin1Char('/'); }

// The anchor names of a QTextDocument, as the help window's scrollToAnchor sees them.
QStringList AnchorNames(const QTextDocument &doc)
{
    QStringList names;
    // Every fragment of every block is visited, so an anchor carried by several fragments is
    // listed more than once; contains() is unaffected.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            names += it.fragment().charFormat().anchorNames();
    return names;
}

} // namespace

class ContentTest : public QObject
{
    Q_OBJECT

private slots:
    void demoHasThreeQuestionsOnEveryLevel();
    void demoRecordsFitTheFieldsAndReachTheGame();
    void demoExplanationsAreInTheProgramFolder();
    void demoExplanationsDoNotGiveTheAnswer();
    void malformedImportLineFailsNamingIt_data();
    void malformedImportLineFailsNamingIt();
    void registerCreatesLessonAndLayouts();
    void registerTwiceChangesNothing();
    void registerKeepsHandEditsAndRestoresMissingSections();
    void helpHasTopic_data();
    void helpHasTopic();

private:
    QVector<QuestionRow> demoRows();
};

QVector<QuestionRow> ContentTest::demoRows()
{
    QVector<QuestionRow> rows;
    ReadQuestionFile(ProgramDir + QStringLiteral("demo.faq"), rows);
    return rows;
}

void ContentTest::demoHasThreeQuestionsOnEveryLevel()
{
    // Sixteen slots let the level itself be the index, with slot 0 unused. The bounds check runs
    // before the increment, so a stray level ends the test instead of writing past the array.
    int perLevel[16] = {};
    for (const QuestionRow &r : demoRows()) {
        QVERIFY2(r.level >= 1 && r.level <= 15, qPrintable(r.QQ));
        ++perLevel[r.level];
    }
    for (int level = 1; level <= 15; ++level)
        QVERIFY2(perLevel[level] >= 3, qPrintable(QStringLiteral("level %1 has %2")
                                                      .arg(level).arg(perLevel[level])));
}

void ContentTest::demoRecordsFitTheFieldsAndReachTheGame()
{
    const QVector<QuestionRow> rows = demoRows();
    // The same file is read by the editor's reader and the game's reader, and the two are compared
    // level by level.
    const GameQuestionFile questions = ReadGameQuestions(ProgramDir + QStringLiteral("demo.faq"));
    for (int level = 1; level <= 15; ++level) {
        QVector<QuestionRow> editorRows;
        for (const QuestionRow &r : rows)
            if (r.level == level)
                editorRows.append(r);
        // The game's reader must offer every record the editor reads, with the same fields.
        QCOMPARE(questions.recordCount(level), editorRows.size());
        for (int i = 0; i < editorRows.size(); ++i) {
            const QuestionRow &r = editorRows.at(i);
            // Here 120, 30 and 200 are the field widths: the question, each of the four answers
            // and the explanation path.
            QVERIFY2(!r.QQ.isEmpty() && r.QQ.size() <= 120, qPrintable(r.QQ));
            for (const QString &answer : {r.A1, r.A2, r.A3, r.A4})
                QVERIFY2(!answer.isEmpty() && answer.size() <= 30, qPrintable(r.QQ));
            QVERIFY(r.A5.size() <= 200);
            // NextField takes one field off the front of rest on each call, so six calls yield the
            // question, four answers and explanation in file order. The i-th game record must
            // match the i-th editor record of that level.
            QString rest = questions.record(level, i);
            QStringList fields;
            for (int f = 0; f < 6; ++f)
                fields << NextField(rest);
            QCOMPARE(fields, (QStringList{r.QQ, r.A1, r.A2, r.A3, r.A4, r.A5}));
        }
    }
}

void ContentTest::demoExplanationsAreInTheProgramFolder()
{
    int explained = 0;
    for (const QuestionRow &r : demoRows()) {
        if (r.A5.isEmpty())
            continue;
        ++explained;
        // Explanation paths are relative to the program folder.
        QVERIFY2(QFile::exists(ProgramDir + r.A5), qPrintable(r.A5));
    }
    QVERIFY(explained >= 3);
}

// An explanation opens with its question, so it gives background and never names the right
// answer: no word of it, in any ending (the word less its last letter), and no number of it.
void ContentTest::demoExplanationsDoNotGiveTheAnswer()
{
    for (const QuestionRow &r : demoRows()) {
        if (r.A5.isEmpty())
            continue;
        QFile page(ProgramDir + r.A5);
        QVERIFY2(page.open(QIODevice::ReadOnly), qPrintable(r.A5));
        QTextDocument doc;
        // The page is parsed as HTML, so only visible text is searched and tags or attributes
        // cannot match.
        doc.setHtml(QString::fromUtf8(page.readAll()));
        const QString text = doc.toPlainText().toLower();
        const QStringList words =
            r.A1.toLower().split(QRegularExpression(QStringLiteral("\\W+"), QRegularExpression::UseUnicodePropertiesOption), Qt::SkipEmptyParts);
        for (const QString &word : words) {
            if (word.size() < 4)
                continue;
            // For example, "пушкин" becomes the stem "пушки", which also catches "пушкина" and
            // "пушкину". Four-letter words are searched whole.
            const QString stem = word.size() > 4 ? word.chopped(1) : word;
            QVERIFY2(!text.contains(stem),
                     qPrintable(QStringLiteral("%1 names \"%2\"").arg(r.A5, r.A1)));
        }
    }
}

void ContentTest::malformedImportLineFailsNamingIt_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("problem");
    // With a level in front, this tail splits on "|" into seven fields; the trailing bar supplies
    // an empty explanation.
    const QString ok = QStringLiteral("Кто?|Я|Ты|Он|Мы|");
    QTest::newRow("six fields") << QStringLiteral("1|Кто?|Я|Ты|Он|Мы") << "6 fields";
    QTest::newRow("eight fields") << QStringLiteral("1|Кто?|Я|Ты|Он|Мы|a.htm|b") << "8 fields";
    QTest::newRow("level 0") << QStringLiteral("0|") + ok << "level '0'";
    QTest::newRow("level 16") << QStringLiteral("16|") + ok << "level '16'";
    QTest::newRow("level text") << QStringLiteral("x|") + ok << "level 'x'";
    // One character past the 120 limit. The next row puts 31 characters in A2, which the tool
    // calls the first wrong answer.
    QTest::newRow("question of 121") << QStringLiteral("1|%1|Я|Ты|Он|Мы|").arg(QString(121, 'q'))
                                     << "question has 121";
    QTest::newRow("answer of 31") << QStringLiteral("1|Кто?|Я|%1|Он|Мы|").arg(QString(31, 'a'))
                                  << "first wrong answer has 31";
    QTest::newRow("empty answer") << QStringLiteral("1|Кто?||Ты|Он|Мы|") << "correct answer is empty";
}

void ContentTest::malformedImportLineFailsNamingIt()
{
    QFETCH(QString, line);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString text = Folder(dir) + QStringLiteral("import.txt");
    const QString faq = Folder(dir) + QStringLiteral("out.faq");
    WriteBytes(text, ToCp1251(QStringLiteral("1|Где?|Тут|Там|Здесь|Нигде|\r\n") + line + "\r\n"));

    const Run run = RunFaqbuild({text, faq});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QStringLiteral("import.txt:2: ")), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(problem), qPrintable(run.errors));
    // A failed import must leave no partial output file behind.
    QVERIFY(!QFile::exists(faq));
}

void ContentTest::registerCreatesLessonAndLayouts()
{
    QTemporaryDir dir;
    QCOMPARE(RunFaqbuild({QStringLiteral("--register"), dir.path()}).exitCode, 0);

    const QString questionFile = FindQuestionFile(DemoCode, Folder(dir));
    // Separators and doubled slashes are normalised so that only the location is compared.
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(questionFile)),
             QDir::cleanPath(Folder(dir) + QStringLiteral("demo.faq")));
    const Lesson titles = ReadLessonTitles(DemoCode, Folder(dir));
    QVERIFY(!titles.faculty.isEmpty() && !titles.discipline.isEmpty() && !titles.topic.isEmpty());

    for (const QString &section : LayoutSections) {
        QStringList keys;
        IniListSection(RegistryPath(Folder(dir)), section, keys);
        QCOMPARE(keys, LayoutKeys);
        for (const QString &key : keys) {
            bool isNumber = false;
            // An absent key reads as the empty default, which fails toInt.
            IniReadText(RegistryPath(Folder(dir)), section, key, QString()).toInt(&isNumber);
            QVERIFY2(isNumber, qPrintable(section + QLatin1Char(' ') + key));
        }
    }
}

void ContentTest::registerTwiceChangesNothing()
{
    QTemporaryDir dir;
    QCOMPARE(RunFaqbuild({QStringLiteral("--register"), dir.path()}).exitCode, 0);
    const QByteArray first = ReadBytes(RegistryPath(Folder(dir)));
    // A non-empty first read keeps two missing files from comparing equal.
    QVERIFY(!first.isEmpty());
    QCOMPARE(RunFaqbuild({QStringLiteral("--register"), dir.path()}).exitCode, 0);
    QCOMPARE(ReadBytes(RegistryPath(Folder(dir))), first);
}

void ContentTest::registerKeepsHandEditsAndRestoresMissingSections()
{
    QTemporaryDir dir;
    const QString ini = RegistryPath(Folder(dir));
    QCOMPARE(RunFaqbuild({QStringLiteral("--register"), dir.path()}).exitCode, 0);
    // There are three hand edits: a different question file for the demo lesson, a changed layout
    // value, and a whole layout section erased.
    IniWriteText(ini, DemoCode, QStringLiteral("Вопросник"), QStringLiteral("my.faq"));
    IniWriteText(ini, QStringLiteral("1366x768"), QStringLiteral("Ответ"), QStringLiteral("99"));
    IniEraseSection(ini, QStringLiteral("1920x1080"));

    QCOMPARE(RunFaqbuild({QStringLiteral("--register"), dir.path()}).exitCode, 0);
    QCOMPARE(FindQuestionFile(DemoCode, Folder(dir)), QStringLiteral("my.faq"));
    // The value written under "Ответ" is what ReadLayout returns as answerFont.
    QCOMPARE(ReadLayout(1366, 768, Folder(dir)).answerFont, 99);
    QStringList keys;
    IniListSection(ini, QStringLiteral("1920x1080"), keys);
    QCOMPARE(keys, LayoutKeys);
}

void ContentTest::helpHasTopic_data()
{
    QTest::addColumn<QString>("topic");
    for (const char *topic : {"ctx10", "ctx40", "ctx60", "ctx70", "stats", "live"})
        QTest::newRow(topic) << QString::fromLatin1(topic);
}

void ContentTest::helpHasTopic()
{
    QFETCH(QString, topic);
    // QTextDocument gives the anchors that scrollToAnchor would find.
    const QString html = QString::fromUtf8(ReadBytes(ProgramDir + QStringLiteral("vorbal.hlp")));
    QTextDocument doc;
    doc.setHtml(html);
    QVERIFY2(AnchorNames(doc).contains(topic), qPrintable(topic));

    // The contents list at the top links to the topic.
    const int contents = html.indexOf(QStringLiteral("id=\"contents\""));
    QVERIFY(contents >= 0);
    // The contents span runs from the contents id to the next h2 heading, so a link to the topic
    // elsewhere in the page does not count.
    const int contentsEnd = html.indexOf(QStringLiteral("<h2"), contents);
    QVERIFY(html.mid(contents, contentsEnd - contents)
                .contains(QStringLiteral("href=\"#%1\"").arg(topic)));
}

QTEST_MAIN(ContentTest)
#include "content_test.moc"
