/*
 * Exercises the grade sheet page against a temporary data folder that holds one lesson and results
 * for two lessons. Each test gets a fresh store and page from init, whose hooks replace every
 * dialog: messages land in m_errors, m_questions and m_informed, and yes/no questions get the
 * answer in m_answerYes. build() answers the lesson-code prompt and clicks the build button. The
 * tests then check the rendered document, the chart counts, PDF printing and preview, CSV export,
 * clearing with a backup copy, the help button and the automatic refresh when the results register
 * changes. cleanup drops the page before the temporary folder.
 */
#include "folderstore.h"
#include "gradesheetpage.h"
#include "lessonspage.h"

#include "editorwindowfixture.h"

#include "cp1251.h"
#include "registry.h"
#include "results.h"
#include "sheetchart.h"
#include "testsupport.h"

#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include <memory>

namespace {

// Fixed day returned by todayHook, so the sheet's date line can be compared as exact text.
const QDate Today(2026, 12, 16);

// Scans blocks from the document's start and returns the first whose text contains the given text
// anywhere in it. With no match it returns an invalid block, which the tests check through
// isValid().
QTextBlock BlockWith(QTextDocument *document, const QString &text)
{
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        if (b.text().contains(text))
            return b;
    }
    return {};
}

} // namespace

class TestEditorUiSheet : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void builtSheetShowsInTheViewWithColumnsThatLineUp();
    void lessonWithoutResultsKeepsThePreviousSheet();
    void printsOneJobWithTheSheetAndTheChartToPdf();
    void cancelledPrintDialogPrintsNothing();
    void previewShowsTheSheetAndTheChartPage();
    void exportsTheSheetAsCsv();
    void clearingAsksFirstAndLeavesTheViewAlone();
    void clearingWithoutTrashSaysWhereTheCopyWent();
    void helpButtonAsksForThePageHelp();
    void folderHasNoOpeningsNorLiveGames();
    void sheetFollowsTheRegisterWrittenByAnotherSeat();

private:
    void build(const QString &typed);

    // Recreated by every init, so each test works on its own copy of the lesson and results files.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<FolderStore> m_store;
    std::unique_ptr<GradeSheetPage> m_page;
    // Texts handed to errorHook, in the order the page reported them.
    QStringList m_errors;
    // Texts of the yes/no questions the page asked.
    QStringList m_questions;
    // Texts handed to informHook.
    QStringList m_informed;
    // Answer the yes/no hook gives. init leaves it as it is, so each test that clears results sets
    // it before clicking.
    bool m_answerYes = false;
};

void TestEditorUiSheet::init()
{
    // A temporary folder that failed to be made would leave every later path meaningless, hence
    // the QVERIFY.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The trailing slash matters: the page and helpers receive the folder as a prefix to which
    // file names are appended.
    m_folder = m_dir->path() + QLatin1Char('/');
    // Creates a trash folder in the generic data location, so clearing can put its copy of the
    // results there. The no-trash test points the data home at a file instead.
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/Trash")));
    // The lesson's fields come back in the printed header; the PDF test looks for the faculty and
    // the topic.
    SaveLesson(QStringLiteral("ФИЗ-1"),
               {QStringLiteral("ФИЗМАТ"), QStringLiteral("2"), QStringLiteral("Ф-21"),
                QStringLiteral("ФИЗИКА"), QStringLiteral("Оптика"), QStringLiteral("a.faq")},
               m_folder);
    // Two results for ФИЗ-1, with 12 and 5 points and different grades. They give the two table
    // rows, their two colours, and chart counts of one at levels 12 and 5.
    WriteResult(QStringLiteral("ФИЗ-1"), QStringLiteral("Петрова А.В."), 12, QStringLiteral("Хорошо"), m_folder);
    WriteResult(QStringLiteral("ФИЗ-1"), QStringLiteral("Сидоров И."), 5, QStringLiteral("Удовлетворительно"), m_folder);
    // A result of another lesson: it must not show on the ФИЗ-1 sheet, and clearing ФИЗ-1 must
    // keep it.
    WriteResult(QStringLiteral("ХИМ-2"), QStringLiteral("Орлов О."), 15, QStringLiteral("Отлично"), m_folder);

    // The store is made after the files are written, so it starts on the seeded folder.
    m_store = std::make_unique<FolderStore>(m_folder);
    m_page = std::make_unique<GradeSheetPage>(*m_store, m_folder);
    m_errors.clear();
    m_questions.clear();
    m_informed.clear();
    m_page->informHook = [this](const QString &text) { m_informed << text; };
    m_page->errorHook = [this](const QString &text) { m_errors << text; };
    // Records the question, then answers from m_answerYes as it is at the moment of asking.
    m_page->askYesNoHook = [this](const QString &text) {
        m_questions << text;
        return m_answerYes;
    };
    m_page->todayHook = [] { return Today; };
    // Shown and exposed before any test runs, so clicks reach a mapped widget and isVisible
    // reflects the page's own choice.
    m_page->resize(900, 700);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestEditorUiSheet::cleanup()
{
    // The page goes first, while the folder it reads from still exists.
    m_page.reset();
    m_dir.reset();
}

void TestEditorUiSheet::build(const QString &typed)
{
    // Checks the prompt's caption and label. Any other prompt gets a marker text instead of the
    // typed code, so the checks on the built sheet would not find the expected lesson.
    m_page->promptHook = [typed](const QString &caption, const QString &label) -> std::optional<QString> {
        if (caption != QStringLiteral("Тест-игра") || label != QStringLiteral("Введите код занятия:"))
            return QStringLiteral("<wrong prompt>");
        return typed;
    };
    // The click makes the page ask promptHook for the code and build the sheet from it.
    QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("buildSheetButton")), Qt::LeftButton);
}

