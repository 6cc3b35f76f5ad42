// Banks in and out through the window: the new tool buttons, the import taking the level marked
// in the selector, text still being typed kept by export and print, and the printed base.
#include "baseprint.h"
#include "editorwindowfixture.h"
#include "printedbase.h"
#include "questionbase.h"
#include "testsupport.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// `count` questions spread over the levels 1..15, in level order as a question file has them.
QVector<QuestionRow> ManyRows(int count)
{
    QVector<QuestionRow> rows;
    // The level is 1 + i*15/count in integer division, so levels never decrease and stay in 1..15;
    // with count 60 the rows i=0..3 get level 1, i=4 gets 2 and i=59 gets 1+885/60 = 15, four
    // questions a level.
    for (int i = 0; i < count; ++i)
        rows << Row(1 + i * 15 / count, QStringLiteral("Вопрос номер %1?").arg(i + 1));
    return rows;
}

} // namespace

class TestEditorUiBank : public QObject
{
    Q_OBJECT
private slots:
    // Qt's test mode points the standard writable locations at test folders, so the settings and
    // data the editor writes stay out of the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void toolButtonsHaveHintsAndWaitForABase_data();
    void toolButtonsHaveHintsAndWaitForABase();
    void importGivesTheMarkedLevelToQuestionsWithoutOne();
    void exportKeepsTheTextStillBeingTyped();
    void printedBaseGroupsMarksAndEscapes();
    void printsThePrintedBaseWithPageNumbersToPdf();
    void previewShowsThePrintedBase();
};

void TestEditorUiBank::toolButtonsHaveHintsAndWaitForABase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("hint");
    // Each row gives a tool button's object name and its full tooltip; the preview row has no
    // shortcut in its hint.
    QTest::newRow("export") << "exportButton" << "Выгрузить базу в таблицу или для Moodle (Ctrl+E)";
    QTest::newRow("print") << "printBaseButton" << "Печать базы (Ctrl+P)";
    QTest::newRow("preview") << "previewBaseButton" << "Предварительный просмотр печати базы";
}

void TestEditorUiBank::toolButtonsHaveHintsAndWaitForABase()
{
    QFETCH(QString, name);
    QFETCH(QString, hint);
    EditorWindowFixture f;
    QToolButton *b = f.button(name);
    QVERIFY(b);
    QCOMPARE(b->toolTip(), hint);
    // The accessible name is the hint cut before " (Ctrl": "Печать базы (Ctrl+P)" gives "Печать
    // базы", and the preview hint, lacking that text, is kept whole.
    QCOMPARE(b->accessibleName(), hint.section(QStringLiteral(" (Ctrl"), 0, 0));
    QVERIFY(!b->isEnabled()); // nothing to give out before a base is open
    f.openBase(ThreeRows());
    QVERIFY(b->isEnabled());
}

void TestEditorUiBank::importGivesTheMarkedLevelToQuestionsWithoutOne()
{
    EditorWindowFixture f;
    f.openBase(ThreeRows());
    // The selector follows the current row, so the level it marks is the one the imported question
    // without a level must take.
    f.window->base().table().moveTo(2); // the question of level 12: the selector marks 12
    const QString aiken = f.programFolder + QStringLiteral("aiken.txt");
    // An Aiken question carries no level of its own; its right answer B is "4".
    WriteBytes(aiken, QStringLiteral("Сколько будет 2+2?\nA) 3\nB) 4\nC) 5\nD) 22\nANSWER: B\n").toUtf8());
    // The queued name is what the import's file prompt gets, so no real dialog opens.
    f.window->script.files << aiken;
    f.click(QStringLiteral("importButton"));
    QCOMPARE(f.window->errors(), QStringList());
    const QVector<QuestionRow> rows = f.window->base().table().rows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.last().level, 12);
    // The right answer is stored in A1, whatever letter the Aiken file gave it.
    QCOMPARE(rows.last().A1, QStringLiteral("4"));
    QCOMPARE(f.window->script.dialogs.last().title, QStringLiteral("Импорт вопросов!"));
    QCOMPARE(f.window->script.reports.size(), 1);
    QVERIFY(f.window->script.reports.front().summary.contains(QStringLiteral("им дан уровень 12")));
}

// A cell still open in the grid is taken in first, so what was typed is given out.
void TestEditorUiBank::exportKeepsTheTextStillBeingTyped()
{
    EditorWindowFixture f;
    f.openBase(ThreeRows());
    // The text is typed into row 0, column 1, and the editor is left open with no Enter.
    QVERIFY(TypeWithoutEnter(f, 0, 1, QStringLiteral("Набрано, но не сохранено")));

    const QString out = f.programFolder + QStringLiteral("out.gift");
    // The export first asks to save changes; allScripted below checks that this answer and the
    // file name were both taken.
    f.window->script.yesNoCancel << YesNoCancel::Yes; // "Сохранить сделанные изменения?"
    f.window->script.files << out;
    f.click(QStringLiteral("exportButton"));
    QCOMPARE(f.window->errors(), QStringList());
    QVERIFY(f.window->script.allScripted());
    QVERIFY2(QString::fromUtf8(ReadBytes(out)).contains(QStringLiteral("Набрано, но не сохранено")),
             ReadBytes(out).constData());
    // Row 0's question field holds the typed text, so the open editor was committed to the table,
    // not only written to the file.
    QCOMPARE(f.window->base().table().rows().at(0).QQ, QStringLiteral("Набрано, но не сохранено"));
}

