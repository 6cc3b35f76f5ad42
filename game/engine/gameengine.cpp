#include "gameengine.h"

#include "cp1251.h"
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

const QString kAnswerRotation = QStringLiteral("Ответ");
const QString kSoundRotation = QStringLiteral("Звук");
const QString kFriend = QStringLiteral("Друг");
const QString kPhrase = QStringLiteral("Фраза");

constexpr int kGameTick = 1000;
constexpr int kIdleExit = 300000;
constexpr int kQueuedNoticeMs = 5000;

// A counter of the settings store; a value outside 0..max counts as 0.
int ReadCounter(const QString &name, int max)
{
    const int value = SettingReadNumber(KvizorSection(), name, 0);
    return value >= 0 && value <= max ? value : 0;
}

// While a modal window of the command is open, the game timer's ticks are handled at once.
class ModalScope
{
public:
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
    explicit RaisedFlag(bool &flag) : flag_(flag) { flag_ = true; }
    ~RaisedFlag() { flag_ = false; }
    RaisedFlag(const RaisedFlag &) = delete;
    RaisedFlag &operator=(const RaisedFlag &) = delete;

private:
    bool &flag_;
};

constexpr Colour kPollColours[4] = {Colour::Red, Colour::Lime, Colour::Blue, Colour::Yellow};

// "##0.## %": at most two decimals, no trailing zeros, the Russian decimal comma.
QString PercentText(double percent)
{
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
    std::seed_seq seed{std::uint32_t(now), std::uint32_t(quint64(now) >> 32)};
    return std::mt19937(seed);
}

GameClock SteadyClock()
{
    return [] {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    };
}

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
    writeAnswers();
    try {
        cursors_.save();
    } catch (const QnError &error) {
        qWarning().noquote() << "vorbal: the question cursors were not saved:" << error.message();
    }
}

// --- Commands ---------------------------------------------------------------------------------

void GameEngine::runCommand(const std::function<void()> &command)
{
    if (busy_)
        return; // input that arrives while a command blocks is discarded
    busy_ = true;
    tickPending_ = false;
    try {
        command();
    } catch (const QnError &error) {
        errorBox(error.message());
    } catch (...) {
        busy_ = false;
        throw;
    }
    busy_ = false;
    if (tickPending_ && timerEnabled_) {
        tickPending_ = false;
        tick();
    }
    tickPending_ = false;
}

