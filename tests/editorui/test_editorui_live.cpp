// Lessons opened and closed from "Темы" and "Оценки", and the class's games on "Оценки", with a
// store that keeps openings and tells its games (a server's stand-in), driven by objectName.
#include "fakelivestore.h"
#include "gradesheetpage.h"
#include "lessonopeningpanel.h"
#include "lessonspage.h"

#include "registry.h"
#include "results.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTextDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Answers the opening dialog once it is up: `minutes` > 0 for "на N минут", 0 for "до закрытия",
// -1 to cancel. False when no dialog came up.
bool AnswerOpeningDialog(QPushButton *openButton, int minutes)
{
    // The answer is queued before the click: the click opens a modal dialog whose own event loop
    // then runs the timer. The lambda finds that dialog through activeModalWidget.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Returning here leaves `seen` false, which is how a caller finds out that no opening
        // dialog ever came up.
        if (!dialog || dialog->objectName() != QStringLiteral("openLessonDialog"))
            return;
        seen = true;
        if (minutes > 0) {
            dialog->findChild<QRadioButton *>(QStringLiteral("openForMinutes"))->click();
            dialog->findChild<QSpinBox *>(QStringLiteral("openMinutes"))->setValue(minutes);
        } else if (minutes == 0) {
            dialog->findChild<QRadioButton *>(QStringLiteral("openUntilClosed"))->click();
        }
        // Any minutes value of zero or more confirms the dialog; -1 presses its cancel button.
        const QString button = minutes >= 0 ? QStringLiteral("openLessonOk") : QStringLiteral("openLessonCancel");
        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    });
    QTest::mouseClick(openButton, Qt::LeftButton);
    return seen;
}

LiveGame Game(const QString &name, const QString &address, bool finished)
{
    LiveGame game;
    game.name = name;
    game.seatHost = QStringLiteral("pc-%1").arg(address.section(QLatin1Char('.'), -1));
    game.seatAddress = address;
    // A finished game sits at level 9 with the grade Хорошо; an unfinished one sits at level 4
    // with no grade.
    game.level = finished ? 9 : 4;
    // Started ten minutes ago, with the last answer twenty seconds ago, both counted from the
    // moment the game is built.
    game.startedAt = QDateTime::currentDateTime().addSecs(-600);
    game.lastAnswerAt = QDateTime::currentDateTime().addSecs(-20);
    game.finished = finished;
    game.grade = finished ? QStringLiteral("Хорошо") : QString();
    return game;
}

const QString Lesson1 = QStringLiteral("ФИЗ-1");

} // namespace

class TestEditorUiLive : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void openingFromEitherPageCallsTheStoreWithTheLength_data();
    void openingFromEitherPageCallsTheStoreWithTheLength();
    void closingAsksFirstAndSaysWhatBecomesOfTheGames();
    void gradeSheetOpensTheLessonTypedWhenNoneIsShown();
    void liveTableShowsTheGamesAndRefreshesOnlyWhenTold();
    void sheetRefreshesWhenTheLessonsResultsChange();
    void helpOfEachPageNamesItsNewControls();

private:
    LessonOpeningPanel *panelOf(const QString &page) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<FakeLiveStore> m_store;
    std::unique_ptr<LessonsPage> m_lessons;
    std::unique_ptr<GradeSheetPage> m_sheet;
    QStringList m_errors;
    QStringList m_questions;
    bool m_answerYes = false;
    QString m_typed; // what the grade sheet's prompt answers
};

