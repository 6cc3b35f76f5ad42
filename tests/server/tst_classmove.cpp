// A data folder moved to the server and written back: the same lessons, the same bases byte for
// byte, the same results; run twice, nothing twice; what cannot move named with file and line.

#include "answerlog.h"
#include "classmove.h"
#include "cp1251.h"
#include "inifile.h"
#include "questionfile.h"
#include "registry.h"
#include "results.h"
#include "servergame.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// An unreadable or missing file gives an empty array, which then fails a byte comparison instead
// of throwing.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two question rows, where only the first carries the explanation document. This lets one base
// refer to a document and another refer to none.
QVector<QuestionRow> Rows(const QString &explanation)
{
    return {{1, QStringLiteral("Сколько?"), QStringLiteral("два"), QStringLiteral("три"),
             QStringLiteral("четыре"), QStringLiteral("пять"), explanation},
            {2, QStringLiteral("Где?"), QStringLiteral("тут"), QStringLiteral("там"),
             QStringLiteral("нигде"), QStringLiteral("везде"), QString()}};
}

// The line of the file that holds `text`, from 1.
int LineOf(const QString &path, const QString &text)
{
    // Splitting on '\n' leaves any '\r' at the end of a line, which contains() does not mind.
    const QList<QByteArray> lines = ReadAll(path).split('\n');
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(ToCp1251(text)))
            return i + 1;
    // Returns 0 when the text is not found, which makes the line-prefix checks fail visibly.
    return 0;
}

} // namespace

// All slots share one server and one work folder, so the folder names, logins and caches differ
// between tests.
class ClassMoveTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;
    QTemporaryDir work_;

