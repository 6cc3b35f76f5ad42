#pragma once
// TGradBtn: a push button painted as a horizontal gradient from a begin colour to an end colour,
// with its caption in the text colour (white by default).

#include <QAbstractButton>
#include <QColor>

class TGradBtn : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor beginColor READ BeginColor WRITE SetBeginColor)
    Q_PROPERTY(QColor endColor READ EndColor WRITE SetEndColor)
public:
    explicit TGradBtn(QWidget *parent = nullptr);

    QColor BeginColor() const { return m_begin; }
    QColor EndColor() const { return m_end; }
    QColor TextColor() const { return m_text; }
    // Each setter repaints the button.
    void SetBeginColor(const QColor &c);
    void SetEndColor(const QColor &c);
    void SetTextColor(const QColor &c);
    void SetTextAlignment(Qt::Alignment a);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_begin{0, 0, 255};
    QColor m_end{0, 0, 0};
    QColor m_text{Qt::white};
    Qt::Alignment m_align = Qt::AlignCenter;
};
