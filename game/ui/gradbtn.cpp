/*
 * Each setter stores its value and calls update, and paintEvent redraws everything from those
 * fields, so nothing is cached between paints. The button never takes keyboard focus. paintEvent
 * fills a left-to-right gradient and draws a bevel whose light and dark edges swap while the
 * button is down. It then draws the single-line caption, shifted one pixel down and right when
 * pressed and cut with an ellipsis to fit.
 */
#include "gradbtn.h"

#include <QLinearGradient>
#include <QPainter>

TGradBtn::TGradBtn(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TGradBtn::SetBeginColor(const QColor &c)
{
    m_begin = c;
    update();
}

void TGradBtn::SetEndColor(const QColor &c)
{
    m_end = c;
    update();
}

void TGradBtn::SetTextColor(const QColor &c)
{
    m_text = c;
    update();
}

void TGradBtn::SetTextAlignment(Qt::Alignment a)
{
    m_align = a;
    update();
}

QSize TGradBtn::sizeHint() const
{
    const QFontMetrics fm(font());
    // The hint is the caption's width plus the 10-pixel margins on each side that paintEvent
    // keeps, and the font height plus 10.
    return {fm.horizontalAdvance(text()) + 20, fm.height() + 10};
}

void TGradBtn::paintEvent(QPaintEvent *)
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
    const QRect textRect = r.adjusted(10, 0, -10, 0).translated(down ? 1 : 0, down ? 1 : 0);
    const QString shown =
        p.fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    p.drawText(textRect, int(m_align | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}
