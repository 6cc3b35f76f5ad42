#pragma once
// The editor's main window with scripted answers: every message box and file dialog of the
// question base goes to a recording display that answers from its scripts, and the help topics
// the window would open are recorded instead. The real wait window is shown as well. The window
// works in a temporary program folder and a temporary folder for its working tables.

#include "editorwindow.h"
#include "folderstore.h"
#include "questionfile.h"
#include "recordingeditordisplay.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>

class LevelProposalDialog;
class QLineEdit;
class QPrinter;
class QToolButton;

class ScriptedEditorWindow : public EditorWindow
{
    Q_OBJECT
public:
    ScriptedEditorWindow(ClassStore &store, const QString &programFolder, const QString &tempFolder);

    RecordingEditorDisplay script;
    QList<int> helpTopics;
    int helpContents = 0;

    // The texts of the error boxes shown, in order.
    QStringList errors() const;
    // The questions asked, as recorded: "yesno <text>", "okcancel <text>", "ync <text>".
    QStringList asked() const;

    bool askYesNo(const QString &text) override { return script.askYesNo(text); }
    bool askOkCancel(const QString &text) override { return script.askOkCancel(text); }
    YesNoCancel askYesNoCancel(const QString &text) override { return script.askYesNoCancel(text); }
    bool askRecover(const QString &text) override { return script.askRecover(text); }
    void errorBox(const QString &text) override { script.errorBox(text); }
    void infoBox(const QString &text) override { script.infoBox(text); }
    std::optional<QString> chooseOpenFile(const FileDialogSetup &setup) override
    {
        return script.chooseOpenFile(setup);
    }
    std::optional<QString> chooseSaveFile(const FileDialogSetup &setup) override
    {
        return script.chooseSaveFile(setup);
    }
    void showWait(const QString &caption) override;
    void closeWait() override;
    void showReport(const QString &title, const QString &summary, const QString &details) override
    {
        script.showReport(title, summary, details);
    }
    // Recorded as a report, and shown in the window's bar as well.
    void showNotice(const QString &title, const QString &summary, const QString &details) override
    {
        script.showNotice(title, summary, details);
        EditorWindow::showNotice(title, summary, details);
    }

    // Stands in for the print dialog: sets up the printer (a PDF file, say) and answers; a
    // print without it fails the test.
    std::function<bool(QPrinter &printer)> printerHook;

protected:
    bool askPrinter(QPrinter &printer) override;
    void showHelpTopic(int context) override { helpTopics << context; }
    void showHelpContents() override { ++helpContents; }
};

// A question of `level` with the answers "Да", "Нет", "Может быть", "Не знаю" and no explanation.
QuestionRow Row(int level, const QString &question);
// Three questions of the levels 1, 2 and 12: "Первый?", "Второй?", "Третий?".
QVector<QuestionRow> ThreeRows();

// Types `text` into `w` key by key, as a keyboard with any layout would (QTest::keyClicks takes
// ASCII only).
void TypeText(QWidget *w, const QString &text);

struct EditorWindowFixture;

// What a print preview showed: `open` brings up the preview dialog `name` under `owner` (a click,
// say); once the dialog's own event loop runs, its title and page count are taken and it is
// closed. pages is -1 when no preview came up.
struct PreviewSeen
{
    QString title;
    int pages = -1;
};
PreviewSeen SeePreview(QWidget *owner, const QString &name, const std::function<void()> &open);
// Opens the grid's cell editor on (row, column) and types `text` over the cell's text, with no
// Enter: the editor stays open and the table has heard nothing yet. Null when no editor opened.
QLineEdit *TypeWithoutEnter(const EditorWindowFixture &f, int row, int column, const QString &text);

// Types `text` into the grid's cell over the editor the grid opens, and commits it with Enter:
// the record is in editing with the text.
void TypeIntoCell(const EditorWindowFixture &f, int row, int column, const QString &text);
// The questions of a question file as the editor reads them.
QVector<QuestionRow> ReadBack(const QString &path);
// Each question's level, by the question's text.
QMap<QString, int> LevelsByQuestion(const QVector<QuestionRow> &rows);
// Whether a fixture's window finds the size, place, columns and border that an earlier window
// of the test left in the user's settings, or opens as on a first start.
enum class WindowMemory { Forget, Keep };

// A window over fresh temporary folders, shown.
struct EditorWindowFixture
{
    explicit EditorWindowFixture(WindowMemory memory = WindowMemory::Forget);
    ~EditorWindowFixture();

    template<typename T = QWidget> T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QToolButton *button(const QString &name) const;
    // Clicks a tool button or navigator button by objectName; fails the test when it is
    // missing or disabled.
    void click(const QString &name) const;
    // Writes a question file into the program folder and opens it.
    void openBase(const QVector<QuestionRow> &rows, const QString &name = "base.faq");
    void openBase(const QByteArray &bytes, const QString &name = "base.faq");

    QTemporaryDir programDir;
    QTemporaryDir tempDir;
    QString programFolder;
    QString tempFolder;
    FolderStore store{programFolder};
    ScriptedEditorWindow *window = nullptr;
};

// Clicks "Предложить уровни" on the grade sheet page, `lesson` typed at the prompt; `onDialog`
// runs once the proposal's dialog is up (and must close it). False when no dialog came.
bool RunLevelProposal(EditorWindowFixture &f, const QString &lesson,
                      const std::function<void(LevelProposalDialog &)> &onDialog);
