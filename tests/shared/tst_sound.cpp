#include "soundplayer.h"
#include "testsupport.h"

#include <QtTest>
#include <QAudioDevice>
#include <QMediaDevices>

// A sound device that loads files after `readyAfterMs` (never when negative) or refuses them.
class FakeBackend : public SoundBackend
{
public:
    int readyAfterMs = -1;
    bool refuses = false;
    int plays = 0;

    bool hasDevice() const override { return true; }
    void load(const QString &) override
    {
        status_ = refuses ? Status::Failed : Status::Loading;
        if (!refuses && readyAfterMs >= 0) {
            QTimer::singleShot(readyAfterMs, this, [this] {
                status_ = Status::Ready;
                emit statusChanged();
            });
        }
    }
    Status status() const override { return status_; }
    void play() override { ++plays; }
    void stop() override {}
    bool isPlaying() const override { return false; }

private:
    Status status_ = Status::Loading;
};

class TestSound : public QObject
{
    Q_OBJECT

private slots:
    void duration_data();
    void duration();
    void nothingPlaysWhenSoundIsOffOrTheFileIsBad();
    void waitingLastsAboutTheSoundsLength();
    void cuesNeverWaitForASlowDevice_data();
    void cuesNeverWaitForASlowDevice();
    void waitingCueGivesUpOnADeviceThatNeverLoads();

private:
    QTemporaryDir m_dir;
};

void TestSound::duration_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ms");
    QTest::newRow("one second") << SilentWav(8000) << 1000;
    QTest::newRow("odd chunk before the data") << SilentWav(4000, "abc") << 500;
    QTest::newRow("data size beyond the file") << SilentWav(800, {}, 0x7FFFFFF0) << 100;
    QTest::newRow("empty data") << SilentWav(0) << 0;
    QTest::newRow("not RIFF") << QByteArray("ID3\x03 some mp3") << -1;
    QTest::newRow("RIFF but not WAVE") << QByteArray("RIFF\0\0\0\0AVI LIST", 16) << -1;
    QTest::newRow("empty file") << QByteArray() << -1;
    QTest::newRow("header cut short") << SilentWav(8000).left(30) << -1;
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
    WriteBytes(good, SilentWav(5 * 8000));
    WriteBytes(bad, "not a sound at all");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!PlaySoundFile(good, false, true));
    QVERIFY(!PlaySoundFile(bad, true, true));
    QVERIFY(!PlaySoundFile(m_dir.filePath(QStringLiteral("missing.wav")), true, true));
    // A waiting call for nothing returns at once: it neither plays the good sound (5 s) nor waits
    // out the load limit (3 s) on a file that never loads.
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(WavDurationMs(m_dir.filePath(QStringLiteral("missing.wav"))), -1);
}

void TestSound::waitingLastsAboutTheSoundsLength()
{
    const QString path = m_dir.filePath(QStringLiteral("half.wav"));
    WriteBytes(path, SilentWav(4000));
    // The first sound starts the audio back end, which may take its time on a busy machine.
    const bool device = !QMediaDevices::audioOutputs().isEmpty();
    const QString warmUp = m_dir.filePath(QStringLiteral("short.wav"));
    WriteBytes(warmUp, SilentWav(400));
    QCOMPARE(PlaySoundFile(warmUp, true, true), device);

    QElapsedTimer timer;
    timer.start();
    const bool played = PlaySoundFile(path, true, true);
    const qint64 elapsed = timer.elapsed();
    if (!device) {
        QVERIFY(!played); // nothing started, so nothing reported played
        QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    }
    KV_REQUIRE(device, "no audio output on this machine");
    QVERIFY(played);
    // At least the sound's length, although the device reports the end while the sound server
    // still plays the last of it; at most the load limit, the margin for the start, its length
    // and the margin for the end.
    const int length = WavDurationMs(path);
    QVERIFY2(elapsed >= length && elapsed <= 3000 + 500 + length + 500, qPrintable(QString::number(elapsed)));
    StopSound();
}

void TestSound::cuesNeverWaitForASlowDevice_data()
{
    QTest::addColumn<int>("readyAfterMs");
    QTest::addColumn<bool>("refuses");
    QTest::addColumn<int>("plays");
    QTest::newRow("loads at once") << 0 << false << 1;
    QTest::newRow("slow") << 1000 << false << 1;
    QTest::newRow("loads past the limit") << 3300 << false << 0;
    QTest::newRow("never loads") << -1 << false << 0;
    QTest::newRow("refuses the file") << 0 << true << 0;
}

// A cue played without waiting returns at once however the device behaves; it starts once the
// file has loaded, and not at all when loading took longer than the load limit.
void TestSound::cuesNeverWaitForASlowDevice()
{
    QFETCH(int, readyAfterMs);
    QFETCH(bool, refuses);
    QFETCH(int, plays);
    auto *device = new FakeBackend;
    device->readyAfterMs = readyAfterMs;
    device->refuses = refuses;
    SetSoundBackend(device);
    const QString path = m_dir.filePath(QStringLiteral("cue.wav"));
    WriteBytes(path, SilentWav(800));

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(PlaySoundFile(path, true, false), !refuses);
    // Sooner than the slow device loads, which a waiting call would wait for.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    if (plays > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(device->plays, plays, 5000);
    } else {
        QTest::qWait(std::max(readyAfterMs, 0) + 200);
        QCOMPARE(device->plays, 0);
    }
    SetSoundBackend(nullptr);
}

void TestSound::waitingCueGivesUpOnADeviceThatNeverLoads()
{
    auto *device = new FakeBackend;
    SetSoundBackend(device);
    const QString path = m_dir.filePath(QStringLiteral("cue.wav"));
    WriteBytes(path, SilentWav(800));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!PlaySoundFile(path, true, true));
    // The load limit is 3 s on a coarse timer, which may fire up to 5 % early.
    QVERIFY2(timer.elapsed() >= 2800 && timer.elapsed() < 4500, qPrintable(QString::number(timer.elapsed())));
    // Stopping the sound also drops a cue that still waits for its file to load.
    device->readyAfterMs = 0;
    QVERIFY(PlaySoundFile(path, true, false));
    StopSound();
    QTest::qWait(100);
    QCOMPARE(device->plays, 0);
    SetSoundBackend(nullptr);
}

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
