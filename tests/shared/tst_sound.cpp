#include "qn_sound.h"
#include "testsupport.h"

#include <QtTest>
#include <QAudioDevice>
#include <QMediaDevices>

#include <QtEndian>

// A PCM WAV file: 8000 samples a second, mono, 16 bits; `extra` goes in as a chunk before the data.
static QByteArray Wav(int samples, const QByteArray &extra = {}, qint64 claimedData = -1)
{
    const auto le32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto le16 = [](quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    QByteArray fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    QByteArray body = "WAVE" + QByteArray("fmt ") + le32(fmt.size()) + fmt;
    if (!extra.isEmpty())
        body += "LIST" + le32(extra.size()) + extra + QByteArray(extra.size() % 2, '\0');
    const QByteArray data(samples * 2, '\0');
    body += "data" + le32(quint32(claimedData < 0 ? data.size() : claimedData)) + data;
    return "RIFF" + le32(body.size()) + body;
}

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void duration_data();
    void duration();
    void nothingPlaysWhenSoundIsOffOrTheFileIsBad();
    void waitingLastsAboutTheSoundsLength();

private:
    QTemporaryDir m_dir;
};

void TestSound::duration_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ms");
    QTest::newRow("one second") << Wav(8000) << 1000;
    QTest::newRow("odd chunk before the data") << Wav(4000, "abc") << 500;
    QTest::newRow("data size beyond the file") << Wav(800, {}, 0x7FFFFFF0) << 100;
    QTest::newRow("empty data") << Wav(0) << 0;
    QTest::newRow("not RIFF") << QByteArray("ID3\x03 some mp3") << -1;
    QTest::newRow("RIFF but not WAVE") << QByteArray("RIFF\0\0\0\0AVI LIST", 16) << -1;
    QTest::newRow("empty file") << QByteArray() << -1;
    QTest::newRow("header cut short") << Wav(8000).left(30) << -1;
    QTest::newRow("no format chunk") << QByteArray("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20) << -1;
}

void TestSound::duration()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, ms);
    const QString path = m_dir.filePath(QStringLiteral("cue.wav"));
    WriteBytes(path, bytes);
    QCOMPARE(WavDurationMs(path), ms);
}

void TestSound::nothingPlaysWhenSoundIsOffOrTheFileIsBad()
{
    const QString good = m_dir.filePath(QStringLiteral("good.wav"));
    const QString bad = m_dir.filePath(QStringLiteral("bad.wav"));
    WriteBytes(good, Wav(8000));
    WriteBytes(bad, "not a sound at all");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!PlaySoundFile(good, false, true));
    QVERIFY(!PlaySoundFile(bad, true, true));
    QVERIFY(!PlaySoundFile(m_dir.filePath(QStringLiteral("missing.wav")), true, true));
    QVERIFY(timer.elapsed() < 1000); // a waiting call for nothing returns at once
    QCOMPARE(WavDurationMs(m_dir.filePath(QStringLiteral("missing.wav"))), -1);
}

void TestSound::waitingLastsAboutTheSoundsLength()
{
    const QString path = m_dir.filePath(QStringLiteral("half.wav"));
    WriteBytes(path, Wav(4000));
    QElapsedTimer timer;
    timer.start();
    const bool played = PlaySoundFile(path, true, true);
    const qint64 elapsed = timer.elapsed();
    if (QMediaDevices::audioOutputs().isEmpty()) {
        QVERIFY(!played); // no device: nothing started, so nothing is reported as played
        QVERIFY(elapsed < 1000);
        QSKIP("no audio output on this machine");
    }
    QVERIFY(played);
    QVERIFY2(elapsed >= 400 && elapsed <= 500 + 3000 + 500, qPrintable(QString::number(elapsed)));
    StopSound();
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
