/*
 * Builds the level proposal for one question base from a lesson's answers. It keeps only the
 * answers that name the base's file and digests each base record from its text and A1. It passes
 * those answers, digests and current levels to ProposeLevels, then copies each fitted row back
 * beside its record's question. Answers left out for naming another file, and digests the base
 * lacks, are counted for the teacher.
 */
#include "levelproposal.h"

#include "answerlog.h"
#include "qnerror.h"

#include <QFileInfo>
#include <QPair>
#include <QSet>
#include <QStringList>

BaseLevelProposal ProposeBaseLevels(const QVector<AnswerRecord> &answers, const QString &baseFile,
                                    const QVector<QuestionRow> &base, int minAnswers)
{
    BaseLevelProposal result;
    result.minAnswers = minAnswers;
    // Only the file name is compared, without case, so "Base.FAQ" under any folder matches
    // "base.faq".
    const QString baseName = QFileInfo(baseFile).fileName();

    QVector<AnswerRecord> ours;
    QSet<QString> otherFiles;
    for (const AnswerRecord &a : answers) {
        if (a.questionFile.compare(baseName, Qt::CaseInsensitive) == 0)
            ours << a;
        else
            otherFiles.insert(a.questionFile);
    }
    result.otherBaseAnswers = int(answers.size() - ours.size());
    // An empty answer list does not throw here; it goes on to the fit with no answers.
    if (ours.isEmpty() && !otherFiles.isEmpty()) {
        QStringList files(otherFiles.begin(), otherFiles.end());
        // Sorted so that the message lists the other files in the same order each time.
        files.sort(Qt::CaseInsensitive);
        throw QnError(QStringLiteral("Ответы этого занятия даны на вопросы из %1, а не из %2: "
                                     "уровни базы %2 по ним подобрать нельзя.")
                          .arg(files.join(QStringLiteral(", ")), baseName));
    }

    QVector<QPair<QString, int>> questions;
    QSet<QString> digests;
    questions.reserve(base.size());
    for (const QuestionRow &row : base) {
        const QString digest = QuestionDigest(row.QQ, row.A1);
        questions.append({digest, row.level});
        digests.insert(digest);
    }
    // Distinct digests are counted, not answers: ten answers to one question missing from the base
    // count as one.
    QSet<QString> unknown;
    for (const AnswerRecord &a : ours) {
        if (!digests.contains(a.digest))
            unknown.insert(a.digest);
    }
    result.notInBase = int(unknown.size());

    const LevelProposals fitted = ProposeLevels(ours, questions, minAnswers);
    result.answersUsed = fitted.answersUsed;
    result.helpedLeftOut = fitted.helpedLeftOut;
    result.changed = fitted.changed;
    // Fitted rows are read by index against base, so row r describes base.at(r).
    for (int r = 0; r < fitted.rows.size(); ++r) {
        const LevelProposal &p = fitted.rows.at(r);
        LevelProposalRow row;
        row.row = r;
        row.question = base.at(r).QQ;
        row.levelBefore = p.levelBefore;
        row.levelAfter = p.levelAfter;
        row.difficulty = p.difficulty;
        row.answers = p.answers;
        row.rated = p.rated;
        result.rated += row.rated ? 1 : 0;
        result.rows << row;
    }
    return result;
}
