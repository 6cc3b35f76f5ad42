#pragma once
// Where a class's data are kept: lessons and layouts, question bases and the documents they name,
// and the results register. Two kinds implement it: the data folder (the files the programs have
// always written, the default that needs no server) and a school's PostgreSQL server. The game's
// engine, the editor's model and the windows call only this interface; only OpenClassStore knows
// which kind is in use.
//
// Every command is whole or nothing: a command that fails throws QnError with a message a person
// reads (what went wrong and where) and leaves nothing half written.

#include "answerlog.h"
#include "registry.h"
#include "results.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <QDateTime>

#include <functional>
#include <memory>

class GameJudge;

// What became of a result handed to recordResult.
enum class RecordOutcome {
    Stored,        // in the register
    AlreadyPlayed, // the name has a result for the lesson already: nothing stored
    Queued,        // the server did not answer: kept on this seat, sent as soon as it answers
};

// When a lesson may be played. A lesson for which nothing was set is open with no end.
struct LessonOpening
{
    bool open = true;
    QDateTime until; // when it closes by itself; invalid: open until it is closed (or closed)
};

// One game of a lesson as the teacher watches it.
struct LiveGame
{
    QString name;           // as the student typed it
    QString seatHost;       // the seat's host name, as the seat gives it
    QString seatAddress;    // the address the server saw the seat at; empty when unknown
    int level = 0;          // the question on screen now, 1..15; 16 after the fifteenth
    unsigned lifelines = 0; // Lifeline flags spent in the game
    QDateTime startedAt;
    QDateTime lastAnswerAt; // invalid before the first answer
    bool finished = false;
    QString grade;          // the grade once finished, else empty
};

class ClassStore
{
public:
    virtual ~ClassStore() = default;

    // The folder's path or the server's address without a password, for messages.
    virtual QString where() const = 0;
    virtual bool isServer() const = 0;
    // The local file of the results register when the store keeps one (the folder), of which
    // the teacher's copy is taken before a clear; empty for a store that keeps cleared results
    // itself.
    virtual QString registerFile() const { return QString(); }

    // --- lessons and layouts (the lesson code is compared as the folder compares it)
    // The lesson's six fields, each missing one at its value in `current`.
    virtual Lesson loadLesson(const QString &code, const Lesson &current) = 0;
    // The five title fields (questionFile empty), empty when the lesson is missing.
    virtual Lesson lessonTitles(const QString &code) = 0;
    // The lesson's question file name ("Вопросник"), empty when the lesson is missing.
    virtual QString questionFileOf(const QString &code) = 0;
    // Writes the lesson's six fields in one atomic write.
    virtual void saveLesson(const QString &code, const Lesson &lesson) = 0;
    // The layout section "<width>x<height>", as ReadLayout gives it.
    virtual Layout layout(int width, int height) = 0;
    // "Ведущий" of "настройки", empty when missing.
    virtual QString hostPicture() = 0;

    // --- question bases and explanation documents, named as a lesson names them
    // A local file holding the base's bytes (the folder's own file, or a copy in a private
    // cache), empty when the store has no such base.
    virtual QString localBase(const QString &questionFile) = 0;
    // A local file from which the explanation document (with what it needs to show) can be
    // opened, empty when the store has none.
    virtual QString localDocument(const QString &document) = 0;
    // Stores the base's bytes under its name, and the explanation documents it names from
    // `documentFolder` (where the teacher keeps them) when they are not in the store yet.
    virtual void storeBase(const QString &questionFile, const QByteArray &bytes,
                           const QString &documentFolder) = 0;
    // The names of the bases the store holds.
    virtual QStringList bases() = 0;

