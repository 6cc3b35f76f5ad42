#pragma once
// Levels fitted to a class's answers. A question's raw share of right answers misleads on a
// ladder: a level-12 question is asked only of the students who got that far, so it looks easier
// than it is. The one-parameter logistic (Rasch) model puts students and questions on one scale:
// a student of ability θ answers a question of difficulty b right with probability
// 1 / (1 + exp(b − θ)). Who is asked what depends only on earlier answers, so the likelihood of
// the answers seen is the same as if the questions had been chosen in advance, and fitting it
// needs no model of the ladder.
//
// The fit is marginal maximum likelihood: the difficulties maximise the likelihood of the answers
// with each student's ability integrated over a normal class (mean 0, spread 1 logit), by EM over
// a grid of abilities; each ability is then its mean given the student's answers. A student answers
// only five or six questions on a ladder, too few for a joint fit of every ability as a parameter
// of its own, which pulls the difficulties apart unevenly. A weak normal prior on the difficulties
// keeps a question nobody (or everybody) answered right finite, and an ability is finite for a
// student who answered everything right (or wrong).

#include "answerlog.h"

#include <QPair>
#include <QString>
#include <QVector>

struct RaschObservation
{
    int student = 0;  // 0 <= student < students
    int question = 0; // 0 <= question < questions
    bool right = false;
};

struct RaschFit
{
    QVector<double> difficulty; // per question, in logits; NaN for a question without answers
    QVector<int> answers;       // per question
    QVector<double> ability;    // per student
    int iterations = 0;
};

// Throws QnError with a sentence for the teacher when the answers cannot carry a fit: fewer than
// two students, no wrong answer at all, no right answer at all.
RaschFit FitRasch(const QVector<RaschObservation> &observations, int students, int questions);

// How many answers (right or wrong, without a lifeline) a question needs before its level is
// proposed; the teacher may set another.
constexpr int DefaultMinAnswers = 10;

struct LevelProposal
{
    QString digest;
    int levelBefore = 0;
    int levelAfter = 0;
    double difficulty = 0; // NaN when the question had no answers in the fit
    int answers = 0;       // answers in the fit
    bool rated = false;    // answers >= minAnswers: its level was proposed from the fit
};

struct LevelProposals
{
    QVector<LevelProposal> rows; // one per question of the base, in the base's order
    int answersUsed = 0;         // right or wrong without a lifeline
    int helpedLeftOut = 0;       // answered with a lifeline's help: not in the fit
    int changed = 0;             // rows whose level changes
};

// Fits the lesson's answers and proposes a level for every question of the base (digest and
// level, in the base's order) that was answered at least `minAnswers` times without help: those
// questions are ranked by fitted difficulty and take, easiest first, the levels they had, sorted,
// so that each level keeps its number of questions. The rest keep their level; a digest listed
// twice is proposed once, at its first place. Answers to questions not in the base inform the
// students' abilities only. Stops and answers helped by a lifeline are left out. Throws as
// FitRasch.
LevelProposals ProposeLevels(const QVector<AnswerRecord> &answers,
                             const QVector<QPair<QString, int>> &baseQuestions,
                             int minAnswers = DefaultMinAnswers);
