/*
 * Builds the wait window and keeps at most one of them through a guarded pointer. The constructor
 * draws the whole content once into m_content, then centres the window on the parent's screen, or
 * on the primary screen. paintEvent only copies that picture. ShowWaitWindow closes any earlier
 * window, makes a new one from this machine's facts and the editor's version info, and pumps
 * events until the window system reports it exposed. CloseWaitWindow deletes it, and
 * CurrentWaitWindow hands it out.
 */
#include "waitwindow.h"

#include "aboutbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

// QPointer turns null when the window is deleted elsewhere, for example when it closes and
// WA_DeleteOnClose deletes it, so CurrentWaitWindow then gives nullptr.
QPointer<WaitWindow> g_waitWindow;

QPixmap ApplicationIcon()
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(32, 32);
    return QPixmap(QStringLiteral(":/pictures/kvizor32.png"));
}

// Both nullopt and an empty string count as absent.
bool Present(const std::optional<QString> &field)
{
    return field && !field->isEmpty();
}

} // namespace

WaitWindow::WaitWindow(const QString &caption, const SystemFacts &facts,
                       const std::optional<VersionInfo> &version, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("waitWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setFixedSize(349, 279);
    setCursor(Qt::WaitCursor);
    draw(facts, version);

    if (const QScreen *s = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        // On a 1920 x 1080 screen at 0,0 this gives x = (1920 - 349) / 2 = 785 and y = (1080 -
        // 279) / 2 = 400.
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

// The content in the order it was always drawn: icon, rule, owner lines, system version,
// memory, then the version fields. The window's font is bold 11-pixel "MS Sans Serif" until the
// description has been drawn.
void WaitWindow::draw(const SystemFacts &facts, const std::optional<VersionInfo> &version)
{
    m_content = QPixmap(size());
    m_content.fill(palette().color(QPalette::Window));
    QPainter p(&m_content);
    p.setBackgroundMode(Qt::TransparentMode);
    p.setPen(Qt::black);

    QFont font = DialogFont(0, 11);
    font.setBold(true);
    p.setFont(font);
    // With a pixel size of 11, the step is 33 / 2 = 16.
    m_step = font.pixelSize() * 3 / 2;
    const int h = m_step;
    // Texts are placed by their top left corner.
    const auto text = [&p](int x, int y, const QString &s) {
        // drawText places text by its baseline, so adding the ascent puts the text's top at y.
        p.drawText(x, y + p.fontMetrics().ascent(), s);
    };

    p.drawPixmap(16, 16, ApplicationIcon());

    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(80, 168), QPoint(329, 170)));
    p.drawLine(80, 168, 329, 168);

    // The owner lines start four steps above 176. With a step of 16, that gives tops of 112, 128
    // and 144, all above the rule at 168. An empty item is skipped, which leaves the gap at the
    // bottom.
    int y = 176 - 4 * h;
    for (const QString &item : {facts.owner, facts.organisation, facts.productId}) {
        if (item.isEmpty())
            continue;
        text(80, y, item);
        y += h;
    }

    text(80, 176, facts.osVersion);
    text(80, 176 + h, QStringLiteral("Доспупная физическая память:"));
    const QString memory = QString::number(facts.memoryKb) + QStringLiteral(" Кб");
    // The memory figure is right-aligned to x 329, the rule's right end.
    text(329 - p.fontMetrics().horizontalAdvance(memory), 176 + h, memory);

    if (!version)
        return;
    int line = 28 + h;
    if (Present(version->fileDescription)) {
        text(80, line, *version->fileDescription);
        // Every line after the description is drawn in the regular, non-bold font.
        font.setBold(false);
        p.setFont(font);
        line += h;
    }
    if (Present(version->fileVersion)) {
        // The version goes at the top right in the current font; the texts after it use 9 points.
        text(230, 5, QStringLiteral("Версия: ") + *version->fileVersion);
        font.setPointSize(9);
        p.setFont(font);
    }
    if (Present(version->legalCopyright))
        text(80, line, *version->legalCopyright);
    if (Present(version->companyName)) {
        line += h;
        text(80, line, *version->companyName);
    }
    if (Present(version->legalTrademarks)) {
        line += h;
        text(80, line, *version->legalTrademarks);
    }
    if (Present(version->productName)) {
        // A separate 18-point red font is used for the product name. Since it is drawn last, the
        // pen change affects nothing else.
        QFont product = font;
        product.setPointSize(18);
        product.setBold(false);
        p.setFont(product);
        p.setPen(Qt::red);
        text(80, 16, *version->productName);
    }
}

void WaitWindow::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, m_content);
}

void ShowWaitWindow(const QString &caption, QWidget *parent)
{
    // Closing first keeps a single window alive.
    CloseWaitWindow();
    g_waitWindow = new WaitWindow(caption, ReadSystemFacts(), EditorVersionInfo(), parent);
    g_waitWindow->show();
    // The command that follows blocks the window thread: the window must be on screen and
    // painted before this returns. The window system reports it shown a little later; half a
    // second at the most is waited for that.
    QElapsedTimer waited;
    waited.start();
    // User input is excluded, so no click or key is handled during the wait. Each pass runs for at
    // most 20 ms, and the loop stops early if the window was deleted meanwhile.
    do
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    while (g_waitWindow && !(g_waitWindow->windowHandle() && g_waitWindow->windowHandle()->isExposed())
           && waited.elapsed() < 500);
    // repaint() paints at once instead of scheduling, so the window shows its content before the
    // blocking command starts.
    if (g_waitWindow)
        g_waitWindow->repaint();
}

void CloseWaitWindow()
{
    // Deleting a null pointer does nothing, so this is harmless when no window exists.
    delete g_waitWindow.data();
    g_waitWindow = nullptr;
}

WaitWindow *CurrentWaitWindow()
{
    return g_waitWindow.data();
}
