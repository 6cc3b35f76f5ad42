// The editor's main window as it opens and as its frame works: caption, sizes, tool bars and
// their hints, the pages and their help topics, the status line, accessible names.
#include "editorwindowfixture.h"

#include "recordnavigator.h"
#include "questionbase.h"
#include "recordingeditordisplay.h"
#include "urlcatcher.h"

#include <QAccessible>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QStandardPaths>
#include <QLineEdit>
#include <QMap>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Runs `check` on the modal window that `action` shows, then closes that window.
void OnModal(const std::function<void(QWidget *)> &check, const std::function<void()> &action)
{
    // seen records that the timer callback ran; if action() never opens a modal window, seen stays
    // false and the final check fails instead of letting the test pass without checking anything.
    bool seen = false;
    // The zero-delay timer must be armed before action() is called, because action() blocks in the
    // modal window's own event loop, and that loop is what fires the callback.
    QTimer::singleShot(0, [&] {
        // QTRY_VERIFY keeps processing events until a modal window is active or the timeout
        // passes; a failure returns from the lambda only, so seen stays false and the outer check
        // fails as well.
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget *modal = QApplication::activeModalWidget();
        seen = true;
        check(modal);
        // check runs while the window is still open; closing it afterwards ends the modal loop so
        // that action() can return.
        modal->close();
    });
    action();
    QVERIFY(seen);
}

class TestEditorUiWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every other slot; test mode sends the settings the window writes to Qt's
    // test locations rather than the user's own.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SetUpEditorApplication();
    }

    // The window as the fixture builds it: names, caption, application name, first outer geometry,
    // font, bar heights and the three pages in order.
    void windowAtStart()
    {
        EditorWindowFixture f;
        EditorWindow *w = f.window;
        QCOMPARE(w->objectName(), QStringLiteral("editorWindow"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Kvizor"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Kvizor Модуль преподавателя."));
        // The display name falls back to the application name when none is set, so the two must
        // agree.
        QVERIFY(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
        // frameGeometry includes the window frame, so this is the outer place and size, not the
        // client area.
        QCOMPARE(w->frameGeometry(), QRect(139, 88, 649, 486));
        QVERIFY(!w->windowIcon().isNull());
        QCOMPARE(w->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(w->font().pointSize(), 8);
        QCOMPARE(f.find(QStringLiteral("generalToolBar"))->height(), 45);
        // The general tool bar itself carries the exit hint, not only the exit button.
        QCOMPARE(f.find(QStringLiteral("generalToolBar"))->toolTip(), QStringLiteral("Выход из программы"));
        QCOMPARE(f.find(QStringLiteral("questionsToolBar"))->height(), 45);
        QCOMPARE(f.find<QStatusBar>(QStringLiteral("statusLine"))->height(), 19);

        auto *pages = f.find<QTabWidget>(QStringLiteral("pages"));
        QCOMPARE(pages->count(), 3);
        const QStringList names{"questionsPage", "lessonsTab", "gradesTab"};
        const QStringList captions{"Вопросы", "Темы", "Оценки"};
        // Names and captions are compared by index, so reordering the pages fails here.
        for (int n = 0; n < 3; ++n) {
            QCOMPARE(pages->widget(n)->objectName(), names[n]);
            QCOMPARE(pages->tabText(n), captions[n]);
        }
        QCOMPARE(pages->currentIndex(), 0);
        // The lessons page and the grade sheet are filled in later; their layouts are ready.
        QVERIFY(f.find(QStringLiteral("lessonsTab"))->layout());
        QVERIFY(f.find(QStringLiteral("gradesTab"))->layout());
    }

    // Hints, sizes and start states of the tool bar buttons.
    void toolButtons_data()
    {
        // Each row gives a button's object name, its hint, and whether it is enabled at start with
        // no base open.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("exit") << "exitButton" << "Выход из программы" << true;
        QTest::newRow("help") << "helpContentsButton" << "Помощь" << true;
        QTest::newRow("about") << "aboutButton" << "О программе" << true;
        QTest::newRow("web") << "webPageButton" << "Web сайт программы" << true;
        QTest::newRow("mail") << "mailButton" << "Написать письмо автору" << true;
        // The part after '|' is the key list that toolButtons appends to the tip in brackets.
        QTest::newRow("open") << "openButton" << "Открыть базу вопросов!|Ctrl+O" << true;
        // Import starts a new base when none is open.
        QTest::newRow("import") << "importButton" << "Добавить из текстового файла!|Ctrl+I" << true;
        QTest::newRow("new") << "newBaseButton" << "Создать новый вопросник!|Ctrl+N" << true;
        // Rows marked false expect the button greyed at start.
        QTest::newRow("save") << "saveButton" << "Сохранить файл!|Ctrl+S, Ctrl+Shift+S" << false;
        QTest::newRow("check") << "checkBaseButton" << "Проверить базу вопросов!" << false;
        QTest::newRow("undo") << "undoButton" << "Отменить изменение|Ctrl+Z" << false;
        // Two key sequences stay one string after the bar and are shown exactly as written.
        QTest::newRow("redo") << "redoButton" << "Вернуть изменение|Ctrl+Y, Ctrl+Shift+Z" << false;
        QTest::newRow("history") << "historyButton" << "История изменений" << true;
        QTest::newRow("page help") << "questionsHelpButton" << "Подсказка" << true;
    }
    void toolButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(bool, enabled);
        EditorWindowFixture f;
        // f.button looks the tool button up by object name; the QVERIFY stops the row before a
        // null pointer is used.
        QToolButton *b = f.button(name);
        QVERIFY(b);
        // "hint|keys": the hints name the keys, the accessible name is the hint alone.
        const QString text = hint.section(QLatin1Char('|'), 0, 0);
        const QString keys = hint.section(QLatin1Char('|'), 1);
        const QString shown = keys.isEmpty() ? text : text + QStringLiteral(" (%1)").arg(keys);
        QCOMPARE(b->toolTip(), shown);
        QCOMPARE(b->statusTip(), shown);
        QCOMPARE(b->accessibleName(), text);
        // Every tool button has the same 40×40 size, whatever its hint.
        QCOMPARE(b->size(), QSize(40, 40));
        QCOMPARE(b->isEnabled(), enabled);
        QVERIFY(!b->icon().isNull());
        QVERIFY(b->x() >= 5); // the blank strip at the tool bar's left end
    }

    // Places and sizes on the page "Вопросы" at the window's first size, in pixels within the
    // page. The record's fields stand 23 pixels apart, their frames touching; the explanation,
    // the last of them, is a pixel higher.
    void questionsPagePlaces_data()
    {
        // Each row gives an object name, its rectangle in questionsPage coordinates, and a
        // tooltip; an empty hint skips the tooltip check.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("hint");
        QTest::newRow("levels") << "levelSelector" << QRect(86, 208, 545, 37) << "Уровень вопроса";
        // The question ends at 249 + 23 = 272, where the first answer row starts; the second
        // answer row starts at 295 and the explanation at 318, ending at 342.
        QTest::newRow("question") << "questionField" << QRect(86, 249, 545, 23) << "Вопрос";
        QTest::newRow("correct") << "answerAField" << QRect(85, 272, 260, 23) << "Правильный ответ";
        QTest::newRow("wrong B") << "answerBField" << QRect(371, 272, 260, 23) << "Вариант ложного ответа";
        QTest::newRow("wrong C") << "answerCField" << QRect(85, 295, 260, 23) << "Вариант ложного ответа";
        QTest::newRow("wrong D") << "answerDField" << QRect(371, 295, 260, 23) << "Вариант ложного ответа";
        QTest::newRow("explanation") << "explanationField" << QRect(85, 318, 523, 24) << "Файл с пояснениями!";
        // The attach button starts where the explanation ends (85 + 523 = 608) and ends at 631,
        // the right edge shared with the question field (86 + 545) and answer B (371 + 260).
        QTest::newRow("attach") << "attachButton" << QRect(608, 319, 23, 22) << "Подклеить файл!";
        QTest::newRow("navigator") << "recordNavigator" << QRect(85, 345, 541, 22) << "";
    }
    void questionsPagePlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, hint);
        EditorWindowFixture f;
        QWidget *w = f.find(name);
        QVERIFY(w);
        QWidget *page = f.find(QStringLiteral("questionsPage"));
        // mapTo below needs the page to be among the widget's parents, so this is checked first.
        QVERIFY(page->isAncestorOf(w));
        // The top-left corner is mapped through any containers in between and paired with the
        // size, so the rectangle holds however deeply the widget is nested.
        QCOMPARE(QRect(w->mapTo(page, QPoint(0, 0)), w->size()), place);
        if (!hint.isEmpty())
            QCOMPARE(w->toolTip(), hint);
    }

    // Grid size and place under the page's tool bar, its seven titles and widths, and its colours
    // read from a rendered image.
    void gridColumnsAndLooks()
    {
        EditorWindowFixture f;
        auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
        QVERIFY(grid);
        // 160 pixels is the grid's height at the first window size, and the window-size tests
        // start from the same figure.
        QCOMPARE(grid->height(), 160);
        // right below the page's tool bar
        QCOMPARE(grid->mapTo(f.find(QStringLiteral("questionsPage")), QPoint(0, 0)).y(), 45);
        QCOMPARE(grid->width(), f.find(QStringLiteral("questionsPage"))->width());
        QCOMPARE(grid->toolTip(), QStringLiteral("База данных вопросов\nдля игры\n\"Kvizor\""));
        const QStringList titles{"№", "Вопрос", "Правильный ответ", "Ложный ответ", "Ложный ответ",
                                 "Ложный ответ", "Файл пояснений"};
        // Widths in pixels in column order, the narrow 20 being the number column.
        const QList<int> widths{20, 450, 150, 150, 150, 150, 250};
        QCOMPARE(grid->model()->columnCount(), 7);
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            QCOMPARE(grid->columnWidth(c), widths[c]);
        }
        QVERIFY(grid->verticalHeader()->isVisible()); // the record indicator
        // Title row navy with aqua text, cells silver with black text.
        const QImage shot = grid->grab().toImage();
        // Skipping the vertical header and 100 more pixels puts x inside the "Вопрос" title, since
        // the number column is only 20 wide; y = 3 lies in the title row.
        QCOMPARE(shot.pixelColor(grid->verticalHeader()->width() + 100, 3), QColor(0, 0, 0x80));
        // The grid's centre lies well below the title row, so this reads the cells' background.
        QCOMPARE(shot.pixelColor(grid->width() / 2, grid->height() / 2), QColor(0xc0, 0xc0, 0xc0));
    }

    void displayFieldsAndLabels()
    {
        EditorWindowFixture f;
        const struct
        {
            const char *name;
            QColor text;
        } fields[] = {{"questionField", Qt::yellow}, {"answerAField", Qt::cyan}, {"answerCField", Qt::green},
                      {"answerBField", Qt::green}, {"answerDField", Qt::green}, {"explanationField", Qt::yellow}};
        for (const auto &field : fields) {
            auto *edit = f.find<QLineEdit>(QLatin1String(field.name));
            QVERIFY(edit);
            QVERIFY(edit->isReadOnly());
            QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::black));
            QCOMPARE(edit->palette().color(QPalette::Text), field.text);
            // pixelSize() is -1 for a font set in points, so this also requires the font to be set
            // in pixels.
            QCOMPARE(edit->font().pixelSize(), 13);
        }
        QStringList labels;
        // The record's labels stand among its fields (the find bar has labels of its own).
        for (const QLabel *l : f.find(QStringLiteral("recordFields"))->findChildren<QLabel *>()) {
            labels << l->text();
            QVERIFY(l->font().bold());
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
            // Only checks that some effect is set, not which kind.
            QVERIFY(l->graphicsEffect());
        }
        // Sorting both lists makes the comparison independent of the order the labels were created
        // in.
        labels.sort();
        // The second answer's letter is the Cyrillic В, the others are Latin.
        QStringList expected{QStringLiteral("A:"), QStringLiteral("C:"), QStringLiteral("D:"),
                             QStringLiteral("\u0412:"), QStringLiteral("Вопрос:"),
                             QStringLiteral("Ответы:")};
        expected.sort();
        QCOMPARE(labels, expected);
        // Each answer's letter labels its field.
        QCOMPARE(f.find<QLabel>(QStringLiteral("answerBLabel"))->buddy(), f.find(QStringLiteral("answerBField")));
        QCOMPARE(f.find<QLabel>(QStringLiteral("answerCLabel"))->buddy(), f.find(QStringLiteral("answerCField")));
    }

    void levelSelectorItems()
    {
        EditorWindowFixture f;
        auto *group = f.find<QGroupBox>(QStringLiteral("levelSelector"));
        QCOMPARE(group->title(), QStringLiteral("Уровень вопроса"));
        // The loop takes findChildren order as creation order, with the button labelled 0 first.
        const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
        QCOMPARE(items.size(), 16);
        int lastX = -1;
        for (int n = 0; n < 16; ++n) {
            QCOMPARE(items[n]->text(), QString::number(n));
            // x strictly increasing with y fixed proves one row in label order.
            QVERIFY(items[n]->x() > lastX); // sixteen columns, one row
            QCOMPARE(items[n]->y(), items[0]->y());
            lastX = items[n]->x();
            QVERIFY(!items[n]->isChecked());
        }
    }

    // The navigator's hints show in the status line only, and every button there is idle on
    // the closed table.
    void navigatorHintsInStatusLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("key");
        // Each pair is a navigator button's object name and the hint it should show.
        const char *rows[][2] = {
            {"navFirst", "Первая"}, {"navPrior", "Предыдущая"}, {"navNext", "Следующая"},
            {"navLast", "Последняя"}, {"navInsert", "Добавить"}, {"navEdit", "Редактировать"},
            {"navDelete", "Удалить"}, {"navPost", "Сохранить"}, {"navCancel", "Отмена"},
            {"navRefresh", "Пересчитать данные"}};
        // The line names the key of a button that has one.
        const QMap<QString, QString> keys = {{"navInsert", "Ins"}, {"navDelete", "Ctrl+Del"},
                                             {"navPost", "Ctrl+Return"}, {"navCancel", "Esc"},
                                             {"navRefresh", "F5"}};
        // keys.value gives an empty string for buttons absent from the map, so first, prior, next,
        // last and edit expect the bare hint.
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1])
                                << keys.value(QString::fromUtf8(r[0]));
    }
    void navigatorHintsInStatusLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        QFETCH(QString, key);
        EditorWindowFixture f;
        QToolButton *b = f.button(name);
        QVERIFY(b);
        QCOMPARE(b->parentWidget()->objectName(), QStringLiteral("recordNavigator"));
        // No tooltip: the hint reaches the user only through the status line and the accessible
        // name.
        QVERIFY(b->toolTip().isEmpty());
        QCOMPARE(b->accessibleName(), hint);
        // Every navigator button is disabled while no table is open.
        QVERIFY(!b->isEnabled());
        auto *status = f.find<QStatusBar>(QStringLiteral("statusLine"));
        QTest::mouseMove(b);
        // Polls, because the status message arrives through events after the hover. navDelete
        // expects "Удалить (Ctrl+Del)" and navFirst just "Первая".
        QTRY_COMPARE(status->currentMessage(),
                     key.isEmpty() ? hint : hint + QStringLiteral(" (%1)").arg(key));
    }

    // Page help and F1: 40 at start, then the topic of the page shown; 10 outside the pages.
    void helpContexts()
    {
        EditorWindowFixture f;
        auto *pages = f.find<QTabWidget>(QStringLiteral("pages"));
        // Each click appends one topic to helpTopics; questions, then grades, lessons and
        // questions again give 40, 70, 60, 40.
        f.click(QStringLiteral("questionsHelpButton"));
        pages->setCurrentIndex(2);
        f.click(QStringLiteral("sheetHelpButton")); // the help button of the grade sheet page
        pages->setCurrentIndex(1);
        f.click(QStringLiteral("lessonsHelpButton")); // the help button of the lessons page
        pages->setCurrentIndex(0);
        f.click(QStringLiteral("questionsHelpButton"));
        QCOMPARE(f.window->helpTopics, QList<int>({40, 70, 60, 40}));

        // Cleared so that only the F1 presses are counted below.
        f.window->helpTopics.clear();
        f.window->activateWindow();
        // Key clicks reach the window's shortcuts only once it is active.
        QVERIFY(QTest::qWaitForWindowActive(f.window));
        f.find(QStringLiteral("questionGrid"))->setFocus();
        // With focus in the grid on the first page, F1 records 40.
        QTest::keyClick(f.window, Qt::Key_F1);
        pages->setCurrentIndex(2);
        // A fresh line edit on the grades page takes focus, so the second F1 is resolved from
        // inside that page and records 70.
        auto *probe = new QLineEdit(f.find(QStringLiteral("gradesTab")));
        probe->show();
        probe->setFocus();
        QTest::keyClick(f.window, Qt::Key_F1);
        QCOMPARE(f.window->helpTopics, QList<int>({40, 70}));
        // A widget outside the pages, such as the about button, and a null widget both map to 10.
        QCOMPARE(f.window->helpContextOf(f.button(QStringLiteral("aboutButton"))), 10);
        QCOMPARE(f.window->helpContextOf(nullptr), 10);

        f.click(QStringLiteral("helpContentsButton"));
        // helpContents counts clicks on the contents button.
        QCOMPARE(f.window->helpContents, 1);
    }

    void aboutWebAndMail()
    {
        EditorWindowFixture f;
        OnModal([](QWidget *about) {
            QCOMPARE(about->windowTitle(), QStringLiteral("Kvizor Модуль преподавателя."));
        }, [&] { f.click(QStringLiteral("aboutButton")); });

        // The catcher must exist before the clicks; it collects the opened URLs in order instead
        // of handing them to a browser.
        UrlCatcher catcher;
        f.click(QStringLiteral("webPageButton"));
        f.click(QStringLiteral("mailButton"));
        QCOMPARE(catcher.urls.size(), 2);
        // Only the path's end is checked, so the host may be anything.
        QVERIFY(catcher.urls[0].path().endsWith(QLatin1String("/vorbal.html")));
        QCOMPARE(catcher.urls[1].scheme(), QStringLiteral("mailto"));
        // The mail link's query must carry the program's name.
        QVERIFY(catcher.urls[1].query().contains(QLatin1String("Kvizor")));
    }

    // The window's own dialogs, not the scripted ones: the file dialog takes its title, filter,
    // folder and preset name from the command; the delete question is a warning with OK and
    // Cancel.
    void realDialogs()
    {
        QTemporaryDir program;
        QTemporaryDir temp;
        FolderStore store(program.path());
        // The window gets real folders with a trailing slash; both temporary folders are removed
        // when the test returns.
        EditorWindow w(store, program.path() + QLatin1Char('/'), temp.path() + QLatin1Char('/'));
        w.show();
        const QString chosen = program.path() + QStringLiteral("/урок.faq");
        // Left empty when the dialog is cancelled, as the open-file check further down relies on.
        std::optional<QString> answer;
        OnModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Kvizor"));
            QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("Вопросы (*.faq)")});
            QCOMPARE(dialog->directory().absolutePath(), program.path());
            QCOMPARE(dialog->defaultSuffix(), QStringLiteral("faq"));
            QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
            dialog->selectFile(chosen);
            // selectFile sets the result first, then invoking accept acts as pressing OK.
            QMetaObject::invokeMethod(dialog, "accept");
        }, [&] {
            // The arguments are title, filter, suffix, folder and preset name, matching the checks
            // in the dialog callback.
            answer = w.chooseSaveFile({QStringLiteral("Kvizor"), QStringLiteral("Вопросы (*.faq)"),
                                       QStringLiteral("faq"), program.path(), QStringLiteral("урок.faq")});
        });
        QCOMPARE(answer.value_or(QString()), chosen);

        // Closing the dialog without accepting it is a cancel, so no file comes back.
        OnModal([](QWidget *modal) { modal->close(); }, [&] {
            answer = w.chooseOpenFile({QStringLiteral("Kvizor"), QStringLiteral("Вопросник (*.faq)"),
                                       QStringLiteral("faq"), program.path(), QString()});
        });
        QVERIFY(!answer);

        // ok starts true so that a false result proves the box answered Cancel.
        bool ok = true;
        OnModal([](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("Удалить запись?"));
            QCOMPARE(box->icon(), QMessageBox::Warning);
            QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        }, [&] { ok = w.askOkCancel(QStringLiteral("Удалить запись?")); });
        QVERIFY(!ok); // closing the box is Cancel
    }

    // At its first show the window offers the table an editor left behind, in its own box with
    // the buttons "Восстановить" and "Нет"; recovering makes it the current, changed base.
    void leftOverTableIsOfferedAtStart()
    {
        QTemporaryDir program;
        QTemporaryDir temp;
        {
            RecordingEditorDisplay display;
            WorkTable table(display);
            // Created in the folder later passed to the window as its temp folder.
            table.create(temp.filePath(QStringLiteral("Qz00009.dbf")));
            // One row, so the offer should report one question.
            QVERIFY(table.appendRows({{3, QStringLiteral("«Забытый» вопрос"), QStringLiteral("Да"),
                                       {}, {}, {}, {}}}));
        }
        FolderStore store(program.path());
        EditorWindow w(store, program.path() + QLatin1Char('/'), temp.path() + QLatin1Char('/'));
        QStringList buttons;
        QString text;
        // A repeating 10 ms timer is used because the box appears at some point after show(); it
        // stops at the first box it finds.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            text = box->text();
            QAbstractButton *recover = nullptr;
            for (QAbstractButton *b : box->buttons()) {
                buttons << b->text();
                if (b->text() == QStringLiteral("Восстановить"))
                    recover = b;
            }
            // Without a recover button the box is closed, so the test goes on and the button
            // comparison reports the fault.
            if (recover)
                recover->click();
            else
                box->close();
        });
        poll.start();
        // Before show() nothing is open: the offer comes with the first show, not with
        // construction.
        QVERIFY(!w.base().table().isActive());
        w.show();
        QTRY_VERIFY(!text.isEmpty());
        QVERIFY2(text.endsWith(QStringLiteral("Восстановить её?")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Вопросов в ней: 1")), qPrintable(text));
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Восстановить", "Нет"}));
        // Polls until the recovery has opened the table.
        QTRY_VERIFY(w.base().table().isActive());
        QCOMPARE(w.base().table().current().QQ, QStringLiteral("«Забытый» вопрос"));
        // A recovered base counts as changed, which is why saving is enabled.
        QVERIFY(w.base().baseChanged());
        QVERIFY(w.findChild<QToolButton *>(QStringLiteral("saveButton"))->isEnabled());
    }

    // A screen reader can name every control of the window.
    void everyControlHasAnAccessibleName()
    {
        EditorWindowFixture f;
        QStringList nameless;
        for (QWidget *w : f.window->findChildren<QWidget *>()) {
            // Only buttons, line edits, item views, group boxes and tab widgets count as controls
            // here.
            const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w)
                || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QGroupBox *>(w)
                || qobject_cast<QTabWidget *>(w);
            // Unnamed widgets and Qt's own "qt_" internals are skipped.
            if (!control || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // A missing interface or an empty name both put the widget on the list, with its class
            // name for the failure message.
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
            if (!a || a->text(QAccessible::Name).isEmpty())
                nameless << w->objectName() + QLatin1Char(' ') + w->metaObject()->className();
        }
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1String(", "))));
    }
};

// QTEST_MAIN builds the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TestEditorUiWindow)
#include "test_editorui_window.moc"
