// Test helper: one seat of a classroom, writing into the program folder from its own process.
//   seatwriter <folder> results <seat> <count>  writes the results of "УЧЕНИК <seat>-<i>", i < count
//   seatwriter <folder> lessons <count>         saves the lessons "УРОК-<i>", i < count
//                                               (both print "longest <ms>" when done: the longest
//                                               that one result or one lesson took to write)
//   seatwriter <folder> once <what> <round>     prints "writing" and makes one write as below, the
//                                               error's message on stderr
//   seatwriter <folder> forever <what>          rewrites one file for ever, printing "ready" once the
//                                               first write is done; <what> is "results" (the
//                                               register), "questions" (the question file
//                                               "seat.faq") or "lessons" (vorbal.ini)
// The values written are those classroom.h describes, so that the tests can check them.
#include "classroom.h"
#include "qnerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

void Say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

void Ready(qint64 n)
{
    if (n == 0)
        Say("ready");
}

// Makes `count` writes and prints how long the longest one took, waiting for the lock included.
void TimedWrites(int count, const std::function<void(int)> &write)
{
    qint64 longest = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer timer;
        timer.start();
        write(i);
        longest = std::max(longest, timer.elapsed());
    }
    std::printf("longest %lld\n", static_cast<long long>(longest));
}

[[noreturn]] void Forever(const QString &folder, const QString &what)
{
    for (qint64 n = 0;; ++n) {
        SeatWrite(folder, what, int(n % 1000));
        Ready(n);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString &folder = args.at(1);
    const QString &mode = args.at(2);
    try {
        if (mode == QLatin1String("results") && args.size() == 5) {
            const int seat = args.at(3).toInt();
            TimedWrites(args.at(4).toInt(), [&](int i) {
                WriteResult(ClassLesson(), SeatName(seat, i), i % 16, SeatGrade(i), folder);
            });
            return 0;
        }
        if (mode == QLatin1String("lessons")) {
            TimedWrites(args.at(3).toInt(), [&](int i) { SaveLesson(LessonCode(i), SeatLesson(i), folder); });
            return 0;
        }
        if (mode == QLatin1String("once")) {
            Say("writing");
            SeatWrite(folder, args.at(3), args.value(4).toInt());
            return 0;
        }
        if (mode == QLatin1String("forever"))
            Forever(folder, args.at(3));
    } catch (const QnError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 2;
}
