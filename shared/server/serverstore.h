#pragma once
// The class's store on a school's PostgreSQL server (schema "kvizor", made by
// kvizor-server-setup). The connection is made at the first command, not when the store is made,
// so that a program's start does not wait for the server. Each command is one transaction; every
// value goes to the server as a bound parameter. A failing command throws QnError naming the
// server (without its password) and the server's or libpq's reason.
//
// The seats' login may only read lessons, layouts and documents and play games through the
// server's game functions (ServerGame, servergame.h): the server draws, judges and records; it
// reads no base, no question row, no game, no result and no answer, and records no result or
// answer itself. A teacher's login may also register, open and close lessons, upload bases (with
// their question rows), watch the games, read, clear and bring back results and answers, and
// record results and answers (the move commands, a queue kept by an older seat).

#include "classstore.h"
#include "gamejudge.h"
#include "qnerror.h"
#include "resultqueue.h"
#include "serveraddress.h"
#include "serverlogin.h"

#include <QSet>
#include <QSqlDatabase>
#include <QTimer>

#include <QJsonObject>
#include <QMetaObject>

class QSqlQuery;

// The server did not answer (no connection, or it was lost during the command).
class ServerUnreachable : public StoreUnreachable
{
public:
    using StoreUnreachable::StoreUnreachable;
};

class ServerStore : public ClassStore
{
public:
    // The newest schema version this program knows.
    static int KnownSchemaVersion();

    // `connection`: a libpq connection string or URI. `queueFile` and `cacheFolder` default to
    // private places under the user's data and cache folders, one per server.
    explicit ServerStore(const QString &connection, const QString &queueFile = QString(),
                         const QString &cacheFolder = QString());
    ~ServerStore() override;

    QString where() const override { return address_.display; }
    bool isServer() const override { return true; }

    // Connects (when not connected) and checks the server's schema version; throws QnError when
    // the server does not answer or its schema is missing, older or newer than the program's. The
    // first connection sends the results queued on this seat before.
    void connect();

    Lesson loadLesson(const QString &code, const Lesson &current) override;
    Lesson lessonTitles(const QString &code) override;
    QString questionFileOf(const QString &code) override;
    void saveLesson(const QString &code, const Lesson &lesson) override;
    Layout layout(int width, int height) override;
    QString hostPicture() override;

    QString localBase(const QString &questionFile) override;
    QString localDocument(const QString &document) override;
    void storeBase(const QString &questionFile, const QByteArray &bytes,
                   const QString &documentFolder) override;
    QStringList bases() override;
    // Writes the question rows of every stored base that has none (a base stored before the
    // server judged games); returns how many bases were read.
    int fillQuestionRows();

    bool hasPlayed(const QString &lesson, const QString &name) override;
    // Sends what waits in the queue first. When the server does not answer, the result joins the
    // queue and Queued is returned; a result the server refuses (a count or grade out of range,
    // a lesson it does not know) throws.
    RecordOutcome recordResult(const QString &lesson, const QString &name, int count,
                               const QString &grade) override;
    QVector<ResultRecord> lessonResults(const QString &lesson) override;
    // Moves the lesson's results to the server's cleared results; `keepCopy` is not called, the
    // cleared results being the copy. Returns where they are kept.
    QString clearLesson(const QString &lesson,
                        const std::function<QString()> &keepCopy = {}) override;

