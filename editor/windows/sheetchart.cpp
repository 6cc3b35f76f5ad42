/*
 * Draws the two bar charts under the grade sheet, side by side in a 3:2 width ratio. The left
 * chart counts students by the level where they stopped, and the right one counts students by
 * grade. setCounts rebuilds both charts from scratch through MakeBarChart each time and deletes
 * the charts they replace. toImage draws the same two charts into an image for printing through
 * RenderChart, which resizes each chart for the drawing and then restores it.
 */
#include "sheetchart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

QChartView *MakeView(const QString &objectName, QWidget *parent)
{
    // The view is created empty; the constructor's setCounts call gives it its first chart.
    auto *view = new QChartView(parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(150);
    return view;
}

// A bar chart with one bar per category; bars in the same set share a colour, so each category
// gets a set of its own when `colours` gives one colour per category.
QChart *MakeBarChart(const QString &title, const QString &axisTitle, const QStringList &categories,
                     const QVector<int> &values, const QVector<QColor> &colours)
{
    // Stacked, so that with one set per category each bar holds only its own set's nonzero value,
    // and the colours share one x position instead of squeezing side by side. For example, four
    // colours and values {3,5,0,2} give set 0 {3,0,0,0}, set 1 {0,5,0,0}, and so on.
    auto *series = new QStackedBarSeries;
    const int sets = colours.size();
    for (int s = 0; s < sets; ++s) {
        auto *set = new QBarSet(QString());
        for (int i = 0; i < values.size(); ++i)
            *set << ((sets == 1 || i == s) ? values.at(i) : 0);
        set->setColor(colours.at(s));
        set->setBorderColor(colours.at(s).darker(130));
        series->append(set);
    }
    series->setBarWidth(0.7);
    series->setLabelsVisible(false);

    auto *chart = new QChart;
    chart->addSeries(series);
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    titleFont.setPointSize(10);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setBackgroundRoundness(0);

    QFont small = chart->titleFont();
    small.setPointSize(7);
    small.setBold(false);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(axisTitle);
    x->setLabelsFont(small);
    x->setTruncateLabels(false);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // Whole students on the scale: a step of 1, 2, 5, 10... so that at most six lines stand.
    const int most = *std::max_element(values.cbegin(), values.cend());
    // Takes the first candidate step that covers the largest count in at most five steps. For
    // example, most = 23 skips 1 and 2 and stops at 5, because 23 <= 25. Above 500 the loop runs
    // out and keeps 100 as the step.
    int step = 1;
    for (const int candidate : {1, 2, 5, 10, 20, 50, 100}) {
        step = candidate;
        if (most <= candidate * 5)
            break;
    }
    // Rounds the top up to a whole step; the max keeps an all-zero chart from getting a 0..0
    // range. For example, most = 23 with step 5 gives top = 25, and most = 0 gives step 1 and top
    // = 1.
    const int top = std::max(step, (most + step - 1) / step * step);
    auto *y = new QValueAxis;
    y->setRange(0, top);
    y->setTickType(QValueAxis::TicksDynamic);
    y->setTickAnchor(0);
    y->setTickInterval(step);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setLabelsFont(small);
    y->setTruncateLabels(false);
    y->setTitleText(QStringLiteral("Учащихся"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

} // namespace

SheetChart::SheetChart(QWidget *parent)
    : QWidget(parent),
      m_levels(MakeView(QStringLiteral("levelChart"), this)),
      m_grades(MakeView(QStringLiteral("gradeChart"), this))
{
    setObjectName(QStringLiteral("sheetChart"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_levels, 3);
    layout->addWidget(m_grades, 2);
    setCounts(SheetCounts());
}

void SheetChart::setCounts(const SheetCounts &counts)
{
    m_counts = counts;
    QStringList levels;
    QVector<int> atLevel;
    for (int level = 0; level < int(counts.levels.size()); ++level) {
        levels << QString::number(level);
        atLevel << counts.levels[level];
    }
    // The view gives up the chart it replaces without deleting it, so the old chart is deleted
    // here once the new one is in place.
    QChart *old = m_levels->chart();
    m_levels->setChart(MakeBarChart(QStringLiteral("Где остановились учащиеся"),
                                    QStringLiteral("Верных ответов"), levels, atLevel,
                                    {QColor(33, 70, 184)}));
    delete old;

    // Copies the grade counts into the vector the chart builder takes. The counts pair with the
    // four labels below by position.
    const QVector<int> grades(counts.grades.cbegin(), counts.grades.cend());
    old = m_grades->chart();
    m_grades->setChart(MakeBarChart(
        QStringLiteral("Оценки"), QString(),
        {QStringLiteral("Отл."), QStringLiteral("Хор."), QStringLiteral("Удовл."),
         QStringLiteral("Неуд.")},
        grades, {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0), QColor(0, 0, 0)}));
    delete old;
}

void RenderChart(QChartView *view, QPainter *painter, const QRectF &target, const QSizeF &layout)
{
    QChart *chart = view->chart();
    // The chart's size and the scene rect are saved so that the on-screen view looks the same
    // after the image is drawn.
    const QSizeF before = chart->size();
    const QRectF sceneBefore = view->scene()->sceneRect();
    chart->resize(layout);
    view->scene()->setSceneRect(QRectF(QPointF(0, 0), layout));
    // Maps the layout-sized source rect onto `target`, so the difference between the two sizes
    // enlarges everything evenly.
    view->scene()->render(painter, target, QRectF(QPointF(0, 0), layout));
    chart->resize(before);
    view->scene()->setSceneRect(sceneBefore);
}

QImage SheetChart::toImage(const QSize &size, qreal scale) const
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The charts are laid out at size / scale, as on a screen, and drawn enlarged, so that their
    // texts keep the proportion they have on screen and stay sharp.
    const QSizeF layout(size.width() / scale, size.height() / scale);
    // Three fifths of the width go to the level chart, as the 3:2 stretch of the widget's layout
    // does on screen. For example, an image 1800 wide at scale 3 gives a 600-wide layout split at
    // 360. The grade chart then lays out 240 wide and is drawn at x = 1080, 720 wide.
    const qreal split = layout.width() * 3 / 5;
    for (QChartView *view : {m_levels, m_grades}) {
        const bool left = view == m_levels;
        const QSizeF part(left ? split : layout.width() - split, layout.height());
        const QRectF target(left ? 0 : split * scale, 0, part.width() * scale, part.height() * scale);
        RenderChart(view, &painter, target, part);
    }
    return image;
}
