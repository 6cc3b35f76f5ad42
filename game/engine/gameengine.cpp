/*
 * Runs the game for the main window: each window command goes through runCommand, which lets one
 * command run at a time, turns a QnError into an error box and replays a timer tick that came in
 * meanwhile. A game goes startGame, showOpening, askQuestion, then playAnswer or a lifeline per
 * click, and ends in endGame, with state_ holding the level, prize, rotations and background cue
 * between these steps. Every call to the judge passes through judged(), which retries while the
 * store is unreachable and abandons the game if the person closes the program. The judge is made
 * at first use: the store's if it gives one, else a FolderJudge sharing the engine's cursors and
 * generator.
 */
#include "gameengine.h"

#include "cp1251.h"
#include "folderjudge.h"
#include "gametexts.h"
#include "phonecall.h"
#include "filetools.h"
#include "qnerror.h"
#include "results.h"
#include "explanationaddress.h"
#include "questionfile.h"
#include "settings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Counter names in the KvizorSection of the settings store: the two rotations choose the host's
// texts and cues, the friend and phrase counters choose the phone call.
const QString kAnswerRotation = QStringLiteral("Ответ");
const QString kSoundRotation = QStringLiteral("Звук");
const QString kFriend = QStringLiteral("Друг");
const QString kPhrase = QStringLiteral("Фраза");

// One tick a second during a game; tickPeriod counts these ticks.
constexpr int kGameTick = 1000;
// Armed at level 0: the first tick after it closes the program (see tick).
constexpr int kIdleExit = 300000;
constexpr int kQueuedNoticeMs = 5000;
// Pause between retries of a judge that cannot reach the store.
constexpr int kStoreRetryMs = 3000;

// A counter of the settings store; a value outside 0..max counts as 0.
int ReadCounter(const QString &name, int max)
{
    // E.g. ReadCounter(kSoundRotation, 4) with 7 or -1 stored gives 0, so the first advance in
    // playAnswer starts the cycle at 1.
    const int value = SettingReadNumber(KvizorSection(), name, 0);
    return value >= 0 && value <= max ? value : 0;
}

// While a modal window of the command is open, the game timer's ticks are handled at once.
class ModalScope
{
public:
    // tick() reads the depth: while it is above 0, a tick during a busy command runs at once
    // instead of waiting for the command to finish.
    explicit ModalScope(int &depth) : depth_(depth) { ++depth_; }
    ~ModalScope() { --depth_; }
    ModalScope(const ModalScope &) = delete;
    ModalScope &operator=(const ModalScope &) = delete;

private:
    int &depth_;
};

// Holds a flag up for its lifetime.
class RaisedFlag
{
public:
    // tick() raises ticking_ with this; the destructor lowers it even when the tick throws.
    explicit RaisedFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~RaisedFlag() { flag_ = false; }
    RaisedFlag(const RaisedFlag &) = delete;
    RaisedFlag &operator=(const RaisedFlag &) = delete;

private:
    bool &flag_;
};

// The person ended the program while the game waited for its judge: the command ends there.
struct GameLeft
{
};

// Bar colours by button index, A to D.
constexpr Colour kPollColours[4] = {Colour::Red, Colour::Lime, Colour::Blue, Colour::Yellow};

// "##0.## %": at most two decimals, no trailing zeros, the Russian decimal comma.
QString PercentText(double percent)
{
    // E.g. 33.5 gives "33.50", then "33.5", then "33,5 %"; 50 gives "50.00", "50.", "50 %"; 0
    // gives "0 %".
    QString text = QString::number(percent, 'f', 2);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text + QStringLiteral(" %");
}

} // namespace

std::mt19937 ClockSeededRandom()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // Both halves of the 64-bit tick count go into the seed, so the high bits count too.
    std::seed_seq seed{std::uint32_t(now), std::uint32_t(quint64(now) >> 32)};
    return std::mt19937(seed);
}

