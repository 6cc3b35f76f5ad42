/*
 * Provides waits during which the window thread keeps running an event loop but all user input is
 * dropped. InputBlocker is counted: the first live blocker installs one application-wide
 * InputFilter and the last one removes it, so nested waits share it. BlockingWaitUnlessLeft adds a
 * LeaveFilter that ends its local loop at a chosen key or at the window's close, and reports which
 * way the wait ended.
 */
#include "blocking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

class InputFilter : public QObject
{
public:
    // Returning true discards the event. Paint, timer, close and all other events pass.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

// Ends a wait at a leaving key or at the close of the window. Installed after the input blocker,
// it sees the events first.
class LeaveFilter : public QObject
{
public:
    // leaves_ keeps only a reference to the caller's function. The filter lives just inside
    // BlockingWaitUnlessLeft, whose argument outlives it.
    LeaveFilter(QWidget *window, const std::function<bool(const QKeyEvent &)> &leaves,
                QEventLoop &loop)
        : window_(window), leaves_(leaves), loop_(loop)
    {
    }
    bool left = false;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An empty leaves function means that no key ends the wait.
        if (event->type() == QEvent::KeyPress && leaves_
            && leaves_(*static_cast<QKeyEvent *>(event))) {
            leave();
            return true;
        }
        // The close is not taken (false is returned), so the window still closes after the loop is
        // told to quit.
        if (event->type() == QEvent::Close && watched == window_)
            leave();
        return false;
    }

private:
    void leave()
    {
        left = true;
        loop_.quit();
    }

    QWidget *window_;
    const std::function<bool(const QKeyEvent &)> &leaves_;
    QEventLoop &loop_;
};

// g_depth counts the live blockers; g_filter is their one shared filter.
int g_depth = 0;
InputFilter *g_filter = nullptr;

} // namespace

InputBlocker::InputBlocker()
{
    // With no application instance the count still rises but no filter is made, and the destructor
    // checks g_filter before removing anything.
    if (g_depth++ == 0 && QCoreApplication::instance()) {
        g_filter = new InputFilter;
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
}

InputBlocker::~InputBlocker()
{
    // Only the last blocker to die removes and deletes the filter, whatever order nested blockers
    // end in.
    if (--g_depth == 0 && g_filter) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
}

bool InputBlocker::active()
{
    return g_depth > 0;
}

void BlockingWait(int ms)
{
    InputBlocker block;
    QEventLoop loop;
    // The loop is the timer's context, so the quit call is dropped if the loop is gone.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool BlockingWaitUnlessLeft(int ms, QWidget *window,
                            const std::function<bool(const QKeyEvent &)> &leaves)
{
    InputBlocker block;
    QEventLoop loop;
    LeaveFilter filter(window, leaves, loop);
    // Installed after the blocker's filter, it is called first, so leaving keys reach it before
    // InputFilter discards them.
    QCoreApplication::instance()->installEventFilter(&filter);
    bool timedOut = false;
    // Captures by reference are sound because loop.exec returns before these locals go out of
    // scope.
    QTimer::singleShot(ms, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    QCoreApplication::instance()->removeEventFilter(&filter);
    // A loop that ended otherwise: the application quits.
    return timedOut && !filter.left;
}
