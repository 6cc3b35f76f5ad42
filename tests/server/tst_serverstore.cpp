// The school server's store against a real PostgreSQL: lessons, layouts, bases and documents,
// results and the one attempt, clearing and bringing back, the schema's version, a server that
// does not answer and the seat's queue.

#include "cp1251.h"
#include "qnerror.h"
#include "questionfile.h"
#include "results.h"
#include "serveraddress.h"
#include "serverstore.h"
#include "storecases.h"
#include "throwawayserver.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The owner's, group's and others' permission bits of a file.
QFileDevice::Permissions Mode(const QString &path)
{
    return QFileInfo(path).permissions() & QFileDevice::Permissions(0x7077);
}

QString Grade(int count)
{
    return count == 15 ? QStringLiteral("Отлично")
         : count >= 10 ? QStringLiteral("Хорошо")
         : count >= 5  ? QStringLiteral("Удовлетворительно")
                       : QStringLiteral("Неудовлетворительно");
}

} // namespace

class ServerStoreTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ThrowAwayServer> server_;
    QTemporaryDir home_;

    std::unique_ptr<ServerStore> store(const QString &connection, const QString &tag)
    {
        return std::make_unique<ServerStore>(connection, home_.filePath(tag + QStringLiteral(".queue")),
                                             home_.filePath(tag + QStringLiteral("-cache")));
    }
    std::unique_ptr<ServerStore> teacher() { return store(server_->teacherConnection(QStringLiteral("ivanova")), QStringLiteral("teacher")); }
    std::unique_ptr<ServerStore> seat(const QString &tag = QStringLiteral("seat"))
    {
        return store(server_->seatConnection(), tag);
    }
    // A teacher's store where the seats used to record and read bases themselves: the move
    // commands record results and answers (and send a queue an older seat kept), the editor keeps
    // copies of the bases. The seats now play through the server's game functions.
    std::unique_ptr<ServerStore> recorder(const QString &tag = QStringLiteral("seat"))
    {
        return store(server_->teacherConnection(QStringLiteral("ivanova")), tag);
    }
    QString owner(const QString &sql) { return server_->psql(server_->ownerConnection(), sql); }

