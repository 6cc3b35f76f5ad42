/*
 * Builds per-question statistics for one lesson from its answer log, matched against a question
 * base. Answers from other base files are only counted aside; the rest are tallied per question
 * digest: times asked, answered, right, each wrong option chosen, lifelines, stops, levels and
 * time. Each student's answers then give a strength for an answer: the mean hardness of the
 * questions that student answered right at lower levels. The point-biserial correlation between
 * that strength and right or wrong is the question's discrimination. Questions are then flagged
 * against their level's other questions and fixed thresholds, and sorted.
 */
#include "itemstats.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Marks a share or correlation with nothing to divide by. Every comparison with NaN is false, so a
// NaN discrimination never raises StrongMissMore.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The first base row with a given digest; its index orders the base questions in the output.
struct BaseEntry
{
    int index = 0;
    QString question;
};

// Sums of one question's answers.
struct Tally
{
    // The map is ordered by level, so the main level chosen later breaks ties towards the lowest
    // level.
    ItemStat stat;
    QMap<int, int> levels; // level -> times asked there
    qint64 seconds = 0;
    // (answered right, strength shown before) of every student with a strength
    QVector<QPair<bool, double>> strengths;
};

// For example, 3 of 4 gives 0.75; a whole of 0 gives NaN instead of a division by zero.
double Share(int part, int whole)
{
    return whole > 0 ? double(part) / whole : NaN;
}

// The point-biserial correlation of right (1) and wrong (0) with the strengths: the difference of
// the two groups' mean strength over the strengths' spread, times sqrt(share right × share wrong).
double PointBiserial(const QVector<QPair<bool, double>> &pairs)
{
    // Example: pairs (right, 2), (right, 4), (wrong, 0) give mean 2, variance 20/3 − 4 ≈ 2.667,
    // mean1 3, mean0 0 and p 2/3, so 3 / 1.633 × 0.471 ≈ 0.866.
    int n1 = 0;
    double sum1 = 0, sum = 0, squares = 0;
    for (const auto &[right, strength] : pairs) {
        sum += strength;
        squares += strength * strength;
        if (right) {
            ++n1;
            sum1 += strength;
        }
    }
    const int n = int(pairs.size());
    const int n0 = n - n1;
    // With all answers right or all wrong, there are no two groups to compare.
    if (n1 == 0 || n0 == 0)
        return NaN;
    const double mean = sum / n;
    const double variance = squares / n - mean * mean;
    // A population variance taken as mean of squares minus squared mean can come out as a tiny or
    // negative number when all strengths are equal, so such values count as no spread.
    if (variance <= 1e-12)
        return NaN;
    const double mean1 = sum1 / n1;
    const double mean0 = (sum - sum1) / n0;
    const double p = double(n1) / n;
    return (mean1 - mean0) / std::sqrt(variance) * std::sqrt(p * (1 - p));
}

} // namespace

const QVector<FlagRule> &FlagRules()
{
    // The list is built once, on the first call, with the threshold constants filled into its
    // texts.
    static const QVector<FlagRule> rules = {
        {ItemFlag::TooEasy, QStringLiteral("слишком лёгкий для уровня"),
         QStringLiteral("На него отвечают верно намного чаще (на %1 и более процентных пунктов), "
                        "чем на другие вопросы того же уровня.")
             .arg(qRound(LevelShareMargin * 100))},
        {ItemFlag::TooHard, QStringLiteral("слишком трудный для уровня"),
         QStringLiteral("На него отвечают верно намного реже (на %1 и более процентных пунктов), "
                        "чем на другие вопросы того же уровня.")
             .arg(qRound(LevelShareMargin * 100))},
        {ItemFlag::NobodyRight, QStringLiteral("никто не ответил верно"),
         QStringLiteral("На него ответили не меньше %1 раз, и ни разу верно: проверьте, верен ли "
                        "правильный ответ.")
             .arg(NobodyRightMinAnswers)},
        {ItemFlag::StrongMissMore, QStringLiteral("сильные ошибаются чаще слабых"),
         QStringLiteral("Ученики, прошедшие до него более трудные вопросы, ошибаются на нём чаще "
                        "тех, кто прошёл лёгкие: возможно, вопрос двусмыслен.")},
        {ItemFlag::UnchosenWrong, QStringLiteral("неверный ответ никто не выбирает"),
         QStringLiteral("Из %1 и более неверных ответов ни один не пришёлся на этот вариант: он "
                        "никого не обманывает, и вопрос легче, чем кажется.")
             .arg(UnchosenWrongMinWrong)},
        {ItemFlag::SeveralLevels, QStringLiteral("задавался на разных уровнях"),
         QStringLiteral("Вопрос задавался на нескольких уровнях (уровни в файле вопросов менялись "
                        "между играми); он показан на том, где задавался чаще.")},
    };
    return rules;
}

