#include "blocking.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace {

class InputFilter : public QObject
{
public:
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

int g_depth = 0;
InputFilter *g_filter = nullptr;

} // namespace

InputBlocker::InputBlocker()
{
    if (g_depth++ == 0 && QCoreApplication::instance()) {
        g_filter = new InputFilter;
        QCoreApplication::instance()->installEventFilter(g_filter);
    }
}

InputBlocker::~InputBlocker()
{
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
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
