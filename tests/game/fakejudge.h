#pragma once
// A judge standing for a school's server in the engine's tests, and a folder store whose games it
// judges. The judge asks "Вопрос N" with the answers "Ответ N-1".."Ответ N-4" in button order,
// the right one on RightButtonOf(N); it writes down every call it is sent, and can lose the
// replies of the next calls (StoreUnreachable) the way a dropped connection does: the call has
// reached the server, and the same call sent again counts once.

#include "folderstore.h"
#include "gamejudge.h"

#include <QMap>
#include <QStringList>

// What the server holds; it outlives the judges the engine makes and drops.
struct FakeServer
{
    GameOpening opening;  // what start gives
    int unreachable = 0;  // the replies of the next calls that are lost
    QStringList calls;    // each call as sent: "answer 7 2", "start ПЕТРОВ", "fiftyFifty 3", ...
    QMap<int, int> taken; // the answers counted: the button by the question's number
};

// A server whose start gives `question`.
inline FakeServer OpeningAt(const JudgedQuestion &question)
{
    FakeServer server;
    server.opening.question = question;
    return server;
}

class FakeJudge : public GameJudge
{
public:
    static int rightButtonOf(int number) { return number % 4 + 1; }
    static JudgedQuestion question(int number);

    explicit FakeJudge(FakeServer &server) : server_(server) {}

    void openLesson(const QString &lessonCode) override;
    GameOpening start(const QString &name) override;
    Verdict answer(int number, int button, int seconds) override;
    GameOutcome stop(int number, int seconds) override;
    std::array<int, 2> fiftyFifty(int number) override;
    std::array<int, 4> audienceVotes(int number) override;
    FriendsAnswer phoneAFriend(int number, int friendNumber, int phrase) override;
    void leave() override;

private:
    // Writes the call down; throws StoreUnreachable while replies are lost.
    void receive(const QString &call);

    FakeServer &server_;
};

// The data folder's store, with its games judged by FakeJudges over `server`; counts how often
// the host's picture is read.
class JudgedStore : public FolderStore
{
public:
    using FolderStore::FolderStore;

    FakeServer server = OpeningAt(FakeJudge::question(1));
    int hostPictureReads = 0;

    std::unique_ptr<GameJudge> gameJudge() override;
    QString hostPicture() override;
};
