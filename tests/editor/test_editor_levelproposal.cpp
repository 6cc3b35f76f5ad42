#include "answerlog.h"
#include "levelproposal.h"
#include "qnerror.h"

#include <QtTest>

#include <cmath>

namespace {

QuestionRow Question(int level, const QString &text)
{
    QuestionRow row;
    row.level = level;
    row.QQ = text;
    row.A1 = QStringLiteral("Да");
    row.A2 = QStringLiteral("Нет");
    row.A3 = QStringLiteral("Может быть");
    row.A4 = QStringLiteral("Не знаю");
    return row;
}

AnswerRecord Answer(int student, const QuestionRow &q, bool right, const QString &file = "base.faq",
                    unsigned lifelines = NoLifeline)
{
    AnswerRecord a;
    a.lesson = QStringLiteral("ИСТ");
    a.studentKey = QStringLiteral("S%1").arg(student);
    a.questionFile = file;
    a.digest = QuestionDigest(q.QQ, q.A1);
    a.level = q.level;
    a.choice = right ? AnswerChoice::Right : AnswerChoice::Second;
    a.lifelines = lifelines;
    return a;
}

// Twenty students answer the four questions of levels 1 and 2; the level-1 "Трудный?" is the
// hardest of them and the level-2 "Лёгкий?" the easiest. "Редкий?" (level 3) is answered by three
// students only, "Новый?" by nobody. Beside them: answers helped by a lifeline, answers to another
// base, and answers to a question since removed from the base.
struct Fixture
{
    QVector<QuestionRow> base{Question(1, "Трудный?"), Question(1, "Средний?"),
                              Question(2, "Лёгкий?"), Question(2, "Ниже среднего?"),
                              Question(3, "Редкий?"), Question(4, "Новый?")};
    QVector<AnswerRecord> answers;

    Fixture()
    {
        const int rightOf20[] = {3, 11, 18, 9}; // the first four questions
        for (int q = 0; q < 4; ++q) {
            for (int s = 0; s < 20; ++s)
                answers << Answer(s, base[q], (s + q * 5) % 20 < rightOf20[q]);
        }
        for (int s = 0; s < 3; ++s)
            answers << Answer(s, base[4], s != 0);
        for (int s = 0; s < 6; ++s)
            answers << Answer(s, base[0], true, "base.faq", FiftyFifty);
        answers << Answer(1, Question(2, "Чужой?"), true, "other.faq")
                << Answer(2, Question(2, "Чужой?"), false, "OTHER.FAQ");
        answers << Answer(3, Question(3, "Удалённый?"), false);
    }
};

} // namespace

class TestLevelProposal : public QObject
{
    Q_OBJECT

private slots:
    void proposesLevelsForTheBaseRecords_data();
    void proposesLevelsForTheBaseRecords();
    void answersThatCannotCarryAFitGiveAMessage_data();
    void answersThatCannotCarryAFitGiveAMessage();
};

void TestLevelProposal::proposesLevelsForTheBaseRecords_data()
{
    QTest::addColumn<int>("minAnswers");
    QTest::addColumn<QVector<int>>("levelsAfter");
    QTest::addColumn<int>("rated");
    // Ranked easiest first, the rated questions take the levels they had, sorted: 1, 1, 2, 2.
    QTest::newRow("ten answers: the rarely answered keep their level")
        << 10 << QVector<int>{2, 1, 1, 2, 3, 4} << 4;
    // "Редкий?" (two of three right) ranks too, among the levels 1, 1, 2, 2, 3.
    QTest::newRow("three answers: the rare one is rated as well")
        << 3 << QVector<int>{3, 1, 1, 2, 2, 4} << 5;
    QTest::newRow("twenty-one answers: none rated, nothing changes")
        << 21 << QVector<int>{1, 1, 2, 2, 3, 4} << 0;
}

void TestLevelProposal::proposesLevelsForTheBaseRecords()
{
    QFETCH(int, minAnswers);
    QFETCH(QVector<int>, levelsAfter);
    QFETCH(int, rated);
    const Fixture f;
    const BaseLevelProposal p = ProposeBaseLevels(f.answers, "/data/class/Base.FAQ", f.base,
                                                  minAnswers);
    QCOMPARE(p.rows.size(), f.base.size());
    QVector<int> after;
    int changed = 0;
    for (int r = 0; r < p.rows.size(); ++r) {
        const LevelProposalRow &row = p.rows[r];
        QCOMPARE(row.row, r);
        QCOMPARE(row.question, f.base[r].QQ);
        QCOMPARE(row.levelBefore, f.base[r].level);
        after << row.levelAfter;
        changed += row.changed() ? 1 : 0;
    }
    QCOMPARE(after, levelsAfter);
    QCOMPARE(p.rated, rated);
    QCOMPARE(p.changed, changed);
    QCOMPARE(p.minAnswers, minAnswers);
    // The helped answers are not in the fit, nor are those to another base.
    QCOMPARE(p.rows[0].answers, 20);
    QCOMPARE(p.rows[4].answers, 3);
    QCOMPARE(p.rows[5].answers, 0);
    QVERIFY(std::isnan(p.rows[5].difficulty));
    QVERIFY(p.rows[0].difficulty > p.rows[1].difficulty);
    QVERIFY(p.rows[3].difficulty > p.rows[2].difficulty);
    QCOMPARE(p.helpedLeftOut, 6);
    QCOMPARE(p.otherBaseAnswers, 2);
    QCOMPARE(p.notInBase, 1);
    QCOMPARE(p.answersUsed, 4 * 20 + 3 + 1);
}

void TestLevelProposal::answersThatCannotCarryAFitGiveAMessage_data()
{
    QTest::addColumn<QVector<AnswerRecord>>("answers");
    QTest::addColumn<QString>("message");
    const QVector<QuestionRow> base = Fixture().base;
    QVector<AnswerRecord> allRight, oneStudent, otherBase;
    for (int s = 0; s < 5; ++s) {
        for (int q = 0; q < 4; ++q) {
            allRight << Answer(s, base[q], true);
            otherBase << Answer(s, base[q], q != 3, "old.faq");
        }
        // A wrong answer helped by a lifeline does not make the class usable.
        allRight << Answer(s, base[4], false, "base.faq", PhoneAFriend);
    }
    for (int q = 0; q < 4; ++q)
        oneStudent << Answer(7, base[q], q < 2);
    QTest::newRow("every student answers everything right")
        << allRight << "Все ответы без подсказок верны";
    QTest::newRow("a single student") << oneStudent << "только одного ученика";
    QTest::newRow("no answers at all") << QVector<AnswerRecord>() << "ни одного ученика";
    QTest::newRow("answers to another base only")
        << otherBase << "Ответы этого занятия даны на вопросы из old.faq, а не из base.faq";
}

void TestLevelProposal::answersThatCannotCarryAFitGiveAMessage()
{
    QFETCH(QVector<AnswerRecord>, answers);
    QFETCH(QString, message);
    try {
        ProposeBaseLevels(answers, "base.faq", Fixture().base);
        QFAIL("no message");
    } catch (const QnError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

QTEST_GUILESS_MAIN(TestLevelProposal)
#include "test_editor_levelproposal.moc"
