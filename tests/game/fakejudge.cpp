/*
 * Implements the test judge over a shared FakeServer. Each call is first written to the server's
 * call list, and while the server's lost-reply count is above zero it then fails with
 * StoreUnreachable after being recorded. Answers are checked against the button already taken for
 * that question. Verdicts and lifelines all derive from rightButtonOf, and outcomes from the level
 * not passed.
 */
#include "fakejudge.h"

#include "gametexts.h"

namespace {

// The outcome of a game that ended at `reached` (the level it did not pass).
GameOutcome Outcome(int reached)
{
    GameOutcome outcome;
    // Levels passed: wrong on question 7 gives reached 7 and count 6; right on question 15 gives
    // reached 16 and count 15.
    outcome.count = reached - 1;
    outcome.grade = GradeText(reached);
    return outcome;
}

} // namespace

JudgedQuestion FakeJudge::question(int number)
{
    JudgedQuestion q;
    q.number = number;
    q.question = QStringLiteral("Вопрос %1").arg(number);
    // Four answers in button order, so answers[k - 1] is the caption of button k.
    for (int k = 1; k <= 4; ++k)
        q.answers << QStringLiteral("Ответ %1-%2").arg(number).arg(k);
    return q;
}

void FakeJudge::receive(const QString &call)
{
    server_.calls << call;
    // Each lost reply uses up one call: with unreachable 2, the next two calls are recorded and
    // both throw.
    if (server_.unreachable > 0) {
        --server_.unreachable;
        throw StoreUnreachable(QStringLiteral("Нет связи с сервером (проверка)."));
    }
}

void FakeJudge::openLesson(const QString &lessonCode)
{
    receive(QStringLiteral("openLesson ") + lessonCode);
}

GameOpening FakeJudge::start(const QString &name)
{
    receive(QStringLiteral("start ") + name);
    return server_.opening;
}

Verdict FakeJudge::answer(int number, int button, int seconds)
{
    Q_UNUSED(seconds);
    // Taken before the reply can be lost; sent again, it counts once.
    if (server_.taken.value(number, button) != button)
        throw QnError(QStringLiteral("Вопрос %1 уже отвечен.").arg(number));
    server_.taken.insert(number, button);
    receive(QStringLiteral("answer %1 %2").arg(number).arg(button));
    Verdict verdict;
    verdict.rightButton = rightButtonOf(number);
    verdict.right = button == verdict.rightButton;
    // A right answer below 15 asks the next question; a right 15 or any wrong answer ends the
    // game.
    if (verdict.right && number < 15) {
        verdict.next = question(number + 1);
    } else {
        const int reached = verdict.right ? 16 : number;
        verdict.end = Outcome(reached);
    }
    return verdict;
}

GameOutcome FakeJudge::stop(int number, int seconds)
{
    Q_UNUSED(seconds);
    receive(QStringLiteral("stop %1").arg(number));
    return Outcome(number);
}

std::array<int, 2> FakeJudge::fiftyFifty(int number)
{
    receive(QStringLiteral("fiftyFifty %1").arg(number));
    const int right = rightButtonOf(number);
    // The two buttons after the right one, wrapping, never the right one: number 3 gives right 4
    // and returns {1, 2}.
    return {right % 4 + 1, (right + 1) % 4 + 1};
}

std::array<int, 4> FakeJudge::audienceVotes(int number)
{
    receive(QStringLiteral("audienceVotes %1").arg(number));
    std::array<int, 4> votes = {5, 5, 5, 5};
    // The right button gets 35 and the other three get 5.
    votes[std::size_t(rightButtonOf(number) - 1)] = 35;
    return votes;
}

FriendsAnswer FakeJudge::phoneAFriend(int number, int friendNumber, int phrase)
{
    receive(QStringLiteral("phoneAFriend %1 %2 %3").arg(number).arg(friendNumber).arg(phrase));
    // A friend who is wrong: names the answer after the right one.
    const int named = rightButtonOf(number) % 4 + 1;
    return FriendsAnswer{question(number).answers.at(named - 1), named};
}

void FakeJudge::leave()
{
    // Recorded without receive, so leave never throws and leaves the lost-reply count as it is.
    server_.calls << QStringLiteral("leave");
}

std::unique_ptr<GameJudge> JudgedStore::gameJudge()
{
    // Every judge made here works on the same server, so calls and taken answers carry over from
    // one judge to the next.
    return std::make_unique<FakeJudge>(server);
}

QString JudgedStore::hostPicture()
{
    // Counts the read, then returns the folder store's picture unchanged.
    ++hostPictureReads;
    return FolderStore::hostPicture();
}
