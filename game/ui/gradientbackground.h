#pragma once
// Paints a vertical colour gradient as the background of its owner widget, before the owner's
// own painting. It is not a widget itself: it watches the owner's paint events.

#include <QColor>
#include <QObject>
#include <QRect>
#include <QVector>

class QWidget;

// The colour of pixel row y (0 .. height - 1) of a gradient over `height` rows: each channel is
// the top value minus round-half-even(y * (top - bottom) / height). The last row stops one step
// short of `bottom`.
QColor GradientRowColor(const QColor &top, const QColor &bottom, int y, int height);

class GradientBackground : public QObject
{
    Q_OBJECT
public:
    // Installs itself on `owner` (which must outlive it or own it; by default it owns it).
    explicit GradientBackground(QWidget *owner);

    QColor colorTop() const { return m_top; }
    QColor colorBottom() const { return m_bottom; }
    bool enabled() const { return m_enabled; }
    // Changing a property repaints the owner.
    void setColorTop(const QColor &c);
    void setColorBottom(const QColor &c);
    void setEnabled(bool on);

signals:
    void gradientBegin();
    void gradientEnd();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Paints the rows of `area` (owner coordinates).
    void paint(const QRect &area);

    QWidget *m_owner;
    QColor m_top{0, 0, 128};
    QColor m_bottom{0, 0, 255};
    bool m_enabled = true;
    QVector<QRgb> m_rows; // the colour of each row at the owner's height
    QColor m_rowsTop, m_rowsBottom;
};
