/*
 * Shows a PhoneCall in a modal tool window of a fixed 451 x 118 pixels. Keypad value changes, key
 * presses, the one-second Timer1 ticks and the time button are passed on to the call, and then
 * Refresh() rebuilds every widget from the call's state. Run() binds the call, centres the dialog
 * on its screen and unbinds the call after exec() returns; the forwarding handlers do nothing
 * while no call is bound. FormActivate() starts the countdown once per run, on the first show, and
 * Refresh() ends the dialog when the call reports closed.
 */
#include "telefon.h"

#include "alphapanel.h"
#include "gradbtn.h"
#include "phonecall.h"
#include "pictures.h"
#include "qngradient.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QScreen>
#include <QTimer>

TTelform::TTelform(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Telform"));
    setModal(true);
    setFixedSize(451, 118);
    new TQnGradient(this); // navy to blue, its default colours

    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->move(8, 8);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label1"));
    QFont lf(QStringLiteral("Times New Roman"));
    lf.setPixelSize(16);
    lf.setBold(true);
    m_label->setFont(lf);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Four rows of three keys, laid out like a phone pad; ValueChange delivers the key's character
    // to AlphaPanel1ValueChange().
    m_keypad = new TAlphaPanel({QStringLiteral("123"), QStringLiteral("456"),
                                QStringLiteral("789"), QStringLiteral("*0#")},
                               this);
    m_keypad->setObjectName(QStringLiteral("AlphaPanel1"));
    m_keypad->setGeometry(27, 8, 55, 72);
    QPalette kp = m_keypad->palette();
    kp.setColor(QPalette::Window, QColor(128, 0, 0));
    m_keypad->setPalette(kp);
    connect(m_keypad, &TAlphaPanel::ValueChange, this, &TTelform::AlphaPanel1ValueChange);

    // Seven digits wide. Run() clears it and Refresh() shows the call's dialled() string.
    m_lcd = new QLCDNumber(7, this);
    m_lcd->setObjectName(QStringLiteral("LCD991"));
    m_lcd->setGeometry(11, 85, 93, 21);
    m_lcd->setSegmentStyle(QLCDNumber::Flat);
    m_lcd->setFrameStyle(QFrame::NoFrame);
    m_lcd->setAutoFillBackground(true);
    QPalette lp = m_lcd->palette();
    lp.setColor(QPalette::Window, Qt::black);
    lp.setColor(QPalette::WindowText, Qt::red);
    lp.setColor(QPalette::Light, Qt::red);
    lp.setColor(QPalette::Dark, QColor(128, 0, 0));
    m_lcd->setPalette(lp);

    m_timeBtn = new TGradBtn(this);
    m_timeBtn->setObjectName(QStringLiteral("TimeBtn"));
    m_timeBtn->setGeometry(370, 81, 73, 30);
    m_timeBtn->SetBeginColor(Qt::red);
    m_timeBtn->SetEndColor(Qt::black);
    QFont tf(QStringLiteral("Times New Roman"));
    tf.setPixelSize(16);
    tf.setBold(true);
    m_timeBtn->setFont(tf);
    // The pointing-hand shape is used when the built-in cursor picture is missing.
    m_timeBtn->setCursor(BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor));
    connect(m_timeBtn, &TGradBtn::clicked, this, &TTelform::TimeBtnClick);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TTelform::Timer1Timer);
}

void TTelform::Run(PhoneCall &call)
{
    m_call = &call;
    m_activated = false;
    setWindowTitle(call.caption());
    // A missing picture gives a null pixmap, and the label then stays empty.
    m_image->setPixmap(BuiltInPicture(call.pictureName()));
    m_image->adjustSize();
    m_lcd->display(QString());
    Refresh();
    // The dialog is centred on the parent's screen, or on its own screen without a parent. For
    // example, on a 1280 x 1024 screen at the origin, the top left is (414, 453).
    if (const QScreen *s = parentWidget() ? parentWidget()->screen() : screen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    // A call that is already closed is never shown, so its countdown never starts.
    if (!call.closed())
        exec();
    // After exec() returns, the timer is stopped and the call unbound, so late ticks or key events
    // hit the null checks.
    m_timer->stop();
    m_call = nullptr;
}

void TTelform::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs on every show, including a restore after minimising; FormActivate() guards against
    // a second start.
    FormActivate();
}

void TTelform::FormActivate()
{
    // Once per call: showing the dialog again after it was minimised does not restart the
    // countdown.
    if (!m_call || m_activated)
        return;
    m_activated = true;
    // The call is activated before the timer starts, so the first tick, one second later, finds it
    // activated.
    m_call->activate();
    m_timer->start();
    Refresh();
}

void TTelform::Timer1Timer()
{
    if (!m_call)
        return;
    // Each timeout advances the call by one tick. Refresh() then writes secondsLeft() on the time
    // button and closes the dialog if the tick ended the call.
    m_call->tick();
    Refresh();
}

void TTelform::TimeBtnClick()
{
    if (!m_call)
        return;
    m_call->hangUp();
    Refresh();
}

void TTelform::AlphaPanel1ValueChange(QChar key)
{
    if (!m_call)
        return;
    m_call->keypad(key);
    Refresh();
}

void TTelform::keyPressEvent(QKeyEvent *event)
{
    if (!m_call)
        return;
    QChar key;
    // Return and Enter become CR, Escape becomes ESC and Backspace becomes BS. Other keys are
    // forwarded only when their text is exactly one character, so modifier-only presses send
    // nothing.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: key = QLatin1Char('\r'); break;
    case Qt::Key_Escape: key = QLatin1Char('\x1b'); break;
    case Qt::Key_Backspace: key = QLatin1Char('\b'); break;
    default:
        if (event->text().size() == 1)
            key = event->text().at(0);
    }
    if (!key.isNull()) {
        m_call->keyPress(key);
        Refresh();
    }
}

void TTelform::closeEvent(QCloseEvent *event)
{
    // The dialog has no close button: it closes when the call ends.
    if (m_call && !m_call->closed())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TTelform::Refresh()
{
    if (!m_call)
        return;
    // Being connected switches the layout: the picture appears while the keypad and the LCD hide,
    // and the text moves from x 88 to x 70 and turns from green to cyan.
    const bool connected = m_call->connected();
    QString text = m_call->labelText();
    // The call marks line breaks with CR, while QLabel breaks lines on LF.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_label->setText(text);
    m_label->move(connected ? 70 : 88, 8);
    m_label->setStyleSheet(connected ? QStringLiteral("color: rgb(0, 255, 255);")
                                     : QStringLiteral("color: rgb(0, 255, 0);"));
    // The text fills the room left of the time button: 451 - 70 - 85 = 296 pixels wide when
    // connected, 451 - 88 - 85 = 278 while dialling, and 106 high in both cases.
    m_label->resize(width() - m_label->x() - 85, height() - 12);
    m_image->setVisible(connected);
    m_keypad->setVisible(!connected);
    m_lcd->setVisible(!connected);
    m_lcd->display(m_call->dialled());
    m_timeBtn->setText(QString::number(m_call->secondsLeft()));
    // The isVisible() check means done() only ends a running exec(); the Refresh() in Run() before
    // the dialog is shown cannot trigger it.
    if (m_call->closed() && isVisible())
        done(QDialog::Accepted);
}
