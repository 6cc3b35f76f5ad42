/*
 * Builds a test program folder and drives games the way an examinee would. The constructor writes
 * the question file, registers the lesson with it, and adds cue files before making the store and
 * the engine. The engine gets a random generator seeded from `seed`. The moves take the right
 * button from the folder's judge or from the captions, and click a second time when the first
 * click leaves the same level's question on screen.
 */
#include "gamefixture.h"

#include "registry.h"
#include "settings.h"
#include "testsupport.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

void ClearGameSettings()
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Tarnel"),
                    KvizorSection());
    store.clear();
    // Writes the cleared section out at once, so the next reader of the settings sees it empty.
    store.sync();
}

QVector<QuestionRow> QuestionRows(int perLevel, const QString &explanation)
{
    QVector<QuestionRow> rows;
    for (int level = 1; level <= 15; ++level) {
        // Ids run "L-i": perLevel 2 gives 30 rows, for example "Вопрос 3-2", with the right answer
        // "Верно 3-2" always in the first answer field.
        for (int i = 1; i <= perLevel; ++i) {
            const QString id = QStringLiteral("%1-%2").arg(level).arg(i);
            rows.append({level, QStringLiteral("Вопрос ") + id, QStringLiteral("Верно ") + id,
                         QStringLiteral("Мимо ") + id + QStringLiteral("-2"),
                         QStringLiteral("Мимо ") + id + QStringLiteral("-3"),
                         QStringLiteral("Мимо ") + id + QStringLiteral("-4"), explanation});
        }
    }
    return rows;
}

GameFixture::GameFixture(const QVector<QuestionRow> &rows, quint32 seed)
{
    // The trailing separator lets file names be appended directly.
    folder = dir.path() + QLatin1Char('/');
    questionFile = folder + QStringLiteral("lesson.faq");
    WriteQuestionFile(questionFile, rows);
    Lesson entry;
    entry.discipline = QStringLiteral("Информатика");
    entry.questionFile = questionFile;
    SaveLesson(lesson(), entry, folder);

    // Cue files in another letter case than the game asks for them.
    QDir(folder).mkdir(QStringLiteral("WAV"));
    for (const char *cue : {"begin", "gong", "fon1", "fon2", "fon3", "btnclick", "pause", "summa",
                            "appl", "yes", "ugadal", "winner", "change", "million", "false",
                            "final", "50x50", "zal", "ringon", "ringoff"})
        WriteBytes(folder + QStringLiteral("WAV/") + QString::fromLatin1(cue).toUpper()
                       + QStringLiteral(".WAV"),
                   QByteArray("RIFF"));

    // The store is made before the engine, which is given a reference to it.
    store = std::make_unique<FolderStore>(folder);
    engine = std::make_unique<GameEngine>(display, *store, folder, std::mt19937(seed));
}

bool GameFixture::start(const QString &name, const QString &typedCode)
{
    display.promptAnswers = {typedCode, name};
    engine->newGame();
    return state().level == 1 && engine->questionShown();
}

int GameFixture::rightButton() const
{
    // With no folder judge the right button is found from its caption; 0 means no caption contains
    // "Верно".
    if (engine->folderJudge())
        return judge().rightButton();
    const QStringList captions = engine->captions();
    for (int k = 0; k < captions.size(); ++k) {
        if (captions[k].contains(QStringLiteral("Верно")))
            return k + 1;
    }
    return 0;
}

void GameFixture::answerRight()
{
    const int level = state().level;
    engine->answer(rightButton());
    // The same level still asking a question means the host turned the click away, so the same
    // button is clicked once more.
    if (state().level == level && engine->questionShown())
        engine->answer(rightButton()); // the host's interjection
}

void GameFixture::answerWrong()
{
    const int level = state().level;
    // The button after the right one, wrapping: right 4 gives 1.
    engine->answer(rightButton() % 4 + 1);
    if (state().level == level && engine->questionShown())
        engine->answer(rightButton() % 4 + 1); // the host's interjection
}

void GameFixture::reach(int level)
{
    // Stops early when the level falls below 1, and the comparison then fails the test.
    while (state().level >= 1 && state().level < level)
        answerRight();
    QCOMPARE(state().level, level);
}
