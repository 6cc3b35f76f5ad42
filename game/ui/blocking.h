#pragma once
// Blocking waits of the game: the window thread stays in a local event loop that repaints the
// windows and runs timers, while every user input (keys, mouse buttons, wheel, shortcuts) is
// thrown away, so a click made during a wait never reaches a control afterwards.

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

// While an InputBlocker lives, user input to every window of the application is discarded.
// Blockers nest.
class InputBlocker
{
public:
    InputBlocker();
    ~InputBlocker();
    InputBlocker(const InputBlocker &) = delete;
    InputBlocker &operator=(const InputBlocker &) = delete;

    // True while at least one blocker lives.
    static bool active();
};

// Waits `ms` milliseconds in a local event loop under an InputBlocker.
void BlockingWait(int ms);

// Waits `ms` milliseconds as BlockingWait does, except that a key for which `leaves` is true, or
// the close of `window`, ends the wait at once (the key is taken, the close goes on). Returns
// false when the wait was ended so, or when the application is quitting; true when the time ran
// out.
bool BlockingWaitUnlessLeft(int ms, QWidget *window,
                            const std::function<bool(const QKeyEvent &)> &leaves);
