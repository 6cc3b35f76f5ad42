// Games judged by the school's server: every way a student holding the seats' login could cheat
// is refused, and the games played through ServerGame are drawn, judged and recorded by the
// server as the folder's game records them.

#include "questionfile.h"
#include "results.h"
#include "servergame.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// The single question base every lesson in these tests plays from; initTestCase stores it once,
// and lesson() points each new lesson at it.
const QString Base = QStringLiteral("игра.faq");
// Records per level, so BaseRows yields 15 × 3 = 45 rows, the count baseStoredAsQuestionRows
// expects the server to hold for the base.
constexpr int PerLevel = 3;

// Every right answer carries a mark the tests look for wherever a seat can read.
QString RightText(int level, int position)
{
    // For example, RightText(7, 0) gives "Верно-7-0". The shared prefix lets RightButton and
    // ChoiceOf pick out the right answer, and lets noRightAnswerReadable search every readable
    // column for it.
    return QStringLiteral("Верно-%1-%2").arg(level).arg(position);
}

// Rows in file order, level by level and position by position within each level.
QVector<QuestionRow> BaseRows()
{
    QVector<QuestionRow> rows;
    for (int level = 1; level <= 15; ++level) {
        for (int p = 0; p < PerLevel; ++p) {
            const QString tag = QStringLiteral("%1-%2").arg(level).arg(p);
            // Each row holds a question "Вопрос L-p", its right answer, and three wrong answers
            // tagged with three different letters. Only position 0 of each level gets an
            // explanation file, so level 7 position 0 carries "пояснение-7.htm" and wrong3
            // "Мимо-г-7-0".
            rows.append({level, QStringLiteral("Вопрос ") + tag, RightText(level, p),
                         QStringLiteral("Мимо-б-") + tag, QStringLiteral("Мимо-в-") + tag,
                         QStringLiteral("Мимо-г-") + tag,
                         p == 0 ? QStringLiteral("пояснение-%1.htm").arg(level) : QString()});
        }
    }
    return rows;
}

// Returns the 1-based button of the answer starting with "Верно", or 0 when none does;
// attacksRefused checks for 0. It reads four answers, so the question must carry all four.
int RightButton(const JudgedQuestion &q)
{
    for (int k = 0; k < 4; ++k) {
        if (q.answers.at(k).startsWith(QStringLiteral("Верно")))
            return k + 1;
    }
    return 0;
}

// The answer's place in the record as the answers name it: A the right one, B..D the wrong ones.
QChar ChoiceOf(const QString &answer)
{
    // The right answer is always A, whatever button it sits on.
    if (answer.startsWith(QStringLiteral("Верно")))
        return QLatin1Char('A');
    // Index 5 is the letter just after "Мимо-" in BaseRows' wrong answers. The first code point
    // maps to B, the second to C, and any other to D, matching the order of the three wrong
    // answers in the record.
    return QLatin1Char(char('B' + (answer.at(5) == QChar(0x0431) ? 0 : answer.at(5) == QChar(0x0432) ? 1 : 2)));
}

} // namespace

