#pragma once
// Results a seat could not hand to the server, kept in a private file (0600, in a folder 0700)
// until the server answers. Every access holds a lock file beside it, so the game's processes on
// one seat share the queue without losing or doubling an entry.

#include <QDateTime>
#include <QString>
#include <QVector>

#include <functional>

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

class ResultQueue
{
public:
    explicit ResultQueue(const QString &path);

    const QString &path() const { return path_; }
    // Adds the result at the end; throws QnError naming the file when it cannot be written.
    void append(const QueuedResult &result);
    QVector<QueuedResult> entries() const;

    // What became of one entry handed to the server.
    enum class Delivery { Delivered, Refused, Unreachable };
    // Hands the entries in order to `deliver` under the queue's lock; a delivered entry leaves the
    // queue, a refused one moves to the file "<queue>.refused" beside it (kept for the teacher),
    // and at the first unreachable one the rest stay. Returns how many remain queued.
    int drain(const std::function<Delivery(const QueuedResult &)> &deliver);

private:
    QVector<QueuedResult> read() const;
    void write(const QString &file, const QVector<QueuedResult> &entries) const;

    QString path_;
};
