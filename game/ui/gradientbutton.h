#pragma once
// A push button painted as a horizontal gradient from a begin colour to an end colour, with its
// caption in the text colour (white by default).

#include <QAbstractButton>
#include <QColor>

class GradientButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QColor beginColor READ beginColor WRITE setBeginColor)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor)
public:
    explicit GradientButton(QWidget *parent = nullptr);

    QColor beginColor() const { return m_begin; }
    QColor endColor() const { return m_end; }
    QColor textColor() const { return m_text; }
    // Each setter repaints the button.
    void setBeginColor(const QColor &c);
    void setEndColor(const QColor &c);
    void setTextColor(const QColor &c);
    void setTextAlignment(Qt::Alignment a);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_begin{0, 0, 255};
    QColor m_end{0, 0, 0};
    QColor m_text{Qt::white};
    Qt::Alignment m_align = Qt::AlignCenter;
};
