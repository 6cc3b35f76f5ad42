// The game from its start to its first shown window, against empty full-screen main windows,
// each timed as a whole process: bench_startup <vorbal> <window, same modules> <window, Widgets>.
// Needs a display (scripts/bench runs it under Xvfb).

#include "benchsupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// One run from the start of the process to its exit, which comes right after the first paint.
double RunOnce(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        qFatal("%s did not show its window and end", qPrintable(program));
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        qFatal("usage: bench_startup <vorbal> <window with the same modules> <bare window>");
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KVIZOR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));

    const QString programs[3] = {QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]),
                                 QString::fromLocal8Bit(argv[3])};
    double best[3] = {1e300, 1e300, 1e300};
    // Taken in turn, so that a slow moment of the machine falls on all three alike; the first
    // round fills the file caches and is not counted.
    for (int round = 0; round <= 5; ++round) {
        for (int i = 0; i < 3; ++i) {
            const double ms = RunOnce(programs[i], environment);
            if (round > 0 && ms < best[i])
                best[i] = ms;
        }
    }
    PrintRow("vorbal to its first shown window", best[0],
             "empty full-screen window, same Qt modules", best[1], 1.5);
    PrintRow("vorbal to its first shown window", best[0], "empty full-screen window, Qt Widgets",
             best[2], 0);
    return 0;
}
