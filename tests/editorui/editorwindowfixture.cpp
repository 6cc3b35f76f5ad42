/*
 * Helpers shared by the editor window UI tests. ScriptedEditorWindow is an EditorWindow whose
 * dialogs are answered from its script: it records wait-window calls there as well as showing
 * them, and it hands the print dialog to printerHook. EditorWindowFixture owns the program and
 * temporary folders, a store and the shown window. openBase writes a question file into the
 * program folder and queues its path in the script before clicking the open button. The cell
 * helpers drive the grid's line editor with key events, and SeePreview and RunLevelProposal poll
 * with timers for modal dialogs that block the call that opened them.
 */
#include "editorwindowfixture.h"

#include "gradesheetpage.h"
#include "levelproposaldialog.h"
#include "questionfile.h"
#include "testsupport.h"
#include "windowplace.h"

#include <QApplication>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QThread>
#include <QTimer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

QuestionRow Row(int level, const QString &question)
{
    // The brace order follows QuestionRow's fields: level, question, four answer texts, and an
    // empty last field.
    return {level, question, QStringLiteral("Да"), QStringLiteral("Нет"),
            QStringLiteral("Может быть"), QStringLiteral("Не знаю"), QString()};
}

QVector<QuestionRow> ThreeRows()
{
    // The levels are 1, 2 and 12, so the rows are not evenly spaced by level.
    return {Row(1, QStringLiteral("Первый?")), Row(2, QStringLiteral("Второй?")),
            Row(12, QStringLiteral("Третий?"))};
}

ScriptedEditorWindow::ScriptedEditorWindow(ClassStore &store, const QString &programFolder,
                                           const QString &tempFolder)
    : EditorWindow(store, programFolder, tempFolder)
{
}

QStringList ScriptedEditorWindow::errors() const
{
    // Keeps only error lines and strips their prefix, e.g. "error X" becomes "X".
    QStringList texts = script.only({QStringLiteral("error ")});
    for (QString &t : texts)
        t.remove(0, int(qstrlen("error ")));
    return texts;
}

QStringList ScriptedEditorWindow::asked() const
{
    // Unlike errors(), the prefixes are kept, so a test can tell which of the three kinds of
    // question was asked.
    return script.only({QStringLiteral("yesno "), QStringLiteral("okcancel "),
                        QStringLiteral("ync ")});
}

void ScriptedEditorWindow::showWait(const QString &caption)
{
    // The base runs first so the real wait window still appears; the script only records it.
    EditorWindow::showWait(caption);
    script.showWait(caption);
}

void ScriptedEditorWindow::closeWait()
{
    EditorWindow::closeWait();
    script.closeWait();
}

bool ScriptedEditorWindow::askPrinter(QPrinter &printer)
{
    // Without a hook the test fails here and no print dialog opens; the base dialog is never
    // called.
    if (!printerHook) {
        QTest::qFail("print dialog without a printerHook", __FILE__, __LINE__);
        return false;
    }
    return printerHook(printer);
}