void GameEngine::open()
{
    runCommand([this] {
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
    hidePollIfShown();
    endGame(false);
    setTimerInterval(kGameTick);
    enableTimer(false);
    display_.switchKeyboardToRussian();

    const std::optional<QString> code = prompt(QStringLiteral("Тест-игра"),
                                               QStringLiteral("Введите код занятия:"));
    if (!code)
        return; // the examinee changed his mind: nothing to tell him
    state_.lessonCode = UpperCp1251(*code);
    answerRecordFailure_.clear();

    state_.questionFile = store_.questionFileOf(state_.lessonCode);
    const QString path = store_.localBase(state_.questionFile);
    if (path.isEmpty()) {
        errorBox(GameTexts::NoQuestions());
        return;
    }
    state_.questions = GameQuestionFile();
    state_.questions = ReadGameQuestions(path);

    // A level without a record would leave a game half set up when it is reached.
    const QList<int> empty = EmptyLevels(state_.questions);
    if (!empty.isEmpty()) {
        QStringList levels;
        for (int level : empty)
            levels << QString::number(level);
        errorBox(GameTexts::EmptyLevels(levels.join(QStringLiteral(", "))));
        return;
    }

    const std::optional<QString> name =
        prompt(QStringLiteral("Представьтесь"), QStringLiteral("Фамилия и инициалы студента:"));
    if (!name)
        return;
    state_.examineeName = UpperCp1251(*name);
    if (state_.examineeName.isEmpty()) {
        errorBox(GameTexts::NameRequired());
        return;
    }
    // "|" separates the fields of the stored result.
    if (state_.examineeName.contains(QLatin1Char('|'))) {
        errorBox(GameTexts::NameWithBar());
        return;
    }
    if (store_.hasPlayed(state_.lessonCode, state_.examineeName)) {
        errorBox(GameTexts::SecondAttempt());
        return;
    }

    display_.showHostPicture(HostPicture::Game, QString());
    state_.level = 1;
    state_.currentSum = 0;
    for (int level = 1; level <= 15; ++level)
        markLadder(level);
    markLadder(0);
    state_.answerRotation = ReadCounter(kAnswerRotation, 9);
    state_.soundRotation = ReadCounter(kSoundRotation, 4);
    playCue(QStringLiteral("gong"), false, true);
    enableGame(true);
    askQuestion(1);
    display_.repaintNow();
}

void GameEngine::answer(int button)
{
    if (!questionShown_ || button < 1 || button > 4 || state_.level < 1 || state_.level > 15)
        return;
    runCommand([this, button] { playAnswer(button); });
}

int AnswerButtonOfKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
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
    display_.showHostPicture(HostPicture::Vedok, hostPictureFile(store_.hostPicture()));

    state_.answerRotation = state_.answerRotation + 1 == 10 ? 1 : state_.answerRotation + 1;
    state_.soundRotation = state_.soundRotation + 1 == 5 ? 1 : state_.soundRotation + 1;

    if (state_.answerRotation == 3 && state_.level > 5) {
        showMessage(HostRemark(state_.level), Colour::Blue, Colour::Yellow);
        playCue(QStringLiteral("pause"), true, true);
        display_.closeMessageWindow();
        return;
    }

    // The letters of the log name the answer's place in the file, not the button it was shown on.
    recordAnswer(AnswerChoice(answerOrder_.at(button - 1).digitValue() - 1));
    display_.markButton(button, Colour::Red);
    playCue(QStringLiteral("pause"), false, false);
    display_.wait(300);
    display_.collapseExplanation();
    markLadder(state_.level);
    display_.markButton(state_.correctButton, Colour::Lime);
    display_.wait(250);

    if (button != state_.correctButton) {
        showMessage(ConsolationText(state_.soundRotation), Colour::LightBlue, Colour::White);
        playCue(QStringLiteral("false"), true, true);
        display_.closeMessageWindow();
        playCue(QStringLiteral("final"), true, true);
        endGame(true);
        return;
    }

    showPrizeBoard(state_.level, true);
    if (state_.level == 5 || state_.level == 10) {
        showMessage(GradeMessage(state_.level), Colour::Lime, Colour::Black);
        playCue(QStringLiteral("summa"), true, true);
    } else {
        showMessage(PraiseText(state_.answerRotation), Colour::Red, Colour::White);
        playCue(PraiseCue(state_.soundRotation), true, true);
    }
    playCue(QStringLiteral("change"), false, true);
    display_.closeMessageWindow();
    state_.currentSum = PrizeLadder(state_.level);

    if (state_.level == 15) {
        state_.level = 16;
        showMessage(FinalMessage(), Colour::Maroon, Colour::White);
        playCue(QStringLiteral("MILLION"), true, true);
        display_.closeMessageWindow();
        endGame(true);
        return;
    }
    ++state_.level;
    askQuestion(state_.level);
}

void GameEngine::stopAndKeep()
{
    if (!commandEnabled(GameCommand::Stop))
        return;
    runCommand([this] {
        if (state_.currentSum == 0)
            return;
        recordAnswer(AnswerChoice::Stopped);
        playCue(QStringLiteral("final"), false, true);
        endGame(true);
    });
}

void GameEngine::takeFiftyFifty()
{
    if (!commandEnabled(GameCommand::FiftyFifty))
        return;
    runCommand([this] {
        hidePollIfShown();
        playCue(QStringLiteral("50x50"), false, false);
        for (int button : DrawFiftyFifty(state_.correctButton, random_)) {
            captions_[button - 1].clear();
            display_.setAnswerCaption(button, QString());
        }
        questionLifelines_ |= FiftyFifty;
        setCommandEnabled(GameCommand::FiftyFifty, false);
    });
}

void GameEngine::askTheAudience()
{
    if (!commandEnabled(GameCommand::Poll))
        return;
    runCommand([this] {
        state_.tickCount = 0;
        state_.tickPeriod = 10;
        int votes[4] = {0, 0, 0, 0};
        for (int i = 0; i < 50; ++i) {
            const int drawn = DrawInt(random_, 0, 4);
            ++votes[(drawn == 0 ? state_.correctButton : drawn) - 1];
        }
        setCommandEnabled(GameCommand::Poll, false);
        questionLifelines_ |= AudiencePoll;

        QVector<PollBar> bars;
        int shown = 0;
        for (int k = 0; k < 4; ++k) {
            if (captions_[k].isEmpty())
                continue;
            PollBar bar;
            bar.letter = QString(QLatin1Char(char('A' + k)));
            bar.votes = votes[k];
            bar.colour = kPollColours[k];
            bars.append(bar);
            shown += votes[k];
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

        int friendNumber = ReadCounter(kFriend, 14) + 1;
        if (friendNumber > 14)
            friendNumber = 1;
        SettingWriteNumber(KvizorSection(), kFriend, friendNumber);
        int phrase = ReadCounter(kPhrase, 9) + 1;
        if (phrase > 9)
            phrase = 1;
        SettingWriteNumber(KvizorSection(), kPhrase, phrase);

        state_.friendReply =
            FriendReply(friendNumber, phrase, state_.correctButton, state_.answers, captions_);
        const QString number = PhoneNumber(friendNumber, phrase, state_.correctButton,
                                           state_.level, state_.currentSum);
        PhoneCall call(friendNumber, number, state_.friendReply,
                       [this](const QString &cue) { playCue(cue, false, false); });
        {
            const ModalScope modal(modalDepth_);
            display_.runPhoneDialog(call);
        }
        // Spent whether or not the call got through.
        questionLifelines_ |= PhoneAFriend;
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
    if (state_.tickCount == state_.tickPeriod) {
        hidePollIfShown();
        state_.tickCount = 0;
        if (!state_.backgroundCue.isEmpty())
            playCue(state_.backgroundCue, false, false);
    }
    if (state_.level == 0)
        display_.closeProgram();
}

// --- Steps ------------------------------------------------------------------------------------

void GameEngine::askQuestion(int level)
{
    QString rest = LoadFaq(state_.questions, level, random_, cursors_);
    state_.question = NextField(rest);
    display_.showQuestion(state_.question);
    for (int i = 0; i < 4; ++i)
        state_.answers[i] = NextField(rest);
    const QString explanation = NextField(rest);
    if (!explanation.isEmpty())
        openExplanation(explanation);

    display_.resetAnswerColours();
    answerOrder_ = DrawAnswerOrder(random_);
    static const char *const prefixes[4] = {"A. ", "B. ", "C. ", "D. "};
    for (int k = 0; k < 4; ++k) {
        const int answerNumber = answerOrder_.at(k).unicode() - '0';
        captions_[k] = QLatin1String(prefixes[k]) + state_.answers[answerNumber - 1];
        display_.setAnswerCaption(k + 1, captions_[k]);
        if (answerNumber == 1)
            state_.correctButton = k + 1;
    }

    markLadder(level);
    showPrizeBoard(level, false);
    display_.showHostPicture(HostPicture::Game, QString());
    display_.repaintNow();
    questionShownAt_ = clock_();
    questionLifelines_ = NoLifeline;

    state_.tickCount = 0;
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

void GameEngine::endGame(bool finished)
{
    display_.showHostPicture(HostPicture::Ways, QString());
    enableGame(false);
    display_.repaintNow();
    // A grade's answers are stored before the grade.
    writeAnswers();
    // The rotations and the cursors the game moved, in one write.
    cursors_.save({{kAnswerRotation, state_.answerRotation},
                   {kSoundRotation, state_.soundRotation}});
    if (!finished)
        return;

    const QString grade = GradeText(state_.level);
    switch (store_.recordResult(state_.lessonCode, state_.examineeName, state_.level - 1, grade)) {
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
    if (!answerRecordFailure_.isEmpty())
        errorBox(GameTexts::AnswersNotRecorded(answerRecordFailure_));
    answerRecordFailure_.clear();
    display_.setBoardText(QStringLiteral("Оценка: ") + grade);
    setPartVisible(GamePart::Board, true);
    display_.repaintNow();
    playCue(QStringLiteral("begin"), false, false);
    display_.wait(3000);
    setPartVisible(GamePart::Board, false);
    setTimerInterval(kIdleExit);
    state_.level = 0;
    enableTimer(true);
}

void GameEngine::markLadder(int level)
{
    const auto isMark = [](int l) { return l == 5 || l == 10 || l == 15; };
    const int below = level >= 2 ? level - 1 : (level == 1 ? 15 : 1);
    display_.markLadderLine(below, isMark(below) ? Colour::LadderGradeText : Colour::LadderText,
                            Colour::Black, QLatin1Char('-'));
    if (level >= 1 && level <= 15)
        display_.markLadderLine(level, Colour::LadderCurrentText,
                                isMark(level) ? Colour::Red : Colour::Orange, QLatin1Char('>'));
}

void GameEngine::showPrizeBoard(int level, bool show)
{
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
    if (on == timerEnabled_)
        return;
    tickPending_ = false;
    timerEnabled_ = on;
    display_.setTimerEnabled(on);
}

void GameEngine::setPartVisible(GamePart part, bool visible)
{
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
    if (!NamesStoredDocument(explanation)) {
        display_.openExplanation(ExplanationAddress(QString(), explanation));
        return;
    }
    const QString file = store_.localDocument(explanation);
    if (!file.isEmpty())
        display_.openExplanation(QUrl::fromLocalFile(file));
}

void GameEngine::recordAnswer(AnswerChoice choice)
{
    const qint64 ms = clock_() - questionShownAt_;
    const int seconds = int(std::clamp<qint64>(ms / 1000, 0, 86400));
    gameAnswers_.append(MakeAnswerRecord(state_.lessonCode, state_.examineeName,
                                         state_.questionFile, state_.question, state_.answers[0],
                                         state_.level, choice, questionLifelines_, seconds));
}

void GameEngine::writeAnswers()
{
    if (gameAnswers_.isEmpty())
        return;
    const QVector<AnswerRecord> answers = std::exchange(gameAnswers_, {});
    try {
        store_.recordAnswers(answers);
    } catch (const QnError &error) {
        // The grade does not depend on them.
        qWarning().noquote() << "vorbal: the game's answers were not recorded:" << error.message();
        answerRecordFailure_ = error.message();
    }
}

QString GameEngine::hostPictureFile(const QString &name) const
{
    if (name.isEmpty())
        return QString();
    const QString path = assets_ + QStringLiteral("FOTO/") + name;
    return QFileInfo(path).isFile() ? path : QString();
}
