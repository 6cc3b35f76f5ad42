// A class of thirty seats plays one lesson at once on the school's server, each seat through its
// own game engine and connection, while the teacher's store watches the lesson: each answer
// reaches the teacher within a second; the results and answers the server keeps are the choices
// the seats made; a server stopped in the middle and started again loses nothing, and every game
// goes on at its question, also on a seat started anew; closing the lesson ends the unfinished
// games with the grades of the levels reached.

#include "cp1251.h"
#include "gamefixture.h"
#include "gametexts.h"
#include "results.h"
#include "serverstore.h"
#include "throwawayserver.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

const QString kLesson = QStringLiteral("КЛАСС-30");
const QString kBase = QStringLiteral("class30.faq");
constexpr int kSeats = 30;
constexpr int kLiveMs = 1000;

// How a seat's game ends: a wrong answer at its last level, a stop there, or still playing when
// the teacher closes the lesson.
enum class Ending { Wrong, Stop, Closed };

struct Seat
{
    QString name;
    Ending ending = Ending::Wrong;
    int lastLevel = 1; // the level of the question the game ends at
    QTemporaryDir place;
    std::unique_ptr<ServerStore> store;
    RecordingDisplay display;
    std::unique_ptr<GameEngine> engine;
    QString choices; // what the seat chose, a letter a question, as the answers name them
    bool done = false;

    int level() const { return engine->state().level; }
    // The button whose caption holds `text`, 0 when none does.
    int buttonWith(const QString &text) const
    {
        const QStringList captions = engine->captions();
        for (int k = 0; k < captions.size(); ++k) {
            if (captions[k].contains(text))
                return k + 1;
        }
        return 0;
    }
};

// The letter an answer's place in the record gives it ("Верно L-i" is the record's first answer,
// "Мимо L-i-k" its k-th).
QChar ChoiceOfCaption(const QString &caption)
{
    if (caption.contains(QStringLiteral("Верно")))
        return QLatin1Char('A');
    return QChar(u'A' + caption.right(1).toInt() - 1);
}

} // namespace

class ServerClassTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<ThrowAwayServer> server_;
    std::unique_ptr<GameFixture> assets_; // the cue files every seat plays from
    QTemporaryDir teacherPlace_;
    std::unique_ptr<ServerStore> teacher_;
    int told_ = 0; // the teacher's store's calls naming the lesson
    QVector<qint64> delays_;

    void openSeat(Seat &seat, int seed)
    {
        seat.store = std::make_unique<ServerStore>(server_->seatConnection(),
                                                   seat.place.filePath(QStringLiteral("queue")),
                                                   seat.place.filePath(QStringLiteral("cache")));
        seat.store->setSeatName(QStringLiteral("место-%1").arg(seed));
        seat.engine = std::make_unique<GameEngine>(seat.display, *seat.store, assets_->folder,
                                                   std::mt19937(quint32(seed)));
    }

    // The teacher's live view of the seat's game, once the server has told the teacher's store
    // of a change after `toldBefore`; the time it took goes into delays_.
    LiveGame watchedGame(const Seat &seat, int toldBefore, const QElapsedTimer &since)
    {
        while (told_ == toldBefore && since.elapsed() < 5 * kLiveMs)
            QTest::qWait(5);
        delays_ << since.elapsed();
        for (const LiveGame &game : teacher_->lessonGames(kLesson)) {
            if (UpperCp1251(game.name) == UpperCp1251(seat.name))
                return game;
        }
        return {};
    }

    // One move of the seat: a right answer below its last level; there, its ending.
    void move(Seat &seat)
    {
        const int level = seat.level();
        const int toldBefore = told_;
        QElapsedTimer since;
        since.start();
        int button = 0;
        if (level < seat.lastLevel || seat.ending == Ending::Closed) {
            button = seat.buttonWith(QStringLiteral("Верно"));
        } else if (seat.ending == Ending::Wrong) {
            button = seat.buttonWith(QStringLiteral("Мимо"));
        } else {
            seat.engine->stopAndKeep();
            seat.choices += QLatin1Char('S');
            seat.done = true;
        }
        if (button) {
            const QString caption = seat.engine->captions().value(button - 1);
            seat.engine->answer(button);
            if (seat.level() == level && seat.engine->questionShown())
                seat.engine->answer(button); // the host turned the first click away
            seat.choices += ChoiceOfCaption(caption);
            seat.done = seat.level() == 0 || seat.level() > 15;
        }
        QVERIFY2(seat.done || seat.level() == level + 1,
                 qPrintable(seat.name + QStringLiteral(": ") + seat.display.calls.join('\n')));
        const LiveGame live = watchedGame(seat, toldBefore, since);
        QVERIFY2(told_ > toldBefore, qPrintable(seat.name + QStringLiteral(": the teacher was not told")));
        QCOMPARE(live.seatHost, seat.store->seatName());
        QCOMPARE(live.finished, seat.done);
        if (!seat.done)
            QCOMPARE(live.level, level + 1);
    }

