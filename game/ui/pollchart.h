#pragma once
// The audience poll's bar chart on an aqua panel. Each bar has its own colour, its letter under
// it and a mark over it with its share in percent.

#include "display.h"

#include <QFrame>
#include <QVector>

class QChart;
class QChartView;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

class PollChart : public QFrame
{
    Q_OBJECT
public:
    explicit PollChart(QWidget *parent = nullptr);

    // Replaces the bars (the series is cleared first).
    void setBars(const QVector<PollBar> &bars);
    QVector<PollBar> bars() const { return m_bars; }
    // The marks' texts as shown, in bar order ("A: 40 %").
    QStringList markTexts() const;

private:
    void placeMarks();

    QChart *m_chart;
    QChartView *m_view;
    QVector<PollBar> m_bars;
    QList<QGraphicsRectItem *> m_boxes;
    QList<QGraphicsSimpleTextItem *> m_marks; // each inside its box
    QList<QGraphicsLineItem *> m_lines;
};

QColor ToQColor(Colour c);
