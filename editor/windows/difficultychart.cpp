/*
 * Turns per-question statistics into three point sets and draws them as a chart that is rebuilt
 * whole on each setItems. ChartPoints skips questions without a share, turns the share right into
 * percent wrong, averages each level and, with two or more levels, adds the two-point ideal line.
 * The widget keeps the last points for points() and paints its current chart into an image for
 * printing.
 */
#include "difficultychart.h"

#include "sheetchart.h"

#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QMap>
#include <QPainter>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

DifficultyPoints ChartPoints(const QVector<ItemStat> &items)
{
    DifficultyPoints out;
    QMap<int, QPair<double, int>> byLevel; // level -> (sum of shares, questions)
    for (const ItemStat &item : items) {
        // A question with no share (NaN) adds neither a point nor a part of its level's mean.
        if (std::isnan(item.shareRight))
            continue;
        // A share right of 0.25 gives 75 percent wrong.
        const double wrong = (1 - item.shareRight) * 100;
        out.questions << QPointF(item.level, wrong);
        auto &level = byLevel[item.level];
        level.first += wrong;
        ++level.second;
    }
    // QMap walks its keys in ascending order, so the means come sorted by level; each level
    // counted at least one question, so the division is never by zero. Two questions at level 3
    // with 40 and 60 give (3, 50).
    for (auto it = byLevel.cbegin(); it != byLevel.cend(); ++it)
        out.levelMeans << QPointF(it.key(), it->first / it->second);
    if (byLevel.size() >= 2) {
        // The extremes are taken over all questions, not per level: with levels 1 and 5 and shares
        // from 10 to 90, the line runs from (1, 10) to (5, 90).
        const auto [low, high] = std::minmax_element(
            out.questions.cbegin(), out.questions.cend(),
            [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
        out.ideal << QPointF(byLevel.firstKey(), low->y()) << QPointF(byLevel.lastKey(), high->y());
    }
    return out;
}

DifficultyChart::DifficultyChart(QWidget *parent) : QWidget(parent), m_view(new QChartView(this))
{
    setObjectName(QStringLiteral("difficultyChart"));
    m_view->setObjectName(QStringLiteral("difficultyChartView"));
    m_view->setAccessibleName(QStringLiteral("Трудность вопросов по уровням"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumHeight(150);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // Starting with an empty chart means the view always has one, and every later setItems has an
    // old chart to delete.
    setItems({});
}

void DifficultyChart::setItems(const QVector<ItemStat> &items)
{
    m_points = ChartPoints(items);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("Трудность вопросов по уровням (доля неверных ответов)"));
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);
    QFont small = titleFont;
    small.setPointSize(7);
    small.setBold(false);
    chart->legend()->setFont(small);
    chart->legend()->setAlignment(Qt::AlignRight);

    auto *questions = new QScatterSeries;
    questions->setName(QStringLiteral("вопрос"));
    questions->setMarkerSize(7);
    questions->setColor(QColor(33, 70, 184));
    questions->setBorderColor(QColor(33, 70, 184).darker(130));
    questions->append(m_points.questions);
    auto *means = new QLineSeries;
    means->setName(QStringLiteral("среднее уровня"));
    means->setPen(QPen(QColor(200, 60, 20), 2));
    means->append(m_points.levelMeans);
    auto *ideal = new QLineSeries;
    ideal->setName(QStringLiteral("идеальный рост"));
    ideal->setPen(QPen(QColor(0, 128, 0), 2, Qt::DashLine));
    ideal->append(m_points.ideal);
    for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(ideal),
                                    static_cast<QAbstractSeries *>(means),
                                    static_cast<QAbstractSeries *>(questions)})
        chart->addSeries(series);

    auto *x = new QValueAxis;
    // The level axis is fixed at 0 to 16 with a tick at every level, whatever levels the data
    // holds.
    x->setRange(0, 16);
    x->setTickType(QValueAxis::TicksDynamic);
    x->setTickAnchor(0);
    x->setTickInterval(1);
    x->setLabelFormat(QStringLiteral("%d"));
    x->setLabelsFont(small);
    x->setTitleText(QStringLiteral("Уровень"));
    auto *y = new QValueAxis;
    // Six ticks over 0 to 100 put a label every 20 percent.
    y->setRange(0, 100);
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setLabelsFont(small);
    y->setTitleText(QStringLiteral("Неверных, %"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The axes are added to the chart first, because a series can only be attached to an axis the
    // chart already has.
    for (QAbstractSeries *series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // setChart releases the previous chart without deleting it, so it is deleted here after the
    // swap.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

QImage DifficultyChart::toImage(const QSize &size, qreal scale) const
{
    // The image starts uninitialised, so it is filled white before the chart is painted on it.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The chart is laid out at size divided by scale and drawn into the full rectangle: 1500 x 900
    // at scale 3 lays it out at 500 x 300, so text and lines come out three times as large.
    RenderChart(m_view, &painter, QRectF(QPointF(0, 0), QSizeF(size)),
                QSizeF(size.width() / scale, size.height() / scale));
    return image;
}
