#include "sound.h"

#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

const QString kSoundSwitch = QStringLiteral("Звук вкл.");

// The entry of `folder` named `name` without regard to case; an exact match wins.
QString FindEntry(const QDir &folder, const QString &name, QDir::Filters filters)
{
    const QFileInfo exact(folder.filePath(name));
    if (filters & QDir::Files ? exact.isFile() : exact.isDir())
        return exact.filePath();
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
    const QString wav = FindEntry(QDir(programFolder), QStringLiteral("wav"), QDir::Dirs);
    if (wav.isEmpty())
        return QString();
    return FindEntry(QDir(wav), cue + QStringLiteral(".wav"), QDir::Files);
}

int WavLengthMs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    for (;;) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return -1;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const QByteArray id = chunk.left(4);
        if (id == "fmt ") {
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 16)
                return -1;
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            if (size % 2)
                file.read(1);
        } else if (id == "data") {
            if (byteRate == 0)
                return -1;
            // A data chunk longer than the file (a torn recording) plays only what is there.
            const quint64 available = quint64(file.size() - file.pos());
            const quint64 bytes = qMin<quint64>(size, available);
            return int(bytes * 1000 / byteRate);
        } else if (!file.seek(file.pos() + size + (size % 2))) {
            return -1;
        }
    }
}

SoundCues::SoundCues(Display &display, const QString &programFolder)
    : display_(display), folder_(programFolder)
{
}

void SoundCues::Wave(const QString &cue, bool pauseWhenSilent, bool synchronous)
{
    bool played = false;
    if (soundOn_) {
        const QString path = FindCueFile(folder_, cue);
        if (!path.isEmpty())
            played = display_.playCue(path, synchronous ? CueMode::Sync : CueMode::Async);
    }
    if (!played && pauseWhenSilent)
        display_.wait(2000);
}

bool SoundCues::ToggleSound()
{
    soundOn_ = !soundOn_;
    SettingWriteFlag(KvizorSection(), kSoundSwitch, soundOn_);
    return soundOn_;
}

bool SoundCues::LoadSoundSwitch()
{
    soundOn_ = SettingReadFlag(KvizorSection(), kSoundSwitch, true);
    return soundOn_;
}
