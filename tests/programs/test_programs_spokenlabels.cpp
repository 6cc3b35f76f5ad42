// What a screen reader reads of the labels whose text changes in both programs: the text the
// person sees, never a fixed name, once the program has changed it.

// Before the grade sheet's header: its row function SheetRow would hide the bank formats' struct.
#include "questionbase.h"

#include "answerlog.h"
#include "editorwindowfixture.h"
#include "explanationbrowser.h"
#include "gradesheetpage.h"
#include "helpwindow.h"
#include "levelproposaldialog.h"
#include "phonecall.h"
#include "phonedialog.h"
#include "questionfile.h"
#include "results.h"
#include "serverlogin.h"
#include "serverlogindialog.h"
#include "testsupport.h"
#include "uifixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What a row builds lives here until the row ends.
using Keep = std::vector<std::shared_ptr<void>>;
// Brings up the window that holds the label, lets the program change the label's text as it
// does for the person in front of it, and gives the label (null when that did not come about).
using Scene = std::function<QLabel *(Keep &keep)>;

template<typename T, typename... Args> T &Kept(Keep &keep, Args &&...args)
{
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    keep.push_back(made);
    return *made;
}

const QString Lesson = QStringLiteral("ИСТ");

// Twenty students' answers to four questions of base.faq, each question right for some.
QVector<AnswerRecord> ClassAnswers(const QVector<QuestionRow> &questions)
{
    QVector<AnswerRecord> answers;
    for (int q = 0; q < questions.size(); ++q)
        for (int s = 0; s < 20; ++s) {
            AnswerRecord a;
            a.lesson = Lesson;
            a.studentKey = RegisterKey(QStringLiteral("Ученик %1").arg(s));
            a.questionFile = QStringLiteral("base.faq");
            a.digest = QuestionDigest(questions[q].QQ, questions[q].A1);
            a.level = questions[q].level;
            a.choice = (s + q * 5) % 20 < 3 + 5 * q ? AnswerChoice::Right : AnswerChoice::Third;
            a.seconds = 7;
            answers << a;
        }
    return answers;
}

QVector<QuestionRow> FourQuestions()
{
    return {Row(1, QStringLiteral("Трудный?")), Row(1, QStringLiteral("Средний?")),
            Row(2, QStringLiteral("Лёгкий?")), Row(2, QStringLiteral("Ниже среднего?"))};
}

QLabel *FindCount(Keep &keep)
{
    auto &f = Kept<EditorWindowFixture>(keep);
    f.openBase(ThreeRows());
    f.window->activateWindow();
    if (!QTest::qWaitForWindowActive(f.window))
        return nullptr;
    auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
    auto *field = f.find<QLineEdit>(QStringLiteral("findField"));
    TypeText(field, QStringLiteral("й?")); // "Первый?", "Второй?", "Третий?"
    QTest::keyClick(field, Qt::Key_F3);
    return f.find<QLabel>(QStringLiteral("findCount"));
}

QLabel *QuestionStatistics(Keep &keep)
{
    auto &f = Kept<EditorWindowFixture>(keep);
    f.store.saveLesson(Lesson, {QStringLiteral("Ф"), QStringLiteral("1"), QStringLiteral("101"),
                                QStringLiteral("История"), QStringLiteral("Тема"),
                                QStringLiteral("base.faq")});
    WriteQuestionFile(f.programFolder + QStringLiteral("base.faq"), FourQuestions());
    WriteResult(Lesson, QStringLiteral("Ученик 1"), 3, QStringLiteral("Удовлетворительно"),
                f.programFolder);
    for (const AnswerRecord &a : ClassAnswers(FourQuestions()))
        AppendAnswer(a, f.programFolder);
    auto *page = f.find<GradeSheetPage>(QStringLiteral("gradeSheetPage"));
    page->promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return Lesson;
    };
    bool failed = false;
    page->errorHook = page->informHook = [&failed](const QString &text) {
        qWarning("%s", qPrintable(text));
        failed = true;
    };
    f.click(QStringLiteral("buildSheetButton"));
    if (failed)
        return nullptr;
    return f.find<QLabel>(QStringLiteral("statsSummary"));
}

QLabel *LevelsSummary(Keep &keep)
{
    const QVector<QuestionRow> questions = FourQuestions();
    auto &dialog = Kept<LevelProposalDialog>(keep, Lesson, ClassAnswers(questions),
                                             QStringLiteral("base.faq"), questions);
    dialog.minAnswersSpin()->setValue(21); // more than any question has: nothing to propose
    dialog.minAnswersSpin()->setValue(10);
    return dialog.findChild<QLabel *>(QStringLiteral("proposalSummary"));
}