    // --- results
    // Whether the name (as typed; compared upper-cased) has a result for the lesson.
    virtual bool hasPlayed(const QString &lesson, const QString &name) = 0;
    virtual RecordOutcome recordResult(const QString &lesson, const QString &name, int count,
                                       const QString &grade) = 0;
    // The lesson's results in the order they were recorded.
    virtual QVector<ResultRecord> lessonResults(const QString &lesson) = 0;
    // Clears the lesson's results, keeping a copy from which they can be brought back
    // (`keepCopy` runs first, under the register's lock in the folder). Returns where the copy
    // is, for the teacher.
    // A store that keeps cleared results itself (the server) clears the lesson's answers with
    // them, in the same command; the folder's answer log is cleared by ClearLessonAnswers.
    virtual QString clearLesson(const QString &lesson,
                                const std::function<QString()> &keepCopy = {}) = 0;
    // Brings back the lesson's last cleared results (and their answers); returns how many came
    // back (a name that has played again since keeps its new result). Throws QnError saying where
    // the copy is when the store cannot bring results back itself (the folder: the teacher
    // restores the copy from the trash).
    virtual int bringBack(const QString &lesson) = 0;

    // --- answers: one record per question a student was shown (answerlog.h)
    // Records one answer. Throws QnError when it cannot be recorded; a game plays on then, its
    // grade does not depend on it. A server that does not answer keeps it on the seat, to be sent
    // with the queued results.
    virtual void recordAnswer(const AnswerRecord &answer) = 0;
    // Records a game's answers, in order; by default one by one. The folder writes them in one
    // append. Throws QnError as recordAnswer; answers recorded before the failing one stay.
    virtual void recordAnswers(const QVector<AnswerRecord> &answers)
    {
        for (const AnswerRecord &answer : answers)
            recordAnswer(answer);
    }
    // The lesson's answers in the order they were recorded, with the lines that could not be read.
    virtual AnswerLog lessonAnswers(const QString &lesson) = 0;

    // --- games judged by the store
    // The judge of the games played from this store, or nullptr when the seat judges them itself
    // from the question file (the folder: the game's engine makes its own judge then).
    virtual std::unique_ptr<GameJudge> gameJudge();

    // --- lessons opened and closed for play (a store that keeps no such times: the folder,
    // where every lesson is always open)
    virtual bool keepsLessonOpenings() const { return false; }
    // Whether the lesson may be played now, by the store's clock.
    virtual LessonOpening lessonOpening(const QString &code) { Q_UNUSED(code); return {}; }
    // Opens the lesson now, for `minutes` (0: until it is closed). Throws QnError when the store
    // keeps no openings.
    virtual void openLesson(const QString &code, int minutes);
    // Closes the lesson now: its unfinished games end as if stopped, with the grade of the level
    // reached. Throws QnError when the store keeps no openings.
    virtual void closeLesson(const QString &code);

    // --- the class, live
    // The lesson's games, finished and unfinished, in the order they started (a store that judges
    // games; empty for the folder).
    virtual QVector<LiveGame> lessonGames(const QString &lesson) { Q_UNUSED(lesson); return {}; }
    // Calls `changed(lesson)` (the lesson code upper-cased; empty: any lesson may have changed)
    // from the caller's thread's event loop whenever a lesson's games or results change, until the
    // store is destroyed; a new call replaces the watcher. The server tells it through its
    // notifications (after a restart of the server the store listens again by itself and calls
    // `changed` with an empty lesson), the folder when its results register changes on disk.
    // Returns false when changes cannot be watched (the caller refreshes by hand then).
    virtual bool watchResults(std::function<void(const QString &lesson)> changed)
    {
        Q_UNUSED(changed);
        return false;
    }
};

// How the server's kind is made. The server kind lives in a library of its own (it needs Qt SQL
// and the PostgreSQL driver); a program that links it registers it at start. Without one, a
// chosen server is refused with a message saying so.
using ServerStoreFactory = std::function<std::unique_ptr<ClassStore>(const QString &connection)>;
void SetServerStoreFactory(ServerStoreFactory factory);

// The store the program's arguments and the system settings choose: the server given by
// "--server URI" (or "--server=URI") or by the key "Server" of the system settings (a libpq
// connection string or URI), else the data folder `folder`.
std::unique_ptr<ClassStore> OpenClassStore(const QStringList &arguments, const QString &folder);
// The value of "--server" among the arguments, empty when there is none; the last one wins.
QString ServerArgument(const QStringList &arguments);
