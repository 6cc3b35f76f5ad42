#include "raschfit.h"

#include "qnerror.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// The index of `key`, a new one when it has none yet.
int IndexOf(QHash<QString, int> &indices, const QString &key)
{
    const auto found = indices.constFind(key);
    if (found != indices.constEnd())
        return *found;
    const int index = int(indices.size());
    indices.insert(key, index);
    return index;
}

// The class's abilities are taken as normal with mean 0 and spread AbilitySpread, integrated over
// a grid of abilities; a question's difficulty has a wide normal prior, so that one nobody (or
// everybody) answered right stays finite. The spread is not fitted: with a handful of answers per
// student its estimate converges very slowly and barely moves the order of the difficulties.
constexpr double AbilitySpread = 1.0;
constexpr int Nodes = 41;
constexpr double NodeRange = 6.0; // the grid spans -6..+6 logits
constexpr double DifficultySpread = 4.0;
constexpr int MaxIterations = 500;
constexpr int NewtonSteps = 2;
constexpr double Converged = 1e-4;
// A Newton step is never longer than this, so that a first guess far away cannot overshoot.
constexpr double MaxStep = 1.0;

double Probability(double ability, double difficulty)
{
    return 1.0 / (1.0 + std::exp(difficulty - ability));
}

// One Newton step on a parameter whose log-likelihood has gradient `gradient` and curvature
// `-information` (including its prior).
double Step(double gradient, double information)
{
    return std::clamp(gradient / information, -MaxStep, MaxStep);
}

} // namespace

RaschFit FitRasch(const QVector<RaschObservation> &observations, int students, int questions)
{
    QVector<int> studentAnswers(students, 0);
    RaschFit fit;
    fit.answers.fill(0, questions);
    int right = 0;
    for (const RaschObservation &o : observations) {
        Q_ASSERT(o.student >= 0 && o.student < students && o.question >= 0 && o.question < questions);
        ++studentAnswers[o.student];
        ++fit.answers[o.question];
        right += o.right ? 1 : 0;
    }
    const int answering = int(std::count_if(studentAnswers.cbegin(), studentAnswers.cend(),
                                            [](int n) { return n > 0; }));
    if (answering < 2)
        throw QnError(QStringLiteral("Для подбора уровней нужны ответы хотя бы двух учеников "
                                     "(без подсказок), а есть ответы %1.")
                          .arg(answering == 0 ? QStringLiteral("ни одного ученика")
                                              : QStringLiteral("только одного ученика")));
    if (right == observations.size())
        throw QnError(QStringLiteral("Все ответы без подсказок верны: по ним не видно, какие "
                                     "вопросы труднее, и уровни подобрать нельзя."));
    if (right == 0)
        throw QnError(QStringLiteral("Все ответы без подсказок неверны: по ним не видно, какие "
                                     "вопросы легче, и уровни подобрать нельзя."));

    // Each student's answers, grouped.
    QVector<QVector<RaschObservation>> byStudent(students);
    for (const RaschObservation &o : observations)
        byStudent[o.student] << o;

    QVector<double> nodes(Nodes);
    for (int k = 0; k < Nodes; ++k)
        nodes[k] = -NodeRange + 2 * NodeRange * k / (Nodes - 1);
    fit.difficulty.fill(0.0, questions);
    fit.ability.fill(0.0, students);
    QVector<double> weight(Nodes);
    QVector<double> posterior(Nodes);
    // Expected answers and right answers of each question at each node.
    QVector<double> expected(questions * Nodes);
    QVector<double> expectedRight(questions * Nodes);
    for (fit.iterations = 1; fit.iterations <= MaxIterations; ++fit.iterations) {
        // E: every student's posterior over the ability grid, given the difficulties.
        for (int k = 0; k < Nodes; ++k)
            weight[k] = -0.5 * (nodes[k] / AbilitySpread) * (nodes[k] / AbilitySpread);
        std::fill(expected.begin(), expected.end(), 0.0);
        std::fill(expectedRight.begin(), expectedRight.end(), 0.0);
        for (int s = 0; s < students; ++s) {
            if (byStudent[s].isEmpty())
                continue;
            double top = -std::numeric_limits<double>::infinity();
            for (int k = 0; k < Nodes; ++k) {
                double log = weight[k];
                for (const RaschObservation &o : byStudent[s]) {
                    const double z = nodes[k] - fit.difficulty[o.question];
                    // log p = -log(1 + e^-z), log (1 - p) = -log(1 + e^z)
                    log -= std::log1p(std::exp(o.right ? -z : z));
                }
                posterior[k] = log;
                top = std::max(top, log);
            }
            double total = 0;
            for (int k = 0; k < Nodes; ++k) {
                posterior[k] = std::exp(posterior[k] - top);
                total += posterior[k];
            }
            double mean = 0;
            for (int k = 0; k < Nodes; ++k) {
                posterior[k] /= total;
                mean += posterior[k] * nodes[k];
            }
            fit.ability[s] = mean;
            for (const RaschObservation &o : byStudent[s]) {
                for (int k = 0; k < Nodes; ++k) {
                    expected[o.question * Nodes + k] += posterior[k];
                    if (o.right)
                        expectedRight[o.question * Nodes + k] += posterior[k];
                }
            }
        }
        // M: each difficulty by Newton's steps on its expected answers.
        double largest = 0;
        for (int q = 0; q < questions; ++q) {
            if (fit.answers[q] == 0)
                continue;
            for (int step = 0; step < NewtonSteps; ++step) {
                double gradient = -fit.difficulty[q] / (DifficultySpread * DifficultySpread);
                double information = 1.0 / (DifficultySpread * DifficultySpread);
                for (int k = 0; k < Nodes; ++k) {
                    const double n = expected[q * Nodes + k];
                    if (n == 0)
                        continue;
                    const double p = Probability(nodes[k], fit.difficulty[q]);
                    gradient += n * p - expectedRight[q * Nodes + k];
                    information += n * p * (1 - p);
                }
                const double change = Step(gradient, information);
                fit.difficulty[q] += change;
                largest = std::max(largest, std::abs(change));
            }
        }
        if (largest < Converged)
            break;
    }
    for (int q = 0; q < questions; ++q) {
        if (fit.answers[q] == 0)
            fit.difficulty[q] = std::numeric_limits<double>::quiet_NaN();
    }
    return fit;
}