void TestEditorUiLive::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path() + QLatin1Char('/');
    // Every test starts with ФИЗ-1 registered and one result for Петрова, so the grade sheet has
    // something to build.
    SaveLesson(Lesson1, {QStringLiteral("ФИЗМАТ"), QStringLiteral("2"), QStringLiteral("Ф-21"),
                         QStringLiteral("ФИЗИКА"), QStringLiteral("Оптика"), QStringLiteral("a.faq")},
               m_folder);
    WriteResult(Lesson1, QStringLiteral("Петрова А.В."), 9, QStringLiteral("Хорошо"), m_folder);
    m_store = std::make_unique<FakeLiveStore>(m_folder);
    m_errors.clear();
    m_questions.clear();
    m_answerYes = false;
    m_typed.clear();

    m_lessons = std::make_unique<LessonsPage>(*m_store, m_folder);
    m_lessons->errorHook = [this](const QString &text) { m_errors << text; };
    // The yes/no hook records each question and answers with m_answerYes, which is false unless a
    // test sets it.
    m_lessons->askYesNoHook = [this](const QString &text) {
        m_questions << text;
        return m_answerYes;
    };
    // Both pages are built on the same store and folder, so an opening made on either page can be
    // seen through the store's calls.
    m_sheet = std::make_unique<GradeSheetPage>(*m_store, m_folder);
    m_sheet->errorHook = m_lessons->errorHook;
    m_sheet->askYesNoHook = m_lessons->askYesNoHook;
    // An empty m_typed makes the prompt count as cancelled; anything else is returned as the
    // lesson code typed.
    m_sheet->promptHook = [this](const QString &, const QString &) -> std::optional<QString> {
        if (m_typed.isEmpty())
            return std::nullopt;
        return m_typed;
    };
    m_lessons->resize(649, 440);
    m_sheet->resize(900, 600);
    m_lessons->show();
    m_sheet->show();
    // Waiting only for the sheet is enough, since it is the second window shown.
    QVERIFY(QTest::qWaitForWindowExposed(m_sheet.get()));
}

void TestEditorUiLive::cleanup()
{
    // The pages were built on the store, so they are destroyed before it, and the temporary folder
    // goes last.
    m_sheet.reset();
    m_lessons.reset();
    m_store.reset();
    m_dir.reset();
}

LessonOpeningPanel *TestEditorUiLive::panelOf(const QString &page) const
{
    // Any name other than Темы picks the grade sheet page.
    QWidget *owner = page == QStringLiteral("Темы") ? static_cast<QWidget *>(m_lessons.get())
                                                    : static_cast<QWidget *>(m_sheet.get());
    return owner->findChild<LessonOpeningPanel *>(QStringLiteral("lessonOpeningPanel"));
}

void TestEditorUiLive::openingFromEitherPageCallsTheStoreWithTheLength_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("minutes"); // -1: cancelled
    QTest::addColumn<QStringList>("calls");
    // A regular expression; 45 minutes from a time after 23:15 end on the next day, which the
    // state names with its date.
    QTest::addColumn<QString>("state");
    // Each of the three cases runs on both pages, giving six rows.
    for (const QString &page : {QStringLiteral("Темы"), QStringLiteral("Оценки")}) {
        // Worked example: 45 minutes gives the store call "open ФИЗ-1 45", and a state line ending
        // with the closing time.
        QTest::addRow("%s, 45 minutes", qPrintable(page))
            << page << 45 << QStringList{"open ФИЗ-1 45"} << "^Занятие ФИЗ-1: открыто до (\\d\\d\\.\\d\\d\\.\\d{4} )?\\d\\d:\\d\\d\\.$";
        QTest::addRow("%s, until closed", qPrintable(page))
            << page << 0 << QStringList{"open ФИЗ-1 0"} << "^Занятие ФИЗ-1: открыто\\.$";
        // A cancelled dialog makes no store call. The state pattern for this row is never checked,
        // because the test returns first.
        QTest::addRow("%s, cancelled", qPrintable(page))
            << page << -1 << QStringList() << "^Занятие ФИЗ-1: открыто\\.$";
    }
}

