/*
 * Shows a PhoneCall in a modal tool window and passes every user action on to it. Keypad clicks,
 * key presses, the one-second countdown timer and the hang-up button each call into the call, and
 * then refresh() rebuilds the widgets from the call's state. run() binds the call, places the
 * dialog, runs it and unbinds the call when exec() returns; the forwarding handlers return early
 * while nothing is bound. The countdown starts only on the first show of a run, and refresh() ends
 * the dialog once the call reports closed. All geometry and fonts go through scaled(), so they
 * follow m_scale.
 */
#include "phonedialog.h"

#include "keypad.h"
#include "gradientbutton.h"
#include "phonecall.h"
#include "pictures.h"
#include "spokenlabel.h"
#include "gradientbackground.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QLabel>
#include <QScreen>
#include <QTimer>

PhoneDialog::PhoneDialog(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("phoneDialog"));
    setModal(true);
    new GradientBackground(this); // navy to blue, its default colours

    m_friendPicture = new QLabel(this);
    m_friendPicture->setObjectName(QStringLiteral("friendPicture"));

    m_callText = new QLabel(this);
    m_callText->setObjectName(QStringLiteral("callText"));
    MakeSpokenLabel(m_callText, QStringLiteral("Разговор с другом"));
    m_callText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Four rows of three keys, laid out like a phone pad; keyClicked delivers the key's character
    // to dialKey().
    m_keypad = new Keypad({QStringLiteral("123"), QStringLiteral("456"),
                                QStringLiteral("789"), QStringLiteral("*0#")},
                               this);
    m_keypad->setObjectName(QStringLiteral("keypad"));
    QPalette kp = m_keypad->palette();
    kp.setColor(QPalette::Window, QColor(128, 0, 0));
    m_keypad->setPalette(kp);
    connect(m_keypad, &Keypad::keyClicked, this, &PhoneDialog::dialKey);

    // Seven digits wide. run() clears it and refresh() shows the call's dialled() string.
    m_dialledNumber = new QLCDNumber(7, this);
    m_dialledNumber->setObjectName(QStringLiteral("dialledNumber"));
    m_dialledNumber->setSegmentStyle(QLCDNumber::Flat);
    m_dialledNumber->setFrameStyle(QFrame::NoFrame);
    m_dialledNumber->setAutoFillBackground(true);
    QPalette lp = m_dialledNumber->palette();
    lp.setColor(QPalette::Window, Qt::black);
    lp.setColor(QPalette::WindowText, Qt::red);
    lp.setColor(QPalette::Light, Qt::red);
    lp.setColor(QPalette::Dark, QColor(128, 0, 0));
    m_dialledNumber->setPalette(lp);

    m_hangUpButton = new GradientButton(this);
    m_hangUpButton->setObjectName(QStringLiteral("hangUpButton"));
    m_hangUpButton->setBeginColor(Qt::red);
    m_hangUpButton->setEndColor(Qt::black);
    m_hangUpButton->setCursor(BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor));
    connect(m_hangUpButton, &GradientButton::clicked, this, &PhoneDialog::hangUp);

    m_countdown = new QTimer(this);
    m_countdown->setObjectName(QStringLiteral("countdown"));
    m_countdown->setInterval(1000);
    connect(m_countdown, &QTimer::timeout, this, &PhoneDialog::countDown);
    // This must come after every child exists, because setScale() moves and resizes all of them;
    // its refresh() returns early since no call is bound yet.
    setScale(1);
}

int PhoneDialog::scaled(int pixels) const
{
    // The result is rounded and never below 1, so no part collapses to zero size. At scale 0.5,
    // 451 becomes qRound(225.5) = 226; at 0.4, 1 would round to 0 and is kept at 1.
    return qMax(1, qRound(pixels * m_scale));
}

void PhoneDialog::setScale(double scale)
{
    m_scale = scale;
    setFixedSize(scaled(451), scaled(118));
    m_friendPicture->move(scaled(8), scaled(8));
    m_keypad->setGeometry(scaled(27), scaled(8), scaled(55), scaled(72));
    m_keypad->setKeyFontPixels(scaled(9));
    m_dialledNumber->setGeometry(scaled(11), scaled(85), scaled(93), scaled(21));
    m_hangUpButton->setGeometry(scaled(370), scaled(81), scaled(73), scaled(30));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(scaled(16));
    font.setBold(true);
    m_callText->setFont(font);
    m_hangUpButton->setFont(font);
    // Re-places the text label, whose position and size depend on both the scale and the call's
    // state.
    refresh();
}

