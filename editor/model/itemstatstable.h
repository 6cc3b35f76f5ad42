#pragma once
// A lesson's question statistics as the "Оценки" page shows, prints and exports them: read from
// the class's store (the answers, the results and the lesson's base), one row per question with
// its figures as cells, a line that counts what could not be used, a Qt table model over the rows
// for a sortable view, and the table as CSV and as an .xlsx workbook.

#include "classstore.h"
#include "itemstats.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct LessonStatistics
{
    QString code;
    QString baseFile;                      // the lesson's question file, as the lesson names it
    LessonItemStats stats;
    QHash<QString, QuestionRow> baseRows;  // the base's records by digest (first of equal ones)
    int skippedLines = 0;                  // log lines that could not be read
    QStringList notes;                     // what could not be used, each a sentence
};

// Reads the lesson's answers, its results (`results`, as the grade sheet read them) and its base
// through the store and computes the statistics. Never throws for what is wrong in the data: a
// lesson without a question file, a base the store does not have or cannot be read (every
// question is then shown as not in the base), unreadable log lines are named in `notes`. The
// store's own errors (a log that exists and cannot be opened) pass as QnError.
LessonStatistics ReadLessonStatistics(const QString &code, const QVector<ResultRecord> &results,
                                      ClassStore &store);

// The line above the table: the counts of questions and answers, of grades without answers, of
// unreadable log lines (and which), of questions not in the base, of answers to other bases.
QString StatisticsSummary(const LessonStatistics &statistics);

// The columns of the table, in order.
enum class StatColumn {
    Level, Question, Asked, ShareRight, Discrimination, MeanSeconds, Lifelines, Stops,
    Wrong1, Wrong2, Wrong3, Flags, Count
};
QStringList StatisticsCaptions();
// The column's explanation, for its header's hint.
QString StatisticsColumnHint(StatColumn column);
// One question's cells: numbers as int or double (percentages 0..100, rounded to one decimal;
// discrimination to two), an empty text where a figure cannot be told; the question's text, or
// "нет в базе: <digest>" for a question no longer in the base; the flags' names joined by "; ".
QVariantList StatisticsCells(const ItemStat &item);
// The cell as the view shows it (numbers with a decimal comma).
QString StatisticsCellText(const QVariant &cell);

// The table as CSV (UTF-8 with a byte-order mark, the grade sheet's CSV rules: ";" between
// fields, CR LF, formula-safe): a title line naming the lesson and its base, the summary, an empty
// line, then the header and one line per question.
QByteArray StatisticsCsv(const LessonStatistics &statistics);
// The table as a one-sheet workbook named after the lesson; the header and one row per question.
QByteArray StatisticsXlsx(const LessonStatistics &statistics);

// The rows for a view. Qt::DisplayRole the cell's text, SortRole the cell's value (numbers as
// numbers, a figure that cannot be told sorts first), Qt::ToolTipRole the flags' rules, the
// wrong answer's text, the lifelines one by one, the whole question and its digest.
class ItemStatsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;
    // A question no longer in the base: true in this role.
    static constexpr int NotInBaseRole = Qt::UserRole + 2;

    explicit ItemStatsModel(QObject *parent = nullptr);

    void setStatistics(const LessonStatistics &statistics);
    const LessonStatistics &statistics() const { return m_statistics; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    LessonStatistics m_statistics;
    QVector<QVariantList> m_cells;
};
