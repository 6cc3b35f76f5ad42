#pragma once
// The editor's main window: the general tool bar, the pages "Вопросы", "Темы" and "Оценки", and
// the status line that shows the long hint of the control under the mouse.
//
// The window is the question base's display: its message boxes and file dialogs are virtual, so
// that a test answers them without a modal dialog.

#include "editordisplay.h"

#include <QMainWindow>
#include <QPointer>

#include <initializer_list>
#include <memory>

class BaseCheckDialog;
class DbNavigator;
class LevelSelector;
class QLineEdit;
class QPrinter;
class QTabWidget;
class QToolButton;
class QuestionBase;
class QuestionGrid;
class WorkTableModel;
enum class NavButton;

// Sets the application title "Kvizor Модуль преподавателя." (what the task bar shows), the icon
// and the window font; the editor's main() calls it before the window is made.
void SetUpEditorApplication();

class TFPedro : public QMainWindow, public EditorDisplay
{
    Q_OBJECT
public:
    // The file dialogs start in `dataFolder`, which also holds the lessons and the results; the
    // working tables go to `tempFolder`, the user's private folder of working tables (both with
    // a trailing separator).
    TFPedro(const QString &dataFolder, const QString &tempFolder, QWidget *parent = nullptr);
    ~TFPedro() override;

    // A question file to open once the window is first shown (after the offer to recover a
    // left-over table), as the open command would open it: a file named on the command line.
    // Call before the first show.
    void OpenAtStart(const QString &path) { m_startFile = path; }

    QuestionBase &base() const { return *m_base; }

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

public slots:
    void PageControl1Change(int index);
    void SpeedButton1Click();  // open a question file
    void SpeedButton2Click();  // new base
    void SpeedButton3Click();  // save
    void SpeedButton4Click();  // import from text
    void SpeedButton5Click();  // exit: closes the window like its close button
    void SpeedButton6Click();  // attach an explanation file
    void SpeedButton7Click();  // help topic of the page
    void SpeedButton11Click(); // help contents and search
    void SpeedButton13Click(); // about window
    void SpeedButton14Click(); // the program's web page
    void SpeedButton15Click(); // a mail to the author
    // Checks the base for what the game would refuse or show badly and lists the findings;
    // choosing a line goes to its record.
    void CheckBaseClick();
    // Gives the base out as a spreadsheet or for Moodle.
    void ExportClick();
    // The printed base for review: through the print dialog, or in a preview.
    void PrintBaseClick();
    void PreviewBaseClick();

protected:
    // FormClose: the save question for a changed base, then the working files are cleaned up.
    // The window stays open when the teacher cancels.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Opens the help window at a topic.
    virtual void showHelpTopic(int context);
    // Opens the help contents and its search.
    virtual void showHelpContents();
    // The print dialog for `printer`; true when the teacher chose to print.
    virtual bool askPrinter(QPrinter &printer);

private:
    // A tool button: objectName, hint, picture (a name of resources/pictures/editor) and handler.
    struct ToolCommand
    {
        const char *name;
        const char *hint;
        const char *icon;
        void (TFPedro::*handler)();
    };
    void addToolButtons(QWidget *toolBar, std::initializer_list<ToolCommand> commands);
    void createToolBar();
    void createPages();
    void createQuestionsPage(QWidget *page);
    QLineEdit *addDisplayField(QWidget *page, const QString &name, const QRect &place,
                               const QColor &text, const QString &hint);
    void connectTable();
    // Shows the current record in the display fields and the level selector, marks it in the
    // grid and enables the navigator's buttons for the table's state.
    void showCurrentRecord();
    void NavigatorClick(NavButton button);
    void GridCurrentChanged(const QModelIndex &current);
    void LevelClick(int level);
    // Settles what the teacher is typing, so that a command sees it: the grid's open cell
    // editor hands its text to the table (the record goes into editing and the base counts as
    // changed), as Enter would. The other pages' commands read their fields as they stand.
    void settleEntry();
    // The printed base's name and a printer named after it.
    QString printedBaseName() const;
    // Runs a command: settles the typing first; a QnError closes the wait window and goes into
    // an error box. Every command of the window goes through here: the tool bar buttons, the
    // navigator, the level selector, a page switch and the close of the window.
    template<typename Command> void run(Command command);

    std::unique_ptr<QuestionBase> m_base;
    QString m_dataFolder;
    QPointer<BaseCheckDialog> m_checkDialog;
    WorkTableModel *m_model = nullptr;
    QWidget *m_toolBar1 = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_toolBar2 = nullptr;
    QuestionGrid *m_grid = nullptr;
    LevelSelector *m_levels = nullptr;
    DbNavigator *m_navigator = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_import = nullptr;
    QToolButton *m_checkBase = nullptr;
    QList<QToolButton *> m_baseOutputs; // export, print and preview: a base must be open
    QList<QLineEdit *> m_fields; // HDBEdit1..6 by field QQ..A5
    bool m_frameFitted = false;
    bool m_recoveryOffered = false; // the left-over tables are offered once, at the first show
    QString m_startFile;            // OpenAtStart
    bool m_followingTable = false; // the grid's current index is being set from the table
};