private slots:
    void initTestCase()
    {
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("ivanova"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
    }

    void connectionStrings_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("option");
        QTest::newRow("uri with password")
            << "postgresql://seat:secret@kvizor.school.lan:5433/kvizor"
            << "seat@kvizor.school.lan:5433/kvizor" << "password='secret'";
        QTest::newRow("key=value") << "host=db.lan dbname=kvizor user=ivanova"
                                   << "ivanova@db.lan/kvizor" << "host='db.lan'";
        QTest::newRow("service") << "service=kvizor" << "service=kvizor" << "service='kvizor'";
        QTest::newRow("quote and backslash in a value")
            << "host=db password='it\\'s\\\\x'" << "db" << "password='it\\'s\\\\x'";
    }
    void connectionStrings()
    {
        QFETCH(QString, connection);
        QFETCH(QString, display);
        QFETCH(QString, option);
        const ServerAddress address = ParseServerAddress(connection);
        QCOMPARE(address.display, display);
        QVERIFY2(address.connectOptions.contains(option), qPrintable(address.connectOptions));
        QVERIFY(address.connectOptions.contains(QStringLiteral("connect_timeout=")));
    }

    void connectionStringRefused_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown key") << "hots=db" << "hots";
        QTest::newRow("bad uri") << "postgresql://db/x?nokey=1" << "nokey";
        QTest::newRow("semicolon") << "host=db password='a;b'" << "password";
    }
    void connectionStringRefused()
    {
        QFETCH(QString, connection);
        QFETCH(QString, reason);
        try {
            ParseServerAddress(connection);
            QFAIL("a bad connection string was taken");
        } catch (const QnError &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QStringLiteral("a;b")));
        }
    }

    // Codes and names are compared on the server exactly as the data folder upper-cases them.
    void serverUpperCaseIsTheFolders()
    {
        QByteArray bytes;
        for (int b = 1; b < 256; ++b)
            bytes += char(b);
        const QString all = FromCp1251(bytes) + QStringLiteral("µßΣ☺");
        QSqlDatabase db = ThrowAwayServer::Open(server_->seatConnection(), QStringLiteral("upper"));
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT kvizor.upper_cp1251(?)"));
            q.addBindValue(all);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toString(), UpperCp1251(all));
        }
        db.close();
    }

    void lessons()
    {
        auto t = teacher();
        auto s = seat();
        const Lesson saved{QStringLiteral("ФИЗИКИ"), QStringLiteral(""), QStringLiteral("101; DROP TABLE x"),
                           QStringLiteral("МЕХАНИКА"), QStringLiteral("Законы \"Ньютона\" 'и' \\ другие"),
                           QStringLiteral("C:\\Вопросы\\физика.faq")};
        t->saveLesson(QStringLiteral("физ-101"), saved);
        const Lesson current{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")};
        const Lesson loaded = s->loadLesson(QStringLiteral("ФИЗ-101"), current);
        QCOMPARE(loaded.faculty, saved.faculty);
        QCOMPARE(loaded.course, QString());
        QCOMPARE(loaded.group, saved.group);
        QCOMPARE(loaded.topic, saved.topic);
        QCOMPARE(s->questionFileOf(QStringLiteral("Физ-101")), saved.questionFile);
        const Lesson titles = s->lessonTitles(QStringLiteral("физ-101"));
        QCOMPARE(titles.discipline, saved.discipline);
        QVERIFY(titles.questionFile.isEmpty());

        // A missing lesson leaves the fields as they were and has no question file.
        QCOMPARE(s->loadLesson(QStringLiteral("нет-такого"), current).group, current.group);
        QVERIFY(s->questionFileOf(QStringLiteral("нет-такого")).isEmpty());
        QVERIFY(s->lessonTitles(QStringLiteral("нет-такого")).faculty.isEmpty());

        // Saving again replaces the lesson, whole.
        Lesson changed = saved;
        changed.questionFile = QStringLiteral("другой.faq");
        changed.topic.clear();
        t->saveLesson(QStringLiteral("ФИЗ-101"), changed);
        QCOMPARE(s->questionFileOf(QStringLiteral("физ-101")), changed.questionFile);
        QCOMPARE(s->lessonTitles(QStringLiteral("физ-101")).topic, QString());
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.lessons WHERE code LIKE 'ФИЗ-101'")),
                 QStringLiteral("1"));
    }

    void layoutsAndHostPicture()
    {
        owner(QStringLiteral("INSERT INTO kvizor.layouts (width, height, answer_font, ladder_left) "
                             "VALUES (1280, 1024, 20, NULL);"
                             "INSERT INTO kvizor.settings VALUES ('Ведущий', 'ведущий.jpg');"));
        auto s = seat();
        const Layout registered = s->layout(1280, 1024);
        QVERIFY(registered.registered);
        QCOMPARE(registered.answerFont, 20);
        QCOMPARE(registered.ladderLeft, Layout().ladderLeft);
        const Layout missing = s->layout(640, 480);
        QVERIFY(!missing.registered);
        QCOMPARE(missing.questionTop, Layout().questionTop);
        QCOMPARE(s->hostPicture(), QStringLiteral("ведущий.jpg"));
    }

    void basesAndDocuments()
    {
        QTemporaryDir docs;
        WriteAll(docs.filePath(QStringLiteral("закон.html")), "<img src=\"закон_files/рис.png\">");
        WriteAll(docs.filePath(QStringLiteral("закон_files/рис.png")), QByteArray("\x89PNG\0\1", 6));
        WriteAll(docs.filePath(QStringLiteral("заметки.txt")), "текст");
        const QVector<QuestionRow> rows{
            {1, QStringLiteral("Вопрос 1"), QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в"), QStringLiteral("г"), QStringLiteral("закон.html")},
            {2, QStringLiteral("Вопрос 2"), QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в"), QStringLiteral("г"), QStringLiteral("заметки.txt")},
            {3, QStringLiteral("Вопрос 3"), QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в"), QStringLiteral("г"), QStringLiteral("https://example.org/x")},
            {4, QStringLiteral("Вопрос 4"), QStringLiteral("а"), QStringLiteral("б"), QStringLiteral("в"), QStringLiteral("г"), QStringLiteral("нет.html")}};
        const QByteArray base = QuestionFileBytes(rows);
        auto t = teacher();
        t->storeBase(QStringLiteral("физика.faq"), base, docs.path());
        QVERIFY(t->bases().contains(QStringLiteral("физика.faq")));

        auto s = recorder();
        QVERIFY_THROWS_EXCEPTION(QnError, seat(QStringLiteral("seat3"))->localBase(QStringLiteral("физика.faq")));
        const QString local = s->localBase(QStringLiteral("физика.faq"));
        QCOMPARE(ReadAll(local), base);
        QCOMPARE(Mode(local), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(Mode(home_.filePath(QStringLiteral("seat-cache"))),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(s->localBase(QStringLiteral("нет.faq")).isEmpty());

        const QString page = s->localDocument(QStringLiteral("закон.html"));
        QCOMPARE(QFileInfo(page).fileName(), QStringLiteral("закон.html"));
        QCOMPARE(ReadAll(QFileInfo(page).dir().filePath(QStringLiteral("закон_files/рис.png"))),
                 QByteArray("\x89PNG\0\1", 6));
        QCOMPARE(ReadAll(s->localDocument(QStringLiteral("заметки.txt"))), QByteArray("текст"));
        QVERIFY(s->localDocument(QStringLiteral("нет.html")).isEmpty());
        QVERIFY(s->localDocument(QStringLiteral("https://example.org/x")).isEmpty());

        // A new upload replaces the base; a document the store has already stays as it is.
        WriteAll(docs.filePath(QStringLiteral("заметки.txt")), "другой текст");
        const QByteArray changed = QuestionFileBytes(rows.mid(1));
        t->storeBase(QStringLiteral("физика.faq"), changed, docs.path());
        QCOMPARE(ReadAll(s->localBase(QStringLiteral("физика.faq"))), changed);
        QCOMPARE(ReadAll(seat(QStringLiteral("seat2"))->localDocument(QStringLiteral("заметки.txt"))),
                 QByteArray("текст"));

        // The seats' login uploads nothing; the refusal names the server.
        auto intruder = seat(QStringLiteral("seat3"));
        try {
            intruder->storeBase(QStringLiteral("чужой.faq"), base, docs.path());
            QFAIL("a seat uploaded a base");
        } catch (const QnError &e) {
            QVERIFY2(e.message().contains(intruder->where()), qPrintable(e.message()));
        }
        QVERIFY(!t->bases().contains(QStringLiteral("чужой.faq")));
    }

    // A seat keeps its copies between runs and downloads a base or a document again only when
    // the server's bytes changed; the older copy goes.
    void cacheDownloadsOnlyWhatChanged()
    {
        const QByteArray base = QuestionFileBytes({{1, QStringLiteral("Вопрос"), QStringLiteral("а"),
                                                    QStringLiteral("б"), QStringLiteral("в"),
                                                    QStringLiteral("г"), QStringLiteral("схема.html")}});
        QTemporaryDir docs;
        WriteAll(docs.filePath(QStringLiteral("схема.html")), "<img src=\"схема_files/1.png\">");
        WriteAll(docs.filePath(QStringLiteral("схема_files/1.png")), "рисунок");
        teacher()->storeBase(QStringLiteral("кэш.faq"), base, docs.path());

        const QString first = recorder(QStringLiteral("cache"))->localBase(QStringLiteral("кэш.faq"));
        const QString page = recorder(QStringLiteral("cache"))->localDocument(QStringLiteral("схема.html"));
        QCOMPARE(ReadAll(first), base);
        // Marked, to tell a copy kept from one written again.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        for (const QString &path : {first, page}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        auto next = recorder(QStringLiteral("cache")); // the next run of the game on this seat
        QCOMPARE(next->localBase(QStringLiteral("кэш.faq")), first);
        QCOMPARE(next->localDocument(QStringLiteral("схема.html")), page);
        QCOMPARE(QFileInfo(first).lastModified().toUTC(), old);
        QCOMPARE(QFileInfo(page).lastModified().toUTC(), old);

        // Changed on the server: the new bytes, and no second copy left beside them.
        const QByteArray changed = base + QuestionFileBytes({{2, QStringLiteral("Ещё"), QStringLiteral("а"),
                                                             QStringLiteral("б"), QStringLiteral("в"),
                                                             QStringLiteral("г"), QString()}});
        teacher()->storeBase(QStringLiteral("кэш.faq"), changed, docs.path());
        owner(QStringLiteral("UPDATE kvizor.document_files SET bytes = 'другой' WHERE document = 'схема.html'"));
        auto later = recorder(QStringLiteral("cache"));
        const QString second = later->localBase(QStringLiteral("кэш.faq"));
        QVERIFY(second != first);
        QCOMPARE(ReadAll(second), changed);
        QVERIFY(!QFileInfo::exists(first));
        QCOMPARE(QDir(QFileInfo(second).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);
        const QString newPage = later->localDocument(QStringLiteral("схема.html"));
        QCOMPARE(ReadAll(QFileInfo(newPage).dir().filePath(QStringLiteral("схема_files/1.png"))),
                 QByteArray("другой"));
        QVERIFY(!QFileInfo::exists(page));

        // A cache a document makes first is as private as one a base makes.
        QVERIFY(!seat(QStringLiteral("document-first"))->localDocument(QStringLiteral("схема.html")).isEmpty());
        QCOMPARE(Mode(home_.filePath(QStringLiteral("document-first-cache"))),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        // A copy cut short by a crash (a file of another name) is never taken for the base.
        WriteAll(QFileInfo(second).absolutePath() + QStringLiteral("/base.faq"), "обрывок");
        QCOMPARE(ReadAll(recorder(QStringLiteral("cache"))->localBase(QStringLiteral("кэш.faq"))), changed);
    }

    // Answers given while the server is away wait on the seat with their results and arrive
    // once, also when one is sent again.
    void answersQueuedWhileTheServerIsAway()
    {
        teacher()->saveLesson(QStringLiteral("гео-5"), Lesson());
        auto s = recorder(QStringLiteral("answers"));
        s->setSeatName(QStringLiteral("answers-seat"));
        AnswerRecord answer{QStringLiteral("ГЕО-5"), RegisterKey(QStringLiteral("Петров")),
                            QStringLiteral("гео.faq"), QuestionDigest(QStringLiteral("Столица?"), QStringLiteral("Москва")),
                            1, AnswerChoice::Right, NoLifeline, 7};
        s->recordAnswer(answer);
        server_->stop();
        answer.level = 2;
        answer.choice = AnswerChoice::Second;
        s->recordAnswer(answer);
        QCOMPARE(s->recordResult(QStringLiteral("гео-5"), QStringLiteral("Петров"), 1, Grade(1)),
                 RecordOutcome::Queued);
        server_->start();
        const QVector<QueuedAnswer> waiting = ResultQueue(s->queueFile()).answers();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting.at(0).answer, answer);
        QCOMPARE(s->sendQueued(), 0);
        // Its acknowledgement lost: sent again, it stays one.
        ResultQueue(s->queueFile()).append(waiting.at(0));
        QCOMPARE(s->sendQueued(), 0);
        QCOMPARE(owner(QStringLiteral("SELECT string_agg(level || choice, ',' ORDER BY id) FROM kvizor.answers "
                                      "WHERE lesson = 'ГЕО-5'")),
                 QStringLiteral("1A,2B"));
        QCOMPARE(teacher()->lessonAnswers(QStringLiteral("гео-5")).answers.size(), 2);
        QVERIFY(s->hasPlayed(QStringLiteral("гео-5"), QStringLiteral("петров")));

        // The seats' login reads no answers; an unknown lesson is refused, not queued.
        QVERIFY_THROWS_EXCEPTION(QnError, seat()->lessonAnswers(QStringLiteral("гео-5")));
        answer.lesson = QStringLiteral("НЕТ-1");
        QVERIFY_THROWS_EXCEPTION(QnError, s->recordAnswer(answer));
        QCOMPARE(s->sendQueued(), 0);
    }

    void resultsAndTheOneAttempt()
    {
        teacher()->saveLesson(QStringLiteral("хим-1"), Lesson());
        auto s = recorder();
        const QString quoted = QStringLiteral("О'Брайен \"Джон\"; DROP TABLE kvizor.results; --");
        QCOMPARE(s->recordResult(QStringLiteral("хим-1"), QStringLiteral("Петров П.П."), 11, Grade(11)),
                 RecordOutcome::Stored);
        QCOMPARE(s->recordResult(QStringLiteral("ХИМ-1"), quoted, 15, Grade(15)), RecordOutcome::Stored);
        QVERIFY(s->hasPlayed(QStringLiteral("Хим-1"), QStringLiteral("петров п.п.")));
        QVERIFY(!s->hasPlayed(QStringLiteral("хим-1"), QStringLiteral("Сидоров")));
        QCOMPARE(s->recordResult(QStringLiteral("хим-1"), QStringLiteral("ПЕТРОВ П.П."), 2, Grade(2)),
                 RecordOutcome::AlreadyPlayed);

        const QVector<ResultRecord> sheet = teacher()->lessonResults(QStringLiteral("Хим-1"));
        QCOMPARE(sheet.size(), 2);
        QCOMPARE(sheet[0].name, QStringLiteral("ПЕТРОВ П.П."));
        QCOMPARE(sheet[0].count, QStringLiteral("11"));
        QCOMPARE(sheet[0].grade, QStringLiteral("Хорошо"));
        QCOMPARE(sheet[1].name, UpperCp1251(quoted));
        // The name is kept as typed, the seat beside it.
        QCOMPARE(owner(QStringLiteral("SELECT name FROM kvizor.results WHERE count = 15 AND lesson = 'ХИМ-1'")),
                 quoted);
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.results WHERE seat = '%1'")
                           .arg(QSysInfo::machineHostName())),
                 QStringLiteral("2"));
    }

    void resultRefused_data()
    {
        QTest::addColumn<QString>("lesson");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("reason");
        QTest::newRow("count 99") << "хим-1" << 99 << "Отлично" << "99";
        QTest::newRow("count -1") << "хим-1" << -1 << "Неудовлетворительно" << "-1";
        QTest::newRow("grade not earned") << "хим-1" << 3 << "Отлично" << "Отлично";
        QTest::newRow("unknown lesson") << "нет-такого" << 3 << "Неудовлетворительно" << "НЕТ-ТАКОГО";
    }
    void resultRefused()
    {
        QFETCH(QString, lesson);
        QFETCH(int, count);
        QFETCH(QString, grade);
        QFETCH(QString, reason);
        auto s = recorder();
        try {
            s->recordResult(lesson, QStringLiteral("Отказ"), count, grade);
            QFAIL("a bad result was taken");
        } catch (const QnError &e) {
            QVERIFY2(e.message().contains(reason) && e.message().contains(s->where()),
                     qPrintable(e.message()));
        }
        QCOMPARE(s->queuedCount(), 0);
        QVERIFY(!s->hasPlayed(lesson, QStringLiteral("Отказ")));
    }

    void clearAndBringBack()
    {
        auto t = teacher();
        t->saveLesson(QStringLiteral("био-7"), Lesson());
        auto s = recorder();
        for (const QString &name : {QStringLiteral("Аникин"), QStringLiteral("Белова"), QStringLiteral("Волков")})
            QCOMPARE(s->recordResult(QStringLiteral("био-7"), name, 7, Grade(7)), RecordOutcome::Stored);

        const QString kept = t->clearLesson(QStringLiteral("Био-7"));
        QVERIFY2(kept.contains(t->where()), qPrintable(kept));
        QVERIFY(t->lessonResults(QStringLiteral("био-7")).isEmpty());
        QVERIFY(!s->hasPlayed(QStringLiteral("био-7"), QStringLiteral("Белова")));
        QCOMPARE(owner(QStringLiteral("SELECT count(*) || ' ' || min(cleared_by) FROM kvizor.cleared_results "
                                      "WHERE lesson = 'БИО-7'")),
                 QStringLiteral("3 ivanova"));
        QVERIFY(t->clearLesson(QStringLiteral("био-7")).isEmpty()); // nothing left to clear

        // Белова plays again after the clear; bringing back keeps her new result.
        QCOMPARE(s->recordResult(QStringLiteral("био-7"), QStringLiteral("белова"), 15, Grade(15)),
                 RecordOutcome::Stored);
        QCOMPARE(t->bringBack(QStringLiteral("БИО-7")), 2);
        const QVector<ResultRecord> sheet = t->lessonResults(QStringLiteral("био-7"));
        QCOMPARE(sheet.size(), 3);
        // Back in the order they were recorded, Белова's new result last.
        QCOMPARE(sheet[0].name, QStringLiteral("АНИКИН"));
        QCOMPARE(sheet[1].name, QStringLiteral("ВОЛКОВ"));
        QCOMPARE(sheet[2].name, QStringLiteral("БЕЛОВА"));
        QCOMPARE(sheet[2].count, QStringLiteral("15"));
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.cleared_results WHERE lesson = 'БИО-7'")),
                 QStringLiteral("1"));
        QCOMPARE(t->bringBack(QStringLiteral("БИО-7")), 0);
    }

    void setupRunTwiceChangesNothing()
    {
        const QString before = owner(QStringLiteral("SELECT count(*) FROM kvizor.lessons"));
        const ThrowAwayServer::Run again = server_->setup();
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QVERIFY2(again.output.contains(QStringLiteral("менять нечего")), qPrintable(again.output));
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.schema_version")),
                 QString::number(ServerStore::KnownSchemaVersion()));
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.lessons")), before);
    }

    void newerSchemaRefused()
    {
        const QString known = QString::number(ServerStore::KnownSchemaVersion());
        owner(QStringLiteral("INSERT INTO kvizor.schema_version (version) VALUES (99)"));
        try {
            seat()->questionFileOf(QStringLiteral("физ-101"));
            QFAIL("a newer schema was used");
        } catch (const QnError &e) {
            QVERIFY2(e.message().contains(QStringLiteral(" 99 ")) && e.message().contains(known),
                     qPrintable(e.message()));
        }
        const ThrowAwayServer::Run setup = server_->setup();
        owner(QStringLiteral("DELETE FROM kvizor.schema_version WHERE version = 99"));
        QCOMPARE(setup.exitCode, 1);
        QVERIFY2(setup.output.contains(QStringLiteral(" 99 ")) && setup.output.contains(known),
                 qPrintable(setup.output));
        QCOMPARE(seat()->questionFileOf(QStringLiteral("физ-101")), QStringLiteral("другой.faq"));
    }

    void unreachableServer()
    {
        QTemporaryDir nowhere;
        ServerStore s(QStringLiteral("host=%1 dbname=kvizor user=kvizor_seat password=secret").arg(nowhere.path()),
                      home_.filePath(QStringLiteral("nowhere.queue")));
        QVERIFY(!s.where().contains(QStringLiteral("secret")));
        try {
            s.hasPlayed(QStringLiteral("физ-101"), QStringLiteral("Петров"));
            QFAIL("no server answered");
        } catch (const QnError &e) {
            QVERIFY2(e.message().contains(s.where()) && e.message().contains(QStringLiteral(".s.PGSQL")),
                     qPrintable(e.message())); // libpq's reason names the socket it tried
            QVERIFY(!e.message().contains(QStringLiteral("secret")));
        }
        QCOMPARE(s.recordResult(QStringLiteral("физ-101"), QStringLiteral("Петров"), 5, Grade(5)),
                 RecordOutcome::Queued);
        QCOMPARE(s.queuedCount(), 1);
        QCOMPARE(Mode(s.queueFile()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    // A result recorded while the server is away is kept on the seat and arrives once.
    void queueSentWhenTheServerIsBack()
    {
        teacher()->saveLesson(QStringLiteral("гео-3"), Lesson());
        auto s = recorder(QStringLiteral("queued"));
        QCOMPARE(s->recordResult(QStringLiteral("гео-3"), QStringLiteral("Первый"), 1, Grade(1)),
                 RecordOutcome::Stored);
        server_->stop();
        const RecordOutcome away = s->recordResult(QStringLiteral("гео-3"), QStringLiteral("Второй"), 10, Grade(10));
        const RecordOutcome still = s->recordResult(QStringLiteral("гео-3"), QStringLiteral("Третий"), 12, Grade(12));
        QVERIFY_THROWS_EXCEPTION(QnError, s->hasPlayed(QStringLiteral("гео-3"), QStringLiteral("Второй")));
        server_->start();
        QCOMPARE(away, RecordOutcome::Queued);
        QCOMPARE(still, RecordOutcome::Queued);
        QCOMPARE(s->queuedCount(), 2);

        // The next result sends the queue first, in order.
        QCOMPARE(s->recordResult(QStringLiteral("гео-3"), QStringLiteral("Четвёртый"), 0, Grade(0)),
                 RecordOutcome::Stored);
        QCOMPARE(s->queuedCount(), 0);
        QCOMPARE(owner(QStringLiteral("SELECT string_agg(name, ',' ORDER BY id) FROM kvizor.results "
                                      "WHERE lesson = 'ГЕО-3'")),
                 QStringLiteral("Первый,Второй,Третий,Четвёртый"));

        // What a run of the game left queued, the next run sends at its first command.
        ResultQueue(home_.filePath(QStringLiteral("restart.queue")))
            .append({QStringLiteral("гео-3"), QStringLiteral("Шестой"), 5, Grade(5),
                     QStringLiteral("seat"), QDateTime::currentDateTimeUtc()});
        auto restarted = recorder(QStringLiteral("restart"));
        QVERIFY(restarted->hasPlayed(QStringLiteral("гео-3"), QStringLiteral("шестой")));
        QCOMPARE(restarted->queuedCount(), 0);

        // A result whose answer was lost on the way is sent again: harmless, it stays one.
        ResultQueue(s->queueFile()).append({QStringLiteral("гео-3"), QStringLiteral("Второй"), 10,
                                            Grade(10), QStringLiteral("seat"), QDateTime::currentDateTimeUtc()});
        QCOMPARE(s->sendQueued(), 0);
        QCOMPARE(owner(QStringLiteral("SELECT count(*) FROM kvizor.results WHERE lesson = 'ГЕО-3'")),
                 QStringLiteral("5"));

        // One the server refuses leaves the queue for a file beside it; nothing is lost.
        ResultQueue(s->queueFile()).append({QStringLiteral("гео-3"), QStringLiteral("Пятый"), 99,
                                            Grade(15), QStringLiteral("seat"), QDateTime::currentDateTimeUtc()});
        QCOMPARE(s->sendQueued(), 0);
        QCOMPARE(ResultQueue(s->queueFile() + QStringLiteral(".refused")).entries().size(), 1);

        // A seat of the previous version left results queued: the seats may no longer record
        // them, so they are refused and kept beside the queue for the teacher, not lost.
        ResultQueue(home_.filePath(QStringLiteral("old-seat.queue")))
            .append({QStringLiteral("гео-3"), QStringLiteral("Седьмой"), 15, Grade(15),
                     QStringLiteral("seat"), QDateTime::currentDateTimeUtc()});
        auto oldSeat = seat(QStringLiteral("old-seat"));
        QVERIFY(!oldSeat->hasPlayed(QStringLiteral("гео-3"), QStringLiteral("седьмой")));
        QCOMPARE(oldSeat->queuedCount(), 0);
        QCOMPARE(ResultQueue(oldSeat->queueFile() + QStringLiteral(".refused")).entries().size(), 1);
    }

    // A run's first command being a result: what the run before left queued goes first, once,
    // and the new result after it (sending the queue must not wait on the queue's own lock).
    void firstResultOfARunSendsTheQueueFirst()
    {
        teacher()->saveLesson(QStringLiteral("гео-4"), Lesson());
        ResultQueue(home_.filePath(QStringLiteral("first-result.queue")))
            .append({QStringLiteral("гео-4"), QStringLiteral("Прежний"), 5, Grade(5),
                     QStringLiteral("seat"), QDateTime::currentDateTimeUtc()});
        auto s = recorder(QStringLiteral("first-result"));
        QCOMPARE(s->recordResult(QStringLiteral("гео-4"), QStringLiteral("Новый"), 3, Grade(3)),
                 RecordOutcome::Stored);
        QCOMPARE(s->queuedCount(), 0);
        QCOMPARE(owner(QStringLiteral("SELECT string_agg(name, ',' ORDER BY id) FROM kvizor.results "
                                      "WHERE lesson = 'ГЕО-4'")),
                 QStringLiteral("Прежний,Новый"));
    }

    // The promises every kind of store keeps, each on an emptied server through a teacher's
    // login (a teacher may also record, as a seat does).
    void serverKeepsEveryPromise_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : StoreCaseNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void serverKeepsEveryPromise()
    {
        QFETCH(QString, name);
        owner(QStringLiteral("TRUNCATE kvizor.lessons, kvizor.layouts, kvizor.settings, kvizor.bases, "
                             "kvizor.documents, kvizor.document_files, kvizor.results, "
                             "kvizor.cleared_results, kvizor.answers, kvizor.cleared_answers CASCADE"));
        int opened = 0;
        RunStoreCase(name, [&] {
            return store(server_->teacherConnection(QStringLiteral("ivanova")),
                         QStringLiteral("case-%1").arg(++opened));
        });
    }
};

QTEST_GUILESS_MAIN(ServerStoreTest)
#include "tst_serverstore.moc"
