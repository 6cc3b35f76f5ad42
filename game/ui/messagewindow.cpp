/*
 * Keeps at most one message window alive, held by g_window. ShowMessageWindow destroys any
 * previous window before making a new one. The new window is sized once from its text and centred
 * on the given area, or on its screen, and painted at once. Each line of its text is drawn centred
 * below a blank line of margin.
 */
#include "messagewindow.h"

#include <QApplication>
#include <QPainter>
#include <QScreen>

namespace {
// A QPointer turns null when the window is deleted, even if the window is closed and deleted by
// Qt, so later calls never touch a dead window.
QPointer<MessageWindow> g_window;
}

MessageWindow::MessageWindow(const QString &caption, const QString &text,
                               const QColor &background, const QColor &textColor,
                               QWidget *parent, double fontPoints, const QRect &area)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint),
      m_text(text), m_background(background), m_textColor(textColor)
{
    setObjectName(QStringLiteral("messageWindow"));
    // Deleted on close; shown without taking focus, so keys keep reaching the game window.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(caption);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(fontPoints);
    f.setBold(true);
    setFont(f);
    setFixedSize(sizeFor(fontMetrics(), text));

    // The area wins when valid; otherwise the parent's screen, or the primary screen for a window
    // without a parent.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (area.isValid()) {
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    } else if (screen) {
        const QRect s = screen->geometry();
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
}

namespace {
// A CR breaks the text into lines.
QStringList Lines(const QString &text)
{
    return text.split(QLatin1Char('\r'));
}
} // namespace

QSize MessageWindow::sizeFor(const QFontMetrics &fm, const QString &text)
{
    const QStringList lines = Lines(text);
    int widest = 0;
    for (const QString &line : lines)
        widest = qMax(widest, fm.horizontalAdvance(line));
    const QSize one = sizeFor(widest, fm.height());
    return {one.width(), one.height() + int(lines.size() - 1) * fm.height()};
}

QSize MessageWindow::sizeFor(int textWidth, int textHeight)
{
    // A narrow text of 60 gives max(128, 90) + 40 = 168, so short messages keep a minimum width.
    return {qMax(128, textWidth + textWidth / 2) + 40, 5 * textHeight};
}

void MessageWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        p.drawPixmap(10, 10, icon.pixmap(32, 32));
    const QFontMetrics fm = fontMetrics();
    p.setPen(m_textColor);
    // The first baseline is one line height plus the ascent down, leaving an empty line above the
    // text. Each line is centred, then shifted 5 pixels right.
    int y = fm.height() + fm.ascent();
    for (const QString &line : Lines(m_text)) {
        p.drawText((width() - fm.horizontalAdvance(line)) / 2 + 5, y, line);
        y += fm.height();
    }
}

void ShowMessageWindow(const QString &caption, const QString &text, const QColor &background,
                       const QColor &textColor, QWidget *parent, double fontPoints,
                       const QRect &area)
{
    CloseMessageWindow();
    g_window = new MessageWindow(caption, text, background, textColor, parent, fontPoints, area);
    g_window->show();
    g_window->repaint();
}

void CloseMessageWindow()
{
    if (g_window) {
        g_window->hide();
        // Deleted at once rather than closed, so a following ShowMessageWindow never sees the old
        // window.
        delete g_window.data();
    }
}

MessageWindow *CurrentMessageWindow()
{
    return g_window.data();
}
