#pragma once
// Finding questions as the teacher types: the question, the four answers and the explanation
// file of each record are compared without regard to letter case, with "ё" found by "е" (and
// "Ё" by "Е"), so that "еж" finds "Ёж". The index holds each record's texts already folded, so
// that a key in the find field costs one search through prepared texts and no folding of the
// table.

#include "questionfile.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The text as finding compares it: case folded, "ё" made "е", control characters dropped.
QString FoldForFind(const QString &text);

class QuestionFindIndex
{
public:
    // The columns of a record that finding searches: the grid's columns 1..6 (QQ, A1..A4, A5).
    static constexpr int FirstColumn = 1;
    static constexpr int ColumnCount = 6;

    // Prepares `rows` (in level order, as the grid shows them); replaces what was there.
    void reset(const QVector<QuestionRow> &rows);
    // Prepares one row again after it changed; a row past the end is added.
    void update(int row, const QuestionRow &record);
    int rowCount() const { return int(m_rows.size()); }

    // The rows whose texts hold `needle`, ascending; with `level` >= 0 only the rows of that
    // level. An empty needle (after folding) matches no row.
    QVector<int> matches(const QString &needle, int level = -1) const;
    // The grid column (1..6) of the first text of `row` that holds `needle`, -1 when none does.
    int matchColumn(int row, const QString &needle) const;
    // True when `row` is of `level` (any level when `level` < 0).
    bool isOfLevel(int row, int level) const;

private:
    struct Prepared
    {
        int level = 0;
        QString texts; // the six folded texts, each followed by '\n' (which no field holds)
    };
    static Prepared Prepare(const QuestionRow &record);
    // The row whose prepared texts hold the position `at` of m_joined.
    int rowAt(qsizetype at) const;
    void join() const;

    QVector<Prepared> m_rows;
    // Every row's texts one after the other in CP1251, one byte a character (the table holds
    // nothing else), so that one search runs through all of them at the speed of a search in
    // one long run of bytes; joined again at the first search after a change.
    mutable QByteArray m_joined;
    mutable QVector<qsizetype> m_starts; // where each row's texts begin in m_joined
    mutable bool m_joinedStale = true;
};
