#pragma once
// A program folder in a temporary directory with one lesson, its question file and the cue
// files, a game engine over a recording display, and the moves of an examinee.

#include "folderjudge.h"
#include "folderstore.h"
#include "gameengine.h"
#include "questionfile.h"
#include "recordingdisplay.h"

#include <QTemporaryDir>

#include <memory>

// Empties the settings section "Kvizor" (cursors, counters, sound switch).
void ClearGameSettings();

// `perLevel` records for each level 1..15: "Вопрос L-i", correct "Верно L-i", wrong
// "Мимо L-i-2" .. "Мимо L-i-4", explanation `explanation` (empty by default).
QVector<QuestionRow> QuestionRows(int perLevel, const QString &explanation = QString());

class GameFixture
{
public:
    static QString lesson() { return QStringLiteral("ИНФ-1"); } // registered upper-case

    explicit GameFixture(const QVector<QuestionRow> &rows = QuestionRows(1), quint32 seed = 1);

    QTemporaryDir dir;
    QString folder; // with a trailing separator
    QString questionFile;
    std::unique_ptr<FolderStore> store; // the folder's store, over `folder`
    RecordingDisplay display;
    std::unique_ptr<GameEngine> engine;

    const GameState &state() const { return engine->state(); }
    // The engine's judge of the folder's games, which knows the question asked.
    FolderJudge &judge() const { return *engine->folderJudge(); }
    // The button of the right answer to the question on screen: the folder's judge knows it; a
    // server's judge never tells the seat, so then it is the caption of this fixture's right
    // answer ("Верно L-i", QuestionRows).
    int rightButton() const;
    // Shows the next question of `level` as the judge draws it.
    void askQuestion(int level) { engine->askQuestion(judge().ask(level)); }
    // newGame with the lesson code typed in small letters (this fixture's lesson unless given)
    // and `name`; true when level 1 shows.
    bool start(const QString &name, const QString &typedCode = QStringLiteral("инф-1"));
    // Clicks the correct answer, once more when the host turns the click away.
    void answerRight();
    // Clicks a wrong answer, once more when the host turns the click away.
    void answerWrong();
    // Answers right until `level` shows.
    void reach(int level);
};
