#pragma once
// A simulated class for the tests of the statistics and the level fit: 45 questions of known
// difficulty, three per level, a third of them placed far from where their difficulty belongs,
// and students of known ability who play by the game's rules.

#include "answerlog.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <random>

struct SimulatedQuestion
{
    QString digest;
    double difficulty = 0; // in logits
    int trueLevel = 0;     // where its difficulty belongs
    int level = 0;         // where the base puts it
};

struct SimulatedClass
{
    QVector<SimulatedQuestion> questions;
    QVector<AnswerRecord> answers;

    // (digest, level) in the base's order, as ProposeLevels takes them.
    QVector<QPair<QString, int>> baseQuestions() const;
    double trueDifficulty(const QString &digest) const;
};

// Difficulties rise evenly from -3 to +3 logits over the levels 1..15, a little jitter each.
// One question of every level stands three or four levels up or down the ladder, so that each
// level still has three. Abilities are normal with mean 0.5 and spread 1. Each
// student plays one game: at each level one question drawn at random from the base's three,
// answered right with the model's probability; a wrong answer (one of the three wrong ones at
// random) ends the game; no lifelines, no stops.
SimulatedClass SimulateClass(int students, quint32 seed);

// Spearman's rank correlation, ties given their mean rank.
double RankCorrelation(const QVector<double> &x, const QVector<double> &y);
