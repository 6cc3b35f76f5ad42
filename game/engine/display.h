#pragma once
// The display operations of the game: everything the game engine asks of the screen, the
// speaker and the game timer. The main window (GameWindow) implements them; the tests implement
// them with a recorder whose waits take no time. The engine owns the game's logic and state; a
// display only carries out what it is told and reports what the person did (a prompt's text,
// the phone dialog's keys through the PhoneCall object).
//
// All calls come from the window thread. Blocking calls (prompt, errorBox, wait, a synchronous
// playCue, runPhoneDialog) return only when they are done; while they block, the window must
// neither deliver clicks, keys nor commands to the engine (they are discarded, not replayed).
// Game timer ticks may still be delivered; the engine defers them itself while it is busy.
//
// Changes after the first version are additive only and are listed here:
// - waitForStore, the wait of a game whose store does not answer, which the person may cut short.

#include <QString>
#include <QUrl>
#include <QVector>

#include <optional>

class PhoneCall;

// The colours the game uses by meaning; ToRgb gives the exact values.
enum class Colour {
    Black,             // 0, 0, 0
    White,             // 255, 255, 255
    Blue,              // 0, 0, 255: answer buttons while waiting; host remark background
    Red,               // 255, 0, 0: chosen answer; praise background; grade-mark ladder highlight
    Lime,              // 0, 255, 0: correct answer; grade message background
    Yellow,            // 255, 255, 0: host remark text; poll bar D
    Maroon,            // 128, 0, 0: final message background
    LightBlue,         // 128, 128, 255: consolation background
    Orange,            // 255, 104, 32: ladder highlight of the other levels
    LadderGradeText,   // 255, 255, 151: ladder text of levels 5, 10, 15 when not current
    LadderText,        // 255, 157, 111: ladder text of the other levels when not current
    LadderCurrentText, // 255, 255, 170: ladder text of the current level
};

struct Rgb
{
    int red;
    int green;
    int blue;
};

constexpr Rgb ToRgb(Colour c)
{
    switch (c) {
    case Colour::Black: return {0, 0, 0};
    case Colour::White: return {255, 255, 255};
    case Colour::Blue: return {0, 0, 255};
    case Colour::Red: return {255, 0, 0};
    case Colour::Lime: return {0, 255, 0};
    case Colour::Yellow: return {255, 255, 0};
    case Colour::Maroon: return {128, 0, 0};
    case Colour::LightBlue: return {128, 128, 255};
    case Colour::Orange: return {255, 104, 32};
    case Colour::LadderGradeText: return {255, 255, 151};
    case Colour::LadderText: return {255, 157, 111};
    case Colour::LadderCurrentText: return {255, 255, 170};
    }
    return {0, 0, 0};
}

// The built-in host pictures (program resources "GAME", "WAYS", "VEDOK").
enum class HostPicture { Game, Ways, Vedok };

// Commands that are enabled and disabled together with their tool button: FiftyFifty "50 х 50",
// Phone "Звонок другу", Poll "Помощь аудитории", Stop "Стоп, хватит и этого!".
enum class GameCommand { FiftyFifty, Phone, Poll, Stop };

// Parts of the main window that are shown and hidden: Ladder is the prize ladder with its lines,
// Question is the question box together with the four answer buttons, Board is the prize and
// grade board with its text.
enum class GamePart { Ladder, Question, Board };

enum class CueMode { Async, Sync };

// One bar of the audience poll chart, in the order the bars are shown.
struct PollBar
{
    QString letter;      // "A", "B", "C" or "D"
    int votes = 0;
    double percent = 0;  // share of the votes of the bars shown, 0..100
    QString percentText; // the mark's text, "##0.## %" ("50 %", "33,33 %")
    Colour colour = Colour::Red;
};

class GameDisplay
{
public:
    virtual ~GameDisplay() = default;

    // Modal input box with OK and Cancel and an empty entry; nullopt on Cancel.
    virtual std::optional<QString> prompt(const QString &caption, const QString &label) = 0;
    // Modal error box captioned "Ошибка" (ErrorBox of the shared ui library).
    virtual void errorBox(const QString &text) = 0;

