#pragma once
// The phone-a-friend dialog. It shows a PhoneCall (the dialling logic lives in the engine) and
// forwards the keypad, the keyboard, the countdown and the hang-up button to it.

#include <QDialog>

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

    PhoneCall *m_call = nullptr;
    bool m_activated = false; // startCall() has run for this call
    QLabel *m_friendPicture;
    QLabel *m_callText;
    Keypad *m_keypad;
    QLCDNumber *m_dialledNumber;
    GradientButton *m_hangUpButton;
    QTimer *m_countdown;
};