void TestEditorUiSheet::builtSheetShowsInTheViewWithColumnsThatLineUp()
{
    // Before any build, export is disabled and the chart is hidden.
    auto *csv = m_page->findChild<QToolButton *>(QStringLiteral("csvButton"));
    QVERIFY(!csv->isEnabled());
    QVERIFY(m_page->chart()->isHidden());
    build(QStringLiteral(" физ-1  ")); // answered in small letters, with blanks around
    QVERIFY(m_errors.isEmpty());

    QTextDocument *doc = m_page->view()->document();
    // The document opens with an empty block, then a ruler of a space and 65 underscores; the PDF
    // test counts four such rulers on page one.
    QCOMPARE(doc->begin().text(), QString());
    QCOMPARE(doc->begin().next().text(), QLatin1Char(' ') + QString(65, QLatin1Char('_')));
    const QTextBlock petrova = BlockWith(doc, QStringLiteral("ПЕТРОВА А.В."));
    const QTextBlock sidorov = BlockWith(doc, QStringLiteral("СИДОРОВ И."));
    // Names are upper-cased ("Петрова А.В." becomes "ПЕТРОВА А.В.") and padded so that the colons
    // of every row fall in the same columns as the header row.
    QCOMPARE(petrova.text(), QStringLiteral(" : ПЕТРОВА А.В.                 :   12    : Хорошо               : "));
    // The ФИЗ-1 rows are adjacent blocks, with nothing between them.
    QCOMPARE(petrova.next(), sidorov);
    // Row colour depends on the result: blue for the "Хорошо" row, green for the
    // "Удовлетворительно" row.
    QCOMPARE(petrova.begin().fragment().charFormat().foreground().color(), QColor(0, 0, 255));
    QCOMPARE(sidorov.begin().fragment().charFormat().foreground().color(), QColor(0, 128, 0));
    const QTextBlock title = BlockWith(doc, QStringLiteral("ВЕДОМОСТЬ"));
    QCOMPARE(title.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QVERIFY(title.begin().fragment().charFormat().font().bold());
    // The date line comes from todayHook, written with a leading space.
    QVERIFY(BlockWith(doc, QStringLiteral(" 16.12.2026")).isValid());
    QVERIFY(m_page->view()->isReadOnly());

    // Courier New, or its metric twin: every row of the table is as wide as the header row.
    const QFont base = doc->defaultFont();
    QVERIFY2(base.family() == QStringLiteral("Courier New") || base.family() == QStringLiteral("Liberation Mono"),
             qPrintable(base.family()));
    // Base size is given in pixels, not points; the PDF test relies on the printed ruler getting
    // its width in this base size too.
    QCOMPARE(base.pixelSize(), 15);
    const QTextBlock header = BlockWith(doc, QStringLiteral("Фамилия И.О."));
    const QFontMetricsF rowMetrics(petrova.begin().fragment().charFormat().font());
    // Equal advances for rows with different letters only hold for a fixed-pitch font, so that is
    // checked before the width comparison.
    QVERIFY(QFontInfo(petrova.begin().fragment().charFormat().font()).fixedPitch());
    QCOMPARE(rowMetrics.horizontalAdvance(petrova.text()), rowMetrics.horizontalAdvance(header.text()));

    // A successful build enables export and shows the chart.
    QVERIFY(csv->isEnabled());
    QVERIFY(m_page->chart()->isVisible());
    // levels is indexed by points, so the 12- and 5-point results each count once. The four grade
    // slots hold one each for the two fixture grades.
    QCOMPARE(m_page->chart()->counts().levels[12], 1);
    QCOMPARE(m_page->chart()->counts().levels[5], 1);
    QCOMPARE(m_page->chart()->counts().grades, (std::array<int, 4>{0, 1, 1, 0}));
}

void TestEditorUiSheet::lessonWithoutResultsKeepsThePreviousSheet()
{
    // A good sheet is built first, so there is something to keep.
    build(QStringLiteral("ФИЗ-1"));
    const QString sheet = m_page->view()->toPlainText();
    build(QStringLiteral("БИО-3"));
    build(QString()); // Cancel gives the empty code
    // The unknown code and the empty code each report "no data", and neither replaces the view or
    // the chart counts.
    QCOMPARE(m_errors, (QStringList{QStringLiteral("По этому занятию данных нет!"),
                                    QStringLiteral("По этому занятию данных нет!")}));
    QCOMPARE(m_page->view()->toPlainText(), sheet);
    QCOMPARE(m_page->chart()->counts().grades, (std::array<int, 4>{0, 1, 1, 0}));

    // Without the results file, the build reports the open failure. It is the third error, with
    // the path in native separators.
    QFile::remove(ResultsPath(m_folder));
    build(QStringLiteral("ФИЗ-1"));
    QCOMPARE(m_errors.value(2),
             QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(ResultsPath(m_folder))));
}