void TestEditorUiBank::printedBaseGroupsMarksAndEscapes()
{
    // In file order the level 3 question comes first, so the printed order checks sorting by
    // level; its markup characters must come out literally, not as tags.
    const QVector<QuestionRow> rows = {
        {3, QStringLiteral("Что значит <b> & <i>?"), QStringLiteral("Теги"), QStringLiteral("Ничего"),
         QStringLiteral("Буквы"), QStringLiteral("Числа"), QStringLiteral("теги.htm")},
        {1, QStringLiteral("Первый?"), QStringLiteral("Да"), QStringLiteral("Нет"),
         QStringLiteral("Может"), QStringLiteral("Никогда"), QString()},
        {1, QStringLiteral("Второй первого?"), QStringLiteral("Два"), QStringLiteral("Три"),
         QStringLiteral("Четыре"), QStringLiteral("Пять"), QString()},
    };
    const std::unique_ptr<QTextDocument> document =
        PrintedBaseDocument(rows, QStringLiteral("физика"), QDate(2026, 12, 16));
    const QString mark = RightAnswerMark(document->defaultFont());
    const QString text = document->toPlainText();
    // Header, then levels ascending, the file's order kept within a level.
    const QStringList inOrder = {QStringLiteral("База вопросов «физика»"),
                                 QStringLiteral("Дата: 16.12.2026. Вопросов: 3."),
                                 QStringLiteral("Уровень 1"), QStringLiteral("1. Первый?"),
                                 mark + QStringLiteral(" Да"), QStringLiteral("Никогда"),
                                 QStringLiteral("2. Второй первого?"), QStringLiteral("Уровень 3"),
                                 QStringLiteral("1. Что значит <b> & <i>?"),
                                 mark + QStringLiteral(" Теги"),
                                 QStringLiteral("Пояснение: теги.htm")};
    // Each piece is searched from the end of the one found before, so the list must appear in this
    // order and none may be skipped.
    qsizetype at = 0;
    for (const QString &piece : inOrder) {
        const qsizetype found = text.indexOf(piece, at);
        QVERIFY2(found >= 0, qPrintable(piece + QStringLiteral("\n---\n") + text));
        at = found + piece.size();
    }
    // One mark for each of the three questions, so wrong answers carry none.
    QCOMPARE(text.count(mark + QLatin1Char(' ')), 3);
    // The right answer is bold, a wrong one is not.
    const QTextCursor right = document->find(mark + QStringLiteral(" Да"));
    QVERIFY(right.charFormat().fontWeight() >= QFont::Bold);
    QVERIFY(document->find(QStringLiteral("Никогда")).charFormat().fontWeight() < QFont::Bold);
    // The counts per level and in all.
    const QString html = PrintedBaseHtml(rows, QStringLiteral("физика"), QDate(2026, 12, 16), mark);
    // The count table has one column per level present (1 and 3, no gaps) and a total; level 1
    // holds 2 questions, level 3 holds 1.
    QVERIFY(html.contains(QStringLiteral("<th>1</th><th>3</th><th>Всего</th>")));
    QVERIFY(html.contains(QStringLiteral("<td align=\"center\">2</td><td align=\"center\">1</td>")));
}

void TestEditorUiBank::printsThePrintedBaseWithPageNumbersToPdf()
{
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
               "pdftotext (poppler-utils) is not installed");
    EditorWindowFixture f;
    f.openBase(ManyRows(60), QStringLiteral("история.faq"));
    const QString pdf = f.programFolder + QStringLiteral("base.pdf");
    QString docName;
    // The hook takes the print dialog's place: it records the document name, sends output to a PDF
    // file, and returning true lets printing go on.
    f.window->printerHook = [&](QPrinter &printer) {
        docName = printer.docName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    f.click(QStringLiteral("printBaseButton"));
    QCOMPARE(f.window->errors(), QStringList());
    // The document name is built from the base's file name without its ".faq" suffix.
    QCOMPARE(docName, QStringLiteral("База вопросов история"));

    const QString info = ProgramOutput(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Sixty questions need at least three pages, so page numbering is checked beyond the first
    // page.
    QVERIFY2(pages.hasMatch() && pages.captured(1).toInt() >= 3, qPrintable(info));
    // Each page ends with its number.
    for (int page = 1; page <= 3; ++page) {
        // With -f and -l equal, pdftotext extracts that single page, and "-" writes it to standard
        // output.
        const QString text = ProgramOutput(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                  QString::number(page), pdf, QStringLiteral("-")});
        QVERIFY2(text.trimmed().endsWith(QString::number(page)), qPrintable(text.right(200)));
    }
    // The last question is present, so the long base was printed to its end.
    QVERIFY(ProgramOutput(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                .contains(QStringLiteral("Вопрос номер 60?")));

    // A cancelled dialog prints nothing.
    QFile::remove(pdf);
    f.window->printerHook = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // Returning false acts as a cancelled print dialog.
        return false;
    };
    f.click(QStringLiteral("printBaseButton"));
    QVERIFY(!QFile::exists(pdf));
}

void TestEditorUiBank::previewShowsThePrintedBase()
{
    EditorWindowFixture f;
    f.openBase(ManyRows(60));
    // SeePreview runs the click and reads the preview window named "basePreview" that it opens.
    const PreviewSeen seen = SeePreview(f.window, QStringLiteral("basePreview"),
                                        [&] { f.click(QStringLiteral("previewBaseButton")); });
    // With no file name given to openBase, the title names the base "base".
    QCOMPARE(seen.title, QStringLiteral("Предварительный просмотр: база вопросов base"));
    QVERIFY2(seen.pages >= 3, qPrintable(QString::number(seen.pages)));
}

// QTEST_MAIN supplies main, creating the application and running the slots in declaration order;
// the moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEditorUiBank)
#include "test_editorui_bank.moc"
