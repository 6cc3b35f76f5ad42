// A class's day on a school's server, from the teacher's lessons page through a game played by
// the engine on a seat to the grade sheet, cleared and brought back.

#include "folderstore.h"
#include "gamefixture.h"
#include "gradesheetpage.h"
#include "lessons.h"
#include "lessonspage.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>
#include <stdexcept>

class ServerEndToEndTest : public QObject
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

    void lessonRegisteredPlayedGradedClearedAndBroughtBack()
    {
        ClearGameSettings();
        GameFixture game; // the question file and the cues in a data folder of the teacher's
        SetDataFolder(game.folder);
        QTemporaryDir teacherPlace, seatPlace;
        ServerStore teacher(server_->teacherConnection(QStringLiteral("petrova")),
                            teacherPlace.filePath("queue"), teacherPlace.filePath("cache"));
        ServerStore seat(server_->seatConnection(), seatPlace.filePath("queue"),
                         seatPlace.filePath("cache"));
        QStringList errors, told;
        const auto collect = [&errors](const QString &text) { errors << text; };

        // The teacher registers the lesson; its base goes up with it. The page's own files stay
        // out of the data folder.
        LessonsPage lessons(teacher, game.folder);
        lessons.errorHook = collect;
        lessons.findChild<QLineEdit *>(QStringLiteral("lessonCodeField"))->setText(QStringLiteral("ЭКЗ-7"));
        auto *faculty = lessons.findChild<QComboBox *>(QStringLiteral("facultyBox"));
        faculty->setEditText(QStringLiteral("физмат"));
        lessons.confirmFaculty();
        lessons.findChild<QComboBox *>(QStringLiteral("disciplineBox"))->setEditText(QStringLiteral("ИНФОРМАТИКА"));
        lessons.findChild<QComboBox *>(QStringLiteral("topicBox"))->setEditText(QStringLiteral("Алгоритмы"));
        lessons.findChild<QLineEdit *>(QStringLiteral("questionFileField"))->setText(game.questionFile);
        QTest::mouseClick(lessons.findChild<QToolButton *>(QStringLiteral("saveLessonButton")), Qt::LeftButton);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY(teacher.bases().contains(game.questionFile));
        const QString own = EditorFilesFolder(teacher);
        QVERIFY(!own.isEmpty() && !own.startsWith(game.folder));
        QCOMPARE(TopicQuestionFile(QStringLiteral("Алгоритмы"), own), game.questionFile);
        QCOMPARE(LoadReferenceList(own + FacultyListName()), QStringList{QStringLiteral("ФИЗМАТ")});
        for (const QString &file : {TopicMapFileName(), FacultyListName()})
            QVERIFY2(!QFile::exists(game.folder + file), qPrintable(file));

        // A student plays it on a seat from the server's copy of the base (the teacher's file
        // gone): five right answers, then a wrong one.
        QVERIFY(QFile::remove(game.questionFile));
        game.engine = std::make_unique<GameEngine>(game.display, seat, game.folder, std::mt19937(1));
        const auto start = [&game](const QString &name) {
            return game.start(name, QStringLiteral("экз-7"));
        };
        QVERIFY(start(QStringLiteral("Петров П.П.")));
        game.reach(6);
        game.answerWrong();
        QVERIFY(!start(QStringLiteral("Петров П.П."))); // one attempt per lesson

        // The teacher's sheet shows the grade.
        GradeSheetPage sheet(teacher, game.folder);
        sheet.errorHook = collect;
        sheet.informHook = [&told](const QString &text) { told << text; };
        sheet.promptHook = [](const QString &, const QString &) -> std::optional<QString> {
            return QStringLiteral("экз-7");
        };
        sheet.askYesNoHook = [](const QString &) { return true; };
        const auto click = [&sheet](const char *button) {
            QTest::mouseClick(sheet.findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
        };
        const QString petrov = QStringLiteral(" : ПЕТРОВ П.П.                  :    5    : Удовлетворительно    : ");
        click("buildSheetButton");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY2(sheet.view()->toPlainText().contains(petrov), qPrintable(sheet.view()->toPlainText()));
        QVERIFY(sheet.findChild<QToolButton *>(QStringLiteral("bringBackResultsButton"))->isVisibleTo(&sheet));

        // Cleared: the teacher is told where they are kept, the student may play again.
        click("clearResultsButton");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told[0].startsWith(QStringLiteral("Результаты занятия ЭКЗ-7 очищены. Они сохранены на сервере "))
                     && told[0].contains(teacher.where()) && !told[0].contains(QStringLiteral("Корзина")),
                 qPrintable(told[0]));
        told.clear();
        QVERIFY(teacher.lessonResults(QStringLiteral("ЭКЗ-7")).isEmpty());
        QVERIFY(!seat.hasPlayed(QStringLiteral("ЭКЗ-7"), QStringLiteral("Петров П.П.")));

        // Brought back: the sheet shows the result again, and the name has played.
        sheet.view()->clear();
        click("bringBackResultsButton");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(told, QStringList{QStringLiteral("Возвращено результатов занятия ЭКЗ-7: 1.")});
        QVERIFY2(sheet.view()->toPlainText().contains(petrov), qPrintable(sheet.view()->toPlainText()));
        QVERIFY(seat.hasPlayed(QStringLiteral("ЭКЗ-7"), QStringLiteral("Петров П.П.")));

        // Nothing more to bring back: said so, the sheet as it was.
        click("bringBackResultsButton");
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(told.size(), 2);
        QCOMPARE(told[1], QStringLiteral("У занятия ЭКЗ-7 нет очищенных результатов, которые можно вернуть."));
        QCOMPARE(teacher.lessonResults(QStringLiteral("ЭКЗ-7")).size(), 1);
    }

    // The folder keeps its copy in the trash, and its clear says where: no bring-back button.
    void folderHasNoBringBackButton()
    {
        QTemporaryDir dir;
        FolderStore folder(dir.path() + QLatin1Char('/'));
        GradeSheetPage sheet(folder, dir.path() + QLatin1Char('/'));
        QVERIFY(!sheet.findChild<QToolButton *>(QStringLiteral("bringBackResultsButton"))->isVisibleTo(&sheet));
        QVERIFY(sheet.findChild<QToolButton *>(QStringLiteral("clearResultsButton"))->isVisibleTo(&sheet));
    }
};

QTEST_MAIN(ServerEndToEndTest)
#include "tst_serverendtoend.moc"
