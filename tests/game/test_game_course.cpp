// The course of whole games: start and its refusals, the answer sequence, grading and the
// results register, the host's interjection, the game timer, sound off and input while busy.

#include "gamefixture.h"
#include "gametexts.h"
#include "results.h"
#include "inifile.h"
#include "registry.h"
#include "settings.h"
#include "testsupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

// Qt Test runs each private slot below as a test function; a slot whose name ends in _data fills
// the table of rows that the slot of the same name without it runs once per row.
class TestGameCourse : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test locations, so what the game keeps there does not
    // touch the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // init runs before every test function and every data row. Several tests below depend on the
    // answer and sound rotations and the sound switch starting from the same stored state each
    // time.
    void init() { ClearGameSettings(); }

    void wholeGameStoresGradeAndCount_data();
    void wholeGameStoresGradeAndCount();
    void stopAtFirstQuestionDoesNothing();
    void secondAttemptRefusedUntilErased();
    void abandonedGameLeavesNoResult();
    void blankNameIsAName();
    void startRefusals_data();
    void startRefusals();
    void levelWithoutRecordsRefusedBeforeNamePrompt();
    void startSetsUpLadderAndControls();
    void rightAnswerRevealsInOrder();
    void wrongAnswerConsolesAndCloses();
    void hostPictureFromRegistry_data();
    void hostPictureFromRegistry();
    void fifteenRightAnswersShowMessagesInRotation();
    void rotationsReadBackAtStart_data();
    void rotationsReadBackAtStart();
    void keysOutsideGameDoNothing();
    void answerKeys_data();
    void answerKeys();
    void answerKeyTextAnswers();
    void hostInterjection_data();
    void hostInterjection();
    void finishedGameArmsIdleExit();
    void timerRestartsBackgroundCue();
    void tickDuringItsOwnCueIsDropped();
    void soundOffTurnsPausedCuesIntoWaits();
    void soundOffWaitsPerStep_data();
    void soundOffWaitsPerStep();
    void soundSwitchToggles();
    void inputWhileBusyIsDiscarded();
    void resultWriteFailureStopsClosing();
    void resultKeptForLaterIsTold();
    void nameRecordedMeanwhileKeepsTheFirstResult();
};

namespace {

// A store that could not send the result on: it keeps it and says so, as a server's store does
// while the server does not answer.
class QueuingStore : public FolderStore
{
public:
    using FolderStore::FolderStore;
    RecordOutcome recordResult(const QString &lesson, const QString &name, int count,
                               const QString &grade) override
    {
        kept << QStringLiteral("%1|%2|%3|%4").arg(lesson, name).arg(count).arg(grade);
        return RecordOutcome::Queued;
    }
    // The records handed to this store, in the order they came.
    QStringList kept;
};

} // namespace

// The rows pin the grade bounds: 0 to 4 right answers grade Неудовлетворительно, 5 to 9
// Удовлетворительно, 10 to 14 Хорошо, 15 Отлично. The pairs 4/5 and 9/10 sit on each side of a
// bound.
void TestGameCourse::wholeGameStoresGradeAndCount_data()
{
    QTest::addColumn<int>("rightAnswers");
    QTest::addColumn<QString>("ending"); // "wrong", "stop" or "" (all fifteen right)
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("grade");

    // No ending step: the fifteenth right answer closes the game by itself.
    QTest::newRow("fifteen right") << 15 << QString() << "15" << "Отлично";
    QTest::newRow("wrong at 1") << 0 << "wrong" << "0" << "Неудовлетворительно";
    // Stopping counts only the questions answered right. One right answer, then Stop at level 2,
    // records 1, not 2.
    QTest::newRow("stop at 2") << 1 << "stop" << "1" << "Неудовлетворительно";
    QTest::newRow("wrong at 6") << 5 << "wrong" << "5" << "Удовлетворительно";
    QTest::newRow("wrong at 5") << 4 << "wrong" << "4" << "Неудовлетворительно";
    QTest::newRow("stop at 6") << 5 << "stop" << "5" << "Удовлетворительно";
    QTest::newRow("wrong at 10") << 9 << "wrong" << "9" << "Удовлетворительно";
    QTest::newRow("wrong at 11") << 10 << "wrong" << "10" << "Хорошо";
    QTest::newRow("stop at 11") << 10 << "stop" << "10" << "Хорошо";
}

void TestGameCourse::wholeGameStoresGradeAndCount()
{
    QFETCH(int, rightAnswers);
    QFETCH(QString, ending);
    QFETCH(QString, count);
    QFETCH(QString, grade);

    GameFixture game;
    QVERIFY(game.start(QStringLiteral("петров п.п.")));
    for (int i = 0; i < rightAnswers; ++i)
        game.answerRight();
    if (ending == QLatin1String("wrong"))
        game.answerWrong(); else if (ending == QLatin1String("stop")) {
        game.engine->stopAndKeep();
    }

    // Level 0 marks a finished game, whichever of the three endings closed it.
    QCOMPARE(game.state().level, 0);
    const QVector<ResultRecord> results = ReadLessonResults(GameFixture::lesson(), game.folder);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).name, QStringLiteral("ПЕТРОВ П.П."));
    QCOMPARE(results.at(0).count, count);
    QCOMPARE(results.at(0).grade, grade);
    // The grade goes on the board exactly once per game.
    QVERIFY(game.display.count(QStringLiteral("board Оценка: ") + grade) == 1);
}

// At level 1 nothing has been won yet. Stop draws nothing, keeps the level and writes no result.
void TestGameCourse::stopAtFirstQuestionDoesNothing()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    game.engine->stopAndKeep();
    QVERIFY(game.display.calls.isEmpty());
    QCOMPARE(game.state().level, 1);
    QVERIFY(ReadResult(GameFixture::lesson(), QStringLiteral("Петров"), game.folder).isEmpty());
}

