#pragma once
// The find bar over the questions grid (Ctrl+F): a field that finds records by the text of the
// question, the answers and the explanation file as the teacher types, "N из M" for where the
// current record stands among those found, buttons to the previous and next one, and a level
// filter that shows only the questions of one level. Enter and F3 go to the next record found,
// Shift+Enter and Shift+F3 to the previous one (from the last back to the first and round);
// Esc closes the bar and shows every level again.
//
// Going to a record goes through the grid: the grid's current cell moves to the cell found, and
// the page moves the table there as it does for a click (which may ask "Сохранить сделанные
// изменения?"; a teacher who cancels stays where he was). Viewing changes neither the table nor
// its order: the filter only hides the grid's rows of other levels, never the current record.

#include "questionfind.h"

#include <QVector>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;
class WorkTable;

class FindBar : public QWidget
{
    Q_OBJECT
public:
    // The table and the grid (which shows the table through its model) must outlive the bar.
    // The bar starts hidden; Ctrl+F within `parent` opens it.
    FindBar(WorkTable &table, QTableView *grid, QWidget *parent);

    // Shows the bar and puts the focus into its field with the text selected.
    void open();
    // Hides the bar, shows every level again and gives the focus back to the grid.
    void dismiss();
    void findNext();
    void findPrevious();
    // The level shown alone, -1 for every level.
    int shownLevel() const;
    void showLevel(int level);

    QLineEdit *field() const { return m_field; }
    // "N из M", "Не найдено", or empty while nothing is sought.
    QString countText() const;

signals:
    // Ctrl+F opened the bar (true) or Esc or its close button closed it (false).
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepare();
    void recount();  // the rows found again, after the table changed
    void search();   // recount, and go to a record found unless the current one is
    void step(int direction);
    void goTo(int row);
    void showCount();
    void applyLevel();

    WorkTable &m_table;
    QTableView *m_grid;
    QuestionFindIndex m_index;
    bool m_stale = true;      // the table changed since the index was prepared
    QVector<int> m_found;     // the rows found, ascending
    QLineEdit *m_field;
    QLabel *m_count;
    QToolButton *m_previous;
    QToolButton *m_next;
    QComboBox *m_level;
    QToolButton *m_close;
};
