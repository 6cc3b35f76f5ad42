#pragma once
// The editor's main window: the general tool bar, the pages "Вопросы", "Темы" and "Оценки", and
// the status line that shows the long hint of the control under the mouse.
//
// The window is the question base's display: its message boxes and file dialogs are virtual, so
// that a test answers them without a modal dialog.

#include "commandrunner.h"
#include "editordisplay.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class BaseCheckDialog;
class ClassStore;
class LessonsPage;
class QPrinter;
class QTabWidget;
class QToolButton;
class QuestionBase;
class QuestionsPage;
class UndoHistory;

// Sets the application title "Kvizor Модуль преподавателя." (what the task bar shows), the icon
// and the window font; the editor's main() calls it before the window is made.
void SetUpEditorApplication();

class EditorWindow : public QMainWindow, public EditorDisplay
{
    Q_OBJECT
public:
    // The file dialogs start in `dataFolder`, which also holds the lessons and the results; the
    // working tables go to `tempFolder`, the user's private folder of working tables (both with
    // a trailing separator).
    // `store` keeps the class's lessons and results and must outlive the window.
    EditorWindow(ClassStore &store, const QString &dataFolder, const QString &tempFolder,
                 QWidget *parent = nullptr);
    ~EditorWindow() override;

    // A question file to open once the window is first shown (after the offer to recover a
    // left-over table), as the open command would open it: a file named on the command line.
    // Call before the first show.
    void openAtStart(const QString &path) { m_startFile = path; }

    QuestionBase &base() const { return *m_base; }
    UndoHistory &undoHistory() const { return *m_undo; }

    // The help context of the page now shown: 40, 60 or 70.
    int pageHelpContext() const;
    // The help context for F1: that of the page holding `w`, 10 outside the pages.
    int helpContextOf(const QWidget *w) const;

    // EditorDisplay
    bool askYesNo(const QString &text) override;
    bool askOkCancel(const QString &text) override;
    YesNoCancel askYesNoCancel(const QString &text) override;
    bool askRecover(const QString &text) override;
    void errorBox(const QString &text) override;
    void infoBox(const QString &text) override;
    std::optional<QString> chooseOpenFile(const FileDialogSetup &setup) override;
    std::optional<QString> chooseSaveFile(const FileDialogSetup &setup) override;
    void showWait(const QString &caption) override;
    void closeWait() override;
    void setBaseCommandsEnabled(bool enabled) override;
    // A message box with the summary and the list in its details.
    void showReport(const QString &title, const QString &summary, const QString &details) override;
    // In the bar over the grid of "Вопросы", with the list behind its "Подробнее..." button.
    void showNotice(const QString &title, const QString &summary, const QString &details) override;

public slots:
    // A page switch: F1 and the help buttons then open the topic of the page shown.
    void pageChanged(int index);
    void openBase();
    void newBase();
    // Saves to the base's file; asks for a name only when the base has none yet.
    void saveBase();
    // Saves under a name asked for every time.
    void saveBaseAs();
    // Takes the last change of the base back, or does the one taken back again.
    void undoChange();
    void redoChange();
    // The list of the changes since the base was opened, to step back and forth through.
    void showChangeHistory();
    // Imports questions from a file; those without a level take the one marked in the level
    // selector.
    void importQuestions();
    // Closes the window like its close button.
    void exitProgram();
    // The help topic of the page shown.
    void openPageHelp();
    // The help contents and search.
    void openHelpContents();
    void showAbout();
    // The program's web page.
    void openWebPage();
    // A mail to the author.
    void writeToAuthor();
    // Checks the base for what the game would refuse or show badly and lists the findings;
    // choosing a line goes to its record.
    void checkBase();
    // Gives the base out as a spreadsheet or for Moodle.
    void exportBase();
    // The printed base for review: through the print dialog, or in a preview.
    void printBase();
    void previewBase();

protected:
    // The save question for a changed base, then the working files are cleaned up and the
    // window's size, place, grid columns and border are remembered for the user. The window
    // stays open when the teacher cancels.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Opens the help window at a topic.
    virtual void showHelpTopic(int context);
    // Opens the help contents and its search.
    virtual void showHelpContents();
    // The print dialog for `printer`; true when the teacher chose to print.
    virtual bool askPrinter(QPrinter &printer);

private:
    // The size, place, maximised state, grid columns and border the user had last, or the
    // first size at the first place.
    void restoreLayout();
    void rememberLayout() const;
    void createToolBar();
    void createPages();
    // The keys that switch the pages.
    void createPageKeys();
    // Save, save as, undo and redo of the open base from every page: a page that has one of
    // these keys for a command of its own keeps it ("Темы" saves its lesson with Ctrl+S).
    void createBaseKeys();
    // The base's keys for the page now shown: off where the page has the key itself.
    void followPageKeys(int index);
    // The printed base's name and a printer named after it.
    QString printedBaseName() const;

    std::unique_ptr<QuestionBase> m_base;
    ClassStore &m_store;
    std::unique_ptr<UndoHistory> m_undo;
    QString m_dataFolder;
    CommandRunner m_runner;
    QPointer<BaseCheckDialog> m_checkDialog;
    QWidget *m_generalToolBar = nullptr;
    QTabWidget *m_pages = nullptr;
    QuestionsPage *m_questions = nullptr;
    LessonsPage *m_lessons = nullptr;
    QToolButton *m_save = nullptr;
    QList<QAction *> m_baseKeys; // createBaseKeys
    bool m_frameFitted = false;
    bool m_recoveryOffered = false; // the left-over tables are offered once, at the first show
    QString m_startFile;            // openAtStart
};
