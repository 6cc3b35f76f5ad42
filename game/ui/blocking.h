#pragma once
// Blocking waits of the game: the window thread stays in a local event loop that repaints the
// windows and runs timers, while every user input (keys, mouse buttons, wheel, shortcuts) is
// thrown away, so a click made during a wait never reaches a control afterwards.

#include <QObject>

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
