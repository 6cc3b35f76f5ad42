#pragma once
// The editor's main window: the general tool bar, the pages "Вопросы", "Темы" and "Оценки", and
// the status line that shows the long hint of the control under the mouse.
//
// The window is the question base's display: its message boxes and file dialogs are virtual, so
// that a test answers them without a modal dialog.

#include "editordisplay.h"

#include <QMainWindow>

class DbNavigator;
class LevelSelector;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QuestionGrid;

// The application title that the task bar shows: "Kvizor Модуль преподавателя.".
QString EditorApplicationTitle();
// Sets the application title and icon; the editor's main() calls it before the window is made.
void SetUpEditorApplication();

class TFPedro : public QMainWindow, public EditorDisplay
{
    Q_OBJECT
public:
    explicit TFPedro(QWidget *parent = nullptr);
    ~TFPedro() override;

    // The help context of the page now shown: 40, 60 or 70.
    int pageHelpContext() const;
    // The help context for F1: that of the page holding `w`, 10 outside the pages.
    int helpContextOf(const QWidget *w) const;

    // EditorDisplay
    bool askYesNo(const QString &text) override;
    bool askOkCancel(const QString &text) override;
    YesNoCancel askYesNoCancel(const QString &text) override;
    void errorBox(const QString &text) override;
    void infoBox(const QString &text) override;
    std::optional<QString> chooseOpenFile(const FileDialogSetup &setup) override;
    std::optional<QString> chooseSaveFile(const FileDialogSetup &setup) override;
    void showWait(const QString &caption) override;
    void closeWait() override;
    void setBaseCommandsEnabled(bool enabled) override;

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

protected:
    // FormClose: the save question for a changed base, then the working files are cleaned up.
    // The window stays open when the teacher cancels.
    void closeEvent(QCloseEvent *event) override;
    // Opens the help window at a topic.
    virtual void showHelpTopic(int context);
    // Opens the help contents and runs a help macro.
    virtual void showHelpMacro(const QString &macro);

private:
    void createToolBar();
    void createPages();
    void createQuestionsPage(QWidget *page);
    QLineEdit *addDisplayField(QWidget *page, const QString &name, const QRect &place,
                               const QColor &text, const QString &hint);
    // Runs a command; its QnError goes into an error box.
    template<typename Command> void run(Command command);

    QWidget *m_toolBar1 = nullptr;
    QTabWidget *m_pages = nullptr;
    QWidget *m_toolBar2 = nullptr;
    QuestionGrid *m_grid = nullptr;
    LevelSelector *m_levels = nullptr;
    DbNavigator *m_navigator = nullptr;
    QToolButton *m_save = nullptr;
    QToolButton *m_import = nullptr;
};