void TestGameCourse::secondAttemptRefusedUntilErased()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Сидорова А.Б.")));
    game.answerWrong();

    game.display.calls.clear();
    // The letters' case differs from the first start's name, and the start is still refused as a
    // second attempt.
    QVERIFY(!game.start(QStringLiteral("СИДОРОВА а.б.")));
    QCOMPARE(game.display.only({QStringLiteral("error")}),
             QStringList{QStringLiteral("error Нельзя дважды отвечать на вопросы теста!")});
    // A refused start leaves no question on screen.
    QVERIFY(!game.engine->questionShown());

    // Once the lesson's results are erased, the same name may start again.
    EraseLesson(GameFixture::lesson(), game.folder);
    QVERIFY(game.start(QStringLiteral("сидорова А.Б.")));
}

// newGame during a game abandons it without a grade: the same examinee starts again at level 1
// with nothing won, so Stop does nothing there.
void TestGameCourse::abandonedGameLeavesNoResult()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.reach(9);
    QVERIFY(game.state().currentSum > 0);

    QVERIFY(game.start(QStringLiteral("ПЕТРОВ")));
    QCOMPARE(game.state().currentSum, 0);
    QVERIFY(ReadResult(GameFixture::lesson(), QStringLiteral("Петров"), game.folder).isEmpty());
    // An abandoned game never reaches the grade board.
    QCOMPARE(game.display.only({QStringLiteral("board Оценка")}), QStringList());
    game.engine->stopAndKeep();
    QCOMPARE(game.state().level, 1);
    QVERIFY(ReadLessonResults(GameFixture::lesson(), game.folder).isEmpty());
}

// Only the empty name is refused; blanks are a name.
void TestGameCourse::blankNameIsAName()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("   ")));
    game.answerWrong();
    QVERIFY(!ReadResult(GameFixture::lesson(), QStringLiteral("   "), game.folder).isEmpty());
}

// Each answers row scripts the prompts in turn: the lesson code first, then the name; std::nullopt
// is Cancel. prompts is how many prompts appear before the refusal. For example, "empty name"
// answers the code, gets the name prompt, answers it empty, and so sees 2 prompts and the
// nameRequired error.
void TestGameCourse::startRefusals_data()
{
    QTest::addColumn<QVector<std::optional<QString>>>("answers");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("prompts");

    using Answers = QVector<std::optional<QString>>;
    const QString noQuestions = QStringLiteral("Код занятия не содержит вопросов!");
    const QString nameRequired =
        QStringLiteral("Фамилия и инициалы студента обязательны для заполнения!");
    // A code the folder does not know gets the same error as a lesson without questions.
    QTest::newRow("unknown code") << Answers{QStringLiteral("физ-2")} << noQuestions << 1;
    QTest::newRow("empty code") << Answers{QString()} << noQuestions << 1;
    // Cancel (or Esc) is a change of mind, not a mistake: no error box.
    QTest::newRow("cancel at code") << Answers{std::nullopt} << QString() << 1;
    // The lower-case code "инф-1" gets past the code prompt, so the refusal comes at the name.
    QTest::newRow("empty name") << Answers{QStringLiteral("инф-1"), QString()} << nameRequired << 2;
    QTest::newRow("cancel at name") << Answers{QStringLiteral("инф-1"), std::nullopt}
                                    << QString() << 2;
    // The bar is the field separator of the bar-separated records in this document's stores and
    // logs, so a name holding one is refused at the name prompt.
    QTest::newRow("name with bar")
        << Answers{QStringLiteral("инф-1"), QStringLiteral("Петров|5")}
        << QStringLiteral("Фамилия и инициалы студента не должны содержать знак \"|\"!") << 2;
}

void TestGameCourse::startRefusals()
{
    QFETCH(QVector<std::optional<QString>>, answers);
    QFETCH(QString, error);
    QFETCH(int, prompts);

    GameFixture game;
    // The display answers each prompt from this list instead of waiting for typing.
    game.display.promptAnswers = answers;
    game.engine->newGame();

    QCOMPARE(game.display.only({QStringLiteral("prompt")}).size(), prompts);
    QCOMPARE(game.display.only({QStringLiteral("error")}),
             error.isEmpty() ? QStringList() : QStringList{QStringLiteral("error ") + error});
    QVERIFY(!game.engine->questionShown());
    QVERIFY(!game.engine->timerEnabled());
    // A refused start never reaches the gong.
    QCOMPARE(game.display.count(QStringLiteral("cue gong sync")), 0);
    // The timer is off after a refusal: no idle exit while nobody plays.
    game.engine->tick();
    QCOMPARE(game.display.count(QStringLiteral("quit")), 0);
}

// Levels 3 and 15 lose every record. The check comes after the code prompt and before the name
// prompt, and the error lists the missing levels in ascending order, separated by commas.
void TestGameCourse::levelWithoutRecordsRefusedBeforeNamePrompt()
{
    QVector<QuestionRow> rows = QuestionRows(1);
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [](const QuestionRow &r) { return r.level == 3 || r.level == 15; }),
               rows.end());
    GameFixture game(rows);
    QVERIFY(!game.start(QStringLiteral("Петров")));
    QCOMPARE(game.display.only({QStringLiteral("prompt"), QStringLiteral("error")}),
             (QStringList{QStringLiteral("prompt Тест-игра / Введите код занятия:"),
                          QStringLiteral("error Вопросник не содержит вопросов уровней: 3, 15!")}));
}

