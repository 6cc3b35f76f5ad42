#include "qn_sound.h"

#include "wavfile.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <functional>

namespace {

// How long a sound may take to load, and how long past its own length a waiting call may last.
constexpr int LoadLimitMs = 3000;
constexpr int EndMarginMs = 500;

// The one channel: created on first use, owned by the application object.
QSoundEffect *Channel()
{
    static QPointer<QSoundEffect> effect;
    if (!effect)
        effect = new QSoundEffect(QCoreApplication::instance());
    return effect;
}

// Runs a local event loop that takes no user input until `done` holds or the time is up.
void WaitFor(QSoundEffect *effect, const char *signal, const std::function<bool()> &done, int limitMs)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection changed = QObject::connect(effect, signal, &loop, SLOT(quit()));
    limit.start(limitMs);
    while (!done() && limit.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(changed);
}

} // namespace

bool PlaySoundFile(const QString &path, bool soundOn, bool wait)
{
    if (!soundOn || !QCoreApplication::instance())
        return false;
    StopSound();
    const int duration = WavDurationMs(path);
    if (duration < 0 || QMediaDevices::audioOutputs().isEmpty())
        return false;

    QSoundEffect *effect = Channel();
    effect->setAudioDevice(QMediaDevices::defaultAudioOutput());
    effect->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    WaitFor(effect, SIGNAL(statusChanged()),
            [effect] { return effect->status() != QSoundEffect::Loading; }, LoadLimitMs);
    if (effect->status() != QSoundEffect::Ready)
        return false;

    effect->play();
    WaitFor(effect, SIGNAL(playingChanged()), [effect] { return effect->isPlaying(); }, EndMarginMs);
    if (!effect->isPlaying())
        return false;
    if (wait)
        WaitFor(effect, SIGNAL(playingChanged()), [effect] { return !effect->isPlaying(); },
                duration + EndMarginMs);
    return true;
}

void StopSound()
{
    if (QCoreApplication::instance())
        Channel()->stop();
}
