// One seat of a school in its own process: records results on the server through ServerStore,
// then sends what it had to queue until nothing is left.
//   serverseat [--hold FILE] CONNECTION LESSON QUEUEFILE SEAT COUNT [NAME]
// Records COUNT results under the names "<SEAT> <i>", or COUNT times the one NAME. Prints one line
// per result ("stored", "already", "queued") and ends with 0 once the queue is empty, 1 on an
// error, 2 when the queue did not empty within a minute. With --hold, the seat prints "held" after
// its first result and goes on only once FILE exists (ending with 3 when it does not come within
// two minutes), so that a test can stop the server while the seats are in the middle of their run.

#include "qnerror.h"
#include "serverstore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>

#include <cstdio>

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
            if (i == 0 && !holdFile.isEmpty()) {
                out << "held\n";
                out.flush();
                QElapsedTimer held;
                held.start();
                while (!QFileInfo::exists(holdFile)) {
                    if (held.elapsed() > 120000)
                        return 3;
                    QThread::msleep(20);
                }
            }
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
