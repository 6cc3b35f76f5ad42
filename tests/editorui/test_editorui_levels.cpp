// "Предложить уровни" in the editor's window: a data folder with a lesson, its base and an answer
// log written as the seats write it; the grade sheet's button proposes, the teacher applies, the
// levels change as one step that undo takes back, and the saved base holds them.
// Before the grade sheet's header: its row function SheetRow would hide the bank formats' struct.
#include "questionbase.h"

#include "answerlog.h"
#include "editorwindowfixture.h"
#include "gradesheetpage.h"
#include "levelproposaldialog.h"
#include "questionfile.h"
#include "results.h"
#include "testsupport.h"
#include "undohistory.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <functional>

namespace {

const QString LessonCode = QStringLiteral("ИСТ");

// Level 1 "Трудный?" is the hardest of the four and level 2 "Лёгкий?" the easiest.
QVector<QuestionRow> Questions()
{
    return {Row(1, QStringLiteral("Трудный?")), Row(1, QStringLiteral("Средний?")),
            Row(2, QStringLiteral("Лёгкий?")), Row(2, QStringLiteral("Ниже среднего?"))};
}

// The lesson registered with base.faq, and twenty students' answers to its questions.
void WriteLessonAndAnswers(EditorWindowFixture &f, int students = 20)
{
    f.store.saveLesson(LessonCode, {QStringLiteral("Ф"), QStringLiteral("1"), QStringLiteral("101"),
                                QStringLiteral("История"), QStringLiteral("Тема"),
                                QStringLiteral("base.faq")});
    const QVector<QuestionRow> questions = Questions();
    const int rightOf20[] = {3, 11, 18, 9};
    for (int q = 0; q < questions.size(); ++q) {
        for (int s = 0; s < students; ++s) {
            AnswerRecord a;
            a.lesson = LessonCode;
            a.studentKey = RegisterKey(QStringLiteral("Ученик %1").arg(s));
            a.questionFile = QStringLiteral("base.faq");
            a.digest = QuestionDigest(questions[q].QQ, questions[q].A1);
            a.level = questions[q].level;
            a.choice = (s + q * 5) % 20 < rightOf20[q] ? AnswerChoice::Right : AnswerChoice::Third;
            a.seconds = 7;
            AppendAnswer(a, f.programFolder);
        }
    }
}

QVector<int> Levels(const QVector<QuestionRow> &rows)
{
    QVector<int> out;
    for (const QuestionRow &r : rows)
        out << r.level;
    return out;
}

} // namespace

