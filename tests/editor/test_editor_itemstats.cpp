/*
 * Checks per-question statistics built from a lesson's answer log, its question base and its
 * graded results. MakeFixture builds a base, answers and results whose counts are known in
 * advance. ComputeItemStats turns them into one ItemStat per question plus lesson-wide counts, and
 * Find picks a question's entry by its digest. The data-driven test compares each question's
 * figures and flags, while the other tests check item order, totals, an empty log, times,
 * lifelines and the flag rule table.
 */
#include "itemstats.h"

#include <QtTest>

#include <cmath>

namespace {

// Builds the digest the same way MakeFixture builds base rows, with "Ответ " plus the text as the
// first answer, so a question's answers and its base row share one digest; ghost gets a digest
// too, though no base row has it.
QString Digest(const QString &question)
{
    return QuestionDigest(question, QStringLiteral("Ответ ") + question);
}

// A lesson's base, answers and results with known figures:
// - level 1: "easy1" right 19 times of 20, "hard1" 8 of 20, its wrong answers all the second or
//   the third; "ghost" (no longer in the base) 3 of 3;
// - level 2: "disc2", answered right by the 19 who came through "easy1" and wrong by the 8 who
//   came through "hard1"; "moved", asked twice at level 2 and once at level 3;
// - level 3: "nobody3", 6 wrong answers and 13 stops.
// One answer names another base; two results have no answers behind them.
struct Fixture
{
    QVector<QuestionRow> base;
    QVector<AnswerRecord> answers;
    QVector<ResultRecord> results;

    // Records one answer, and one failing result for the student unless the last result is already
    // theirs. Each student's answers are added back to back, so every answering student gets
    // exactly one result.
    void answer(const QString &student, const QString &question, int level, AnswerChoice choice,
                unsigned lifelines = NoLifeline, int seconds = 10,
                const QString &file = QStringLiteral("физика.faq"))
    {
        AnswerRecord a;
        a.lesson = QStringLiteral("ФИЗ-101");
        a.studentKey = RegisterKey(student);
        a.questionFile = file;
        a.digest = Digest(question);
        a.level = level;
        a.choice = choice;
        a.lifelines = lifelines;
        a.seconds = seconds;
        answers << a;
        if (!results.isEmpty() && results.last().name == student)
            return;
        results << ResultRecord{student, QStringLiteral("1"), QStringLiteral("Неудовлетворительно")};
    }
};

Fixture MakeFixture()
{
    Fixture f;
    // Base rows come in this order, so moved (level 2) stands after nobody3 (level 3) here, while
    // the expected item order puts it before.
    for (const auto &[level, question] : {std::pair{1, "easy1"}, {1, "hard1"}, {2, "disc2"}, {3, "nobody3"}, {2, "moved"}}) {
        QuestionRow row;
        row.level = level;
        row.QQ = QString::fromLatin1(question);
        row.A1 = QStringLiteral("Ответ ") + row.QQ;
        f.base << row;
    }
    // Indexed by (i - 1) % 3, students 1 to 6 pick Second, Third, Fourth, Second, Third, Fourth,
    // which gives nobody3 two of each wrong answer.
    const AnswerChoice wrongs[] = {AnswerChoice::Second, AnswerChoice::Third, AnswerChoice::Fourth};
    for (int i = 1; i <= 20; ++i) {
        const QString weak = QStringLiteral("Слабый %1").arg(i);
        // Student 20 misses easy1 with a phone call and goes no further, which gives easy1 its 19
        // of 20 and its one PhoneAFriend use.
        if (i == 20) {
            f.answer(weak, "easy1", 1, AnswerChoice::Second, PhoneAFriend);
            continue;
        }
        f.answer(weak, "easy1", 1, AnswerChoice::Right);
        f.answer(weak, "disc2", 2, AnswerChoice::Right);
        f.answer(weak, "nobody3", 3, i <= 6 ? wrongs[(i - 1) % 3] : AnswerChoice::Stopped);
    }
    for (int i = 1; i <= 20; ++i) {
        const QString strong = QStringLiteral("Сильный %1").arg(i);
        // Students 1 to 4 use FiftyFifty and student 1 also uses AudiencePoll, so hard1 has 4
        // helped answers and uses {4, 1, 0}; ten answers at 20 seconds and ten at 40 give its mean
        // of 30.
        const unsigned lifelines = i == 1 ? FiftyFifty | AudiencePoll : i <= 4 ? FiftyFifty : NoLifeline;
        const int seconds = i <= 10 ? 20 : 40;
        // The eight who get hard1 right go on to pick Fourth at disc2; the other twelve stop at
        // level 1, six on Second and six on Third.
        if (i <= 8) {
            f.answer(strong, "hard1", 1, AnswerChoice::Right, lifelines, seconds);
            f.answer(strong, "disc2", 2, AnswerChoice::Fourth);
        } else {
            f.answer(strong, "hard1", 1, i <= 14 ? AnswerChoice::Second : AnswerChoice::Third, lifelines, seconds);
        }
    }
    // ghost is answered but has no base row; moved is asked at level 2 twice and at level 3 once,
    // with one wrong Second.
    for (int i = 1; i <= 3; ++i) {
        const QString student = QStringLiteral("Перенесённый %1").arg(i);
        f.answer(student, "ghost", 1, AnswerChoice::Right);
        f.answer(student, "moved", i == 3 ? 3 : 2, i == 2 ? AnswerChoice::Second : AnswerChoice::Right);
    }
    // This answer names another base file, so it must count in otherBaseAnswers and otherBases,
    // not in easy1.
    f.answer(QStringLiteral("Чужой"), "easy1", 1, AnswerChoice::Right, NoLifeline, 10, QStringLiteral("химия.faq"));
    // These results have no answers under their names and must count as gradesWithoutAnswers.
    f.results << ResultRecord{QStringLiteral("Старый 1"), QStringLiteral("3"), QStringLiteral("Неудовлетворительно")}
              << ResultRecord{QStringLiteral("Старый 2"), QStringLiteral("15"), QStringLiteral("Отлично")};
    return f;
}

const ItemStat *Find(const LessonItemStats &stats, const QString &question)
{
    for (const ItemStat &s : stats.items) {
        if (s.digest == Digest(question))
            return &s;
    }
    return nullptr;
}

constexpr double None = -9; // stands for "cannot be told" (NaN) in the table

} // namespace

