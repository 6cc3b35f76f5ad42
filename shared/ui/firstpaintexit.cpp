#include "firstpaintexit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

// Watches every paint of the application; the first one that reaches the window or one of its
// children ends the process once that paint has been delivered and the screen updated.
class FirstPaintWatch : public QObject
{
public:
    explicit FirstPaintWatch(QWidget &window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == &window_) {
            seen_ = true;
            // Right away, without the teardown, which is no part of showing the window.
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    QWidget &window_;
    bool seen_ = false;
};

} // namespace

void ExitAfterFirstPaintWhenAsked(QWidget &window)
{
    if (!qEnvironmentVariableIsSet("KVIZOR_EXIT_AFTER_SHOW"))
        return;
    QCoreApplication::instance()->installEventFilter(new FirstPaintWatch(window));
}
