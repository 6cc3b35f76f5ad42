/*
 * Judges one player's game against a lesson's question file taken from the class store. The call
 * order is openLesson to load and check the file, then start, then answer, stop or a lifeline for
 * the current question only. A right answer asks the next level, while a wrong one, a stop or
 * level 15 finishes the game. Each question keeps its answers in file order, the drawn order of
 * the buttons, the right button, the captions and the lifelines spent on it. Answers pile up per
 * game and are written in one batch when the game finishes or is left, and the result is recorded
 * after them.
 */
#include "folderjudge.h"

#include "gametexts.h"
#include "phonecall.h"
#include "qnerror.h"
#include "questionfile.h"

#include <QDebug>

#include <utility>

namespace {

// Indexed by the button's place, not by the answer's place in the file.
const char *const kPrefixes[4] = {"A. ", "B. ", "C. ", "D. "};

} // namespace

FolderJudge::FolderJudge(ClassStore &store, QuestionCursors &cursors, std::mt19937 &random)
    : store_(store), cursors_(cursors), random_(random)
{
}

void FolderJudge::openLesson(const QString &lessonCode)
{
    playing_ = false;
    lesson_ = lessonCode;
    // Cleared first, so a lesson that fails to open leaves none of the previous lesson's questions
    // behind.
    questions_ = GameQuestionFile();
    questionFile_ = store_.questionFileOf(lesson_);
    const QString path = store_.localBase(questionFile_);
    // An empty path means the store has no local copy of the file, and the game is refused.
    if (path.isEmpty())
        throw QnError(GameTexts::NoQuestions());
    questions_ = ReadGameQuestions(path);

    // A level without a record would leave a game half set up when it is reached.
    const QList<int> empty = EmptyLevels(questions_);
    if (!empty.isEmpty()) {
        QStringList levels;
        for (int level : empty)
            levels << QString::number(level);
        throw QnError(GameTexts::EmptyLevels(levels.join(QStringLiteral(", "))));
    }
}

GameOpening FolderJudge::start(const QString &name)
{
    if (store_.hasPlayed(lesson_, name))
        throw QnError(GameTexts::SecondAttempt());
    name_ = name;
    gameAnswers_.clear();
    GameOpening opening;
    // playing_ is set only after the first question is asked, so checkAsked refuses every call
    // until start has returned.
    opening.question = ask(1);
    playing_ = true;
    return opening;
}

JudgedQuestion FolderJudge::ask(int level)
{
    // The fields come in file order: question, the right answer first, three others, then the
    // explanation.
    QString rest = LoadFaq(questions_, level, random_, cursors_);
    JudgedQuestion asked;
    asked.number = level;
    asked.question = NextField(rest);
    for (int i = 0; i < 4; ++i)
        answers_[i] = NextField(rest);
    asked.explanation = NextField(rest);

    order_ = DrawAnswerOrder(random_);
    captions_.clear();
    for (int k = 0; k < 4; ++k) {
        // order_ holds four digits, and the k-th digit is the file place shown on button k+1.
        // Example: with order "3142", button 1 shows answers_[2] and button 2 shows answers_[0],
        // the right one, so rightButton_ becomes 2.
        const int position = order_.at(k).unicode() - '0';
        asked.answers << answers_[position - 1];
        captions_ << QLatin1String(kPrefixes[k]) + answers_[position - 1];
        if (position == 1)
            rightButton_ = k + 1;
    }
    number_ = level;
    question_ = asked.question;
    questionLifelines_ = NoLifeline;
    return asked;
}

void FolderJudge::checkAsked(int number) const
{
    // After finish or leave, playing_ is false, so every further call for that game throws.
    if (!playing_ || number != number_)
        throw QnError(QStringLiteral("Вопрос %1 не задан в этой игре.").arg(number));
}

Verdict FolderJudge::answer(int number, int button, int seconds)
{
    checkAsked(number);
    if (button < 1 || button > 4)
        throw QnError(QStringLiteral("Нет ответа под номером %1.").arg(button));
    // The log names the answer's place in the question file, not the button it was shown on.
    keepAnswer(AnswerChoice(order_.at(button - 1).digitValue() - 1), seconds);
    Verdict verdict;
    verdict.right = button == rightButton_;
    verdict.rightButton = rightButton_;
    if (!verdict.right)
        verdict.end = finish(number);
    else if (number == 15)
        verdict.end = finish(16);
    else
        verdict.next = ask(number + 1);
    return verdict;
}

GameOutcome FolderJudge::stop(int number, int seconds)
{
    checkAsked(number);
    keepAnswer(AnswerChoice::Stopped, seconds);
    return finish(number);
}

std::array<int, 2> FolderJudge::fiftyFifty(int number)
{
    checkAsked(number);
    // The emptied captions stay cleared, so a later phone call in the same question sees only the
    // two left.
    const std::array<int, 2> emptied = DrawFiftyFifty(rightButton_, random_);
    for (int button : emptied)
        captions_[button - 1].clear();
    questionLifelines_ |= FiftyFifty;
    return emptied;
}

std::array<int, 4> FolderJudge::audienceVotes(int number)
{
    checkAsked(number);
    std::array<int, 4> votes = {0, 0, 0, 0};
    // A draw of 0 counts for the right button, and any other draw counts for the button it names.
    for (int i = 0; i < 50; ++i) {
        const int drawn = DrawInt(random_, 0, 4);
        ++votes[std::size_t((drawn == 0 ? rightButton_ : drawn) - 1)];
    }
    questionLifelines_ |= AudiencePoll;
    return votes;
}

FriendsAnswer FolderJudge::phoneAFriend(int number, int friendNumber, int phrase)
{
    checkAsked(number);
    // Spent whether or not the call gets through.
    questionLifelines_ |= PhoneAFriend;
    FriendsAnswer answer;
    answer.named = FriendNamedAnswer(friendNumber, phrase, rightButton_, answers_, captions_);
    answer.button = FriendNamedButton(friendNumber, phrase, rightButton_, order_);
    return answer;
}

void FolderJudge::leave()
{
    // A question left unanswered is not recorded, and no grade is.
    playing_ = false;
    writeAnswers();
}

GameOutcome FolderJudge::finish(int levelReached)
{
    playing_ = false;
    GameOutcome outcome;
    // The count is the number of levels passed. A wrong answer or a stop at level 7 gives 6, and a
    // right answer at 15 gives 16 − 1 = 15.
    outcome.count = levelReached - 1;
    outcome.grade = GradeText(levelReached);
    // A grade's answers are stored before the grade.
    outcome.answersFailure = writeAnswers();
    // Recorded even when writing the answers failed; that failure is only reported in the outcome.
    outcome.recorded = store_.recordResult(lesson_, name_, outcome.count, outcome.grade);
    return outcome;
}

void FolderJudge::keepAnswer(AnswerChoice choice, int seconds)
{
    gameAnswers_.append(MakeAnswerRecord(lesson_, name_, questionFile_, question_, answers_[0],
                                         number_, choice, questionLifelines_, seconds));
}

QString FolderJudge::writeAnswers()
{
    if (gameAnswers_.isEmpty())
        return QString();
    // Emptied before storing, so a failed store is not sent again by a later writeAnswers.
    const QVector<AnswerRecord> answers = std::exchange(gameAnswers_, {});
    try {
        store_.recordAnswers(answers);
    } catch (const QnError &error) {
        // The grade does not depend on them.
        qWarning().noquote() << "vorbal: the game's answers were not recorded:" << error.message();
        return error.message();
    }
    return QString();
}