GameClock SteadyClock()
{
    // Only differences of these readings are used (secondsShown), so the clock's epoch does not
    // matter.
    return [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
}

// sound_ is built from assets_, which the member order initialises first; random_ is the engine's
// own copy, and a FolderJudge holds a reference to it.
GameEngine::GameEngine(GameDisplay &display, ClassStore &store, const QString &assetFolder,
                       std::mt19937 random)
    : display_(display),
      store_(store),
      assets_(WithSeparator(assetFolder)),
      random_(random),
      sound_(display, assets_)
{
}

GameEngine::~GameEngine()
{
    // A game still running is left so the judge knows; the cursor save failing is only logged, so
    // the destructor does not throw.
    if (inGame_)
        judge_->leave();
    try {
        cursors_.save();
    } catch (const QnError &error) {
        qWarning().noquote() << "vorbal: the question cursors were not saved:" << error.message();
    }
}

// --- Commands ---------------------------------------------------------------------------------

void GameEngine::runCommand(const std::function<void()> &command)
{
    // busy_ is also the flag tick() uses to defer itself.
    if (busy_)
        return; // input that arrives while a command blocks is discarded
    busy_ = true;
    // Only a tick arriving during this command is replayed after it.
    tickPending_ = false;
    try {
        command();
    } catch (const QnError &error) {
        errorBox(error.message());
    } catch (const GameLeft &) {
        // The program is closing: nothing more to show.
    } catch (...) {
        // Any other exception still frees the engine for later commands before it goes on up.
        busy_ = false;
        throw;
    }
    busy_ = false;
    // enableTimer and setTimerInterval clear tickPending_, so a tick is not replayed for a timer
    // the command stopped or re-armed.
    if (tickPending_ && timerEnabled_) {
        tickPending_ = false;
        tick();
    }
    tickPending_ = false;
}

void GameEngine::open()
{
    runCommand([this] {
        // With tickPeriod 0 the count never meets the period, so no background cue plays; level 0
        // makes the first idle tick close the program.
        state_.tickCount = 0;
        state_.tickPeriod = 0;
        state_.backgroundCue.clear();
        display_.showSoundSwitch(loadSoundSwitch());
        playCue(QStringLiteral("begin"), false, false);
        setTimerInterval(kIdleExit);
        state_.level = 0;
        enableTimer(true);
        display_.showHostPicture(HostPicture::Ways, QString());
    });
}

void GameEngine::newGame()
{
    runCommand([this] { startGame(); });
}

void GameEngine::startGame()
{
    // Any game going on is ended first, without an outcome, so its judge is told it was left; the
    // timer stays off while the prompts are open.
    hidePollIfShown();
    endGame(std::nullopt);
    setTimerInterval(kGameTick);
    enableTimer(false);
    display_.switchKeyboardToRussian();

    const std::optional<QString> code = prompt(QStringLiteral("Тест-игра"),
                                               QStringLiteral("Введите код занятия:"));
    if (!code)
        return; // the examinee changed his mind: nothing to tell him
    state_.lessonCode = UpperCp1251(*code);
    // judged keeps the call's result in a variable, so the call returns a value; a lesson that
    // cannot be opened throws QnError and ends the start before the name prompt.
    judged([this] {
        judge().openLesson(state_.lessonCode);
        return true;
    });

    const std::optional<QString> name =
        prompt(QStringLiteral("Представьтесь"), QStringLiteral("Фамилия и инициалы студента:"));
    if (!name)
        return;
    state_.examineeName = UpperCp1251(*name);
    // An empty name gets an error box and no game starts.
    if (state_.examineeName.isEmpty()) {
        errorBox(GameTexts::NameRequired());
        return;
    }
    // "|" separates the fields of the stored result.
    if (state_.examineeName.contains(QLatin1Char('|'))) {
        errorBox(GameTexts::NameWithBar());
        return;
    }
    const GameOpening opening = judged([this] { return judge().start(state_.examineeName); });
    // Set only after the judge started the game; from here endGame tells the judge when the game
    // is left.
    inGame_ = true;
    hostPicture_ = readHostPicture();
    showOpening(opening);
}

void GameEngine::showOpening(const GameOpening &opening)
{
    display_.showHostPicture(HostPicture::Game, QString());
    // E.g. a game taken up again at level 4 shows PrizeLadder(3) as its sum.
    state_.level = opening.question.number;
    // A game taken up again stands at the prize of the last level answered.
    state_.currentSum = PrizeLadder(state_.level - 1);
    for (int level = 1; level <= 15; ++level)
        markLadder(level);
    markLadder(0);
    // The first question's mark takes the highlight off the top line; another's does not.
    if (state_.level != 1)
        clearLadderLine(15);
    // Maxima 9 and 4 match the cycles playAnswer advances them through.
    state_.answerRotation = ReadCounter(kAnswerRotation, 9);
    state_.soundRotation = ReadCounter(kSoundRotation, 4);
    playCue(QStringLiteral("gong"), false, true);
    enableGame(true);
    askQuestion(opening.question);
    const std::pair<Lifeline, GameCommand> lifelines[] = {{FiftyFifty, GameCommand::FiftyFifty},
                                                          {AudiencePoll, GameCommand::Poll},
                                                          {PhoneAFriend, GameCommand::Phone}};
    // enableGame just enabled every lifeline; those the judge reports as used on this game are
    // turned off again.
    for (const auto &[lifeline, command] : lifelines) {
        if (opening.lifelinesUsed & lifeline)
            setCommandEnabled(command, false);
    }
    for (int k = 0; k < 4; ++k) {
        if (!opening.hidden[std::size_t(k)])
            continue;
        // A hidden answer keeps an empty caption, which also leaves it out of the poll.
        captions_[k].clear();
        display_.setAnswerCaption(k + 1, QString());
    }
    display_.repaintNow();
}

GameJudge &GameEngine::judge()
{
    // The store's judge is preferred; folderJudge_ stays nullptr then.
    if (!judge_) {
        judge_ = store_.gameJudge();
        if (!judge_) {
            auto own = std::make_unique<FolderJudge>(store_, cursors_, random_);
            folderJudge_ = own.get();
            judge_ = std::move(own);
        }
    }
    return *judge_;
}

FolderJudge *GameEngine::folderJudge()
{
    // Called for its side effect of making the judge.
    judge();
    return folderJudge_;
}

template <class Call>
auto GameEngine::judged(Call call) -> decltype(call())
{
    bool waiting = false;
    for (;;) {
        try {
            auto result = call();
            if (waiting)
                display_.closeMessageWindow();
            return result;
        } catch (const StoreUnreachable &error) {
            // The waiting message is shown once, at the first failure; each later failure only
            // waits again.
            if (!waiting) {
                qWarning().noquote() << "vorbal: waiting for the server:" << error.message();
                showMessage(GameTexts::WaitingForServer(), Colour::Blue, Colour::Yellow);
                waiting = true;
            }
            // waitForStore returning false means the person ended the program: the game is left
            // and GameLeft unwinds runCommand without an error box.
            if (!display_.waitForStore(kStoreRetryMs)) {
                display_.closeMessageWindow();
                // Left unfinished: the judge that keeps games takes it up again at its question.
                endGame(std::nullopt);
                display_.closeProgram();
                throw GameLeft();
            }
        } catch (const QnError &) {
            // Any other failure is not retried; the waiting message is closed before it goes on
            // up.
            if (waiting)
                display_.closeMessageWindow();
            throw;
        }
    }
}

template <class Call>
auto GameEngine::judgedEnding(Call call) -> decltype(call())
{
    try {
        // GameLeft is not a QnError, so it passes by here; a QnError ends the game without a grade
        // before runCommand shows it.
        return judged(call);
    } catch (const QnError &) {
        endGame(std::nullopt);
        throw;
    }
}

int GameEngine::secondsShown() const
{
    // E.g. 90500 ms gives 90; a negative difference gives 0 and the value is capped at 86400.
    const qint64 ms = clock_() - questionShownAt_;
    return int(std::clamp<qint64>(ms / 1000, 0, 86400));
}

QString GameEngine::readHostPicture()
{
    try {
        // A picture the store cannot give is not an error: an empty name means the built-in
        // picture.
        return hostPictureFile(store_.hostPicture());
    } catch (const QnError &error) {
        qWarning().noquote() << "vorbal: the host's picture is the built-in one:" << error.message();
        return QString();
    }
}

void GameEngine::answer(int button)
{
    // Clicks while the prize board covers the question, or outside a game's levels, are ignored.
    if (!questionShown_ || button < 1 || button > 4 || state_.level < 1 || state_.level > 15)
        return;
    runCommand([this, button] { playAnswer(button); });
}

int AnswerButtonOfKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Held with Ctrl, Alt or Meta the key is a shortcut, never an answer.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (modifiers & Qt::KeypadModifier) {
        // The keypad's digits with Num Lock off.
        switch (key) {
        case Qt::Key_End: return 1;
        case Qt::Key_Down: return 2;
        case Qt::Key_PageDown: return 3;
        case Qt::Key_Left: return 4;
        default: break;
        }
    }
    // What the key types, upper-cased; a letter's key code is its capital.
    const QChar typed = text.size() == 1 ? text.at(0).toUpper() : QChar();
    for (int button = 1; button <= 4; ++button) {
        const AnswerKeys k = KeysOfAnswer(button);
        for (const QChar c : {k.letter, k.russianLetter, k.digit})
            if (typed == c || key == int(c.unicode()))
                return button;
    }
    return 0;
}