void TestGameCourse::startSetsUpLadderAndControls()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    const QStringList &calls = game.display.calls;

    // The ladder: markLadder(1..15), markLadder(0), then askQuestion(1) resets line 15 and marks
    // line 1.
    QStringList ladder = game.display.only({QStringLiteral("ladder")});
    // Each markLadder(k) for k = 1..15 leaves two calls, at indexes 2k-2 and 2k-1: 30 in all.
    // markLadder(0) leaves one, at 30, and askQuestion(1) leaves two more: 33. So level 5's mark
    // is at index 9 and level 15's at 29.
    QCOMPARE(ladder.size(), 2 * 15 + 1 + 2);
    QCOMPARE(ladder.at(0), QStringLiteral("ladder 15 - LadderGradeText Black"));
    QCOMPARE(ladder.at(1), QStringLiteral("ladder 1 > LadderCurrentText Orange"));
    QCOMPARE(ladder.at(9), QStringLiteral("ladder 5 > LadderCurrentText Red"));
    QCOMPARE(ladder.at(29), QStringLiteral("ladder 15 > LadderCurrentText Red"));
    QCOMPARE(ladder.at(30), QStringLiteral("ladder 1 - LadderText Black"));
    QCOMPARE(ladder.mid(31), (QStringList{QStringLiteral("ladder 15 - LadderGradeText Black"),
                                          QStringLiteral("ladder 1 > LadderCurrentText Orange")}));

    // The Russian keyboard, the prompts, the gong, the controls, then the question; each is there.
    const int keyboard = calls.indexOf(QStringLiteral("keyboard"));
    const int lessonPrompt = calls.indexOf(QStringLiteral("prompt Тест-игра / Введите код занятия:"));
    const int namePrompt = calls.indexOf(QStringLiteral("prompt Представьтесь / Фамилия и инициалы студента:"));
    const int gong = calls.indexOf(QStringLiteral("cue gong sync"));
    // The last enabling of Stop is the one that must come before the question.
    const int stop = calls.lastIndexOf(QStringLiteral("enable Stop"));
    const int question = calls.indexOf(QStringLiteral("question Вопрос 1-1"));
    QVERIFY(keyboard >= 0);
    QVERIFY(keyboard < lessonPrompt && lessonPrompt < namePrompt && namePrompt < gong && gong < stop
            && stop < question);

    // Captions "A. ".."D. " over the shuffled answers, the correct one where correctButton says.
    const QStringList captions = game.engine->captions();
    const QString prefixes[4] = {"A. ", "B. ", "C. ", "D. "};
    for (int k = 0; k < 4; ++k) {
        QVERIFY(captions.at(k).startsWith(prefixes[k]));
        QVERIFY(calls.contains(QStringLiteral("caption %1 %2").arg(k + 1).arg(captions.at(k))));
    }
    // rightButton is 1-based, so the caption is found at rightButton - 1 and must carry that
    // button's own letter prefix.
    QCOMPARE(captions.at(game.rightButton() - 1), QStringLiteral("%1Верно 1-1").arg(prefixes[game.rightButton() - 1]));
    // The start ends with a repaint, and the game's timer is running.
    QCOMPARE(calls.last(), QStringLiteral("repaint"));
    QVERIFY(game.engine->timerEnabled());
    // Level 1 plays the background cue fon1.
    QCOMPARE(game.state().backgroundCue, QStringLiteral("fon1"));
}

void TestGameCourse::rightAnswerRevealsInOrder()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    const int right = game.rightButton();
    game.display.calls.clear();
    game.engine->answer(right);

    // Takes every call made before the second question's text appears: the whole reveal of the
    // first answer.
    const QStringList reveal = game.display.calls.mid(0, game.display.calls.indexOf(QStringLiteral("question Вопрос 2-1")));
    const QStringList expected = {
        QStringLiteral("cue btnclick async"),
        QStringLiteral("picture VEDOK "),
        QStringLiteral("mark %1 Red").arg(right),
        QStringLiteral("cue pause async"),
        QStringLiteral("wait 300"),
        QStringLiteral("collapse"),
        QStringLiteral("ladder 15 - LadderGradeText Black"),
        QStringLiteral("ladder 1 > LadderCurrentText Orange"),
        QStringLiteral("mark %1 Lime").arg(right),
        QStringLiteral("wait 250"),
        QStringLiteral("board * 100 *"),
        QStringLiteral("hide Question"),
        QStringLiteral("show Board"),
        QStringLiteral("repaint"),
        QStringLiteral("message Kvizor Red White П р а в и л ь н о !!!"),
        QStringLiteral("cue appl sync"),
        QStringLiteral("cue change sync"),
        QStringLiteral("closeMessage"),
    };
    QCOMPARE(reveal, expected);
    QCOMPARE(game.state().level, 2);
    QCOMPARE(game.state().currentSum, 100);
    QVERIFY(game.display.calls.contains(QStringLiteral("board * 200 *")));
    QVERIFY(game.engine->questionShown());
}

void TestGameCourse::wrongAnswerConsolesAndCloses()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    const int right = game.rightButton();
    // The next button round the four, never the right one: right 4 gives 1, right 2 gives 3.
    const int wrong = right % 4 + 1;
    game.display.calls.clear();
    game.engine->answer(wrong);

    // only keeps the calls that begin with any of these prefixes. That leaves out pictures and
    // ladder lines, so the list holds just the marks, messages, cues, waits, board and timer
    // steps.
    QCOMPARE(game.display.only({QStringLiteral("mark"), QStringLiteral("message"), QStringLiteral("closeMessage"),
                                QStringLiteral("cue"), QStringLiteral("wait"), QStringLiteral("board"),
                                QStringLiteral("show Board"), QStringLiteral("hide Board"),
                                QStringLiteral("interval"), QStringLiteral("timer")}),
             (QStringList{
                 QStringLiteral("cue btnclick async"),
                 QStringLiteral("mark %1 Red").arg(wrong),
                 QStringLiteral("cue pause async"),
                 QStringLiteral("wait 300"),
                 QStringLiteral("mark %1 Lime").arg(right),
                 QStringLiteral("wait 250"),
                 QStringLiteral("message Kvizor LightBlue White Нужно ходить на лекции, вундеркинд!"),
                 QStringLiteral("cue false sync"),
                 QStringLiteral("closeMessage"),
                 QStringLiteral("cue final sync"),
                 QStringLiteral("board Оценка: Неудовлетворительно"),
                 QStringLiteral("show Board"),
                 QStringLiteral("cue begin async"),
                 QStringLiteral("wait 3000"),
                 QStringLiteral("hide Board"),
                 QStringLiteral("interval 300000"),
             }));
    // After a wrong answer the level is 0, no question shows and Stop is disabled.
    QCOMPARE(game.state().level, 0);
    QVERIFY(!game.engine->questionShown());
    QVERIFY(!game.engine->commandEnabled(GameCommand::Stop));
    // The rotations are saved for the next game of this program run.
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("Ответ"), -1), 1);
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("Звук"), -1), 1);
}

