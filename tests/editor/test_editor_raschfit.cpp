/*
 * Checks the fit of question difficulties from class answers and the level proposals built on it.
 * SimulateClass gives answer records from students and questions of known true difficulty.
 * ProposeLevels turns those records and the base's question list into one proposal row per
 * question, and FitRasch works directly on right-or-wrong observations. The cases measure how well
 * the fit ranks true difficulty, check that a proposal only moves levels between questions, and
 * check that unusable answer sets end in a message. They also check that questions everybody gets
 * right or wrong still get finite estimates, and that answers given with a lifeline and stops are
 * kept out of the fit.
 */
#include "classsimulation.h"
#include "qnerror.h"
#include "raschfit.h"
#include "testsupport.h"

#include <QtTest>

#include <cmath>

namespace {

// What Recover measures for one simulated class; both correlations are over the same rated
// questions.
struct Recovery
{
    // Rank correlation of the true difficulty with the difficulty the fit gives.
    double fit = 0;
    // Rank correlation of the true difficulty with the share of wrong answers, the comparison the
    // fit is meant to beat.
    double rawShare = 0;
    // How many questions were rated, so how many pairs each correlation stands on.
    int rated = 0;
};

// Over the questions answered at least DefaultMinAnswers times: the rank correlation of the true
// difficulty with the fitted one and with the share of wrong answers.
Recovery Recover(const SimulatedClass &sim)
{
    // Rows not rated are skipped below, so the three vectors hold the same questions in the same
    // order and can be correlated pair by pair.
    const LevelProposals proposals = ProposeLevels(sim.answers, sim.baseQuestions());
    // Counted over every answer record of the class, not only over those the fit uses.
    QHash<QString, QPair<int, int>> shares; // digest -> answered, right
    for (const AnswerRecord &a : sim.answers) {
        // Each record adds one answer to its digest, and one right answer when it is right.
        ++shares[a.digest].first;
        shares[a.digest].second += a.right() ? 1 : 0;
    }
    QVector<double> truth, fitted, wrongShare;
    for (const LevelProposal &row : proposals.rows) {
        // An unrated row has no fitted difficulty worth ranking.
        if (!row.rated)
            continue;
        truth << sim.trueDifficulty(row.digest);
        fitted << row.difficulty;
        const auto [answered, right] = shares.value(row.digest);
        // A harder question should have a larger wrong share, so both correlations are positive
        // when they agree with the truth; e.g. 12 answered, 9 right gives 0.25.
        wrongShare << 1.0 - double(right) / answered;
    }
    // The number rated is the length of the truth vector, which counts the pairs both correlations
    // were computed on.
    return {RankCorrelation(truth, fitted), RankCorrelation(truth, wrongShare), int(truth.size())};
}

// Builds one answer record with a fixed lesson and question file; the question text stands as its
// digest, and the default is an answer given without a lifeline.
AnswerRecord Answer(const QString &student, const QString &question, int level, AnswerChoice choice,
                    unsigned lifelines = NoLifeline)
{
    AnswerRecord a;
    a.lesson = QStringLiteral("У");
    a.studentKey = student;
    a.questionFile = QStringLiteral("b.faq");
    a.digest = question;
    a.level = level;
    a.choice = choice;
    a.lifelines = lifelines;
    return a;
}

} // namespace

// Runs the fit cases; the first prints table rows with qInfo besides checking.
class TestRaschFit : public QObject
{
    Q_OBJECT

private slots:
    void fitRanksDifficultiesBetterThanRawShares_data();
    void fitRanksDifficultiesBetterThanRawShares();
    void proposalKeepsLevelCountsAndBringsMisplacedQuestionsHome();
    void unusableClassesGiveAMessage_data();
    void unusableClassesGiveAMessage();
    void extremeQuestionsAndStudentsGetFiniteEstimates();
    void helpedAnswersAndStopsAreLeftOut();
};

