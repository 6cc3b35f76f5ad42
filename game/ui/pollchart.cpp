/*
 * Draws the audience poll as a Qt Charts stacked bar chart inside a raised cyan frame. setBars()
 * rebuilds the series, both axes and the mark items from scratch. placeMarks() then sets each
 * mark's box and leader line above its bar, and it runs again whenever the chart's plot area
 * changes. setScale() resizes the frame and the view, and rebuilds existing bars so their fonts
 * and offsets follow the new scale. m_bars, m_marks, m_boxes and m_lines are kept index-aligned by
 * setBars(), and placeMarks() relies on that.
 */
#include "pollchart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QStackedBarSeries>
#include <QValueAxis>

QColor ToQColor(Colour c)
{
    const Rgb rgb = ToRgb(c);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

PollChart::PollChart(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pollChart"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 255, 255));
    setPalette(pal);

    // The chart is created without a parent; the QChartView below takes ownership of it.
    m_chart = new QChart;
    m_chart->setObjectName(QStringLiteral("chart"));
    m_chart->setBackgroundBrush(Qt::black);
    m_chart->setBackgroundRoundness(0);
    m_chart->setPlotAreaBackgroundBrush(Qt::white);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->legend()->hide();
    m_chart->setTitle(QStringLiteral("Мнения аудитории:"));
    m_chart->setTitleBrush(QColor(0, 255, 0));

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameStyle(QFrame::NoFrame);
    m_view->setFocusPolicy(Qt::NoFocus);
    // Re-placing on plotAreaChanged keeps the marks over their bars after the view resizes or the
    // axes change.
    connect(m_chart, &QChart::plotAreaChanged, this, [this] { placeMarks(); });
    setScale(1);
}

int PollChart::scaled(int pixels) const
{
    return qMax(1, qRound(pixels * m_scale));
}

void PollChart::setScale(double scale)
{
    m_scale = scale;
    setFixedSize(scaled(242), scaled(186));
    // The view is inset by 2 unscaled pixels on each side, which leaves the frame's 2-pixel border
    // visible.
    m_view->setGeometry(2, 2, width() - 4, height() - 4);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(scaled(16));
    m_chart->setTitleFont(title);
    // Rebuilding the bars re-creates the axis label and mark fonts at the new pixel sizes.
    if (!m_bars.isEmpty())
        setBars(m_bars);
}

void PollChart::setBars(const QVector<PollBar> &bars)
{
    m_bars = bars;
    // removeAllSeries() deletes the series together with its sets; the axes are detached and
    // deleted one by one.
    m_chart->removeAllSeries();
    for (QAbstractAxis *axis : m_chart->axes())
        m_chart->removeAxis(axis), delete axis;
    // Each text item is a child of its box, so deleting the boxes also deletes the marks; m_marks
    // is therefore only cleared.
    qDeleteAll(m_boxes); // and the marks inside them
    qDeleteAll(m_lines);
    m_boxes.clear();
    m_marks.clear();
    m_lines.clear();

    // One set per bar, each holding a value only in its own category, so that every bar has
    // its own colour while standing in its own place.
    auto *series = new QStackedBarSeries;
    series->setObjectName(QStringLiteral("votes"));
    series->setBarWidth(0.6);
    QStringList letters;
    // top starts at 1 so that an all-zero poll still gets an axis range above zero.
    double top = 1;
    for (int i = 0; i < bars.size(); ++i) {
        auto *set = new QBarSet(bars[i].letter);
        // For bars A at 40 and B at 60, set A holds {40, 0} and set B holds {0, 60}. Stacked, each
        // category then shows exactly one coloured bar.
        for (int j = 0; j < bars.size(); ++j)
            *set << (i == j ? bars[i].percent : 0.0);
        set->setColor(ToQColor(bars[i].colour));
        // darker(150) divides the brightness by 1.5, giving a border at two thirds of the fill's
        // brightness.
        set->setBorderColor(ToQColor(bars[i].colour).darker(150));
        series->append(set);
        letters << bars[i].letter;
        top = qMax(top, bars[i].percent);
    }
    m_chart->addSeries(series);

    auto *axisX = new QBarCategoryAxis;
    axisX->append(letters);
    axisX->setLabelsBrush(Qt::white);
    QFont lf(QStringLiteral("Arial"));
    lf.setPixelSize(scaled(11));
    lf.setBold(true);
    axisX->setLabelsFont(lf);
    axisX->setGridLineVisible(false);
    m_chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);

    // Room above the highest bar for its mark.
    auto *axisY = new QValueAxis;
    // The hidden axis reaches 35 % above the highest share, leaving room for the mark and its
    // line. With a top share of 60 it runs to 81.
    axisY->setRange(0, top * 1.35);
    axisY->setVisible(false);
    m_chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);

    QFont mf(QStringLiteral("Arial"));
    mf.setPixelSize(scaled(10));
    mf.setBold(true);
    for (const PollBar &b : bars) {
        auto *mark = new QGraphicsSimpleTextItem(b.letter + QStringLiteral(": ") + b.percentText,
                                                 m_chart);
        mark->setFont(mf);
        mark->setBrush(Qt::black);
        m_marks.append(mark);
        auto *box = new QGraphicsRectItem(m_chart);
        box->setBrush(QColor(255, 255, 225)); // the pale yellow of a mark
        box->setPen(QPen(Qt::black, 1));
        m_boxes.append(box);
        // With the text inside the box, moving the box moves the text and deleting the box deletes
        // it.
        mark->setParentItem(box);
        auto *line = new QGraphicsLineItem(m_chart);
        line->setPen(QPen(Qt::black, 1));
        m_lines.append(line);
    }
    placeMarks();
}

QStringList PollChart::markTexts() const
{
    QStringList texts;
    for (const QGraphicsSimpleTextItem *m : m_marks)
        texts << m->text();
    return texts;
}

void PollChart::placeMarks()
{
    const QList<QAbstractSeries *> series = m_chart->series();
    // The plot area can change before the first setBars(), when there is no series and nothing to
    // place.
    if (series.isEmpty())
        return;
    for (int i = 0; i < m_marks.size(); ++i) {
        // Category i lies at x = i, so (i, percent) maps to the top centre of bar i in chart
        // coordinates.
        const QPointF barTop = m_chart->mapToPosition(QPointF(i, m_bars[i].percent),
                                                      series.first());
        const QRectF r = m_marks[i]->boundingRect();
        // The leader line rises 8 scaled pixels above the bar top, and the box sits on top of it.
        const double lineTop = barTop.y() - scaled(8);
        m_lines[i]->setLine(barTop.x(), barTop.y(), barTop.x(), lineTop);
        const QRectF box(0, 0, r.width() + 4, r.height() + 2);
        double x = barTop.x() - box.width() / 2;
        // The box is held inside the plot area horizontally, so the marks of the outer bars do not
        // spill past the chart.
        x = qBound(m_chart->plotArea().left(), x, m_chart->plotArea().right() - box.width());
        m_boxes[i]->setRect(box);
        m_boxes[i]->setPos(x, lineTop - box.height());
        // An offset of (2, 1) is half the 4 by 2 pixels added to the text's size, which centres
        // the text in its box.
        m_marks[i]->setPos(2, 1);
    }
}
