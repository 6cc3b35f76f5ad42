// Whole games on the real window: what the examinee sees from the start over the answers, the
// lifelines and the stop to the grade, and the refused starts.
#include "uifixture.h"

#include "keypad.h"
#include "explanationbrowser.h"
#include "gamefixture.h"
#include "gradientbutton.h"
#include "gametexts.h"
#include "messagewindow.h"
#include "pictures.h"
#include "inifile.h"
#include "registry.h"
#include "testsupport.h"
#include "pollchart.h"
#include "phonedialog.h"
#include "wavfile.h"

#include <QAction>
#include <QApplication>
#include <QLCDNumber>
#include <QLibraryInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWebEngineView>
#include <QtTest>

namespace {

// A short name for the conversion to QColor, so the many colour comparisons below fit on one line.
QColor C(Colour c)
{
    return ToQColor(c);
}

// True only when a single recorded snapshot held this text with both colours and the caption
// "Kvizor" at once; parts seen in different snapshots do not count. An empty `seen` gives false.
bool SawMessage(const UiGame &g, const QString &text, Colour background, Colour textColour)
{
    for (const Seen &s : g.seen)
        if (s.message == text && s.messageBackground == C(background)
            && s.messageText == C(textColour) && s.messageCaption == QStringLiteral("Kvizor"))
            return true;
    return false;
}

// The game controls and the commands that only a running game offers.
void VerifyGameControls(const UiGame &g, bool on)
{
    // With `on` true the question widgets must be visible and the lifeline buttons and menu items
    // enabled; with false, the opposite. Each check names the control that failed.
    for (const char *name :
         {"ladder", "question", "answerButton1", "answerButton2", "answerButton3", "answerButton4"})
        QVERIFY2(g.find<QWidget>(QLatin1String(name))->isVisible() == on, name);
    for (const char *name : {"fiftyFiftyButton", "phoneButton", "audienceButton", "stopButton"})
        QVERIFY2(g.tool(name)->isEnabled() == on, name);
    for (const char *name : {"audienceItem", "phoneItem", "fiftyFiftyItem", "stopItem"})
        QVERIFY2(g.action(name)->isEnabled() == on, name);
}

// The ladder line of `level` as the game marks it.
void VerifyLadderLine(const UiGame &g, int level, bool current)
{
    const QLineEdit *e = g.ladder(level);
    // Levels 5, 10 and 15 are the grade marks and get their own colours.
    const bool mark = level % 5 == 0;
    // Column 4 of the ladder text carries the marker: in "  1 >       100" it is '>' for the
    // current level, and '-' on every other line.
    QCOMPARE(e->text().at(4), current ? QLatin1Char('>') : QLatin1Char('-'));
    QCOMPARE(e->palette().color(QPalette::Text),
             current ? C(Colour::LadderCurrentText)
                     : C(mark ? Colour::LadderGradeText : Colour::LadderText));
    // The current line's background is red on a grade mark and orange elsewhere; any other line is
    // black.
    QCOMPARE(e->palette().color(QPalette::Base),
             current ? C(mark ? Colour::Red : Colour::Orange) : C(Colour::Black));
}

// Counts the answer buttons with an empty caption, each bool adding 0 or 1.
int EmptyCaptions(const UiGame &g)
{
    int n = 0;
    for (int k = 1; k <= 4; ++k)
        n += g.faq(k)->text().isEmpty();
    return n;
}

} // namespace