void GameEngine::pressKey(QChar key)
{
    // Key code 0 leaves only the character to decide.
    answer(AnswerButtonOfKey(0, Qt::NoModifier, QString(key)));
}

void GameEngine::playAnswer(int button)
{
    if (pollShown_) {
        enableTimer(false);
        display_.hidePollChart();
        pollShown_ = false;
    }
    playCue(QStringLiteral("btnclick"), false, false);
    display_.showHostPicture(HostPicture::Vedok, hostPicture_);

    // The rotations advance on every click: answer 1 to 9, sound 1 to 4, e.g. 9 wraps to 1.
    state_.answerRotation = state_.answerRotation + 1 == 10 ? 1 : state_.answerRotation + 1;
    state_.soundRotation = state_.soundRotation + 1 == 5 ? 1 : state_.soundRotation + 1;

    // When the answer rotation reaches 3 above level 5, the click yields a host remark instead:
    // nothing is sent to the judge and the student must click again.
    if (state_.answerRotation == 3 && state_.level > 5) {
        showMessage(HostRemark(state_.level), Colour::Blue, Colour::Yellow);
        playCue(QStringLiteral("pause"), true, true);
        display_.closeMessageWindow();
        return;
    }

    // Level and seconds are taken before the judge call, which captures them by reference.
    const int level = state_.level;
    const int seconds = secondsShown();
    display_.markButton(button, Colour::Red);
    const Verdict verdict =
        judgedEnding([&] { return judge().answer(level, button, seconds); });
    // A verdict with no button in 1..4, or with neither a next question nor an ending, is refused:
    // the game ends without a grade and the QnError reaches the error box.
    if (verdict.rightButton < 1 || verdict.rightButton > 4 || (!verdict.next && !verdict.end)) {
        endGame(std::nullopt);
        throw QnError(QStringLiteral("Ответ на вопрос %1 не оценён.").arg(level));
    }
    playCue(QStringLiteral("pause"), false, false);
    display_.wait(300);
    display_.collapseExplanation();
    markLadder(state_.level);
    display_.markButton(verdict.rightButton, Colour::Lime);
    display_.wait(250);

    // A wrong answer plays the consolation and ends with whatever ending the verdict carries.
    if (!verdict.right) {
        showMessage(ConsolationText(state_.soundRotation), Colour::LightBlue, Colour::White);
        playCue(QStringLiteral("false"), true, true);
        display_.closeMessageWindow();
        playCue(QStringLiteral("final"), true, true);
        endGame(verdict.end);
        return;
    }

    showPrizeBoard(state_.level, true);
    // Levels 5 and 10 get the grade message instead of the rotating praise.
    if (state_.level == 5 || state_.level == 10) {
        showMessage(GradeMessage(state_.level), Colour::Lime, Colour::Black);
        playCue(QStringLiteral("summa"), true, true);
    } else {
        showMessage(PraiseText(state_.answerRotation), Colour::Red, Colour::White);
        playCue(PraiseCue(state_.soundRotation), true, true);
    }
    playCue(QStringLiteral("change"), false, true);
    display_.closeMessageWindow();
    // The sum is raised only after the reveal.
    state_.currentSum = PrizeLadder(state_.level);

    if (verdict.end) {
        // The fifteenth right answer; or the lesson closed meanwhile.
        if (state_.level == 15) {
            state_.level = 16;
            showMessage(FinalMessage(), Colour::Maroon, Colour::White);
            playCue(QStringLiteral("MILLION"), true, true);
            display_.closeMessageWindow();
        }
        endGame(verdict.end);
        return;
    }
    askQuestion(*verdict.next);
}

