#pragma once
// The question grid over the working table: seven columns (level, question, correct answer,
// three wrong answers, explanation file), one row per visible record in level order. Editing a
// cell goes through the table: it moves to the cell's row (which may ask "Сохранить сделанные
// изменения?"), puts the record into editing and sets the field; posting is left to the
// navigator or to leaving the record.
//
// Field texts: the editors of the grid must not let "|" or control characters into a field and
// must not accept more than the field's width; the functions below are what the delegate uses,
// and setData refuses what they refuse.

#include "worktable.h"

#include <QAbstractTableModel>

struct GridColumn
{
    const char *title; // UTF-8
    int width;         // pixels
};
// The grid's columns in order: "№" 20, "Вопрос" 450, "Правильный ответ" 150, "Ложный ответ" 150
// (three times), "Файл пояснений" 250. Column i shows field i of WorkTable.
extern const GridColumn GridColumns[WorkTable::FieldCount];

// The longest text a column's editor accepts (2 for the level, then 120, 30 x 4, 200).
int FieldWidth(int column);
// The text without "|" and control characters (codes below 32 and 127), as an editor keeps it.
QString CleanFieldText(const QString &text);
// Why a text cannot go into the column, or an empty text when it can: a "|" or a control
// character, a text longer than the field, a level that is no whole number of -9..99, and for the
// explanation file a path longer than 200 characters (refused rather than cut: the game would
// not find a cut path).
QString FieldTextProblem(int column, const QString &text);
inline bool IsFieldTextAllowed(int column, const QString &text)
{
    return FieldTextProblem(column, text).isEmpty();
}

class WorkTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The table must outlive the model.
    explicit WorkTableModel(WorkTable &table, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // DisplayRole and EditRole: the level as a number, the texts as stored (the edit buffer for
    // the record being edited).
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Refuses (false) a value FieldTextProblem names and a move to the row that the teacher
    // cancels; QnError from the table passes through (a closed table).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Makes `row` the table's current row; false when the teacher cancels leaving the record.
    bool setCurrentRow(int row);
    WorkTable &table() const { return m_table; }

private:
    WorkTable &m_table;
};
