// Cue files: found without regard to letter case, their playing time, and a missing sound folder.

#include "gamefixture.h"
#include "sound.h"
#include "testsupport.h"
#include "wavfile.h"

#include <QDir>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

namespace {

QByteArray Le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// A PCM WAV file: 8000 bytes per second, `declared` data bytes in the header, `present` in fact,
// optionally with a LIST chunk between "fmt " and "data".
QByteArray Wav(quint32 declared, int present, bool listChunk)
{
    QByteArray fmt;
    fmt += QByteArray::fromHex("0100"); // PCM
    fmt += QByteArray::fromHex("0100"); // mono
    fmt += Le32(8000);                  // sample rate
    fmt += Le32(8000);                  // byte rate
    fmt += QByteArray::fromHex("0100");
    fmt += QByteArray::fromHex("0800");
    QByteArray body = "WAVE";
    body += "fmt " + Le32(quint32(fmt.size())) + fmt;
    if (listChunk)
        body += "LIST" + Le32(5) + QByteArray("INFOx") + QByteArray(1, '\0');
    body += "data" + Le32(declared) + QByteArray(present, '\x80');
    return "RIFF" + Le32(quint32(body.size())) + body;
}

} // namespace

class TestGameCues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }

    void findCueFileIgnoresCase();
    void wavLength_data();
    void wavLength();
    void missingSoundFolderActsLikeSilence();
};

void TestGameCues::findCueFileIgnoresCase()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QCOMPARE(FindCueFile(folder, QStringLiteral("gong")), QString()); // no sound folder

    QVERIFY(QDir(folder).mkdir(QStringLiteral("Wav")));
    WriteBytes(folder + QStringLiteral("Wav/BtnClick.wav"), "RIFF");
    WriteBytes(folder + QStringLiteral("Wav/gong.wav"), "RIFF");
    WriteBytes(folder + QStringLiteral("Wav/GONG.wav"), "RIFF");
    QVERIFY(QDir(folder).mkdir(QStringLiteral("Wav/zal.wav"))); // a folder is no cue

    QCOMPARE(FindCueFile(folder, QStringLiteral("btnCLICK")), folder + QStringLiteral("Wav/BtnClick.wav"));
    QCOMPARE(FindCueFile(folder, QStringLiteral("btnclick")), folder + QStringLiteral("Wav/BtnClick.wav"));
    QCOMPARE(FindCueFile(folder, QStringLiteral("gong")), folder + QStringLiteral("Wav/gong.wav"));
    QCOMPARE(FindCueFile(folder, QStringLiteral("GONG")), folder + QStringLiteral("Wav/GONG.wav"));
    QCOMPARE(FindCueFile(folder, QStringLiteral("zal")), QString());
    QCOMPARE(FindCueFile(folder, QStringLiteral("final")), QString());
}

void TestGameCues::wavLength_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("ms");
    QTest::newRow("half a second") << Wav(4000, 4000, false) << 500;
    QTest::newRow("chunk before data") << Wav(4000, 4000, true) << 500;
    QTest::newRow("data shorter than declared") << Wav(80000, 4000, false) << 500;
    QTest::newRow("not a wav file") << QByteArray("RIFF\0\0\0\0AVI LIST", 16) << -1;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestGameCues::wavLength()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, ms);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cue.wav"));
    WriteBytes(path, bytes);
    QCOMPARE(WavDurationMs(path), ms);
    QCOMPARE(WavDurationMs(dir.filePath(QStringLiteral("missing.wav"))), -1);
}

void TestGameCues::missingSoundFolderActsLikeSilence()
{
    GameFixture game;
    QVERIFY(QDir(game.folder + QStringLiteral("WAV")).removeRecursively());
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    game.engine->FaqBtn1Click(game.state().correctButton);
    QVERIFY(game.display.only({QStringLiteral("cue")}).isEmpty());
    QCOMPARE(game.display.only({QStringLiteral("wait")}), (QStringList{"wait 300", "wait 250", "wait 2000"}));
}

QTEST_GUILESS_MAIN(TestGameCues)
#include "test_game_cues.moc"