void TypeText(QWidget *w, const QString &text)
{
    // One key event per character, with the character as the event text, so the editor's validator
    // sees each one as it is typed.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

EditorWindowFixture::EditorWindowFixture(WindowMemory memory)
    : programFolder(programDir.path() + QLatin1Char('/'))
    , tempFolder(tempDir.path() + QLatin1Char('/'))
{
    // This is called before the window is built, so the new window cannot read what was forgotten.
    if (memory == WindowMemory::Forget)
        ForgetEditorWindowMemory();
    window = new ScriptedEditorWindow(store, programFolder, tempFolder);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

EditorWindowFixture::~EditorWindowFixture()
{
    // The window is a raw pointer owned by the fixture and deleted only here.
    delete window;
}

QToolButton *EditorWindowFixture::button(const QString &name) const
{
    return find<QToolButton>(name);
}

void EditorWindowFixture::click(const QString &name) const
{
    QToolButton *b = button(name);
    QVERIFY2(b, qPrintable(name));
    // A missing or disabled button fails the test with its name instead of clicking nothing.
    QVERIFY2(b->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
    QTest::mouseClick(b, Qt::LeftButton);
}

void EditorWindowFixture::openBase(const QVector<QuestionRow> &rows, const QString &name)
{
    openBase(QuestionFileBytes(rows), name);
}

void EditorWindowFixture::openBase(const QByteArray &bytes, const QString &name)
{
    const QString path = programFolder + name;
    WriteBytes(path, bytes);
    // The queued path answers the file dialog that the open button raises.
    window->script.files << path;
    click(QStringLiteral("openButton"));
}

QLineEdit *TypeWithoutEnter(const EditorWindowFixture &f, int row, int column, const QString &text)
{
    auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
    const QModelIndex cell = grid->model()->index(row, column);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("fieldEditor"));
    // Returns null when editing opened no line editor named fieldEditor.
    if (!editor)
        return nullptr;
    // Selecting all first makes the typed text replace the cell's content rather than add to it.
    editor->selectAll();
    TypeText(editor, text);
    return editor;
}

void TypeIntoCell(const EditorWindowFixture &f, int row, int column, const QString &text)
{
    QLineEdit *editor = TypeWithoutEnter(f, row, column, text);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid commits the editor's text queued
}

QVector<QuestionRow> ReadBack(const QString &path)
{
    QVector<QuestionRow> rows;
    ReadQuestionFile(path, rows);
    return rows;
}

// Polls every 20 ms while open() blocks. It acts only once the preview is the active modal widget
// inside a running event loop, then records the title and page count and rejects the preview so
// that open() returns. If no preview appears, the returned value stays default.
PreviewSeen SeePreview(QWidget *owner, const QString &name, const std::function<void()> &open)
{
    PreviewSeen seen;
    // Looks for the preview until its own event loop runs, however long it takes to come up.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, owner, [&] {
        auto *preview = owner->findChild<QPrintPreviewDialog *>(name);
        if (!preview || !preview->isVisible() || QApplication::activeModalWidget() != preview
            || QThread::currentThread()->loopLevel() == 0)
            return;
        closer.stop();
        seen.title = preview->windowTitle();
        if (auto *widget = preview->findChild<QPrintPreviewWidget *>())
            seen.pages = widget->pageCount();
        preview->reject();
    });
    closer.start();
    open();
    return seen;
}

QMap<QString, int> LevelsByQuestion(const QVector<QuestionRow> &rows)
{
    QMap<QString, int> out;
    for (const QuestionRow &r : rows)
        out[r.QQ] = r.level;
    return out;
}

bool RunLevelProposal(EditorWindowFixture &f, const QString &lesson,
                      const std::function<void(LevelProposalDialog &)> &onDialog)
{
    auto *page = f.find<GradeSheetPage>(QStringLiteral("gradeSheetPage"));
    // Every prompt the page raises is answered with the given lesson.
    page->promptHook = [lesson](const QString &, const QString &) -> std::optional<QString> {
        return lesson;
    };
    bool shown = false;
    // Looks for the dialog until it comes (opening a base first runs events of its own); gone
    // with this call, so that it never fires after a click that showed nothing.
    QTimer wait;
    wait.setInterval(10);
    QObject::connect(&wait, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<LevelProposalDialog *>(QApplication::activeModalWidget());
        // The flag stops a second tick during onDialog from handling the same dialog again.
        if (!dialog || shown)
            return;
        shown = true;
        wait.stop();
        onDialog(*dialog);
        // The dialog is rejected only if onDialog left it open, so the click can return.
        if (dialog->isVisible())
            dialog->reject();
    });
    wait.start();
    f.click(QStringLiteral("proposeLevelsButton"));
    // False when the click showed no dialog.
    return shown;
}
