#pragma once
// TTelform: the phone-a-friend dialog. It shows a PhoneCall (the dialling logic lives in the
// engine) and forwards the keypad, the keyboard, the countdown and the time button to it.

#include <QDialog>

class PhoneCall;
class QLabel;
class QLCDNumber;
class QTimer;
class TAlphaPanel;
class TGradBtn;
class TQnGradient;

class TTelform : public QDialog
{
    Q_OBJECT
public:
    explicit TTelform(QWidget *parent = nullptr);

    // Shows the dialog modally over `call` until the call is closed.
    void Run(PhoneCall &call);

    // The call on screen, for the duration of Run.
    PhoneCall *Call() const { return m_call; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormActivate();
    void Timer1Timer();
    void TimeBtnClick();
    void AlphaPanel1ValueChange(QChar key);
    void Refresh();

    PhoneCall *m_call = nullptr;
    bool m_activated = false; // FormActivate has run for this call
    QLabel *m_image;
    QLabel *m_label;
    TAlphaPanel *m_keypad;
    QLCDNumber *m_lcd;
    TGradBtn *m_timeBtn;
    QTimer *m_timer;
};