// Runs against a throwaway server. Raw SQL goes through two named connections, "owner" to inspect
// state and "seat" to try calls as the seats' login. ServerStore and its judges drive the regular
// game.
class ServerGameTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;
    // Holds the queue and cache paths of the teacher's store and of every seat store, kept apart
    // by tag.
    QTemporaryDir home_;
    std::unique_ptr<ServerStore> teacher_;
    // Counts stores made by seat(), which names them seat1, seat2, and so on. wholeGameRight reads
    // it to name the last seat made.
    int stores_ = 0;

    // Each call makes a new store on the seats' login, with its own queue and cache files, so no
    // two seats share local state.
    std::unique_ptr<ServerStore> seat()
    {
        const QString tag = QStringLiteral("seat%1").arg(++stores_);
        auto store = std::make_unique<ServerStore>(server_->seatConnection(),
                                                   home_.filePath(tag + QStringLiteral(".queue")),
                                                   home_.filePath(tag + QStringLiteral("-cache")));
        store->setSeatName(tag);
        return store;
    }
    // One value the owner's connection reads (psql would cost a process a query).
    QString owner(const QString &sql)
    {
        // Gives the first column of the first row as text, or an empty string when there is no
        // row. A failed query returns "(failed: …)" with the error, so a QCOMPARE shows the error
        // rather than passing on an empty value.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("owner")));
        if (!q.exec(sql))
            return QStringLiteral("(failed: %1)").arg(q.lastError().text());
        return q.next() ? q.value(0).toString() : QString();
    }
    void lesson(const QString &code)
    {
        // Only the question file is set; the teacher's store saves the lesson under the given
        // code.
        Lesson l;
        l.questionFile = Base;
        teacher_->saveLesson(code, l);
    }
    // A game of a new name started in the lesson on a seat of its own.
    struct Played
    {
        // The fields are destroyed in reverse order, so the judge goes before the store it was
        // taken from.
        std::unique_ptr<ServerStore> store;
        std::unique_ptr<GameJudge> judge;
        GameOpening opening;
    };
    // A fresh seat store for each game. openLesson must come before start. start throws QnError
    // when the name may not play, and the tests rely on that to check second attempts and closed
    // lessons.
    Played play(const QString &code, const QString &name)
    {
        Played p;
        p.store = seat();
        p.judge = p.store->gameJudge();
        p.judge->openLesson(code);
        p.opening = p.judge->start(name);
        return p;
    }
    // Casts down to ServerGame to read the id, so it takes the judge a ServerStore hands out to be
    // a ServerGame.
    QString gameId(const Played &p) { return static_cast<ServerGame &>(*p.judge).gameId(); }
    QString answers(const QString &code, const QString &name)
    {
        // Each recorded answer becomes level, choice and lifelines, joined in id order, e.g.
        // "1A-,2A-,3A-,4C-". coalesce turns "no answers" into an empty string. The student is
        // matched by RegisterKey of the name.
        return owner(QStringLiteral("SELECT coalesce(string_agg(level || choice || lifelines, ',' "
                                    "ORDER BY id), '') FROM kvizor.answers WHERE lesson = '%1' "
                                    "AND student_key = '%2'")
                         .arg(code, RegisterKey(name)));
    }
    QString result(const QString &code, const QString &name)
    {
        // Gives e.g. "3 Неудовлетворительно". The key is matched through the server's
        // upper_cp1251, so a name given in any letter case finds its row.
        return owner(QStringLiteral("SELECT count || ' ' || grade FROM kvizor.results "
                                    "WHERE lesson = '%1' AND key = kvizor.upper_cp1251('%2')")
                         .arg(code, name));
    }
    QString everything()
    {
        // A fingerprint of everything a refused call could change: the result count, the answer
        // count, and each game's level, lifelines and finished flag in id order.
        return owner(QStringLiteral("SELECT (SELECT count(*) FROM kvizor.results) || '/' || "
                                    "(SELECT count(*) FROM kvizor.answers) || '/' || "
                                    "(SELECT coalesce(string_agg(level || lifelines::text || "
                                    "finished::text, ',' ORDER BY id), '') FROM kvizor.games)"));
    }

