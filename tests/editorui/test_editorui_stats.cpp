// The question statistics on the "Оценки" page: read from a data folder's answer log through the
// store, shown in a sortable table with the counts line and the chart, exported and printed.

// Before the grade sheet, whose function SheetRow would hide the spreadsheet's row type.
#include "bankformat.h"

#include "folderstore.h"
#include "gradesheetpage.h"

#include "answerlog.h"
#include "difficultychart.h"
#include "registry.h"
#include "results.h"
#include "testsupport.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Code used for every write and for every answer to the prompt in build().
const QString LessonCode = QStringLiteral("ФИЗ-1");

// The right answer is the question text plus " верно", the same text answer() records, so logged
// answers match this base's questions. The last field is empty.
QuestionRow Row(int level, const QString &question)
{
    return {level, question, question + QStringLiteral(" верно"), QStringLiteral("неверно 1"),
            QStringLiteral("неверно 2"), QStringLiteral("неверно 3"), QString()};
}

} // namespace

class TestEditorUiStats : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void showsEachQuestionsFiguresAndFlags();
    void countsGradesWithoutAnswersAndNamesUnreadableLines();
    void sortsByAFigure();
    void chartsShareWrongByLevelBesideTheIdealLine();
    void exportReadsBack_data();
    void exportReadsBack();
    void printsTheQuestionsAfterTheSheet();
    void lessonWithoutAnswersShowsAnEmptyTableAndPrintsNoPage();

private:
    // By default, no lifeline was used and the answer took 10 seconds.
    void answer(const QString &student, const QString &question, int level, AnswerChoice choice,
                unsigned lifelines = NoLifeline, int seconds = 10);
    void build();
    // The table's row (as the view shows it) of the question whose text begins so.
    int rowOf(const QString &question) const;
    QString cell(int row, StatColumn column) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<FolderStore> m_store;
    std::unique_ptr<GradeSheetPage> m_page;
    QStringList m_errors;
};

// Every answer goes into LessonCode's log for base a.faq. The right-answer text is built as in
// Row, so it matches that question of the base.
void TestEditorUiStats::answer(const QString &student, const QString &question, int level,
                               AnswerChoice choice, unsigned lifelines, int seconds)
{
    RecordAnswer(LessonCode, student, QStringLiteral("a.faq"), question,
                 question + QStringLiteral(" верно"), level, choice, lifelines, seconds, m_folder);
}

// Ten students play "ФИЗ-1" on the base a.faq:
// - "Столица" (level 1): 8 right, 2 chose the first wrong answer; one right answer used 50:50;
//   times 10 s, one of 30 s;
// - "Ноль" (level 2), asked of the 8 who went on: 5 wrong (all the second wrong answer), 3 stops:
//   nobody right;
// - a question since deleted from the base, answered right once at level 1.
// Петрова has answers, Сидоров none; the log has one line no program wrote.
void TestEditorUiStats::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path() + QLatin1Char('/');
    SaveLesson(LessonCode,
               {QStringLiteral("ФИЗМАТ"), QStringLiteral("2"), QStringLiteral("Ф-21"),
                QStringLiteral("ФИЗИКА"), QStringLiteral("Оптика"), QStringLiteral("a.faq")},
               m_folder);
    WriteQuestionFile(m_folder + QStringLiteral("a.faq"),
                      {Row(1, QStringLiteral("Столица")), Row(2, QStringLiteral("Ноль")),
                       Row(3, QStringLiteral("Никем не заданный"))});
    // Петрова has logged answers and Сидоров none, so one grade counts as having no recorded
    // answers.
    WriteResult(LessonCode, QStringLiteral("Петрова А.В."), 1, QStringLiteral("Неудовлетворительно"), m_folder);
    WriteResult(LessonCode, QStringLiteral("Сидоров И."), 0, QStringLiteral("Неудовлетворительно"), m_folder);

    // Столица: 8 right and 2 second-choice answers. One of the right answers used 50:50, and one
    // answer took 30 s, so the mean is (9 × 10 + 30) / 10 = 12. The 8 right go on to Ноль: 5
    // answer Third and 3 stop.
    for (int i = 0; i < 10; ++i) {
        const QString student = i == 0 ? QStringLiteral("Петрова А.В.") : QStringLiteral("Ученик %1").arg(i);
        const bool right = i < 8;
        answer(student, QStringLiteral("Столица"), 1, right ? AnswerChoice::Right : AnswerChoice::Second,
               i == 1 ? FiftyFifty : NoLifeline, i == 2 ? 30 : 10);
        if (right)
            answer(student, QStringLiteral("Ноль"), 2, i < 5 ? AnswerChoice::Third : AnswerChoice::Stopped);
    }
    // Not in a.faq; one right answer at level 1, so its share right is 100.
    answer(QStringLiteral("Ученик 1"), QStringLiteral("Удалённый"), 1, AnswerChoice::Right);
    QFile log(AnswerLogPath(m_folder));
    QVERIFY(log.open(QIODevice::Append));
    log.write("not an answer\r\n");
    log.close();

    m_store = std::make_unique<FolderStore>(m_folder);
    m_page = std::make_unique<GradeSheetPage>(*m_store, m_folder);
    m_errors.clear();
    // Only errors and the date are hooked; these tests ask no questions.
    m_page->errorHook = [this](const QString &text) { m_errors << text; };
    m_page->todayHook = [] { return QDate(2026, 12, 17); };
    m_page->resize(900, 700);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestEditorUiStats::cleanup()
{
    m_page.reset();
    m_dir.reset();
}

