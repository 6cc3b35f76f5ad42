// Undo and redo in the editor's window: each kind of change taken back and done again, then
// saved and read back; the changed mark at the state of the last save; what is being typed when
// undo comes; the history list.
#include "bankimport.h"
#include "editorwindowfixture.h"
#include "questionbase.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUndoView>

#include <functional>

using WindowStep = std::function<void(EditorWindowFixture &)>;
Q_DECLARE_METATYPE(WindowStep)

namespace {

const QKeySequence Undo(Qt::CTRL | Qt::Key_Z);
const QKeySequence Redo(Qt::CTRL | Qt::Key_Y);

void Activate(const EditorWindowFixture &f)
{
    QApplication::setActiveWindow(f.window);
    QVERIFY(QTest::qWaitForWindowActive(f.window));
}

// A key pressed with the focus in the grid, as the teacher presses it after a change.
void Press(const EditorWindowFixture &f, const QKeySequence &key)
{
    Activate(f);
    auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
    grid->setFocus();
    QTest::keySequence(grid, key);
}

QVector<QuestionRow> Rows(const EditorWindowFixture &f)
{
    return f.window->base().table().rows();
}

} // namespace

class TestEditorUiUndo : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Each kind of change on a base opened from its file, with the second question current:
    // Ctrl+Z gives back the rows, their order and the current record as they were, and the
    // base is unchanged again; Ctrl+Y does the change again; Ctrl+S then writes it to the file
    // without asking, and the file read again holds it.
    void eachChangeIsTakenBackDoneAgainAndSaved_data()
    {
        QTest::addColumn<WindowStep>("change");
        QTest::newRow("edit")
            << WindowStep([](EditorWindowFixture &f) {
                   TypeIntoCell(f, 1, 1, QStringLiteral("Второй, исправленный?"));
                   f.click(QStringLiteral("navPost"));
               });
        QTest::newRow("level changed, the record moves")
            << WindowStep([](EditorWindowFixture &f) {
                   QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("level14")),
                                     Qt::LeftButton, {}, QPoint(5, 8));
                   f.click(QStringLiteral("navPost"));
               });
        QTest::newRow("add")
            << WindowStep([](EditorWindowFixture &f) {
                   f.click(QStringLiteral("navInsert"));
                   QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("level2")),
                                     Qt::LeftButton, {}, QPoint(5, 8));
                   TypeIntoCell(f, 3, 1, QStringLiteral("Новый?"));
                   f.click(QStringLiteral("navPost"));
               });
        QTest::newRow("delete")
            << WindowStep([](EditorWindowFixture &f) {
                   f.window->script.okCancel << true;
                   f.click(QStringLiteral("navDelete"));
               });
        QTest::newRow("import")
            << WindowStep([](EditorWindowFixture &f) {
                   const QString bank = f.programFolder + QStringLiteral("bank.xlsx");
                   WriteBytes(bank, BankExportBytes(BankFormat::Xlsx,
                                                    {Row(1, QStringLiteral("Импорт один?")),
                                                     Row(5, QStringLiteral("Импорт два?"))},
                                                    QStringLiteral("bank")));
                   f.window->script.files << bank;
                   f.click(QStringLiteral("importButton"));
                   QCOMPARE(f.window->script.reports.size(), 1);
               });
        QTest::newRow("attach")
            << WindowStep([](EditorWindowFixture &f) {
                   f.window->script.files << QStringLiteral("/класс/пояснение.htm");
                   f.click(QStringLiteral("attachButton"));
                   f.click(QStringLiteral("navPost"));
               });
    }
    void eachChangeIsTakenBackDoneAgainAndSaved()
    {
        QFETCH(WindowStep, change);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        const QString file = f.programFolder + QStringLiteral("base.faq");
        WorkTable &table = f.window->base().table();
        QVERIFY(table.moveTo(1));
        const QVector<QuestionRow> before = Rows(f);
        const QuestionRow currentBefore = table.current();

        change(f);
        const QVector<QuestionRow> after = Rows(f);
        const QuestionRow currentAfter = table.current();
        QVERIFY(after != before);
        QVERIFY(f.window->base().baseChanged());
        QCOMPARE(table.state(), WorkTable::State::Browsing);

        Press(f, Undo);
        QCOMPARE(Rows(f), before);
        QCOMPARE(table.currentRow(), 1);
        QCOMPARE(table.current(), currentBefore);
        QVERIFY(!f.window->base().baseChanged());
        Press(f, Redo);
        QCOMPARE(Rows(f), after);
        QCOMPARE(table.current(), currentAfter);
        QVERIFY(f.window->base().baseChanged());

        f.window->script.dialogs.clear();
        Press(f, QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(f.window->script.dialogs.size(), 0);
        QVERIFY(!f.window->base().baseChanged());
        QCOMPARE(ReadBack(file), after);
        f.window->base().openFile(file);
        QCOMPARE(Rows(f), after);
        QCOMPARE(f.window->errors(), QStringList());
        QVERIFY2(f.window->script.allScripted(), qPrintable(f.window->script.calls.join('\n')));
    }

    // A base never saved asks for its name at the first Ctrl+S only; taking back every change
    // since that save clears the changed mark, going past it or forward again sets it.
    void theMarkFollowsTheLastSave()
    {
        EditorWindowFixture f;
        const QString bank = f.programFolder + QStringLiteral("bank.xlsx");
        WriteBytes(bank, BankExportBytes(BankFormat::Xlsx, ThreeRows(), QStringLiteral("bank")));
        f.window->script.files << bank;
        f.click(QStringLiteral("importButton")); // a new base with the bank's questions
        QVERIFY(f.window->base().baseChanged());

        const QString saved = f.programFolder + QStringLiteral("класс.faq");
        f.window->script.files << saved;
        f.window->script.dialogs.clear();
        Press(f, QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(f.window->script.dialogs.size(), 1);
        QVERIFY(!f.window->base().baseChanged());

        f.window->script.okCancel << true;
        f.click(QStringLiteral("navDelete"));
        QVERIFY(f.window->base().baseChanged());
        Press(f, Undo); // back at the save
        QVERIFY(!f.window->base().baseChanged());
        QCOMPARE(Rows(f), ThreeRows());
        Press(f, Undo); // before the save: the import taken back
        QVERIFY(f.window->base().baseChanged());
        QCOMPARE(Rows(f), QVector<QuestionRow>());
        Press(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        QVERIFY(!f.window->base().baseChanged());
        QCOMPARE(Rows(f), ThreeRows());

        // Saved once, the base saves without a question; save as always asks.
        Press(f, Redo);
        Press(f, QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(f.window->script.dialogs.size(), 1);
        QCOMPARE(ReadBack(saved).size(), 2);
        f.window->script.files << f.programFolder + QStringLiteral("копия.faq");
        Press(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
        QCOMPARE(f.window->script.dialogs.size(), 2);
        QCOMPARE(ReadBack(f.programFolder + QStringLiteral("копия.faq")).size(), 2);
        QCOMPARE(f.window->errors(), QStringList());
        QVERIFY(f.window->script.allScripted());
    }

    // Undo while a cell is still being typed in: what was typed becomes a step of its own and
    // is taken back without a question; redo brings it again. A new base starts a new history.
    void undoTakesBackWhatIsBeingTyped()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        QVERIFY(TypeWithoutEnter(f, 1, 1, QStringLiteral("Набрано")));
        f.click(QStringLiteral("undoButton"));
        QCOMPARE(f.window->asked(), QStringList());
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Browsing);
        QCOMPARE(Rows(f), ThreeRows());
        QVERIFY(!f.window->base().baseChanged());
        f.click(QStringLiteral("redoButton"));
        QCOMPARE(Rows(f).at(1).QQ, QStringLiteral("Набрано"));

        f.window->script.yesNo << false; // the changed base is not saved
        f.click(QStringLiteral("newBaseButton"));
        QVERIFY(!f.button(QStringLiteral("undoButton"))->isEnabled());
        QVERIFY(!f.button(QStringLiteral("redoButton"))->isEnabled());
        QCOMPARE(f.window->errors(), QStringList());
    }

    // The history lists every step with its caption; choosing a line takes the base to just
    // after that step, the first line to the base as it was opened.
    void historyListStepsBackAndForth()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        f.window->script.okCancel << true;
        f.click(QStringLiteral("navDelete")); // "Первый?"
        TypeIntoCell(f, 1, 1, QStringLiteral("Третий, исправленный?"));
        f.click(QStringLiteral("navPost"));
        const QVector<QuestionRow> afterDelete = {ThreeRows().at(1), ThreeRows().at(2)};
        const QVector<QuestionRow> afterEdit = Rows(f);

        f.click(QStringLiteral("historyButton"));
        auto *list = f.window->findChild<QUndoView *>(QStringLiteral("undoHistoryList"));
        QVERIFY(list);
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->accessibleName(), QStringLiteral("Изменения базы вопросов"));
        QStringList captions;
        for (int n = 0; n < list->model()->rowCount(); ++n)
            captions << list->model()->index(n, 0).data().toString();
        QCOMPARE(captions, QStringList({"База до изменений", "Удалена запись 1",
                                        "Изменена запись 2"}));

        const auto choose = [list](int line) {
            const QModelIndex index = list->model()->index(line, 0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
        };
        choose(1);
        QCOMPARE(Rows(f), afterDelete);
        choose(0);
        QCOMPARE(Rows(f), ThreeRows());
        QVERIFY(!f.window->base().baseChanged());
        choose(2);
        QCOMPARE(Rows(f), afterEdit);
        QVERIFY(f.window->base().baseChanged());
        list->window()->close();
        QCOMPARE(f.window->errors(), QStringList());
    }
};

QTEST_MAIN(TestEditorUiUndo)
#include "test_editorui_undo.moc"
