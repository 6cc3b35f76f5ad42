/*
 * Replaces the application's tool tips with a yellow elliptic balloon. An application-wide
 * HintFilter catches the ToolTip event of any widget that has a tip, creates the one shared
 * balloon on first need and shows it 16 pixels below the cursor. A leave, a press, a key or a
 * deactivation hides it. showAt sizes and places the window and chooses whether the tail points up
 * or down; paintEvent draws the ellipse and tail as one shape over an offset shadow, with the text
 * centred.
 */
#include "balloonhint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QToolTip>

namespace {

// kTail is the strip above or below the ellipse kept for the tail. kShadow is the shadow's offset
// and is added to the window's width and height.
constexpr int kTail = 12;
constexpr int kShadow = 2;

// A QPointer becomes null if the balloon is deleted, and the next tool tip then makes a new one.
// The balloon has no parent.
QPointer<BalloonHint> g_hint;

class HintFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::ToolTip: {
            auto *w = qobject_cast<QWidget *>(watched);
            // Menus are left out, so their tips fall through to the standard tool tip, which
            // InstallBalloonHints colours yellow.
            if (!w || qobject_cast<QMenu *>(w) || w->toolTip().isEmpty())
                return false;
            if (!g_hint)
                g_hint = new BalloonHint;
            const auto *help = static_cast<QHelpEvent *>(event);
            g_hint->showAt(help->globalPos() + QPoint(0, 16), w->toolTip());
            // Taking the event keeps the standard tool tip from appearing as well.
            return true;
        }
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
        case QEvent::WindowDeactivate:
            if (g_hint && g_hint->isVisible())
                g_hint->hide();
            // The filter only watches these events; each still reaches its widget.
            return false;
        default:
            return false;
        }
    }
};

} // namespace

BalloonHint::BalloonHint(QWidget *parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("hintWindow"));
    // Translucent, so the corners outside the ellipse show what lies beneath. Not activated, so
    // focus stays put. Transparent to the mouse, so clicks pass through to the widgets under it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(12);
    setFont(f);
}

void BalloonHint::showAt(const QPoint &tip, const QString &text)
{
    m_text = text;
    const QFontMetrics fm = fontMetrics();
    // The ellipse holds the text's box, which needs about 1.45 times its sides.
    const int w = int(fm.horizontalAdvance(text) * 1.3) + 24;
    // Worked example: text 100 px wide with a 14 px line height gives w = 154 and h = 36, and a
    // window of 156 x 50.
    const int h = fm.height() * 2 + 8;
    resize(w + kShadow, h + kTail + kShadow);
    // paintEvent draws the tail a quarter of the ellipse's width from its left edge. Shifting left
    // by w / 4 therefore brings the tail to about tip.x.
    QPoint pos(tip.x() - w / 4, tip.y());
    m_tailUp = true;
    // When no screen contains the point, nothing is clamped and the tail stays up.
    if (const QScreen *s = QGuiApplication::screenAt(tip)) {
        const QRect g = s->availableGeometry();
        // The right edge is clamped before the left, so a balloon wider than the screen ends up at
        // the screen's left edge.
        if (pos.x() + width() > g.right())
            pos.setX(g.right() - width());
        if (pos.x() < g.left())
            pos.setX(g.left());
        if (pos.y() + height() > g.bottom()) {
            // No room below: the balloon hangs above the point, its tail pointing down.
            pos.setY(tip.y() - 32 - height());
            m_tailUp = false;
        }
    }
    move(pos);
    show();
    raise();
    update();
}

void BalloonHint::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = width() - kShadow;
    const int h = height() - kTail - kShadow;
    // The half-pixel offset centres the one-pixel outline on pixel centres. With the tail up, the
    // ellipse starts below the kTail strip.
    const QRectF ellipse(0.5, (m_tailUp ? kTail : 0) + 0.5, w - 1, h - 1);
    QPainterPath path;
    path.addEllipse(ellipse);
    QPainterPath tail;
    const double tx = w / 4.0;
    if (m_tailUp) {
        tail.moveTo(tx - 2, 0.5);
        tail.lineTo(tx + 4, ellipse.top() + 6);
        tail.lineTo(tx + 16, ellipse.top() + 3);
    } else {
        // With the tail down, its point rests at the window's bottom, just above the shadow strip.
        tail.moveTo(tx - 2, height() - kShadow - 0.5);
        tail.lineTo(tx + 4, ellipse.bottom() - 6);
        tail.lineTo(tx + 16, ellipse.bottom() - 3);
    }
    tail.closeSubpath();
    // Uniting the two shapes lets the outline trace a single shape, with no line where the tail
    // meets the ellipse.
    path = path.united(tail);

    // The shadow is filled first, and the balloon is painted over it at the origin.
    p.fillPath(path.translated(kShadow, kShadow), QColor(0, 0, 0, 140));
    p.fillPath(path, QColor(255, 255, 0));
    p.setPen(QPen(Qt::black, 1));
    p.drawPath(path);
    p.drawText(ellipse, Qt::AlignCenter, m_text);
}

void InstallBalloonHints()
{
    // The static filter makes every call after the first do nothing. With no application yet,
    // nothing is installed and a later call may try again.
    static HintFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new HintFilter;
    // Parented to the application, so it is deleted with it.
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipBase, QColor(255, 255, 0));
    tip.setColor(QPalette::ToolTipText, Qt::black);
    QToolTip::setPalette(tip);
}

BalloonHint *CurrentHint()
{
    return g_hint.data();
}
