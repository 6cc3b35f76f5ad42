#include "soundplayer.h"

#include "wavfile.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// How long a sound may take to load, and how long past its own length a waiting call may last.
constexpr int LoadLimitMs = 3000;
constexpr int EndMarginMs = 500;

// The default device: one QSoundEffect on the system's default output.
class DeviceBackend : public SoundBackend
{
public:
    explicit DeviceBackend(QObject *parent) : SoundBackend(parent), effect_(new QSoundEffect(this))
    {
        connect(effect_, &QSoundEffect::statusChanged, this, &SoundBackend::statusChanged);
        connect(effect_, &QSoundEffect::playingChanged, this, &SoundBackend::playingChanged);
    }
    bool hasDevice() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    void load(const QString &path) override
    {
        effect_->setAudioDevice(QMediaDevices::defaultAudioOutput());
        effect_->setSource(QUrl::fromLocalFile(path));
    }
    Status status() const override
    {
        switch (effect_->status()) {
        case QSoundEffect::Ready:
            return Status::Ready;
        case QSoundEffect::Error:
            return Status::Failed;
        default:
            return Status::Loading;
        }
    }
    void play() override { effect_->play(); }
    void stop() override { effect_->stop(); }
    bool isPlaying() const override { return effect_->isPlaying(); }

private:
    QSoundEffect *effect_;
};

QPointer<SoundBackend> &Installed()
{
    static QPointer<SoundBackend> backend;
    return backend;
}

// The one channel: created on first use, owned by the application object.
SoundBackend *Channel()
{
    QPointer<SoundBackend> &backend = Installed();
    if (!backend)
        backend = new DeviceBackend(QCoreApplication::instance());
    return backend;
}

// The cue that waits for its file to load before it starts; a newer request or StopSound
// cancels it.
QMetaObject::Connection &PendingStart()
{
    static QMetaObject::Connection connection;
    return connection;
}

void CancelPendingStart()
{
    QObject::disconnect(PendingStart());
}

// Starts the channel once it has loaded, within the load limit from now.
void StartWhenLoaded(SoundBackend *channel)
{
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    PendingStart() = QObject::connect(channel, &SoundBackend::statusChanged, channel, [channel, since] {
        if (channel->status() == SoundBackend::Status::Loading)
            return;
        CancelPendingStart();
        if (channel->status() == SoundBackend::Status::Ready && since->elapsed() <= LoadLimitMs)
            channel->play();
    });
}

// Runs a local event loop that takes no user input until `done` holds or the time is up.
void WaitFor(SoundBackend *channel, void (SoundBackend::*signal)(), const std::function<bool()> &done,
             int limitMs)
{
    if (done())
        return;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(channel, signal, &loop, &QEventLoop::quit);
    limit.start(limitMs);
    while (!done() && limit.isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Runs a local event loop that takes no user input until `clock` shows `ms`.
void WaitUntilElapsed(const QElapsedTimer &clock, qint64 ms)
{
    QEventLoop loop;
    QTimer rest;
    rest.setSingleShot(true);
    rest.setTimerType(Qt::PreciseTimer);
    QObject::connect(&rest, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (qint64 left = ms - clock.elapsed(); left > 0; left = ms - clock.elapsed()) {
        rest.start(int(left));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace

void SetSoundBackend(SoundBackend *backend)
{
    StopSound();
    delete Installed().data();
    Installed() = backend;
}

bool PlaySoundFile(const QString &path, bool soundOn, bool wait)
{
    if (!soundOn || !QCoreApplication::instance())
        return false;
    StopSound();
    const int duration = WavDurationMs(path);
    if (duration < 0)
        return false; // no sound to play, so no audio back end to start
    SoundBackend *channel = Channel();
    if (!channel->hasDevice())
        return false;

    channel->load(QFileInfo(path).absoluteFilePath());
    if (!wait) {
        if (channel->status() == SoundBackend::Status::Ready)
            channel->play();
        else if (channel->status() == SoundBackend::Status::Loading)
            StartWhenLoaded(channel);
        else
            return false;
        return true;
    }

    WaitFor(channel, &SoundBackend::statusChanged,
            [channel] { return channel->status() != SoundBackend::Status::Loading; }, LoadLimitMs);
    if (channel->status() != SoundBackend::Status::Ready)
        return false;
    QElapsedTimer sincePlay;
    sincePlay.start();
    channel->play();
    WaitFor(channel, &SoundBackend::playingChanged, [channel] { return channel->isPlaying(); },
            EndMarginMs);
    if (!channel->isPlaying())
        return false;
    WaitFor(channel, &SoundBackend::playingChanged, [channel] { return !channel->isPlaying(); },
            duration + EndMarginMs);
    // The device reports the end once the last of the sound went to the sound server, which
    // still holds a buffer of it to play (about 0.1 s with PulseAudio): the call lasts the
    // sound's own length at least, so that the game goes on when the sound is through.
    WaitUntilElapsed(sincePlay, duration);
    return true;
}

void StopSound()
{
    CancelPendingStart();
    if (Installed())
        Installed()->stop();
}
