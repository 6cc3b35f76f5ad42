#pragma once
// The judge of a game: which questions a student is asked, in which order their answers show,
// whether an answer is right, what the lifelines give, and the grade. The game's engine keeps the
// course of the game (screens, keys, cues, texts, the host's remarks) and asks the judge at each
// step; the judge holds what a seat must not be trusted with.
//
// Two kinds implement it:
// - the data folder's, made by the engine itself (game/engine/folderjudge.cpp): the question file
//   is read on the seat, drawn and judged there, answers and the result written to the folder;
// - the school server's (ClassStore::gameJudge of the server's store): the server draws, shuffles,
//   judges and records; a question reaches the seat only when it is asked, without a mark of the
//   right answer, and the right button only once the question is answered.
//
// Every call names the question it is about by its number (the level it is asked at, 1..15), so a
// call sent again after a lost connection is answered as the first time and never counts twice.
// A call that fails throws QnError with the text the game shows; a server that does not answer
// throws StoreUnreachable, and the engine waits and sends the same call again.

#include "classstore.h"
#include "qnerror.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <optional>

// The store did not answer (a server away, a connection lost mid-call): the same call may be sent
// again later and then counts once.
class StoreUnreachable : public QnError
{
public:
    using QnError::QnError;
};

// A question as the seat shows it.
struct JudgedQuestion
{
    int number = 0;       // the level it is asked at, 1..15
    QString question;     // its text
    QStringList answers;  // the four answer texts in the order of buttons 1..4, without "A. "
    QString explanation;  // the explanation document's name or address; empty for none
};

// A game that ended: by a wrong answer, by the fifteenth right one, by a stop, or by the lesson's
// close.
struct GameOutcome
{
    int count = 0;    // the right answers that count, 0..15
    QString grade;    // the grade they earn (GradeText)
    RecordOutcome recorded = RecordOutcome::Stored;
    // Why the game's answers could not be recorded (the grade does not depend on them); empty.
    QString answersFailure;
};

// A game started, or an unfinished one taken up again (on this seat or another).
struct GameOpening
{
    JudgedQuestion question;               // the question to show now
    unsigned lifelinesUsed = NoLifeline;   // Lifeline flags already spent in this game
    std::array<bool, 4> hidden{};          // buttons fifty-fifty emptied on this question
    bool resumed = false;                  // a game taken up again at its question
};

// What an answer brought.
struct Verdict
{
    bool right = false;
    int rightButton = 0;                  // 1..4, the button of the right answer
    std::optional<JudgedQuestion> next;   // the next question when the game goes on
    std::optional<GameOutcome> end;       // the end when the answer ended the game
};

// What the friend on the phone says.
struct FriendsAnswer
{
    QString named;  // the answer the friend names, as the reply shows it
    int button = 0; // 1..4, the button the call's number is made with
};

class GameJudge
{
public:
    virtual ~GameJudge() = default;

    // After the lesson code is typed: throws QnError with the game's text when the lesson cannot
    // be played (no questions, a level without questions, the lesson closed).
    virtual void openLesson(const QString &lessonCode) = 0;
    // Starts the name's game in the opened lesson, or takes up its unfinished one at the same
    // question. Throws QnError(GameTexts::SecondAttempt()) when the name has a result for the
    // lesson, QnError with the reason when the lesson has closed meanwhile.
    virtual GameOpening start(const QString &name) = 0;
    // The answer on `button` (1..4) to question `number`, `seconds` after it was shown (a server
    // measures on its own clock instead).
    virtual Verdict answer(int number, int button, int seconds) = 0;
    // "Стоп, хватит и этого!" at question `number`: the game ends with the grade of the level
    // reached.
    virtual GameOutcome stop(int number, int seconds) = 0;
    // The two buttons fifty-fifty empties on question `number` (never the right one).
    virtual std::array<int, 2> fiftyFifty(int number) = 0;
    // The audience's 50 votes for buttons 1..4 on question `number`.
    virtual std::array<int, 4> audienceVotes(int number) = 0;
    // The friend's answer to question `number`; `friendNumber` (1..14) and `phrase` (1..9) are the
    // seat's rotation of friends and phrases.
    virtual FriendsAnswer phoneAFriend(int number, int friendNumber, int phrase) = 0;
    // The game is left unfinished (a new game, the program closes). A folder game's answers so far
    // are written; a server's game stays unfinished, to be taken up again. Never throws.
    virtual void leave() = 0;
};