void GameEngine::stopAndKeep()
{
    // Checked before runCommand, so a disabled command costs nothing.
    if (!commandEnabled(GameCommand::Stop))
        return;
    runCommand([this] {
        // Nothing won yet: stopping does nothing.
        if (state_.currentSum == 0)
            return;
        const int level = state_.level;
        const int seconds = secondsShown();
        const GameOutcome outcome = judgedEnding([&] { return judge().stop(level, seconds); });
        playCue(QStringLiteral("final"), false, true);
        endGame(outcome);
    });
}

void GameEngine::takeFiftyFifty()
{
    if (!commandEnabled(GameCommand::FiftyFifty))
        return;
    runCommand([this] {
        hidePollIfShown();
        playCue(QStringLiteral("50x50"), false, false);
        const int level = state_.level;
        for (int button : judged([&] { return judge().fiftyFifty(level); })) {
            // Buttons the judge gives outside 1..4 are skipped; each removed one loses its caption
            // here and on screen.
            if (button < 1 || button > 4)
                continue;
            captions_[button - 1].clear();
            display_.setAnswerCaption(button, QString());
        }
        setCommandEnabled(GameCommand::FiftyFifty, false);
    });
}

void GameEngine::askTheAudience()
{
    if (!commandEnabled(GameCommand::Poll))
        return;
    runCommand([this] {
        const int level = state_.level;
        const std::array<int, 4> votes = judged([&] { return judge().audienceVotes(level); });
        // The chart stays ten ticks: tick hides it when the count reaches 10, and that period
        // holds until the next askQuestion.
        state_.tickCount = 0;
        state_.tickPeriod = 10;
        setCommandEnabled(GameCommand::Poll, false);

        QVector<PollBar> bars;
        int shown = 0;
        // Only buttons still captioned get a bar, and shares are of their votes: e.g. after 50:50
        // left A with 30 votes and C with 10, they show 75 % and 25 %.
        for (int k = 0; k < 4; ++k) {
            if (captions_[k].isEmpty())
                continue;
            PollBar bar;
            bar.letter = QString(QLatin1Char(char('A' + k)));
            bar.votes = votes[std::size_t(k)];
            bar.colour = kPollColours[k];
            bars.append(bar);
            shown += bar.votes;
        }
        for (PollBar &bar : bars) {
            // Two remaining bars may both have drawn no vote: then every share is 0.
            bar.percent = shown > 0 ? 100.0 * bar.votes / shown : 0.0;
            bar.percentText = PercentText(bar.percent);
        }
        display_.showPollChart(bars);
        pollShown_ = true;
        playCue(QStringLiteral("zal"), false, false);
        enableTimer(true);
    });
}

