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
    auto *view = new QChartView(parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(170);
    return view;
}

// A bar chart with one bar per category; bars in the same set share a colour, so each category
// gets a set of its own when `colours` gives one colour per category.
QChart *MakeBarChart(const QString &title, const QString &axisTitle, const QStringList &categories,
                     const QVector<int> &values, const QVector<QColor> &colours)
{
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

    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(axisTitle);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    const int top = std::max(1, *std::max_element(values.cbegin(), values.cend()));
    y->setRange(0, top);
    y->setTickCount(std::min(top, 5) + 1);
    y->setLabelFormat(QStringLiteral("%d"));
    y->setTitleText(QStringLiteral("Учащихся"));
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    return chart;
}

} // namespace

SheetChart::SheetChart(QWidget *parent)
    : QWidget(parent),
      m_levels(MakeView(QStringLiteral("LevelChart"), this)),
      m_grades(MakeView(QStringLiteral("GradeChart"), this))
{
    setObjectName(QStringLiteral("SheetChart"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_levels, 3);
    layout->addWidget(m_grades, 2);
    SetCounts(SheetCounts());
}

void SheetChart::SetCounts(const SheetCounts &counts)
{
    m_counts = counts;
    QStringList levels;
    QVector<int> atLevel;
    for (int level = 0; level < int(counts.levels.size()); ++level) {
        levels << QString::number(level);
        atLevel << counts.levels[level];
    }
    QChart *old = m_levels->chart();
    m_levels->setChart(MakeBarChart(QStringLiteral("На каком вопросе остановились"),
                                    QStringLiteral("Верных ответов"), levels, atLevel,
                                    {QColor(33, 70, 184)}));
    delete old;

    const QVector<int> grades(counts.grades.cbegin(), counts.grades.cend());
    old = m_grades->chart();
    m_grades->setChart(MakeBarChart(
        QStringLiteral("Оценки"), QString(),
        {QStringLiteral("Отлично"), QStringLiteral("Хорошо"), QStringLiteral("Удовл."),
         QStringLiteral("Неуд.")},
        grades, {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0), QColor(0, 0, 0)}));
    delete old;
}

QImage SheetChart::Render(const QSize &size) const
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int split = size.width() * 3 / 5;
    // Charts laid out at a screen size and scaled into the image, so their texts keep a
    // readable proportion to the bars.
    const QSize screen(900, 560);
    for (QChartView *view : {m_levels, m_grades}) {
        QChart *chart = view->chart();
        const QRectF target = view == m_levels ? QRectF(0, 0, split, size.height())
                                               : QRectF(split, 0, size.width() - split, size.height());
        const QSizeF layoutSize(screen.width() * target.width() / size.width(), screen.height());
        const QSizeF before = chart->size();
        chart->resize(layoutSize);
        view->scene()->setSceneRect(QRectF(QPointF(0, 0), layoutSize));
        view->scene()->render(&painter, target, QRectF(QPointF(0, 0), layoutSize));
        chart->resize(before);
        view->scene()->setSceneRect(QRectF(QPointF(0, 0), before));
    }
    return image;
}
