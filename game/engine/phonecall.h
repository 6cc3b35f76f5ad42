#pragma once
// Phone a friend: the friend's reply, the number to dial, and the dialling itself as an object
// without a window. The phone dialog (PhoneDialog) shows a PhoneCall and forwards its events to it.

#include <QString>
#include <QStringList>

#include <functional>

// The answer the friend names: when friendNumber + phrase is 10, the bare answer text at record
// position correctButton + 1 (5 wraps to 1), else the caption of the correct button. `answers` are
// the four answer texts in record order (1 = correct, index 0), `captions` the four button
// captions as they are now.
QString FriendNamedAnswer(int friendNumber, int phrase, int correctButton,
                          const QStringList &answers, const QStringList &captions);
// The button that shows the answer FriendNamedAnswer names; `answerOrder` has four digits, digit
// k the record position of the answer on button k.
int FriendNamedButton(int friendNumber, int phrase, int correctButton, const QString &answerOrder);
// The friend's reply: FriendNames[friendNumber], a CR, and FriendPhrases[phrase] with "%s"
// replaced by the named answer.
QString FriendReplyText(int friendNumber, int phrase, const QString &named);
// FriendReplyText of FriendNamedAnswer.
QString FriendReply(int friendNumber, int phrase, int correctButton, const QStringList &answers,
                    const QStringList &captions);

// The seven-digit number: the decimal forms of the five values joined, cut to six characters,
// filled up with "9" to seven (3, 5, 2, 4, 300 give "3524309"; 1, 1, 1, 1, 0 give "1111099").
// `namedButton` is the button of the answer the friend names (FriendsAnswer::button), which the
// student learns from the friend anyway: never the right one as such.
QString PhoneNumber(int friendNumber, int phrase, int namedButton, int level, int currentSum);

class PhoneCall
{
public:
    // Plays a cue asynchronously ("ringon", "ringoff"); may be empty.
    using CuePlayer = std::function<void(const QString &cue)>;

    PhoneCall(int friendNumber, const QString &number, const QString &reply, CuePlayer playCue);

    // What the dialog shows.
    QString caption() const;       // "Звонок другу!"
    int friendNumber() const;      // 1..14
    QString pictureName() const;   // "dr" + friendNumber: the friend's picture
    QString number() const;        // the seven digits to dial
    // The call's text: while dialling "Наберите номер телефона: " CR CR, eight blanks and the
    // number (lime, at 88, 8); once connected the friend's reply (aqua, at 70, 8). A CR breaks a
    // line.
    QString labelText() const;
    bool connected() const;        // connected: picture shown, keypad and display hidden
    bool closed() const;           // the dialog closes as soon as this is true
    QString dialled() const;       // the digits on the dialled-number display
    int secondsLeft() const;       // the caption of the hang-up button

    // The dialog has opened: the countdown starts at 30.
    void activate();
    // Each second: one second less; at 0 the call closes (without a cue).
    void tick();
    // The hang-up button: plays "ringoff" and closes.
    void hangUp();
    // A keypad key: '0'..'9' append the digit, '*' and '#' clear; then connectWhenDialled.
    void keypad(QChar key);
    // A typed key: '0'..'9' append the digit, '\r' (Enter) hangs up, '\x1b' (Escape) clears,
    // '\b' (Backspace) removes the last digit; other keys change nothing; then connectWhenDialled.
    void keyPress(QChar key);

private:
    void connectWhenDialled();

    int friendNumber_;
    QString number_;
    QString reply_;
    CuePlayer playCue_;
    QString dialled_;
    int secondsLeft_ = 30;
    bool connected_ = false;
    bool closed_ = false;
};
