// Every cue the game plays is in the program folder's "wav", is a PCM WAV file the simple player
// can play, is neither silent nor clipped, and lasts as long as its place in the game allows.

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QtTest>

namespace {

struct WavInfo {
    quint16 format = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint16 bitsPerSample = 0;
    QByteArray data;
    QString error;
};

// Reads the fmt and data chunks of a RIFF/WAVE file; error is set when the file is not one.
WavInfo ReadWav(const QByteArray &bytes)
{
    WavInfo info;
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
        info.error = QStringLiteral("no RIFF/WAVE header");
        return info;
    }
    bool haveFmt = false;
    bool haveData = false;
    qsizetype pos = 12;
    while (pos + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(pos, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + pos + 4);
        const qsizetype body = pos + 8;
        if (body + qsizetype(size) > bytes.size()) {
            info.error = QStringLiteral("chunk %1 runs past the end").arg(QString::fromLatin1(id));
            return info;
        }
        if (id == "fmt " && size >= 16) {
            const char *p = bytes.constData() + body;
            info.format = qFromLittleEndian<quint16>(p);
            info.channels = qFromLittleEndian<quint16>(p + 2);
            info.sampleRate = qFromLittleEndian<quint32>(p + 4);
            info.bitsPerSample = qFromLittleEndian<quint16>(p + 14);
            haveFmt = true;
        } else if (id == "data") {
            info.data = bytes.mid(body, size);
            haveData = true;
        }
        pos = body + size + (size & 1);
    }
    if (!haveFmt || !haveData)
        info.error = QStringLiteral("fmt or data chunk missing");
    return info;
}

} // namespace

class TestCues : public QObject
{
    Q_OBJECT

private slots:
    void cueIsPlayablePcmOfSensibleLength_data();
    void cueIsPlayablePcmOfSensibleLength();
};

void TestCues::cueIsPlayablePcmOfSensibleLength_data()
{
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");

    // The background cues restart every 13, 16 and 7 seconds: each must end before its restart
    // and fill the period but for a short breath.
    QTest::newRow("fon1") << 12.0 << 13.0;
    QTest::newRow("fon2") << 15.0 << 16.0;
    QTest::newRow("fon3") << 6.0 << 7.0;
    // The click answers a button press at once.
    QTest::newRow("btnclick") << 0.05 << 0.5;
    // The cues played synchronously hold the game: each keeps its message readable, none drags.
    QTest::newRow("gong") << 1.5 << 5.0;
    QTest::newRow("pause") << 1.0 << 3.0;
    QTest::newRow("summa") << 1.5 << 4.0;
    QTest::newRow("appl") << 1.5 << 5.0;
    QTest::newRow("yes") << 0.5 << 3.0;
    QTest::newRow("ugadal") << 1.0 << 3.5;
    QTest::newRow("winner") << 1.5 << 5.0;
    QTest::newRow("change") << 0.5 << 3.0;
    QTest::newRow("MILLION") << 3.0 << 10.0;
    QTest::newRow("false") << 1.0 << 4.0;
    QTest::newRow("final") << 1.5 << 5.0;
    // Asynchronous cues.
    QTest::newRow("begin") << 1.5 << 6.0;
    QTest::newRow("50x50") << 0.5 << 3.0;
    QTest::newRow("zal") << 1.5 << 5.0;
    QTest::newRow("ringon") << 1.0 << 4.0;
    QTest::newRow("ringoff") << 0.5 << 3.0;
}

void TestCues::cueIsPlayablePcmOfSensibleLength()
{
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    QFile file(QDir(QStringLiteral(KVIZOR_PROGRAM_DIR "/wav")).filePath(name + ".wav"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName() + ": " + file.errorString()));
    const WavInfo wav = ReadWav(file.readAll());
    QVERIFY2(wav.error.isEmpty(), qPrintable(wav.error));

    QCOMPARE(wav.format, quint16(1)); // PCM
    QVERIFY(wav.channels == 1 || wav.channels == 2);
    QVERIFY(wav.bitsPerSample == 8 || wav.bitsPerSample == 16);
    QVERIFY(wav.sampleRate >= 8000 && wav.sampleRate <= 48000);

    const int frameBytes = wav.channels * wav.bitsPerSample / 8;
    QCOMPARE(wav.data.size() % frameBytes, 0);
    const double seconds = double(wav.data.size() / frameBytes) / wav.sampleRate;
    QVERIFY2(seconds >= minSeconds && seconds <= maxSeconds,
             qPrintable(QStringLiteral("lasts %1 s").arg(seconds)));

    if (wav.bitsPerSample == 16) {
        int peak = 0;
        for (qsizetype i = 0; i + 1 < wav.data.size(); i += 2)
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(wav.data.constData() + i))));
        QVERIFY2(peak > 3000, "nearly silent");
        QVERIFY2(peak < 32767, "clipped");
    }
}

QTEST_GUILESS_MAIN(TestCues)
#include "tst_cues.moc"
