/*
 * Paints a vertical two-colour gradient behind a widget by filtering that widget's paint events
 * before the widget paints itself. Each enabled paint is bracketed by OnGradientBegin and
 * OnGradientEnd and draws a cached one-pixel-wide strip, stretched across the width. The strip is
 * rebuilt only when the height or either colour changes.
 */
#include "qngradient.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {

int Channel(int top, int bottom, int y, int height)
{
    // std::nearbyint rounds an exact half to the even neighbour under the default rounding mode.
    const double step = double(y) * double(top - bottom) / double(height);
    // Each channel moves away from top by round(y * (top - bottom) / height), so row 0 is the top
    // colour. For example, top 0, bottom 255, height 100 and y 50 give 0 - nearbyint(-127.5) = 0 -
    // (-128) = 128.
    return top - int(std::nearbyint(step));
}

} // namespace

QColor GradientRowColor(const QColor &top, const QColor &bottom, int y, int height)
{
    if (height <= 0)
        return top;
    return QColor(Channel(top.red(), bottom.red(), y, height),
                  Channel(top.green(), bottom.green(), y, height),
                  Channel(top.blue(), bottom.blue(), y, height));
}

TQnGradient::TQnGradient(QWidget *owner)
    : QObject(owner), m_owner(owner)
{
    // The gradient covers the whole widget, so Qt is told not to erase the background before
    // painting.
    owner->setAttribute(Qt::WA_OpaquePaintEvent);
    owner->installEventFilter(this);
}

void TQnGradient::SetColorTop(const QColor &c)
{
    m_top = c;
    m_owner->update();
}

void TQnGradient::SetColorBottom(const QColor &c)
{
    m_bottom = c;
    m_owner->update();
}

void TQnGradient::SetEnabled(bool on)
{
    m_enabled = on;
    m_owner->update();
}

bool TQnGradient::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_owner && event->type() == QEvent::Paint && m_enabled) {
        emit OnGradientBegin();
        Paint();
        emit OnGradientEnd();
    }
    return false; // the owner's own painting runs after the gradient
}

void TQnGradient::Paint()
{
    const int h = m_owner->height();
    if (m_strip.height() != h || m_stripTop != m_top || m_stripBottom != m_bottom) {
        // One column of the rows, stretched across the width when painted.
        m_strip = QImage(1, qMax(h, 1), QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            m_strip.setPixel(0, y, GradientRowColor(m_top, m_bottom, y, h).rgb());
        m_stripTop = m_top;
        m_stripBottom = m_bottom;
    }
    QPainter p(m_owner);
    p.drawImage(QRect(0, 0, m_owner->width(), h), m_strip);
}