void PhoneDialog::run(PhoneCall &call)
{
    m_call = &call;
    m_activated = false;
    setWindowTitle(call.caption());
    QPixmap picture = BuiltInPicture(call.pictureName());
    // The picture is resized only when the scale is not 1, keeping its aspect ratio; a missing
    // picture stays null and the label shows nothing.
    if (!picture.isNull() && m_scale != 1)
        picture = picture.scaled(picture.size() * m_scale, Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    m_friendPicture->setPixmap(picture);
    m_friendPicture->adjustSize();
    m_dialledNumber->display(QString());
    refresh();
    // A place given by setPlace() wins. Otherwise the dialog is centred on the parent's screen, or
    // on its own screen without a parent. For example, on a 1920 x 1080 screen at the origin at
    // scale 1, the top left is (734, 481).
    if (m_place) {
        move(*m_place);
    } else if (const QScreen *s = parentWidget() ? parentWidget()->screen() : screen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    // A call that is already closed is never shown, so showEvent() never starts its countdown.
    if (!call.closed())
        exec();
    // Stopping the timer and unbinding the call after exec() returns makes late ticks or key
    // events hit the null checks instead of the call.
    m_countdown->stop();
    m_call = nullptr;
}

void PhoneDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // This runs on every show, including a restore after minimising; startCall() itself guards
    // against starting twice.
    startCall();
}

void PhoneDialog::startCall()
{
    // Once per call: showing the dialog again after it was minimised does not restart the
    // countdown.
    if (!m_call || m_activated)
        return;
    m_activated = true;
    // The call is activated before the timer starts, so the first tick, one second later, finds it
    // activated.
    m_call->activate();
    m_countdown->start();
    refresh();
}

void PhoneDialog::countDown()
{
    if (!m_call)
        return;
    // Each timeout advances the call by one tick. refresh() then writes secondsLeft() on the
    // hang-up button and closes the dialog if the tick ended the call.
    m_call->tick();
    refresh();
}

void PhoneDialog::hangUp()
{
    if (!m_call)
        return;
    m_call->hangUp();
    refresh();
}

void PhoneDialog::dialKey(QChar key)
{
    if (!m_call)
        return;
    m_call->keypad(key);
    refresh();
}

void PhoneDialog::keyPressEvent(QKeyEvent *event)
{
    if (!m_call)
        return;
    QChar key;
    // Return and Enter become CR, Escape becomes ESC and Backspace becomes BS. Any other key is
    // forwarded only when its text is exactly one character, so modifier-only presses and
    // multi-character text send nothing.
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
        refresh();
    }
}

void PhoneDialog::closeEvent(QCloseEvent *event)
{
    // The dialog has no close button: it closes when the call ends.
    if (m_call && !m_call->closed())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void PhoneDialog::refresh()
{
    if (!m_call)
        return;
    // Being connected switches the layout: the picture appears while the keypad and the LCD hide,
    // and the text moves from x 88 to x 70 and turns from green to cyan.
    const bool connected = m_call->connected();
    QString text = m_call->labelText();
    // The call marks line breaks with CR, while QLabel breaks lines on LF.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    SetSpokenText(m_callText, text);
    m_callText->move(scaled(connected ? 70 : 88), scaled(8));
    m_callText->setStyleSheet(connected ? QStringLiteral("color: rgb(0, 255, 255);")
                                     : QStringLiteral("color: rgb(0, 255, 0);"));
    // The text fills the room left of the hang-up button. At scale 1 while connected, that is 451
    // - 70 - 85 = 296 pixels wide and 118 - 12 = 106 high.
    m_callText->resize(width() - m_callText->x() - scaled(85), height() - scaled(12));
    m_friendPicture->setVisible(connected);
    m_keypad->setVisible(!connected);
    m_dialledNumber->setVisible(!connected);
    m_dialledNumber->display(m_call->dialled());
    m_hangUpButton->setText(QString::number(m_call->secondsLeft()));
    // The isVisible() check means done() only ends a running exec(); the refresh() in run() before
    // the dialog is shown cannot trigger it.
    if (m_call->closed() && isVisible())
        done(QDialog::Accepted);
}