// Lets QTest carry flag vectors in data columns.
Q_DECLARE_METATYPE(QVector<ItemFlag>)

class TestItemStats : public QObject
{
    Q_OBJECT

private slots:
    void figuresAndFlagsPerQuestion_data();
    void figuresAndFlagsPerQuestion();
    void lessonWideCountsAndOrder();
    void timesAndLifelines();
    void everyFlagHasANameAndARule();
};

void TestItemStats::figuresAndFlagsPerQuestion_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("stops");
    QTest::addColumn<QVector<int>>("wrong");
    QTest::addColumn<double>("shareRight");
    QTest::addColumn<double>("discrimination");
    QTest::addColumn<QVector<ItemFlag>>("flags");
    using F = ItemFlag;
    QTest::newRow("right far more often than its level") << "easy1" << 1 << 20 << 19 << 0 << QVector<int>{1, 0, 0}
        << 0.95 << None << QVector<F>{F::TooEasy};
    QTest::newRow("right far less often, fourth answer never chosen") << "hard1" << 1 << 20 << 8 << 0 << QVector<int>{6, 6, 0}
        << 0.4 << None << QVector<F>{F::TooHard, F::UnchosenWrong};
    // 27 asked is the 19 weak students who were right plus the 8 strong ones who chose Fourth.
    QTest::newRow("missed by all who came through the hard question") << "disc2" << 2 << 27 << 19 << 0 << QVector<int>{0, 0, 8}
        << 19.0 / 27 << -1.0 << QVector<F>{F::StrongMissMore};
    // 19 asked less 13 stops leaves 6 answered, so each wrong share is 2 / 6.
    QTest::newRow("never right, mostly stopped at") << "nobody3" << 3 << 19 << 0 << 13 << QVector<int>{2, 2, 2}
        << 0.0 << None << QVector<F>{F::NobodyRight};
    QTest::newRow("asked at two levels, shown at the commoner") << "moved" << 2 << 3 << 2 << 0 << QVector<int>{1, 0, 0}
        << 2.0 / 3 << None << QVector<F>{F::SeveralLevels};
    QTest::newRow("no longer in the base") << "ghost" << 1 << 3 << 3 << 0 << QVector<int>{0, 0, 0}
        << 1.0 << None << QVector<F>{};
}

