/*
 * Plays one game through the server's kvizor game functions, turning each JSON reply into the
 * game's types. openLesson checks the code and forgets any game. start keeps the game id the
 * server sends. Every later step goes through call, which needs that id, puts it first among the
 * arguments, and turns a reply that reports a closed lesson into GameClosed. leave only forgets
 * the id, so after it every step throws until start runs again.
 */
#include "servergame.h"

#include "serverstore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

JudgedQuestion QuestionOf(const QJsonObject &json)
{
    JudgedQuestion question;
    question.number = json.value(QLatin1String("number")).toInt();
    question.question = json.value(QLatin1String("question")).toString();
    for (const QJsonValue &answer : json.value(QLatin1String("answers")).toArray())
        question.answers << answer.toString();
    question.explanation = json.value(QLatin1String("explanation")).toString();
    // A missing number reads as 0 and fails this check, as does any answer count other than four.
    if (question.number < 1 || question.number > 15 || question.answers.size() != 4)
        throw QnError(QStringLiteral("Сервер прислал вопрос без номера или не с четырьмя ответами"));
    return question;
}

GameOutcome OutcomeOf(const QJsonObject &json)
{
    GameOutcome outcome;
    outcome.count = json.value(QLatin1String("count")).toInt();
    outcome.grade = json.value(QLatin1String("grade")).toString();
    // Any value but "stored", including a missing one, counts as already played.
    outcome.recorded = json.value(QLatin1String("recorded")).toString() == QLatin1String("stored")
        ? RecordOutcome::Stored
        : RecordOutcome::AlreadyPlayed;
    return outcome;
}

int ButtonOf(const QJsonValue &value)
{
    const int button = value.toInt();
    // A missing or non-numeric value reads as 0, so it is refused here too.
    if (button < 1 || button > 4)
        throw QnError(QStringLiteral("Сервер назвал кнопку %1, а их четыре").arg(button));
    return button;
}

} // namespace

ServerGame::ServerGame(ServerStore &store) : store_(store)
{
}

QJsonObject ServerGame::call(const QString &what, const QString &function,
                             const QVariantList &values)
{
    // Steps are refused before start or after leave, when game_ is empty.
    if (game_.isEmpty())
        throw QnError(QStringLiteral("Игра не начата"));
    QStringList marks;
    // The loop runs one more time than there are values, which leaves a place for game_. answer's
    // {number, button} gives "SELECT kvizor.answer(?, ?, ?)" bound to game, number and button.
    for (int i = 0; i <= values.size(); ++i)
        marks << QStringLiteral("?");
    QJsonObject reply = store_.callGame(
        what, QStringLiteral("SELECT kvizor.%1(%2)").arg(function, marks.join(QStringLiteral(", "))),
        QVariantList{game_} + values);
    // The lesson closed while the game ran: the server ended it as a stop.
    if (reply.value(QLatin1String("closed")).toBool()) {
        const GameOutcome outcome = OutcomeOf(reply.value(QLatin1String("end")).toObject());
        throw GameClosed(QStringLiteral("Занятие закрыто: игра окончена, оценка: %1").arg(outcome.grade),
                         outcome);
    }
    return reply;
}

void ServerGame::openLesson(const QString &lessonCode)
{
    const QJsonObject reply = store_.callGame(
        QStringLiteral("проверка занятия"),
        QStringLiteral("SELECT json_build_object('problem', kvizor.check_lesson(?))"), {lessonCode});
    const QString problem = reply.value(QLatin1String("problem")).toString();
    if (!problem.isEmpty())
        throw QnError(problem);
    // A new lesson drops the old game id, so steps sent before the next start throw instead of
    // reaching the old game.
    lesson_ = lessonCode;
    game_.clear();
}

GameOpening ServerGame::start(const QString &name)
{
    const QJsonObject reply =
        store_.callGame(QStringLiteral("начало игры"), QStringLiteral("SELECT kvizor.start_game(?, ?, ?)"),
                        {lesson_, name, store_.seatName()});
    // If the reply has no "game", the id is left empty and every later step throws "Игра не
    // начата".
    game_ = reply.value(QLatin1String("game")).toString();
    GameOpening opening;
    opening.question = QuestionOf(reply.value(QLatin1String("question")).toObject());
    opening.lifelinesUsed = unsigned(reply.value(QLatin1String("lifelines")).toInt());
    for (const QJsonValue &button : reply.value(QLatin1String("hidden")).toArray())
        opening.hidden[std::size_t(ButtonOf(button) - 1)] = true;
    opening.resumed = reply.value(QLatin1String("resumed")).toBool();
    return opening;
}

Verdict ServerGame::answer(int number, int button, int seconds)
{
    Q_UNUSED(seconds);
    const QJsonObject reply = call(QStringLiteral("ответ"), QStringLiteral("answer"), {number, button});
    Verdict verdict;
    verdict.right = reply.value(QLatin1String("right")).toBool();
    verdict.rightButton = ButtonOf(reply.value(QLatin1String("right_button")));
    const QJsonValue next = reply.value(QLatin1String("next"));
    // A reply can carry a next question, an end, or neither. Each one is filled only when the
    // server sends it as an object.
    if (next.isObject())
        verdict.next = QuestionOf(next.toObject());
    const QJsonValue end = reply.value(QLatin1String("end"));
    if (end.isObject())
        verdict.end = OutcomeOf(end.toObject());
    return verdict;
}

GameOutcome ServerGame::stop(int number, int seconds)
{
    Q_UNUSED(seconds);
    // A game the lesson's close ended at this question answers with that end, as a stop.
    return OutcomeOf(call(QStringLiteral("остановка игры"), QStringLiteral("stop"), {number}));
}

std::array<int, 2> ServerGame::fiftyFifty(int number)
{
    const QJsonArray hidden =
        call(QStringLiteral("подсказка 50 на 50"), QStringLiteral("fifty_fifty"), {number})
            .value(QLatin1String("hidden"))
            .toArray();
    // Exactly two hidden buttons are accepted, and each is checked to lie in 1..4.
    if (hidden.size() != 2)
        throw QnError(QStringLiteral("Сервер убрал не два ответа"));
    return {ButtonOf(hidden.at(0)), ButtonOf(hidden.at(1))};
}

std::array<int, 4> ServerGame::audienceVotes(int number)
{
    const QJsonArray votes = call(QStringLiteral("помощь зала"), QStringLiteral("audience"), {number})
                                 .value(QLatin1String("votes"))
                                 .toArray();
    if (votes.size() != 4)
        throw QnError(QStringLiteral("Сервер прислал голоса зала не за четыре ответа"));
    return {votes.at(0).toInt(), votes.at(1).toInt(), votes.at(2).toInt(), votes.at(3).toInt()};
}

FriendsAnswer ServerGame::phoneAFriend(int number, int friendNumber, int phrase)
{
    const QJsonObject reply = call(QStringLiteral("звонок другу"), QStringLiteral("phone_friend"),
                                   {number, friendNumber, phrase});
    return {reply.value(QLatin1String("named")).toString(),
            ButtonOf(reply.value(QLatin1String("button")))};
}

void ServerGame::leave()
{
    // Only this object forgets the id. No call reaches the server.
    game_.clear();
}