void TestEditorUiSheet::printsOneJobWithTheSheetAndTheChartToPdf()
{
    build(QStringLiteral("ФИЗ-1"));
    const QString pdf = m_folder + QStringLiteral("sheet.pdf");
    QString docName;
    // Stands in for the print dialog: it records the document name, sends the printer's output to
    // a PDF file and returns true as an accepted dialog.
    m_page->printDialogHook = [&](QPrinter &printer) {
        docName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("printSheetButton")), Qt::LeftButton);
    QCOMPARE(docName, QStringLiteral("Ведомость"));
    QVERIFY(QFile::exists(pdf));

    // Two pages in one file: the sheet, then the chart.
    const QString info = ProgramOutput(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Ведомость"))), qPrintable(info));
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(info));
    // Layout mode keeps the padding, so the rows compare with the same columns as in the view.
    const QString firstPage = ProgramOutput(QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                                   QStringLiteral("-")});
    for (const QString &expected :
         {QStringLiteral("ВЕДОМОСТЬ"), QStringLiteral("оценки знаний"), QStringLiteral("Факультет: ФИЗМАТ"),
          QStringLiteral("Тема: Оптика"),
          QStringLiteral(": ПЕТРОВА А.В.                 :   12    : Хорошо               :"),
          QStringLiteral(": СИДОРОВ И.                   :    5    : Удовлетворительно    :"),
          QStringLiteral("16.12.2026")})
        QVERIFY2(firstPage.contains(expected), qPrintable(expected + QStringLiteral("\n") + firstPage));

    // Every ruler is printed across the table, about 430 points at 11 points a line (the first
    // one too, in the base size that the view gives in screen pixels).
    const QString words = ProgramOutput(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
                               QStringLiteral("-")});
    // The bbox output gives each word with its xMin and xMax. A word of exactly 65 underscores is
    // a ruler, and its width is xMax minus xMin.
    const QRegularExpression ruler(QStringLiteral("xMin=\"([0-9.]+)\"[^>]*xMax=\"([0-9.]+)\"[^>]*>_{65}<"));
    QVector<double> widths;
    for (auto it = ruler.globalMatch(words); it.hasNext();) {
        const auto m = it.next();
        widths << m.captured(2).toDouble() - m.captured(1).toDouble();
    }
    // With an advance of 0.6 em at 11 points, 65 × 0.6 × 11 = 429 points, inside the 400 to 460
    // window.
    QCOMPARE(widths.size(), 4);
    for (const double width : widths)
        QVERIFY2(width > 400 && width < 460, qPrintable(QString::number(width)));
}

