/*
 * Walks the RIFF chunks: a fmt chunk gives the byte rate, and the first data chunk after it gives
 * the size that becomes milliseconds.
 */
#include "wavfile.h"

#include <QByteArray>
#include <QFile>

namespace {

quint32 Le32(const QByteArray &b, qint64 at)
{
    return quint32(uchar(b.at(at))) | quint32(uchar(b.at(at + 1))) << 8
        | quint32(uchar(b.at(at + 2))) << 16 | quint32(uchar(b.at(at + 3))) << 24;
}

} // namespace

int WavDurationMs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return -1;
    quint32 byteRate = 0;
    qint64 at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = Le32(bytes, at + 4);
        const qint64 body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            byteRate = Le32(bytes, body + 8);
        } else if (id == "data") {
            if (byteRate == 0)
                return -1;
            const qint64 available = qMin(size, bytes.size() - body);
            // For example, 88200 bytes at 176400 bytes per second give 500 ms.
            return int(available * 1000 / byteRate);
        }
        // Chunks are padded to even sizes: a 5-byte chunk at 12 puts the next one at 12 + 8 + 5 +
        // 1 = 26.
        at = body + size + (size & 1);
    }
    return -1;
}
