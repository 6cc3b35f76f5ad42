#pragma once
// The game judged by a school's server: each step is one call of the server's game functions
// (kvizor.start_game, kvizor.answer, ...) in a short transaction of its own, naming the game by
// the id the server drew and the question by its number, so that a call sent again after a lost
// connection is answered as the first time and counts once. The seat never holds a right answer
// before its question is answered; the server records the answers and the result.

#include "gamejudge.h"

class ServerStore;

// A call about a game the lesson's close ended meanwhile (the teacher closed it, or its time ran
// out): the game is over with the grade of the level reached, as if stopped.
class GameClosed : public QnError
{
public:
    GameClosed(const QString &message, const GameOutcome &outcome)
        : QnError(message), outcome_(outcome)
    {
    }
    const GameOutcome &outcome() const { return outcome_; }

private:
    GameOutcome outcome_;
};

class ServerGame : public GameJudge
{
public:
    explicit ServerGame(ServerStore &store);

    void openLesson(const QString &lessonCode) override;
    GameOpening start(const QString &name) override;
    // `seconds` is not sent: the server measures on its own clock.
    Verdict answer(int number, int button, int seconds) override;
    GameOutcome stop(int number, int seconds) override;
    std::array<int, 2> fiftyFifty(int number) override;
    std::array<int, 4> audienceVotes(int number) override;
    FriendsAnswer phoneAFriend(int number, int friendNumber, int phrase) override;
    // The game stays unfinished on the server, to be taken up again by its name.
    void leave() override;

    // The server's id of the game being played; empty before start().
    const QString &gameId() const { return game_; }

private:
    QJsonObject call(const QString &what, const QString &function, const QVariantList &values);

    ServerStore &store_;
    QString lesson_;
    QString game_;
};