void TestEditorUiSheet::cancelledPrintDialogPrintsNothing()
{
    build(QStringLiteral("ФИЗ-1"));
    const QString pdf = m_folder + QStringLiteral("sheet.pdf");
    // Points the printer at a file but returns false, as a cancelled dialog; the page must print
    // nothing, so no file appears.
    m_page->printDialogHook = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return false;
    };
    QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("printSheetButton")), Qt::LeftButton);
    QVERIFY(!QFile::exists(pdf));
}

void TestEditorUiSheet::previewShowsTheSheetAndTheChartPage()
{
    build(QStringLiteral("ФИЗ-1"));
    // The click is passed as a lambda so the helper can catch the preview window it opens. The
    // title carries the document name, and the pages are the sheet and the chart.
    const PreviewSeen seen = SeePreview(m_page.get(), QStringLiteral("printPreview"), [&] {
        QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("previewButton")),
                          Qt::LeftButton);
    });
    QCOMPARE(seen.title, QStringLiteral("Предварительный просмотр: Ведомость"));
    QCOMPARE(seen.pages, 2);
}

void TestEditorUiSheet::exportsTheSheetAsCsv()
{
    // Lower case again: the code is upper-cased for both the lookup and the suggested file name.
    build(QStringLiteral("хим-2"));
    const QString path = m_folder + QStringLiteral("out.csv");
    QVector<FileDialogSetup> setups;
    // Records each dialog setup and answers with a fixed path; exactly one dialog is expected.
    m_page->saveFileHook = [&](const FileDialogSetup &setup) -> std::optional<QString> {
        setups << setup;
        return path;
    };
    QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("csvButton")), Qt::LeftButton);
    QCOMPARE(setups.size(), 1);
    QCOMPARE(setups[0].fileName, QStringLiteral("Ведомость ХИМ-2.csv"));
    QCOMPARE(setups[0].defaultSuffix, QStringLiteral("csv"));
    // Three leading bytes, then UTF-8 text. The rows are separated by ";" and end in CRLF, and
    // ХИМ-2's single result is numbered 1.
    QCOMPARE(ReadBytes(path), "\xEF\xBB\xBF"
                                  + QStringLiteral("№;Фамилия И.О.;Вопросы;Оценка\r\n1;ОРЛОВ О.;15;Отлично\r\n")
                                        .toUtf8());
}

void TestEditorUiSheet::clearingAsksFirstAndLeavesTheViewAlone()
{
    build(QStringLiteral("ФИЗ-1"));
    const QString sheet = m_page->view()->toPlainText();
    // Byte copy of the register, to prove that a "no" answer changes nothing.
    const QByteArray before = ReadBytes(ResultsPath(m_folder));
    // Clearing asks for the code through the same prompt hook as building.
    m_page->promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return QStringLiteral("физ-1");
    };
    auto *clear = m_page->findChild<QToolButton *>(QStringLiteral("clearResultsButton"));

    m_answerYes = false;
    // With "no", the question is asked once and the file stays byte for byte the same.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(m_questions, QStringList{QStringLiteral("Очистить файл результатов?")});
    QCOMPARE(ReadBytes(ResultsPath(m_folder)), before);

    m_answerYes = true;
    // With "yes", only ФИЗ-1's lines go, ХИМ-2's result stays, and the already built sheet is not
    // rebuilt.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(m_questions.size(), 2);
    QCOMPARE(CountLessonLines(QStringLiteral("ФИЗ-1"), m_folder), 0);
    QCOMPARE(ReadLessonResults(QStringLiteral("ХИМ-2"), m_folder).size(), 1);
    QCOMPARE(m_page->view()->toPlainText(), sheet);
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(m_informed, QStringList()); // the copy went to the trash, where it is looked for

    // Nothing left to clear: refused before the question.
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(m_questions.size(), 2);
    QCOMPARE(m_errors, QStringList{QStringLiteral("По этому занятию данных нет!")});
}

