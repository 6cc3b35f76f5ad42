#pragma once
// The game engine: the whole course of a game (start, questions, answers, lifelines, grading,
// cues and the game timer's tick) without a window. The main window forwards its commands,
// clicks, keys and timer ticks to the handlers below and implements GameDisplay; the tests drive the
// same object with a recording display.
//
// Handlers never throw: a failing step (a question file that cannot be read, a results register
// that cannot be written, ...) stops the command there and its message goes to
// GameDisplay::errorBox. Input that arrives while a handler runs (through the display's blocking
// waits) is discarded; a timer tick that arrives then is kept and handled when the handler has
// finished, unless the handler re-armed or stopped the timer meanwhile.

#include "classstore.h"
#include "display.h"
#include "gamejudge.h"
#include "gamestate.h"
#include "sound.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <random>

class FolderJudge;

// The answer button (1..4) that a key press in the main window chooses, or 0. `key` is the key
// code (Qt::Key, 0 when unknown), `text` what the key types. The keys of a button
// (KeysOfAnswer): its digit on the main keys or on the numeric keypad, with Num Lock on or off
// (off, the keypad's 1..4 are End, Down, Page Down and Left), and its letter A..D in either
// case, also with the Russian layout on, where the same keys type Ф, И, С and В. A key held
// with Ctrl, Alt or Meta is a shortcut and chooses nothing.
int AnswerButtonOfKey(int key, Qt::KeyboardModifiers modifiers, const QString &text);

// A generator seeded from the clock.
std::mt19937 ClockSeededRandom();

// Milliseconds on a clock that never goes back (the seconds a student takes over a question are
// measured on it); the tests set one of their own.
using GameClock = std::function<qint64()>;
GameClock SteadyClock();

// The engine keeps the course of the game: the screens, keys, cues, texts and the host's remarks.
// What a seat must not decide (which question, in which order its answers show, whether an
// answer is right, what the lifelines give, the grade) it asks the game's judge (gamejudge.h):
// the store's (ClassStore::gameJudge, a school's server), else a FolderJudge of its own that reads
// the lesson's question file. A judge that does not answer (StoreUnreachable) is waited for: the
// game says so, waits through GameDisplay::waitForStore and sends the same call again, until the
// judge answers or the person ends the program (the game is left then, unfinished, to be taken up
// again at its question by the judge that keeps games).
class GameEngine
{
public:
    // `store` keeps the lessons, the question bases with their explanation documents and the
    // results. `assetFolder` (the program folder, with or without a trailing separator) holds
    // the sound folder "wav" and the picture folder "FOTO". The display and the store must
    // outlive the engine. `random` draws the folder's games.
    GameEngine(GameDisplay &display, ClassStore &store, const QString &assetFolder,
               std::mt19937 random = ClockSeededRandom());
    // Leaves a game going on and writes the question cursors a game moved and has not written
    // yet (the program closes).
    ~GameEngine();
    GameEngine(const GameEngine &) = delete;
    GameEngine &operator=(const GameEngine &) = delete;

    // The clock on which each answer's seconds are measured (SteadyClock unless set).
    void setClock(GameClock clock) { clock_ = std::move(clock); }

    // --- Handlers of the main window ---

    // The game's part of window creation: the sound switch is read and shown, "begin" plays,
    // the timer is armed for the idle exit (300000 ms, level 0) and the idle picture is shown.
    void open();
    // "Новая тест-игра" (F2, and its tool button). Cancel (or Esc) at either prompt ends the
    // start quietly, with no game and no error box.
    void newGame();
    // Answer button 1..4 clicked; ignored unless a question is shown.
    void answer(int button);
    // A character typed in the main window: the keys of an answer (AnswerButtonOfKey) act as a
    // click on its button while the answer buttons show.
    void pressKey(QChar key);
    // "Стоп, хватит и этого!" (F6, and its tool button).
    void stopAndKeep();
    // Each question a student answers or stops at is recorded by the judge: the choice by the
    // answer's place in the question file, the lifelines used on it and the whole seconds since
    // it was shown (measured here). The folder's judge keeps the game's answers and hands them to
    // the store together (ClassStore::recordAnswers) when it ends, before its grade is recorded,
    // or when it is left by a new game or by closing the program: one write to the folder's log a
    // game instead of fifteen, each of which takes the log's lock and flushes to disk. A question
    // left by a new game or by closing the program is not recorded (no grade is either). Answers
    // that cannot be recorded change nothing in the game: the message goes to the program's log
    // (qWarning), and is shown once, after the grade is recorded.
    // "50 х 50" (F5, and its tool button).
    void takeFiftyFifty();
    // "Помощь аудитории" (F3, and its tool button).
    void askTheAudience();
    // "Звонок другу" (F4, and its tool button); runs the phone dialog through
    // GameDisplay::runPhoneDialog.
    void phoneAFriend();
    // The sound switch command ("Звук", and its tool button).
    void toggleSound();
    // The status bar click: plays "pause"; the window minimises itself.
    void minimize();
    // Each tick of the game timer.
    void tick();

