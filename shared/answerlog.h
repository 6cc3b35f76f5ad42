#pragma once
// The answer log "vorbal.ans" beside the results register: one line per question a student was
// shown and answered or stopped at, appended by the seat that played it. The register keeps its
// own format and is not touched; a grade without lines here came from a seat that does not log.
//
// A line, CP1251, ending in CR LF, fields separated by "|":
//   lesson|student key|question file|question digest|level|choice|lifelines|seconds
// - lesson: the lesson code in capitals; question file: the base's file name without folders.
//   In both, '%', '|', DEL and control characters are written as "%XX" (hexadecimal byte).
// - student key: the register key of the name (RegisterKey in results.h), never the name.
// - digest: QuestionDigest of the question's text and right answer (40 hexadecimal digits).
// - level: 0..15, the level the question was asked at.
// - choice: 'A' the right answer, 'B', 'C', 'D' the second, third, fourth answer of the record
//   in the question file (the wrong ones), 'S' the student stopped at this question. The letters
//   name the answer's place in the file, never the button it was shown on.
// - lifelines: "-" for none, else the letters of those used on it, in this order: 'F'
//   fifty-fifty, 'A' the audience poll, 'P' phone a friend.
// - seconds: whole seconds from showing the question to the answer, 0..86400.

#include "programfolder.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

inline QString AnswerLogFileName() { return QStringLiteral("vorbal.ans"); }
QString AnswerLogPath(const QString &folder = DataFolder());

// A question's identity that survives edits of the other questions, reordering of the file and
// the editor's capital first letters: SHA-1 (40 lower-case hexadecimal digits) of the question's
// text and right answer, each with blanks collapsed and trimmed and upper-cased as CP1251.
QString QuestionDigest(const QString &question, const QString &rightAnswer);

enum class AnswerChoice { Right, Second, Third, Fourth, Stopped };

enum Lifeline : unsigned {
    NoLifeline = 0,
    FiftyFifty = 1,
    AudiencePoll = 2,
    PhoneAFriend = 4,
};

struct AnswerRecord
{
    QString lesson;       // upper case
    QString studentKey;   // RegisterKey of the name
    QString questionFile; // file name only
    QString digest;       // QuestionDigest
    int level = 0;
    AnswerChoice choice = AnswerChoice::Right;
    unsigned lifelines = NoLifeline; // Lifeline flags
    int seconds = 0;

    bool answered() const { return choice != AnswerChoice::Stopped; }
    bool right() const { return choice == AnswerChoice::Right; }
    bool operator==(const AnswerRecord &o) const
    {
        return lesson == o.lesson && studentKey == o.studentKey && questionFile == o.questionFile
            && digest == o.digest && level == o.level && choice == o.choice
            && lifelines == o.lifelines && seconds == o.seconds;
    }
};

// The record's line without its line break. Throws QnError when a field cannot be written so that
// it reads back (an empty lesson or file name, a key or digest of the wrong form, a level or
// seconds out of range).
QByteArray AnswerLine(const AnswerRecord &record);
// The record of one line (without its break), or nothing with `why` saying what is wrong.
std::optional<AnswerRecord> ParseAnswerLine(const QByteArray &line, QString *why = nullptr);

// Appends the record's line to the folder's log under the log's lock (the same lock rules as every
// write of the data folder), with one write, flushed to disk before it returns; the file is never
// read or rewritten whole, so an answer costs the same in a log of any length. A last line torn by
// a crash is ended first, so that it stays a line of its own and this one reads back. Throws
// QnError("Unable to write to <full path>") when the lock cannot be taken or the line cannot be
// written and flushed.
void AppendAnswer(const AnswerRecord &record, const QString &folder = DataFolder());
// The records' lines appended as above in one write under one lock and one flush to disk (a
// game's answers together cost the seat about what one answer does). Nothing is written when a
// record cannot be written so that it reads back.
void AppendAnswers(const QVector<AnswerRecord> &records, const QString &folder = DataFolder());

// The record of one question as the game knows it: the lesson as typed (stored upper-cased), the
// student's name as typed (only its register key is stored), the base's path (only its file name
// is stored), the question's text and right answer (only their digest is stored); seconds outside
// 0..86400 are brought into it.
AnswerRecord MakeAnswerRecord(const QString &lesson, const QString &studentName,
                              const QString &questionFile, const QString &question,
                              const QString &rightAnswer, int level, AnswerChoice choice,
                              unsigned lifelines, int seconds);

// MakeAnswerRecord appended to the folder's log, as AppendAnswer.
void RecordAnswer(const QString &lesson, const QString &studentName, const QString &questionFile,
                  const QString &question, const QString &rightAnswer, int level,
                  AnswerChoice choice, unsigned lifelines, int seconds,
                  const QString &folder = DataFolder());

// A line the reader could not take, numbered from 1, with what was wrong with it.
struct SkippedLine
{
    int number = 0;
    QString reason;
};

struct AnswerLog
{
    QVector<AnswerRecord> answers; // in file order
    QVector<SkippedLine> skipped;  // unreadable lines, a torn last line among them
    bool tornTail = false;         // the last line had no line break: a write cut by a crash

    // "" when nothing was skipped; else a sentence naming the log, the count and the lines.
    QString skippedMessage(const QString &path) const;
};

// Reads a log's bytes; with a lesson, only that lesson's answers (compared in capitals) are kept.
// Never throws: unreadable lines are skipped and listed; empty lines are passed over. With a
// lesson, lines of eight fields whose first names another lesson are passed over unread, so an
// unreadable one of those is not listed either.
AnswerLog ReadAnswerLogBytes(const QByteArray &bytes, const QString &lesson = QString());
// The folder's log as above; a missing log is an empty one. Throws "Cannot open file %s" when the
// log exists and cannot be read.
AnswerLog ReadAnswerLog(const QString &lesson = QString(), const QString &folder = DataFolder());

// Removes the lesson's lines from the folder's log, under its lock, and returns how many went.
// `keepCopy` runs first under the lock, only when there is something to remove; an exception from
// it leaves the log untouched. Unreadable lines and other lessons' lines stay as they are.
// Throws "Unable to write to %s" when the log cannot be rewritten.
int ClearLessonAnswers(const QString &lesson, const QString &folder = DataFolder(),
                       const std::function<void()> &keepCopy = {});