void TestEditorUiSheet::clearingWithoutTrashSaysWhereTheCopyWent()
{
    const QByteArray before = ReadBytes(ResultsPath(m_folder));
    const QString notAFolder = m_folder + QStringLiteral("data");
    // A plain file named data stands where the data home should be. No trash folder can be made
    // beneath it, so the page has to keep its copy elsewhere.
    WriteBytes(notAFolder, "x");
    const ScopedEnv noTrash({{"XDG_DATA_HOME", QFile::encodeName(notAFolder)}});
    m_page->promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return QStringLiteral("ФИЗ-1");
    };
    m_answerYes = true;
    QTest::mouseClick(m_page->findChild<QToolButton *>(QStringLiteral("clearResultsButton")), Qt::LeftButton);

    QVERIFY(m_errors.isEmpty());
    QCOMPARE(CountLessonLines(QStringLiteral("ФИЗ-1"), m_folder), 0);
    // The copy lands beside the register, matching vorbal.rez.*.bak. It equals the old contents,
    // and the message names its native path.
    const QStringList backups = QDir(m_folder).entryList({QStringLiteral("vorbal.rez.*.bak")}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(ReadBytes(m_folder + backups.front()), before);
    QCOMPARE(m_informed.size(), 1);
    QVERIFY2(m_informed.front().contains(QDir::toNativeSeparators(m_folder + backups.front())),
             qPrintable(m_informed.front()));
}

void TestEditorUiSheet::helpButtonAsksForThePageHelp()
{
    // Counts helpRequested emissions; the page only signals and shows no help of its own.
    QSignalSpy help(m_page.get(), &GradeSheetPage::helpRequested);
    QCOMPARE(m_page->helpButton(), m_page->findChild<QToolButton *>(QStringLiteral("sheetHelpButton")));
    QTest::mouseClick(m_page->helpButton(), Qt::LeftButton);
    QCOMPARE(help.count(), 1);
    // Tooltips of the four buttons, in this order.
    const QStringList hints{QStringLiteral("Сформировать ведомость оценок"), QStringLiteral("Напечатать ведомость"),
                            QStringLiteral("Очистить файл результатов"), QStringLiteral("Подсказка")};
    QStringList got;
    for (const char *name : {"buildSheetButton", "printSheetButton", "clearResultsButton", "sheetHelpButton"})
        got << m_page->findChild<QToolButton *>(QString::fromLatin1(name))->toolTip();
    QCOMPARE(got, hints);
}

// Every lesson of a folder is always open, and the folder keeps no games: the page has neither.
void TestEditorUiSheet::folderHasNoOpeningsNorLiveGames()
{
    // A lessons page on the same store and folder, checked for the same absent widgets.
    LessonsPage lessons(*m_store, m_folder);
    for (QWidget *page : {static_cast<QWidget *>(m_page.get()), static_cast<QWidget *>(&lessons)}) {
        for (const char *name : {"lessonOpeningPanel", "openLessonButton", "closeLessonButton",
                                 "lessonStateLabel", "liveTable", "liveCounts"})
            QVERIFY2(!page->findChild<QWidget *>(QString::fromLatin1(name)), name);
    }
    // The sheet page holds exactly two tabs.
    QCOMPARE(m_page->tabs()->count(), 2);
}

void TestEditorUiSheet::sheetFollowsTheRegisterWrittenByAnotherSeat()
{
    build(QStringLiteral("ФИЗ-1"));
    QTextDocument *doc = m_page->view()->document();
    // The new student is not on the sheet before the write.
    QVERIFY(!BlockWith(doc, QStringLiteral("ОРЛОВА")).isValid());
    // A seat records a result as the game does, into the register the page reads.
    WriteResult(QStringLiteral("ФИЗ-1"), QStringLiteral("Орлова Е."), 15, QStringLiteral("Отлично"), m_folder);
    // No click follows the write: the page picks up the changed register by itself within a
    // second.
    QTRY_VERIFY_WITH_TIMEOUT(BlockWith(doc, QStringLiteral("ОРЛОВА Е.")).isValid(), 1000);
    // The two fixture results plus the new one; its "Отлично" makes one excellent grade in the
    // chart.
    QCOMPARE(m_page->sheet()->records.size(), 3);
    QCOMPARE(m_page->chart()->counts().grades[int(Grade::Excellent)], 1);
    QVERIFY(m_errors.isEmpty());
}

QTEST_MAIN(TestEditorUiSheet)
#include "test_editorui_sheet.moc"
