#pragma once
// How the editor window runs a command. Whatever the teacher is typing is settled first, so that
// the command sees it; a QnError closes the wait window and goes into the error box. Every
// command of the window goes through a runner: the tool bar buttons, the navigator, the level
// selector, a page switch and the close of the window.

#include "editordisplay.h"
#include "qnerror.h"

#include <functional>
#include <utility>

class CommandRunner
{
public:
    // `display` must outlive the runner; `settle` settles the typing before each command.
    CommandRunner(EditorDisplay &display, std::function<void()> settle)
        : m_display(display), m_settle(std::move(settle))
    {
    }

    template<typename Command> void run(Command command) const
    {
        m_settle();
        try {
            command();
        } catch (const QnError &e) {
            m_display.closeWait();
            m_display.errorBox(e.message());
        }
    }

private:
    EditorDisplay &m_display;
    std::function<void()> m_settle;
};
