// What the teacher is typing into a grid cell, not yet committed with Enter, is never lost: every
// command of the window first hands it to the table and then follows the usual rules (the record
// question, the save question). The tool bar and navigator buttons take no focus, so without
// that the cell editor would still hold the text when the command runs.
#include "editorwindowfixture.h"

#include "questionbase.h"
#include "questionfile.h"
#include "testsupport.h"
#include "urlcatcher.h"
#include "worktable.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "basecheckdialog.h"

namespace {

const QString Typed = QStringLiteral("Второй, исправленный?");
const QString AskSaveBase = QStringLiteral("yesno Файл был изменен!\rСохранить файл вопросов?");
const QString AskRecord = QStringLiteral("ync Сохранить сделанные изменения?");

// Where the typed text must be once the command has run.
enum class Kept {
    InFile,   // in the question file the command (or the save it asked for) wrote
    Stored,   // posted into the working table after the record question
    InRecord, // in the record being edited, the base marked changed, for the rules to come
};

QTableView *Grid(const EditorWindowFixture &f)
{
    return f.find<QTableView>(QStringLiteral("questionGrid"));
}

} // namespace

Q_DECLARE_METATYPE(Kept)

class TestEditorUiTyping : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void commandKeepsTheCellBeingTyped_data()
    {
        QTest::addColumn<QString>("command");      // objectName, or "close" / "page"
        QTest::addColumn<QVector<bool>>("yesNo");  // also the OK/Cancel answers
        QTest::addColumn<QVector<YesNoCancel>>("ync");
        // The file dialogs' answers: "import", "attach", "cancel". The save asks none: the base
        // goes to the file it was opened from.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<Kept>("kept");

        const QVector<bool> yes{true};
        const QVector<YesNoCancel> keep{YesNoCancel::Yes};
        const QStringList none;
        // Yes to saving the file is the answer for the record being typed in too.
        const QStringList baseOnly{AskSaveBase};
        QTest::newRow("open") << "openButton" << yes << QVector<YesNoCancel>()
                              << QStringList{"cancel"} << baseOnly << Kept::InFile;
        QTest::newRow("new") << "newBaseButton" << yes << QVector<YesNoCancel>() << none
                             << baseOnly << Kept::InFile;
        QTest::newRow("save") << "saveButton" << QVector<bool>() << keep
                              << none << QStringList{AskRecord} << Kept::InFile;
        QTest::newRow("import") << "importButton" << QVector<bool>() << keep
                                << QStringList{"import"} << QStringList{AskRecord} << Kept::Stored;
        QTest::newRow("attach") << "attachButton" << QVector<bool>() << QVector<YesNoCancel>()
                                << QStringList{"attach"} << none << Kept::InRecord;
        QTest::newRow("check") << "checkBaseButton" << QVector<bool>() << QVector<YesNoCancel>()
                               << none << none << Kept::InRecord;
        QTest::newRow("page help") << "questionsHelpButton" << QVector<bool>() << QVector<YesNoCancel>()
                                   << none << none << Kept::InRecord;
        QTest::newRow("help contents") << "helpContentsButton" << QVector<bool>()
                                       << QVector<YesNoCancel>() << none << none << Kept::InRecord;
        QTest::newRow("about") << "aboutButton" << QVector<bool>() << QVector<YesNoCancel>()
                               << none << none << Kept::InRecord;
        QTest::newRow("web") << "webPageButton" << QVector<bool>() << QVector<YesNoCancel>()
                             << none << none << Kept::InRecord;
        QTest::newRow("mail") << "mailButton" << QVector<bool>() << QVector<YesNoCancel>()
                              << none << none << Kept::InRecord;
        QTest::newRow("exit") << "exitButton" << yes << QVector<YesNoCancel>() << none
                              << baseOnly << Kept::InFile;
        QTest::newRow("window close") << "close" << yes << QVector<YesNoCancel>() << none
                                      << baseOnly << Kept::InFile;
        QTest::newRow("page switch") << "page" << QVector<bool>() << QVector<YesNoCancel>()
                                     << none << none << Kept::InRecord;
        QTest::newRow("level") << "level7" << QVector<bool>() << QVector<YesNoCancel>() << none
                               << none << Kept::InRecord;
        for (const char *move : {"navFirst", "navPrior", "navNext", "navLast", "navInsert"})
            QTest::newRow(move) << move << QVector<bool>() << keep << none
                                << QStringList{AskRecord} << Kept::Stored;
        QTest::newRow("NavDelete, cancelled")
            << "navDelete" << QVector<bool>{false} << QVector<YesNoCancel>() << none
            << QStringList{QStringLiteral("okcancel Удалить запись?")} << Kept::InRecord;
    }

    // For each command: type into a cell without Enter, run the command, and the text is in the
    // saved file, or posted after the record question, or waiting in the record being edited.
    void commandKeepsTheCellBeingTyped()
    {
        QFETCH(QString, command);
        QFETCH(QVector<bool>, yesNo);
        QFETCH(QVector<YesNoCancel>, ync);
        QFETCH(QStringList, files);
        QFETCH(QStringList, asked);
        QFETCH(Kept, kept);

        EditorWindowFixture f;
        f.openBase(ThreeRows());
        const QString saved = f.programFolder + QStringLiteral("base.faq");
        const QString import = f.programFolder + QStringLiteral("import.txt");
        const QString attached = f.programFolder + QStringLiteral("пояснение.htm");
        WriteBytes(import, QStringLiteral("5|Пятый?|А|Б|В|Г|").toUtf8());
        for (const QString &file : files) {
            std::optional<QString> answer; // "cancel"
            if (file == "import")
                answer = import;
            else if (file == "attach")
                answer = attached;
            f.window->script.files << answer;
        }
        f.window->script.dialogs.clear();
        f.window->script.calls.clear();
        f.window->script.yesNoCancel = ync;
        (command == "navDelete" ? f.window->script.okCancel : f.window->script.yesNo) = yesNo;
        UrlCatcher urls; // the web and mail commands open nothing
        if (command == "aboutButton")
            QTimer::singleShot(0, [] {
                if (QWidget *about = QApplication::activeModalWidget())
                    about->close();
            });

        const WorkTable &table = f.window->base().table();
        const QPointer<QLineEdit> editor = TypeWithoutEnter(f, 1, 1, Typed);
        QVERIFY(editor);
        // The record went into editing with the first key, but the text has not reached it yet.
        QCOMPARE(table.current().QQ, QStringLiteral("Второй?"));
        QVERIFY(!table.isModified());

        if (command == "close")
            f.window->close();
        else if (command == "page")
            f.find<QTabWidget>(QStringLiteral("pages"))->setCurrentIndex(1);
        else if (command.startsWith("level"))
            QTest::mouseClick(f.find<QRadioButton>(command), Qt::LeftButton, {}, QPoint(5, 8));
        else
            f.click(command);

        QCOMPARE(f.window->asked(), asked);
        QVERIFY2(f.window->script.allScripted(), qPrintable(f.window->script.calls.join('\n')));
        QCOMPARE(f.window->errors(), QStringList());
        QTRY_VERIFY(!editor); // the cell editor was closed, not left over the command
        switch (kept) {
        case Kept::InFile: {
            QVector<QuestionRow> rows;
            ReadQuestionFile(saved, rows);
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows.at(1).QQ, Typed);
            break;
        }
        case Kept::Stored: {
            QStringList questions;
            for (const QuestionRow &row : table.rows())
                questions << row.QQ;
            QVERIFY2(questions.contains(Typed), qPrintable(questions.join('\n')));
            QVERIFY(f.window->base().baseChanged());
            break;
        }
        case Kept::InRecord:
            QCOMPARE(table.current().QQ, Typed);
            QVERIFY(table.isModified());
            QVERIFY(f.window->base().baseChanged()); // closing or opening will ask to save
            break;
        }
        if (command == "attachButton")
            QCOMPARE(table.current().A5, attached);
        if (command.startsWith("level"))
            QCOMPARE(table.current().level, 7);
    }

    // "Открыть" with a cell being typed in: one question about saving the base, then the file
    // dialog; cancelled there, the base stays open on its record, with what was typed saved
    // (Yes) or still waiting in the record (No).
    void cancelledOpenKeepsTheBase_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved first") << true;
        QTest::newRow("not saved") << false;
    }
    void cancelledOpenKeepsTheBase()
    {
        QFETCH(bool, save);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        const QString file = f.programFolder + QStringLiteral("base.faq");
        QVERIFY(TypeWithoutEnter(f, 1, 1, Typed));
        f.window->script.calls.clear();
        f.window->script.yesNo << save;
        f.window->script.files << std::nullopt;
        f.click(QStringLiteral("openButton"));

        QCOMPARE(f.window->asked(), QStringList{AskSaveBase});
        QVERIFY2(f.window->script.allScripted(), qPrintable(f.window->script.calls.join('\n')));
        QCOMPARE(f.window->errors(), QStringList());
        const WorkTable &table = f.window->base().table();
        QVERIFY(table.isActive());
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(Grid(f)->model()->rowCount(), 3);
        QCOMPARE(table.currentRow(), 1);
        QCOMPARE(table.current().QQ, Typed);
        QCOMPARE(table.state() == WorkTable::State::Editing, !save);
        QCOMPARE(f.window->base().baseChanged(), !save);
        QCOMPARE(f.window->base().savedFile(), file);
        QCOMPARE(ReadBack(file).at(1).QQ == Typed, save);
    }

    // The base check looks at the record being typed as the grid shows it: a base without
    // findings gets one from the cell being typed.
    void checkSeesTheCellBeingTyped()
    {
        EditorWindowFixture f;
        QVector<QuestionRow> rows;
        for (int level = 1; level <= 15; ++level)
            rows << Row(level, QStringLiteral("Вопрос уровня %1?").arg(level));
        f.openBase(rows);
        QVERIFY(TypeWithoutEnter(f, 9, 4, QStringLiteral("Да"))); // the correct answer again
        f.click(QStringLiteral("checkBaseButton"));
        auto *dialog = f.window->findChild<BaseCheckDialog *>();
        QVERIFY(dialog);
        QCOMPARE(dialog->list()->count(), 1);
    }

    // Typing into a cell puts its record into editing at once, with the editor left open, so
    // the navigator's post and cancel serve the text still being typed.
    void typingPutsTheRecordIntoEditing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored");
        QTest::newRow("post") << "navPost" << Typed;
        QTest::newRow("cancel") << "navCancel" << QStringLiteral("Второй?");
    }
    void typingPutsTheRecordIntoEditing()
    {
        QFETCH(QString, button);
        QFETCH(QString, stored);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        const WorkTable &table = f.window->base().table();
        QTableView *grid = Grid(f);
        const QModelIndex cell = grid->model()->index(1, 1);
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QCOMPARE(table.state(), WorkTable::State::Browsing); // opening the editor is no change
        QLineEdit *editor = TypeWithoutEnter(f, 1, 1, Typed);
        QVERIFY(editor);
        QCOMPARE(table.state(), WorkTable::State::Editing);
        QCOMPARE(grid->findChild<QLineEdit *>(QStringLiteral("fieldEditor")), editor);
        QCOMPARE(editor->text(), Typed); // the editor stayed open through every key
        // The record is in editing: "Редактировать" and "Пересчитать данные" (which would drop
        // the typing) are off, store, cancel and add are on.
        for (const char *off : {"navEdit", "navRefresh"})
            QVERIFY2(!f.button(QLatin1String(off))->isEnabled(), off);
        for (const char *on : {"navPost", "navCancel", "navInsert"})
            QVERIFY2(f.button(QLatin1String(on))->isEnabled(), on);
        f.click(button);
        QCOMPARE(table.state(), WorkTable::State::Browsing);
        QCOMPARE(table.rows().at(1).QQ, stored);
        QCOMPARE(f.window->asked(), QStringList());
        QCOMPARE(f.window->errors(), QStringList());
    }
};

QTEST_MAIN(TestEditorUiTyping)
#include "test_editorui_typing.moc"