void TestGameCourse::hostPictureFromRegistry_data()
{
    QTest::addColumn<QString>("setting"); // "Ведущий" in "настройки"; empty: not set
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("shown");
    // With no setting, or with a file that is not in FOTO, the picture call names no file, which
    // the expected string shows as an empty name after "VEDOK ".
    QTest::newRow("not set") << QString() << false << "picture VEDOK ";
    QTest::newRow("file in FOTO") << "host.bmp" << true << "picture VEDOK host.bmp";
    QTest::newRow("file missing") << "host.bmp" << false << "picture VEDOK ";
}

// The host shown while an answer is revealed: the registry's picture file from the folder FOTO,
// else the built-in one.
void TestGameCourse::hostPictureFromRegistry()
{
    QFETCH(QString, setting);
    QFETCH(bool, fileExists);
    QFETCH(QString, shown);

    GameFixture game;
    if (!setting.isEmpty())
        IniWriteText(RegistryPath(game.folder), QStringLiteral("настройки"), QStringLiteral("Ведущий"), setting);
    if (fileExists) {
        QVERIFY(QDir(game.folder).mkdir(QStringLiteral("FOTO")));
        // Two bytes are enough: the test only checks which file name the picture call carries.
        WriteBytes(game.folder + QStringLiteral("FOTO/") + setting, "BM");
    }
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    game.engine->answer(game.rightButton());
    // Two picture calls per right answer: the host while revealing, then the GAME picture.
    QCOMPARE(game.display.only({QStringLiteral("picture")}),
             (QStringList{shown, QStringLiteral("picture GAME ")}));
}

void TestGameCourse::fifteenRightAnswersShowMessagesInRotation()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    for (int i = 0; i < 15; ++i)
        game.answerRight();

    QStringList messages;
    for (const QString &line : game.display.only({QStringLiteral("message")}))
        messages << line.section(QLatin1Char(' '), 2);
    // The praise number is the answer rotation after the click. Levels 5 and 10 show the grade
    // message instead of praise, and the 9 to 1 wrap falls on level 10, so level 11 gets praise 2.
    // Level 12's first click makes 3 and is turned away; its second makes 4.
    const auto praise = [](int r) { return QStringLiteral("Red White ") + PraiseText(r); };
    // answerRotation 1..9 wraps to 1; the click that makes it 3 again at level 12 is turned away.
    const QStringList expected = {
        praise(1), praise(2), praise(3), praise(4),
        QStringLiteral("Lime Black  ВАШИ ЗНАНИЯ ОЦЕНЕНЫ НА УДОВЛЕТВОРИТЕЛЬНО!"),
        praise(6), praise(7), praise(8), praise(9),
        QStringLiteral("Lime Black  ВЫ ЗАРАБОТАЛИ ОЦЕНКУ ХОРОШО!"),
        praise(2),
        QStringLiteral("Blue Yellow Возможно я ошибаюсь, но по-моему это не так!"),
        praise(4), praise(5), praise(6), praise(7),
        QStringLiteral("Maroon White Это фантастика! Поздравляем! Вы получили ПЯТЕРКУ!"),
    };
    QCOMPARE(messages, expected);

    // Praise cues rotate appl, yes, ugadal, winner and wrap; grade marks play "summa".
    QStringList cues;
    for (const QString &line : game.display.only({QStringLiteral("cue")})) {
        // Keeps the cues that play with a pause, except "change" and "pause", which are not part
        // of the praise rotation.
        if (line.endsWith(QLatin1String(" sync")) && !line.contains(QLatin1String("change"))
            && !line.contains(QLatin1String("pause")))
            cues << line.section(QLatin1Char(' '), 1, 1);
    }
    // The sound rotation moves on at every click, grade marks and the turned-away click included.
    // At level 5 the counter passes appl while summa plays, so level 6 plays yes. At level 12 the
    // turned-away click passes winner, so the click that counts plays appl.
    QCOMPARE(cues, (QStringList{"appl", "yes", "ugadal", "winner", "summa", "yes", "ugadal", "winner",
                                "appl", "summa", "ugadal", "appl", "yes", "ugadal", "winner",
                                "million"}));
    QCOMPARE(game.display.count(QStringLiteral("cue pause sync")), 1); // the interjection
    QCOMPARE(game.state().level, 0);

    // The fifteenth answer: prize, praise, then the final message, then the grade.
    const QStringList &calls = game.display.calls;
    QStringList last;
    // Starts from the last showing of the million prize, so only the fifteenth answer's steps are
    // compared.
    for (const QString &line : calls.mid(calls.lastIndexOf(QStringLiteral("board * 1000000 *")))) {
        if (line.startsWith(QLatin1String("message")) || line.startsWith(QLatin1String("closeMessage"))
            || line.startsWith(QLatin1String("cue")) || line.startsWith(QLatin1String("board")))
            last << line;
    }
    QCOMPARE(last, (QStringList{QStringLiteral("board * 1000000 *"),
                                QStringLiteral("message Kvizor Red White ") + PraiseText(7),
                                QStringLiteral("cue winner sync"), QStringLiteral("cue change sync"),
                                QStringLiteral("closeMessage"),
                                QStringLiteral("message Kvizor Maroon White Это фантастика! Поздравляем! Вы получили ПЯТЕРКУ!"),
                                QStringLiteral("cue million sync"), QStringLiteral("closeMessage"),
                                QStringLiteral("board Оценка: Отлично"), QStringLiteral("cue begin async")}));
}

