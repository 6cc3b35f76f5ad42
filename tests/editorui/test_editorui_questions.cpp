// The page "Вопросы" at work: opening a question file, editing in the grid, the level selector
// and the navigator with their prompts, deleting, saving, and leaving the program with a
// changed base.
#include "editorwindowfixture.h"

#include "questionbase.h"
#include "questionfile.h"
#include "basecheckdialog.h"
#include "levelselector.h"
#include "questiongrid.h"
#include "testsupport.h"
#include "waitwindow.h"
#include "worktable.h"

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QStandardPaths>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

QString Shown(const EditorWindowFixture &f, const char *field)
{
    return f.find<QLineEdit>(QLatin1String(field))->text();
}

QTableView *Grid(const EditorWindowFixture &f)
{
    return f.find<QTableView>(QStringLiteral("questionGrid"));
}

} // namespace

class TestEditorUiQuestions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Open: the dialog, the wait window while loading, the records in level order in the grid,
    // the first one in the display fields and the level selector, save and import enabled.
    void openShowsTheBase()
    {
        EditorWindowFixture f;
        QStringList waitTitles; // the real wait window's caption while the file loads
        f.window->script.onWait = [&](const QString &) {
            waitTitles << (CurrentWaitWindow() ? CurrentWaitWindow()->windowTitle() : QString());
        };
        // The sections of a file written elsewhere need not be in order.
        QByteArray twelve = QuestionFileBytes({Row(12, QStringLiteral("Третий?"))});
        twelve.chop(int(qstrlen("[End]\r\n")));
        f.openBase(twelve + QuestionFileBytes({Row(1, QStringLiteral("Первый?")),
                                               Row(2, QStringLiteral("Второй?"))}));
        QCOMPARE(f.window->errors(), QStringList());
        QCOMPARE(f.window->script.dialogs.size(), 1);
        QCOMPARE(f.window->script.dialogs[0].title, QStringLiteral("Kvizor"));
        // The wait window was on screen with its caption while the file loaded, and is gone.
        QCOMPARE(waitTitles,
                 QStringList{QStringLiteral("Ждите, идет загрузка базы вопросов")});
        QCOMPARE(CurrentWaitWindow(), nullptr);
        QCOMPARE(Grid(f)->model()->rowCount(), 3);
        QCOMPARE(Grid(f)->model()->index(0, 1).data().toString(), QStringLiteral("Первый?"));
        QCOMPARE(Grid(f)->model()->index(2, 0).data().toInt(), 12);
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Первый?"));
        QCOMPARE(Shown(f, "answerAField"), QStringLiteral("Да"));
        QCOMPARE(Shown(f, "answerBField"), QStringLiteral("Нет"));
        QCOMPARE(Shown(f, "answerCField"), QStringLiteral("Может быть"));
        QCOMPARE(Shown(f, "answerDField"), QStringLiteral("Не знаю"));
        QCOMPARE(f.find<QRadioButton>(QStringLiteral("level1"))->isChecked(), true);
        QVERIFY(f.button(QStringLiteral("saveButton"))->isEnabled());
        QVERIFY(f.button(QStringLiteral("importButton"))->isEnabled());
        QVERIFY(f.button(QStringLiteral("navNext"))->isEnabled());
        QVERIFY(!f.button(QStringLiteral("navPost"))->isEnabled());

        f.click(QStringLiteral("navLast"));
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Третий?"));
        QCOMPARE(Grid(f)->currentIndex().row(), 2);
        QVERIFY(f.find<QRadioButton>(QStringLiteral("level12"))->isChecked());
        f.click(QStringLiteral("navPrior"));
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Второй?"));
        QCOMPARE(static_cast<QuestionGrid *>(Grid(f))->indicator()->markedRow(), 1);
    }

    // A level outside 0..15 marks no item of the level selector.
    void levelSixteenMarksNoItem()
    {
        EditorWindowFixture f;
        f.openBase(QByteArray());
        WorkTable &table = f.window->base().table();
        QuestionRow sixteen = Row(16, QStringLiteral("Шестнадцатый?"));
        QVERIFY(table.appendRows({sixteen}));
        table.first();
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Шестнадцатый?"));
        QCOMPARE(f.find<LevelSelector>(QStringLiteral("levelSelector"))->level(), -1);
    }

    // A cell typed into puts the record into editing; post stores it, cancel brings back
    // what was there; both show in the display fields at once.
    void editCellThenPostOrCancel_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::addColumn<QString>("expected");
        QTest::newRow("post") << "navPost" << "Кто первый?";
        QTest::newRow("cancel") << "navCancel" << "Первый?";
    }
    void editCellThenPostOrCancel()
    {
        QFETCH(QString, finish);
        QFETCH(QString, expected);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        TypeIntoCell(f, 0, 1, QStringLiteral("Кто первый?"));
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Editing);
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Кто первый?"));
        QVERIFY(f.button(QStringLiteral("navPost"))->isEnabled());
        QCOMPARE(static_cast<QuestionGrid *>(Grid(f))->indicator()->mark(), RecordMark::Edit);
        f.click(finish);
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Browsing);
        QCOMPARE(Shown(f, "questionField"), expected);
        QCOMPARE(Grid(f)->model()->index(0, 1).data().toString(), expected);
        QVERIFY(f.window->script.allScripted());
    }

    // Insert appends a blank record marked with a star; given a question but no level it is
    // stored at level 0, ahead of the others. Left unchanged, it is dropped again.
    void insertAppendsBlankRecord()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        auto *indicator = static_cast<QuestionGrid *>(Grid(f))->indicator();
        f.click(QStringLiteral("navInsert"));
        QCOMPARE(Grid(f)->model()->rowCount(), 4);
        QCOMPARE(indicator->markedRow(), 3);
        QCOMPARE(indicator->mark(), RecordMark::Append);
        QCOMPARE(Shown(f, "questionField"), QString());
        f.click(QStringLiteral("navPrior")); // unchanged: dropped without a question
        QCOMPARE(Grid(f)->model()->rowCount(), 3);
        QCOMPARE(f.window->asked(), QStringList());

        f.click(QStringLiteral("navInsert"));
        TypeIntoCell(f, 3, 1, QStringLiteral("Новый?"));
        f.click(QStringLiteral("navPost"));
        QCOMPARE(Grid(f)->model()->rowCount(), 4);
        QCOMPARE(Grid(f)->model()->index(0, 1).data().toString(), QStringLiteral("Новый?"));
        QCOMPARE(Grid(f)->model()->index(0, 0).data().toInt(), 0);
        QCOMPARE(indicator->markedRow(), 0);
        QCOMPARE(indicator->mark(), RecordMark::Browse);
        QVERIFY(f.window->base().baseChanged());
    }

    // Leaving a changed record asks "Сохранить сделанные изменения?": Yes stores, No drops the
    // change, Cancel stays on the record with the change still there.
    void leavingChangedRecordAsks_data()
    {
        QTest::addColumn<YesNoCancel>("answer");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownAfter");
        QTest::newRow("yes") << YesNoCancel::Yes << "Изменён?" << "Второй?";
        QTest::newRow("no") << YesNoCancel::No << "Первый?" << "Второй?";
        QTest::newRow("cancel") << YesNoCancel::Cancel << "Первый?" << "Изменён?";
    }
    void leavingChangedRecordAsks()
    {
        QFETCH(YesNoCancel, answer);
        QFETCH(QString, stored);
        QFETCH(QString, shownAfter);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        TypeIntoCell(f, 0, 1, QStringLiteral("Изменён?"));
        f.window->script.yesNoCancel << answer;
        f.click(QStringLiteral("navNext"));
        QCOMPARE(f.window->asked(),
                 QStringList{QStringLiteral("ync Сохранить сделанные изменения?")});
        QCOMPARE(Shown(f, "questionField"), shownAfter);
        QCOMPARE(f.window->base().table().rows().at(0).QQ, stored);

        // The same question when the teacher clicks another row of the grid.
        f.window->script.calls.clear();
        if (answer == YesNoCancel::Cancel) {
            f.window->script.yesNoCancel << YesNoCancel::Cancel;
            Grid(f)->setCurrentIndex(Grid(f)->model()->index(2, 1));
            QCOMPARE(f.window->asked().size(), 1);
            QCOMPARE(Grid(f)->currentIndex().row(), 0); // back on the record being edited
            QCOMPARE(f.window->base().table().currentRow(), 0);
        }
    }

    // Delete asks "Удалить запись?": Cancel keeps the record, OK removes it from the grid and
    // from the next saved file.
    void deleteAsksFirst()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        f.click(QStringLiteral("navNext"));
        f.window->script.okCancel << false;
        f.click(QStringLiteral("navDelete"));
        QCOMPARE(f.window->asked(), QStringList{QStringLiteral("okcancel Удалить запись?")});
        QCOMPARE(Grid(f)->model()->rowCount(), 3);

        f.window->script.okCancel << true;
        f.click(QStringLiteral("navDelete"));
        QCOMPARE(Grid(f)->model()->rowCount(), 2);
        QVERIFY(Shown(f, "questionField") != QStringLiteral("Второй?"));

        // The base opened saves to its own file.
        const QString saved = f.programFolder + QStringLiteral("base.faq");
        f.click(QStringLiteral("saveButton"));
        QCOMPARE(f.window->errors(), QStringList());
        QCOMPARE(ReadBack(saved), QVector<QuestionRow>({ThreeRows()[0], ThreeRows()[2]}));
    }

    // A click on a level edits the record's level; once posted the record moves among its new
    // level's records, and the selector still marks it.
    void levelClickMovesRecord()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        f.click(QStringLiteral("navLast")); // level 12
        QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("level1")), Qt::LeftButton,
                          {}, QPoint(5, 8));
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Editing);
        QVERIFY(f.find<QRadioButton>(QStringLiteral("level1"))->isChecked());
        QVERIFY(!f.find<QRadioButton>(QStringLiteral("level12"))->isChecked());
        QCOMPARE(Grid(f)->model()->index(2, 0).data().toInt(), 1); // shown at once
        f.click(QStringLiteral("navPost"));
        QCOMPARE(Grid(f)->model()->index(1, 1).data().toString(), QStringLiteral("Третий?"));
        QCOMPARE(Grid(f)->model()->index(2, 1).data().toString(), QStringLiteral("Второй?"));
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Третий?"));
        QVERIFY(f.find<QRadioButton>(QStringLiteral("level1"))->isChecked());
        QCOMPARE(f.window->base().table().currentRow(), 1);
        QCOMPARE(Grid(f)->currentIndex().row(), 1);
    }

    // The level selector sets the record's level however an item gets marked: the arrow keys
    // move the mark from the record's level 12, Space and a screen reader's toggle mark an item.
    void levelSelectorTakesKeysAndAssistiveTools_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("level");
        QTest::newRow("right arrow") << "right" << 13;
        QTest::newRow("left arrow") << "left" << 11;
        QTest::newRow("space") << "space" << 5;
        QTest::newRow("screen reader toggle") << "toggle" << 5;
    }
    void levelSelectorTakesKeysAndAssistiveTools()
    {
        QFETCH(QString, how);
        QFETCH(int, level);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        f.click(QStringLiteral("navLast")); // level 12
        auto *twelve = f.find<QRadioButton>(QStringLiteral("level12"));
        auto *five = f.find<QRadioButton>(QStringLiteral("level5"));
        if (how == "toggle") {
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(five);
            QVERIFY(item && item->actionInterface());
            QCOMPARE(item->text(QAccessible::Name), QStringLiteral("Уровень 5"));
            item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        } else if (how == "space") {
            QTest::keyClick(five, Qt::Key_Space);
        } else {
            f.window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.window));
            twelve->setFocus();
            QTRY_VERIFY(twelve->hasFocus());
            QTest::keyClick(twelve, how == "right" ? Qt::Key_Right : Qt::Key_Left);
        }
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Editing);
        QCOMPARE(f.window->base().table().current().level, level);
        QCOMPARE(f.find<LevelSelector>(QStringLiteral("levelSelector"))->level(), level);
        QCOMPARE(Grid(f)->model()->index(2, 0).data().toInt(), level);
    }

    // Before any base is open the level selector and the attach button change nothing.
    void closedTableTakesNoEdit()
    {
        EditorWindowFixture f;
        QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("level7")), Qt::LeftButton,
                          {}, QPoint(5, 8));
        QCOMPARE(f.find<LevelSelector>(QStringLiteral("levelSelector"))->level(), -1);
        QVERIFY(!f.window->base().table().isActive());
        f.window->script.files << QStringLiteral("/tmp/x.htm");
        f.click(QStringLiteral("attachButton"));
        QCOMPARE(f.window->errors(), QStringList{QStringLiteral("Таблица не активна")});
    }

    // The cell editor takes no "|", no control character and nothing beyond the field's width,
    // neither typed nor pasted (a paste that breaks the rule is refused whole).
    void cellEditorKeepsFieldRules_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("kept");
        QTest::newRow("bar typed") << 1 << false << "Кто|где?" << "Ктогде?";
        QTest::newRow("bar pasted") << 1 << true << "Кто|где?" << "Первый?";
        QTest::newRow("control pasted") << 2 << true << "Да\x01нет" << "Да";
        QTest::newRow("line break pasted") << 2 << true << "Да\nнет" << "Да";
        QTest::newRow("answer width") << 2 << false << QString(35, QChar(u'ж'))
                                      << QString(30, QChar(u'ж'));
        QTest::newRow("level width") << 0 << false << "123" << "12";
        QTest::newRow("level letters") << 0 << false << "7a" << "7";
    }
    void cellEditorKeepsFieldRules()
    {
        QFETCH(int, column);
        QFETCH(bool, paste);
        QFETCH(QString, entered);
        QFETCH(QString, kept);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        QTableView *grid = Grid(f);
        const QModelIndex cell = grid->model()->index(0, column);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        auto *editor = grid->findChild<QLineEdit *>(QStringLiteral("fieldEditor"));
        QVERIFY(editor);
        editor->selectAll();
        if (paste)
            editor->insert(entered); // what a paste does
        else
            TypeText(editor, entered);
        QCOMPARE(editor->text(), kept);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(grid->model()->index(0, column).data().toString(), kept);
    }

    // Saving writes the base in level order to the file it was opened from, without a dialog;
    // the page goes on showing the base on the same record.
    void saveWritesTheFile()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        TypeIntoCell(f, 1, 2, QStringLiteral("Верно"));
        f.click(QStringLiteral("navPost"));
        const QString saved = f.programFolder + QStringLiteral("base.faq");
        f.window->script.dialogs.clear();
        f.click(QStringLiteral("saveButton"));
        QCOMPARE(f.window->errors(), QStringList());
        QVERIFY(f.window->script.dialogs.isEmpty());
        QVERIFY(f.window->script.calls.contains(QStringLiteral("wait Ждите, идет выгрузка базы вопросов")));
        QVector<QuestionRow> expected = ThreeRows();
        expected[1].A1 = QStringLiteral("Верно");
        QCOMPARE(ReadBack(saved), expected);
        QCOMPARE(Grid(f)->model()->rowCount(), 3);
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Второй?"));
        QVERIFY(f.button(QStringLiteral("navNext"))->isEnabled());
    }

    // Saving while a cell's change is not yet stored asks about it first: Yes saves the change
    // with the base, Cancel writes nothing and keeps the record in editing.
    void saveSettlesTheRecordBeingEdited_data()
    {
        QTest::addColumn<YesNoCancel>("answer");
        QTest::addColumn<bool>("written");
        QTest::newRow("yes") << YesNoCancel::Yes << true;
        QTest::newRow("cancel") << YesNoCancel::Cancel << false;
    }
    void saveSettlesTheRecordBeingEdited()
    {
        QFETCH(YesNoCancel, answer);
        QFETCH(bool, written);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        TypeIntoCell(f, 2, 1, QStringLiteral("Третий, исправленный?"));
        const QString saved = f.programFolder + QStringLiteral("base.faq");
        const QByteArray before = ReadBytes(saved);
        f.window->script.yesNoCancel << answer;
        f.click(QStringLiteral("saveButton"));
        QCOMPARE(f.window->asked(),
                 QStringList{QStringLiteral("ync Сохранить сделанные изменения?")});
        QCOMPARE(ReadBytes(saved) != before, written);
        if (written) {
            QCOMPARE(ReadBack(saved).at(2).QQ, QStringLiteral("Третий, исправленный?"));
        } else {
            QCOMPARE(f.window->base().table().state(), WorkTable::State::Editing);
            QCOMPARE(Shown(f, "questionField"), QStringLiteral("Третий, исправленный?"));
            QVERIFY(f.button(QStringLiteral("navPost"))->isEnabled());
        }
    }

    // An open that fails shows its message in the error box, takes the wait window away, and
    // leaves the fresh table open and empty for the next command.
    void openErrorGoesToErrorBox()
    {
        EditorWindowFixture f;
        const QString missing = f.programFolder + QStringLiteral("nothing.faq");
        f.window->script.files << missing;
        f.click(QStringLiteral("openButton"));
        QCOMPARE(f.window->errors(), QStringList{QStringLiteral("Cannot open file %1").arg(missing)});
        QVERIFY(f.window->script.calls.contains(
            QStringLiteral("wait Ждите, идет загрузка базы вопросов")));
        QCOMPARE(CurrentWaitWindow(), nullptr);
        QVERIFY(f.window->base().table().isActive());
        QCOMPARE(Grid(f)->model()->rowCount(), 0);
        f.click(QStringLiteral("navInsert"));
        QCOMPARE(Grid(f)->model()->rowCount(), 1);
        QCOMPARE(f.window->errors().size(), 1);
    }

    // The exit button goes the way of the window's close button: a changed base asks to save;
    // a cancelled save dialog (of a base never saved) keeps the window open; No lets it close.
    void exitButtonWithChangedBase()
    {
        EditorWindowFixture f;
        f.click(QStringLiteral("newBaseButton"));
        QVERIFY(f.window->base().table().appendRows(ThreeRows()));
        TypeIntoCell(f, 0, 1, QStringLiteral("Изменён?"));
        f.click(QStringLiteral("navPost"));
        QVERIFY(f.window->base().baseChanged());

        f.window->script.yesNo << true;              // save? yes
        f.window->script.files << std::nullopt;      // ... but the dialog is cancelled
        f.click(QStringLiteral("exitButton"));
        QCOMPARE(f.window->asked(),
                 QStringList{QStringLiteral("yesno Файл был изменен!\rСохранить файл вопросов?")});
        QVERIFY(f.window->isVisible());
        QVERIFY(f.window->base().table().isActive());

        const QString table = f.window->base().workTablePath();
        QVERIFY(QFile::exists(table));
        f.window->script.yesNo << false;
        f.click(QStringLiteral("exitButton"));
        QVERIFY(!f.window->isVisible());
        QVERIFY(!QFile::exists(table)); // the working table is cleaned up
        QVERIFY(f.window->script.allScripted());
    }

    // Closing with a cell's change not yet stored: No to the save question is the answer for
    // the record too, and the window goes without asking about it again.
    void closeWithRecordInEditing()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        TypeIntoCell(f, 0, 1, QStringLiteral("Изменён?"));
        f.window->script.yesNo << false;
        QVERIFY(f.window->close());
        QCOMPARE(f.window->asked(),
                 QStringList({QStringLiteral("yesno Файл был изменен!\rСохранить файл вопросов?")}));
        QVERIFY(f.window->script.allScripted());
        QCOMPARE(ReadBack(f.programFolder + QStringLiteral("base.faq")), ThreeRows());
        QVERIFY(!f.window->isVisible());
        QVERIFY(!f.window->base().table().isActive());
    }

    // The base check lists what it found; a click on a line goes to that record.
    void checkBaseGoesToRecord()
    {
        EditorWindowFixture f;
        QVector<QuestionRow> rows;
        for (int level = 1; level <= 15; ++level)
            rows << Row(level, QStringLiteral("Вопрос уровня %1?").arg(level));
        rows[9].A3 = rows[9].A1; // two answers read the same
        f.openBase(rows);
        f.click(QStringLiteral("checkBaseButton"));
        auto *dialog = f.window->findChild<BaseCheckDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->list()->count(), 1);
        QListWidget *list = dialog->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(0)).center());
        QCOMPARE(f.window->base().table().currentRow(), 9);
        QCOMPARE(Grid(f)->currentIndex().row(), 9);
        QCOMPARE(Shown(f, "questionField"), QStringLiteral("Вопрос уровня 10?"));

        // A cancelled open leaves the base open, and its check with it; before any base is open
        // there is nothing to check.
        f.click(QStringLiteral("openButton"));
        QVERIFY(f.window->base().table().isActive());
        QVERIFY(f.button(QStringLiteral("checkBaseButton"))->isEnabled());
        EditorWindowFixture fresh;
        QVERIFY(!fresh.button(QStringLiteral("checkBaseButton"))->isEnabled());
    }

    // Attach in a new, empty base creates the first record with the path in the display field.
    void attachInNewBase()
    {
        EditorWindowFixture f;
        f.click(QStringLiteral("newBaseButton"));
        const QString doc = f.programFolder + QStringLiteral("пояснение.htm");
        f.window->script.files << doc;
        f.click(QStringLiteral("attachButton"));
        QCOMPARE(f.window->script.dialogs.last().title, QStringLiteral("Пояснение к вопросу"));
        QCOMPARE(Shown(f, "explanationField"), doc);
        QCOMPARE(Grid(f)->model()->rowCount(), 1);
        f.click(QStringLiteral("navPost"));
        QCOMPARE(Grid(f)->model()->index(0, 6).data().toString(), doc);
    }
};

QTEST_MAIN(TestEditorUiQuestions)
#include "test_editorui_questions.moc"
