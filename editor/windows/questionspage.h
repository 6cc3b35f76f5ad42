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
class NoticeBar;
class QLineEdit;
class QModelIndex;
class QSplitter;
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
    // The grid's column widths, by field.
    QList<int> columnWidths() const;
    // Gives the grid's columns these widths; a list of another length, or with a width under
    // one pixel, is ignored.
    void setColumnWidths(const QList<int> &widths);
    // The height of the record's fields under the border with the grid.
    int recordHeight() const;
    // Moves the border so that the record's fields take `height`, as far as the grid and the
    // fields allow; called before the page is first laid out, it takes effect then. Without a
    // call, the grid starts 160 pixels high.
    void setRecordHeight(int height);

    // The grid 160 pixels high again, unless the border has a height set: for the window that
    // has just taken its frame off its first size.
    void placeBorderAtFirstSize();

    // Shows a report that asks nothing in the bar over the grid (NoticeBar), until it is closed
    // or another base is opened or made.
    void showNotice(const QString &title, const QString &summary, const QString &details);

    // Settles what the teacher is typing, so that a command sees it: the grid's open cell
    // editor hands its text to the table (the record goes into editing and the base counts as
    // changed), as Enter would. The other pages' commands read their fields as they stand.
    void settleEntry();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOutRecord(QWidget *record);
    // The border at its first place once the splitter first has a height.
    void placeBorder();
    QLineEdit *addDisplayField(QWidget *parent, const QString &name, const QColor &text,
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
    NoticeBar *m_notice = nullptr;
    QSplitter *m_split = nullptr;  // the grid above, the record's fields below
    int m_wantedRecordHeight = -1; // setRecordHeight before the first layout, -1 for none
    bool m_borderPlaced = false;
    QList<QToolButton *> m_tableCommands;
    QList<QLineEdit *> m_fields; // by field: QQ, A1..A5
    bool m_followingTable = false; // the grid's current index is being set from the table
};