// Only the row with 300 students is checked against thresholds; the two smaller ones only print
// their table row.
void TestRaschFit::fitRanksDifficultiesBetterThanRawShares_data()
{
    QTest::addColumn<int>("students");
    QTest::addColumn<bool>("checked");
    QTest::newRow("30 students") << 30 << false;
    QTest::newRow("100 students") << 100 << false;
    QTest::newRow("300 students") << 300 << true;
}

// Five classes of each size. With 300 students every class's fit reaches 0.9 and the fit beats the
// raw share on average; the smaller classes are measured for the teacher's guide's table only.
// Prints the table's row: the mean correlations over the classes with at least three questions
// rated (a rank correlation of fewer says nothing), and the mean number of questions rated.
void TestRaschFit::fitRanksDifficultiesBetterThanRawShares()
{
    QFETCH(int, students);
    QFETCH(bool, checked);
    constexpr int Classes = 5;
    constexpr double FitAtLeast = 0.9;
    double fit = 0, rawShare = 0;
    int measured = 0, rated = 0;
    for (int c = 0; c < Classes; ++c) {
        // The seed differs per size and per class, e.g. class 2 of 300 students runs with seed
        // 300002, so every class is a different but repeatable draw.
        const Recovery r = Recover(SimulateClass(students, quint32(1000 * students + c)));
        // Questions rated are summed over all five classes, including those left out of the means
        // below.
        rated += r.rated;
        // A class with fewer than three rated questions gives no correlation to average.
        if (r.rated < 3)
            continue;
        ++measured;
        fit += r.fit;
        rawShare += r.rawShare;
        // With 300 students each single class must reach the threshold, not only the mean.
        if (checked)
            QVERIFY2(r.fit >= FitAtLeast, qPrintable(QStringLiteral("class %1: fit %2").arg(c).arg(r.fit)));
    }
    if (checked) {
        // Every one of the five classes must have at least three rated questions.
        QCOMPARE(measured, Classes);
        // Both sums are over the same five classes, so comparing the sums decides the same as
        // comparing the means.
        QVERIFY2(fit > rawShare, qPrintable(QStringLiteral("fit %1, raw share %2").arg(fit / Classes).arg(rawShare / Classes)));
    }
    // With no class measured the correlation columns are printed as dashes.
    if (measured == 0)
        qInfo("| %d | - | - | %.1f of 45 |", students, double(rated) / Classes);
    else
        qInfo("| %d | %.2f | %.2f | %.1f of 45 (%d of %d classes with 3 or more) |", students,
              fit / measured, rawShare / measured, double(rated) / Classes, measured, Classes);
}

void TestRaschFit::proposalKeepsLevelCountsAndBringsMisplacedQuestionsHome()
{
    // One fixed class of 300 students, whose base places some questions at a level other than
    // their true one.
    const SimulatedClass sim = SimulateClass(300, 4242);
    const LevelProposals proposals = ProposeLevels(sim.answers, sim.baseQuestions());
    // One proposal row for each of the 45 base questions, rated or not.
    QCOMPARE(proposals.rows.size(), 45);
    QVector<int> before, after;
    // How far the rated questions stand from their true level, the misplaced ones and the rest.
    int misplacedBefore = 0, misplacedAfter = 0, restBefore = 0, restAfter = 0, rated = 0;
    for (int i = 0; i < proposals.rows.size(); ++i) {
        const LevelProposal &row = proposals.rows[i];
        // Rows come in the order of the base's questions, each with the level it had.
        QCOMPARE(row.digest, sim.questions[i].digest);
        QCOMPARE(row.levelBefore, sim.questions[i].level);
        before << row.levelBefore;
        after << row.levelAfter;
        if (!row.rated) {
            // A question without enough answers keeps its level.
            QCOMPARE(row.levelAfter, row.levelBefore);
            continue;
        }
        ++rated;
        const int trueLevel = sim.questions[i].trueLevel;
        // Distance from the true level is summed separately for questions placed wrong at the
        // start and for the rest, before and after the proposal.
        const bool misplaced = row.levelBefore != trueLevel;
        (misplaced ? misplacedBefore : restBefore) += std::abs(row.levelBefore - trueLevel);
        (misplaced ? misplacedAfter : restAfter) += std::abs(row.levelAfter - trueLevel);
    }
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    // Sorted, the levels after equal the levels before, so the proposal only hands the same levels
    // to other questions and each level keeps its number of questions.
    QCOMPARE(after, before);
    QVERIFY(rated >= 20);
    QVERIFY(proposals.changed > 0);
    qInfo("levels from the truth: misplaced %d before, %d after; the rest %d before, %d after",
          misplacedBefore, misplacedAfter, restBefore, restAfter);
    // The misplaced questions must end less than half as far from their true levels as they
    // started.
    QVERIFY(misplacedAfter * 2 < misplacedBefore);
    // And the moves must not cost the well-placed questions more than they bring the misplaced
    // ones.
    QVERIFY(misplacedAfter + restAfter < misplacedBefore + restBefore);
}