private slots:
    void initTestCase()
    {
        try {
            server_ = std::make_unique<ThrowAwayServer>();
            server_->addTeacher(QStringLiteral("petrova"));
        } catch (const std::runtime_error &e) {
            QFAIL(e.what());
        }
        ClearGameSettings();
        assets_ = std::make_unique<GameFixture>();
        teacher_ = std::make_unique<ServerStore>(server_->teacherConnection(QStringLiteral("petrova")),
                                                 teacherPlace_.filePath(QStringLiteral("queue")),
                                                 teacherPlace_.filePath(QStringLiteral("cache")));
        Lesson lesson;
        lesson.discipline = QStringLiteral("Информатика");
        lesson.questionFile = kBase;
        teacher_->saveLesson(kLesson, lesson);
        teacher_->storeBase(kBase, QuestionFileBytes(QuestionRows(3)), QString());
        QVERIFY(teacher_->watchResults([this](const QString &lesson) {
            if (lesson.isEmpty() || lesson == kLesson)
                ++told_;
        }));
    }

    void classPlaysThroughAStopOfTheServerAndTheLessonsClose()
    {
        std::vector<std::unique_ptr<Seat>> seats;
        for (int i = 0; i < kSeats; ++i) {
            auto seat = std::make_unique<Seat>();
            seat->name = QStringLiteral("Ученик %1 А.Б.").arg(i + 1);
            seat->ending = Ending(i % 3);
            seat->lastLevel = 2 + i % 14;
            openSeat(*seat, i + 1);
            seat->display.promptAnswers = {kLesson.toLower(), seat->name};
            seat->engine->newGame();
            QVERIFY2(seat->level() == 1 && seat->engine->questionShown(),
                     qPrintable(seat->display.calls.join('\n')));
            seats.push_back(std::move(seat));
        }

        // Round after round every seat makes a move; in the fourth the server stops under the
        // class and comes back while a seat waits for it, and another seat is started anew.
        Seat *restarted = seats[12].get(); // both play past the fourth round
        Seat &waiting = *seats[13];
        for (int round = 1; round <= 16; ++round) {
            for (auto &seat : seats) {
                if (seat->done || (seat->ending == Ending::Closed && seat->level() == seat->lastLevel))
                    continue;
                if (round == 4 && seat.get() == restarted) {
                    const int level = seat->level();
                    const QString question = seat->engine->state().question;
                    server_->stop();
                    // The seat closes in the middle; started again, it takes its game up.
                    seat->engine.reset();
                    seat->store.reset();
                    openSeat(*seat, 100);
                    // Another seat waits for the server, which comes back at its third try; the
                    // teacher's store, which only watches, listens again by itself.
                    waiting.display.leavesAtStoreWait = [this](int n) {
                        if (n == 3)
                            server_->start();
                        return false;
                    };
                    move(waiting);
                    QCOMPARE(waiting.display.storeWaits, 3);
                    waiting.display.leavesAtStoreWait = nullptr;

                    seat->display.promptAnswers = {kLesson, seat->name};
                    seat->engine->newGame();
                    QCOMPARE(seat->level(), level);
                    QCOMPARE(seat->engine->state().question, question);
                }
                move(*seat);
                if (QTest::currentTestFailed())
                    return;
            }
        }
        for (const auto &seat : seats)
            QVERIFY2(seat->done || seat->ending == Ending::Closed, qPrintable(seat->name));

        // Closing the lesson ends the games still played, with the grades of their levels.
        const int toldBefore = told_;
        teacher_->closeLesson(kLesson);
        QTRY_VERIFY_WITH_TIMEOUT(told_ > toldBefore, kLiveMs);
        Seat &late = *seats[2];
        QCOMPARE(late.ending, Ending::Closed);
        late.engine->answer(late.buttonWith(QStringLiteral("Верно")));
        QVERIFY2(late.display.calls.filter(QStringLiteral("Занятие закрыто")).size() == 1,
                 qPrintable(late.display.calls.join('\n')));

        // What the server keeps is what the seats did.
        QHash<QString, ResultRecord> results;
        for (const ResultRecord &result : teacher_->lessonResults(kLesson))
            results.insert(UpperCp1251(result.name), result);
        QCOMPARE(results.size(), kSeats);
        QHash<QString, QString> answered;
        for (const AnswerRecord &answer : teacher_->lessonAnswers(kLesson).answers)
            answered[answer.studentKey] += AnswerLine(answer).split('|').value(5);
        int playing = 0;
        for (const auto &seat : seats) {
            if (seat->ending == Ending::Closed)
                seat->choices += QLatin1Char('S'), ++playing;
            const ResultRecord result = results.value(UpperCp1251(seat->name));
            QCOMPARE(result.count, QString::number(seat->lastLevel - 1));
            QCOMPARE(result.grade, GradeText(seat->lastLevel));
            QCOMPARE(answered.value(RegisterKey(seat->name)), seat->choices);
        }
        QCOMPARE(playing, kSeats / 3);
        std::sort(delays_.begin(), delays_.end());
        qInfo("the teacher told of %d moves: median %lld ms, slowest %lld ms", int(delays_.size()),
              delays_[delays_.size() / 2], delays_.last());
        // The move that waited out the server's stop is the one allowed to be slow.
        QVERIFY2(delays_[delays_.size() - 2] < kLiveMs, "an answer reached the teacher after a second");
    }
};

QTEST_MAIN(ServerClassTest)
#include "tst_serverclass.moc"
