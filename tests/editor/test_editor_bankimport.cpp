// Banks of other programs taken into the question base and the base given out again: what the
// import adds and tells, files that are not what their names say, and export, import again.
#include "bankimport.h"
#include "cp1251.h"
#include "qnerror.h"
#include "questionbase.h"
#include "recordingeditordisplay.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// The fixed wrong answers and the default right answer keep rows short to write. Fields go level,
// question, right answer, three wrong answers, explanation.
QuestionRow Q(int level, const QString &question, const QString &right = QStringLiteral("Да"),
              const QString &explanation = QString())
{
    return {level, question, right, QStringLiteral("Нет"), QStringLiteral("Может быть"),
            QStringLiteral("Не знаю"), explanation};
}

// line is the place in the bank that the plan quotes in its details. hasLevel false marks an item
// whose level the plan replaces with the chosen or fallback level.
BankItem Item(int line, const QuestionRow &row, bool hasLevel = true)
{
    BankItem item;
    item.row = row;
    item.hasLevel = hasLevel;
    item.line = line;
    return item;
}

BankFinding Finding(BankFinding::Kind kind, int line, const QString &text)
{
    BankFinding f;
    f.kind = kind;
    f.line = line;
    f.text = text;
    return f;
}

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

} // namespace

// QtTest runs every private slot as one test, with init before and cleanup after each, so each
// test gets a fresh folder, display and base.
class TestEditorBankImport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    // The plan and its summary, on banks made by hand.
    void planGivesChosenLevelToItemsWithoutOne_data();
    void planGivesChosenLevelToItemsWithoutOne();
    void planListsEveryFindingAndCutItemByPlace();
    void summaryCountsPerLevelAndNamesTheLevelUsed();

    // QuestionBase with the real readers.
    void csvImportTakesLevelsFromRowsAndListsSkippedRows();
    void giftImportTakesLevelsFromCategoriesAndTheChosenOne();
    void aikenImportTakesTheChosenLevelOrLevelOne();
    void fileNotWhatItsNameSaysChangesNothing_data();
    void fileNotWhatItsNameSaysChangesNothing();
    void bankWithNothingToTakeLeavesBaseUnchanged();
    void bankImportCancelledAtEditedRecordAddsNothing();
    void barTextStillGoesTheOldWay();

    void exportedBaseImportsAsTheSameRecords_data();
    void exportedBaseImportsAsTheSameRecords();
    void exportSettlesTheEditedRecordFirst();
    void moodleXmlCarriesExplanationPicturesBothWays();
    void moodlePagesGoWhenTheImportIsCancelled();
    void exportRefusesUnknownExtensionNamingTheFile();

private:
    // Paths are built from the current temporary folder, which changes in every init.
    QString file(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // A base holding `rows`, opened from a question file, so that it counts as unchanged.
    void newBase(const QVector<QuestionRow> &rows);
    // Imports `bytes` as the file `name`; the outcome.
    Outcome importFile(const QString &name, const QByteArray &bytes, int chosenLevel = -1);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept as a member and reset in init, not replaced, because the base is constructed from this
    // very object.
    RecordingEditorDisplay m_display;
    std::unique_ptr<QuestionBase> m_base;
};

void TestEditorBankImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The tmp folder is made owner-only before the base is built, and it is passed to the base as
    // its second folder at the next step.
    QVERIFY(QDir(m_dir->path())
                .mkdir(QStringLiteral("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Empties the scripted queues and the recorded calls, reports and dialogs left by the previous
    // test.
    m_display = RecordingEditorDisplay();
    m_base = std::make_unique<QuestionBase>(m_display, m_dir->path() + QLatin1Char('/'),
                                            file(QStringLiteral("tmp/")));
}

void TestEditorBankImport::cleanup()
{
    // The base goes first, while its folder still exists; the folder itself is replaced by the
    // next init or dropped with the test object.
    m_base.reset();
}

// Writing the question file and queueing its path as the dialog answer lets open() read real rows.
// The check that nothing is changed gives the later baseChanged comparisons a known start.
void TestEditorBankImport::newBase(const QVector<QuestionRow> &rows)
{
    WriteQuestionFile(file(QStringLiteral("base.faq")), rows);
    m_display.files << file(QStringLiteral("base.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    QVERIFY(!m_base->baseChanged());
}

// The path is queued as the next file-dialog answer, so importFile takes this file. chosenLevel -1
// stands for no level marked in the selector.
Outcome TestEditorBankImport::importFile(const QString &name, const QByteArray &bytes,
                                         int chosenLevel)
{
    WriteBytes(file(name), bytes);
    m_display.files << file(name);
    return m_base->importFile(chosenLevel);
}

// 7 and 15 are taken from the selector. Draft level 0 and -1 both fall back to level 1 with
// levelChosen false.
void TestEditorBankImport::planGivesChosenLevelToItemsWithoutOne_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("used");
    QTest::addColumn<bool>("fromSelector");
    QTest::newRow("level 7 chosen") << 7 << 7 << true;
    QTest::newRow("level 15 chosen") << 15 << 15 << true;
    QTest::newRow("draft level 0 marked") << 0 << 1 << false;
    QTest::newRow("nothing marked") << -1 << 1 << false;
}

void TestEditorBankImport::planGivesChosenLevelToItemsWithoutOne()
{
    QFETCH(int, chosen);
    QFETCH(int, used);
    QFETCH(bool, fromSelector);
    BankRead read;
    read.items = {Item(1, Q(0, QStringLiteral("Без уровня?")), false),
                  Item(4, Q(3, QStringLiteral("Третий?")))};
    // Only the first item lacks a level, so only it gets the chosen or fallback level, and
    // withoutLevel counts 1.
    const BankImportPlan plan = PlanBankImport(read, BankFormat::Gift, chosen);
    QCOMPARE(plan.rows.size(), 2);
    QCOMPARE(plan.rows.at(0).level, used);
    QCOMPARE(plan.rows.at(1).level, 3); // a level from the bank stays
    QCOMPARE(plan.withoutLevel, 1);
    QCOMPARE(plan.levelChosen, fromSelector);
}

void TestEditorBankImport::planListsEveryFindingAndCutItemByPlace()
{
    BankRead read;
    read.items = {Item(2, Q(1, QStringLiteral("Коротко?"))),
                  Item(5, Q(2, QString(121, QLatin1Char('x')))),
                  Item(7, Q(100, QStringLiteral("Сотый?"))),
                  Item(9, Q(-3, QStringLiteral("Отрицательный?")))};
    read.findings = {Finding(BankFinding::Skipped, 6, QStringLiteral("вопрос на соответствие")),
                     Finding(BankFinding::Changed, 2, QStringLiteral("отзыв после # отброшен")),
                     Finding(BankFinding::Note, 0, QStringLiteral("строка заголовка пропущена"))};

    const BankImportPlan sheet = PlanBankImport(read, BankFormat::Xlsx, 1);
    // A level the table cannot hold is skipped and said; -3 fits two positions and is taken.
    QCOMPARE(sheet.rows.size(), 3);
    QCOMPARE(sheet.skipped, 2);
    QCOMPARE(sheet.changed, 1);
    QCOMPARE(sheet.cut, 1);
    const QStringList expected = {
        QStringLiteral("файл: строка заголовка пропущена"),
        QStringLiteral("лист, строка 2: изменён - отзыв после # отброшен"),
        QStringLiteral("лист, строка 5: обрезан - текст длиннее поля таблицы (вопрос 120 знаков, "
                       "ответ 30, файл пояснений 200)"),
        QStringLiteral("лист, строка 6: пропущен - вопрос на соответствие"),
        QStringLiteral("лист, строка 7: пропущен - уровень 100 не помещается в таблицу (можно "
                       "от -9 до 99)"),
    };
    QCOMPARE(sheet.details, expected);

    // Texts count lines, not sheet rows.
    const BankImportPlan text = PlanBankImport(read, BankFormat::Csv, 1);
    QCOMPARE(text.details.at(1), QStringLiteral("строка 2: изменён - отзыв после # отброшен"));

    // A bank of misfits without end is listed by its first ones and a count.
    read.items.clear();
    read.findings.clear();
    // With a limit of N, N+5 findings give N listed lines plus one line that counts the other 5.
    // All N+5 still count as skipped.
    for (int line = 1; line <= BankImportMaxDetails + 5; ++line)
        read.findings << Finding(BankFinding::Skipped, line, QStringLiteral("пустой ответ"));
    const BankImportPlan many = PlanBankImport(read, BankFormat::Gift, 1);
    QCOMPARE(many.skipped, BankImportMaxDetails + 5);
    QCOMPARE(many.details.size(), BankImportMaxDetails + 1);
    QCOMPARE(many.details.at(BankImportMaxDetails - 1),
             QStringLiteral("строка %1: пропущен - пустой ответ").arg(BankImportMaxDetails));
    QCOMPARE(many.details.last(), QStringLiteral("… и ещё 5 таких строк."));
}

void TestEditorBankImport::summaryCountsPerLevelAndNamesTheLevelUsed()
{
    BankRead read;
    read.items = {Item(1, Q(12, QStringLiteral("А?"))), Item(2, Q(2, QStringLiteral("Б?"))),
                  Item(3, Q(12, QStringLiteral("В?"))), Item(4, Q(0, QStringLiteral("Г?")), false)};
    read.findings = {Finding(BankFinding::Skipped, 9, QStringLiteral("верно/неверно"))};
    // Lines are separated by '\r'. Levels 12, 2, 12 plus the levelless item given 5 count as 2 -
    // 1, 5 - 1, 12 - 2, in rising order. Only the file name is shown, not its folder.
    const QString chosen = BankImportSummary(PlanBankImport(read, BankFormat::Gift, 5),
                                             QStringLiteral("/x/y/bank.gift"));
    QCOMPARE(chosen.split(QLatin1Char('\r')),
             QStringList({QStringLiteral("Из файла bank.gift добавлено вопросов: 4."),
                          QStringLiteral("По уровням (уровень - вопросов): 2 - 1, 5 - 1, 12 - 2."),
                          QStringLiteral("Вопросов без уровня в файле: 1; им дан уровень 5, "
                                         "выбранный в переключателе \"Уровень вопроса\"."),
                          QStringLiteral("Пропущено: 1, изменено: 0, обрезано: 0 - по строкам в "
                                         "подробностях.")}));
    // A file's name is text, not a pattern to fill in.
    QVERIFY(BankImportSummary(PlanBankImport(read, BankFormat::Gift, 5), QStringLiteral("/x/Тест%2.gift"))
                .startsWith(QStringLiteral("Из файла Тест%2.gift добавлено вопросов: 4.")));
    // With -1 the levelless item gets level 1, and the summary explains that no level from 1 to 15
    // was marked.
    const QString fallback = BankImportSummary(PlanBankImport(read, BankFormat::Gift, -1),
                                               QStringLiteral("bank.gift"));
    QVERIFY2(fallback.contains(QStringLiteral("им дан уровень 1: в переключателе \"Уровень "
                                              "вопроса\" не выбран уровень от 1 до 15.")),
             qPrintable(fallback));

    // Every item with its level and nothing to list: two lines only.
    read.items.removeLast();
    read.findings.clear();
    QCOMPARE(BankImportSummary(PlanBankImport(read, BankFormat::Csv, 5), QStringLiteral("a.csv"))
                 .count(QLatin1Char('\r')),
             1);
}

void TestEditorBankImport::csvImportTakesLevelsFromRowsAndListsSkippedRows()
{
    newBase({Q(1, QStringLiteral("Был?"))});
    // The header row, a field with doubled quotes and a row whose level is not a number test the
    // CSV reader. Two rows are added; the third is skipped.
    const QByteArray csv = Utf8(QStringLiteral(
        "Уровень;Вопрос;Верный;Неверный 1;Неверный 2;Неверный 3;Пояснение\r\n"
        "3;Столица Франции?;Париж;Рим;Берлин;Мадрид;\r\n"
        "1;\"Кто сказал \"\"Эврика\"\"?\";Архимед;Евклид;Пифагор;Фалес;archimed.htm\r\n"
        "уровень?;Без уровня;а;б;в;г;\r\n"));
    QCOMPARE(importFile(QStringLiteral("bank.csv"), csv), Outcome::Done);

    const QVector<QuestionRow> rows = m_base->table().rows();
    QCOMPARE(rows.size(), 3);
    // The test expects the old level-1 row first, then the new level-1 row, then level 3, so the
    // rows keep level order.
    QCOMPARE(rows.at(1), QuestionRow({1, QStringLiteral("Кто сказал \"Эврика\"?"),
                                      QStringLiteral("Архимед"), QStringLiteral("Евклид"),
                                      QStringLiteral("Пифагор"), QStringLiteral("Фалес"),
                                      QStringLiteral("archimed.htm")}));
    QCOMPARE(rows.at(2).level, 3);
    QVERIFY(m_base->baseChanged());

    QCOMPARE(m_display.reports.size(), 1);
    const RecordingEditorDisplay::Report &report = m_display.reports.front();
    QCOMPARE(report.title, QStringLiteral("Импорт вопросов"));
    QVERIFY2(report.summary.startsWith(QStringLiteral("Из файла bank.csv добавлено вопросов: 2.\r"
                                                      "По уровням (уровень - вопросов): 1 - 1, 3 - 1.")),
             qPrintable(report.summary));
    // The bad row is listed by its number in the sheet.
    bool listed = false;
    for (const QString &line : report.details)
        listed = listed || line.startsWith(QStringLiteral("строка 4: пропущен - "));
    QVERIFY2(listed, qPrintable(report.details.join('\n')));
    // No prompt or dialog came up that the test had not scripted.
    QVERIFY(m_display.allScripted());
}

void TestEditorBankImport::giftImportTakesLevelsFromCategoriesAndTheChosenOne()
{
    newBase({});
    const QByteArray gift = Utf8(QStringLiteral(
        "// Банк из курса\n"
        "::Вне категории::Сколько будет 2+2?{=4 ~3 ~5 ~22}\n"
        "\n"
        "$CATEGORY: $course$/Физика/7\n"
        "\n"
        "::Ньютон::Единица силы?{\n"
        "  =Ньютон\n"
        "  ~Джоуль\n"
        "  ~Ватт\n"
        "  ~Паскаль\n"
        "}\n"
        "\n"
        "::Верно::Земля круглая.{T}\n"));
    QCOMPARE(importFile(QStringLiteral("course.gift"), gift, 9), Outcome::Done);

    const QVector<QuestionRow> rows = m_base->table().rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).level, 7);
    QCOMPARE(rows.at(0).QQ, QStringLiteral("Единица силы?"));
    QCOMPARE(rows.at(0).A1, QStringLiteral("Ньютон"));
    QCOMPARE(rows.at(1).level, 9);
    QCOMPARE(rows.at(1).QQ, QStringLiteral("Сколько будет 2+2?"));

    const RecordingEditorDisplay::Report &report = m_display.reports.front();
    QVERIFY2(report.summary.contains(QStringLiteral("им дан уровень 9, выбранный")),
             qPrintable(report.summary));
    // The true/false question, skipped with its line.
    QVERIFY2(report.details.filter(QStringLiteral("строка 13: пропущен")).size() == 1,
             qPrintable(report.details.join('\n')));
}

void TestEditorBankImport::aikenImportTakesTheChosenLevelOrLevelOne()
{
    // The bytes are in CP1251. The second question offers only two answers and is skipped at its
    // first line, 8. The right answer B goes to the right-answer field, and the rest keep their
    // order.
    const QByteArray aiken = ToCp1251(QStringLiteral(
        "Какой газ нужен для горения?\r\n"
        "A) Азот\r\n"
        "B) Кислород\r\n"
        "C) Гелий\r\n"
        "D) Аргон\r\n"
        "ANSWER: B\r\n"
        "\r\n"
        "Сколько лап у паука?\r\n"
        "A. Шесть\r\n"
        "B. Восемь\r\n"
        "ANSWER: B\r\n"));
    newBase({});
    QCOMPARE(importFile(QStringLiteral("aiken.txt"), aiken), Outcome::Done);
    const QVector<QuestionRow> rows = m_base->table().rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0), QuestionRow({1, QStringLiteral("Какой газ нужен для горения?"),
                                      QStringLiteral("Кислород"), QStringLiteral("Азот"),
                                      QStringLiteral("Гелий"), QStringLiteral("Аргон"), QString()}));
    const RecordingEditorDisplay::Report &report = m_display.reports.front();
    QVERIFY2(report.summary.contains(QStringLiteral("им дан уровень 1: в переключателе")),
             qPrintable(report.summary));
    QVERIFY2(report.details.filter(QStringLiteral("строка 8: пропущен")).size() == 1,
             qPrintable(report.details.join('\n')));

    m_display.reports.clear();
    // Level 14 is the highest in the table, so the new row comes last.
    QCOMPARE(importFile(QStringLiteral("aiken.txt"), aiken, 14), Outcome::Done);
    QCOMPARE(m_base->table().rows().last().level, 14);
}

