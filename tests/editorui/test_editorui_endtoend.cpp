// From the teacher's lessons page through a game played in the engine to the grade sheet, and
// back: clearing the lesson lets the same student play again, the trash keeps the old result.

#include "answerlog.h"
#include "gamefixture.h"
#include "gradesheetpage.h"
#include "lessonspage.h"

#include "results.h"
#include "testsupport.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

class TestEditorUiEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void lessonSavedOnThePageIsPlayedGradedAndCleared();
};

void TestEditorUiEndToEnd::lessonSavedOnThePageIsPlayedGradedAndCleared()
{
    ClearGameSettings();
    const QDir trash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                     + QStringLiteral("/Trash/files"));
    QVERIFY(trash.mkpath(QStringLiteral(".")));
    const QStringList trashedBefore = trash.entryList(QDir::Files);

    GameFixture game;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(game.folder);
    QStringList errors;
    const auto collect = [&errors](const QString &text) { errors << text; };

    // The teacher registers the lesson.
    LessonsPage lessons(*game.store, game.folder);
    lessons.errorHook = collect;
    lessons.findChild<QLineEdit *>(QStringLiteral("lessonCodeField"))->setText(QStringLiteral("ЭКЗ-7"));
    lessons.findChild<QComboBox *>(QStringLiteral("disciplineBox"))->setEditText(QStringLiteral("ИНФОРМАТИКА"));
    lessons.findChild<QComboBox *>(QStringLiteral("topicBox"))->setEditText(QStringLiteral("Алгоритмы"));
    lessons.findChild<QLineEdit *>(QStringLiteral("questionFileField"))->setText(game.questionFile);
    QTest::mouseClick(lessons.findChild<QToolButton *>(QStringLiteral("saveLessonButton")), Qt::LeftButton);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));

    // A student plays it: five right answers, then a wrong one.
    const auto start = [&game](const QString &name) { return game.start(name, QStringLiteral("экз-7")); };
    QVERIFY(start(QStringLiteral("Петров П.П.")));
    game.reach(6);
    game.answerWrong();
    QVERIFY(!start(QStringLiteral("Петров П.П."))); // one attempt per lesson

    // The sheet shows the result.
    GradeSheetPage sheet(*game.store, game.folder);
    sheet.errorHook = collect;
    sheet.promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return QStringLiteral("экз-7");
    };
    sheet.askYesNoHook = [](const QString &) { return true; };
    QTest::mouseClick(sheet.findChild<QToolButton *>(QStringLiteral("buildSheetButton")), Qt::LeftButton);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    const QString text = sheet.view()->toPlainText();
    QVERIFY2(text.contains(QStringLiteral(" : ПЕТРОВ П.П.                  :    5    : Удовлетворительно    : ")),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("  Дисциплина: ИНФОРМАТИКА")));
    QVERIFY(text.contains(QStringLiteral("        Тема: Алгоритмы")));

    // Cleared: the student may play again; the trash still holds the old result.
    QTest::mouseClick(sheet.findChild<QToolButton *>(QStringLiteral("clearResultsButton")), Qt::LeftButton);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QVERIFY(start(QStringLiteral("Петров П.П.")));

    QStringList trashed = trash.entryList(QDir::Files);
    for (const QString &old : trashedBefore)
        trashed.removeOne(old);
    // The register's copy and the answer log's: the game's answers went with its result.
    QCOMPARE(trashed.size(), 2);
    trashed.sort();
    QVERIFY2(trashed[0].startsWith(AnswerLogFileName()) && trashed[1].startsWith(ResultsFileName()),
             qPrintable(trashed.join(QLatin1Char(' '))));
    QTemporaryDir restored;
    QVERIFY(QFile::copy(trash.filePath(trashed[1]), restored.filePath(ResultsFileName())));
    QVERIFY(QFile::copy(trash.filePath(trashed[0]), restored.filePath(AnswerLogFileName())));
    const auto old = ReadLessonResults(QStringLiteral("ЭКЗ-7"), restored.path() + QLatin1Char('/'));
    QCOMPARE(old.size(), 1);
    QCOMPARE(old[0].name, QStringLiteral("ПЕТРОВ П.П."));
    QCOMPARE(old[0].count, QStringLiteral("5"));
    const AnswerLog oldAnswers = ReadAnswerLog(QStringLiteral("ЭКЗ-7"), restored.path() + QLatin1Char('/'));
    QCOMPARE(oldAnswers.answers.size(), 6); // five right, the sixth ended the game
    QVERIFY(ReadAnswerLog(QStringLiteral("ЭКЗ-7"), game.folder).answers.isEmpty());
    QDir::setCurrent(oldCurrent);
}

QTEST_MAIN(TestEditorUiEndToEnd)
#include "test_editorui_endtoend.moc"