    // Records the result now, never queueing it: throws ServerUnreachable when the server does
    // not answer, QnError when it refuses the result.
    RecordOutcome recordNow(const QString &lesson, const QString &name, int count,
                            const QString &grade);
    // Records the answer under `id` now, never queueing it: true when stored, false when an answer
    // of that id is there already; throws ServerUnreachable when the server does not answer,
    // QnError when it refuses the answer.
    bool recordAnswerNow(const AnswerRecord &answer, const QString &id);
    // The codes of the registered lessons, in order.
    QStringList lessonCodes();
    int bringBack(const QString &lesson) override;
    // Sends what waits in the queue first; when the server does not answer, the answer joins the
    // queue (with an id made here, so that sending it again stores it once). Throws QnError for
    // an answer the log could not hold or the server refuses.
    void recordAnswer(const AnswerRecord &answer) override;
    // The lesson's answers in the order the server stored them (a teacher's login).
    AnswerLog lessonAnswers(const QString &lesson) override;
    // The server judges the games: ServerGame.
    std::unique_ptr<GameJudge> gameJudge() override;
    bool keepsLessonOpenings() const override { return true; }
    LessonOpening lessonOpening(const QString &code) override;
    void openLesson(const QString &code, int minutes) override;
    void closeLesson(const QString &code) override;
    QVector<LiveGame> lessonGames(const QString &lesson) override;
    // Listens on the server's channel of games and results on this store's connection (a
    // teacher's login); the connection is made now when it is not. A connection made again later
    // listens again.
    bool watchResults(std::function<void(const QString &lesson)> changed) override;

    // Calls one of the server's game functions in a transaction of its own and returns the JSON
    // object it answers. A refusal of the game (a closed lesson, a second attempt, a
    // call about another question) throws QnError with the server's text as the game shows it;
    // a server that does not answer throws ServerUnreachable.
    QJsonObject callGame(const QString &what, const QString &sql, const QVariantList &values);
    const QString &seatName() const { return seat_; }

    // Hands the queued results to the server; returns how many still wait (0 when all went).
    int sendQueued();
    int queuedCount() const;
    const QString &queueFile() const { return queue_.path(); }
    // The seat's name recorded with its results (the host name unless set).
    void setSeatName(const QString &seat) { seat_ = seat; }
    // Who asks a teacher's login when the server refuses the connection for want of a password
    // or for a wrong one; without one (the game), the refusal is the command's error. With one,
    // each connection is first tried by libpq alone, and the teacher is asked until the server
    // lets the login in or the teacher gives up: the command then throws ServerUnreachable
    // saying the server's data are not reachable. The login given is kept for the reconnections
    // of this store, its password only in the connection.
    void setLoginAsker(ServerLoginAsker asker) { loginAsker_ = std::move(asker); }

private:
    // Runs `work` in one transaction on a live connection; a failure rolls back and throws a
    // QnError saying `what` failed on this server.
    template <typename Work>
    auto inTransaction(const QString &what, Work work) -> decltype(work());
    QSqlQuery run(const QString &what, const QString &sql, const QVariantList &values);
    void writeQuestionRows(const QString &what, const QString &questionFile,
                           const QByteArray &bytes);
    bool listen();
    void listenAgainIfLost();
    void settle(const QString &what, const QString &lesson);
    bool connectionLost() const;
    [[noreturn]] void fail(const QString &what, const QString &reason);
    void logIn(QSqlDatabase &db);

    enum class Sent { Stored, AlreadyPlayed, Unreachable };
    Sent send(const QueuedResult &result);
    // Hands one answer to the server: Stored, AlreadyPlayed (an answer of its id is there),
    // Unreachable when the server does not answer; throws QnError when it refuses the answer.
    Sent sendAnswer(const QueuedAnswer &answer);

    ServerAddress address_;
    QString connectionName_;
    QString cacheFolder_;
    ResultQueue queue_;
    QString seat_;
    bool transactionOpen_ = false;
    bool queueTried_ = false; // the queue was sent on the first connection
    bool sendingQueue_ = false; // inside sendQueued(), holding the queue's lock
    bool connectedOnce_ = false;
    bool connecting_ = false; // inside connect(), which may wait for a login
    int loginsAsked_ = 0;     // the times the teacher was asked for a login
    QHash<QString, QString> fetchedDocuments_;
    ServerLoginAsker loginAsker_;
    std::function<void(const QString &)> watcher_;
    QMetaObject::Connection watching_;
    std::unique_ptr<QTimer> rewatch_; // looks for a lost connection while watching
};