    // The question box: cleared, then `text` as its only text.
    virtual void showQuestion(const QString &text) = 0;
    // Caption of answer button 1..4; the empty text removes the answer.
    virtual void setAnswerCaption(int button, const QString &caption) = 0;
    // Begin colour of all four answer buttons := blue, end colours black.
    virtual void resetAnswerColours() = 0;
    // End colours of all four := black, begin colour of `button` (1..4) := colour;
    // the button is repainted at once.
    virtual void markButton(int button, Colour colour) = 0;

    // The ladder line of `level` (1..15): text and background colour,
    // and the fifth character of its text replaced by `marker` ('>' or '-'). The lines' texts
    // are LadderLineText (gametexts.h).
    virtual void markLadderLine(int level, Colour text, Colour background, QChar marker) = 0;

    // The board's text.
    virtual void setBoardText(const QString &text) = 0;
    virtual void setPartVisible(GamePart part, bool visible) = 0;
    // Menu item and tool button of the command together.
    virtual void setCommandEnabled(GameCommand command, bool enabled) = 0;
    // Repaints the main window at once.
    virtual void repaintNow() = 0;

    // `pictureFile` is the full path of an existing picture file that replaces the
    // built-in picture, or empty; a file that cannot be loaded shows the built-in picture.
    // Placed centred, 55 pixels from the top, repainted at once.
    virtual void showHostPicture(HostPicture picture, const QString &pictureFile) = 0;

    // Message window (non-modal, centred); only one at a time. Stays until closeMessageWindow.
    virtual void showMessageWindow(const QString &caption, const QString &text,
                                   Colour background, Colour textColour) = 0;
    // Destroys the message window if it exists.
    virtual void closeMessageWindow() = 0;

    // The explanation browser: opens the address and sets its height to 240 pixels.
    virtual void openExplanation(const QUrl &address) = 0;
    // Sets the browser's height to 1 pixel.
    virtual void collapseExplanation() = 0;

    // The audience poll chart: centred, shown with these bars (the series cleared
    // first). hidePollChart hides it; the engine knows whether it shows.
    virtual void showPollChart(const QVector<PollBar> &bars) = 0;
    virtual void hidePollChart() = 0;

    // The phone dialog, shown modally over `call` until call.closed() is true. The dialog calls
    // call.activate() when it opens, call.tick() once a second, call.keypad() for the keypad,
    // call.keyPress() for the keys and call.hangUp() for its hang-up button, and shows the call's
    // state after each (PhoneCall documents what to show).
    virtual void runPhoneDialog(PhoneCall &call) = 0;

    // Blocks for `ms` milliseconds; the window repaints meanwhile but takes no input.
    virtual void wait(int ms) = 0;
    // Added: the wait of a game whose store does not answer. Blocks for `ms` milliseconds as
    // wait() does, except that the person may end the program meanwhile (Esc, the exit command's
    // key, the window's close): then it returns false at once, else true when the time is over.
    // By default a wait nobody can cut short.
    virtual bool waitForStore(int ms)
    {
        wait(ms);
        return true;
    }

    // Plays a cue file (an existing file, the path already resolved); Sync returns when it has
    // ended, never later than its own length (WavDurationMs, wavfile.h) plus a small margin and
    // the device's load limit, and returns whether it really played. Async returns at once, true
    // when the cue went to the device (it starts once loaded). Starting a cue stops the one still
    // playing.
    virtual bool playCue(const QString &path, CueMode mode) = 0;
    // Check mark of the menu item "Звук" and the hint of the sound button ("Выключить звук!" when
    // on, "Включить звук!" when off).
    virtual void showSoundSwitch(bool on) = 0;

    // The game timer: each tick calls GameEngine::tick. Setting the interval restarts
    // the timer's count.
    virtual void setTimerInterval(int ms) = 0;
    virtual void setTimerEnabled(bool on) = 0;

    // Keyboard input language to Russian (best effort; SwitchKeyboardToRussian).
    virtual void switchKeyboardToRussian() = 0;

    // Ends the program (the idle exit).
    virtual void closeProgram() = 0;
};