void TestEditorUiStats::build()
{
    // Always answers LessonCode, and any error during the build fails the test on the spot.
    m_page->promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return LessonCode;
    };
    QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("buildSheetButton")), Qt::LeftButton);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
}

int TestEditorUiStats::rowOf(const QString &question) const
{
    const QAbstractItemModel *model = m_page->statsView()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        // startsWith, since the deleted question is shown with a prefix before its digest.
        if (model->index(r, int(StatColumn::Question)).data().toString().startsWith(question))
            return r;
    }
    // -1 when no row matches; the tests check for it before using the row.
    return -1;
}

QString TestEditorUiStats::cell(int row, StatColumn column) const
{
    return m_page->statsView()->model()->index(row, int(column)).data().toString();
}

void TestEditorUiStats::showsEachQuestionsFiguresAndFlags()
{
    build();
    auto *tabs = m_page->findChild<QTabWidget *>(QStringLiteral("sheetTabs"));
    QVERIFY(tabs);
    // The stats tab is made current so that the table can be visible.
    tabs->setCurrentWidget(m_page->findChild<QWidget *>(QStringLiteral("statsPage")));
    QVERIFY(m_page->findChild<QTableView *>(QStringLiteral("statsTable"))->isVisible());
    // Three rows: Столица, Ноль and the deleted question. The level-3 question that nobody was
    // asked has no row.
    QCOMPARE(m_page->statsView()->model()->rowCount(), 3);

    const int capital = rowOf(QStringLiteral("Столица"));
    QVERIFY(capital >= 0);
    // Asked 10 and 8 right gives 80. Wrong1 is 2 of 10, so 20.
    const QVector<QPair<StatColumn, QString>> capitalCells = {
        {StatColumn::Level, QStringLiteral("1")},       {StatColumn::Asked, QStringLiteral("10")},
        {StatColumn::ShareRight, QStringLiteral("80")}, {StatColumn::MeanSeconds, QStringLiteral("12")},
        {StatColumn::Lifelines, QStringLiteral("1")},   {StatColumn::Stops, QStringLiteral("0")},
        {StatColumn::Wrong1, QStringLiteral("20")},     {StatColumn::Wrong2, QStringLiteral("0")},
        {StatColumn::Wrong3, QStringLiteral("0")},      {StatColumn::Discrimination, QString()},
        {StatColumn::Flags, QString()}};
    for (const auto &[column, expected] : capitalCells)
        QCOMPARE(cell(capital, column), expected);

    const int zero = rowOf(QStringLiteral("Ноль"));
    QVERIFY(zero >= 0);
    QCOMPARE(cell(zero, StatColumn::Asked), QStringLiteral("8"));
    QCOMPARE(cell(zero, StatColumn::ShareRight), QStringLiteral("0"));
    QCOMPARE(cell(zero, StatColumn::Stops), QStringLiteral("3"));
    // 100 matches 5 of the 5 answers that were not stops; 5 of all 8 would give 62.5.
    QCOMPARE(cell(zero, StatColumn::Wrong2), QStringLiteral("100"));
    QCOMPARE(cell(zero, StatColumn::Flags), QStringLiteral("никто не ответил верно"));
    // The flag's hint gives its rule; the wrong answer's hint gives its text.
    const QAbstractItemModel *model = m_page->statsView()->model();
    QVERIFY(model->index(zero, int(StatColumn::Flags)).data(Qt::ToolTipRole).toString()
                .contains(QStringLiteral("ни разу верно")));
    QCOMPARE(model->index(zero, int(StatColumn::Wrong2)).data(Qt::ToolTipRole).toString(),
             QStringLiteral("Неверно 2")); // the base's reader capitalises a field's first letter

    // The deleted question: shown by its digest, marked, last.
    const QString ghost = QuestionDigest(QStringLiteral("Удалённый"), QStringLiteral("Удалённый верно"));
    const int gone = rowOf(QStringLiteral("нет в базе: ") + ghost);
    // Last row, flagged through NotInBaseRole, which the base questions lack.
    QCOMPARE(gone, 2);
    QVERIFY(model->index(gone, 0).data(ItemStatsModel::NotInBaseRole).toBool());
    QVERIFY(!model->index(capital, 0).data(ItemStatsModel::NotInBaseRole).toBool());
    QCOMPARE(cell(gone, StatColumn::ShareRight), QStringLiteral("100"));
}

