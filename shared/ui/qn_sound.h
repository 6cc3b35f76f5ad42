#pragma once
// Sound playback on one channel.

#include <QString>

// When sound is off plays nothing and returns false. Otherwise starts the WAV file on the one
// channel (stopping what played before) and returns whether it really started on an audio device;
// with `wait` returns only when the sound has ended (never later than its own length plus a small
// margin). A missing or unplayable file returns false and plays nothing in its place.
bool PlaySoundFile(const QString &path, bool soundOn, bool wait);
// The playing time of a PCM WAV file in milliseconds, or -1 when the file is missing or is no WAV
// file with a format and a data chunk.
int WavDurationMs(const QString &path);
// Stops whatever plays.
void StopSound();
