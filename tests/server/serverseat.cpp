// One seat of a school in its own process: plays games on the server through ServerGame, as the
// game's engine calls it, and sends a call again while the server does not answer.
//   serverseat [--hold FILE] CONNECTION LESSON QUEUEFILE SEAT COUNT [NAME]
// Plays COUNT games under the names "<SEAT> <i>", or COUNT times the one NAME: game i answers
// i % 16 questions right and then stops (the fifteenth right answer ends it by itself). Prints one
// line per game ("stored", or "already" when the name had a result first) and "waited" for each
// call that found the server away; ends with 0, 1 on an error, 2 when the server stayed away
// for a minute. With --hold, the seat prints "held" once its first game has started and waits
// there, in the middle of the game, until FILE exists (ending with 3 after two minutes).

#include "qnerror.h"
#include "servergame.h"
#include "serverstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <cstdio>

namespace {

struct ServerAway
{
};

// The call, sent again every 200 ms while the server does not answer.
template <typename Call>
auto Patiently(QTextStream &out, Call call) -> decltype(call())
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            return call();
        } catch (const StoreUnreachable &) {
            out << "waited\n";
            out.flush();
            if (waited.elapsed() > 60000)
                throw ServerAway();
            QThread::msleep(200);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QString holdFile;
    if (args.size() > 2 && args[1] == QLatin1String("--hold")) {
        holdFile = args[2];
        args.remove(1, 2);
    }
    if (args.size() < 6)
        return 1;
    QTextStream out(stdout);
    try {
        ServerStore store(args[1], args[3], args[3] + QStringLiteral(".cache"));
        store.setSeatName(args[4]);
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i) {
            const QString name = args.size() > 6 ? args[6] : QStringLiteral("%1 %2").arg(args[4]).arg(i);
            const int toAnswer = i % 16;
            ServerGame game(store);
            Patiently(out, [&] { game.openLesson(args[2]); });
            GameOpening opening;
            try {
                opening = Patiently(out, [&] { return game.start(name); });
            } catch (const QnError &e) {
                if (e.message() != QStringLiteral("Нельзя дважды отвечать на вопросы теста!"))
                    throw;
                out << "already\n";
                continue;
            }
            JudgedQuestion question = opening.question;
            if (!holdFile.isEmpty()) {
                out << "held\n";
                out.flush();
                QElapsedTimer held;
                held.start();
                while (!QFileInfo::exists(holdFile)) {
                    if (held.elapsed() > 120000)
                        return 3;
                    QThread::msleep(20);
                }
                holdFile.clear();
            }
            std::optional<GameOutcome> end;
            while (!end) {
                if (question.number > toAnswer) {
                    end = Patiently(out, [&] { return game.stop(question.number, 0); });
                    break;
                }
                // The tests' base marks its right answers with a leading "!", so that these
                // games go as far as they are meant to.
                int button = 1;
                for (int k = 0; k < 4; ++k) {
                    if (question.answers.at(k).startsWith(QLatin1Char('!')))
                        button = k + 1;
                }
                const Verdict verdict = Patiently(out, [&] { return game.answer(question.number, button, 0); });
                if (!verdict.right)
                    throw QnError(QStringLiteral("answer %1 judged wrong").arg(question.number));
                if (verdict.end)
                    end = verdict.end;
                else
                    question = *verdict.next;
            }
            out << (end->recorded == RecordOutcome::Stored ? "stored\n" : "already\n");
            out.flush();
        }
    } catch (const ServerAway &) {
        return 2;
    } catch (const QnError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
