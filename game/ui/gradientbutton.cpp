/*
 * Each setter stores its value and schedules a repaint with update. paintEvent draws from those
 * fields every time: a left-to-right gradient, then a bevel whose light and dark edges swap while
 * the button is down, then the caption. The caption is clipped to one line with an ellipsis. The
 * button never takes keyboard focus.
 */
#include "gradientbutton.h"

#include <QLinearGradient>
#include <QPainter>

GradientButton::GradientButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void GradientButton::setBeginColor(const QColor &c)
{
    m_begin = c;
    update();
}

void GradientButton::setEndColor(const QColor &c)
{
    m_end = c;
    update();
}

void GradientButton::setTextColor(const QColor &c)
{
    m_text = c;
    update();
}

void GradientButton::setTextAlignment(Qt::Alignment a)
{
    m_align = a;
    update();
}

QSize GradientButton::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(text()) + 20, fm.height() + 10};
}

void GradientButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0, m_begin);
    g.setColorAt(1, m_end);
    p.fillRect(r, g);

    // A thin raised frame, pressed in while the mouse holds the button down.
    const bool down = isDown();
    p.setPen(down ? QColor(0, 0, 0, 160) : QColor(255, 255, 255, 110));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down ? QColor(255, 255, 255, 110) : QColor(0, 0, 0, 160));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    p.setPen(isEnabled() ? m_text : m_text.darker(170));
    p.setFont(font());
    // Example: a 120x30 button leaves a 100-pixel-wide text box starting at x 10. While the button
    // is pressed, the box starts at x 11 and one pixel lower.
    const QRect textRect = r.adjusted(10, 0, -10, 0).translated(down ? 1 : 0, down ? 1 : 0);
    const QString shown =
        p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    p.drawText(textRect, int(m_align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}