void TestEditorBankImport::fileNotWhatItsNameSaysChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("said");
    // 0 leaves the file as written; a larger value is reached with QFile::resize.
    QTest::addColumn<qint64>("grownTo"); // the file made this long by a run of zero bytes, or 0
    const QByteArray text = Utf8(QStringLiteral("1;Вопрос?;а;б;в;г\r\n"));
    QTest::newRow("text named xlsx") << "bank.xlsx" << text
                                     << "не является таблицей Excel (.xlsx): это текст, а не архив zip" << qint64(0);
    QTest::newRow("text named ods") << "bank.ods" << text
                                    << "не является таблицей OpenDocument (.ods): это текст" << qint64(0);
    QTest::newRow("zip named csv") << "bank.csv" << QByteArray("PK\x03\x04") + " rest of a zip"
                                   << "не является таблицей CSV (.csv)" << qint64(0);
    QTest::newRow("old Excel named csv")
        << "bank.csv" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10)
        << "это файл старой версии Excel или Word" << qint64(0);
    // Refused before it is read: no bank comes near the size.
    QTest::newRow("larger than any bank") << "huge.csv" << text << "больше 200 МБ"
                                          << BankMaxUnpackedBytes + 1;
}

void TestEditorBankImport::fileNotWhatItsNameSaysChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, said);
    QFETCH(qint64, grownTo);
    newBase({Q(2, QStringLiteral("Был?"))});
    const QVector<QuestionRow> before = m_base->table().rows();
    WriteBytes(file(name), bytes);
    if (grownTo > 0)
        QVERIFY(QFile::resize(file(name), grownTo)); // a hole: no disk space taken
    m_display.files << file(name);
    // The error must name the file in native separators, say what the file really is, and end by
    // saying nothing was added. Table, changed flag and reports must stay as they were.
    const QString error = QnErrorText([&] { m_base->importFile(5); });
    QVERIFY2(error.startsWith(QStringLiteral("Файл %1 ").arg(QDir::toNativeSeparators(file(name)))),
             qPrintable(error));
    QVERIFY2(error.contains(said), qPrintable(error));
    QVERIFY(error.endsWith(QStringLiteral("Ничего не добавлено.")));
    QCOMPARE(m_base->table().rows(), before);
    QVERIFY(!m_base->baseChanged());
    QVERIFY(m_display.reports.isEmpty());
}