QLabel *LoginLabel(Keep &keep, const char *name)
{
    ServerLogin login;
    login.server = QStringLiteral("host=school.example dbname=kvizor");
    login.reason = QStringLiteral("password authentication failed");
    login.refusedBefore = true;
    auto &dialog = Kept<ServerLoginDialog>(keep, login);
    return dialog.findChild<QLabel *>(QLatin1String(name));
}

QLabel *GameBoard(Keep &keep)
{
    QVector<QuestionRow> rows;
    for (int level = 1; level <= 15; ++level)
        rows << Row(level, QStringLiteral("Вопрос %1?").arg(level));
    auto &game = Kept<UiGame>(keep, rows);
    game.start(QStringLiteral("Петров"));
    game.form->setBoardText(QStringLiteral("1 000 000"));
    return game.find<QLabel>(QStringLiteral("boardText"));
}

QLabel *CallText(Keep &keep)
{
    auto &dialog = Kept<PhoneDialog>(keep);
    auto &call = Kept<PhoneCall>(keep, 3, QStringLiteral("1234567"), QStringLiteral("Думаю, это B."),
                                 PhoneCall::CuePlayer());
    QTimer::singleShot(0, &dialog, [&] {
        call.hangUp();
        dialog.reject();
    });
    dialog.run(call);
    return dialog.findChild<QLabel *>(QStringLiteral("callText"));
}

QLabel *ExplanationMessage(Keep &keep)
{
    auto &browser = Kept<ExplanationBrowser>(keep);
    browser.setPluginFile(QStringLiteral("/nonexistent/kvizor_explanation.so"));
    browser.open(QUrl::fromLocalFile(QStringLiteral("/nonexistent/где.htm")));
    return browser.findChild<QLabel *>(QStringLiteral("explanationMessage"));
}

QLabel *HelpSearchStatus(Keep &keep)
{
    auto &help = Kept<HelpWindow>(keep);
    auto *search = help.findChild<QLineEdit *>(QStringLiteral("helpSearch"));
    search->setText(QStringLiteral("слово, которого нет"));
    QTest::keyClick(search, Qt::Key_Return);
    return help.findChild<QLabel *>(QStringLiteral("helpStatus"));
}

} // namespace

Q_DECLARE_METATYPE(Scene)

class TestProgramsSpokenLabels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void screenReaderReadsTheChangedText_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QString>("shown"); // a part of the text the person sees
        QTest::newRow("editor: find count") << Scene(FindCount) << QStringLiteral("2 из 3");
        QTest::newRow("editor: the questions' statistics")
            << Scene(QuestionStatistics) << QStringLiteral("ответов: 80");
        QTest::newRow("editor: levels proposed") << Scene(LevelsSummary)
                                                 << QStringLiteral("Ответов учтено: 80");
        QTest::newRow("editor: server's address")
            << Scene([](Keep &k) { return LoginLabel(k, "serverAddressLabel"); })
            << QStringLiteral("school.example");
        QTest::newRow("editor: login refused")
            << Scene([](Keep &k) { return LoginLabel(k, "loginReasonLabel"); })
            << QStringLiteral("password authentication failed");
        QTest::newRow("game: board") << Scene(GameBoard) << QStringLiteral("1 000 000");
        QTest::newRow("game: phone call") << Scene(CallText) << QStringLiteral("1234567");
        QTest::newRow("game: explanation not shown")
            << Scene(ExplanationMessage) << QStringLiteral("не показано");
        QTest::newRow("help: search") << Scene(HelpSearchStatus) << QStringLiteral("Не найдено");
    }

    // The label's accessible name is the text on screen, so a screen reader says "2 из 3" and
    // not what the label is for; what it is for stays as its description.
    void screenReaderReadsTheChangedText()
    {
        QFETCH(Scene, scene);
        QFETCH(QString, shown);
        Keep keep;
        QLabel *label = scene(keep);
        QVERIFY(label);
        QVERIFY2(label->text().contains(shown), qPrintable(label->text()));
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(label);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), label->text());
        QVERIFY(!reader->text(QAccessible::Description).isEmpty());
    }
};

QTEST_MAIN(TestProgramsSpokenLabels)
#include "test_programs_spokenlabels.moc"
