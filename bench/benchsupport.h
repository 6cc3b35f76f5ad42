#pragma once
// What every benchmark shares: timing the best of several runs, a scratch folder with its own
// settings store, and the one result line scripts/bench gathers into its table.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <stdexcept>

// A file's bytes; a benchmark that cannot read its own file stops.
inline QByteArray ReadAllOrStop(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Writes `bytes` as the file `path`; a benchmark that cannot write its own file stops.
inline void WriteAllOrStop(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The shortest of `runs` timed calls in milliseconds; `prepare` runs untimed before each call.
inline double BestOfMs(
    const std::function<void()> &work, int runs = 5,
    const std::function<void()> &prepare = [] {})
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        if (ms < best)
            best = ms;
    }
    return best;
}

// One line per figure: "ROW<TAB>figure<TAB>value<TAB>baseline<TAB>value<TAB>goal<TAB>unit",
// goal 0 when the figure has none; the values are in `unit` (milliseconds unless told). A person
// reads the second line.
inline void PrintRow(const char *figure, double figureValue, const char *baseline,
                     double baselineValue, double goal, const char *unit = "ms")
{
    std::printf("ROW\t%s\t%.3f\t%s\t%.3f\t%.2f\t%s\n", figure, figureValue, baseline,
                baselineValue, goal, unit);
    std::printf("  %s: %.2f %s, %s: %.2f %s, ratio %.2f\n", figure, figureValue, unit, baseline,
                baselineValue, unit, figureValue / baselineValue);
    std::fflush(stdout);
}

// One run of a program from its start to its exit, which comes right after its first paint when
// the environment holds KVIZOR_EXIT_AFTER_SHOW=1, in milliseconds. Throws std::runtime_error with
// the program's error output when it does not end well within a minute.
inline double RunToFirstWindowMs(const QString &program, const QStringList &arguments,
                                 const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        // Thrown, not fatal: a benchmark's throw-away server is stopped on the way out.
        throw std::runtime_error(QStringLiteral("%1 did not show its window and end: %2")
                                     .arg(program, QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    return double(timer.nsecsElapsed()) / 1e6;
}
