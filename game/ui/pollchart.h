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

    // The chart's size and fonts against its 242 x 186 pixels of the 1024 x 768 layout.
    void setScale(double scale);
    double scale() const { return m_scale; }

    // Replaces the bars (the series is cleared first).
    void setBars(const QVector<PollBar> &bars);
    QVector<PollBar> bars() const { return m_bars; }
    // The marks' texts as shown, in bar order ("A: 40 %").
    QStringList markTexts() const;

private:
    void placeMarks();

    int scaled(int pixels) const;

    double m_scale = 1;
    QChart *m_chart;
    QChartView *m_view;
    QVector<PollBar> m_bars;
    QList<QGraphicsRectItem *> m_boxes;
    QList<QGraphicsSimpleTextItem *> m_marks; // each inside its box
    QList<QGraphicsLineItem *> m_lines;
};

QColor ToQColor(Colour c);