void TestEditorUiStats::countsGradesWithoutAnswersAndNamesUnreadableLines()
{
    build();
    const QString summary = m_page->findChild<QLabel *>(QStringLiteral("statsSummary"))->text();
    // 3 questions and 19 answers; 1 grade without answers (Сидоров); 1 unreadable line, with its 1
    // field of 8; 1 question not in the base; the log's file name.
    for (const QString &expected :
         {QStringLiteral("Вопросов: 3, ответов: 19."), QStringLiteral("Оценок без записанных ответов: 1."),
          QStringLiteral("Нечитаемых строк журнала ответов: 1."),
          QStringLiteral("Вопросов, которых нет в базе: 1."), QStringLiteral("строка 20: полей 1 вместо 8"),
          QStringLiteral("vorbal.ans")})
        QVERIFY2(summary.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + summary));
}

void TestEditorUiStats::sortsByAFigure()
{
    build();
    QTableView *view = m_page->statsView();
    // Ascending share right: Ноль 0, Столица 80, the deleted question 100.
    view->sortByColumn(int(StatColumn::ShareRight), Qt::AscendingOrder);
    QCOMPARE(cell(0, StatColumn::ShareRight), QStringLiteral("0"));
    QCOMPARE(cell(1, StatColumn::ShareRight), QStringLiteral("80"));
    QCOMPARE(cell(2, StatColumn::ShareRight), QStringLiteral("100"));
    // Numbers sort as numbers, not as texts ("8" after "10").
    view->sortByColumn(int(StatColumn::Asked), Qt::DescendingOrder);
    // Descending asked: 10, 8, 1. Sorting as text would put "8" first.
    QCOMPARE(cell(0, StatColumn::Asked), QStringLiteral("10"));
    QCOMPARE(cell(1, StatColumn::Asked), QStringLiteral("8"));
    QCOMPARE(cell(2, StatColumn::Asked), QStringLiteral("1"));
}

void TestEditorUiStats::chartsShareWrongByLevelBesideTheIdealLine()
{
    build();
    const DifficultyPoints &points = m_page->difficultyChart()->points();
    // Each question becomes (level, share wrong): Столица (1, 20), Ноль (2, 100) and the deleted
    // one (1, 0).
    QCOMPARE(points.questions, (QVector<QPointF>{{1, 20}, {2, 100}, {1, 0}}));
    // Mean of each level: level 1 is (20 + 0) / 2 = 10, and level 2 is 100.
    QCOMPARE(points.levelMeans, (QVector<QPointF>{{1, 10}, {2, 100}}));
    // The ideal line runs from 0 at the lowest level present to 100 at the highest.
    QCOMPARE(points.ideal, (QVector<QPointF>{{1, 0}, {2, 100}}));
}

