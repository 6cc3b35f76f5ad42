#pragma once
// The chart beside a lesson's question statistics: each question's share of wrong answers by the
// level it was asked at, the mean of each level joined by a line, and the ideal rising line, from
// the easiest question's share at the lowest level asked to the hardest one's at the highest, as
// the shares would stand if every level were evenly harder than the one below it.

#include "itemstats.h"

#include <QWidget>

class QChartView;

// The points the chart draws, apart from the widget (the tests check them).
struct DifficultyPoints
{
    QVector<QPointF> questions; // (level, share wrong in %) per question with answers
    QVector<QPointF> levelMeans; // (level, mean share wrong of its questions), ascending levels
    QVector<QPointF> ideal;     // two points, or none with fewer than two levels
};
DifficultyPoints ChartPoints(const QVector<ItemStat> &items);

class DifficultyChart : public QWidget
{
    Q_OBJECT
public:
    explicit DifficultyChart(QWidget *parent = nullptr);

    void setItems(const QVector<ItemStat> &items);
    const DifficultyPoints &points() const { return m_points; }

    // The chart in an image of the given size (for printing), laid out at size / scale.
    QImage toImage(const QSize &size, qreal scale = 3) const;

private:
    DifficultyPoints m_points;
    QChartView *m_view;
};
