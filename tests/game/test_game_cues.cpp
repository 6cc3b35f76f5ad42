// Cue files: found without regard to letter case, and a missing sound folder.

#include "gamefixture.h"
#include "sound.h"
#include "testsupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

// Each test function starts from cleared game settings, and test mode redirects the standard
// paths, so settings one test writes cannot reach the next test.
class TestGameCues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }

    void findCueFileIgnoresCase();
    void missingSoundFolderActsLikeSilence();
    void cuesFromTheProgramFolderLessonFromTheDataFolder();
};

void TestGameCues::findCueFileIgnoresCase()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // Before any sound folder exists, the lookup finds nothing and returns an empty string.
    QCOMPARE(FindCueFile(folder, QStringLiteral("gong")), QString()); // no sound folder

    // The folder is spelled "Wav" here, while other tests use "WAV" and "wav", so the folder
    // name's case varies.
    QVERIFY(QDir(folder).mkdir(QStringLiteral("Wav")));
    WriteBytes(folder + QStringLiteral("Wav/BtnClick.wav"), "RIFF");
    WriteBytes(folder + QStringLiteral("Wav/gong.wav"), "RIFF");
    WriteBytes(folder + QStringLiteral("Wav/GONG.wav"), "RIFF");
    QVERIFY(QDir(folder).mkdir(QStringLiteral("Wav/zal.wav"))); // a folder is no cue

    // A request whose case differs from the file on disk resolves to the path spelled as it is on
    // disk.
    QCOMPARE(FindCueFile(folder, QStringLiteral("btnCLICK")), folder + QStringLiteral("Wav/BtnClick.wav"));
    QCOMPARE(FindCueFile(folder, QStringLiteral("btnclick")), folder + QStringLiteral("Wav/BtnClick.wav"));
    // When two file names differ only in case, the one that matches the requested spelling exactly
    // wins.
    QCOMPARE(FindCueFile(folder, QStringLiteral("gong")), folder + QStringLiteral("Wav/gong.wav"));
    QCOMPARE(FindCueFile(folder, QStringLiteral("GONG")), folder + QStringLiteral("Wav/GONG.wav"));
    QCOMPARE(FindCueFile(folder, QStringLiteral("zal")), QString());
    // A name with no file returns an empty string, the same as a missing folder.
    QCOMPARE(FindCueFile(folder, QStringLiteral("final")), QString());
}

void TestGameCues::missingSoundFolderActsLikeSilence()
{
    GameFixture game;
    // Removing the fixture's WAV folder leaves every cue without a file.
    QVERIFY(QDir(game.folder + QStringLiteral("WAV")).removeRecursively());
    QVERIFY(game.start(QStringLiteral("Петров")));
    game.display.calls.clear();
    game.engine->answer(game.rightButton());
    QVERIFY(game.display.only({QStringLiteral("cue")}).isEmpty());
    // The pauses after an answer stay the same without sound: the game still waits 300, 250 and
    // 2000.
    QCOMPARE(game.display.only({QStringLiteral("wait")}), (QStringList{"wait 300", "wait 250", "wait 2000"}));
}

// An installed game: the sound folder lies in the program folder, the lessons in the data folder.
void TestGameCues::cuesFromTheProgramFolderLessonFromTheDataFolder()
{
    GameFixture f;
    QVERIFY(QDir(f.folder + QStringLiteral("WAV")).removeRecursively());
    QTemporaryDir program;
    QVERIFY(QDir(program.path()).mkdir(QStringLiteral("wav")));
    WriteBytes(program.filePath(QStringLiteral("wav/begin.wav")), "RIFF");
    // The third argument gives the engine the folder its cues are looked up in, apart from the
    // fixture's folder that holds the lessons.
    GameEngine engine(f.display, *f.store, program.path());

    engine.open();
    QVERIFY2(f.display.calls.contains(QStringLiteral("cue begin async")),
             qPrintable(f.display.calls.join('|')));
    // These feed the two prompts of newGame in order: the lesson, then the student's name.
    f.display.promptAnswers = {GameFixture::lesson(), QStringLiteral("Иванов И.И.")};
    engine.newGame();
    // Reaching level 1 shows that the lesson was found in the data folder, even though the cues
    // came from the program folder.
    QCOMPARE(engine.state().level, 1);
}

QTEST_GUILESS_MAIN(TestGameCues)
#include "test_game_cues.moc"
