#pragma once
// The judge of a game played from the data folder: the seat reads the lesson's question file,
// draws each level's question by the cursors of the settings store, shuffles its answers, judges
// them, draws what the lifelines give, and writes the game's answers and its result to the
// folder's store. Everything random is drawn from the engine's generator, so a seeded game plays
// the same every time.

#include "gamejudge.h"
#include "gamestate.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <random>

class FolderJudge : public GameJudge
{
public:
    // `cursors` and `random` are the engine's: the cursors are written together with the seat's
    // own counters at a game's end. All three must outlive the judge.
    FolderJudge(ClassStore &store, QuestionCursors &cursors, std::mt19937 &random);

    void openLesson(const QString &lessonCode) override;
    GameOpening start(const QString &name) override;
    Verdict answer(int number, int button, int seconds) override;
    GameOutcome stop(int number, int seconds) override;
    std::array<int, 2> fiftyFifty(int number) override;
    std::array<int, 4> audienceVotes(int number) override;
    FriendsAnswer phoneAFriend(int number, int friendNumber, int phrase) override;
    void leave() override;

    // Draws the next record of `level` (1..15) from the opened lesson's question file, shuffles
    // its answers and makes it the question asked.
    JudgedQuestion ask(int level);

    // --- The question asked, as this seat knows it
    int rightButton() const { return rightButton_; } // 1..4
    // Four digits, digit k = the answer's place in the record shown on button k.
    QString answerOrder() const { return order_; }
    // The record's four answers, the right one first.
    QStringList recordAnswers() const { return answers_; }

private:
    // Ends the game at `levelReached` (the level of the question answered wrong or stopped at,
    // 16 after the fifteenth): its answers written, then its result.
    GameOutcome finish(int levelReached);
    void keepAnswer(AnswerChoice choice, int seconds);
    // Hands the answers kept so far to the store; returns why they could not be written, or an
    // empty text.
    QString writeAnswers();
    // Throws QnError unless `number` is the question asked in a game going on.
    void checkAsked(int number) const;

    ClassStore &store_;
    QuestionCursors &cursors_;
    std::mt19937 &random_;

    QString lesson_;          // upper case
    QString questionFile_;    // as the lesson names it
    GameQuestionFile questions_;
    QString name_;            // upper case
    bool playing_ = false;

    int number_ = 0;          // the question asked, 1..15
    QString question_;
    QStringList answers_{QString(), QString(), QString(), QString()}; // record order, [0] right
    QString order_;
    int rightButton_ = 0;
    QStringList captions_;    // the buttons' captions as the seat shows them now
    unsigned questionLifelines_ = NoLifeline;
    QVector<AnswerRecord> gameAnswers_;
};