private slots:
    // A failed server build is reported through QFAIL with the tool's output, rather than as an
    // uncaught exception.
    void initTestCase()
    {
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("sidorova"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
    }

    // The registry, results, lessons and bases are moved to the server and then back into a fresh
    // folder. Each direction is run twice to show that nothing is doubled.
    void folderToServerAndBack()
    {
        // Data folders end with a separator, as the programs pass them.
        const QString folder = work_.filePath(QStringLiteral("класс/"));
        const QString elsewhere = work_.filePath(QStringLiteral("учитель"));
        QDir().mkpath(folder);
        QDir().mkpath(elsewhere);
        // The physics base refers to an explanation document in the folder, while the chemistry
        // base lives outside the folder under an absolute path.
        const QByteArray physics = QuestionFileBytes(Rows(QStringLiteral("закон.txt")));
        const QByteArray chemistry = QuestionFileBytes(Rows(QString()));
        {
            QFile f(folder + QStringLiteral("физика.faq"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(physics);
            QFile g(elsewhere + QStringLiteral("/химия.faq"));
            QVERIFY(g.open(QIODevice::WriteOnly));
            g.write(chemistry);
            QFile d(folder + QStringLiteral("закон.txt"));
            QVERIFY(d.open(QIODevice::WriteOnly));
            d.write("пояснение");
        }
        const Lesson physicsLesson{QStringLiteral("ФИЗИКИ"), QStringLiteral("1"), QStringLiteral("101"),
                                   QStringLiteral("МЕХАНИКА"), QStringLiteral("Законы"), QStringLiteral("физика.faq")};
        const Lesson chemistryLesson{QStringLiteral("ХИМИИ"), QStringLiteral("2"), QStringLiteral("201"),
                                     QStringLiteral("ХИМИЯ"), QStringLiteral("Соли"), elsewhere + QStringLiteral("/химия.faq")};
        SaveLesson(QStringLiteral("ФИЗ-1"), physicsLesson, folder);
        SaveLesson(QStringLiteral("ХИМ-2"), chemistryLesson, folder);
        // This lesson names a base that does not exist, so it should be the registry entry left
        // behind.
        SaveLesson(QStringLiteral("БЕЗ-ВОПРОСОВ"), {QStringLiteral("Ф"), {}, {}, {}, {}, QStringLiteral("нет.faq")}, folder);
        IniWriteText(RegistryPath(folder), QStringLiteral("1024x768"), QStringLiteral("Ответ"), QStringLiteral("14"));
        IniWriteText(RegistryPath(folder), QStringLiteral("настройки"), QStringLiteral("Ведущий"), QStringLiteral("я.jpg"));
        WriteResult(QStringLiteral("ФИЗ-1"), QStringLiteral("Петров П.П."), 11, QStringLiteral("Хорошо"), folder);
        // The name holds an apostrophe, a semicolon and double quotes, so the record must survive
        // quoting on both the server and the INI side.
        WriteResult(QStringLiteral("ФИЗ-1"), QStringLiteral("О'Нил; \"Дж\""), 15, QStringLiteral("Отлично"), folder);
        WriteResult(QStringLiteral("ХИМ-2"), QStringLiteral("Иванова"), 3, QStringLiteral("Неудовлетворительно"), folder);
        // An extra key in a lesson's section that no result can be read from; it becomes the
        // unreadable record.
        IniWriteText(ResultsPath(folder), QStringLiteral("ФИЗ-1"), QStringLiteral("BAD"), QStringLiteral("испорчено"));
        // Results for a lesson that was never registered with SaveLesson.
        WriteResult(QStringLiteral("ИСТ-9"), QStringLiteral("Орлов"), 5, QStringLiteral("Удовлетворительно"), folder);

        ServerStore teacher(server_->teacherConnection(QStringLiteral("sidorova")),
                            work_.filePath(QStringLiteral("q")), work_.filePath(QStringLiteral("cache")));
        const MoveReport first = MoveFolderToServer(folder, folder, teacher);
        // Not moved: the missing base, the unreadable record, the result of an unregistered lesson.
        QCOMPARE(first.notMoved.size(), 3);
        const QString registry = QDir::toNativeSeparators(RegistryPath(folder));
        const QString results = QDir::toNativeSeparators(ResultsPath(folder));
        // Each entry that was not moved begins "path:line:" with native separators. The registry
        // entry points at the section header of the missing-base lesson.
        QVERIFY2(first.notMoved[0].startsWith(registry + QStringLiteral(":%1:").arg(LineOf(RegistryPath(folder), QStringLiteral("[БЕЗ-ВОПРОСОВ]")))),
                 qPrintable(first.notMoved.join('\n')));
        QVERIFY2(first.notMoved[1].startsWith(results + QStringLiteral(":%1:").arg(LineOf(ResultsPath(folder), QStringLiteral("BAD=")))),
                 qPrintable(first.notMoved.join('\n')));
        // The +1 points past the [ИСТ-9] header to the record line under it, which is where the
        // report is expected to point.
        QVERIFY2(first.notMoved[2].startsWith(results + QStringLiteral(":%1:").arg(LineOf(ResultsPath(folder), QStringLiteral("[ИСТ-9]")) + 1)),
                 qPrintable(first.notMoved.join('\n')));
        QCOMPARE(teacher.lessonResults(QStringLiteral("ФИЗ-1")).size(), 2);
        // The codes are expected in sorted order, and this includes the lesson whose base was not
        // moved.
        QCOMPARE(teacher.lessonCodes(), (QStringList{QStringLiteral("БЕЗ-ВОПРОСОВ"), QStringLiteral("ФИЗ-1"), QStringLiteral("ХИМ-2")}));
        QVERIFY(!teacher.localDocument(QStringLiteral("закон.txt")).isEmpty());
        // Each base came with its question rows, from which the server draws the games.
        QCOMPARE(server_->psql(server_->ownerConnection(),
                               QStringLiteral("SELECT count(*) FROM kvizor.questions WHERE base = 'физика.faq'")),
                 QStringLiteral("2"));

        // A repeat move counts 3 items as already there, and the table counts below show that no
        // row was added.
        const MoveReport second = MoveFolderToServer(folder, folder, teacher);
        QCOMPARE(second.alreadyThere, 3);
        QCOMPARE(server_->psql(server_->ownerConnection(), QStringLiteral("SELECT count(*) FROM kvizor.results")),
                 QStringLiteral("3"));
        QCOMPARE(server_->psql(server_->ownerConnection(), QStringLiteral("SELECT count(*) FROM kvizor.lessons")),
                 QStringLiteral("3"));

        const QString back = work_.filePath(QStringLiteral("обратно/"));
        QDir().mkpath(back);
        // Moves everything back into an empty folder. The only item left behind is нет.faq, which
        // the server never received.
        const MoveReport out = MoveServerToFolder(teacher, back);
        QCOMPARE(out.notMoved.size(), 1); // the base the server never had
        QCOMPARE(ReadAll(back + QStringLiteral("физика.faq")), physics);
        QCOMPARE(ReadAll(back + QStringLiteral("химия.faq")), chemistry);
        // The lesson is looked up in lower case, and the test expects this to find ФИЗ-1.
        const Lesson physicsBack = LoadLesson(QStringLiteral("физ-1"), Lesson(), back);
        QCOMPARE(physicsBack.topic, physicsLesson.topic);
        QCOMPARE(physicsBack.questionFile, physicsLesson.questionFile);
        // The chemistry base comes back under its bare name, not the outside path it was
        // registered with.
        QCOMPARE(LoadLesson(QStringLiteral("ХИМ-2"), Lesson(), back).questionFile, QStringLiteral("химия.faq"));
        for (const QString &lesson : {QStringLiteral("ФИЗ-1"), QStringLiteral("ХИМ-2")}) {
            const QVector<ResultRecord> before = ReadLessonResults(lesson, folder);
            const QVector<ResultRecord> after = ReadLessonResults(lesson, back);
            QStringList a, b;
            // The unreadable record has an empty count and is not expected back, so it is left out
            // of the comparison.
            for (const ResultRecord &r : before)
                if (r.count != QString()) // the unreadable record stays behind
                    a << r.name + '|' + r.count + '|' + r.grade;
            for (const ResultRecord &r : after)
                b << r.name + '|' + r.count + '|' + r.grade;
            QCOMPARE(b, a);
        }
        // A second move back must leave the results file unchanged, byte for byte.
        const QByteArray registerBytes = ReadAll(ResultsPath(back));
        const MoveReport again = MoveServerToFolder(teacher, back);
        QCOMPARE(again.alreadyThere, 3);
        QCOMPARE(ReadAll(ResultsPath(back)), registerBytes);
    }

    // The answer log goes over and back: every readable answer once, also when two are equal
    // (a student who met the same question again); what cannot go is named with its line.
    void answersMovedAndBack()
    {
        const QString folder = work_.filePath(QStringLiteral("ответы/"));
        QDir().mkpath(folder);
        SaveLesson(QStringLiteral("ЛОГ-1"), {QStringLiteral("Ф"), {}, {}, {}, {}, QString()}, folder);
        const AnswerRecord first{QStringLiteral("ЛОГ-1"), RegisterKey(QStringLiteral("Петров")),
                                 QStringLiteral("лог.faq"), QuestionDigest(QStringLiteral("Сколько?"), QStringLiteral("два")),
                                 1, AnswerChoice::Right, NoLifeline, 5};
        AnswerRecord second = first;
        second.level = 2;
        second.choice = AnswerChoice::Third;
        second.lifelines = FiftyFifty | PhoneAFriend;
        AnswerRecord unregistered = first;
        unregistered.lesson = QStringLiteral("НЕТ-1");
        // The first answer is appended twice on purpose: equal records must both move, and a rerun
        // must not add a third copy.
        for (const AnswerRecord &a : {first, second, first, unregistered})
            AppendAnswer(a, folder);
        {
            QFile log(AnswerLogPath(folder));
            QVERIFY(log.open(QIODevice::Append));
            log.write("испорчено\r\n");
        }

        ServerStore teacher(server_->teacherConnection(QStringLiteral("sidorova")),
                            work_.filePath(QStringLiteral("aq")), work_.filePath(QStringLiteral("acache")));
        const MoveReport there = MoveFolderToServer(folder, folder, teacher);
        const QString log = QDir::toNativeSeparators(AnswerLogPath(folder));
        QCOMPARE(there.notMoved.size(), 2);
        QVERIFY2(there.notMoved[0].startsWith(log + QStringLiteral(":5:")), qPrintable(there.notMoved.join('\n')));
        QVERIFY2(there.notMoved[1].startsWith(log + QStringLiteral(":4:")), qPrintable(there.notMoved.join('\n')));
        const QVector<AnswerRecord> moved{first, second, first};
        QCOMPARE(teacher.lessonAnswers(QStringLiteral("ЛОГ-1")).answers, moved);
        QCOMPARE(MoveFolderToServer(folder, folder, teacher).alreadyThere, 3);
        QCOMPARE(teacher.lessonAnswers(QStringLiteral("ЛОГ-1")).answers, moved);

        const QString back = work_.filePath(QStringLiteral("ответы-обратно/"));
        QDir().mkpath(back);
        // The folder already holds `second`, so moving back adds only the two copies of `first`
        // after it.
        AppendAnswer(second, back); // one the folder has already
        MoveServerToFolder(teacher, back);
        QCOMPARE(ReadAnswerLog(QStringLiteral("ЛОГ-1"), back).answers,
                 (QVector<AnswerRecord>{second, first, first}));
        const QByteArray bytes = ReadAll(AnswerLogPath(back));
        // Moving back again leaves the log file's bytes unchanged.
        MoveServerToFolder(teacher, back);
        QCOMPARE(ReadAll(AnswerLogPath(back)), bytes);
    }

    // Games played on the server go to the folder as what a folder keeps: a finished game as its
    // result and its answers; a game not finished is named and stays on the server.
    void gamesMovedBack()
    {
        // Fifteen levels whose first answer is marked with "!", so the lesson can be played to any
        // level.
        QVector<QuestionRow> rows;
        for (int level = 1; level <= 15; ++level)
            rows.append({level, QStringLiteral("Вопрос %1").arg(level), QStringLiteral("!да"),
                         QStringLiteral("нет"), QStringLiteral("нет и нет"), QStringLiteral("никогда"),
                         QString()});
        ServerStore teacher(server_->teacherConnection(QStringLiteral("sidorova")),
                            work_.filePath(QStringLiteral("gq")), work_.filePath(QStringLiteral("gcache")));
        // The base and the lesson are set up directly on the server, with no folder move.
        teacher.storeBase(QStringLiteral("игры.faq"), QuestionFileBytes(rows), work_.path());
        teacher.saveLesson(QStringLiteral("ИГРЫ-1"), {QStringLiteral("Ф"), {}, {}, {}, {}, QStringLiteral("игры.faq")});
        ServerStore seat(server_->seatConnection(), work_.filePath(QStringLiteral("sq")),
                         work_.filePath(QStringLiteral("scache")));
        // Searches the answers as given for the "!" mark and returns its position from 1 to 4, or
        // 0 if none is marked.
        const auto rightOf = [](const JudgedQuestion &q) {
            for (int k = 0; k < 4; ++k)
                if (q.answers.at(k).startsWith(QLatin1Char('!')))
                    return k + 1;
            return 0;
        };
        // Answers levels 1 and 2 correctly and stops at level 3, so the result should be a count
        // of 2.
        ServerGame finished(seat);
        finished.openLesson(QStringLiteral("ИГРЫ-1"));
        const JudgedQuestion first = finished.start(QStringLiteral("Кончил")).question;
        const JudgedQuestion second = *finished.answer(1, rightOf(first), 0).next;
        finished.answer(2, rightOf(second), 0);
        finished.stop(3, 0);
        // Answers only level 1 and then leaves, so the game stays unfinished on the server.
        ServerGame unfinished(seat);
        unfinished.openLesson(QStringLiteral("ИГРЫ-1"));
        unfinished.answer(1, rightOf(unfinished.start(QStringLiteral("Бросил")).question), 0);
        unfinished.leave();

        const QString back = work_.filePath(QStringLiteral("игры-обратно/"));
        QDir().mkpath(back);
        const MoveReport out = MoveServerToFolder(teacher, back);
        const QVector<ResultRecord> results = ReadLessonResults(QStringLiteral("ИГРЫ-1"), back);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].name + QLatin1Char('|') + results[0].count + QLatin1Char('|') + results[0].grade,
                 QStringLiteral("КОНЧИЛ|2|Неудовлетворительно"));
        QStringList choices;
        for (const AnswerRecord &a : ReadAnswerLog(QStringLiteral("ИГРЫ-1"), back).answers)
            if (a.studentKey == RegisterKey(QStringLiteral("Кончил")))
                choices << QString::number(a.level) + QLatin1Char("ABCDS"[int(a.choice)]);
        QCOMPARE(choices.join(QLatin1Char(',')), QStringLiteral("1A,2A,3S"));
        const QStringList named = out.notMoved.filter(QStringLiteral("Бросил"));
        QCOMPARE(named.size(), 1);
        // The report on the unfinished game is expected to name "вопрос 2", the question after the
        // last answered level.
        QVERIFY2(named[0].contains(QStringLiteral("вопрос 2")), qPrintable(named[0]));
    }
};

// Starts a Qt application without a GUI to run the slots.
QTEST_GUILESS_MAIN(ClassMoveTest)
#include "tst_classmove.moc"