void TestEditorBankImport::bankWithNothingToTakeLeavesBaseUnchanged()
{
    newBase({Q(2, QStringLiteral("Был?"))});
    // A bank from which nothing can be taken still ends Done and shows a report with details, but
    // adds no row and leaves the base unchanged.
    const QByteArray csv = Utf8(QStringLiteral("Уровень;Вопрос\r\nдва;без ответов\r\n"));
    QCOMPARE(importFile(QStringLiteral("empty.csv"), csv), Outcome::Done);
    QCOMPARE(m_base->table().rows().size(), 1);
    QVERIFY(!m_base->baseChanged());
    QCOMPARE(m_display.reports.size(), 1);
    QVERIFY(m_display.reports.front().summary.startsWith(
        QStringLiteral("Из файла empty.csv добавлено вопросов: 0.")));
    QVERIFY(!m_display.reports.front().details.isEmpty());
}

void TestEditorBankImport::bankImportCancelledAtEditedRecordAddsNothing()
{
    newBase({Q(2, QStringLiteral("Был?"))});
    // Typing into the current record puts it in editing. changed is taken now, so the later
    // compare shows the cancelled import did not touch it.
    m_base->table().setText(WorkTable::QQ, QStringLiteral("Правлю"));
    const bool changed = m_base->baseChanged();
    // This answers the question about the record being edited; Cancel stops the import before
    // anything is read into the table.
    m_display.yesNoCancel << YesNoCancel::Cancel;
    const QByteArray csv = Utf8(QStringLiteral("3;Новый?;а;б;в;г\r\n"));
    QCOMPARE(importFile(QStringLiteral("new.csv"), csv), Outcome::Cancelled);
    QCOMPARE(m_base->table().rows().size(), 1);
    QCOMPARE(m_base->table().current().QQ, QStringLiteral("Правлю")); // still being typed
    QCOMPARE(m_base->baseChanged(), changed);
    // Exactly one info message is recorded, and no report, since nothing was imported.
    QCOMPARE(m_display.only({QStringLiteral("info ")}).size(), 1);
    QVERIFY(m_display.reports.isEmpty());
}

