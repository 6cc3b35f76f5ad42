// Game start on a large question file: read the file, check that every level has a record and
// draw one question of each level, against reading the file and splitting it into lines; and all
// a seat writes in a game (the fifteen draws with their cursors and the fifteen answers recorded
// in the answer log) against the same baseline.

#include "benchsupport.h"

#include "answerlog.h"
#include "cp1251.h"
#include "folderstore.h"
#include "gamestate.h"
#include "questionfile.h"
#include "scramble.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

constexpr int Levels = 15;
constexpr int RecordsPerLevel = 10000;
// A writer that has just released a lock leaves it to the others for a moment (atomicfile.cpp);
// a student takes seconds over a question, so each answer's write starts after that moment.
constexpr int AnswerPauseMs = 30;

QByteArray QuestionFile()
{
    QByteArray bytes;
    for (int level = 1; level <= Levels; ++level) {
        bytes += "[" + QByteArray::number(level) + "]\r\n";
        for (int i = 0; i < RecordsPerLevel; ++i) {
            const QString n = QString::number(i);
            const QString record = QStringLiteral("Вопрос %1 уровня %2: какой ответ верен?|Верный %1|"
                                                  "Неверный первый %1|Неверный второй|Неверный третий|")
                                       .arg(n)
                                       .arg(level);
            bytes += ScrambleBytes(ToCp1251(record)) + "\r\n";
        }
    }
    return bytes + "[End]\r\n";
}

// Reading the bytes and cutting them at CR LF, CR and LF, each line a view into the bytes (the
// bytes of a QByteArray end with a NUL, where strcspn stops).
qsizetype ReadAndSplit(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    const QByteArray bytes = file.readAll();
    QList<QByteArrayView> lines;
    const char *line = bytes.constData();
    const char *const end = line + bytes.size();
    while (line < end) {
        const char *lineEnd = line + std::strcspn(line, "\r\n");
        lines.append(QByteArrayView(line, lineEnd - line));
        line = lineEnd + (lineEnd[0] == '\r' && lineEnd[1] == '\n' ? 2 : 1);
    }
    return lines.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    qputenv("XDG_CONFIG_HOME", scratch.filePath(QStringLiteral("config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    const QString path = scratch.filePath(QStringLiteral("big.faq"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(QuestionFile()) < 0)
        qFatal("cannot write %s", qPrintable(path));
    out.close();

    std::mt19937 random(1);
    qsizetype drawn = 0;
    QuestionCursors cursors;
    // As a game starts: the file read and checked, the question of the first level drawn (its
    // cursor moved in memory).
    const double first = BestOfMs([&] {
        const GameQuestionFile questions = ReadGameQuestions(path);
        if (!EmptyLevels(questions).isEmpty())
            qFatal("a level is empty");
        drawn += LoadFaq(questions, 1, random, cursors).size();
    });
    // The same with one question of every level, as the whole game draws them, and the cursors
    // written once at its end.
    const double all = BestOfMs([&] {
        const GameQuestionFile questions = ReadGameQuestions(path);
        if (!EmptyLevels(questions).isEmpty())
            qFatal("a level is empty");
        for (int level = 1; level <= Levels; ++level)
            drawn += LoadFaq(questions, level, random, cursors).size();
        cursors.save();
    });
    // All a seat writes in a game, the file already read: each level's draw and its answer
    // recorded in the folder's log (each write timed on its own, the seconds between answers not
    // counted), and the cursors written at the end.
    const QString folder = scratch.filePath(QStringLiteral("class")) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        qFatal("cannot make %s", qPrintable(folder));
    FolderStore store(folder);
    const GameQuestionFile game = ReadGameQuestions(path);
    double writes = 1e300;
    double draws = 1e300; // the draws and the cursors' write alone
    for (int run = 0; run < 5; ++run) {
        double drawMs = 0;
        double answerMs = 0;
        QElapsedTimer timer;
        QVector<AnswerRecord> answers;
        for (int level = 1; level <= Levels; ++level) {
            QThread::msleep(AnswerPauseMs);
            timer.start();
            QString rest = LoadFaq(game, level, random, cursors);
            drawMs += double(timer.nsecsElapsed()) / 1e6;
            timer.start();
            const QString question = NextField(rest);
            answers.append(MakeAnswerRecord(QStringLiteral("ИНФ-1"), QStringLiteral("ПЕТРОВ П.П."),
                                            path, question, NextField(rest), level,
                                            AnswerChoice::Right, NoLifeline, 12));
            answerMs += double(timer.nsecsElapsed()) / 1e6;
        }
        // At the game's end, as the game does: its answers in one write, the cursors in another.
        timer.start();
        store.recordAnswers(answers);
        answerMs += double(timer.nsecsElapsed()) / 1e6;
        timer.start();
        cursors.save();
        drawMs += double(timer.nsecsElapsed()) / 1e6;
        writes = std::min(writes, drawMs + answerMs);
        draws = std::min(draws, drawMs);
    }
    if (ReadAnswerLog(QString(), folder).answers.size() != 5 * Levels)
        qFatal("the answers were not recorded");
    // The file work alone: the same without the cursors, whose store in the settings is a durable
    // write of its own (a lock file and two flushes to disk).
    const double files = BestOfMs([&] {
        const GameQuestionFile questions = ReadGameQuestions(path);
        if (!EmptyLevels(questions).isEmpty())
            qFatal("a level is empty");
        for (int level = 1; level <= Levels; ++level)
            drawn += questions.record(level, RecordsPerLevel / 2).size();
    });
    qsizetype count = 0;
    const double split = BestOfMs([&] { count += ReadAndSplit(path); });
    if (drawn == 0 || count == 0)
        qFatal("nothing read");
    PrintRow("game start, 15 x 10000 records", first, "read and split into lines", split, 2.0);
    PrintRow("same, one question of each level", all, "read and split into lines", split, 2.0);
    PrintRow("same, file work only (no cursor store)", files, "read and split into lines", split,
             2.0);
    PrintRow("a game's writes: 15 draws, 15 answers", writes, "read and split into lines", split,
             3.0);
    PrintRow("same, the draws and cursors alone", draws, "read and split into lines", split, 0);
    return 0;
}