void TestEditorUiLive::openingFromEitherPageCallsTheStoreWithTheLength()
{
    QFETCH(QString, page);
    QFETCH(int, minutes);
    QFETCH(QStringList, calls);
    QFETCH(QString, state);
    // The lesson chosen as the page chooses it: typed into the code field, or the sheet built.
    if (page == QStringLiteral("Темы")) {
        // Set in lower case; the expected store call still names ФИЗ-1, so the page uses the code
        // in capitals.
        m_lessons->findChild<QLineEdit *>(QStringLiteral("lessonCodeField"))->setText(QStringLiteral("физ-1"));
        m_lessons->loadLesson();
    } else {
        m_typed = Lesson1;
        QTest::mouseClick(m_sheet->findChild<QToolButton *>(QStringLiteral("buildSheetButton")), Qt::LeftButton);
    }
    LessonOpeningPanel *panel = panelOf(page);
    QVERIFY(panel);
    // An explicit opening entry is put in the store before each click, so every row starts from
    // the same stored state.
    m_store->openings[Lesson1] = LessonOpening{false, {}};
    QVERIFY(AnswerOpeningDialog(panel->findChild<QPushButton *>(QStringLiteral("openLessonButton")), minutes));
    QCOMPARE(m_store->calls, calls);
    QCOMPARE(m_errors, QStringList());
    // After a cancel there is no new state to check.
    if (minutes < 0)
        return;
    QLabel *label = panel->findChild<QLabel *>(QStringLiteral("lessonStateLabel"));
    QVERIFY2(QRegularExpression(state).match(label->text()).hasMatch(), qPrintable(label->text()));
    // A screen reader reads the label's own text (the change is told only where accessibility is
    // active, which the offscreen platform never is).
    QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
}

void TestEditorUiLive::closingAsksFirstAndSaysWhatBecomesOfTheGames()
{
    // No opening entry is stored for the lesson, so the panel starts from "открыто.".
    m_lessons->findChild<QLineEdit *>(QStringLiteral("lessonCodeField"))->setText(Lesson1);
    m_lessons->loadLesson();
    QLabel *label = panelOf(QStringLiteral("Темы"))->stateLabel();
    QCOMPARE(label->text(), QStringLiteral("Занятие ФИЗ-1: открыто.")); // nothing set: open
    auto *close = m_lessons->findChild<QPushButton *>(QStringLiteral("closeLessonButton"));

    // m_answerYes is still false, so the question is asked and answered no: there is no store call
    // and the label keeps its text.
    QTest::mouseClick(close, Qt::LeftButton); // "No"
    QCOMPARE(m_questions.size(), 1);
    QVERIFY(m_questions.constFirst().contains(QStringLiteral("Закрыть занятие ФИЗ-1?")));
    QVERIFY(m_questions.constFirst().contains(QStringLiteral("Незаконченные игры закончатся с оценкой "
                                                             "за достигнутый уровень")));
    QCOMPARE(m_store->calls, QStringList());
    QCOMPARE(label->text(), QStringLiteral("Занятие ФИЗ-1: открыто."));

    m_answerYes = true;
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(m_store->calls, QStringList{QStringLiteral("close ФИЗ-1")});
    QCOMPARE(label->text(), QStringLiteral("Занятие ФИЗ-1: закрыто."));

    // Without a code there is nothing to close: the message asks for one.
    m_lessons->findChild<QLineEdit *>(QStringLiteral("lessonCodeField"))->clear();
    // Clears the panel's lesson as well as the field, so the close button has no code to work
    // with.
    panelOf(QStringLiteral("Темы"))->showLesson(QString());
    QTest::mouseClick(close, Qt::LeftButton);
    // The close is refused before the question is asked: the store call count stays at 1 and the
    // error asks for the lesson code.
    QCOMPARE(m_store->calls.size(), 1);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.constFirst().contains(QStringLiteral("шифр занятия")));
}

void TestEditorUiLive::gradeSheetOpensTheLessonTypedWhenNoneIsShown()
{
    auto *open = m_sheet->findChild<QPushButton *>(QStringLiteral("openLessonButton"));
    // Cancelled at the prompt: nothing opens, no dialog comes.
    QVERIFY(!AnswerOpeningDialog(open, 45));
    QCOMPARE(m_store->calls, QStringList());

    // A lesson nobody played yet is opened and watched.
    m_typed = QStringLiteral("хим-2");
    // The games are stored under the code in capitals, although the prompt answers in lower case.
    m_store->games[QStringLiteral("ХИМ-2")] = {Game(QStringLiteral("Орлов О."), QStringLiteral("10.1.5.3"), false)};
    QVERIFY(AnswerOpeningDialog(open, 30));
    QCOMPARE(m_store->calls, QStringList{QStringLiteral("open ХИМ-2 30")});
    QCOMPARE(m_sheet->watchedLesson(), QStringLiteral("ХИМ-2"));
    // The live table fills in after the opening, so the test waits for the row instead of checking
    // at once.
    QTRY_COMPARE(m_sheet->liveModel()->rowCount(), 1);
    QCOMPARE(m_sheet->liveCounts()->text(), QStringLiteral("Занятие ХИМ-2. Играют: 1 · закончили: 0"));
}

