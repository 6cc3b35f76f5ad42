#pragma once
// Sound playback on one channel.

#include "wavfile.h"

#include <QObject>
#include <QString>

// What the channel plays on: the audio device through Qt Multimedia, or a stand-in in tests.
// Loading may take any time or never end; the player never waits on it longer than its limits.
class SoundBackend : public QObject
{
    Q_OBJECT

public:
    enum class Status { Loading, Ready, Failed };

    using QObject::QObject;
    virtual bool hasDevice() const = 0;
    // Starts loading the WAV file (an absolute path); status() tells when it is ready. Loading
    // the file that is loaded already leaves it ready.
    virtual void load(const QString &path) = 0;
    virtual Status status() const = 0;
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;

signals:
    void statusChanged();
    void playingChanged();
};

// Puts `backend` in place of the audio device and takes it over; nullptr goes back to the device.
void SetSoundBackend(SoundBackend *backend);

// When sound is off plays nothing and returns false. Otherwise starts the WAV file on the one
// channel (stopping what played before).
// With `wait` returns only when the sound has ended, and never before its own length has passed
// since it started (nor later than the load limit, 3 s, plus its own length plus a small margin),
// and returns whether it really played on an audio device.
// Without `wait` returns at once: true when the cue went to the device, where it starts as soon
// as it has loaded (a cue still loading after the load limit is dropped, so no cue sounds late).
// A missing or unplayable file, or no audio device, returns false and plays nothing in its place.
bool PlaySoundFile(const QString &path, bool soundOn, bool wait);
// Stops whatever plays, and a cue that waits to be loaded.
void StopSound();
