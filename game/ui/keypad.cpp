/*
 * One tool button is built per character of the row texts, in row order, and stored flat in
 * m_keys. layOut places them on a grid whose cells split the widget equally with 1-pixel gaps, and
 * it runs again on every resize. A click emits keyClicked with that button's character. key
 * returns the first button whose caption equals the character, or null.
 */
#include "keypad.h"

#include <QToolButton>

Keypad::Keypad(const QStringList &rows, QWidget *parent)
    : QWidget(parent), m_rows(rows)
{
    setAutoFillBackground(true);
    for (const QString &row : rows) {
        for (const QChar c : row) {
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("key") + c);
            b->setText(c);
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QToolButton::clicked, this, [this, c] { emit keyClicked(c); });
            m_keys.append(b);
        }
    }
    setKeyFontPixels(9);
    layOut();
}

void Keypad::setKeyFontPixels(int pixels)
{
    setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: #800000; border: 1px solid #c04040;"
        " font: bold %1px 'Arial'; padding: 0; }"
        "QToolButton:pressed { background: #400000; }").arg(pixels));
}

QAbstractButton *Keypad::key(QChar c) const
{
    for (QAbstractButton *b : m_keys)
        if (b->text() == c)
            return b;
    return nullptr;
}

void Keypad::resizeEvent(QResizeEvent *)
{
    layOut();
}

void Keypad::layOut()
{
    const int rows = int(m_rows.size());
    if (rows == 0)
        return;
    int cols = 0;
    for (const QString &r : m_rows)
        cols = qMax(cols, int(r.size()));
    const int gap = 1;
    // Example: width 101 with a longest row of 3 keys gives (101 - 4) / 3 = 32 pixels per key. The
    // pixel left over from the division stays at the right edge.
    const int w = (width() - gap * (cols + 1)) / qMax(cols, 1);
    const int h = (height() - gap * (rows + 1)) / rows;
    int i = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < m_rows[r].size(); ++c)
            m_keys[i++]->setGeometry(gap + c * (w + gap), gap + r * (h + gap), w, h);
}
