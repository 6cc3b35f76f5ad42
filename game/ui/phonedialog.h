#pragma once
// The phone-a-friend dialog. It shows a PhoneCall (the dialling logic lives in the engine) and
// forwards the keypad, the keyboard, the countdown and the hang-up button to it.

#include <QDialog>

#include <optional>

class PhoneCall;
class GradientButton;
class Keypad;
class QLabel;
class QLCDNumber;
class QTimer;

class PhoneDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PhoneDialog(QWidget *parent = nullptr);

    // The dialog's size, its parts and fonts against its 451 x 118 pixels of the 1024 x 768
    // layout.
    void setScale(double scale);
    double scale() const { return m_scale; }
    // Where run() puts the dialog's top left corner, in screen coordinates; without it the
    // dialog is centred on its screen.
    void setPlace(QPoint topLeft) { m_place = topLeft; }

    // Shows the dialog modally over `call` until the call is closed.
    void run(PhoneCall &call);

    // The call on screen, for the duration of run().
    PhoneCall *currentCall() const { return m_call; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void startCall();
    void countDown();
    void hangUp();
    void dialKey(QChar key);
    void refresh();

    int scaled(int pixels) const;

    double m_scale = 1;
    std::optional<QPoint> m_place;
    PhoneCall *m_call = nullptr;
    bool m_activated = false; // startCall() has run for this call
    QLabel *m_friendPicture;
    QLabel *m_callText;
    Keypad *m_keypad;
    QLCDNumber *m_dialledNumber;
    GradientButton *m_hangUpButton;
    QTimer *m_countdown;
};
