// A question base saved in the editor with a school's server chosen: the server's copy follows
// the saved file, and a server that does not answer costs the teacher nothing saved.

#include "questionbase.h"
#include "questionfile.h"
#include "recordingeditordisplay.h"
#include "serverstore.h"
#include "testsupport.h"
#include "throwawayserver.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

void WriteSpiderBase(const QString &path)
{
    WriteQuestionFile(path, {QuestionRow{1, QStringLiteral("Сколько ног у паука?"),
                                         QStringLiteral("8"), QStringLiteral("6"),
                                         QStringLiteral("4"), QStringLiteral("10"), QString()}});
}

QString FirstQuestion(const QByteArray &bytes)
{
    QVector<QuestionRow> rows;
    ReadQuestionRows(SplitFileLines(bytes), rows);
    return rows.isEmpty() ? QString() : rows.first().QQ;
}

// The first record's question changed on the page, then the base saved.
bool Correct(QuestionBase &base, const QString &question)
{
    base.table().first();
    base.table().setText(WorkTable::QQ, question);
    base.table().post();
    return base.save() == Outcome::Done;
}

} // namespace

class ServerBaseSaveTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;

private slots:
    void initTestCase()
    {
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("petrova"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
    }

    // A base corrected on "Вопросы" and saved goes up under the name the server holds it by; with
    // the server stopped the local file is saved all the same, the teacher is told, the server
    // keeps the old base, and saving again once it answers sends the correction.
    void savedBaseReachesTheServer()
    {
        QTemporaryDir folder, tables, teacherPlace;
        const QString data = folder.path() + QLatin1Char('/');
        const QString bio = data + QStringLiteral("bio.faq");
        WriteSpiderBase(bio);
        ServerStore teacher(server_->teacherConnection(QStringLiteral("petrova")),
                            teacherPlace.filePath("queue"), teacherPlace.filePath("cache"));
        // Held under the bare name, as a folder moved to the server names it.
        teacher.storeBase(QStringLiteral("bio.faq"), ReadBytes(bio), data);
        int reads = 0;
        const auto onServer = [&] { // read as another teacher would, from a fresh cache
            QTemporaryDir otherPlace;
            ServerStore other(server_->teacherConnection(QStringLiteral("petrova")),
                              otherPlace.filePath("queue"),
                              otherPlace.filePath(QStringLiteral("cache%1").arg(++reads)));
            return ReadBytes(other.localBase(QStringLiteral("bio.faq")));
        };

        RecordingEditorDisplay display;
        QuestionBase base(display, data, tables.path() + QLatin1Char('/'));
        base.setStore(&teacher);
        QCOMPARE(base.openFile(bio), Outcome::Done);
        QVERIFY(Correct(base, QStringLiteral("Сколько ног у паука? (взрослого)")));
        QVERIFY2(display.only({QStringLiteral("error")}).isEmpty(), qPrintable(display.calls.join('\n')));
        const QByteArray corrected = ReadBytes(bio);
        QCOMPARE(FirstQuestion(corrected), QStringLiteral("Сколько ног у паука? (взрослого)"));
        QCOMPARE(onServer(), corrected);
        // The server's question rows, from which it draws the games, changed with the bytes.
        QCOMPARE(server_->psql(server_->ownerConnection(),
                               QStringLiteral("SELECT count(*) FROM kvizor.questions WHERE base = "
                                              "'bio.faq' AND question = 'Сколько ног у паука? (взрослого)'")),
                 QStringLiteral("1"));

        // A base no lesson plays stays on this computer.
        const QString draft = data + QStringLiteral("draft.faq");
        const QStringList held = teacher.bases();
        display.files << draft;
        QCOMPARE(base.saveAs(), Outcome::Done);
        QVERIFY(QFile::exists(draft));
        QCOMPARE(teacher.bases(), held);

        // The server stopped: the file saved, the teacher told why and what to do.
        QCOMPARE(base.openFile(bio), Outcome::Done);
        server_->stop();
        const bool saved = Correct(base, QStringLiteral("Сколько ног у паука-сенокосца?"));
        const QStringList told = display.only({QStringLiteral("error")});
        server_->start();
        QVERIFY(saved);
        QVERIFY(!base.baseChanged());
        QCOMPARE(FirstQuestion(ReadBytes(bio)), QStringLiteral("Сколько ног у паука-сенокосца?"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("error Файл вопросов %1 сохранён, но на сервер %2 не отправлен.\r")
                                        .arg(bio, teacher.where()))
                     && told[0].contains(QStringLiteral("Нет связи с сервером"))
                     && told[0].contains(QStringLiteral("На сервере остался прежний вопросник"))
                     && told[0].contains(QStringLiteral("сохраните вопросник ещё раз")),
                 qPrintable(told[0]));
        QCOMPARE(onServer(), corrected);

        // Saved again once the server answers: the correction is there.
        QCOMPARE(base.save(), Outcome::Done);
        QCOMPARE(display.only({QStringLiteral("error")}).size(), 1);
        QCOMPARE(onServer(), ReadBytes(bio));
        QCOMPARE(FirstQuestion(onServer()), QStringLiteral("Сколько ног у паука-сенокосца?"));
        QVERIFY(display.allScripted());
    }

    // A login the server does not let upload (the seats'): the file saved, the server's refusal
    // told, the server's base as it was.
    void refusedUploadLeavesTheFileSaved()
    {
        QTemporaryDir folder, tables, teacherPlace, seatPlace;
        const QString data = folder.path() + QLatin1Char('/');
        const QString base = data + QStringLiteral("zoo.faq");
        WriteSpiderBase(base);
        const QByteArray before = ReadBytes(base);
        ServerStore teacher(server_->teacherConnection(QStringLiteral("petrova")),
                            teacherPlace.filePath("queue"), teacherPlace.filePath("cache"));
        teacher.storeBase(base, before, data); // held under its full path, as a lesson names it
        ServerStore seat(server_->seatConnection(), seatPlace.filePath("queue"),
                         seatPlace.filePath("cache"));

        RecordingEditorDisplay display;
        QuestionBase questions(display, data, tables.path() + QLatin1Char('/'));
        questions.setStore(&seat);
        QCOMPARE(questions.openFile(base), Outcome::Done);
        QVERIFY(Correct(questions, QStringLiteral("Сколько лап у жука?")));
        QCOMPARE(FirstQuestion(ReadBytes(base)), QStringLiteral("Сколько лап у жука?"));
        const QStringList told = display.only({QStringLiteral("error")});
        QCOMPARE(told.size(), 1);
        // The seats' login reads no base either: the refusal comes at the list of bases.
        QVERIFY2(told[0].contains(QStringLiteral("не отправлен.\rСервер %1 не выполнил команду «список вопросников»: "
                                                 "permission denied")
                                      .arg(seat.where())),
                 qPrintable(told[0]));
        QCOMPARE(ReadBytes(teacher.localBase(base)), before);
    }
};

QTEST_MAIN(ServerBaseSaveTest)
#include "tst_serverbasesave.moc"
