#pragma once
// Panel2 with Chart1: the audience poll's bar chart on an aqua panel. Each bar has its own
// colour, its letter under it and a mark over it with its share in percent.

#include "display.h"

#include <QFrame>
#include <QVector>

class QChart;
class QChartView;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

class TPollPanel : public QFrame
{
    Q_OBJECT
public:
    explicit TPollPanel(QWidget *parent = nullptr);

    // Replaces the bars (the series is cleared first).
    void SetBars(const QVector<PollBar> &bars);
    QVector<PollBar> Bars() const { return m_bars; }
    // The marks' texts as shown, in bar order ("A: 40 %").
    QStringList MarkTexts() const;

private:
    void PlaceMarks();

    QChart *m_chart;
    QChartView *m_view;
    QVector<PollBar> m_bars;
    QList<QGraphicsRectItem *> m_boxes;
    QList<QGraphicsSimpleTextItem *> m_marks; // each inside its box
    QList<QGraphicsLineItem *> m_lines;
};

QColor ToQColor(Colour c);