// Four answer sets from which no levels can be proposed, each with the message it must end in.
void TestRaschFit::unusableClassesGiveAMessage_data()
{
    QTest::addColumn<QVector<AnswerRecord>>("answers");
    QTest::addColumn<QString>("message");
    QVector<AnswerRecord> allRight;
    // Three students answer all 15 questions right.
    for (const QString &student : {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")}) {
        for (int level = 1; level <= 15; ++level)
            allRight << Answer(student, QString::number(level), level, AnswerChoice::Right);
    }
    QTest::newRow("everybody answers everything right") << allRight
        << "Все ответы без подсказок верны: по ним не видно, какие вопросы труднее, и уровни подобрать нельзя.";
    // Two wrong answers with different wrong choices: no question is seen answered right.
    QVector<AnswerRecord> allWrong = {Answer("A1", "q", 1, AnswerChoice::Second), Answer("B2", "q", 1, AnswerChoice::Third)};
    QTest::newRow("everybody wrong") << allWrong
        << "Все ответы без подсказок неверны: по ним не видно, какие вопросы легче, и уровни подобрать нельзя.";
    // Two answers from one student only, one right and one wrong.
    QVector<AnswerRecord> single = {Answer("A1", "q", 1, AnswerChoice::Right), Answer("A1", "r", 2, AnswerChoice::Fourth)};
    QTest::newRow("a single student") << single
        << "Для подбора уровней нужны ответы хотя бы двух учеников (без подсказок), а есть ответы только одного ученика.";
    // Answers with a lifeline and a stop count for nobody, so no student is left.
    QVector<AnswerRecord> helped = {Answer("A1", "q", 1, AnswerChoice::Right, FiftyFifty),
                                    Answer("B2", "q", 1, AnswerChoice::Second, PhoneAFriend),
                                    Answer("C3", "q", 1, AnswerChoice::Stopped)};
    QTest::newRow("only helped answers and stops") << helped
        << "Для подбора уровней нужны ответы хотя бы двух учеников (без подсказок), а есть ответы ни одного ученика.";
}

void TestRaschFit::unusableClassesGiveAMessage()
{
    QFETCH(QVector<AnswerRecord>, answers);
    QFETCH(QString, message);
    // QnErrorText runs the call and returns the text of the error it throws, null when nothing is
    // thrown; a single base question is enough here since every set must fail.
    QCOMPARE(QnErrorText([&] { ProposeLevels(answers, {{QStringLiteral("q"), 1}}); }), message);
}

void TestRaschFit::extremeQuestionsAndStudentsGetFiniteEstimates()
{
    // Question 0 everybody answers right, 2 nobody; 1 is right for the first two students only.
    // Student 0 answers everything it is asked right, student 3 everything wrong.
    QVector<RaschObservation> observations;
    // Each observation is a student, a question and whether the answer was right; student 0 is
    // never asked question 2.
    for (int s = 0; s < 4; ++s) {
        observations.append({s, 0, s != 3});
        observations.append({s, 1, s < 2});
        if (s != 0)
            observations.append({s, 2, false});
    }
    // Question 3 gets no observation at all.
    const RaschFit fit = FitRasch(observations, 4, 4);
    for (int q = 0; q < 3; ++q)
        QVERIFY2(std::isfinite(fit.difficulty[q]), qPrintable(QString::number(fit.difficulty[q])));
    for (const double ability : fit.ability)
        QVERIFY(std::isfinite(ability));
    // A question nobody answered has no estimate: NaN rather than a number.
    QVERIFY(std::isnan(fit.difficulty[3]));
    // Answers counted per question: 4, 4, 3, and 0 for the unasked one.
    QCOMPARE(fit.answers, (QVector<int>{4, 4, 3, 0}));
    // The all-right question is easiest and the all-wrong one hardest, so even those without any
    // spread in their answers are ordered.
    QVERIFY(fit.difficulty[0] < fit.difficulty[1]);
    QVERIFY(fit.difficulty[1] < fit.difficulty[2]);
    // Student 0 is above student 1, and student 2, who answers question 0 right, above student 3,
    // who answers everything wrong.
    QVERIFY(fit.ability[0] > fit.ability[1]);
    QVERIFY(fit.ability[2] > fit.ability[3]);
}

void TestRaschFit::helpedAnswersAndStopsAreLeftOut()
{
    // Without help "hard" is missed by everybody who tries it and "easy" is answered by all; with a
    // lifeline everybody gets "hard" right. Left in, those answers would make "hard" the easier.
    QVector<AnswerRecord> answers;
    // Twelve students, keyed 10 to 21: four miss "hard" without help, six answer it right with a
    // lifeline, two stop at it.
    for (int s = 0; s < 12; ++s) {
        const QString student = QString::number(s + 10);
        answers << Answer(student, "easy", 1, AnswerChoice::Right);
        if (s < 4)
            answers << Answer(student, "hard", 2, AnswerChoice::Second);
        else if (s < 10)
            answers << Answer(student, "hard", 2, AnswerChoice::Right, AudiencePoll);
        else
            answers << Answer(student, "hard", 2, AnswerChoice::Stopped);
    }
    // The base holds "hard" at level 1 and "easy" at 2, the reverse of what the answers show; the
    // last argument is the number of answers a question needs to be rated.
    const LevelProposals proposals = ProposeLevels(answers, {{"hard", 1}, {"easy", 2}}, 4);
    // The six lifeline answers are counted as left out; the two stops are not among them.
    QCOMPARE(proposals.helpedLeftOut, 6);
    // Used are the 12 answers to "easy" and the 4 unhelped ones to "hard".
    QCOMPARE(proposals.answersUsed, 16);
    QCOMPARE(proposals.rows.size(), 2);
    QCOMPARE(proposals.rows[0].answers, 4);
    QCOMPARE(proposals.rows[1].answers, 12);
    QVERIFY(proposals.rows[0].difficulty > proposals.rows[1].difficulty);
    // The two questions swap their levels, so two rows change.
    QCOMPARE(proposals.rows[0].levelAfter, 2);
    QCOMPARE(proposals.rows[1].levelAfter, 1);
    QCOMPARE(proposals.changed, 2);
    // With a threshold the hard question does not reach, both keep their levels.
    const LevelProposals strict = ProposeLevels(answers, {{"hard", 1}, {"easy", 2}}, 5);
    QVERIFY(!strict.rows[0].rated);
    QCOMPARE(strict.rows[0].levelAfter, 1);
    QCOMPARE(strict.rows[1].levelAfter, 2);
    QCOMPARE(strict.changed, 0);
}

QTEST_GUILESS_MAIN(TestRaschFit)
#include "test_editor_raschfit.moc"
