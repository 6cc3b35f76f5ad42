#pragma once
// The game's text tables and the prize ladder. Indices are those of the game: levels 1..15,
// answerRotation 1..9, soundRotation 1..4, friend 1..14, phrase 1..9. An index outside its range
// gives the empty text (or 0).

#include <QString>

QString ProductName(); // "Kvizor", the caption of every message window

int PrizeLadder(int level);
// The ladder line of a level with the marker "-" (" 15 - 1.000.000 - 5" .. "  1 -       100").
QString LadderLineText(int level);
// "Неудовлетворительно", "Удовлетворительно", "Хорошо" or "Отлично" for the level at the end.
QString GradeText(int level);

QString PraiseText(int answerRotation);
QString PraiseCue(int soundRotation);
QString ConsolationText(int soundRotation);
QString HostRemark(int level); // levels 6..15

QString GradeMessage(int level); // levels 5 and 10
QString FinalMessage();

// The keys of answer button 1..4 (A..D): its letter, the letter the same key types with the
// Russian keyboard layout on, and its digit (also on the numeric keypad). Nulls outside 1..4.
struct AnswerKeys
{
    QChar letter;        // 'A'..'D'
    QChar russianLetter; // 'Ф', 'И', 'С', 'В'
    QChar digit;         // '1'..'4'
};
AnswerKeys KeysOfAnswer(int button);
// The answer button's hint: "Ответ A: клавиша A (Ф) или 1".
QString AnswerKeysHint(int button);

QString FriendName(int friendNumber);
QString FriendPhrase(int phrase); // CR breaks lines; "%s" stands for the named answer

// The messages of the game start.
namespace GameTexts {
QString NoQuestions();      // "Код занятия не содержит вопросов!"
QString EmptyLevels(const QString &levels);
QString NameRequired();     // "Фамилия и инициалы студента обязательны для заполнения!"
QString NameWithBar();
QString SecondAttempt();    // "Нельзя дважды отвечать на вопросы теста!"
// At the end of a game whose result the server could not take at once.
QString ResultQueued();
// At the end of a game of which an answer could not be recorded; `why` names what failed.
QString AnswersNotRecorded(const QString &why);
// While the game waits for a server that does not answer.
QString WaitingForServer();
}
