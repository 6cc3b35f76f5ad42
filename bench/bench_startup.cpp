// The game from its start to its first shown window, against empty full-screen main windows,
// each timed as a whole process: bench_startup <vorbal> <window, same modules> <window, Widgets>.
// Then the resident memory of the game and of the Qt Widgets window after 5 s of idling.
// Needs a display (scripts/bench runs it under Xvfb) and /proc.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The resident set of a running process in MB, from the VmRSS line of /proc/<pid>/status.
double ResidentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(status.fileName()));
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) // "VmRSS:\t  123456 kB"
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    qFatal("no VmRSS in %s", qPrintable(status.fileName()));
}

// One run left idle for `idleMs` after its start, then ended: its resident memory at that moment.
double ResidentAfterIdle(const QString &program, const QProcessEnvironment &environment, int idleMs)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    if (!process.waitForStarted(60000))
        qFatal("%s did not start", qPrintable(program));
    QThread::msleep(idleMs);
    if (process.state() != QProcess::Running)
        qFatal("%s ended before it was measured", qPrintable(program));
    const double mb = ResidentMb(process.processId());
    process.kill();
    process.waitForFinished(60000);
    return mb;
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
            const double ms = RunToFirstWindowMs(programs[i], {}, environment);
            if (round > 0 && ms < best[i])
                best[i] = ms;
        }
    }
    PrintRow("vorbal to its first shown window", best[0], "empty full-screen window, Qt Widgets",
             best[2], 1.5);
    PrintRow("vorbal to its first shown window", best[0],
             "empty full-screen window, same Qt modules", best[1], 0);

    // Memory: the game and the Qt Widgets window, each left running on its own for 5 s; the
    // lowest of three runs each, taken in turn.
    QProcessEnvironment staying = environment;
    staying.remove(QStringLiteral("KVIZOR_EXIT_AFTER_SHOW"));
    double lowest[2] = {1e300, 1e300};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2; ++i) {
            const double mb = ResidentAfterIdle(programs[i * 2], staying, 5000);
            if (mb < lowest[i])
                lowest[i] = mb;
        }
    }
    PrintRow("vorbal resident memory after 5 s idle", lowest[0],
             "empty full-screen window, Qt Widgets", lowest[1], 2.0, "MB");
    return 0;
}
