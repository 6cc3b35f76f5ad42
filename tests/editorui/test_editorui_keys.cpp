// The editor without a mouse and in few steps: the keys of the commands and pages, the Tab order
// through the record and the names a screen reader reads, the way from a spreadsheet bank to a
// registered lesson, and the record a level click makes in an empty base.
#include "bankimport.h"
#include "editorwindowfixture.h"
#include "lessonspage.h"
#include "questionbase.h"
#include "registry.h"
#include "testsupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using WindowStep = std::function<void(EditorWindowFixture &)>;
Q_DECLARE_METATYPE(WindowStep)

namespace {

QTabWidget *Pages(const EditorWindowFixture &f)
{
    return f.find<QTabWidget>(QStringLiteral("pages"));
}

// The window made active, as a teacher's window is, so that its keys reach it.
void Activate(QWidget &window)
{
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

void Activate(const EditorWindowFixture &f)
{
    Activate(*f.window);
}

// Hands each modal window that comes up while it lives, once, to `answer`, which must close it.
class ModalAnswerer
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *modal)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            m_answer(modal);
        });
        m_timer.start();
    }

private:
    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

void Press(const EditorWindowFixture &f, const QKeySequence &key)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : f.window;
    QTest::keySequence(target, key);
}

} // namespace

class TestEditorUiKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // What each key does on the page "Вопросы", with a base of three questions open and the
    // focus in the grid.
    void keysRunTheirCommands_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<WindowStep>("check");
        const auto dialog = [](const char *title) {
            return WindowStep([title](EditorWindowFixture &f) {
                QVERIFY(!f.window->script.dialogs.isEmpty());
                QCOMPARE(f.window->script.dialogs.last().title, QString::fromUtf8(title));
            });
        };
        QTest::newRow("Ctrl+O open") << QKeySequence(Qt::CTRL | Qt::Key_O) << dialog("Kvizor");
        // The base opened has a file: Ctrl+S writes it without asking.
        QTest::newRow("Ctrl+S save")
            << QKeySequence(Qt::CTRL | Qt::Key_S) << WindowStep([](EditorWindowFixture &f) {
                   QCOMPARE(f.window->script.dialogs.size(), 0);
                   QVERIFY(f.window->script.calls.contains(
                       QStringLiteral("wait Ждите, идет выгрузка базы вопросов")));
               });
        QTest::newRow("Ctrl+Shift+S save as")
            << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << dialog("Kvizor");
        QTest::newRow("Ctrl+I import") << QKeySequence(Qt::CTRL | Qt::Key_I)
                                       << dialog("Импорт вопросов!");
        QTest::newRow("Ctrl+E export") << QKeySequence(Qt::CTRL | Qt::Key_E)
                                       << dialog("Выгрузка базы вопросов");
        QTest::newRow("Ctrl+N new") << QKeySequence(Qt::CTRL | Qt::Key_N)
                                    << WindowStep([](EditorWindowFixture &f) {
                                           QCOMPARE(f.window->base().table().rowCount(), 0);
                                           QCOMPARE(f.window->base().questionFileName(),
                                                    QStringLiteral("noname.faq"));
                                       });
        QTest::newRow("Ctrl+P print") << QKeySequence(Qt::CTRL | Qt::Key_P)
                                      << WindowStep([](EditorWindowFixture &f) {
                                             QCOMPARE(f.window->property("printed").toInt(), 1);
                                         });
        QTest::newRow("F1 help") << QKeySequence(Qt::Key_F1)
                                 << WindowStep([](EditorWindowFixture &f) {
                                        QCOMPARE(f.window->helpTopics, QList<int>({40}));
                                    });
        const auto page = [](int index) {
            return WindowStep([index](EditorWindowFixture &f) {
                QCOMPARE(Pages(f)->currentIndex(), index);
                QCOMPARE(f.window->pageHelpContext(), index == 0 ? 40 : index == 1 ? 60 : 70);
            });
        };
        QTest::newRow("Ctrl+PgDn next page") << QKeySequence(Qt::CTRL | Qt::Key_PageDown) << page(1);
        QTest::newRow("Ctrl+PgUp round to the last page")
            << QKeySequence(Qt::CTRL | Qt::Key_PageUp) << page(2);
        QTest::newRow("Alt+2 lessons") << QKeySequence(Qt::ALT | Qt::Key_2) << page(1);
        QTest::newRow("Alt+3 grades") << QKeySequence(Qt::ALT | Qt::Key_3) << page(2);
        QTest::newRow("Ins new record") << QKeySequence(Qt::Key_Insert)
                                        << WindowStep([](EditorWindowFixture &f) {
                                               QCOMPARE(f.window->base().table().state(),
                                                        WorkTable::State::Appending);
                                               QCOMPARE(f.window->base().table().currentRow(), 3);
                                           });
        QTest::newRow("Ctrl+Del delete") << QKeySequence(Qt::CTRL | Qt::Key_Delete)
                                         << WindowStep([](EditorWindowFixture &f) {
                                                QCOMPARE(f.window->asked(),
                                                         QStringList({"okcancel Удалить запись?"}));
                                                QCOMPARE(f.window->base().table().rowCount(), 2);
                                            });
    }
    void keysRunTheirCommands()
    {
        QFETCH(QKeySequence, key);
        QFETCH(WindowStep, check);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        f.window->script.dialogs.clear();
        f.window->script.okCancel << true;
        f.window->printerHook = [&f](QPrinter &printer) {
            f.window->setProperty("printed", f.window->property("printed").toInt() + 1);
            printer.setOutputFileName(f.programFolder + QStringLiteral("base.pdf"));
            return false;
        };
        Activate(f);
        f.find<QTableView>(QStringLiteral("questionGrid"))->setFocus();
        Press(f, key);
        check(f);
        QCOMPARE(f.window->errors(), QStringList());
    }

    // The undo keys after one change (the second question deleted), with the focus in the grid:
    // how many times each is pressed, after one Ctrl+Z or none, and the questions left.
    void undoKeysTakeBackAndRedo_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<int>("undoneBefore");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("Ctrl+Z undo") << QKeySequence(Qt::CTRL | Qt::Key_Z) << 0 << 3;
        QTest::newRow("Ctrl+Z with nothing left to undo") << QKeySequence(Qt::CTRL | Qt::Key_Z) << 1 << 3;
        QTest::newRow("Ctrl+Y redo") << QKeySequence(Qt::CTRL | Qt::Key_Y) << 1 << 2;
        QTest::newRow("Ctrl+Shift+Z redo") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) << 1 << 2;
        QTest::newRow("Ctrl+Y with nothing to redo") << QKeySequence(Qt::CTRL | Qt::Key_Y) << 0 << 2;
    }
    void undoKeysTakeBackAndRedo()
    {
        QFETCH(QKeySequence, key);
        QFETCH(int, undoneBefore);
        QFETCH(int, rowsAfter);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        f.window->base().table().moveTo(1);
        f.window->base().table().deleteCurrent();
        Activate(f);
        f.find<QTableView>(QStringLiteral("questionGrid"))->setFocus();
        for (int n = 0; n < undoneBefore; ++n)
            Press(f, QKeySequence(Qt::CTRL | Qt::Key_Z));
        Press(f, key);
        QCOMPARE(f.window->base().table().rowCount(), rowsAfter);
        QCOMPARE(f.window->base().table().rows().contains(ThreeRows().at(1)), rowsAfter == 3);
        QCOMPARE(f.window->errors(), QStringList());
    }

    // The open base's keys from each page, with one question deleted (a step to take back) and
    // the focus on the page tabs: they act on the base everywhere, except Ctrl+S on "Темы",
    // which saves the lesson there.
    void baseKeysWorkFromEveryPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("done");
        const char *const pages[] = {"Вопросы", "Темы", "Оценки"};
        for (int page = 0; page < 3; ++page) {
            const auto row = [&](const char *key) {
                return &QTest::addRow("%s on %s", key, pages[page]);
            };
            *row("Ctrl+S") << page << QKeySequence(Qt::CTRL | Qt::Key_S)
                           << (page == 1 ? "lesson saved" : "base saved");
            *row("Ctrl+Shift+S") << page << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)
                                 << "name asked";
            *row("Ctrl+Z") << page << QKeySequence(Qt::CTRL | Qt::Key_Z) << "undone";
            *row("Ctrl+Y") << page << QKeySequence(Qt::CTRL | Qt::Key_Y) << "redone";
        }
    }
    void baseKeysWorkFromEveryPage()
    {
        QFETCH(int, page);
        QFETCH(QKeySequence, key);
        QFETCH(QString, done);
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        const QString file = f.programFolder + QStringLiteral("base.faq");
        QStringList lessonErrors;
        f.find<LessonsPage>(QStringLiteral("lessonsPage"))->errorHook =
            [&](const QString &text) { lessonErrors << text; };
        f.window->base().table().moveTo(1);
        f.window->base().table().deleteCurrent();
        if (done == "redone")
            f.window->undoChange();
        Pages(f)->setCurrentIndex(page);
        f.find<QLineEdit>(QStringLiteral("lessonCodeField"))->setText(QStringLiteral("KEYS"));
        f.window->script.calls.clear();
        f.window->script.dialogs.clear();
        f.window->script.files << std::nullopt; // a name asked for is not given
        Activate(f);
        Pages(f)->tabBar()->setFocus();
        Press(f, key);

        QCOMPARE(Pages(f)->currentIndex(), page);
        QCOMPARE(f.window->errors(), QStringList());
        QCOMPARE(lessonErrors, QStringList());
        const bool baseSaved =
            f.window->script.calls.contains(QStringLiteral("wait Ждите, идет выгрузка базы вопросов"));
        QCOMPARE(baseSaved, done == "base saved");
        if (baseSaved)
            QCOMPARE(ReadBack(file).size(), 2);
        QCOMPARE(LoadLesson(QStringLiteral("KEYS"), Lesson(), f.programFolder).questionFile.isEmpty(),
                 done != "lesson saved");
        QCOMPARE(f.window->script.calls.contains(QStringLiteral("save Kvizor")), done == "name asked");
        const int rows = f.window->base().table().rowCount();
        QCOMPARE(rows, done == "undone" ? 3 : 2);
    }

    // Esc and Ctrl+Enter settle the record being typed in, also from an open cell editor; the
    // keys of the page "Вопросы" do nothing on another page.
    void recordKeysSettleWhatIsTyped()
    {
        EditorWindowFixture f;
        f.openBase(ThreeRows());
        Activate(f);
        QVERIFY(TypeWithoutEnter(f, 0, 1, QStringLiteral("Набрано")));
        Press(f, QKeySequence(Qt::CTRL | Qt::Key_Return));
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Browsing);
        QCOMPARE(f.window->base().table().rows().at(0).QQ, QStringLiteral("Набрано"));

        // The first Esc takes back the cell being typed in, the second the record's change.
        QVERIFY(TypeWithoutEnter(f, 0, 1, QStringLiteral("Передумал")));
        Press(f, QKeySequence(Qt::Key_Escape));
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Editing);
        QCOMPARE(f.window->base().table().current().QQ, QStringLiteral("Набрано"));
        f.window->base().table().setText(WorkTable::A1, QStringLiteral("Другой ответ"));
        Press(f, QKeySequence(Qt::Key_Escape));
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Browsing);
        QCOMPARE(f.window->base().table().rows().at(0).QQ, QStringLiteral("Набрано"));
        QCOMPARE(f.window->base().table().rows().at(0).A1, ThreeRows().at(0).A1);
        QVERIFY(f.window->script.calls.filter(QStringLiteral("ync")).isEmpty());

        Press(f, QKeySequence(Qt::ALT | Qt::Key_2));
        Press(f, QKeySequence(Qt::Key_Insert));
        Press(f, QKeySequence(Qt::CTRL | Qt::Key_I));
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Browsing);
        QVERIFY(f.window->script.dialogs.isEmpty() || f.window->script.dialogs.last().title
                                                          != QStringLiteral("Импорт вопросов!"));
    }

    // Tab runs through the record as it reads: level, question, A, B, C, D, explanation, and the
    // attach button; every control on the way has a name of its own for a screen reader.
    void tabRunsThroughTheRecordAsItReads()
    {
        EditorWindowFixture f;
        QVector<QuestionRow> rows = ThreeRows();
        rows[1].A5 = QStringLiteral("пояснение.htm");
        f.openBase(rows);
        f.window->base().table().moveTo(1);
        Activate(f);
        QWidget *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
        grid->setFocus();
        QStringList passed;
        QStringList names;
        for (int n = 0; n < 8; ++n) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            passed << w->objectName();
            names << w->accessibleName();
        }
        QCOMPARE(passed, QStringList({"level2", "questionField", "answerAField", "answerBField",
                                      "answerCField", "answerDField", "explanationField",
                                      "attachButton"}));
        for (const QString &name : names)
            QCOMPARE(names.count(name), 1);
        QCOMPARE(names.value(0), QStringLiteral("Уровень 2"));
        QCOMPARE(f.find<QWidget>(QStringLiteral("levelSelector"))->accessibleName(),
                 QStringLiteral("Уровень вопроса"));
        QVERIFY(!grid->accessibleName().isEmpty());
        // The level moves with the arrow keys, as a click in the selector moves it.
        f.find<QRadioButton>(QStringLiteral("level2"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(f.window->base().table().current().level, 3);
        // Space on the attach button opens its dialog.
        f.find<QToolButton>(QStringLiteral("attachButton"))->setFocus();
        f.window->script.files << QStringLiteral("/doc/new.htm");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.window->base().table().current().A5, QStringLiteral("/doc/new.htm"));
    }

    // From a fresh start to a lesson registered with the questions of a spreadsheet, counted
    // from outside on the real window: each key, each file named in a file dialog and each button
    // pressed in a dialog or box that came up is one action of the teacher.
    void bankToLessonInEightActions()
    {
        QTemporaryDir programDir;
        QTemporaryDir tempDir;
        const QString folder = programDir.path() + QLatin1Char('/');
        FolderStore store(folder);
        EditorWindow window(store, folder, tempDir.path() + QLatin1Char('/'));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *lessons = window.findChild<LessonsPage *>(QStringLiteral("lessonsPage"));
        QStringList lessonErrors;
        lessons->errorHook = [&](const QString &text) { lessonErrors << text; };
        const QString bank = folder + QStringLiteral("физика.xlsx");
        const QVector<QuestionRow> questions = ThreeRows();
        WriteBytes(bank, BankExportBytes(BankFormat::Xlsx, questions, QStringLiteral("физика")));

        int actions = 0;
        QStringList answered; // what came up, for the failure message
        ModalAnswerer answerer([&](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                // The file to import is named; the save dialog's name is taken as offered.
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                if (dialog->acceptMode() == QFileDialog::AcceptOpen && name) {
                    name->setText(bank);
                    ++actions;
                }
                answered << QStringLiteral("file dialog ") + dialog->windowTitle();
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                answered << QStringLiteral("box ") + box->text();
                box->accept();
            } else {
                answered << QStringLiteral("window ") + modal->objectName();
                modal->close();
            }
            ++actions;
        });
        const auto press = [&](const QKeySequence &key) {
            Activate(window); // the wait window took the activation: the desktop gives it back
            QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
            QTest::keySequence(target, key);
            ++actions;
        };

        press(QKeySequence(Qt::CTRL | Qt::Key_I)); // the bank, named, and OK
        QCOMPARE(window.base().table().rows().size(), questions.size());
        // What the import found stays in sight over the grid, without a box to close.
        auto *notice = window.findChild<QLabel *>(QStringLiteral("noticeText"));
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().contains(QStringLiteral("добавлено вопросов: 3")),
                 qPrintable(notice->text()));
        press(QKeySequence(Qt::CTRL | Qt::Key_S)); // OK on the name offered
        const QString saved = folder + QStringLiteral("noname.faq");
        QVERIFY2(QFile::exists(saved), qPrintable(answered.join('\n')));
        press(QKeySequence(Qt::ALT | Qt::Key_2));
        auto *code = window.findChild<QLineEdit *>(QStringLiteral("lessonCodeField"));
        code->setFocus();
        QTest::keyClicks(code, QStringLiteral("PHYS1"));
        ++actions;
        press(QKeySequence(Qt::CTRL | Qt::Key_S));

        QCOMPARE(lessonErrors, QStringList());
        QVERIFY2(actions == 8, qPrintable(QStringLiteral("%1 actions:\n").arg(actions)
                                          + answered.join('\n')));
        const Lesson lesson = LoadLesson(QStringLiteral("PHYS1"), Lesson(), folder);
        QCOMPARE(lesson.questionFile, QDir::toNativeSeparators(saved));
        QVector<QuestionRow> read;
        ReadQuestionFile(lesson.questionFile, read);
        QCOMPARE(read.size(), questions.size());
    }

    // The lessons page offers the base opened or saved last, and keeps a file the teacher chose.
    void lessonsPageOffersTheBase()
    {
        EditorWindowFixture f;
        auto *file = f.find<QLineEdit>(QStringLiteral("questionFileField"));
        f.openBase(ThreeRows(), QStringLiteral("с пробелом.faq"));
        Pages(f)->setCurrentIndex(1);
        const QString quoted = QLatin1Char('"')
            + QDir::toNativeSeparators(f.programFolder + QStringLiteral("с пробелом.faq"))
            + QLatin1Char('"');
        QCOMPARE(file->text(), quoted);
        // A new base has no file yet: the old offer goes.
        Pages(f)->setCurrentIndex(0);
        f.click(QStringLiteral("newBaseButton"));
        Pages(f)->setCurrentIndex(1);
        QCOMPARE(file->text(), QString());
        // A file the teacher typed stays when another base is opened.
        file->setText(QStringLiteral("/класс/своя.faq"));
        Pages(f)->setCurrentIndex(0);
        f.openBase(ThreeRows(), QStringLiteral("другая.faq"));
        Pages(f)->setCurrentIndex(1);
        QCOMPARE(file->text(), QStringLiteral("/класс/своя.faq"));
        // Its save button answers Ctrl+S there, and says so (the other buttons' hints are
        // checked with the tool bars).
        QCOMPARE(f.button(QStringLiteral("saveLessonButton"))->statusTip(),
                 QStringLiteral("Сохранить тему! (Ctrl+S)"));
    }

    // A level clicked in an empty base makes a record nobody typed into: the import after it asks
    // nothing, the base is not marked changed by it, and it saves.
    void levelClickInEmptyBaseIsNoChange()
    {
        EditorWindowFixture f;
        f.click(QStringLiteral("newBaseButton"));
        QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("level4")), Qt::LeftButton, {},
                          QPoint(5, 8));
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Appending);
        QVERIFY(!f.window->base().baseChanged());

        const QString bank = f.programFolder + QStringLiteral("bank.xlsx");
        WriteBytes(bank, BankExportBytes(BankFormat::Xlsx, ThreeRows(), QStringLiteral("bank")));
        f.window->script.files << bank;
        f.click(QStringLiteral("importButton"));
        QCOMPARE(f.window->asked(), QStringList());
        QCOMPARE(f.window->base().table().rows(), ThreeRows());

        const QString saved = f.programFolder + QStringLiteral("bank.faq");
        f.window->script.files << saved;
        f.click(QStringLiteral("saveButton"));
        QCOMPARE(f.window->errors(), QStringList());
        QVector<QuestionRow> read;
        ReadQuestionFile(saved, read);
        QCOMPARE(read, ThreeRows());

        // What the teacher typed into such a record is asked about, and kept on Yes.
        f.click(QStringLiteral("newBaseButton"));
        QTest::mouseClick(f.find<QRadioButton>(QStringLiteral("level4")), Qt::LeftButton, {},
                          QPoint(5, 8));
        f.window->base().table().setText(WorkTable::QQ, QStringLiteral("Свой?"));
        QVERIFY(f.window->base().baseChanged());
        f.window->script.yesNoCancel << YesNoCancel::Yes;
        f.window->script.files << bank;
        f.click(QStringLiteral("importButton"));
        QCOMPARE(f.window->asked(), QStringList({"ync Сохранить сделанные изменения?"}));
        QCOMPARE(f.window->base().table().rows().size(), 4);
    }
};

QTEST_MAIN(TestEditorUiKeys)
#include "test_editorui_keys.moc"