// Each slot builds a UiGame and drives the real window through it. The fixture records the prompts
// asked, the error boxes and, in `seen`, snapshots of the screen, each with the wait `ms` it was
// taken at.
class TestGameUiGame : public QObject
{
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths lookups to test locations, so what the games write does not
    // land in the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fifteenRightAnswersEarnTheTopGrade()
    {
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Иванов И.И."));
        // The fixture records each prompt as caption and text joined by '|', in the order asked:
        // the lesson code first, then the name.
        QCOMPARE(g.prompts, (QStringList{QStringLiteral("Тест-игра|Введите код занятия:"),
                                        QStringLiteral("Представьтесь|Фамилия и инициалы студента:")}));
        QVERIFY(g.errors.isEmpty());
        VerifyGameControls(g, true);
        QCOMPARE(g.find<QTextEdit>(QStringLiteral("question"))->toPlainText(), QStringLiteral("Вопрос 1-1"));
        // The empty first entry lines the prefixes up with button numbers 1 to 4.
        const char *prefixes[] = {"", "A. ", "B. ", "C. ", "D. "};
        for (int k = 1; k <= 4; ++k) {
            QVERIFY(g.faq(k)->text().startsWith(QLatin1String(prefixes[k])));
            QCOMPARE(g.faq(k)->beginColor(), C(Colour::Blue));
            QCOMPARE(g.faq(k)->endColor(), C(Colour::Black));
        }
        // correctOnScreen gives the number of the button showing the right answer; 0 would mean
        // none of the four did.
        QVERIFY(g.correctOnScreen() > 0);
        QCOMPARE(g.ladder(1)->text(), QStringLiteral("  1 >       100"));
        VerifyLadderLine(g, 1, true);
        VerifyLadderLine(g, 15, false);
        QVERIFY(!g.find<QWidget>(QStringLiteral("board"))->isVisible());

        // Each pass checks that the marker moved to this level and left the level below, then
        // answers right.
        for (int level = 1; level <= 15; ++level) {
            QCOMPARE(g.level(), level);
            VerifyLadderLine(g, level, true);
            if (level > 1)
                VerifyLadderLine(g, level - 1, false);
            const int right = g.correctOnScreen();
            // Cleared before each answer so the snapshots scanned below come from this reveal
            // only.
            g.seen.clear();
            g.answerRight();
            // During the reveal the chosen (and right) button turned lime and the prize showed.
            bool lime = false, prize = false;
            // At level 1 the board must have shown "* 100 *", from PrizeLadder(1). Neither the
            // lime button nor the prize has to be in the first snapshot, only in some snapshot.
            for (const Seen &s : g.seen) {
                lime = lime || s.begin[right] == C(Colour::Lime);
                prize = prize || (s.boardShown && s.board == QStringLiteral("* %1 *").arg(PrizeLadder(level)));
            }
            QVERIFY2(lime && prize, qPrintable(QStringLiteral("level %1").arg(level)));
            // The grade messages follow the fifth and tenth right answers, lime with black text.
            if (level == 5)
                QVERIFY(SawMessage(g, QStringLiteral(" ВАШИ ЗНАНИЯ ОЦЕНЕНЫ НА УДОВЛЕТВОРИТЕЛЬНО!"),
                                   Colour::Lime, Colour::Black));
            if (level == 10)
                QVERIFY(SawMessage(g, QStringLiteral(" ВЫ ЗАРАБОТАЛИ ОЦЕНКУ ХОРОШО!"), Colour::Lime,
                                   Colour::Black));
            if (level == 12) // the ninth click since level 6 is turned away by the host
                QVERIFY(SawMessage(g, HostRemark(12), Colour::Blue, Colour::Yellow));
        }
        // `seen` is not cleared after level 15, so the final message and the grade below are
        // looked for in the last answer's snapshots.
        QVERIFY(SawMessage(g, QStringLiteral("Это фантастика! Поздравляем! Вы получили ПЯТЕРКУ!"),
                           Colour::Maroon, Colour::White));
        bool grade = false;
        // The grade board must have been on screen during a wait of 3000 ms.
        for (const Seen &s : g.seen)
            grade = grade || (s.ms == 3000 && s.boardShown && s.board == QStringLiteral("Оценка: Отлично"));
        QVERIFY(grade);

        // After the game the level falls back to 0, and nothing of the question or its messages
        // stays up.
        QCOMPARE(g.level(), 0);
        VerifyGameControls(g, false);
        QVERIFY(!g.find<QWidget>(QStringLiteral("board"))->isVisible());
        QVERIFY(!CurrentMessageWindow());
        // The game timer keeps running after a game ends, at 300000 ms, which is five minutes.
        auto *timer = g.find<QTimer>(QStringLiteral("gameTimer"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300000);
        // The stored result is "name|right answers|grade" with the name in upper case, so "Иванов
        // И.И." becomes "ИВАНОВ И.И.".
        QCOMPARE(g.result(QStringLiteral("ИВАНОВ И.И.")), QStringLiteral("ИВАНОВ И.И.|15|Отлично"));
    }

    void wrongAnswerShowsBothColoursAndFails()
    {
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Петров"));
        const int right = g.correctOnScreen();
        // This is always a different button: right 4 gives 1, and right 2 gives 3.
        const int chosen = right % 4 + 1;
        g.click(chosen);
        bool marked = false;
        for (const Seen &s : g.seen)
            marked = marked || (s.begin[chosen] == C(Colour::Red) && s.begin[right] == C(Colour::Lime));
        QVERIFY(marked);
        bool consoled = false;
        for (const Seen &s : g.seen)
            // Silent, the cue "false" becomes a two-second pause with the message on screen.
            consoled = consoled || (s.messageBackground == C(Colour::LightBlue) && !s.message.isEmpty()
                                    && s.ms == 2000);
        QVERIFY(consoled);
        // The board keeps the failing grade after the game.
        QCOMPARE(g.find<QLabel>(QStringLiteral("boardText"))->text(), QStringLiteral("Оценка: Неудовлетворительно"));
        VerifyGameControls(g, false);
        QCOMPARE(g.result(QStringLiteral("ПЕТРОВ")), QStringLiteral("ПЕТРОВ|0|Неудовлетворительно"));
    }

    void stopKeepsTheGradeReached()
    {
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Сидоров"));
        g.action("stopItem")->trigger(); // nothing answered yet: ignored
        QCOMPARE(g.level(), 1);
        VerifyGameControls(g, true);
        g.answerRight();
        QCOMPARE(g.level(), 2);
        g.tool("stopButton")->click();
        QCOMPARE(g.level(), 0);
        VerifyGameControls(g, false);
        // Stopping at level 2 keeps the one right answer, which is still below the first grade
        // mark at level 5.
        QCOMPARE(g.result(QStringLiteral("СИДОРОВ")), QStringLiteral("СИДОРОВ|1|Неудовлетворительно"));
    }

    // Each row lists the replies to the prompts in order. Once the list runs out the prompt is
    // cancelled, so an empty list cancels at the lesson code.
    void refusedStart_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown lesson") << QStringList{QStringLiteral("нет-такого"), QStringLiteral("Иванов")}
                                        << GameTexts::NoQuestions();
        // Cancel is no mistake: the start ends without an error box.
        QTest::newRow("cancel at the code") << QStringList{} << QString();
        QTest::newRow("cancel at the name") << QStringList{UiGame::lesson()} << QString();
        // An empty name is refused with NameRequired.
        QTest::newRow("empty name") << QStringList{UiGame::lesson(), QString()}
                                    << GameTexts::NameRequired();
        // The first game is stored as "ИВАНОВ", so the lower-case "иванов" must still be taken for
        // the same examinee.
        QTest::newRow("second attempt") << QStringList{UiGame::lesson(), QStringLiteral("иванов")}
                                        << GameTexts::SecondAttempt();
    }
    void refusedStart()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, error);
        UiGame g(QuestionRows(1));
        // For the second-attempt row a first game is played and lost, which stores a result under
        // that name.
        if (error == GameTexts::SecondAttempt()) {
            g.start(QStringLiteral("ИВАНОВ"));
            g.answerWrong();
        }
        // Only the errors of the refused start are compared, and there is at most one box.
        g.errors.clear();
        g.answers = answers;
        g.action("newGameItem")->trigger();
        QCOMPARE(g.errors, error.isEmpty() ? QStringList() : QStringList{error});
        VerifyGameControls(g, false);
        // Unlike after a finished game, the game timer does not run after a refused start.
        QVERIFY(!g.find<QTimer>(QStringLiteral("gameTimer"))->isActive());
    }

    void keysOneToFourAnswerOnlyDuringAQuestion()
    {
        UiGame g(QuestionRows(1));
        // Before a game the digit keys do nothing, and no snapshot is recorded.
        QTest::keyClick(g.form.get(), Qt::Key_3);
        QCOMPARE(g.level(), 0);
        QVERIFY(g.seen.isEmpty());
        g.start(QStringLiteral("Кузнецов"));
        // Qt's key codes for digits equal their ASCII codes, so '0' + 2 is Qt::Key_2.
        QTest::keyClick(g.form.get(), char('0' + g.correctOnScreen()));
        QCOMPARE(g.level(), 2);
        // The repeats of a key held down answer nothing.
        const char right = char('0' + g.correctOnScreen());
        // The key is pressed and held with no release: this press answers and moves the level from
        // 2 to 3.
        QTest::keyPress(g.form.get(), right);
        // A second press with the auto-repeat flag (the last argument) must be ignored, so the
        // level stays 3 and does not reach 4.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key(right), Qt::NoModifier, QString(QLatin1Char(right)), true);
        QApplication::sendEvent(g.form.get(), &repeat);
        QCOMPARE(g.level(), 3);
    }

    // Esc in the real lesson-code box cancels the start without a word.
    void escapeInTheCodeBoxCancelsQuietly()
    {
        UiGame g(QuestionRows(1));
        // Without the hook the real input dialog opens. AnswerNextModal handles it as the next
        // modal window, reading its caption and pressing Esc.
        g.form->promptHook = nullptr;
        QString box;
        AnswerNextModal([&](QWidget *modal) {
            box = modal->windowTitle();
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        g.action("newGameItem")->trigger();
        QCOMPARE(box, QStringLiteral("Тест-игра"));
        // No modal window stays open, and no error box was raised.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(g.errors, QStringList());
        VerifyGameControls(g, false);
    }

    // The keys as each layout delivers them to the window (key code, keypad flag, text) answer
    // like a click on their button, and each button's hint names its keys.
    void answerKeysOfBothLayouts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("button");
        // Each row is one key: a plain Latin letter, a shifted one, two Russian letters and two
        // keypad keys.
        QTest::newRow("a") << int(Qt::Key_A) << int(Qt::NoModifier) << "a" << 1;
        QTest::newRow("Shift+C") << int(Qt::Key_C) << int(Qt::ShiftModifier) << "C" << 3;
        // 0x0418 and 0x0412 are Qt's codes for the Cyrillic letters И and В, which the Russian
        // layout puts on the B and D keys.
        QTest::newRow("ru и") << 0x0418 << int(Qt::NoModifier) << "и" << 2;
        QTest::newRow("ru в") << 0x0412 << int(Qt::NoModifier) << "в" << 4;
        QTest::newRow("keypad 3") << int(Qt::Key_3) << int(Qt::KeypadModifier) << "3" << 3;
        // With Num Lock off, keypad 4 arrives as the left arrow with the keypad flag and no text,
        // and must still choose button 4.
        QTest::newRow("keypad 4, Num Lock off") << int(Qt::Key_Left) << int(Qt::KeypadModifier)
                                                << "" << 4;
    }
    void answerKeysOfBothLayouts()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, button);
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Морозов"));
        for (int k = 1; k <= 4; ++k) {
            // Each tooltip must name the Latin letter, the Russian letter and the digit of its
            // button.
            const AnswerKeys keys = KeysOfAnswer(k);
            const QString hint = g.faq(k)->toolTip();
            QVERIFY2(hint.contains(keys.letter) && hint.contains(keys.russianLetter)
                         && hint.contains(keys.digit),
                     qPrintable(hint));
        }
        // The event is built the way the platform delivers it and sent straight to the window,
        // without a release.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(g.form.get(), &press);
        QVERIFY(!g.seen.isEmpty());
        // The first snapshot after the key shows its button in pure red (255, 0, 0), whichever
        // answer is right.
        QCOMPARE(g.seen.first().begin[button], QColor(255, 0, 0));
    }

    void fiftyFiftyEmptiesTwoWrongAnswers()
    {
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Смирнов"));
        g.tool("fiftyFiftyButton")->click();
        // Exactly two captions are emptied, and the right answer keeps its button.
        QCOMPARE(EmptyCaptions(g), 2);
        QVERIFY(g.correctOnScreen() > 0);
        QVERIFY(!g.tool("fiftyFiftyButton")->isEnabled());
        QVERIFY(!g.action("fiftyFiftyItem")->isEnabled());
        // The other lifelines stay on.
        QVERIFY(g.tool("phoneButton")->isEnabled() && g.tool("audienceButton")->isEnabled() && g.tool("stopButton")->isEnabled());
        // A click on an emptied answer is wrong.
        int empty = 1;
        // Starts at button 1 and stops at the first empty caption; two exist, so the loop ends
        // within the four buttons.
        while (!g.faq(empty)->text().isEmpty())
            ++empty;
        g.click(empty);
        // The emptied button counts as a wrong answer: zero right, and the game is failed.
        QCOMPARE(g.result(QStringLiteral("СМИРНОВ")), QStringLiteral("СМИРНОВ|0|Неудовлетворительно"));
    }

    void audiencePollChart_data()
    {
        QTest::addColumn<bool>("fiftyFirst");
        QTest::newRow("all four answers") << false;
        QTest::newRow("after fifty-fifty") << true;
    }
    void audiencePollChart()
    {
        QFETCH(bool, fiftyFirst);
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Попов"));
        if (fiftyFirst)
            g.action("fiftyFiftyItem")->trigger();
        g.tool("audienceButton")->click();
        auto *panel = g.find<PollChart>(QStringLiteral("pollChart"));
        QVERIFY(panel->isVisible());
        // The panel is 242 by 186, centred on the 1024-pixel width: x = (1024 - 242) / 2 = 391, y
        // = 56.
        QCOMPARE(panel->geometry(), QRect((1024 - 242) / 2, 56, 242, 186));
        const QVector<PollBar> bars = panel->bars();
        // There is one bar per answer still shown, so two after fifty-fifty.
        QCOMPARE(bars.size(), fiftyFirst ? 2 : 4);
        const QStringList marks = panel->markTexts();
        double sum = 0;
        const Colour colours[] = {Colour::Red, Colour::Lime, Colour::Blue, Colour::Yellow};
        for (int i = 0; i < bars.size(); ++i) {
            // Maps the bar letter to a button number, so 'C' gives 'C' - 'A' + 1 = 3.
            const int k = bars[i].letter.at(0).unicode() - 'A' + 1;
            QVERIFY(!g.faq(k)->text().isEmpty());
            // The colour follows the button, not the bar's position: A red, B lime, C blue, D
            // yellow. If fifty-fifty keeps B and D, the bars are lime and yellow.
            QCOMPARE(bars[i].colour, colours[k - 1]);
            // Each mark reads the letter, then ": ", then the percent text ending in " %".
            QCOMPARE(marks[i], bars[i].letter + QStringLiteral(": ") + bars[i].percentText);
            QVERIFY(marks[i].endsWith(QStringLiteral(" %")));
            sum += bars[i].percent;
        }
        // The shares add up to 100 within 0.01, which leaves room for rounding.
        QVERIFY(qAbs(sum - 100) < 0.01);
        QVERIFY(!g.tool("audienceButton")->isEnabled());
        QVERIFY(!g.action("audienceItem")->isEnabled());

        // Ten ticks of the game timer take the chart away.
        g.find<QTimer>(QStringLiteral("gameTimer"))->setInterval(5);
        // With a 5 ms interval the ten ticks take about 50 ms, well within the default wait of
        // QTRY_VERIFY.
        QTRY_VERIFY(!panel->isVisible());
    }

    void answeringHidesThePoll()
    {
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Васильев"));
        g.action("audienceItem")->trigger();
        QVERIFY(g.find<QWidget>(QStringLiteral("pollChart"))->isVisible());
        g.answerRight();
        // An answer takes the chart down at once, without waiting for the ticks.
        QVERIFY(!g.find<QWidget>(QStringLiteral("pollChart"))->isVisible());
    }

    void phoneFriendDialsAndConnects()
    {
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Фёдоров"));
        PhoneDialog *tel = g.form->phoneDialog();
        QStringList checks;
        // Clicking the phone button returns only after the call, so the checks run from a zero
        // timer that fires while the dialog is up. Failures go into `checks` and are reported once
        // the click returns.
        QTimer::singleShot(0, tel, [&] {
            const auto fail = [&](const QString &what) { checks << what; };
            // Without the dialog the remaining checks mean nothing, so this one ends them.
            if (!tel->isVisible())
                return fail(QStringLiteral("dialog not shown"));
            if (tel->windowTitle() != QStringLiteral("Звонок другу!"))
                fail(QStringLiteral("caption"));
            auto *label = tel->findChild<QLabel *>(QStringLiteral("callText"));
            auto *lcd = tel->findChild<QLCDNumber *>(QStringLiteral("dialledNumber"));
            auto *keypad = tel->findChild<Keypad *>(QStringLiteral("keypad"));
            auto *image = tel->findChild<QLabel *>(QStringLiteral("friendPicture"));
            auto *timeBtn = tel->findChild<GradientButton *>(QStringLiteral("hangUpButton"));
            // The number to dial is the last seven characters of the label.
            const QString number = label->text().right(7);
            if (!label->text().startsWith(QStringLiteral("Наберите номер телефона: \n\n        ")))
                fail(QStringLiteral("number text"));
            // While dialling, the label sits at (88, 8) in green.
            if (label->pos() != QPoint(88, 8) || !label->styleSheet().contains(QLatin1String("0, 255, 0")))
                fail(QStringLiteral("dialling label"));
            if (!keypad->isVisible() || !lcd->isVisible() || image->isVisible())
                fail(QStringLiteral("dialling controls"));
            if (timeBtn->text() != QStringLiteral("30"))
                fail(QStringLiteral("countdown"));
            // The 451 by 118 dialog, the keypad, the seven-digit display and the countdown button
            // all have set places and sizes.
            if (tel->size() != QSize(451, 118) || keypad->geometry() != QRect(27, 8, 55, 72)
                || lcd->geometry() != QRect(11, 85, 93, 21) || timeBtn->geometry() != QRect(370, 81, 73, 30)
                || lcd->digitCount() != 7)
                fail(QStringLiteral("dialog geometry"));
            // The keypad's rows "123", "456", "789", "*0#".
            if (keypad->key(QLatin1Char('1'))->geometry().topLeft() != keypad->childrenRect().topLeft()
                || keypad->key(QLatin1Char('#'))->geometry().bottomRight() != keypad->childrenRect().bottomRight()
                || keypad->key(QLatin1Char('0'))->x() != keypad->key(QLatin1Char('5'))->x()
                || keypad->key(QLatin1Char('*'))->y() <= keypad->key(QLatin1Char('7'))->y())
                fail(QStringLiteral("keypad rows"));
            // The dialog uses a cursor drawn from a bitmap, not a stock shape.
            if (tel->cursor().shape() != Qt::BitmapCursor)
                fail(QStringLiteral("arrow cursor"));
            // The first digit on the keypad, a wrong digit corrected, the rest on the keyboard.
            QTest::mouseClick(keypad->key(number.at(0)), Qt::LeftButton);
            // After the first digit is clicked on the keypad, a wrong second digit is typed (1 if
            // the right one is 0, otherwise 0) and then erased with Backspace.
            QTest::keyClick(tel, number.at(1) == QLatin1Char('0') ? Qt::Key_1 : Qt::Key_0);
            QTest::keyClick(tel, Qt::Key_Backspace);
            // Digits two to six come from the keyboard, with i running from 1 to 5.
            for (int i = 1; i < 6; ++i)
                QTest::keyClicks(tel, number.mid(i, 1));
            // Six digits show as the number they form, e.g. "123456" as 123456. Comparing integers
            // drops leading zeros on both sides.
            if (lcd->intValue() != number.left(6).toInt())
                fail(QStringLiteral("display shows %1").arg(lcd->intValue()));
            if (image->isVisible())
                fail(QStringLiteral("connected too early"));
            // The seventh digit connects: the friend's picture replaces the keypad and the
            // display.
            QTest::keyClicks(tel, number.mid(6, 1));
            if (!image->isVisible() || image->pixmap().isNull() || keypad->isVisible() || lcd->isVisible())
                fail(QStringLiteral("connected controls"));
            // When the friend replies, the label moves to (70, 8) and turns cyan.
            if (label->pos() != QPoint(70, 8) || !label->styleSheet().contains(QLatin1String("0, 255, 255")))
                fail(QStringLiteral("reply label"));
            // The reply breaks its lines with '\n' only, with no '\r' left in it.
            if (!label->text().contains(QLatin1Char('\n')) || label->text().contains(QLatin1Char('\r')))
                fail(QStringLiteral("reply text"));
            QTest::mouseClick(timeBtn, Qt::LeftButton);
        });
        // This click blocks for the whole call; the hang-up click in the timer ends it.
        g.tool("phoneButton")->click();
        QVERIFY2(checks.isEmpty(), qPrintable(checks.join(QStringLiteral("; "))));
        QVERIFY(!tel->isVisible());
        QVERIFY(!g.tool("phoneButton")->isEnabled());
        QVERIFY(!g.action("phoneItem")->isEnabled());
        // A call does not answer the question.
        QCOMPARE(g.level(), 1); // the question goes on
    }

    // The countdown ends the call by itself; the lifeline is used up all the same.
    void phoneCountdownEndsTheCall()
    {
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Орлов"));
        PhoneDialog *tel = g.form->phoneDialog();
        QString lastCaption;
        int ticks = 0;
        QTimer::singleShot(0, tel, [&] {
            // The dialog's own countdown timer is found by name, and the extra slot logs each new
            // caption it shows.
            auto *timer = tel->findChild<QTimer *>(QStringLiteral("countdown"));
            auto *timeBtn = tel->findChild<GradientButton *>(QStringLiteral("hangUpButton"));
            connect(timer, &QTimer::timeout, tel, [&, timeBtn] {
                if (timeBtn->text() == lastCaption)
                    return; // a tick that came after the call ended
                lastCaption = timeBtn->text();
                if (++ticks == 5) { // shown again, as after a minimise: the countdown goes on
                    QShowEvent shown;
                    QApplication::sendEvent(tel, &shown);
                }
            });
            timer->setInterval(1); // thirty seconds, shortened
        });
        // This blocks until the countdown hangs up, since nobody dials.
        g.action("phoneItem")->trigger();
        QVERIFY(!tel->isVisible());
        // Thirty distinct captions, 29 down to 0. Had the show event restarted the countdown, the
        // captions would climb back and the count would pass 30.
        QCOMPARE(lastCaption, QStringLiteral("0"));
        QCOMPARE(ticks, 30);
        QVERIFY(!g.action("phoneItem")->isEnabled());
        QCOMPARE(g.level(), 1);
    }

    // While an answer is revealed the host is the registry's picture file from "FOTO", centred
    // 55 pixels from the top; a file that is not a picture leaves the built-in host.
    void hostPictureDuringTheReveal_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("picture file") << QByteArray("bmp") << QSize(40, 60);
        // When the file cannot be read as a picture, the built-in host is expected at its own
        // size.
        QTest::newRow("not a picture") << QByteArray("BM garbage") << BuiltInPicture(QStringLiteral("VEDOK")).size();
    }
    void hostPictureDuringTheReveal()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, shown);
        UiGame g(QuestionRows(1));
        // The game folder's FOTO subfolder holds the host picture.
        QVERIFY(QDir(g.folder).mkdir(QStringLiteral("FOTO")));
        const QString path = g.folder + QStringLiteral("FOTO/host.bmp");
        if (file == "bmp") {
            // A real 40 by 60 BMP; the other row writes bytes that begin like a BMP but are not
            // one.
            QImage picture(40, 60, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            QVERIFY(picture.save(path, "BMP"));
        } else {
            WriteBytes(path, file);
        }
        // The registry's "настройки" section names the host file by its name within FOTO.
        IniWriteText(RegistryPath(g.folder), QStringLiteral("настройки"), QStringLiteral("Ведущий"),
                     QStringLiteral("host.bmp"));
        g.start(QStringLiteral("Лебедев"));
        g.seen.clear();
        g.answerWrong();
        QVERIFY(!g.seen.isEmpty());
        // The first snapshot of the wrong answer's reveal gives the host's place on screen.
        const QRect during = g.seen.first().hostPicture;
        QCOMPARE(during.size(), shown);
        // The picture is centred on the 1024-pixel width, 55 pixels down, so a 40-pixel picture
        // sits at x = 492.
        QCOMPARE(during.topLeft(), QPoint((1024 - shown.width()) / 2, 55));
    }

    // A synchronous cue played on a real sound device lasts its length, and a click on an answer
    // made meanwhile is thrown away: the question still waits afterwards.
    void synchronousCueHoldsInput()
    {
        KV_REQUIRE(!QMediaDevices::audioOutputs().isEmpty(), "no audio output on this machine");
        UiGame g(QuestionRows(1));
        g.start(QStringLiteral("Соколов"));
        // The first cue of the process starts the audio back end, which may take its time.
        const QString warmUp = g.folder + QStringLiteral("short.wav");
        WriteBytes(warmUp, SilentWav(400));
        // Played in full before the timed cue, so the start-up delay falls outside the
        // measurement.
        QVERIFY(g.form->playCue(warmUp, CueMode::Sync));
        const QString cue = g.folder + QStringLiteral("cue.wav");
        WriteBytes(cue, SilentWav(8000)); // one second
        const int correct = g.correctOnScreen();
        bool clicked = false;
        // 300 ms into the one-second cue, a click on the right button and the key 1 are sent; both
        // must be dropped.
        QTimer::singleShot(300, [&] {
            QTest::mouseClick(g.faq(correct), Qt::LeftButton);
            QTest::keyClick(g.form.get(), Qt::Key_1);
            clicked = true;
        });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(g.form->playCue(cue, CueMode::Sync));
        // The synchronous call must last at least the WAV's own length.
        QVERIFY2(timer.elapsed() >= WavDurationMs(cue), qPrintable(QString::number(timer.elapsed())));
        QVERIFY(clicked);
        // Lets anything still queued from the click run before the checks; the level stays 1 and
        // the question still waits.
        QCoreApplication::processEvents();
        QCOMPARE(g.level(), 1);
        QVERIFY(g.engine->questionShown());
    }

    void explanationOpensAndCollapses()
    {
        QVector<QuestionRow> rows = QuestionRows(1);
        // The first question gets the page file name, which the game opens from its folder, as the
        // URL check below shows.
        rows[0].A5 = QStringLiteral("expl.html");
        UiGame g(rows);
        WriteBytes(g.folder + QStringLiteral("expl.html"),
                   "<html><head><meta charset=\"utf-8\"><title>Озеро Байкал</title></head>"
                   "<body><p>Самое глубокое озеро на Земле.</p></body></html>");
        auto *browser = g.find<QWidget>(QStringLiteral("explanationBrowser"));
        g.start(QStringLiteral("Морозов"));
        // With an explanation, the browser takes the layout's explanation rectangle.
        QCOMPARE(browser->geometry(), g.form->screenLayout().explanation);
        // The page lies beside the host picture and the ladder; the poll chart is on top.
        const auto topAt = [&](const char *name) {
            QWidget *w = g.find<QWidget>(QLatin1String(name));
            QWidget *client = w->parentWidget();
            QWidget *top = client->childAt(w->geometry().center());
            while (top && top->parentWidget() != client)
                top = top->parentWidget();
            return top ? top->objectName() : QString();
        };
        // topAt takes the widget under the centre of a control and climbs to the child of the
        // window's client area, so the name returned is whatever lies on top at that point.
        QCOMPARE(topAt("hostPicture"), QStringLiteral("hostPicture"));
        QCOMPARE(topAt("explanationBrowser"), QStringLiteral("explanationBrowser"));
        QCOMPARE(topAt("ladder"), QStringLiteral("ladder"));
        g.action("audienceItem")->trigger();
        // Once up, the poll chart covers the centre of its own area.
        QCOMPARE(topAt("pollChart"), QStringLiteral("pollChart"));
        QCOMPARE(g.form->explanationUrl(), QUrl::fromLocalFile(g.folder + QStringLiteral("expl.html")));
        // The browser engine really loads and shows the page.
        auto *view = qobject_cast<QWebEngineView *>(
            g.find<ExplanationBrowser>(QStringLiteral("explanationBrowser"))->view());
        // The browser engine can take long to start, hence the 60000 ms wait for the page title.
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("Озеро Байкал"), 60000);
        QCOMPARE(view->url(), QUrl::fromLocalFile(g.folder + QStringLiteral("expl.html")));
        g.answerRight();
        // Once the question is answered, the browser collapses to a height of 1.
        QCOMPARE(browser->height(), 1);
    }

    // A page view plugin that is missing or is not one: the browser says so in place of the
    // page, naming the plugin file, and the game goes on without an error box.
    void explanationWithoutPlugin_data()
    {
        QTest::addColumn<QString>("plugin");
        QTest::newRow("missing") << QStringLiteral("nowhere/libkvizor_explanation.so");
        QTest::newRow("not a library") << QStringLiteral("text.so");
        QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
        const QStringList offscreen = platforms.entryList({QStringLiteral("*offscreen*")});
        // Qt's offscreen platform plugin is a real plugin of another kind, and this row is added
        // only where that file is found.
        if (!offscreen.isEmpty())
            QTest::newRow("another kind of plugin") << platforms.filePath(offscreen.first());
    }

    void explanationWithoutPlugin()
    {
        QFETCH(QString, plugin);
        UiGame g(QuestionRows(1, QStringLiteral("expl.html")));
        // Relative names are taken within the game folder: "nowhere/..." does not exist there, and
        // "text.so" is written just below.
        if (QDir::isRelativePath(plugin))
            plugin = g.folder + plugin;
        WriteBytes(g.folder + QStringLiteral("text.so"), "not a plugin");
        auto *browser = g.find<ExplanationBrowser>(QStringLiteral("explanationBrowser"));
        browser->setPluginFile(plugin);
        g.start(QStringLiteral("Морозов"));
        QCOMPARE(g.level(), 1);
        QCOMPARE(browser->geometry(), g.form->screenLayout().explanation);
        // No page view is made; instead a message label fills the browser's rectangle.
        QVERIFY(!browser->view());
        const auto *message = g.find<QLabel>(QStringLiteral("explanationMessage"));
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->geometry(), browser->rect());
        // The message names the plugin path with native separators.
        QVERIFY2(message->text().contains(QDir::toNativeSeparators(plugin)), qPrintable(message->text()));
        QVERIFY(message->text().contains(QStringLiteral("expl.html")));

        g.answerRight();
        QCOMPARE(g.level(), 2);
        QCOMPARE(browser->geometry(), g.form->screenLayout().explanation); // the next one, told the same way
        QVERIFY(message->isVisible());
        QVERIFY(message->text().contains(QDir::toNativeSeparators(plugin)));
        // All of this goes on without an error box.
        QVERIFY(g.errors.isEmpty());
    }
};

// The window tests need widgets, so QTEST_MAIN builds a full application.
QTEST_MAIN(TestGameUiGame)
#include "test_gameui_game.moc"
