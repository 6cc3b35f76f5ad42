#pragma once
// Sound playback on one channel.

#include "wavfile.h"

#include <QString>

// When sound is off plays nothing and returns false. Otherwise starts the WAV file on the one
// channel (stopping what played before) and returns whether it really started on an audio device;
// with `wait` returns only when the sound has ended (never later than its own length plus a small
// margin). A missing or unplayable file returns false and plays nothing in its place.
bool PlaySoundFile(const QString &path, bool soundOn, bool wait);
// Stops whatever plays.
void StopSound();
