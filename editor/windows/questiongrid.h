#pragma once
// The grid of the questions page: the working table's records in level order, one column per
// field, with a navy title row and a record indicator at the left that marks the current record
// (an arrow while browsing, a cursor bar while it is edited, a star while it is appended).

#include <QHeaderView>
#include <QTableView>

enum class RecordMark { Browse, Edit, Append };

class RecordIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit RecordIndicator(QWidget *parent = nullptr);

    void setMark(int row, RecordMark mark);
    int markedRow() const { return m_row; }
    RecordMark mark() const { return m_mark; }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_row = -1;
    RecordMark m_mark = RecordMark::Browse;
};

class QuestionGrid : public QTableView
{
    Q_OBJECT
public:
    explicit QuestionGrid(QWidget *parent = nullptr);

    RecordIndicator *indicator() const { return m_indicator; }

    // Hands the text of the cell editor that is open, if any, to the model, as Enter would, and
    // closes the editor. A text the field refuses (a level typed half) is dropped with the editor.
    void settleEditor();

private:
    RecordIndicator *m_indicator;
};