class TestEditorUiLevels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The dialog shows each question before and after; applied, the hardest level-1 question
    // and the easiest level-2 one swap levels as one step; undo gives the old levels back and
    // redo the new ones; Ctrl+S writes them and the file read again holds them.
    void proposalAppliedTakenBackAndSaved()
    {
        EditorWindowFixture f;
        WriteLessonAndAnswers(f);
        f.openBase(Questions());
        const QString file = f.programFolder + QStringLiteral("base.faq");
        QuestionBase &base = f.window->base();
        const QMap<QString, int> before = LevelsByQuestion(base.table().rows());

        QVERIFY(RunLevelProposal(f, LessonCode, [](LevelProposalDialog &d) {
            QTableWidget *table = d.table();
            QCOMPARE(table->rowCount(), 4);
            QCOMPARE(d.minAnswersSpin()->value(), DefaultMinAnswers);
            QMap<QString, QPair<int, int>> shown;
            for (int r = 0; r < table->rowCount(); ++r) {
                shown[table->item(r, LevelProposalDialog::QuestionColumn)->text()] = {
                    table->item(r, LevelProposalDialog::LevelColumn)->data(Qt::UserRole).toInt(),
                    table->item(r, LevelProposalDialog::NewLevelColumn)
                        ->data(Qt::UserRole)
                        .toInt()};
                QCOMPARE(table->item(r, LevelProposalDialog::AnswersColumn)->data(Qt::UserRole)
                             .toInt(),
                         20);
            }
            QCOMPARE(shown.value("Трудный?"), qMakePair(1, 2));
            QCOMPARE(shown.value("Лёгкий?"), qMakePair(2, 1));
            QCOMPARE(shown.value("Средний?"), qMakePair(1, 1));
            // More answers asked of each question than anyone gave: nothing to apply.
            d.minAnswersSpin()->setValue(21);
            QVERIFY(!d.applyButton()->isEnabled());
            d.minAnswersSpin()->setValue(10);
            QVERIFY(d.applyButton()->isEnabled());
            QTest::mouseClick(d.applyButton(), Qt::LeftButton);
        }));
        QCOMPARE(f.window->errors(), QStringList());
        QMap<QString, int> after = before;
        after["Трудный?"] = 2;
        after["Лёгкий?"] = 1;
        QCOMPARE(LevelsByQuestion(base.table().rows()), after);
        QCOMPARE(Levels(base.table().rows()), (QVector<int>{1, 1, 2, 2})); // still in level order
        QVERIFY(base.baseChanged());
        QUndoStack &stack = f.window->undoHistory().stack();
        QCOMPARE(stack.count(), 1);
        QCOMPARE(stack.undoText(), QStringLiteral("Уровни по ответам класса: 2 вопроса"));
        QCOMPARE(ReadBack(file), Questions()); // saving is the teacher's choice

        f.click(QStringLiteral("undoButton"));
        QCOMPARE(LevelsByQuestion(base.table().rows()), before);
        QVERIFY(!base.baseChanged());
        f.click(QStringLiteral("redoButton"));
        QCOMPARE(LevelsByQuestion(base.table().rows()), after);

        QApplication::setActiveWindow(f.window);
        QVERIFY(QTest::qWaitForWindowActive(f.window));
        QTest::keySequence(f.window, QKeySequence(Qt::CTRL | Qt::Key_S));
        QVERIFY(!base.baseChanged());
        QCOMPARE(LevelsByQuestion(ReadBack(file)), after);
        QVERIFY2(f.window->script.allScripted(), qPrintable(f.window->script.calls.join('\n')));
    }

    // Cancel changes nothing; a lesson whose base is not the one opened is offered to be opened
    // (declined: nothing happens; accepted: the base opens and the proposal follows); a class that
    // cannot carry a fit gets its reason in the error box and no dialog.
    void cancelOtherBaseAndUnusableClass()
    {
        EditorWindowFixture f;
        WriteLessonAndAnswers(f);
        WriteBytes(f.programFolder + QStringLiteral("base.faq"), QuestionFileBytes(Questions()));
        f.openBase(ThreeRows(), QStringLiteral("other.faq"));
        const QString offer = QStringLiteral(
            "yesno Занятие ИСТ проводится по базе base.faq, а в редакторе открыта база other.faq."
            "\nОткрыть базу base.faq?");

        f.window->script.yesNo << false;
        QVERIFY(!RunLevelProposal(f, LessonCode, [](LevelProposalDialog &) {}));
        QCOMPARE(f.window->asked(), QStringList{offer});
        QCOMPARE(f.window->base().table().rows(), ThreeRows());

        f.window->script.yesNo << true;
        QVERIFY(RunLevelProposal(f, LessonCode, [](LevelProposalDialog &d) {
            QVERIFY(d.applyButton()->isEnabled());
            d.reject();
        }));
        QCOMPARE(f.window->base().savedFile(), f.programFolder + QStringLiteral("base.faq"));
        QCOMPARE(f.window->base().table().rows().size(), 4);
        QCOMPARE(f.window->undoHistory().stack().count(), 0);
        QVERIFY(!f.window->base().baseChanged());

        EditorWindowFixture single;
        WriteLessonAndAnswers(single, 1);
        single.openBase(Questions());
        QVERIFY(!RunLevelProposal(single, LessonCode, [](LevelProposalDialog &) {}));
        QCOMPARE(single.window->errors().size(), 1);
        QVERIFY2(single.window->errors().first().contains(QStringLiteral("только одного ученика")),
                 qPrintable(single.window->errors().first()));
        QCOMPARE(f.window->errors(), QStringList());
    }
};

QTEST_MAIN(TestEditorUiLevels)
#include "test_editorui_levels.moc"
