// A class plays a lesson in the game, the teacher reads its answers on the grade sheet, has the
// base's levels proposed from them, applies and saves them, and the next game draws each level's
// questions from the levels saved.
// Before the grade sheet's header: its row function SheetRow would hide the bank formats' struct.
#include "questionbase.h"

#include "editorwindowfixture.h"
#include "gamefixture.h"
#include "gradesheetpage.h"
#include "itemstatstable.h"
#include "levelproposaldialog.h"
#include "questionfile.h"

#include <QApplication>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <random>

namespace {

const QString LessonCode = QStringLiteral("ГЕО-5");

// The level QuestionRows gives "Вопрос L-i": L.
int BaseLevel(const QString &question)
{
    return question.section(QLatin1Char(' '), 1).section(QLatin1Char('-'), 0, 0).toInt();
}

// How hard a question really is, in the ladder's steps: its level, but for two questions the
// teacher set far too low.
double TrueDifficulty(const QString &question)
{
    if (question == QStringLiteral("Вопрос 2-1"))
        return 11;
    if (question == QStringLiteral("Вопрос 3-2"))
        return 12;
    return BaseLevel(question);
}

struct Played
{
    int asked = 0;
    int right = 0;
};

} // namespace

class TestEditorUiClassLevels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Every answer of the class is flushed to disk as a seat flushes it: where the machine has
        // a memory file system, the data folder goes there, so that the flushes cost no disk time.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
    }
    void classPlaysTeacherRelevelsNextGameDrawsByNewLevels();
};

void TestEditorUiClassLevels::classPlaysTeacherRelevelsNextGameDrawsByNewLevels()
{
    ClearGameSettings();
    EditorWindowFixture f;
    const QVector<QuestionRow> rows = QuestionRows(3); // 15 levels x 3 questions
    const QString baseFile = f.programFolder + QStringLiteral("base.faq");
    WriteQuestionFile(baseFile, rows);
    f.store.saveLesson(LessonCode, {QStringLiteral("ЕГФ"), QStringLiteral("2"), QStringLiteral("201"),
                                QStringLiteral("География"), QStringLiteral("Материки"), baseFile});

    RecordingDisplay display;
    GameEngine engine(display, f.store, f.programFolder, std::mt19937(7));
    const auto start = [&](const QString &name) {
        display.promptAnswers = {QStringLiteral("гео-5"), name};
        engine.newGame();
        return engine.state().level == 1 && engine.questionShown();
    };
    // Clicks `button`, once more when the host turns the click away.
    const auto click = [&](const auto &button) {
        const int level = engine.state().level;
        engine.answer(button());
        if (engine.state().level == level && engine.questionShown())
            engine.answer(button());
    };
    const auto rightButton = [&] { return engine.folderJudge()->rightButton(); };
    const auto wrongButton = [&] { return engine.folderJudge()->rightButton() % 4 + 1; };

    // The class: abilities spread over the ladder; a student answers a question right with the
    // logistic chance of ability over true difficulty, and a wrong answer ends the game.
    constexpr int Students = 100;
    std::mt19937 chance(2026);
    std::uniform_real_distribution<double> uniform(0, 1);
    QMap<QString, Played> played;
    for (int s = 0; s < Students; ++s) {
        QVERIFY2(start(QStringLiteral("Ученик %1").arg(s)), qPrintable(display.calls.join('\n')));
        const double ability = 3 + 10.0 * s / Students;
        while (engine.questionShown() && engine.state().level >= 1 && engine.state().level <= 15) {
            const QString question = engine.state().question;
            const bool right = uniform(chance) < 1 / (1 + std::exp(TrueDifficulty(question) - ability));
            ++played[question].asked;
            if (right) {
                ++played[question].right;
                click(rightButton);
            } else {
                click(wrongButton);
                break;
            }
        }
    }
    QVERIFY(played.value(QStringLiteral("Вопрос 2-1")).asked >= 30);
    QVERIFY(played.value(QStringLiteral("Вопрос 3-2")).asked >= 20);

    // The grade sheet's "Вопросы занятия": each question asked as often as it was, right as often.
    auto *page = f.find<GradeSheetPage>(QStringLiteral("gradeSheetPage"));
    page->promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return LessonCode;
    };
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("buildSheetButton")), Qt::LeftButton);
    QCOMPARE(f.window->errors(), QStringList());
    const QAbstractItemModel *stats = page->statsView()->model();
    QCOMPARE(stats->rowCount(), played.size());
    for (int r = 0; r < stats->rowCount(); ++r) {
        const QString question = stats->index(r, int(StatColumn::Question)).data().toString();
        QVERIFY2(played.contains(question), qPrintable(question));
        const Played p = played.value(question);
        QCOMPARE(stats->index(r, int(StatColumn::Level)).data().toInt(), BaseLevel(question));
        QCOMPARE(stats->index(r, int(StatColumn::Asked)).data().toInt(), p.asked);
        // Shown in per cent with one decimal, in the Russian way.
        QCOMPARE(stats->index(r, int(StatColumn::ShareRight)).data().toString(),
                 QString::number(std::round(1000.0 * p.right / p.asked) / 10)
                     .replace(QLatin1Char('.'), QLatin1Char(',')));
    }

    // The proposal for the base opened in the editor lifts the two questions set too low.
    f.window->script.files << baseFile;
    f.click(QStringLiteral("openButton"));
    QMap<QString, int> proposed;
    QVERIFY(RunLevelProposal(f, LessonCode, [&proposed](LevelProposalDialog &d) {
        QTableWidget *table = d.table();
        for (int r = 0; r < table->rowCount(); ++r)
            proposed[table->item(r, LevelProposalDialog::QuestionColumn)->text()] =
                table->item(r, LevelProposalDialog::NewLevelColumn)->data(Qt::UserRole).toInt();
        QVERIFY(d.applyButton()->isEnabled());
        QTest::mouseClick(d.applyButton(), Qt::LeftButton);
    }));
    QCOMPARE(f.window->errors(), QStringList());
    QCOMPARE(proposed.size(), rows.size());
    QVERIFY2(proposed.value(QStringLiteral("Вопрос 2-1")) >= 7, qPrintable(QString::number(proposed.value(QStringLiteral("Вопрос 2-1")))));
    QVERIFY2(proposed.value(QStringLiteral("Вопрос 3-2")) >= 7, qPrintable(QString::number(proposed.value(QStringLiteral("Вопрос 3-2")))));
    QuestionBase &base = f.window->base();
    QCOMPARE(LevelsByQuestion(base.table().rows()), proposed);

    // Saved, the base read back holds the new levels.
    QApplication::setActiveWindow(f.window);
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    QTest::keySequence(f.window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(!base.baseChanged());
    QCOMPARE(LevelsByQuestion(ReadBack(baseFile)), proposed);

    // The next games of the lesson ask each level's questions from the new levels: three students
    // who answer everything are asked every question of the base, each at its new level.
    QMap<QString, int> askedAt;
    for (int s = 0; s < 3; ++s) {
        QVERIFY(start(QStringLiteral("Отличник %1").arg(s)));
        int asked = 0;
        while (engine.questionShown() && engine.state().level >= 1 && engine.state().level <= 15) {
            askedAt[engine.state().question] = engine.state().level;
            ++asked;
            click(rightButton);
        }
        QCOMPARE(asked, 15);
    }
    QCOMPARE(askedAt, proposed);
    QVERIFY2(f.window->script.allScripted(), qPrintable(f.window->script.calls.join('\n')));
}

QTEST_MAIN(TestEditorUiClassLevels)
#include "test_editorui_classlevels.moc"