void GameEngine::phoneAFriend()
{
    if (!commandEnabled(GameCommand::Phone))
        return;
    runCommand([this] {
        hidePollIfShown();
        display_.showHostPicture(HostPicture::Ways, QString());
        playCue(QStringLiteral("btnclick"), false, false);

        // The friend counter cycles 1 to 14 and the phrase 1 to 9; both are written before the
        // judge call, so the next call moves on even if this one fails.
        int friendNumber = ReadCounter(kFriend, 14) + 1;
        if (friendNumber > 14)
            friendNumber = 1;
        SettingWriteNumber(KvizorSection(), kFriend, friendNumber);
        int phrase = ReadCounter(kPhrase, 9) + 1;
        if (phrase > 9)
            phrase = 1;
        SettingWriteNumber(KvizorSection(), kPhrase, phrase);

        const int level = state_.level;
        const FriendsAnswer friends =
            judged([&] { return judge().phoneAFriend(level, friendNumber, phrase); });
        state_.friendReply = FriendReplyText(friendNumber, phrase, friends.named);
        const QString number =
            PhoneNumber(friendNumber, phrase, friends.button, state_.level, state_.currentSum);
        PhoneCall call(friendNumber, number, state_.friendReply,
                       [this](const QString &cue) { playCue(cue, false, false); });
        {
            // While the dialog is open, ticks are handled at once.
            const ModalScope modal(modalDepth_);
            display_.runPhoneDialog(call);
        }
        // Spent whether or not the call got through.
        setCommandEnabled(GameCommand::Phone, false);
    });
}

