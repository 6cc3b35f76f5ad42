// One seat of a school in its own process: records results on the server through ServerStore,
// then sends what it had to queue until nothing is left.
//   serverseat CONNECTION LESSON QUEUEFILE SEAT COUNT [NAME]
// Records COUNT results under the names "<SEAT> <i>", or COUNT times the one NAME. Prints one line
// per result ("stored", "already", "queued") and ends with 0 once the queue is empty, 1 on an
// error, 2 when the queue did not empty within a minute.

#include "qnerror.h"
#include "serverstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 1;
    QTextStream out(stdout);
    try {
        ServerStore store(args[1], args[3], args[3] + QStringLiteral(".cache"));
        store.setSeatName(args[4]);
        const int count = args[5].toInt();
        for (int i = 0; i < count; ++i) {
            const QString name = args.size() > 6 ? args[6] : QStringLiteral("%1 %2").arg(args[4]).arg(i);
            const int answered = i % 16;
            const char *grades[] = {"Неудовлетворительно", "Удовлетворительно", "Хорошо", "Отлично"};
            const QString grade = QString::fromUtf8(
                grades[answered == 15 ? 3 : answered >= 10 ? 2 : answered >= 5 ? 1 : 0]);
            switch (store.recordResult(args[2], name, answered, grade)) {
            case RecordOutcome::Stored: out << "stored\n"; break;
            case RecordOutcome::AlreadyPlayed: out << "already\n"; break;
            case RecordOutcome::Queued: out << "queued\n"; break;
            }
            out.flush();
        }
        QElapsedTimer waited;
        waited.start();
        while (store.sendQueued() > 0) {
            if (waited.elapsed() > 60000)
                return 2;
            QThread::msleep(200);
        }
    } catch (const QnError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
