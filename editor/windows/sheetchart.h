#pragma once
// The chart under the grade sheet: how many students stopped at each level of the ladder (the
// number of questions answered, 0 to 15) and how many got each grade, side by side.

#include "gradesheet.h"

#include <QWidget>

class QChart;
class QChartView;

class SheetChart : public QWidget
{
    Q_OBJECT
public:
    explicit SheetChart(QWidget *parent = nullptr);

    // Shows the counts of a sheet.
    void SetCounts(const SheetCounts &counts);
    const SheetCounts &Counts() const { return m_counts; }

    // The two charts drawn side by side into an image of the given size (for printing).
    QImage Render(const QSize &size) const;

private:
    SheetCounts m_counts;
    QChartView *m_levels;
    QChartView *m_grades;
};