// The stored values are the counts before the next click. Answer 7 makes the click praise 8, and
// sound 2 makes its cue the third, ugadal. Answer 9 and sound 4 wrap to the first. An answer of
// 12, a sound of 5 and any negative value are read as 0, so the next click is again the first.
void TestGameCourse::rotationsReadBackAtStart_data()
{
    QTest::addColumn<int>("storedAnswer");
    QTest::addColumn<int>("storedSound");
    QTest::addColumn<QString>("praise");
    QTest::addColumn<QString>("cue");
    QTest::newRow("9 and 4 wrap to 1") << 9 << 4 << PraiseText(1) << "appl";
    QTest::newRow("in range") << 7 << 2 << PraiseText(8) << "ugadal";
    QTest::newRow("above range taken as 0") << 12 << 5 << PraiseText(1) << "appl";
    QTest::newRow("below range taken as 0") << -5 << -1 << PraiseText(1) << "appl";
}

// The counters are read back from the settings store after the prompts; another program of the
// same user may have written them meanwhile.
void TestGameCourse::rotationsReadBackAtStart()
{
    QFETCH(int, storedAnswer);
    QFETCH(int, storedSound);
    QFETCH(QString, praise);
    QFETCH(QString, cue);

    GameFixture game;
    // The settings are written while the prompts run, after any read made when the program opened
    // and before the start reads them back.
    game.display.onPrompt = [&](const QString &) {
        SettingWriteNumber(KvizorSection(), QStringLiteral("Ответ"), storedAnswer);
        SettingWriteNumber(KvizorSection(), QStringLiteral("Звук"), storedSound);
    };
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    game.engine->answer(game.rightButton());
    QCOMPARE(game.display.only({QStringLiteral("message")}),
             QStringList{QStringLiteral("message Kvizor Red White ") + praise});
    QVERIFY(game.display.calls.contains(QStringLiteral("cue %1 sync").arg(cue)));
}

void TestGameCourse::keysOutsideGameDoNothing()
{
    GameFixture game;
    // With no game running, no input reaches the display at all.
    game.engine->pressKey(QLatin1Char('3'));
    game.engine->answer(2);
    game.engine->askTheAudience();
    game.engine->takeFiftyFifty();
    game.engine->phoneAFriend();
    game.engine->stopAndKeep();
    QVERIFY(game.display.calls.isEmpty());

    QVERIFY(game.start(QStringLiteral("Петров")));
    game.engine->pressKey(QLatin1Char('5'));
    game.engine->pressKey(QLatin1Char('0'));
    game.answerWrong();
    game.display.calls.clear();
    game.engine->pressKey(QLatin1Char('3'));
    game.engine->stopAndKeep();
    QVERIFY(game.display.calls.isEmpty());
    // After the game is over the same inputs write nothing, and the register still holds one
    // result.
    QCOMPARE(ReadLessonResults(GameFixture::lesson(), game.folder).size(), 1);
}

// The keys as the keyboard delivers them: the key code, the modifiers and the text, in the Latin
// and in the Russian layout (where the keys of A, B, C, D type Ф, И, С, В), on the main keys and
// on the numeric keypad with Num Lock on and off.
void TestGameCourse::answerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("button");

    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int keypad = Qt::KeypadModifier;
    // One row per key event: the row's name, the Qt key code, the modifiers, the text typed, and
    // the button expected, where 0 means no answer.
    const struct
    {
        const char *name;
        int key;
        int modifiers;
        const char *text;
        int button;
    } rows[] = {
        {"1", Qt::Key_1, none, "1", 1},
        {"2", Qt::Key_2, none, "2", 2},
        {"3", Qt::Key_3, none, "3", 3},
        {"4", Qt::Key_4, none, "4", 4},
        {"a", Qt::Key_A, none, "a", 1},
        {"b", Qt::Key_B, none, "b", 2},
        {"c", Qt::Key_C, none, "c", 3},
        {"d", Qt::Key_D, none, "d", 4},
        {"Shift+D", Qt::Key_D, shift, "D", 4},
        {"ru ф", 0x0424, none, "ф", 1},
        {"ru и", 0x0418, none, "и", 2},
        {"ru с", 0x0421, none, "с", 3},
        {"ru в (the D key, not B)", 0x0412, none, "в", 4},
        {"ru Shift+И", 0x0418, shift, "И", 2},
        {"ru 1", Qt::Key_1, none, "1", 1},
        {"keypad 1", Qt::Key_1, keypad, "1", 1},
        {"keypad 4", Qt::Key_4, keypad, "4", 4},
        {"keypad 1, Num Lock off", Qt::Key_End, keypad, "", 1},
        {"keypad 2, Num Lock off", Qt::Key_Down, keypad, "", 2},
        {"keypad 3, Num Lock off", Qt::Key_PageDown, keypad, "", 3},
        {"keypad 4, Num Lock off", Qt::Key_Left, keypad, "", 4},
        // Keys that answer nothing.
        {"5", Qt::Key_5, none, "5", 0},
        {"keypad 5", Qt::Key_5, keypad, "5", 0},
        {"e", Qt::Key_E, none, "e", 0},
        {"ru а (the F key)", 0x0410, none, "а", 0},
        {"ru у (the E key)", 0x0423, none, "у", 0},
        {"arrow down", Qt::Key_Down, none, "", 0},
        {"end", Qt::Key_End, none, "", 0},
        {"Shift+1", Qt::Key_Exclam, shift, "!", 0},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", 0},
        {"Alt+1", Qt::Key_1, Qt::AltModifier, "1", 0},
        {"Alt+ф", 0x0424, Qt::AltModifier, "ф", 0},
        {"F2", Qt::Key_F2, none, "", 0},
    };
    // QString::fromUtf8 because the Cyrillic texts sit in the rows as UTF-8 narrow strings.
    for (const auto &r : rows)
        QTest::newRow(r.name) << r.key << r.modifiers << QString::fromUtf8(r.text) << r.button;
}