// One export to each format, both read back into rows.
void TestEditorUiStats::exportReadsBack_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QStringLiteral("out.xlsx");
    QTest::newRow("csv") << QStringLiteral("out.csv");
}

void TestEditorUiStats::exportReadsBack()
{
    QFETCH(QString, file);
    build();
    const QString path = m_folder + file;
    QVector<FileDialogSetup> setups;
    m_page->saveFileHook = [&](const FileDialogSetup &setup) -> std::optional<QString> {
        setups << setup;
        return path;
    };
    QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("statsExportButton")), Qt::LeftButton);
    QCOMPARE(setups.size(), 1);
    // The suggested name ends in .xlsx in both rows; the written format follows the path the hook
    // returns.
    QCOMPARE(setups[0].fileName, QStringLiteral("Вопросы ФИЗ-1.xlsx"));
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));

    const QByteArray bytes = ReadBytes(path);
    // The struct keyword names the spreadsheet's row type even where a function named SheetRow is
    // in scope.
    QVector<struct SheetRow> rows;
    if (file.endsWith(QStringLiteral(".xlsx"))) {
        rows = ReadXlsxRows(bytes);
    } else {
        // Checks the three leading bytes and the summary, which the CSV carries above the table.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral("Оценок без записанных ответов: 1.")));
        // The table begins after the title, the summary and an empty line; no field of this
        // fixture needs quoting.
        QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        // The file ends with CRLF, so the split leaves an empty last piece.
        QCOMPARE(lines.takeLast(), QString());
        // Skips the title and summary lines down to the header row.
        while (!lines.isEmpty() && !lines.first().startsWith(QStringLiteral("Уровень;")))
            lines.removeFirst();
        for (const QString &line : lines)
            rows.append({0, line.split(QLatin1Char(';'))});
    }
    // Header plus one row per question, in the table's default order.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].cells, StatisticsCaptions());
    QCOMPARE(rows[1].cells.mid(0, 4),
             (QStringList{QStringLiteral("1"), QStringLiteral("Столица"), QStringLiteral("10"),
                          QStringLiteral("80")}));
    QCOMPARE(rows[1].cells.value(int(StatColumn::MeanSeconds)), QStringLiteral("12"));
    QCOMPARE(rows[2].cells.value(int(StatColumn::Flags)), QStringLiteral("никто не ответил верно"));
    // The deleted question comes last, under its prefix.
    QVERIFY(rows[3].cells.value(1).startsWith(QStringLiteral("нет в базе: ")));
}

void TestEditorUiStats::printsTheQuestionsAfterTheSheet()
{
    build();
    // Prints straight through printTo, with no dialog hook involved.
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = m_folder + QStringLiteral("sheet.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    m_page->printTo(&printer);
    // Starts at page 3: pages 1 and 2 are the sheet and the chart, and the questions follow them.
    const QString text = ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("3"), pdf,
                                                           QStringLiteral("-")});
    for (const QString &expected : {QStringLiteral("Вопросы занятия ФИЗ-1"), QStringLiteral("Столица"),
                                    QStringLiteral("никто"),
                                    QStringLiteral("Оценок без записанных ответов: 1.")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text));
}

void TestEditorUiStats::lessonWithoutAnswersShowsAnEmptyTableAndPrintsNoPage()
{
    // Without the answer log, the table is empty and both grades count as having no answers.
    QVERIFY(QFile::remove(AnswerLogPath(m_folder)));
    build();
    QCOMPARE(m_page->statsView()->model()->rowCount(), 0);
    QVERIFY(m_page->statsSummary()->text().contains(QStringLiteral("Оценок без записанных ответов: 2.")));
    QPrinter printer(QPrinter::HighResolution);
    const QString pdf = m_folder + QStringLiteral("sheet.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    m_page->printTo(&printer);
    const QString info = ProgramOutput(QStringLiteral("pdfinfo"), {pdf});
    // Two pages, the sheet and the chart: an empty question table adds no page.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(info));
}

QTEST_MAIN(TestEditorUiStats)
#include "test_editorui_stats.moc"