void GameEngine::toggleSound()
{
    runCommand([this] {
        playCue(QStringLiteral("btnCLICK"), false, false);
        display_.showSoundSwitch(flipSoundSwitch());
    });
}

void GameEngine::minimize()
{
    runCommand([this] { playCue(QStringLiteral("pause"), false, false); });
}

void GameEngine::tick()
{
    if (!timerEnabled_)
        return;
    // A busy command with no modal window open defers the tick.
    if (busy_ && modalDepth_ == 0) {
        tickPending_ = true; // handled when the blocking command has finished
        return;
    }
    // A tick that arrives while this one still waits (on the sound device, say) is dropped: the
    // handler never runs inside itself.
    if (ticking_)
        return;
    const RaisedFlag inside(ticking_);
    ++state_.tickCount;
    // At the period the poll is hidden, the count restarts and the background cue plays again.
    if (state_.tickCount == state_.tickPeriod) {
        hidePollIfShown();
        state_.tickCount = 0;
        if (!state_.backgroundCue.isEmpty())
            playCue(state_.backgroundCue, false, false);
    }
    // At level 0 any tick closes the program, kIdleExit after open or after a graded ending.
    if (state_.level == 0)
        display_.closeProgram();
}

// --- Steps ------------------------------------------------------------------------------------

