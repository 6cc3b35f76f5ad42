#pragma once
// Sound cues: the cue files of the sound folder and the sound switch.

#include "display.h"

#include <QString>

// The file of a cue: program folder + "wav" + cue + ".wav", the folder and the file name matched
// without regard to letter case (an exact match first). Empty when there is none.
QString FindCueFile(const QString &programFolder, const QString &cue);


// playCue and the sound switch "Звук вкл." (settings store, section "Kvizor", default on).
class SoundCues
{
public:
    SoundCues(GameDisplay &display, const QString &programFolder);

    // Plays a cue when sound is on and its file exists; when it did not play and
    // `pauseWhenSilent`, waits 2000 ms instead.
    void playCue(const QString &cue, bool pauseWhenSilent, bool synchronous);
    // Turns the switch over, stores it and returns it.
    bool flipSoundSwitch();
    // Reads the stored switch (default on) and returns it.
    bool loadSoundSwitch();
    bool soundOn() const { return soundOn_; }

private:
    GameDisplay &display_;
    QString folder_;
    bool soundOn_ = true;
};