void TestItemStats::figuresAndFlagsPerQuestion()
{
    QFETCH(QString, question);
    QFETCH(int, level);
    QFETCH(int, asked);
    QFETCH(int, right);
    QFETCH(int, stops);
    QFETCH(QVector<int>, wrong);
    QFETCH(double, shareRight);
    QFETCH(double, discrimination);
    QFETCH(QVector<ItemFlag>, flags);
    const Fixture f = MakeFixture();
    // The base is named by a full path, while the answers name only физика.faq; the expected
    // figures need the two to match.
    const LessonItemStats stats = ComputeItemStats(f.answers, QStringLiteral("/уроки/физика.faq"), f.base, f.results);
    const ItemStat *s = Find(stats, question);
    QVERIFY(s);
    QCOMPARE(s->level, level);
    QCOMPARE(s->asked, asked);
    QCOMPARE(s->answered, asked - stops);
    QCOMPARE(s->right, right);
    QCOMPARE(s->stops, stops);
    // wrongChosen holds the Second, Third and Fourth choices in that order, as hard1's six Second
    // and six Third show.
    QCOMPARE((QVector<int>{s->wrongChosen[0], s->wrongChosen[1], s->wrongChosen[2]}), wrong);
    // Wrong shares are taken over answered questions, so stops stay out of the divisor.
    for (int w = 0; w < 3; ++w)
        QCOMPARE(s->wrongShares[w], double(wrong[w]) / (asked - stops));
    QCOMPARE(s->shareRight, shareRight);
    // NaN never compares equal, so the None rows check isnan instead.
    if (discrimination == None)
        QVERIFY2(std::isnan(s->discrimination), qPrintable(QString::number(s->discrimination)));
    else
        QVERIFY2(std::abs(s->discrimination - discrimination) < 1e-9, qPrintable(QString::number(s->discrimination)));
    // Flags are sorted by enum value before the comparison, so the expected lists must be written
    // in that order, and the code's own order does not matter.
    QVector<ItemFlag> got = s->flags;
    std::sort(got.begin(), got.end());
    QCOMPARE(got, flags);
}

void TestItemStats::lessonWideCountsAndOrder()
{
    const Fixture f = MakeFixture();
    const LessonItemStats stats = ComputeItemStats(f.answers, QStringLiteral("/уроки/физика.faq"), f.base, f.results);
    QStringList order;
    for (const ItemStat &s : stats.items)
        order << (s.inBase ? s.question : QStringLiteral("(") + s.digest.left(8) + QStringLiteral(")"));
    // Items are expected by level, moved before nobody3, with the item missing from the base last
    // and shown by the first eight characters of its digest.
    QCOMPARE(order, (QStringList{"easy1", "hard1", "disc2", "moved", "nobody3", "(" + Digest("ghost").left(8) + ")"}));
    QCOMPARE(stats.notInBase, 1);
    QVERIFY(stats.items.last().question.isEmpty());
    QCOMPARE(stats.items[3].levelsAsked, (QVector<int>{2, 3}));
    // Every answer except the one to химия.faq is counted.
    QCOMPARE(stats.answers, f.answers.size() - 1);
    QCOMPARE(stats.otherBaseAnswers, 1);
    QCOMPARE(stats.otherBases, QStringList{QStringLiteral("химия.faq")});
    QCOMPARE(stats.gradesWithoutAnswers, 2);

    // An empty log: nothing to show, every grade without answers.
    const LessonItemStats empty = ComputeItemStats({}, QStringLiteral("физика.faq"), f.base, f.results);
    QVERIFY(empty.items.isEmpty());
    QCOMPARE(empty.gradesWithoutAnswers, f.results.size());
}

void TestItemStats::timesAndLifelines()
{
    const Fixture f = MakeFixture();
    const LessonItemStats stats = ComputeItemStats(f.answers, QStringLiteral("физика.faq"), f.base, f.results);
    const ItemStat *hard = Find(stats, QStringLiteral("hard1"));
    QCOMPARE(hard->meanSeconds, 30.0);
    QCOMPARE(hard->helped, 4);
    QCOMPARE((QVector<int>{hard->lifelineUses[0], hard->lifelineUses[1], hard->lifelineUses[2]}), (QVector<int>{4, 1, 0}));
    const ItemStat *easy = Find(stats, QStringLiteral("easy1"));
    QCOMPARE(easy->helped, 1);
    QCOMPARE(easy->lifelineUses[2], 1);
    QCOMPARE(easy->meanSeconds, 10.0);
}

void TestItemStats::everyFlagHasANameAndARule()
{
    const QVector<FlagRule> &rules = FlagRules();
    // The rule table must hold one entry per flag, indexed by the flag's value with SeveralLevels
    // last, each entry with a distinct name and an explanation ending in a period.
    QCOMPARE(rules.size(), int(ItemFlag::SeveralLevels) + 1);
    QSet<QString> names;
    for (int i = 0; i < rules.size(); ++i) {
        QCOMPARE(int(rules[i].flag), i);
        QVERIFY(!rules[i].name.isEmpty());
        QVERIFY(rules[i].explanation.endsWith(QLatin1Char('.')));
        names.insert(rules[i].name);
    }
    QCOMPARE(names.size(), rules.size());
    QVERIFY(rules[int(ItemFlag::TooEasy)].explanation.contains(QStringLiteral("25")));
}

QTEST_GUILESS_MAIN(TestItemStats)
#include "test_editor_itemstats.moc"