private slots:
    void initTestCase()
    {
        try {
            // A server that cannot be set up throws std::runtime_error, which fails the whole case
            // at once.
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("ivanova"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
        // The owner connection must be open before anything calls owner().
        ThrowAwayServer::Open(server_->ownerConnection(), QStringLiteral("owner"));
        teacher_ = std::make_unique<ServerStore>(server_->teacherConnection(QStringLiteral("ivanova")),
                                                 home_.filePath(QStringLiteral("t.queue")),
                                                 home_.filePath(QStringLiteral("t-cache")));
        // The base goes up before any lesson names it.
        teacher_->storeBase(Base, QuestionFileBytes(BaseRows()), home_.path());
        lesson(QStringLiteral("АТАКА"));
        // Opened under the seats' login, so raw SQL below runs with exactly a seat's rights.
        ThrowAwayServer::Open(server_->seatConnection(), QStringLiteral("seat"));
    }

    // The base's records are the server's rows, in file order, with the answers' digests.
    void baseStoredAsQuestionRows()
    {
        // 15 levels × PerLevel 3 gives 45 rows.
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.questions WHERE base = '%1'").arg(Base)),
                 QString::number(15 * PerLevel));
        // One row's columns joined by '|', with the digest computed from the question and its
        // right answer.
        QCOMPARE(owner(QStringLiteral("SELECT question || '|' || right_answer || '|' || wrong3 || '|' "
                                      "|| explanation || '|' || digest FROM kvizor.questions "
                                      "WHERE base = '%1' AND level = 7 AND position = 0").arg(Base)),
                 QStringLiteral("Вопрос 7-0|Верно-7-0|Мимо-г-7-0|пояснение-7.htm|")
                     + QuestionDigest(QStringLiteral("Вопрос 7-0"), RightText(7, 0)));
        // Saved again with fewer records, the base has only those.
        QVector<QuestionRow> fewer = BaseRows();
        // Drops the last row, level 15 position 2.
        fewer.removeLast();
        teacher_->storeBase(QStringLiteral("короче.faq"), QuestionFileBytes(fewer), home_.path());
        // Storing the same name again with only the three level-1 rows must leave just those
        // three. Re-storing replaces the base's rows rather than adding to them.
        teacher_->storeBase(QStringLiteral("короче.faq"), QuestionFileBytes(fewer.mid(0, 3)), home_.path());
        QCOMPARE(owner(QStringLiteral("SELECT string_agg(level || ':' || position, ',' ORDER BY level, "
                                      "position) FROM kvizor.questions WHERE base = 'короче.faq'")),
                 QStringLiteral("1:0,1:1,1:2"));
    }

    // Every attack of a student holding the seats' login is refused and changes nothing.
    void attacksRefused_data()
    {
        // Setup is "", "answered", "fifty", "stopped" or "wrong"; attacksRefused plays that much
        // of the game before the refused call.
        QTest::addColumn<QString>("setup"); // what the attacker's own game did first
        // %NAME% is also replaced with the game's student name.
        QTest::addColumn<QString>("sql");   // %GAME% its id, %RIGHT% / %OTHER% buttons of question 1
        // Recording results and answers directly must be refused; only the game's own path may
        // write them.
        QTest::newRow("record a result") << "" << "SELECT kvizor.record_result('АТАКА', 'ХИТРОВ', 15, "
                                                 "kvizor.grade_of(15), 'дом')";
        QTest::newRow("spend a classmate's attempt")
            << "" << "SELECT kvizor.record_result('АТАКА', 'ОДНОКЛАССНИК', 0, kvizor.grade_of(0), 'дом')";
        QTest::newRow("record an answer")
            << "" << "SELECT kvizor.record_answer(gen_random_uuid(), 'АТАКА', 'CEC8', 'игра.faq', "
                     "repeat('0', 40), 1, 'A', '-', 1, 'дом')";
        QTest::newRow("write a result") << "" << "INSERT INTO kvizor.results (lesson, key, name, "
                                                 "count, grade) VALUES ('АТАКА', 'Х', 'Х', 15, 'Отлично')";
        // Direct reads of the tables holding bases, questions, games, cursors, results, answers
        // and cleared results must all be refused.
        QTest::newRow("read a base's bytes") << "" << "SELECT bytes FROM kvizor.bases";
        QTest::newRow("read the bases' digests") << "" << "SELECT name, digest FROM kvizor.bases";
        QTest::newRow("read question rows") << "" << "SELECT right_answer FROM kvizor.questions";
        QTest::newRow("read the games") << "" << "SELECT q_right FROM kvizor.games";
        QTest::newRow("read the cursors") << "" << "SELECT * FROM kvizor.cursors";
        QTest::newRow("read results") << "" << "SELECT * FROM kvizor.results";
        QTest::newRow("read answers") << "" << "SELECT * FROM kvizor.answers";
        QTest::newRow("read cleared results") << "" << "SELECT * FROM kvizor.cleared_results";
        // Direct writes to cursors and games must also be refused.
        QTest::newRow("move a cursor") << "" << "UPDATE kvizor.cursors SET next = 0";
        QTest::newRow("change a game") << "" << "UPDATE kvizor.games SET level = 15";
        // Internal functions for drawing a question, ending a game, settling and closing lessons
        // are not executable by the seats' login.
        QTest::newRow("draw a question itself")
            << "" << "SELECT kvizor.ask_question(g, 15) FROM kvizor.games g";
        QTest::newRow("end a game itself")
            << "" << "SELECT kvizor.end_game(g, 'R', 15) FROM kvizor.games g";
        QTest::newRow("settle a lesson") << "" << "SELECT kvizor.settle_lesson('АТАКА')";
        QTest::newRow("close a lesson") << "" << "SELECT kvizor.close_lesson('АТАКА')";
        // 'ЗАКРЫТО' is inserted by attacksRefused with closes_at = now(), so it is already closed
        // when the seat tries to use it.
        QTest::newRow("open a lesson") << "" << "SELECT kvizor.open_lesson('ЗАКРЫТО', 0)";
        QTest::newRow("start in a closed lesson")
            << "" << "SELECT kvizor.start_game('ЗАКРЫТО', 'ХИТРОВ', 'дом')";
        QTest::newRow("answer a random game")
            << "" << "SELECT kvizor.answer(gen_random_uuid(), 1, 1)";
        // With no setup only question 1 has been asked, so questions 2 and 0 and button 5 are out
        // of range.
        QTest::newRow("answer a question not asked") << "" << "SELECT kvizor.answer('%GAME%', 2, 1)";
        QTest::newRow("answer question 0") << "" << "SELECT kvizor.answer('%GAME%', 0, 1)";
        QTest::newRow("answer button 5") << "" << "SELECT kvizor.answer('%GAME%', 1, 5)";
        // Question 1 is already answered right, so a second answer with another button must not be
        // taken.
        QTest::newRow("answer again with another button")
            << "answered" << "SELECT kvizor.answer('%GAME%', 1, %OTHER%)";
        QTest::newRow("answer after the end") << "stopped" << "SELECT kvizor.answer('%GAME%', 2, 1)";
        QTest::newRow("answer after a wrong one") << "wrong" << "SELECT kvizor.answer('%GAME%', 2, 1)";
        QTest::newRow("lifeline after the end") << "stopped" << "SELECT kvizor.audience('%GAME%', 2)";
        // In setup "fifty", fifty-fifty is spent on question 1 before it is answered, so a second
        // use on question 2 must be refused.
        QTest::newRow("fifty-fifty twice") << "fifty" << "SELECT kvizor.fifty_fifty('%GAME%', 2)";
        QTest::newRow("fifty-fifty on a question not asked")
            << "" << "SELECT kvizor.fifty_fifty('%GAME%', 2)";
        // Question 1 is answered, so stopping at it is stopping at a question no longer asked.
        QTest::newRow("stop a question not asked") << "answered" << "SELECT kvizor.stop('%GAME%', 1)";
        // After a stop the name has a result, and a new start is a second attempt.
        QTest::newRow("play again after a result")
            << "stopped" << "SELECT kvizor.start_game('АТАКА', '%NAME%', 'дом')";
    }
    void attacksRefused()
    {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        // A new name for every row, since a name gets one attempt and rows must not share a game.
        static int attacker = 0;
        const QString name = QStringLiteral("ХИТРОВ-%1").arg(++attacker);
        Played p = play(QStringLiteral("АТАКА"), name);
        const int right = RightButton(p.opening.question);
        QVERIFY2(right > 0, qPrintable(p.opening.question.answers.join(QLatin1Char(';'))));
        if (setup == QLatin1String("answered") || setup == QLatin1String("fifty")) {
            if (setup == QLatin1String("fifty"))
                p.judge->fiftyFifty(1);
            QVERIFY(p.judge->answer(1, right, 0).right);
        } else if (setup == QLatin1String("stopped")) {
            p.judge->stop(1, 0);
        } else if (setup == QLatin1String("wrong")) {
            // right % 4 + 1 is always another button in 1..4: right 4 gives 1, right 2 gives 3.
            QVERIFY(!p.judge->answer(1, right % 4 + 1, 0).right);
        }
        // ON CONFLICT DO NOTHING lets every row run this insert, though only the first creates the
        // lesson.
        owner(QStringLiteral("INSERT INTO kvizor.lessons (code, question_file, closes_at) VALUES "
                             "('ЗАКРЫТО', '%1', now()) ON CONFLICT DO NOTHING").arg(Base));
        // Substituted after setup so %GAME% and %OTHER% refer to this row's own game and question
        // 1.
        sql.replace(QLatin1String("%GAME%"), gameId(p))
            .replace(QLatin1String("%NAME%"), name)
            .replace(QLatin1String("%OTHER%"), QString::number(right % 4 + 1));
        // Taken after setup, so the comparison measures the refused call alone.
        const QString before = everything();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("seat")));
        // Running through the "seat" connection puts the seats' login in charge of the call.
        QVERIFY2(!q.exec(sql), qPrintable(QStringLiteral("the seat was let: ") + sql));
        // The failure must come from the database with its own message, not from an empty or
        // malformed query.
        QVERIFY(!q.lastError().databaseText().isEmpty());
        QCOMPARE(everything(), before);
    }

    // What the seats' login may read holds no right answer; no function it may call but the
    // game's gives one before the question is answered.
    void noRightAnswerReadable()
    {
        // Lists every table, view, materialized view, partitioned table and foreign table in the
        // kvizor schema.
        const QStringList relations =
            owner(QStringLiteral("SELECT string_agg(c.relname, ',' ORDER BY c.relname) FROM pg_class c "
                                 "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                                 "'kvizor' AND c.relkind IN ('r', 'v', 'm', 'p', 'f')"))
                .split(QLatin1Char(','));
        QVERIFY(relations.contains(QStringLiteral("questions")));
        QStringList readable;
        for (const QString &relation : relations) {
            QSqlQuery q(QSqlDatabase::database(QStringLiteral("seat")));
            // A relation the seat cannot select from is simply not readable, and is skipped.
            if (!q.exec(QStringLiteral("SELECT * FROM kvizor.%1").arg(relation)))
                continue;
            readable << relation;
            while (q.next()) {
                for (int c = 0; c < q.record().count(); ++c) {
                    // Each value is read both as UTF-8 bytes and as text, so binary and text
                    // columns are both searched for the mark.
                    const QString value = QString::fromUtf8(q.value(c).toByteArray())
                        + q.value(c).toString();
                    QVERIFY2(!value.contains(QStringLiteral("Верно")),
                             qPrintable(relation + QStringLiteral(" shows a right answer")));
                }
            }
        }
        // Exactly these six relations may be read; any table added to the seats' reach fails here.
        QCOMPARE(readable.join(QLatin1Char(',')),
                 QStringLiteral("document_files,documents,layouts,lessons,schema_version,settings"));
        // The set of functions the kvizor_seat role may execute, checked by name against a fixed
        // list.
        QCOMPARE(owner(QStringLiteral(
                     "SELECT string_agg(p.proname, ',' ORDER BY p.proname) FROM pg_proc p JOIN "
                     "pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = 'kvizor' AND "
                     "has_function_privilege('kvizor_seat', p.oid, 'EXECUTE')")),
                 QStringLiteral("answer,audience,check_lesson,fifty_fifty,grade_of,has_played,"
                                "lesson_opening,phone_friend,start_game,stop,upper_cp1251"));
        // A game's question comes with its four answers and no mark of the right one.
        Played p = play(QStringLiteral("АТАКА"), QStringLiteral("ЧЕСТНЫЙ"));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("seat")));
        // Called raw on the seat connection to see the JSON the server sends. The name already has
        // its game from play().
        QVERIFY(q.exec(QStringLiteral("SELECT kvizor.start_game('АТАКА', 'ЧЕСТНЫЙ', 's')")));
        QVERIFY(q.next());
        const QJsonObject start = QJsonDocument::fromJson(q.value(0).toString().toUtf8()).object();
        // QJsonObject returns its keys sorted, so the joined string pins the exact set of fields,
        // with no right-answer field among them.
        QCOMPARE(QStringList(start.keys()).join(QLatin1Char(',')),
                 QStringLiteral("game,hidden,lifelines,question,resumed"));
        QCOMPARE(QStringList(start.value(QLatin1String("question")).toObject().keys()).join(QLatin1Char(',')),
                 QStringLiteral("answers,explanation,number,question"));
    }

    // Fifty-fifty hides two wrong answers, and the wrong one it leaves is any of the three: the
    // two left tell nothing of which is right.
    void fiftyFiftyHidesTwoWrongOnes()
    {
        lesson(QStringLiteral("ПОЛОВИНА"));
        QMap<QChar, int> left;
        QMap<int, int> rightButtons;
        // With 150 games the bounds below leave room for chance while catching a bias.
        constexpr int Games = 150;
        // One store for all games, a new judge for each, and a new name each time so every start
        // is a first attempt.
        auto store = seat();
        for (int i = 0; i < Games; ++i) {
            auto judge = store->gameJudge();
            judge->openLesson(QStringLiteral("ПОЛОВИНА"));
            const GameOpening opening = judge->start(QStringLiteral("Ученик %1").arg(i));
            const int right = RightButton(opening.question);
            const std::array<int, 2> hidden = judge->fiftyFifty(1);
            QVERIFY(hidden[0] != hidden[1]);
            QVERIFY(hidden[0] != right && hidden[1] != right);
            // A repeated request must give back the same two buttons, not draw again.
            QCOMPARE(judge->fiftyFifty(1), hidden); // sent again: the same two
            for (int b = 1; b <= 4; ++b) {
                // The one answer neither right nor hidden is the wrong one left, counted by its
                // letter.
                if (b != right && b != hidden[0] && b != hidden[1])
                    ++left[ChoiceOf(opening.question.answers.at(b - 1))];
            }
            ++rightButtons[right];
        }
        // Each of B, C and D must be left at least 150 / 6 = 25 times; an even spread gives about
        // 50.
        for (const QChar choice : {QLatin1Char('B'), QLatin1Char('C'), QLatin1Char('D')})
            QVERIFY2(left.value(choice) >= Games / 6, qPrintable(QStringLiteral("%1 left %2 times")
                                                                    .arg(choice).arg(left.value(choice))));
        // The right answer must land on each button at least 150 / 8 = 18 times (integer
        // division); even would be about 37.
        for (int b = 1; b <= 4; ++b)
            QVERIFY2(rightButtons.value(b) >= Games / 8,
                     qPrintable(QStringLiteral("right on %1 %2 times").arg(b).arg(rightButtons.value(b))));
    }

    // Fifteen right answers: "Отлично", and the fifteen answers the server recorded are the
    // choices made, with the lifelines used on each.
    void wholeGameRight()
    {
        lesson(QStringLiteral("ПОЛНАЯ"));
        Played p = play(QStringLiteral("ПОЛНАЯ"), QStringLiteral("Отличник О.О."));
        QVERIFY(!p.opening.resumed);
        JudgedQuestion q = p.opening.question;
        QStringList expected;
        for (int n = 1; n <= 15; ++n) {
            QCOMPARE(q.number, n);
            QVERIFY(q.question.startsWith(QStringLiteral("Вопрос %1-").arg(n)));
            QString lifelines = QStringLiteral("-");
            // Fifty-fifty is used on question 4 and recorded as "F"; audience and phone on
            // question 9 give "AP".
            if (n == 4) {
                p.judge->fiftyFifty(n);
                lifelines = QStringLiteral("F");
            } else if (n == 9) {
                const std::array<int, 4> votes = p.judge->audienceVotes(n);
                // The audience's four shares add up to 50.
                QCOMPARE(votes[0] + votes[1] + votes[2] + votes[3], 50);
                p.judge->phoneAFriend(n, 3, 2);
                lifelines = QStringLiteral("AP");
            }
            const Verdict v = p.judge->answer(n, RightButton(q), 0);
            QVERIFY(v.right);
            QCOMPARE(v.rightButton, RightButton(q));
            // E.g. "4AF" for question 4 or "9AAP" for question 9; the choice is always A because
            // every answer is right.
            expected << QString::number(n) + QLatin1Char('A') + lifelines;
            // Below 15 a right answer brings the next question; at 15 it brings the end and the
            // stored outcome.
            if (n < 15) {
                QVERIFY(v.next && !v.end);
                q = *v.next;
            } else {
                QVERIFY(!v.next && v.end);
                QCOMPARE(v.end->count, 15);
                QCOMPARE(v.end->grade, QStringLiteral("Отлично"));
                QCOMPARE(v.end->recorded, RecordOutcome::Stored);
            }
        }
        QCOMPARE(answers(QStringLiteral("ПОЛНАЯ"), QStringLiteral("Отличник О.О.")),
                 expected.join(QLatin1Char(',')));
        QCOMPARE(result(QStringLiteral("ПОЛНАЯ"), QStringLiteral("Отличник О.О.")), QStringLiteral("15 Отлично"));
        // stores_ is the seat play() just made, so no answer in this lesson may be recorded under
        // any other seat's name.
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.answers WHERE lesson = 'ПОЛНАЯ' "
                                      "AND seat <> 'seat%1'").arg(stores_)),
                 QStringLiteral("0"));
    }

    // A wrong answer ends the game with the level reached; a stop keeps it; the same call sent
    // again (its acknowledgement lost) gives the same and counts once.
    void wrongAnswerStopAndRepeats()
    {
        lesson(QStringLiteral("ОШИБКА"));
        Played p = play(QStringLiteral("ОШИБКА"), QStringLiteral("Торопыгин"));
        JudgedQuestion q = p.opening.question;
        for (int n = 1; n <= 3; ++n) {
            const Verdict v = p.judge->answer(n, RightButton(q), 0);
            // The same answer sent twice must give the same next question, as a lost
            // acknowledgement would cause.
            const Verdict again = p.judge->answer(n, RightButton(q), 0);
            QCOMPARE(again.next->question, v.next->question);
            QCOMPARE(again.next->answers, v.next->answers);
            q = *v.next;
        }
        // A wrong button for question 4, chosen as in attacksRefused.
        const int wrong = RightButton(q) % 4 + 1;
        const Verdict v = p.judge->answer(4, wrong, 0);
        QVERIFY(!v.right && !v.next && v.end);
        QCOMPARE(v.rightButton, RightButton(q));
        // Three right answers before the wrong one give count 3 and the failing grade.
        QCOMPARE(v.end->count, 3);
        QCOMPARE(v.end->grade, QStringLiteral("Неудовлетворительно"));
        // Repeating the wrong answer returns the same ending and records nothing more.
        QCOMPARE(p.judge->answer(4, wrong, 0).end->count, 3);
        // The fourth entry is the wrong answer's letter, found from its text by ChoiceOf.
        QCOMPARE(answers(QStringLiteral("ОШИБКА"), QStringLiteral("Торопыгин")),
                 QStringLiteral("1A-,2A-,3A-,4%1-").arg(ChoiceOf(q.answers.at(wrong - 1))));
        QCOMPARE(result(QStringLiteral("ОШИБКА"), QStringLiteral("Торопыгин")),
                 QStringLiteral("3 Неудовлетворительно"));

        Played s = play(QStringLiteral("ОШИБКА"), QStringLiteral("Осторожный"));
        q = s.opening.question;
        for (int n = 1; n <= 6; ++n)
            q = *s.judge->answer(n, RightButton(q), 0).next;
        // Stopping at question 7 after six right answers keeps 6 and is recorded as "7S-".
        const GameOutcome stopped = s.judge->stop(7, 0);
        QCOMPARE(stopped.count, 6);
        QCOMPARE(stopped.grade, QStringLiteral("Удовлетворительно"));
        QCOMPARE(s.judge->stop(7, 0).count, 6);
        QCOMPARE(answers(QStringLiteral("ОШИБКА"), QStringLiteral("Осторожный")),
                 QStringLiteral("1A-,2A-,3A-,4A-,5A-,6A-,7S-"));
        QCOMPARE(result(QStringLiteral("ОШИБКА"), QStringLiteral("Осторожный")),
                 QStringLiteral("6 Удовлетворительно"));
        // The name has played: a new start is the second attempt.
        try {
            // The lower-case name is the same student, who already has a result.
            play(QStringLiteral("ОШИБКА"), QStringLiteral("осторожный"));
            QFAIL("a second attempt started");
        } catch (const QnError &e) {
            QCOMPARE(e.message(), QStringLiteral("Нельзя дважды отвечать на вопросы теста!"));
        }
    }

    // A game left (the seat closed, crashed or gave up) is taken up on another seat at the same
    // question, its answers in the same order, its lifelines spent; a cleared name plays anew.
    void resumedOnAnotherSeat()
    {
        lesson(QStringLiteral("ПЕРЕСАДКА"));
        Played first = play(QStringLiteral("ПЕРЕСАДКА"), QStringLiteral("Скиталец"));
        const JudgedQuestion second = *first.judge->answer(1, RightButton(first.opening.question), 0).next;
        const std::array<int, 2> hidden = first.judge->fiftyFifty(2);
        // The game is left unfinished and its store dropped, as when a seat closes.
        first.judge->leave();
        first.store.reset();

        // The lower-case name on a new seat takes up the same game.
        Played other = play(QStringLiteral("ПЕРЕСАДКА"), QStringLiteral("скиталец"));
        QVERIFY(other.opening.resumed);
        QCOMPARE(other.opening.question.number, 2);
        QCOMPARE(other.opening.question.question, second.question);
        QCOMPARE(other.opening.question.answers, second.answers);
        // Only fifty-fifty has been spent.
        QCOMPARE(other.opening.lifelinesUsed, unsigned(FiftyFifty));
        // Exactly the two buttons hidden on the first seat are hidden again.
        for (int b = 1; b <= 4; ++b)
            QCOMPARE(other.opening.hidden[std::size_t(b - 1)], b == hidden[0] || b == hidden[1]);
        // Fifty-fifty is spent, so using it on question 3 is refused.
        QVERIFY_THROWS_EXCEPTION(QnError, other.judge->fiftyFifty(3));
        other.judge->stop(2, 0);
        // The stop at question 2 carries the fifty-fifty spent there: "2SF".
        QCOMPARE(answers(QStringLiteral("ПЕРЕСАДКА"), QStringLiteral("Скиталец")), QStringLiteral("1A-,2SF"));
        // The lesson code in lower case finds the same lesson, with one game, not two.
        QCOMPARE(teacher_->lessonGames(QStringLiteral("пересадка")).size(), 1);

        // After clearing, the name has no game or result and starts afresh.
        teacher_->clearLesson(QStringLiteral("ПЕРЕСАДКА"));
        QVERIFY(!play(QStringLiteral("ПЕРЕСАДКА"), QStringLiteral("Скиталец")).opening.resumed);
    }

    // Two seats starting one name at the same moment play one game.
    void oneGameForTwoSeatsAtOnce()
    {
        lesson(QStringLiteral("ДВОЕ"));
        // Five rounds, each with a new name, so every round races on a first start.
        for (int round = 0; round < 5; ++round) {
            const QString name = QStringLiteral("Близнец %1").arg(round);
            QString ids[2];
            QString errors[2];
            std::thread seats[2];
            for (int s = 0; s < 2; ++s) {
                // Each thread builds its own store and ServerGame with separate files. A QnError
                // is caught inside the thread, since one escaping a thread would end the process.
                seats[s] = std::thread([&, s] {
                    try {
                        ServerStore store(server_->seatConnection(),
                                          home_.filePath(QStringLiteral("twin%1.queue").arg(s)),
                                          home_.filePath(QStringLiteral("twin%1").arg(s)));
                        ServerGame game(store);
                        game.openLesson(QStringLiteral("ДВОЕ"));
                        game.start(name);
                        ids[s] = game.gameId();
                    } catch (const QnError &e) {
                        errors[s] = e.message();
                    }
                });
            }
            for (std::thread &t : seats)
                t.join();
            // Neither start failed, and both got the same game id.
            QCOMPARE(errors[0] + errors[1], QString());
            QVERIFY(!ids[0].isEmpty());
            QCOMPARE(ids[0], ids[1]);
        }
        // One game per round, five in all: the race never makes a second game for a name.
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.games WHERE lesson = 'ДВОЕ'")),
                 QStringLiteral("5"));
    }

    // Closing the lesson ends its unfinished games as if stopped; no game starts and no answer is
    // taken after it, also when the lesson closed by its time. The teacher hears each change.
    void closedLessonEndsItsGames()
    {
        lesson(QStringLiteral("ЗАЧЁТ"));
        // A freshly saved lesson is open.
        QCOMPARE(teacher_->lessonOpening(QStringLiteral("зачёт")).open, true);
        teacher_->openLesson(QStringLiteral("зачёт"), 45);
        const LessonOpening opening = teacher_->lessonOpening(QStringLiteral("зачёт"));
        QVERIFY(opening.open);
        // Opened for 45 minutes: the end time must lie within a minute of 45 × 60 seconds from
        // now.
        QVERIFY(qAbs(QDateTime::currentDateTime().secsTo(opening.until) - 45 * 60) < 60);

        QStringList heard;
        // Collects each lesson code the server announces to the teacher's store.
        QVERIFY(teacher_->watchResults([&](const QString &lesson) { heard << lesson; }));
        Played far = play(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Дальний"));
        JudgedQuestion q = far.opening.question;
        // Far answers five questions right and stands at question 6.
        for (int n = 1; n <= 5; ++n)
            q = *far.judge->answer(n, RightButton(q), 0).next;
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(QStringLiteral("ЗАЧЁТ")), 1000);
        // Near starts but answers nothing, so it ends with 0.
        Played near = play(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Ближний"));

        teacher_->closeLesson(QStringLiteral("зачёт"));
        QVERIFY(!teacher_->lessonOpening(QStringLiteral("зачёт")).open);
        // Closing ends both games as stops, keeping the levels reached.
        QCOMPARE(result(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Дальний")), QStringLiteral("5 Удовлетворительно"));
        QCOMPARE(result(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Ближний")), QStringLiteral("0 Неудовлетворительно"));
        // The close is recorded as a stop at question 6.
        QCOMPARE(answers(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Дальний")),
                 QStringLiteral("1A-,2A-,3A-,4A-,5A-,6S-"));
        const QVector<LiveGame> games = teacher_->lessonGames(QStringLiteral("ЗАЧЁТ"));
        QCOMPARE(games.size(), 2);
        QCOMPARE(games[0].name, QStringLiteral("Дальний"));
        // Far's game shows as finished, with its grade, level and time of last answer.
        QVERIFY(games[0].finished && games[0].lastAnswerAt.isValid());
        QCOMPARE(games[0].grade, QStringLiteral("Удовлетворительно"));
        QCOMPARE(games[0].level, 6);
        try {
            far.judge->answer(6, RightButton(q), 0);
            QFAIL("an answer was taken after the close");
        } catch (const GameClosed &closed) {
            // The refused answer reports the outcome the close gave: 5.
            QCOMPARE(closed.outcome().count, 5);
        }
        // After the close no new game may start.
        QVERIFY_THROWS_EXCEPTION(QnError, play(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Опоздавший")));

        // Opened again, then over by its time: settled when anyone touches it.
        teacher_->openLesson(QStringLiteral("зачёт"), 0);
        // Opening with 0 minutes leaves no end time.
        QVERIFY(!teacher_->lessonOpening(QStringLiteral("зачёт")).until.isValid());
        Played late = play(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Поздний"));
        // The owner moves the closing time into the past with no close call. The next answer must
        // find the lesson over and settle it.
        owner(QStringLiteral("UPDATE kvizor.lessons SET closes_at = now() - interval '1 second' "
                             "WHERE code = 'ЗАЧЁТ'"));
        // The late game ends with 0 and a failing grade, as when closed by the teacher.
        QVERIFY_THROWS_EXCEPTION(GameClosed, late.judge->answer(1, RightButton(late.opening.question), 0));
        QVERIFY_THROWS_EXCEPTION(QnError, play(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Опоздавший")));
        QCOMPARE(result(QStringLiteral("ЗАЧЁТ"), QStringLiteral("Поздний")), QStringLiteral("0 Неудовлетворительно"));
    }
};

// No widgets are built, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(ServerGameTest)
#include "tst_servergame.moc"