void TestEditorUiLive::liveTableShowsTheGamesAndRefreshesOnlyWhenTold()
{
    // One game finished and two still playing gives the counts 2 and 1; the third seat is outside
    // 10.1.5.
    m_store->games[Lesson1] = {Game(QStringLiteral("Петрова А.В."), QStringLiteral("10.1.5.11"), true),
                               Game(QStringLiteral("Сидоров И."), QStringLiteral("10.1.5.12"), false),
                               Game(QStringLiteral("Кузнецов П."), QStringLiteral("85.140.2.7"), false)};
    m_typed = Lesson1;
    QTest::mouseClick(m_sheet->findChild<QToolButton *>(QStringLiteral("buildSheetButton")), Qt::LeftButton);
    auto *table = m_sheet->findChild<QTableView *>(QStringLiteral("liveTable"));
    QVERIFY(table);
    QLabel *counts = m_sheet->findChild<QLabel *>(QStringLiteral("liveCounts"));
    QCOMPARE(table->model()->rowCount(), 3);
    QCOMPARE(counts->text(), QStringLiteral("Занятие ФИЗ-1. Играют: 2 · закончили: 1"));
    QCOMPARE(table->model()->index(2, LiveGamesModel::Address).data().toString(), QStringLiteral("85.140.2.7"));
    // The seat outside the class's network is marked in words and on its own ground.
    QCOMPARE(table->model()->index(2, LiveGamesModel::Mark).data().toString(), QStringLiteral("другая сеть"));
    // Only the marked seat gets a background colour: the plain row 1 has none.
    QVERIFY(table->model()->index(2, 0).data(Qt::BackgroundRole).isValid());
    QVERIFY(!table->model()->index(1, 0).data(Qt::BackgroundRole).isValid());

    // Games that change without a word from the store are not read again: no polling.
    m_store->games[Lesson1][1].level = 5;
    m_store->games[Lesson1][1].finished = true;
    m_store->games[Lesson1][1].grade = QStringLiteral("Удовлетворительно");
    const int reads = m_store->gameReads;
    QTest::qWait(400);
    // Four hundred milliseconds with no new reads shows that the page reads only when the store
    // fires.
    QCOMPARE(m_store->gameReads, reads);
    // Another lesson's change is not this lesson's.
    m_store->fire(QStringLiteral("ХИМ-2"));
    QTest::qWait(400);
    QCOMPARE(m_store->gameReads, reads);
    QCOMPARE(counts->text(), QStringLiteral("Занятие ФИЗ-1. Играют: 2 · закончили: 1"));

    m_store->fire(Lesson1);
    // After the notice for ФИЗ-1, Sidorov's finished game moves one game from Играют to закончили:
    // 1 and 2.
    QTRY_COMPARE_WITH_TIMEOUT(counts->text(), QStringLiteral("Занятие ФИЗ-1. Играют: 1 · закончили: 2"), 1000);
    QCOMPARE(table->model()->index(1, LiveGamesModel::Grade).data().toString(), QStringLiteral("Удовлетворительно"));
    QCOMPARE(QAccessible::queryAccessibleInterface(counts)->text(QAccessible::Name), counts->text());

    // A burst of notices is read once; a notice for any lesson is read too.
    const int before = m_store->gameReads;
    m_store->games[Lesson1].append(Game(QStringLiteral("Орлов О."), QStringLiteral("10.1.5.13"), false));
    // Twenty notices with an empty lesson name still reach this page, and they are merged into a
    // single read.
    for (int i = 0; i < 20; ++i)
        m_store->fire(QString());
    QTRY_COMPARE_WITH_TIMEOUT(table->model()->rowCount(), 4, 1000);
    QTest::qWait(300);
    // The extra wait gives any late second read time to happen before the count is checked.
    QCOMPARE(m_store->gameReads, before + 1);
}