void GameEngine::askQuestion(const JudgedQuestion &question)
{
    const int level = question.number;
    state_.level = level;
    state_.question = question.question;
    display_.showQuestion(state_.question);
    if (!question.explanation.isEmpty())
        openExplanation(question.explanation);

    display_.resetAnswerColours();
    // QStringList::value gives an empty text for a missing answer, leaving just the prefix.
    static const char *const prefixes[4] = {"A. ", "B. ", "C. ", "D. "};
    for (int k = 0; k < 4; ++k) {
        captions_[k] = QLatin1String(prefixes[k]) + question.answers.value(k);
        display_.setAnswerCaption(k + 1, captions_[k]);
    }

    markLadder(level);
    showPrizeBoard(level, false);
    display_.showHostPicture(HostPicture::Game, QString());
    display_.repaintNow();
    // Taken after the repaint, so the seconds count from when the question is on screen.
    questionShownAt_ = clock_();

    state_.tickCount = 0;
    // Each band of levels has its own cue and period: 1 to 5 every 13 ticks, 6 to 10 every 16, 11
    // to 15 every 7.
    if (level <= 5) {
        state_.backgroundCue = QStringLiteral("fon1");
        state_.tickPeriod = 13;
    } else if (level <= 10) {
        state_.backgroundCue = QStringLiteral("fon2");
        state_.tickPeriod = 16;
    } else {
        state_.backgroundCue = QStringLiteral("fon3");
        state_.tickPeriod = 7;
    }
    playCue(state_.backgroundCue, false, false);
    enableTimer(true);
}

void GameEngine::endGame(const std::optional<GameOutcome> &outcome)
{
    display_.showHostPicture(HostPicture::Ways, QString());
    enableGame(false);
    display_.repaintNow();
    // Only a game left without an outcome is reported to the judge; with an outcome the judge has
    // already ended it.
    if (!outcome && inGame_)
        judge_->leave();
    inGame_ = false;
    // The rotations and the cursors the game moved, in one write.
    cursors_.save({{kAnswerRotation, state_.answerRotation},
                   {kSoundRotation, state_.soundRotation}});
    // No outcome: no grade and no idle exit armed.
    if (!outcome)
        return;

    switch (outcome->recorded) {
    case RecordOutcome::Stored:
        break;
    case RecordOutcome::AlreadyPlayed:
        // Another seat recorded the name while this game ran: the first result stands.
        errorBox(GameTexts::SecondAttempt());
        break;
    case RecordOutcome::Queued:
        // Long enough to read whether the sound is on or off.
        showMessage(GameTexts::ResultQueued(), Colour::Blue, Colour::Yellow);
        display_.wait(kQueuedNoticeMs);
        display_.closeMessageWindow();
        break;
    }
    if (!outcome->answersFailure.isEmpty())
        errorBox(GameTexts::AnswersNotRecorded(outcome->answersFailure));
    // The grade shows for three seconds, then the engine goes idle at level 0 with the exit timer.
    display_.setBoardText(QStringLiteral("Оценка: ") + outcome->grade);
    setPartVisible(GamePart::Board, true);
    display_.repaintNow();
    playCue(QStringLiteral("begin"), false, false);
    display_.wait(3000);
    setPartVisible(GamePart::Board, false);
    setTimerInterval(kIdleExit);
    state_.level = 0;
    enableTimer(true);
}

namespace {
// Grade levels draw with their own colours on the ladder.
bool IsGradeLevel(int level)
{
    return level == 5 || level == 10 || level == 15;
}
} // namespace

void GameEngine::markLadder(int level)
{
    // The line before is cleared: level 7 clears 6, level 1 clears 15, level 0 clears 1 and marks
    // nothing.
    clearLadderLine(level >= 2 ? level - 1 : (level == 1 ? 15 : 1));
    if (level >= 1 && level <= 15)
        display_.markLadderLine(level, Colour::LadderCurrentText,
                                IsGradeLevel(level) ? Colour::Red : Colour::Orange, QLatin1Char('>'));
}

void GameEngine::clearLadderLine(int level)
{
    display_.markLadderLine(level,
                            IsGradeLevel(level) ? Colour::LadderGradeText : Colour::LadderText,
                            Colour::Black, QLatin1Char('-'));
}

