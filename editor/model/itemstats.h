#pragma once
// The statistics of one lesson's questions from the answer log: how often each question was asked,
// answered right, stopped at, helped by a lifeline, which wrong answers drew the class, and the
// plain flags a teacher reads at a glance.
//
// On a ladder a question is asked only of the students who reached its level, and a wrong answer
// ends the game; every figure here is about those students. Two consequences shape the figures:
// - The share right of questions of different levels cannot be compared (a level-12 question is
//   asked only of the strongest); within one level it can, because all its questions are asked of
//   the same students. "Too easy" and "too hard" compare a question with the others of its level.
// - "How far a student went" cannot measure how strong he is for a question he was asked, since
//   answering it wrong is what stopped him. Discrimination therefore measures the strength a
//   student showed before he reached the question: the mean hardness (share of wrong answers in
//   the class) of the questions he had answered right on his way there. It is the point-biserial
//   correlation, over the students who answered the question, between answering it right and that
//   strength: above 0 the students who came through harder questions answer it right more often;
//   below 0 they miss it more often than those who came through easy ones. Questions of the first
//   level, asked before anything else, have none.

#include "answerlog.h"
#include "questionfile.h"
#include "results.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

enum class ItemFlag {
    TooEasy,           // right far more often than the other questions of its level
    TooHard,           // right far less often than the other questions of its level
    NobodyRight,       // answered several times, never right
    StrongMissMore,    // students who came through harder questions miss it more often
    UnchosenWrong,     // one wrong answer is never chosen although the question is often missed
    SeveralLevels,     // asked at more than one level (the base's levels changed between games)
};

// The flags' rules. Figures count answers (right or wrong, with or without a lifeline), not stops.
// Too easy / too hard: at least FlagMinAnswers answers to it, as many to the other questions of its
// level together, and a share right at least LevelShareMargin above / below theirs.
constexpr int FlagMinAnswers = 10;
constexpr double LevelShareMargin = 0.25;
// Nobody right: at least NobodyRightMinAnswers answers, none right.
constexpr int NobodyRightMinAnswers = 5;
// Strong miss more: at least FlagMinAnswers answers and discrimination at or below this.
constexpr double StrongMissDiscrimination = -0.2;
// A wrong answer nobody chooses: at least UnchosenWrongMinWrong wrong answers, none of them this.
constexpr int UnchosenWrongMinWrong = 10;

struct FlagRule
{
    ItemFlag flag;
    QString name;        // the flag as the table shows it
    QString explanation; // its rule in a teacher's words, for the help and the hint
};
// Every flag with its name and explanation, in the order of ItemFlag.
const QVector<FlagRule> &FlagRules();

struct ItemStat
{
    QString digest;
    bool inBase = false;     // false: no question of the lesson's base has this digest any more
    QString question;        // the question's text from the base; empty when not in the base
    int level = 0;           // the level it was asked at (the most frequent one)
    QVector<int> levelsAsked; // every level it was asked at, ascending
    int asked = 0;           // shown: answered or stopped at
    int answered = 0;        // right or wrong
    int right = 0;
    int stops = 0;
    std::array<int, 3> wrongChosen{}; // the second, third and fourth answer of the file
    std::array<int, 3> lifelineUses{}; // fifty-fifty, audience poll, phone a friend
    int helped = 0;          // shown with at least one lifeline used on it
    double meanSeconds = 0;  // over every time it was shown; NaN when never
    double shareRight = 0;   // right / answered; NaN when never answered
    std::array<double, 3> wrongShares{}; // wrongChosen / answered; NaN when never answered
    double discrimination = 0; // see above; NaN when it cannot be told
    QVector<ItemFlag> flags;

    bool has(ItemFlag flag) const { return flags.contains(flag); }
};

struct LessonItemStats
{
    QVector<ItemStat> items;   // by level, then in the base's order; questions not in the base last
    int answers = 0;           // log lines of the lesson's base counted here
    int notInBase = 0;         // questions whose digest matches none of the base
    int gradesWithoutAnswers = 0; // results of students with no answer in the log (seats without it)
    int otherBaseAnswers = 0;  // lines of the lesson naming another question file: left out
    QStringList otherBases;    // those files' names, sorted
};

// The statistics of a lesson's answers (all of one lesson, as ReadAnswerLog gives them) against
// its base: `baseFile` the lesson's question file (only its name is compared), `base` its records,
// `results` the lesson's results from the register.
LessonItemStats ComputeItemStats(const QVector<AnswerRecord> &answers, const QString &baseFile,
                                 const QVector<QuestionRow> &base,
                                 const QVector<ResultRecord> &results);
