/*
 * Builds the friend's reply and the number to dial, and runs the dialling as state in PhoneCall.
 * The dialog calls activate on opening and tick each second, and forwards keypad and typed keys.
 * Each key path ends in connectWhenDialled, which switches the label from the number to the reply
 * once the dialled digits equal the number. The call closes by hang-up or when the countdown runs
 * out. After that every input is ignored. Cues go through an optional callback.
 */
#include "phonecall.h"

#include "gametexts.h"

#include <utility>

namespace {
bool IsDialDigit(QChar key)
{
    return key >= QLatin1Char('0') && key <= QLatin1Char('9');
}
} // namespace

QString FriendNamedAnswer(int friendNumber, int phrase, int correctButton,
                          const QStringList &answers, const QStringList &captions)
{
    // The friend names a wrong answer here: the record position after the correct one. With
    // correctButton 4, 4 % 4 + 1 is 1, giving answers[0]. QStringList::value gives the empty
    // string for an index out of range.
    if (friendNumber + phrase == 10) {
        const int position = correctButton % 4 + 1; // correctButton + 1, 5 wraps to 1
        return answers.value(position - 1);
    }
    return captions.value(correctButton - 1);
}

int FriendNamedButton(int friendNumber, int phrase, int correctButton, const QString &answerOrder)
{
    if (friendNumber + phrase != 10)
        return correctButton;
    // Finds the button showing that record position: with correctButton 4 and order "2413", digit
    // '1' is at index 2, so button 3. A missing digit gives indexOf -1, hence 0.
    const QChar position(QLatin1Char(char('0' + correctButton % 4 + 1)));
    return int(answerOrder.indexOf(position)) + 1;
}

QString FriendReplyText(int friendNumber, int phrase, const QString &named)
{
    QString text = FriendPhrase(phrase);
    // Only the first "%s" is replaced; the fourth phrase, which has none, stays as it is.
    const int at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, named);
    return FriendName(friendNumber) + QLatin1Char('\r') + text;
}

QString FriendReply(int friendNumber, int phrase, int correctButton, const QStringList &answers,
                    const QStringList &captions)
{
    return FriendReplyText(friendNumber, phrase,
                           FriendNamedAnswer(friendNumber, phrase, correctButton, answers,
                                             captions));
}

QString PhoneNumber(int friendNumber, int phrase, int namedButton, int level, int currentSum)
{
    // 12, 3, 2, 4, 300 join to "12324300", cut to "123243", filled to "1232439". The result always
    // has exactly seven characters.
    QString number = QString::number(friendNumber) + QString::number(phrase)
        + QString::number(namedButton) + QString::number(level) + QString::number(currentSum);
    number.truncate(6);
    while (number.size() < 7)
        number += QLatin1Char('9');
    return number;
}

PhoneCall::PhoneCall(int friendNumber, const QString &number, const QString &reply,
                     CuePlayer playCue)
    : friendNumber_(friendNumber), number_(number), reply_(reply), playCue_(std::move(playCue))
{
}

QString PhoneCall::caption() const
{
    return QStringLiteral("Звонок другу!");
}

int PhoneCall::friendNumber() const
{
    return friendNumber_;
}

QString PhoneCall::pictureName() const
{
    return QStringLiteral("dr") + QString::number(friendNumber_);
}

QString PhoneCall::number() const
{
    return number_;
}

QString PhoneCall::labelText() const
{
    if (connected_)
        return reply_;
    return QStringLiteral("Наберите номер телефона: \r\r        ") + number_;
}

bool PhoneCall::connected() const
{
    return connected_;
}

bool PhoneCall::closed() const
{
    return closed_;
}

QString PhoneCall::dialled() const
{
    return dialled_;
}

int PhoneCall::secondsLeft() const
{
    return secondsLeft_;
}

void PhoneCall::activate()
{
    // Restarts the countdown from 30 whatever ticks came before.
    secondsLeft_ = 30;
}

void PhoneCall::tick()
{
    if (closed_)
        return;
    // The countdown keeps running after connection; reaching 0 closes without a cue.
    --secondsLeft_;
    if (secondsLeft_ <= 0) {
        secondsLeft_ = 0;
        closed_ = true;
    }
}

void PhoneCall::hangUp()
{
    if (closed_)
        return;
    // playCue_ may be empty, so it is tested before each call.
    if (playCue_)
        playCue_(QStringLiteral("ringoff"));
    closed_ = true;
}

void PhoneCall::keypad(QChar key)
{
    if (closed_)
        return;
    if (IsDialDigit(key))
        dialled_ += key;
    else if (key == QLatin1Char('*') || key == QLatin1Char('#'))
        dialled_.clear();
    connectWhenDialled();
}

void PhoneCall::keyPress(QChar key)
{
    if (closed_)
        return;
    if (IsDialDigit(key)) {
        dialled_ += key;
    } else if (key == QLatin1Char('\r') || key == QLatin1Char('\n')) {
        hangUp();
        return;
    } else if (key == QChar(0x1b)) {
        dialled_.clear();
    } else if (key == QLatin1Char('\b')) {
        dialled_.chop(1);
    }
    connectWhenDialled();
}

void PhoneCall::connectWhenDialled()
{
    // Once connected the keypad and the display are gone; further keys connect nothing again.
    if (connected_ || dialled_ != number_.right(7))
        return;
    connected_ = true;
    if (playCue_)
        playCue_(QStringLiteral("ringon"));
}
