#pragma once
// The game's message window: a small non-modal window centred on the screen that shows a line
// of text (or several, a CR between them) in a given colour on a given background, with the
// application icon at its left. Only one exists at a time.

#include <QColor>
#include <QPointer>
#include <QWidget>

class MessageWindow : public QWidget
{
    Q_OBJECT
public:
    // Centred in `area` (screen coordinates), or on the screen when `area` is empty; the text in
    // bold Times New Roman of `fontPoints`.
    MessageWindow(const QString &caption, const QString &text, const QColor &background,
                   const QColor &textColor, QWidget *parent = nullptr, double fontPoints = 11,
                   const QRect &area = QRect());

    QString text() const { return m_text; }
    QColor background() const { return m_background; }
    QColor textColor() const { return m_textColor; }

    // Size of the client area for a text: height 5 text heights and one more for each further
    // line, width the larger of 128 and one and a half widths of the widest line, plus 40.
    static QSize sizeFor(const QFontMetrics &fm, const QString &text);
    static QSize sizeFor(int textWidth, int textHeight);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_background;
    QColor m_textColor;
};

// Shows the message window, replacing one still open, and paints it at once.
void ShowMessageWindow(const QString &caption, const QString &text, const QColor &background,
                       const QColor &textColor, QWidget *parent = nullptr,
                       double fontPoints = 11, const QRect &area = QRect());
// Destroys the message window if it exists.
void CloseMessageWindow();
// The message window on screen, or nullptr.
MessageWindow *CurrentMessageWindow();
