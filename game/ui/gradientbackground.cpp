/*
 * The gradient is drawn by filtering the owner's paint events. The filter paints the rows first
 * and returns false, so the owner's own paintEvent then draws over them. Row colours are cached in
 * m_rows and rebuilt only when the height or an end colour changes. WA_OpaquePaintEvent stops Qt
 * from clearing the owner first, since the gradient covers the area being painted.
 */
#include "gradientbackground.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

int Channel(int top, int bottom, int y, int height)
{
    // std::nearbyint rounds an exact half to the even neighbour under the default rounding mode.
    const double step = double(y) * double(top - bottom) / double(height);
    // Example: top 0, bottom 255, height 256, y 1. Then step = -255 / 256 ≈ -0.996, which rounds
    // to -1, so the channel is 1.
    return top - int(std::nearbyint(step));
}

} // namespace

QColor GradientRowColor(const QColor &top, const QColor &bottom, int y, int height)
{
    // A zero or negative height has no rows to spread over, so top stands for every row.
    if (height <= 0)
        return top;
    return QColor(Channel(top.red(), bottom.red(), y, height),
                  Channel(top.green(), bottom.green(), y, height),
                  Channel(top.blue(), bottom.blue(), y, height));
}

GradientBackground::GradientBackground(QWidget *owner)
    : QObject(owner), m_owner(owner)
{
    owner->setAttribute(Qt::WA_OpaquePaintEvent);
    owner->installEventFilter(this);
}

void GradientBackground::setColorTop(const QColor &c)
{
    m_top = c;
    m_owner->update();
}

void GradientBackground::setColorBottom(const QColor &c)
{
    m_bottom = c;
    m_owner->update();
}

void GradientBackground::setEnabled(bool on)
{
    m_enabled = on;
    m_owner->update();
}

bool GradientBackground::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::Paint && m_enabled) {
        emit gradientBegin();
        paint(static_cast<QPaintEvent *>(event)->rect());
        emit gradientEnd();
    }
    return false; // the owner's own painting runs after the gradient
}

void GradientBackground::paint(const QRect &area)
{
    const int h = m_owner->height();
    // A partial repaint then costs only the fills.
    if (m_rows.size() != h || m_rowsTop != m_top || m_rowsBottom != m_bottom) {
        m_rows.resize(h);
        for (int y = 0; y < h; ++y)
            m_rows[y] = GradientRowColor(m_top, m_bottom, y, h).rgb();
        m_rowsTop = m_top;
        m_rowsBottom = m_bottom;
    }
    // Each row is one solid span: far cheaper than stretching a column image over the width.
    const QRect rows = area & m_owner->rect();
    QPainter p(m_owner);
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        p.fillRect(rows.left(), y, rows.width(), 1, QColor::fromRgb(m_rows[y]));
}
