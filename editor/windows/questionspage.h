#pragma once
// The questions page "Вопросы": its tool bar, the grid of the working table, the level selector,
// the fields that show the current record, the attach button and the record navigator. The
// views follow the working table; what the teacher does with them (moving in the grid, marking a
// level, a navigator button, attaching an explanation) goes to the table through the window's
// command runner.

#include "toolbars.h"

#include <QList>
#include <QWidget>

#include <initializer_list>

class CommandRunner;
class EditorDisplay;
class FindBar;
class LevelSelector;
class QLineEdit;
class QModelIndex;
class QToolButton;
class QVBoxLayout;
class QuestionBase;
class QuestionGrid;
class RecordNavigator;
class WorkTableModel;
enum class NavButton;

class QuestionsPage : public QWidget
{
    Q_OBJECT
public:
    // `commands` are the buttons of the page's tool bar, in order. The base, the display and the
    // runner must outlive the page.
    QuestionsPage(QuestionBase &base, EditorDisplay &display, const CommandRunner &runner,
                  std::initializer_list<ToolCommand> commands, QWidget *parent = nullptr);

    // The level marked in the level selector, -1 when none is marked.
    int chosenLevel() const;
    // The tool bar buttons that need an open table: enabled only while it is open.
    void setTableCommands(const QList<QToolButton *> &buttons);
    // Shows the current record in the display fields and the level selector, marks it in the
    // grid and enables the navigator's buttons for the table's state.
    void showCurrentRecord();
    // Makes the record of `row` (in level order) the current one and puts the focus into the
    // grid.
    void goToRecord(int row);
    // Settles what the teacher is typing, so that a command sees it: the grid's open cell
    // editor hands its text to the table (the record goes into editing and the base counts as
    // changed), as Enter would. The other pages' commands read their fields as they stand.
    void settleEntry();

private:
    QLineEdit *addDisplayField(const QString &name, const QRect &place, const QColor &text,
                               const QString &hint);
    void connectTable();
    // Accessible names of the record's fields and the Tab order through the record.
    void makeKeyboardWay(QWidget *attach);
    void addFindBar(QVBoxLayout *column);
    void navigate(NavButton button);
    void followGrid(const QModelIndex &current);
    void markLevel(int level);
    void attachExplanation();

    QuestionBase &m_base;
    EditorDisplay &m_display;
    const CommandRunner &m_runner;
    QWidget *m_toolBar = nullptr;
    WorkTableModel *m_model = nullptr;
    QuestionGrid *m_grid = nullptr;
    LevelSelector *m_levels = nullptr;
    RecordNavigator *m_navigator = nullptr;
    FindBar *m_findBar = nullptr;
    QList<QToolButton *> m_tableCommands;
    QList<QLineEdit *> m_fields; // by field: QQ, A1..A5
    bool m_followingTable = false; // the grid's current index is being set from the table
};
