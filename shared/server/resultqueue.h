#pragma once
// Results and answers a seat could not hand to the server, kept in a private file (0600, in a
// folder 0700) until the server answers. Every access holds a lock file beside it, so the game's processes on
// one seat share the queue without losing or doubling an entry.

#include "answerlog.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

class QJsonObject;

struct QueuedResult
{
    QString lesson;
    QString name;
    int count = 0;
    QString grade;
    QString seat;       // the seat's host name
    QDateTime finished; // when the game ended on the seat (UTC)

    bool operator==(const QueuedResult &o) const
    {
        return lesson == o.lesson && name == o.name && count == o.count && grade == o.grade
            && seat == o.seat && finished == o.finished;
    }
};

// One answer to a question, with the id the seat gave it when it was answered: the server stores
// an id once, so an answer sent twice (its acknowledgement lost) stays one.
struct QueuedAnswer
{
    QString id; // a UUID
    AnswerRecord answer;
    QString seat;

    bool operator==(const QueuedAnswer &o) const
    {
        return id == o.id && answer == o.answer && seat == o.seat;
    }
};

class ResultQueue
{
public:
    explicit ResultQueue(const QString &path);

    const QString &path() const { return path_; }
    // Adds the result at the end; throws QnError naming the file when it cannot be written.
    void append(const QueuedResult &result);
    void append(const QueuedAnswer &answer);
    // The queued results, and the queued answers, each in the order they were queued.
    QVector<QueuedResult> entries() const;
    QVector<QueuedAnswer> answers() const;

    // What became of one entry handed to the server.
    enum class Delivery { Delivered, Refused, Unreachable };
    // Hands the entries in the order they were queued to `deliver` (a result) or `deliverAnswer`
    // (an answer) under the queue's lock; a delivered entry leaves the queue, a refused one moves
    // to the file "<queue>.refused" beside it (kept for the teacher), and at the first
    // unreachable one the rest stay. Returns how many remain queued.
    int drain(const std::function<Delivery(const QueuedResult &)> &deliver,
              const std::function<Delivery(const QueuedAnswer &)> &deliverAnswer);

private:
    QVector<QJsonObject> read() const;
    void write(const QString &file, const QVector<QJsonObject> &entries) const;
    void add(const QJsonObject &entry);

    QString path_;
};