    // --- The steps the handlers are made of (public for the window and the tests) ---

    // Shows the question the judge asked, at its level.
    void askQuestion(const JudgedQuestion &question);
    // Ends the game on the screen: with its outcome (the grade shown, the idle exit armed), or
    // without one (left by a new game, or ended by a failing judge): the judge is told then
    // that the game is left.
    void endGame(const std::optional<GameOutcome> &outcome);
    void markLadder(int level);
    void showPrizeBoard(int level, bool show);
    void enableGame(bool on);
    void playCue(const QString &cue, bool pauseWhenSilent, bool synchronous);
    bool flipSoundSwitch();
    bool loadSoundSwitch();

    // --- What the engine knows ---

    const GameState &state() const { return state_; }
    // The judge this engine made for the folder's games, made now if it was not yet; nullptr
    // when the store judges the games.
    FolderJudge *folderJudge();
    QStringList captions() const { return captions_; }   // the four button captions now
    bool commandEnabled(GameCommand command) const;
    bool questionShown() const { return questionShown_; }
    bool pollShown() const { return pollShown_; }
    bool timerEnabled() const { return timerEnabled_; }
    bool soundOn() const { return sound_.soundOn(); }
    bool busy() const { return busy_; }

private:
    void runCommand(const std::function<void()> &command);
    void playAnswer(int button);
    void startGame();
    // Shows the game the judge started or took up again.
    void showOpening(const GameOpening &opening);
    GameJudge &judge();
    // Runs a call of the judge; while the judge is unreachable, says that the game waits for the
    // server, waits and sends the same call again. Throws GameLeft when the person ends the
    // program meanwhile (the game left, the program closing).
    template <class Call>
    auto judged(Call call) -> decltype(call());
    // judged() for a call that may end the game: when it fails, the game ends without a grade.
    template <class Call>
    auto judgedEnding(Call call) -> decltype(call());
    // The whole seconds since the question on screen was shown.
    int secondsShown() const;
    // The host's picture file for the reveal, from the store's "Ведущий", read once a game.
    QString readHostPicture();
    void setTimerInterval(int ms);
    // The ladder line of `level` as it shows when it is not the question's.
    void clearLadderLine(int level);
    void enableTimer(bool on);
    void setPartVisible(GamePart part, bool visible);
    void setCommandEnabled(GameCommand command, bool enabled);
    void hidePollIfShown();
    void showMessage(const QString &text, Colour background, Colour textColour);
    void errorBox(const QString &text);
    void openExplanation(const QString &explanation);
    std::optional<QString> prompt(const QString &caption, const QString &label);
    QString hostPictureFile(const QString &name) const;

    GameDisplay &display_;
    ClassStore &store_;
    QString assets_; // the program folder, with a trailing separator
    std::mt19937 random_;
    GameClock clock_ = SteadyClock();
    SoundCues sound_;
    GameState state_;
    QuestionCursors cursors_;
    std::unique_ptr<GameJudge> judge_; // made at the first game
    FolderJudge *folderJudge_ = nullptr; // judge_ when the engine made it for the folder
    bool inGame_ = false; // a game started and neither ended nor left
    QString hostPicture_; // the host's picture file of this game, empty: the built-in one
    QStringList captions_{QString(), QString(), QString(), QString()};
    bool commandEnabled_[4] = {false, false, false, false};
    bool questionShown_ = false;
    bool pollShown_ = false;
    bool timerEnabled_ = false;
    bool busy_ = false;
    int modalDepth_ = 0;
    bool tickPending_ = false;
    bool ticking_ = false; // inside tick()
    qint64 questionShownAt_ = 0;  // clock_ when the question on screen was shown
};