void TestGameCourse::answerKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, button);
    // The button comes from the key code, the modifiers and the text together; the table above has
    // rows where each of the three decides.
    QCOMPARE(AnswerButtonOfKey(key, Qt::KeyboardModifiers(modifiers), text), button);

    // Each button's hint names every key that chooses it.
    if (button != 0 && !text.isEmpty() && text.at(0).isLetterOrNumber())
        QVERIFY2(AnswerKeysHint(button).contains(text.toUpper()), qPrintable(AnswerKeysHint(button)));
}

// The character the window passes on answers as the key does, once, while the question shows.
void TestGameCourse::answerKeyTextAnswers()
{
    for (const QChar key : {QChar(0x0444), QChar(u'c'), QChar(0x0412)}) { // ф, c, В
        // A new fixture for each character, so each press meets a fresh first question.
        GameFixture game;
        QVERIFY(game.start(QStringLiteral("Петров")));
        game.display.calls.clear();
        game.engine->pressKey(key);
        const QStringList marks = game.display.only({QStringLiteral("mark")});
        QVERIFY2(!marks.isEmpty(), qPrintable(QString(key)));
        // Key code 0 with no modifiers lets the text alone choose the button. The first mark of
        // the press is that button, in red.
        QCOMPARE(marks.first(),
                 QStringLiteral("mark %1 Red").arg(AnswerButtonOfKey(0, Qt::NoModifier, key)));
    }
}

void TestGameCourse::hostInterjection_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("turnedAway");
    // Levels 1 to 5 are evaluated even when the rotation arrives at 2; levels 6, 9 and 15 have the
    // click turned away.
    for (int level : {1, 3, 5})
        QTest::addRow("level %d", level) << level << false;
    for (int level : {6, 9, 15})
        QTest::addRow("level %d", level) << level << true;
}

// answerRotation 2 before the click: from level 6 on the click is turned away with the level's
// remark and the same question waits; at levels 1 to 5 it is evaluated.
void TestGameCourse::hostInterjection()
{
    QFETCH(int, level);
    QFETCH(bool, turnedAway);

    // Throwaway games (one wrong click each) shift the shared rotation until it is 2 on arrival.
    bool arranged = false;
    // Each throwaway game's single click moves the stored rotation by one, and the rotation takes
    // nine values, so one of nine shifts brings it to 2 on arrival. Reaching level 6 takes five
    // clicks: if a fresh start stands at 0, the sixth shift is the one.
    for (int shift = 0; shift < 9 && !arranged; ++shift) {
        ClearGameSettings();
        GameFixture game;
        for (int i = 0; i < shift; ++i) {
            QVERIFY(game.start(QStringLiteral("Запасной %1").arg(i)));
            game.answerWrong();
        }
        QVERIFY(game.start(QStringLiteral("Петров")));
        game.reach(level);
        // A wrong arrival value: the next shift starts again from cleared settings.
        if (game.state().answerRotation != 2)
            continue;
        arranged = true;

        game.display.calls.clear();
        const QStringList captions = game.engine->captions();
        game.engine->answer(game.rightButton());
        // The click moves the rotation from 2 to 3 whether it is evaluated or turned away.
        QCOMPARE(game.state().answerRotation, 3);
        if (turnedAway) {
            // A turned-away click shows only the host's remark for this level: no mark, no ladder
            // and no level change.
            QCOMPARE(game.display.calls,
                     (QStringList{QStringLiteral("cue btnclick async"), QStringLiteral("picture VEDOK "),
                                  QStringLiteral("message Kvizor Blue Yellow ") + HostRemark(level),
                                  QStringLiteral("cue pause sync"), QStringLiteral("closeMessage")}));
            QCOMPARE(game.state().level, level);
            QCOMPARE(game.engine->captions(), captions);
            game.engine->answer(game.rightButton()); // the next click counts
        }
        // A right answer at level 15 ends the game (level 0); any other level moves on by one.
        QCOMPARE(game.state().level, level == 15 ? 0 : level + 1);
    }
    QVERIFY(arranged);
}

void TestGameCourse::finishedGameArmsIdleExit()
{
    GameFixture game;
    game.engine->open();
    // Opening without a game starts the begin cue, sets the 300000 ms idle interval and starts the
    // timer.
    QCOMPARE(game.display.calls,
             (QStringList{QStringLiteral("sound on"), QStringLiteral("cue begin async"),
                          QStringLiteral("interval 300000"), QStringLiteral("timer on"),
                          QStringLiteral("picture WAYS ")}));

    QVERIFY(game.start(QStringLiteral("Петров")));
    QCOMPARE(game.engine->timerEnabled(), true);
    // A running game ticks once a second.
    QVERIFY(game.display.calls.contains(QStringLiteral("interval 1000")));
    game.engine->tick();
    QCOMPARE(game.display.count(QStringLiteral("quit")), 0); // a game runs

    // A tick that arrives while the grade is on the board belongs to the game's one-second timer:
    // it must not end the program as soon as the game is over.
    game.display.onWait = [&](int ms) {
        if (ms == 3000)
            game.engine->tick();
    };
    game.answerWrong();
    QVERIFY(game.engine->timerEnabled());
    QCOMPARE(game.display.count(QStringLiteral("quit")), 0);
    QCOMPARE(game.display.calls.last(), QStringLiteral("interval 300000"));
    game.engine->tick();
    QCOMPARE(game.display.calls.last(), QStringLiteral("quit"));
}

void TestGameCourse::timerRestartsBackgroundCue()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    // A restart every 13 ticks: tick 13 plays fon1 and resets the count, tick 26 does the same,
    // leaving the count at 0.
    for (int tick = 1; tick <= 26; ++tick)
        game.engine->tick();
    QCOMPARE(game.display.calls,
             (QStringList{QStringLiteral("cue fon1 async"), QStringLiteral("cue fon1 async")}));
    QCOMPARE(game.state().tickCount, 0);
}