void GameEngine::showPrizeBoard(int level, bool show)
{
    // E.g. "* 1000 *" for a prize of 1000; show puts the board over the question, and
    // questionShown_ follows, so answer clicks are ignored while it shows.
    display_.setBoardText(QStringLiteral("* ") + QString::number(PrizeLadder(level))
                          + QStringLiteral(" *"));
    if (show) {
        setPartVisible(GamePart::Question, false);
        setPartVisible(GamePart::Board, true);
    } else {
        setPartVisible(GamePart::Board, false);
        setPartVisible(GamePart::Question, true);
    }
    display_.repaintNow();
}

void GameEngine::enableGame(bool on)
{
    // The answer buttons are not touched; only the three lifelines and Stop.
    for (GameCommand command : {GameCommand::FiftyFifty, GameCommand::Phone, GameCommand::Poll,
                                GameCommand::Stop})
        setCommandEnabled(command, on);
    setPartVisible(GamePart::Ladder, on);
    setPartVisible(GamePart::Question, on);
}

void GameEngine::playCue(const QString &cue, bool pauseWhenSilent, bool synchronous)
{
    sound_.playCue(cue, pauseWhenSilent, synchronous);
}

bool GameEngine::flipSoundSwitch()
{
    return sound_.flipSoundSwitch();
}

bool GameEngine::loadSoundSwitch()
{
    return sound_.loadSoundSwitch();
}

bool GameEngine::commandEnabled(GameCommand command) const
{
    // Indexed by the command's numeric value, which must be below 4.
    return commandEnabled_[int(command)];
}

// --- Helpers ----------------------------------------------------------------------------------

void GameEngine::setTimerInterval(int ms)
{
    tickPending_ = false; // a re-armed timer starts counting afresh
    display_.setTimerInterval(ms);
}

void GameEngine::enableTimer(bool on)
{
    // An unchanged state keeps a pending tick.
    if (on == timerEnabled_)
        return;
    tickPending_ = false;
    timerEnabled_ = on;
    display_.setTimerEnabled(on);
}

void GameEngine::setPartVisible(GamePart part, bool visible)
{
    // questionShown_ mirrors only the Question part.
    if (part == GamePart::Question)
        questionShown_ = visible;
    display_.setPartVisible(part, visible);
}

void GameEngine::setCommandEnabled(GameCommand command, bool enabled)
{
    commandEnabled_[int(command)] = enabled;
    display_.setCommandEnabled(command, enabled);
}

void GameEngine::hidePollIfShown()
{
    if (!pollShown_)
        return;
    display_.hidePollChart();
    pollShown_ = false;
}

void GameEngine::showMessage(const QString &text, Colour background, Colour textColour)
{
    display_.showMessageWindow(ProductName(), text, background, textColour);
}

void GameEngine::errorBox(const QString &text)
{
    // The depth lets ticks run while the box is open.
    const ModalScope modal(modalDepth_);
    display_.errorBox(text);
}

std::optional<QString> GameEngine::prompt(const QString &caption, const QString &label)
{
    const ModalScope modal(modalDepth_);
    return display_.prompt(caption, label);
}

// A document kept with the bases comes from the store; a web address or a path of its own is
// opened as it is written.
void GameEngine::openExplanation(const QString &explanation)
{
    // Names not stored with the bases go straight to ExplanationAddress; stored ones come from the
    // store, and a failure only skips the explanation.
    if (!NamesStoredDocument(explanation)) {
        display_.openExplanation(ExplanationAddress(QString(), explanation));
        return;
    }
    QString file;
    try {
        file = store_.localDocument(explanation);
    } catch (const QnError &error) {
        // The question goes on without it.
        qWarning().noquote() << "vorbal: the explanation" << explanation
                             << "cannot be shown:" << error.message();
    }
    if (!file.isEmpty())
        display_.openExplanation(QUrl::fromLocalFile(file));
}

QString GameEngine::hostPictureFile(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    // A name with no file under FOTO gives an empty path, meaning the built-in picture.
    const QString path = assets_ + QStringLiteral("FOTO/") + name;
    return QFileInfo(path).isFile() ? path : QString();
}