LessonItemStats ComputeItemStats(const QVector<AnswerRecord> &answers, const QString &baseFile,
                                 const QVector<QuestionRow> &base,
                                 const QVector<ResultRecord> &results)
{
    LessonItemStats out;
    const QString baseName = QFileInfo(baseFile).fileName();

    QHash<QString, BaseEntry> inBase;
    for (int i = 0; i < base.size(); ++i) {
        const QString digest = QuestionDigest(base[i].QQ, base[i].A1);
        // With a question repeated in the base, the earliest row keeps the digest.
        if (!inBase.contains(digest))
            inBase.insert(digest, {i, base[i].QQ});
    }

    QSet<QString> studentsWithAnswers;
    QSet<QString> otherBases;
    QVector<const AnswerRecord *> ours;
    for (const AnswerRecord &a : answers) {
        studentsWithAnswers.insert(a.studentKey);
        // Only the file name is compared, ignoring letter case, so the folder of `baseFile` plays
        // no part.
        if (a.questionFile.compare(baseName, Qt::CaseInsensitive) != 0) {
            ++out.otherBaseAnswers;
            otherBases.insert(a.questionFile);
            continue;
        }
        ours << &a;
    }
    out.answers = int(ours.size());
    out.otherBases = QStringList(otherBases.cbegin(), otherBases.cend());
    out.otherBases.sort();
    // A result counts as without answers when its name's register key matches no student key among
    // all answers, those for other bases included.
    for (const ResultRecord &r : results)
        out.gradesWithoutAnswers += studentsWithAnswers.contains(RegisterKey(r.name)) ? 0 : 1;

    // Questions and students by number, so that each answer's digest and key are looked up once.
    QHash<QString, int> questionIndex;
    QVector<Tally> tallies;
    QHash<QString, int> studentIndex;
    struct Answered
    {
        int question;
        int level;
        bool right;
    };
    QVector<QVector<Answered>> byStudent;
    for (const AnswerRecord *a : ours) {
        auto question = questionIndex.constFind(a->digest);
        if (question == questionIndex.constEnd()) {
            question = questionIndex.insert(a->digest, int(tallies.size()));
            tallies.append(Tally());
            tallies.last().stat.digest = a->digest;
        }
        Tally &t = tallies[*question];
        ItemStat &s = t.stat;
        ++s.asked;
        ++t.levels[a->level];
        t.seconds += a->seconds;
        if (a->lifelines != NoLifeline)
            ++s.helped;
        // The lifelines are bits, so one answer can count towards several lifelines at once.
        s.lifelineUses[0] += (a->lifelines & FiftyFifty) ? 1 : 0;
        s.lifelineUses[1] += (a->lifelines & AudiencePoll) ? 1 : 0;
        s.lifelineUses[2] += (a->lifelines & PhoneAFriend) ? 1 : 0;
        // A stop counts as asked but not as answered, so the shares below are taken over the
        // answers only.
        switch (a->choice) {
        case AnswerChoice::Stopped: ++s.stops; break;
        case AnswerChoice::Right: ++s.answered; ++s.right; break;
        case AnswerChoice::Second: ++s.answered; ++s.wrongChosen[0]; break;
        case AnswerChoice::Third: ++s.answered; ++s.wrongChosen[1]; break;
        case AnswerChoice::Fourth: ++s.answered; ++s.wrongChosen[2]; break;
        }
        // A stop neither shows strength nor is measured by it.
        if (!a->answered())
            continue;
        auto student = studentIndex.constFind(a->studentKey);
        if (student == studentIndex.constEnd()) {
            student = studentIndex.insert(a->studentKey, int(byStudent.size()));
            byStudent.append(QVector<Answered>());
        }
        // The level is kept so that only right answers at lower levels build the strength behind
        // this one.
        byStudent[*student].append(Answered{*question, a->level, a->right()});
    }

    // A question's hardness for the strength a student shows by answering it right: its share of
    // wrong answers, drawn towards one half for questions answered only a few times.
    QVector<double> hardness(tallies.size());
    for (int q = 0; q < tallies.size(); ++q) {
        const ItemStat &s = tallies[q].stat;
        // This is (wrong + 1) / (answered + 2). With no answers it gives 0.5; with 3 wrong of 4 it
        // gives 4/6 ≈ 0.667.
        hardness[q] = double(s.answered - s.right + 1) / (s.answered + 2);
    }
    for (const QVector<Answered> &games : std::as_const(byStudent)) {
        for (const Answered &a : games) {
            double sum = 0;
            int passed = 0;
            // All of the student's answers in the lesson are compared, across games. Example:
            // right at level 1 (hardness 0.2) and level 2 (0.4) gives a strength of 0.3 for a
            // level-3 answer.
            for (const Answered &before : games) {
                if (before.level < a.level && before.right) {
                    sum += hardness[before.question];
                    ++passed;
                }
            }
            // An answer with no right answer below its level, such as any level-1 answer, adds no
            // pair.
            if (passed > 0)
                tallies[a.question].strengths.append({a.right, sum / passed});
        }
    }

    for (Tally &t : tallies) {
        ItemStat &s = t.stat;
        const auto found = inBase.constFind(s.digest);
        s.inBase = found != inBase.constEnd();
        if (s.inBase)
            s.question = found->question;
        int most = 0;
        for (auto level = t.levels.cbegin(); level != t.levels.cend(); ++level) {
            s.levelsAsked << level.key();
            // The comparison is strict, so on equal counts the lowest level stays the question's
            // main level.
            if (level.value() > most) {
                most = level.value();
                s.level = level.key();
            }
        }
        s.meanSeconds = s.asked > 0 ? double(t.seconds) / s.asked : NaN;
        s.shareRight = Share(s.right, s.answered);
        for (int w = 0; w < 3; ++w)
            s.wrongShares[w] = Share(s.wrongChosen[w], s.answered);
        s.discrimination = PointBiserial(t.strengths);
    }

    // Answers and right answers of each level, for comparing a question with its level's others.
    QHash<int, QPair<int, int>> levelTotals;
    // All of a question's answers count at its main level, even those given while it stood at
    // another level.
    for (const Tally &t : std::as_const(tallies)) {
        QPair<int, int> &total = levelTotals[t.stat.level];
        total.first += t.stat.answered;
        total.second += t.stat.right;
    }
    for (Tally &t : tallies) {
        ItemStat &s = t.stat;
        const QPair<int, int> total = levelTotals.value(s.level);
        // The question itself is left out of its level. Example: level totals 100 answered and 60
        // right, question 20 answered and 18 right: 0.9 − 42/80 = 0.375, compared with
        // ±LevelShareMargin.
        const int othersAnswered = total.first - s.answered;
        if (s.answered >= FlagMinAnswers && othersAnswered >= FlagMinAnswers) {
            const double difference = s.shareRight - double(total.second - s.right) / othersAnswered;
            if (difference >= LevelShareMargin)
                s.flags << ItemFlag::TooEasy;
            if (difference <= -LevelShareMargin)
                s.flags << ItemFlag::TooHard;
        }
        if (s.answered >= NobodyRightMinAnswers && s.right == 0)
            s.flags << ItemFlag::NobodyRight;
        if (s.answered >= FlagMinAnswers && s.discrimination <= StrongMissDiscrimination)
            s.flags << ItemFlag::StrongMissMore;
        const int wrong = s.answered - s.right;
        // This needs enough wrong answers and at least one of the three wrong options never
        // chosen.
        if (wrong >= UnchosenWrongMinWrong
            && std::count(s.wrongChosen.cbegin(), s.wrongChosen.cend(), 0) > 0)
            s.flags << ItemFlag::UnchosenWrong;
        if (s.levelsAsked.size() > 1)
            s.flags << ItemFlag::SeveralLevels;
        out.notInBase += s.inBase ? 0 : 1;
        out.items << s;
    }

    // Base questions come first, then ascending level. Base questions follow their base row order;
    // the others follow their digest.
    std::sort(out.items.begin(), out.items.end(), [&](const ItemStat &a, const ItemStat &b) {
        if (a.inBase != b.inBase)
            return a.inBase;
        if (a.level != b.level)
            return a.level < b.level;
        if (a.inBase)
            return inBase.value(a.digest).index < inBase.value(b.digest).index;
        return a.digest < b.digest;
    });
    return out;
}
