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

#include "display.h"
#include "explanationaddress.h"
#include "gamestate.h"
#include "sound.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <random>

// A generator seeded from the clock.
std::mt19937 ClockSeededRandom();

class GameEngine
{
public:
    // `dataFolder` holds the lesson registry and the results register; question files and
    // explanations named without a folder are found there. `assetFolder` (the program folder)
    // holds the sound folder "wav" and the picture folder "FOTO". Either with or without a
    // trailing separator. The display must outlive the engine.
    GameEngine(GameDisplay &display, const QString &dataFolder, const QString &assetFolder,
               std::mt19937 random = ClockSeededRandom());
    // A portable program folder that is its own data folder.
    GameEngine(GameDisplay &display, const QString &programFolder,
               std::mt19937 random = ClockSeededRandom());

    // --- Handlers of the main window ---

    // The game's part of window creation: the sound switch is read and shown, "begin" plays,
    // the timer is armed for the idle exit (300000 ms, level 0) and the idle picture is shown.
    void FormCreate();
    // "Новая тест-игра" (F2, SL7).
    void NewGame();
    // Answer buttons FaqBtn1..FaqBtn4 (button 1..4); ignored unless a question is shown.
    void FaqBtn1Click(int button);
    // Keys typed in the main window: '1'..'4' act as a click while the answer buttons show.
    void FormKeyPress(QChar key);
    // "Стоп, хватит и этого!" (F6, SL4).
    void N6Click();
    // "50 х 50" (F5, SL1).
    void N50501Click();
    // "Помощь аудитории" (F3, SL3).
    void N4Click();
    // "Звонок другу" (F4, SL2); runs the phone dialog through GameDisplay::runPhoneDialog.
    void N5Click();
    // The sound switch command ("Звук", SL6).
    void MMZwukClick();
    // The status bar click: plays "pause"; the window minimises itself.
    void StatusBar1Click();
    // Each tick of the game timer Timer2.
    void Timer2Timer();

    // --- The steps the handlers are made of (public for the window and the tests) ---

    void SetGame(int level);
    void CloseGame(bool finished);
    void New(int level);               // ladder marking
    void TabloV(int level, bool show); // prize board
    void GameEnable(bool on);
    void Wave(const QString &cue, bool pauseWhenSilent, bool synchronous);
    bool ToggleSound();
    bool LoadSoundSwitch();

    // --- What the engine knows ---

    const GameState &state() const { return state_; }
    QString AnswerOrder() const { return answerOrder_; } // four digits, digit k = answer on button k
    QStringList captions() const { return captions_; }   // the four button captions now
    bool commandEnabled(GameCommand command) const;
    bool questionShown() const { return questionShown_; }
    bool pollShown() const { return pollShown_; }
    bool timerEnabled() const { return timerEnabled_; }
    bool soundOn() const { return sound_.soundOn(); }
    bool busy() const { return busy_; }

private:
    void runCommand(const std::function<void()> &command);
    void answer(int button);
    void startGame();
    void setTimerInterval(int ms);
    void enableTimer(bool on);
    void setPartVisible(GamePart part, bool visible);
    void setCommandEnabled(GameCommand command, bool enabled);
    void hidePollIfShown();
    void showMessage(const QString &text, Colour background, Colour textColour);
    void errorBox(const QString &text);
    std::optional<QString> prompt(const QString &caption, const QString &label);
    QString hostPictureFile(const QString &name) const;

    GameDisplay &display_;
    QString folder_; // the data folder, with a trailing separator
    QString assets_; // the program folder, with a trailing separator
    std::mt19937 random_;
    SoundCues sound_;
    GameState state_;
    QString answerOrder_;
    QStringList captions_{QString(), QString(), QString(), QString()};
    bool commandEnabled_[4] = {false, false, false, false};
    bool questionShown_ = false;
    bool pollShown_ = false;
    bool timerEnabled_ = false;
    bool busy_ = false;
    int modalDepth_ = 0;
    bool tickPending_ = false;
    bool ticking_ = false; // inside Timer2Timer
};
