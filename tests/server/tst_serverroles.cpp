// What each role may not do on the server: every misuse refused, the results and the answers as
// they were.

#include "throwawayserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// The digest of a question, as the game records it.
const QString Digest = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// A call of the seats' answer function with a new answer id and the given values.
QString AnswerCall(const QString &values)
{
    return QStringLiteral("SELECT kvizor.record_answer(gen_random_uuid(), %1, 'seat')").arg(values);
}

} // namespace

class ServerRolesTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;

    QString owner(const QString &sql) { return server_->psql(server_->ownerConnection(), sql); }
    QString results()
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("owner")));
        if (!q.exec(QStringLiteral("SELECT (SELECT string_agg(lesson || '|' || name || '|' || count "
                                   "|| '|' || grade, ';' ORDER BY id) FROM kvizor.results) || ' / ' "
                                   "|| (SELECT string_agg(lesson || '|' || student_key || '|' || "
                                   "level || choice || lifelines || seconds, ';' ORDER BY id) "
                                   "FROM kvizor.answers)"))
            || !q.next())
            return QStringLiteral("(not read: %1)").arg(q.lastError().text());
        return q.value(0).toString();
    }

private slots:
    void initTestCase()
    {
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("petrova"));
            owner(QStringLiteral("INSERT INTO kvizor.lessons (code) VALUES ('ЛИТ-5');"
                                 "INSERT INTO kvizor.bases (name, bytes) VALUES ('лит.faq', 'x')"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
        ThrowAwayServer::Open(server_->ownerConnection(), QStringLiteral("owner"));
        ThrowAwayServer::Open(server_->seatConnection(), QStringLiteral("seat"));
        // A result and an answer as the move commands record them (the seats no longer may).
        QSqlQuery q(ThrowAwayServer::Open(server_->teacherConnection(QStringLiteral("petrova")),
                                          QStringLiteral("teacher")));
        QVERIFY(q.exec(QStringLiteral("SELECT kvizor.record_result('лит-5', 'Орлов', 10, 'Хорошо', 'seat')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("stored"));
        QVERIFY(q.exec(AnswerCall(QStringLiteral("'лит-5', 'CEC8', 'лит.faq', '%1', 3, 'B', 'FP', 12")
                                      .arg(Digest))));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("stored"));
    }

    void misuseRefused_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("sql");
        const QString seat = QStringLiteral("seat"), teacher = QStringLiteral("teacher");
        QTest::newRow("seat reads results") << seat << "SELECT * FROM kvizor.results";
        QTest::newRow("seat reads cleared results") << seat << "SELECT * FROM kvizor.cleared_results";
        QTest::newRow("seat changes a result") << seat << "UPDATE kvizor.results SET count = 15";
        QTest::newRow("seat deletes a result") << seat << "DELETE FROM kvizor.results";
        QTest::newRow("seat writes a result itself")
            << seat << "INSERT INTO kvizor.results (lesson, key, name, count, grade) "
                       "VALUES ('ЛИТ-5', 'X', 'X', 15, 'Отлично')";
        QTest::newRow("seat records a count of 99")
            << seat << "SELECT kvizor.record_result('ЛИТ-5', 'Попов', 99, 'Отлично', 's')";
        QTest::newRow("seat records a grade not earned")
            << seat << "SELECT kvizor.record_result('ЛИТ-5', 'Попов', 2, 'Отлично', 's')";
        QTest::newRow("seat changes a lesson") << seat << "UPDATE kvizor.lessons SET question_file = 'x'";
        QTest::newRow("seat registers a lesson") << seat << "INSERT INTO kvizor.lessons (code) VALUES ('X')";
        QTest::newRow("seat replaces a base") << seat << "UPDATE kvizor.bases SET bytes = 'y'";
        QTest::newRow("seat clears a lesson") << seat << "SELECT kvizor.clear_lesson('ЛИТ-5')";
        QTest::newRow("seat brings results back") << seat << "SELECT kvizor.bring_back('ЛИТ-5')";
        QTest::newRow("seat adds a table") << seat << "CREATE TABLE kvizor.mine (a int)";
        QTest::newRow("seat replaces the recording function")
            << seat << "CREATE OR REPLACE FUNCTION kvizor.has_played(text, text) RETURNS boolean "
                       "LANGUAGE sql AS 'SELECT false'";
        QTest::newRow("seat reads answers") << seat << "SELECT * FROM kvizor.answers";
        QTest::newRow("seat reads cleared answers") << seat << "SELECT * FROM kvizor.cleared_answers";
        QTest::newRow("seat changes an answer") << seat << "UPDATE kvizor.answers SET choice = 'A'";
        QTest::newRow("seat deletes an answer") << seat << "DELETE FROM kvizor.answers";
        QTest::newRow("seat writes an answer itself")
            << seat << "INSERT INTO kvizor.answers (answer_id, lesson, student_key, question_file, "
                       "digest, level, choice, lifelines, seconds) VALUES (gen_random_uuid(), "
                       "'ЛИТ-5', 'CEC8', 'лит.faq', '" + Digest + "', 1, 'A', '-', 1)";
        const QString answer = QStringLiteral("'ЛИТ-5', 'CEC8', 'лит.faq', '%1', %2, '%3', '%4', %5");
        const struct
        {
            const char *row;
            QString values;
        } badAnswers[] = {
            {"seat records an answer of level 99", answer.arg(Digest).arg(99).arg("A", "-").arg(1)},
            {"seat records an answer of a lesson not registered",
             QStringLiteral("'НЕТ-9', 'CEC8', 'лит.faq', '%1', 1, 'A', '-', 1").arg(Digest)},
            {"seat records a choice that is no answer", answer.arg(Digest).arg(1).arg("E", "-").arg(1)},
            {"seat records lifelines out of order", answer.arg(Digest).arg(1).arg("A", "PF").arg(1)},
            {"seat records a day and more", answer.arg(Digest).arg(1).arg("A", "-").arg(86401)},
            {"seat records a name as its key",
             QStringLiteral("'ЛИТ-5', 'Орлов', 'лит.faq', '%1', 1, 'A', '-', 1").arg(Digest)},
            {"seat records a digest of another form", answer.arg(QStringLiteral("xyz")).arg(1).arg("A", "-").arg(1)},
        };
        for (const auto &bad : badAnswers)
            QTest::newRow(bad.row) << seat << AnswerCall(bad.values);
        QTest::newRow("teacher deletes an answer") << teacher << "DELETE FROM kvizor.answers";
        QTest::newRow("teacher changes an answer") << teacher << "UPDATE kvizor.answers SET level = 1";
        QTest::newRow("teacher deletes a result") << teacher << "DELETE FROM kvizor.results";
        QTest::newRow("teacher changes a result") << teacher << "UPDATE kvizor.results SET count = 15";
        QTest::newRow("teacher deletes cleared results") << teacher << "DELETE FROM kvizor.cleared_results";
        QTest::newRow("teacher writes a result itself")
            << teacher << "INSERT INTO kvizor.results (lesson, key, name, count, grade) "
                          "VALUES ('ЛИТ-5', 'X', 'X', 15, 'Отлично')";
    }
    void misuseRefused()
    {
        QFETCH(QString, login);
        QFETCH(QString, sql);
        const QString before = results();
        {
            QSqlQuery q(QSqlDatabase::database(login));
            QVERIFY2(!q.exec(sql), qPrintable(login + QStringLiteral(" was let: ") + sql));
            QVERIFY(!q.lastError().databaseText().isEmpty());
        }
        QCOMPARE(results(), before);
    }

    // A second attempt moved from a folder is no error but an answer of its own, and changes
    // nothing.
    void secondAttemptAnswered()
    {
        const QString before = results();
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("teacher")));
        QVERIFY(q.exec(QStringLiteral("SELECT kvizor.record_result('ЛИТ-5', 'орлов', 15, 'Отлично', 'other')")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("already_played"));
        QCOMPARE(results(), before);
    }
};

QTEST_GUILESS_MAIN(ServerRolesTest)
#include "tst_serverroles.moc"
