/*
 * Builds a simulated class whose true difficulties are known, for checking statistics against
 * them. SimulateClass first lays out 45 questions, three per level, one per level moved to another
 * level. It then plays each student up the ladder, drawing at each level from the questions placed
 * there, until the first wrong answer. trueDifficulty answers by digest for the comparisons, and
 * RankCorrelation ranks an estimate against truth.
 */
#include "classsimulation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Levels times PerLevel gives the 45 questions, and each level of the base holds PerLevel of them.
constexpr int Levels = 15;
constexpr int PerLevel = 3;
// The misplaced questions move round within two blocks of the ladder: those of levels 1..7 three
// levels up (5, 6, 7 four down to 1, 2, 3), those of 8..15 four up or down.
int MisplacedLevel(int level)
{
    // Worked example for levels 1 to 7: level 1 goes to (0+3)%7+1 = 4, and level 5 goes to
    // (4+3)%7+1 = 1; the map 1→4, 2→5, 3→6, 4→7, 5→1, 6→2, 7→3 is one-to-one, so every level
    // receives exactly one misplaced question.
    if (level <= 7)
        return (level - 1 + 3) % 7 + 1;
    // Worked example for levels 8 to 15: level 8 goes to (0+4)%8+8 = 12, and level 12 goes back to
    // 8, again one-to-one within the block.
    return (level - 8 + 4) % 8 + 8;
}
constexpr double Lowest = -3.0;
constexpr double Highest = 3.0;
constexpr double Jitter = 0.15;
constexpr double MeanAbility = 0.5;
constexpr double AbilitySpread = 1.0;
const QString Lesson = QStringLiteral("СИМ-1");
const QString Base = QStringLiteral("simulated.faq");

// Uniform on [0, 1) and normal from the engine's raw bits, so that a seed gives the same class
// with every standard library.
double Uniform(std::mt19937 &random)
{
    // The 32-bit output shifted right by 5 keeps 27 bits, and dividing by 2^27 gives [0, 1) in
    // steps of 2^-27.
    return (random() >> 5) * (1.0 / 134217728.0);
}

double Normal(std::mt19937 &random)
{
    // u lies in (0, 1], so log(u) stays finite; only the cosine half of the Box–Muller pair is
    // used.
    const double u = 1.0 - Uniform(random);
    const double v = Uniform(random);
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
}

// Ranks are zero-based, and a run of equal values gets the mean of its positions: {5, 3, 5} gives
// {1.5, 0, 1.5}.
QVector<double> Ranks(const QVector<double> &values)
{
    QVector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return values[a] < values[b]; });
    QVector<double> ranks(values.size());
    for (int i = 0; i < order.size();) {
        int j = i;
        while (j + 1 < order.size() && values[order[j + 1]] == values[order[i]])
            ++j;
        for (int k = i; k <= j; ++k)
            ranks[order[k]] = (i + j) / 2.0;
        i = j + 1;
    }
    return ranks;
}

} // namespace

QVector<QPair<QString, int>> SimulatedClass::baseQuestions() const
{
    QVector<QPair<QString, int>> base;
    for (const SimulatedQuestion &q : questions)
        base.append({q.digest, q.level});
    return base;
}

double SimulatedClass::trueDifficulty(const QString &digest) const
{
    for (const SimulatedQuestion &q : questions) {
        if (q.digest == digest)
            return q.difficulty;
    }
    // A digest that is not in the class gives NaN.
    return std::nan("");
}

SimulatedClass SimulateClass(int students, quint32 seed)
{
    std::mt19937 random(seed);
    SimulatedClass sim;
    for (int level = 1; level <= Levels; ++level) {
        for (int i = 0; i < PerLevel; ++i) {
            SimulatedQuestion q;
            q.digest = QuestionDigest(QStringLiteral("Вопрос %1-%2").arg(level).arg(i), QStringLiteral("Ответ"));
            q.trueLevel = level;
            // Each level adds 6/14 ≈ 0.43 logits, and the jitter of ±0.15 can shift two neighbours
            // by at most 0.3, so true difficulty keeps the level order.
            q.difficulty = Lowest + (Highest - Lowest) * (level - 1) / (Levels - 1)
                + Jitter * (2 * Uniform(random) - 1);
            // Only the first of each level's three is misplaced, which makes a third of the base.
            q.level = i == 0 ? MisplacedLevel(level) : level;
            sim.questions << q;
        }
    }
    // The index is the placed level, and slot 0 stays empty. Because MisplacedLevel is one-to-one,
    // every slot from 1 to 15 holds three, so the modulo below never divides by zero.
    QVector<QVector<int>> atLevel(Levels + 1);
    for (int i = 0; i < sim.questions.size(); ++i)
        atLevel[sim.questions[i].level] << i;

    for (int s = 0; s < students; ++s) {
        const double ability = MeanAbility + AbilitySpread * Normal(random);
        for (int level = 1; level <= Levels; ++level) {
            const QVector<int> &drawn = atLevel[level];
            const SimulatedQuestion &q = sim.questions[drawn[int(random() % drawn.size())]];
            // This is the logistic model: with ability 0.5, difficulty 0.5 gives 0.5 and
            // difficulty 2.5 gives 1/(1+e²) ≈ 0.12.
            const bool right = Uniform(random) < 1.0 / (1.0 + std::exp(q.difficulty - ability));
            AnswerRecord a;
            a.lesson = Lesson;
            // Keys are uppercase hex padded to four: student 1 is "0001" and student 26 is "001A".
            a.studentKey = QString::number(s + 1, 16).toUpper().rightJustified(4, QLatin1Char('0'));
            a.questionFile = Base;
            a.digest = q.digest;
            a.level = level;
            // A wrong answer gets a choice value of 1 to 3 at random.
            a.choice = right ? AnswerChoice::Right : AnswerChoice(1 + random() % 3);
            a.seconds = 5 + int(random() % 40);
            sim.answers << a;
            // The game stops at the first wrong answer, so a student has at most 15 records.
            if (!right)
                break;
        }
    }
    return sim;
}

// This is the Pearson correlation of the ranks. Constant input makes sxx or syy zero and yields
// NaN.
double RankCorrelation(const QVector<double> &x, const QVector<double> &y)
{
    const QVector<double> rx = Ranks(x);
    const QVector<double> ry = Ranks(y);
    const double n = rx.size();
    const double mx = std::accumulate(rx.cbegin(), rx.cend(), 0.0) / n;
    const double my = std::accumulate(ry.cbegin(), ry.cend(), 0.0) / n;
    double sxy = 0, sxx = 0, syy = 0;
    for (int i = 0; i < rx.size(); ++i) {
        sxy += (rx[i] - mx) * (ry[i] - my);
        sxx += (rx[i] - mx) * (rx[i] - mx);
        syy += (ry[i] - my) * (ry[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
}
