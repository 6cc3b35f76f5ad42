#pragma once
// The state of the current game as the seat shows it, and the drawing of one question record for
// a level (the folder's judge).

#include "questionfile.h"

#include <QList>
#include <QMap>
#include <QPair>
#include <QVector>
#include <QString>
#include <QStringList>

#include <array>
#include <random>

struct GameState
{
    QString lessonCode;        // upper-cased lesson code of the last start
    QString examineeName;      // upper-cased surname and initials
    int level = 0;             // 0 no game; 1..15 the question on screen; 16 after the 15th answer
    QString question;          // the text of the question on screen
    int currentSum = 0;        // prize of the last correctly answered level
    int answerRotation = 0;    // 0..9, chooses the praise text
    int soundRotation = 0;     // 0..4, chooses the praise cue and the consolation text
    QString backgroundCue;     // "fon1", "fon2" or "fon3"
    int tickPeriod = 0;        // ticks between restarts of the background cue
    int tickCount = 0;         // ticks since the last restart
    QString friendReply;       // what the friend says on the phone
};

// The per-level cursors of the question file: which record a level draws next. They live in the
// settings store (section "Kvizor", value named by the level number). A draw moves its level's
// cursor in memory only; save() writes the moved ones in one write, at a game's end and when the
// program closes. A cursor lost in a crash only makes a question come again, so a draw need not
// wait for the disk.
class QuestionCursors
{
public:
    // The level's cursor moved since the last save, else the stored one, else `missing`.
    int read(int level, int missing) const;
    void move(int level, int next) { moved_.insert(level, next); }
    bool unsaved() const { return !moved_.isEmpty(); }
    // Writes the moved cursors, and `with` beside them, to the settings store in one write, then
    // forgets them. Throws QnError as SettingWriteNumber; the moved cursors are kept then.
    void save(const QVector<QPair<QString, int>> &with = {});

private:
    QMap<int, int> moved_;
};

// Draws the next record of `level` (1..15) from the question file and returns it
// unscrambled. A missing cursor starts at a random record among the first 25, a cursor outside
// the level's records starts over at the first; the cursor after the drawn record is moved in
// `cursors`. Throws QnError when the level has no record (newGame refuses such files beforehand).
QString LoadFaq(const GameQuestionFile &questions, int level, std::mt19937 &random,
                QuestionCursors &cursors);

// The levels 1..15 that hold no record, ascending.
QList<int> EmptyLevels(const GameQuestionFile &questions);

// An integer drawn uniformly from lo..hi.
int DrawInt(std::mt19937 &random, int lo, int hi);

// The answer order: four digits, a permutation of 1..4 (digit k is the answer shown on button k),
// each of the 24 orders equally likely.
QString DrawAnswerOrder(std::mt19937 &random);

// The two buttons fifty-fifty empties: two different buttons other than `correctButton`, each of
// the three wrong answers equally likely to stay.
std::array<int, 2> DrawFiftyFifty(int correctButton, std::mt19937 &random);
