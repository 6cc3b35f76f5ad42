#pragma once
// Levels proposed for the base opened in the editor from a lesson's answers: each record of the
// base is matched to the answer log by its question's digest (the question's text and right
// answer, QuestionDigest), the class's answers to that base are fitted (ProposeLevels in
// raschfit.h) and every record gets its level before and after, with the fitted difficulty and
// the number of answers behind it, ready to be shown and applied.

#include "questionfile.h"
#include "raschfit.h"

#include <QString>
#include <QVector>

struct LevelProposalRow
{
    int row = 0;             // the record's row in the base (level order, from 0)
    QString question;        // the question's text
    int levelBefore = 0;
    int levelAfter = 0;
    double difficulty = 0;   // fitted, in logits; NaN when nobody answered it without help
    int answers = 0;         // answers in the fit (right or wrong, no lifeline)
    bool rated = false;      // answered at least minAnswers times: its level comes from the fit

    bool changed() const { return levelAfter != levelBefore; }
};

struct BaseLevelProposal
{
    QVector<LevelProposalRow> rows; // one per record of the base, in the base's order
    int minAnswers = DefaultMinAnswers;
    int rated = 0;             // rows whose level was proposed from the fit
    int changed = 0;           // rows whose level changes
    int answersUsed = 0;       // answers to this base in the fit
    int helpedLeftOut = 0;     // answered with a lifeline's help: not in the fit
    int otherBaseAnswers = 0;  // answers of the lesson naming another question file: left out
    int notInBase = 0;         // questions answered whose digest matches no record of the base
};

// The proposal for `base` (its rows in level order) from the lesson's `answers`, of which only
// those naming `baseFile` (its file name, compared without case) count. Throws QnError with the
// fit's sentence for the teacher when the answers cannot carry a fit (fewer than two students,
// every answer right or every answer wrong), and a sentence naming the lesson's question files
// when none of its answers is to this base.
BaseLevelProposal ProposeBaseLevels(const QVector<AnswerRecord> &answers, const QString &baseFile,
                                    const QVector<QuestionRow> &base,
                                    int minAnswers = DefaultMinAnswers);