// The editor's own lines keep their import: the first letters upper-cased, a bad line stops.
void TestEditorBankImport::barTextStillGoesTheOldWay()
{
    newBase({});
    // The bar-separated line goes through the older reader: the first letter is upper-cased,
    // braces are plain text, and no report is shown.
    const QByteArray bar = ToCp1251(QStringLiteral("2|множества {x=1}?|да|нет|а|б|\r\n"));
    QCOMPARE(importFile(QStringLiteral("bar.txt"), bar), Outcome::Done);
    QCOMPARE(m_base->table().rows().at(0).QQ, QStringLiteral("Множества {x=1}?"));
    QVERIFY(m_display.reports.isEmpty());
}

void TestEditorBankImport::exportedBaseImportsAsTheSameRecords_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("xlsx") << "out.xlsx";
    QTest::newRow("csv") << "out.csv";
    QTest::newRow("gift") << "out.gift";
    QTest::newRow("gift as txt") << "out.txt";
}

void TestEditorBankImport::exportedBaseImportsAsTheSameRecords()
{
    QFETCH(QString, name);
    // Texts that each format must guard: separators, quotes, GIFT's special characters, a
    // formula-like start, Latin and Cyrillic, an explanation path.
    const QVector<QuestionRow> rows = {
        {12, QStringLiteral("Что значит {x} = ~y # z: «да»?"), QStringLiteral("=A1+1"),
         QStringLiteral("a;b,c"), QStringLiteral("\"в кавычках\""), QStringLiteral("-5"),
         QStringLiteral("C:\\Пояснения\\x.htm")},
        {1, QStringLiteral("Первый вопрос"), QStringLiteral("Да"), QStringLiteral("Нет"),
         QStringLiteral("Может быть"), QStringLiteral("Не знаю"), QString()},
        {1, QStringLiteral("second // not a comment"), QStringLiteral("@home"),
         QStringLiteral("\\back"), QStringLiteral("[html] tag"), QStringLiteral("x"), QString()},
    };
    // Export must not change the changed flag, and the save dialog must offer noname.xlsx under
    // its title. The base is then replaced and the file imported back.
    QCOMPARE(m_base->newBase(), Outcome::Done);
    QVERIFY(m_base->table().appendRows(rows));
    const bool changed = m_base->baseChanged();
    m_display.files << file(name);
    QCOMPARE(m_base->exportBase(), Outcome::Done);
    QCOMPARE(m_base->baseChanged(), changed);
    QCOMPARE(m_display.dialogs.last().title, QStringLiteral("Выгрузка базы вопросов"));
    QCOMPARE(m_display.dialogs.last().fileName, QStringLiteral("noname.xlsx"));

    m_display.yesNo << false; // "Файл был изменен!": No
    QCOMPARE(m_base->newBase(), Outcome::Done);
    m_display.files << file(name);
    QCOMPARE(m_base->importFile(), Outcome::Done);
    // In level order, as exported.
    QVector<QuestionRow> expected = rows;
    // Export writes rows in level order, so the expected rows are sorted stably by level to keep
    // ties in their first order.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    QCOMPARE(m_base->table().rows(), expected);
    // Nothing skipped, changed or cut (a header row may be noted).
    QVERIFY2(!m_display.reports.last().summary.contains(QStringLiteral("Пропущено")),
             qPrintable(m_display.reports.last().details.join('\n')));
}