// A tick delivered while the tick's own background cue is being started (a sound device that
// makes the player wait runs the event loop) is dropped, not handled inside the first one.
void TestGameCourse::tickDuringItsOwnCueIsDropped()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    int nested = 0;
    // Each cue the display starts runs one more tick inside it, as a blocking sound device would.
    game.display.onCue = [&](const QString &) {
        ++nested;
        game.engine->tick();
    };
    for (int tick = 1; tick <= 13; ++tick)
        game.engine->tick();
    // The nested tick ran once and was not counted: one cue, and the count reset by tick 13.
    QCOMPARE(nested, 1);
    QCOMPARE(game.display.calls, QStringList {QStringLiteral("cue fon1 async")});
    QCOMPARE(game.state().tickCount, 0);
    game.display.onCue = nullptr;
    for (int tick = 1; tick <= 13; ++tick)
        game.engine->tick();
    // Thirteen more ticks, counted from the reset, give exactly one more cue.
    QCOMPARE(game.display.calls.size(), 2); // the count goes on from where it was
}

void TestGameCourse::soundOffTurnsPausedCuesIntoWaits()
{
    // Written before the fixture exists, so open reads the switch as off.
    SettingWriteFlag(KvizorSection(), QStringLiteral("Звук вкл."), false);
    GameFixture game;
    game.engine->open();
    QVERIFY(!game.engine->soundOn());
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.engine->answer(game.rightButton()); // level 1: praise with pause
    game.reach(6);
    game.display.calls.clear();
    game.engine->answer(game.rightButton()); // rotation 6 -> 7: praise
    game.answerWrong();                                      // consolation, then final

    QVERIFY(game.display.only({QStringLiteral("cue")}).isEmpty());
    // Each pause-played cue becomes a 2000 ms wait. The praise at level 6 waits 300, 250 and 2000,
    // with nothing for "change"; the wrong answer adds 2000 for "false", 2000 for "final", and
    // 3000 for the board.
    QCOMPARE(game.display.only({QStringLiteral("wait")}),
             (QStringList{"wait 300", "wait 250", "wait 2000",               // praise; change none
                          "wait 300", "wait 250", "wait 2000", "wait 2000", // false, final
                          "wait 3000"}));

    // A cue that does not start on the device with sound on behaves the same way.
    ClearGameSettings();
    GameFixture silent;
    // The display reports that cues do not start, while the sound switch stays on.
    silent.display.cuesPlay = false;
    QVERIFY(silent.start(QStringLiteral("Петров")));
    silent.display.calls.clear();
    silent.engine->answer(silent.rightButton());
    // A cue that fails to start gets the same 2000 ms wait as a cue with the sound off.
    QCOMPARE(silent.display.only({QStringLiteral("wait")}),
             (QStringList{"wait 300", "wait 250", "wait 2000"}));
}

void TestGameCourse::soundOffWaitsPerStep_data()
{
    QTest::addColumn<int>("level");         // the question on screen when the step is taken
    QTest::addColumn<int>("storedRotation"); // "Ответ" at the start
    QTest::addColumn<QString>("step");      // "right", "wrong" or "stop"
    QTest::addColumn<QList<int>>("waits");

    // Every right answer evaluated at levels 1 to 15 waits 300, then 250, then 2000 for its praise
    // or grade cue. The fifteenth adds 2000 for "million" and 3000 for the board.
    QTest::newRow("praise") << 3 << 0 << "right" << QList<int>{300, 250, 2000};
    QTest::newRow("grade mark 5") << 5 << 0 << "right" << QList<int>{300, 250, 2000};
    QTest::newRow("grade mark 10") << 10 << 0 << "right" << QList<int>{300, 250, 2000};
    // Arrives at level 6 with answerRotation 2: the host turns the click away.
    QTest::newRow("host interjection") << 6 << 6 << "right" << QList<int>{2000};
    QTest::newRow("fifteenth") << 15 << 0 << "right" << QList<int>{300, 250, 2000, 2000, 3000};
    QTest::newRow("wrong") << 4 << 0 << "wrong" << QList<int>{300, 250, 2000, 2000, 3000};
    // The "final" played by Stop takes no time, so a stop waits only for the board.
    QTest::newRow("stop") << 4 << 0 << "stop" << QList<int>{3000};
}

// With sound off only the cues played with a pause become a 2000 ms wait: the gong, "change",
// the Stop command's "final" and the asynchronous cues take no time.
void TestGameCourse::soundOffWaitsPerStep()
{
    QFETCH(int, level);
    QFETCH(int, storedRotation);
    QFETCH(QString, step);
    QFETCH(QList<int>, waits);

    SettingWriteFlag(KvizorSection(), QStringLiteral("Звук вкл."), false);
    GameFixture game;
    game.engine->open();
    // The stored rotation is set while the prompts run; see rotationsReadBackAtStart.
    game.display.onPrompt = [&](const QString &) {
        SettingWriteNumber(KvizorSection(), QStringLiteral("Ответ"), storedRotation);
    };
    game.display.calls.clear();
    QVERIFY(game.start(QStringLiteral("Петров")));
    // The start's gong takes no time with the sound off.
    QCOMPARE(game.display.only({QStringLiteral("wait")}), QStringList());
    game.reach(level);

    game.display.calls.clear();
    if (step == QLatin1String("right"))
        game.engine->answer(game.rightButton());
    else if (step == QLatin1String("wrong"))
        game.engine->answer(game.rightButton() % 4 + 1);
    else
        game.engine->stopAndKeep();

    QList<int> waited;
    // The prefix carries its space, and mid(5) cuts off "wait " to leave the milliseconds.
    for (const QString &line : game.display.only({QStringLiteral("wait ")}))
        waited << line.mid(5).toInt();
    QCOMPARE(waited, waits);
    QVERIFY(game.display.only({QStringLiteral("cue")}).isEmpty());
}

