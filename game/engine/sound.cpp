/*
 * Finds a cue's sound file in the program folder's "wav" folder without regard to letter case and
 * has the game display play it while the sound switch is on. SoundCues holds the switch:
 * loadSoundSwitch reads it from the settings store and flipSoundSwitch writes each change back, so
 * playCue always follows the latest state.
 */
#include "sound.h"

#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSoundSwitch = QStringLiteral("Звук вкл.");

// The entry of `folder` named `name` without regard to case; an exact match wins.
QString FindEntry(const QDir &folder, const QString &name, QDir::Filters filters)
{
    // The name as given is tried first. It is found without listing the folder, and it wins over
    // an entry that differs only in case.
    const QFileInfo exact(folder.filePath(name));
    // With QDir::Files the exact path must be a file, otherwise a directory, so a folder named
    // like a cue file is never taken.
    if (filters & QDir::Files ? exact.isFile() : exact.isDir())
        return exact.filePath();
    // Hidden entries are listed too, so they can match; the first case-insensitive match in
    // listing order is returned.
    const QStringList entries = folder.entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    }
    return QString();
}

} // namespace

QString FindCueFile(const QString &programFolder, const QString &cue)
{
    if (cue.isEmpty())
        return QString();
    // For example, a folder named "WAV" or "Wav" is accepted here.
    const QString wav = FindEntry(QDir(programFolder), QStringLiteral("wav"), QDir::Dirs);
    if (wav.isEmpty())
        return QString();
    return FindEntry(QDir(wav), cue + QStringLiteral(".wav"), QDir::Files);
}

SoundCues::SoundCues(GameDisplay &display, const QString &programFolder)
    : display_(display), folder_(programFolder)
{
}

void SoundCues::playCue(const QString &cue, bool pauseWhenSilent, bool synchronous)
{
    bool played = false;
    if (soundOn_) {
        const QString path = FindCueFile(folder_, cue);
        if (!path.isEmpty())
            played = display_.playCue(path, synchronous ? CueMode::Sync : CueMode::Async);
    }
    // Any cue that did not play becomes a 2000 ms wait when asked: sound off, no file, or the
    // display reporting failure.
    if (!played && pauseWhenSilent)
        display_.wait(2000);
}

bool SoundCues::flipSoundSwitch()
{
    soundOn_ = !soundOn_;
    // Stored at once, so the next start's loadSoundSwitch reads it.
    SettingWriteFlag(KvizorSection(), kSoundSwitch, soundOn_);
    return soundOn_;
}

bool SoundCues::loadSoundSwitch()
{
    soundOn_ = SettingReadFlag(KvizorSection(), kSoundSwitch, true);
    return soundOn_;
}