// The bytes in png are the picture's content; it is written twice into the page folder, to be read
// back later.
void TestEditorBankImport::moodleXmlCarriesExplanationPicturesBothWays()
{
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    // A saved web page showing a picture of its folder twice, one outside its folder and one by
    // address; a picture as the explanation itself; a text document and a web address.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("docs/lens_files")));
    WriteBytes(file(QStringLiteral("docs/lens_files/ray one.png")), png);
    WriteBytes(file(QStringLiteral("outside.png")), "not to be sent");
    WriteBytes(file(QStringLiteral("docs/lens.html")),
               "<html><body><p>Lens</p><img src=\"lens_files/ray%20one.png\"><img src='lens_files/ray one.png'>"
               "<img src=\"../outside.png\"><img src=\"https://example.org/a.png\"></body></html>");
    WriteBytes(file(QStringLiteral("eye.gif")), "GIF89a picture");
    WriteBytes(file(QStringLiteral("notes.txt")), "text");
    const QVector<QuestionRow> rows = {
        Q(1, QStringLiteral("Что видит глаз?"), QStringLiteral("Свет"), file(QStringLiteral("eye.gif"))),
        Q(1, QStringLiteral("Текст?"), QStringLiteral("Да"), QStringLiteral("notes.txt")),
        Q(2, QStringLiteral("Адрес?"), QStringLiteral("Да"), QStringLiteral("https://example.org/q.htm")),
        Q(3, QStringLiteral("Какая линза собирает?"), QStringLiteral("Выпуклая"), QStringLiteral("docs/lens.html")),
    };
    newBase(rows);
    m_display.files << file(QStringLiteral("bank.xml"));
    QCOMPARE(m_base->exportBase(), Outcome::Done);
    // Only the page's own folder picture is taken, once, even though it is referenced twice, once
    // percent-encoded. The picture outside the folder and the web address are not taken.
    QCOMPARE(ExplanationPictures(m_dir->path() + QLatin1Char('/'), rows.at(3).A5),
             (QVector<BankFile>{{"ray one.png", png}}));

    // Back in: the same records, the pictures on pages of their own beside the bases, past a
    // name that is taken already.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("bank-1_files")));
    m_display.yesNo << false;
    QCOMPARE(m_base->newBase(), Outcome::Done);
    m_display.files << file(QStringLiteral("bank.xml"));
    QCOMPARE(m_base->importFile(), Outcome::Done);
    QVERIFY2(!m_display.reports.last().summary.contains(QStringLiteral("Пропущено")),
             qPrintable(m_display.reports.last().details.join('\n')));
    const QVector<QuestionRow> got = m_base->table().rows();
    QCOMPARE(got.size(), rows.size());
    const QStringList pages{QStringLiteral("bank-2.html"), QString(), QString(), QStringLiteral("bank-3.html")};
    const QVector<QByteArray> pictures{"GIF89a picture", {}, {}, png};
    for (int i = 0; i < got.size(); ++i) {
        QuestionRow expected = rows.at(i);
        expected.A5 = pages.at(i);
        QCOMPARE(got.at(i), expected);
        if (pages.at(i).isEmpty())
            continue;
        // The page shows its one picture from its own folder.
        const QString page = file(pages.at(i));
        const QString html = QString::fromUtf8(ReadBytes(page));
        QVERIFY2(html.contains(expected.QQ), qPrintable(html));
        const QStringList shown = BankHtmlPictures(html);
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).startsWith(QFileInfo(page).completeBaseName() + QStringLiteral("_files/")));
        // The picture reference is percent-decoded and read relative to the base folder, so it
        // must point into the page's own _files folder and hold the original bytes.
        QCOMPARE(ReadBytes(file(QUrl::fromPercentEncoding(shown.at(0).toUtf8()))), pictures.at(i));
    }
}