LevelProposals ProposeLevels(const QVector<AnswerRecord> &answers,
                             const QVector<QPair<QString, int>> &baseQuestions, int minAnswers)
{
    LevelProposals result;
    QHash<QString, int> studentIndex;
    QHash<QString, int> questionIndex;
    for (const auto &[digest, level] : baseQuestions) {
        IndexOf(questionIndex, digest);
    }
    QVector<RaschObservation> observations;
    for (const AnswerRecord &a : answers) {
        if (!a.answered())
            continue;
        if (a.lifelines != NoLifeline) {
            ++result.helpedLeftOut;
            continue;
        }
        observations.append({IndexOf(studentIndex, a.studentKey), IndexOf(questionIndex, a.digest),
                             a.right()});
    }
    result.answersUsed = int(observations.size());
    const RaschFit fit = FitRasch(observations, int(studentIndex.size()), int(questionIndex.size()));

    QVector<int> rated; // rows to rank
    QSet<QString> seen;
    for (const auto &[digest, level] : baseQuestions) {
        LevelProposal row;
        row.digest = digest;
        row.levelBefore = row.levelAfter = level;
        const int q = questionIndex.value(digest);
        row.difficulty = fit.difficulty[q];
        row.answers = fit.answers[q];
        const bool first = !seen.contains(digest);
        seen.insert(digest);
        row.rated = first && row.answers >= minAnswers;
        if (row.rated)
            rated << int(result.rows.size());
        result.rows << row;
    }
    QVector<int> levels;
    for (const int r : rated)
        levels << result.rows[r].levelBefore;
    std::sort(levels.begin(), levels.end());
    // Easiest first; equal difficulties keep the order of their levels, then of the base.
    std::stable_sort(rated.begin(), rated.end(), [&](int a, int b) {
        const LevelProposal &x = result.rows[a];
        const LevelProposal &y = result.rows[b];
        if (x.difficulty != y.difficulty)
            return x.difficulty < y.difficulty;
        return x.levelBefore < y.levelBefore;
    });
    for (int i = 0; i < rated.size(); ++i) {
        LevelProposal &row = result.rows[rated[i]];
        row.levelAfter = levels[i];
        result.changed += row.levelAfter != row.levelBefore ? 1 : 0;
    }
    return result;
}
