// The answer log: an answer appended to a log of 1,000,000 lines against one appended to a short
// log, and against a result written into a register of 100,000 records; the statistics of a lesson
// with 100,000 answers and the level fit of 1,000 students, each against reading the log once.

#include "benchregister.h"
#include "benchsupport.h"
#include "classsimulation.h"

#include "answerlog.h"
#include "folderstore.h"
#include "itemstats.h"
#include "raschfit.h"
#include "results.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

constexpr int LongLog = 1000000;
constexpr int ShortLog = 10;
constexpr int Runs = 10;
// A writer that has just released a lock leaves it to the others for a moment (atomicfile.cpp);
// a seat writes one answer every few seconds, so each timed write starts after that moment.
constexpr int PauseMs = 30;
constexpr int LessonAnswers = 100000;
constexpr int FitStudents = 1000;

AnswerRecord Sample(int i)
{
    AnswerRecord a;
    a.lesson = benchregister::LessonCode(1 + i % benchregister::Lessons);
    a.studentKey = RegisterKey(benchregister::Student(i % benchregister::PerLesson));
    a.questionFile = QStringLiteral("физика.faq");
    a.digest = QuestionDigest(QString::number(i % 450), QStringLiteral("Ответ"));
    a.level = 1 + i % 15;
    a.choice = AnswerChoice(i % 5);
    a.seconds = i % 60;
    return a;
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A log of `lines` answers, made from a few hundred distinct lines.
void WriteLog(const QString &folder, int lines)
{
    QVector<QByteArray> distinct;
    for (int i = 0; i < 1000; ++i)
        distinct << AnswerLine(Sample(i)) + "\r\n";
    QByteArray bytes;
    bytes.reserve(qsizetype(lines) * distinct.first().size());
    for (int i = 0; i < lines; ++i)
        bytes += distinct[i % distinct.size()];
    WriteFile(AnswerLogPath(folder), bytes);
}

QByteArray LogBytes(const QVector<AnswerRecord> &answers)
{
    QByteArray bytes;
    for (const AnswerRecord &a : answers)
        bytes += AnswerLine(a) + "\r\n";
    return bytes;
}

QVector<QuestionRow> BaseOf(const SimulatedClass &sim)
{
    QVector<QuestionRow> base;
    for (int i = 0; i < sim.questions.size(); ++i) {
        QuestionRow row;
        row.level = sim.questions[i].level;
        row.QQ = QStringLiteral("Вопрос %1").arg(i);
        row.A1 = QStringLiteral("Ответ");
        base << row;
    }
    return base;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir longDir, shortDir, registerDir, lessonDir, fitDir;
    const QString longFolder = longDir.path() + QLatin1Char('/');
    const QString shortFolder = shortDir.path() + QLatin1Char('/');
    WriteLog(longFolder, LongLog);
    WriteLog(shortFolder, ShortLog);

    const auto pause = [] { QThread::msleep(PauseMs); };
    int next = 0;
    // As the game records an answer: through the folder's store.
    const auto appendTo = [&](const QString &folder) {
        FolderStore store(folder);
        return BestOfMs([&] { store.recordAnswer(Sample(next++)); }, Runs, pause);
    };
    const double shortAppend = appendTo(shortFolder);
    const double longAppend = appendTo(longFolder);
    if (ReadAnswerLog(QString(), shortFolder).answers.size() != ShortLog + Runs)
        qFatal("the answers were not stored");
    PrintRow("append an answer, log of 1000000", longAppend, "append an answer, log of 10",
             shortAppend, 1.5);

    const QString registerFolder = registerDir.path() + QLatin1Char('/');
    WriteFile(ResultsPath(registerFolder), benchregister::Register());
    int student = benchregister::PerLesson;
    const double result = BestOfMs([&] {
        WriteResult(benchregister::LessonCode(25), benchregister::Student(student++), 9,
                    QStringLiteral("Удовлетворительно"), registerFolder);
    }, Runs, pause);
    PrintRow("append an answer, log of 1000000", longAppend, "WriteResult into 100000 records",
             result, 0.2);

    // One lesson's 100,000 answers: 20,000 students of a simulated class.
    const SimulatedClass big = SimulateClass(20000, 7);
    const QVector<AnswerRecord> lessonAnswers = big.answers.mid(0, LessonAnswers);
    const QString lessonFolder = lessonDir.path() + QLatin1Char('/');
    WriteFile(AnswerLogPath(lessonFolder), LogBytes(lessonAnswers));
    const QString lesson = lessonAnswers.first().lesson;
    const QString baseFile = lessonAnswers.first().questionFile;
    const QVector<QuestionRow> base = BaseOf(big);
    const double read = BestOfMs([&] { ReadAnswerLog(lesson, lessonFolder); });
    int items = 0;
    const double stats = BestOfMs([&] {
        const AnswerLog log = ReadAnswerLog(lesson, lessonFolder);
        items += int(ComputeItemStats(log.answers, baseFile, base, {}).items.size());
    });
    if (items == 0)
        qFatal("no statistics");
    PrintRow("statistics of 100000 answers (read too)", stats, "read the answer log once", read, 0);

    const SimulatedClass fitClass = SimulateClass(FitStudents, 11);
    const QString fitFolder = fitDir.path() + QLatin1Char('/');
    WriteFile(AnswerLogPath(fitFolder), LogBytes(fitClass.answers));
    const double fitRead = BestOfMs([&] { ReadAnswerLog(lesson, fitFolder); });
    int changed = 0;
    const double fit = BestOfMs([&] {
        const AnswerLog log = ReadAnswerLog(lesson, fitFolder);
        changed += ProposeLevels(log.answers, fitClass.baseQuestions()).changed;
    });
    if (changed == 0)
        qFatal("the fit proposed nothing");
    PrintRow("fit of 1000 students x 45 (read too)", fit, "read the answer log once", fitRead, 0);
    return 0;
}