// Cancel at the edited record must leave no page or picture folder for the Moodle bank, and no new
// row.
void TestEditorBankImport::moodlePagesGoWhenTheImportIsCancelled()
{
    newBase({Q(2, QStringLiteral("Был?"))});
    m_base->table().setText(WorkTable::QQ, QStringLiteral("Правлю"));
    m_display.yesNoCancel << YesNoCancel::Cancel;
    const QByteArray bank = WriteMoodleBank({Q(3, QStringLiteral("С картинкой?"))}, QStringLiteral("b"),
                                            {{{"p.png", "picture"}}});
    QCOMPARE(importFile(QStringLiteral("new.xml"), bank), Outcome::Cancelled);
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("new-1.html"))));
    QVERIFY(!QFileInfo::exists(file(QStringLiteral("new-1_files"))));
    QCOMPARE(m_base->table().rows().size(), 1);
}

void TestEditorBankImport::exportSettlesTheEditedRecordFirst()
{
    newBase({Q(1, QStringLiteral("Первый?")), Q(2, QStringLiteral("Второй?"))});
    // The second record is made current and edited, so export must first settle this pending edit.
    QVERIFY(m_base->table().moveTo(1));
    m_base->table().setText(WorkTable::QQ, QStringLiteral("Исправленный?"));

    // Cancel: no dialog, no file, the text still being edited.
    m_display.yesNoCancel << YesNoCancel::Cancel;
    // On Cancel no save dialog is shown, and the table stays in editing.
    QCOMPARE(m_base->exportBase(), Outcome::Cancelled);
    QVERIFY(m_display.only({QStringLiteral("save ")}).isEmpty());
    QCOMPARE(m_base->table().state(), WorkTable::State::Editing);

    // Yes: the record is stored and given out with its new text.
    m_display.yesNoCancel << YesNoCancel::Yes;
    m_display.files << file(QStringLiteral("out.csv"));
    // On Yes the edit is stored before the save dialog, so the written CSV holds the new text.
    QCOMPARE(m_base->exportBase(), Outcome::Done);
    QVERIFY(QString::fromUtf8(ReadBytes(file(QStringLiteral("out.csv"))))
                .contains(QStringLiteral("Исправленный?")));
    QCOMPARE(m_base->table().current().QQ, QStringLiteral("Исправленный?"));
    QVERIFY(m_display.allScripted());
}

void TestEditorBankImport::exportRefusesUnknownExtensionNamingTheFile()
{
    newBase({Q(1, QStringLiteral("Первый?"))});
    m_display.files << file(QStringLiteral("out.doc"));
    // An unknown extension is refused with the file named in native separators; no file is
    // written, and the wait window is not left open.
    const QString error = QnErrorText([&] { m_base->exportBase(); });
    QVERIFY2(error.startsWith(QStringLiteral("Файл %1: ")
                                  .arg(QDir::toNativeSeparators(file(QStringLiteral("out.doc"))))),
             qPrintable(error));
    QVERIFY(!QFile::exists(file(QStringLiteral("out.doc"))));
    QVERIFY(!m_display.waitShown);

    // A closed table gives nothing out.
    m_base->table().close();
    // Once the table is closed, export stops at once with the error that the table is not active.
    QCOMPARE(QnErrorText([&] { m_base->exportBase(); }), QStringLiteral("Таблица не активна"));
}

// Runs the test class without a GUI application.
QTEST_GUILESS_MAIN(TestEditorBankImport)
#include "test_editor_bankimport.moc"