void TestGameCourse::soundSwitchToggles()
{
    GameFixture game;
    // With nothing stored, the switch loads as on.
    QVERIFY(game.engine->loadSoundSwitch());
    game.engine->toggleSound();
    game.engine->toggleSound();
    // The click plays before the switch turns: heard when switching off, silent when switching on.
    QCOMPARE(game.display.calls, (QStringList{QStringLiteral("cue btnclick async"), QStringLiteral("sound off"),
                                              QStringLiteral("sound on")}));
    game.engine->toggleSound();
    // The third toggle turns the sound off and stores that, so a new fixture loads it as off.
    QCOMPARE(SettingReadFlag(KvizorSection(), QStringLiteral("Звук вкл."), true), false);
    GameFixture restarted;
    QCOMPARE(restarted.engine->loadSoundSwitch(), false);
}

void TestGameCourse::inputWhileBusyIsDiscarded()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    const int right = game.rightButton();
    int reentries = 0;
    int callsBefore = 0;
    // The 300 ms wait comes while the first answer is revealed; every input is tried there once.
    game.display.onWait = [&](int ms) {
        if (ms != 300)
            return;
        ++reentries;
        callsBefore = game.display.calls.size();
        game.engine->answer(right % 4 + 1);
        game.engine->pressKey(QLatin1Char('2'));
        game.engine->askTheAudience();
        game.engine->takeFiftyFifty();
        game.engine->phoneAFriend();
        game.engine->stopAndKeep();
        game.engine->newGame();
        game.engine->toggleSound();
        game.engine->tick(); // kept for later
        // None of these inputs may reach the display while the sequence runs.
        QCOMPARE(game.display.calls.size(), callsBefore);
    };
    game.engine->answer(right);
    QCOMPARE(reentries, 1);
    QCOMPARE(game.state().level, 2);
    // The wrong click tried inside the sequence moved nothing: the rotation counts only the first
    // click.
    QCOMPARE(game.state().answerRotation, 1);
    // The audience poll is still offered, so the askTheAudience call inside the sequence was
    // thrown away.
    QVERIFY(game.engine->commandEnabled(GameCommand::Poll));
    // The tick that arrived during the sequence is handled once it has finished.
    QCOMPARE(game.state().tickCount, 1);
}

void TestGameCourse::resultWriteFailureStopsClosing()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    // A folder in place of the register makes every write fail.
    QVERIFY(QDir(game.folder).mkdir(QStringLiteral("vorbal.rez")));
    game.display.calls.clear();
    game.answerWrong();

    const QStringList errors = game.display.only({QStringLiteral("error")});
    QCOMPARE(errors.size(), 1);
    // The game reports the write failure in an error box.
    QVERIFY(errors.at(0).startsWith(QStringLiteral("error Unable to write to ")));
    QVERIFY(!game.display.calls.contains(QStringLiteral("board Оценка: Неудовлетворительно")));
    // Without a recorded result, the game does not close: there is no grade board, the level stays
    // 1, and no question is shown.
    QCOMPARE(game.state().level, 1);
    QVERIFY(!game.engine->questionShown());
    QVERIFY(game.engine->timerEnabled()); // still the one-second game tick
    // Nothing was recorded, so the same name is not refused as a second attempt.
    QVERIFY(game.start(QStringLiteral("Петров")));
}

void TestGameCourse::resultKeptForLaterIsTold()
{
    GameFixture game;
    QueuingStore store(game.folder);
    // Replaces the fixture's engine with one that records through the queuing store, with a fixed
    // random seed.
    game.engine = std::make_unique<GameEngine>(game.display, store, game.folder, std::mt19937(1));
    QVERIFY(game.start(QStringLiteral("петров п.п.")));
    game.answerRight();
    game.display.calls.clear();
    game.answerWrong();

    // Exactly one record, in capitals, with the count of right answers and its grade.
    QCOMPARE(store.kept, QStringList{QStringLiteral("ИНФ-1|ПЕТРОВ П.П.|1|Неудовлетворительно")});
    const QStringList &calls = game.display.calls;
    const auto told = std::find_if(calls.begin(), calls.end(), [](const QString &line) {
        return line.startsWith(QStringLiteral("message ")) && line.endsWith(GameTexts::ResultQueued());
    });
    QVERIFY2(told != calls.end(), qPrintable(calls.join('|')));
    const int at = int(told - calls.begin());
    // The message that the result is queued is closed before the grade is put on the board.
    QVERIFY(calls.indexOf(QStringLiteral("closeMessage"), at) > at);
    QVERIFY(calls.indexOf(QStringLiteral("board Оценка: Неудовлетворительно"), at) > at);
    QVERIFY(game.display.only({QStringLiteral("error")}).isEmpty());
    QCOMPARE(game.state().level, 0);
    // The queued result never reaches the folder's register file.
    QVERIFY(!QFile::exists(ResultsPath(game.folder)));
    // Drops the engine while the store it uses still exists.
    game.engine.reset();
}

// Another seat recorded the same name while this game ran: the first result stands and the
// student is told, as at a second start.
void TestGameCourse::nameRecordedMeanwhileKeepsTheFirstResult()
{
    GameFixture game;
    QVERIFY(game.start(QStringLiteral("Петров")));
    // The result appears after the start's check has passed, as if another seat had written it.
    WriteResult(GameFixture::lesson(), QStringLiteral("ПЕТРОВ"), 12, QStringLiteral("Хорошо"),
                game.folder);
    game.display.calls.clear();
    game.answerWrong();

    // The game ends with the second-attempt error instead of recording its own result.
    QCOMPARE(game.display.only({QStringLiteral("error")}),
             QStringList{QStringLiteral("error ") + GameTexts::SecondAttempt()});
    const QVector<ResultRecord> results = ReadLessonResults(GameFixture::lesson(), game.folder);
    QCOMPARE(results.size(), 1);
    // The register keeps the first result, 12 right, and this game's 0 is not written.
    QCOMPARE(results.at(0).count, QStringLiteral("12"));
    QCOMPARE(game.state().level, 0);
}

QTEST_GUILESS_MAIN(TestGameCourse)
#include "test_game_course.moc"
