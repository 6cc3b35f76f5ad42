#pragma once
// Facts about WAV files.

#include <QString>

// The playing time of a PCM WAV file in milliseconds (data size / byte rate; a data chunk longer
// than the file counts only what is there), or -1 when the file is missing or is no WAV file with
// a format and a data chunk.
int WavDurationMs(const QString &path);
