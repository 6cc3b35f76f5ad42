#pragma once
// The chart under the grade sheet: how many students stopped at each level of the ladder (the
// number of questions answered, 0 to 15) and how many got each grade, side by side.

#include "gradesheet.h"

#include <QWidget>

class QChart;
class QChartView;
class QPainter;

// Draws the view's chart into `target` of the painter as it would look laid out at `layout` size
// on a screen (so that its texts keep their proportion), and leaves the view as it was.
void RenderChart(QChartView *view, QPainter *painter, const QRectF &target, const QSizeF &layout);

class SheetChart : public QWidget
{
    Q_OBJECT
public:
    explicit SheetChart(QWidget *parent = nullptr);

    // Shows the counts of a sheet.
    void setCounts(const SheetCounts &counts);
    const SheetCounts &counts() const { return m_counts; }

    // The two charts side by side in an image of the given size (for printing): laid out as on a
    // screen of size / scale and drawn `scale` times larger.
    QImage toImage(const QSize &size, qreal scale = 3) const;

private:
    SheetCounts m_counts;
    QChartView *m_levels;
    QChartView *m_grades;
};