void TestEditorUiLive::sheetRefreshesWhenTheLessonsResultsChange()
{
    m_typed = Lesson1;
    QTest::mouseClick(m_sheet->findChild<QToolButton *>(QStringLiteral("buildSheetButton")), Qt::LeftButton);
    // The sheet shows student names in capitals.
    QVERIFY(m_sheet->view()->toPlainText().contains(QStringLiteral("ПЕТРОВА А.В.")));
    // A new result is written straight to the folder, with no notice from the store.
    WriteResult(Lesson1, QStringLiteral("Сидоров И."), 15, QStringLiteral("Отлично"), m_folder);
    QTest::qWait(300);
    // Without a notice the sheet is not rebuilt, so the new name does not appear.
    QVERIFY(!m_sheet->view()->toPlainText().contains(QStringLiteral("СИДОРОВ И.")));
    m_store->fire(Lesson1);
    QTRY_VERIFY_WITH_TIMEOUT(m_sheet->view()->toPlainText().contains(QStringLiteral("СИДОРОВ И.")), 1000);
    QCOMPARE(m_sheet->sheet()->records.size(), 2);
}

namespace {

// The help topic of a page ("ctx60"), as plain text: from its heading to the next topic's.
QString HelpTopicText(const QString &topic)
{
    // The help file's path comes from the KV_HELP_FILE macro; a file that cannot be opened gives
    // an empty text, and the caller's check then fails.
    QFile file(QStringLiteral(KV_HELP_FILE));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString html = QString::fromUtf8(file.readAll());
    // The cut starts at the topic's id attribute and ends before the next "<h2"; a topic that is
    // not found gives an empty text.
    const int start = html.indexOf(QStringLiteral("id=\"%1\"").arg(topic));
    if (start < 0)
        return QString();
    QTextDocument document;
    // QTextDocument turns the cut-out HTML into plain text, so tags and entities cannot hide a
    // control's caption.
    document.setHtml(html.mid(start, html.indexOf(QStringLiteral("<h2"), start) - start));
    return document.toPlainText();
}

} // namespace

void TestEditorUiLive::helpOfEachPageNamesItsNewControls()
{
    const QString lessons = HelpTopicText(QStringLiteral("ctx60"));
    const QString sheet = HelpTopicText(QStringLiteral("ctx70"));
    QVERIFY(!lessons.isEmpty() && !sheet.isEmpty());
    // Each page's own open and close button captions must appear in that page's help topic.
    for (QWidget *page : {static_cast<QWidget *>(m_lessons.get()), static_cast<QWidget *>(m_sheet.get())}) {
        const QString &help = page == m_lessons.get() ? lessons : sheet;
        for (const char *name : {"openLessonButton", "closeLessonButton"}) {
            const QString text = page->findChild<QPushButton *>(QString::fromLatin1(name))->text();
            QVERIFY2(help.contains(text), qPrintable(text));
        }
    }
    // The live tab, its counts line and each of its columns.
    auto *tabs = m_sheet->findChild<QTabWidget *>(QStringLiteral("sheetTabs"));
    // The live tab is the last tab of the sheet.
    QVERIFY(sheet.contains(tabs->tabText(tabs->count() - 1)));
    QVERIFY(sheet.contains(QStringLiteral("Играют: N · закончили: M")));
    for (int c = 0; c < LiveGamesModel::ColumnCount; ++c) {
        const QString caption = m_sheet->liveModel()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(sheet.contains(caption), qPrintable(caption));
    }
    // The text of both seat marks must be explained in the sheet's help.
    for (unsigned mark : {unsigned(OtherNetwork), unsigned(SharedAddress)})
        QVERIFY(sheet.contains(LiveMarkText(mark)));
}

QTEST_MAIN(TestEditorUiLive)
#include "test_editorui_live.moc"
