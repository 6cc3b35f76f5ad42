/*
 * Copies a class's lessons, question files, results and answers between a folder's INI files and a
 * ServerStore, in either direction. MoveFolderToServer walks the registry's sections, saves each
 * lesson and stores each question file it names once, then checks and sends every results record,
 * then the answer log. MoveServerToFolder goes lesson by lesson, writing the lesson, its question
 * file, the results the folder lacks and the answers it lacks. Both fill a MoveReport:
 * ServerUnreachable is rethrown and stops the whole move, while any other QnError only adds a
 * notMoved line for that item.
 */
#include "classmove.h"

#include "answerlog.h"
#include "atomicfile.h"
#include "cp1251.h"
#include "filetools.h"
#include "inifile.h"
#include "qnerror.h"
#include "questionfile.h"
#include "registry.h"
#include "results.h"
#include "serverstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QUuid>

namespace {

// A section is taken as a lesson when any of its keys matches one of these, ignoring letter case.
const QStringList LessonKeys{QStringLiteral("Факультет"), QStringLiteral("Курс"),
                             QStringLiteral("Группа"),    QStringLiteral("Урок"),
                             QStringLiteral("Тема"),      QStringLiteral("Вопросник")};

// Gives "path:line" with native separators, the form that starts each located notMoved line.
QString Where(const QString &file, int line)
{
    return QStringLiteral("%1:%2").arg(QDir::toNativeSeparators(file)).arg(line);
}

// A leading slash or backslash, or a colon as second character as in "C:\bases\q.txt", counts as
// absolute; "bases/q.txt" is relative.
bool IsAbsoluteName(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\'))
        || (name.size() > 1 && name.at(1) == QLatin1Char(':'));
}

// The grade a count earns, as the game gives it.
QString GradeOf(int count)
{
    // Example: 15 gives Отлично, 12 gives Хорошо, 5 gives Удовлетворительно, 4 gives
    // Неудовлетворительно. A results record whose grade differs from this is not sent to the
    // server.
    return count == 15 ? QStringLiteral("Отлично")
         : count >= 10 ? QStringLiteral("Хорошо")
         : count >= 5  ? QStringLiteral("Удовлетворительно")
                       : QStringLiteral("Неудовлетворительно");
}

// One section as Sections scans it: its raw name plus the line numbers used for reporting.
struct Section
{
    QString name;
    int line = 0;            // of the header, from 1
    QVector<int> entryLines; // of its key=value lines
};

// The sections of an INI file with the lines of their entries, in file order.
QVector<Section> Sections(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives no sections, so every loop over them does nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = SplitFileLines(file.readAll());
    QVector<Section> out;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // A header is a trimmed line starting with '[' and holding a ']', named by the text
        // between them. An entry is a line holding '=' that does not start with ';'. Lines before
        // the first header are not counted.
        if (line.startsWith(QLatin1Char('[')) && line.contains(QLatin1Char(']')))
            out.append({line.mid(1, line.indexOf(QLatin1Char(']')) - 1), i + 1, {}});
        else if (!out.isEmpty() && line.contains(QLatin1Char('='))
                 && !line.startsWith(QLatin1Char(';')))
            out.last().entryLines << i + 1;
    }
    return out;
}

// The answers of the folder's log, each under an id made from its line and how many equal lines
// come before it, so that a second move finds them there; a line the log cannot read is named.
void MoveAnswersToServer(const QString &folder, ServerStore &server, MoveReport &report)
{
    const QString path = AnswerLogPath(folder);
    // With no log there is nothing to move and nothing to report.
    if (!QFileInfo::exists(path))
        return;
    // Lines the log reader skipped go straight to notMoved, each with its reason and position.
    const AnswerLog log = ReadAnswerLog(QString(), folder);
    for (const SkippedLine &line : log.skipped)
        report.notMoved << QStringLiteral("%1: ответ не прочитан: %2").arg(Where(path, line.number), line.reason);
    // Lines of the log by their number, to name a refused answer where it stands.
    QVector<int> numbers;
    {
        // numbers[i] is taken as the line of log.answers[i]. Lines are counted from 1, and blank
        // and skipped lines are left out.
        QSet<int> skipped;
        for (const SkippedLine &line : log.skipped)
            skipped.insert(line.number);
        QFile file(path);
        int number = 0;
        // If the file cannot be opened here, numbers stays empty and numbers.value(i) later gives
        // 0 as the line.
        if (file.open(QIODevice::ReadOnly))
            while (!file.atEnd()) {
                ++number;
                if (!file.readLine().trimmed().isEmpty() && !skipped.contains(number))
                    numbers << number;
            }
    }
    // A fixed namespace for version-5 UUIDs: the same bytes always give the same id, so a repeated
    // move sends the same ids.
    static const QUuid space(QStringLiteral("{5b0e3c52-6f5e-4c1f-9d53-2a4b8e0f7c11}"));
    QHash<QByteArray, int> seen;
    QMap<QString, int> moved;
    for (int i = 0; i < log.answers.size(); ++i) {
        const AnswerRecord &answer = log.answers[i];
        const QByteArray line = AnswerLine(answer);
        // earlier counts the equal lines already seen. Two identical answers get "line#0" and
        // "line#1", so their ids differ from each other yet stay the same on every run.
        const int earlier = seen[line]++;
        const QString id = QUuid::createUuidV5(space, line + '#' + QByteArray::number(earlier))
                               .toString(QUuid::WithoutBraces);
        try {
            // A false return is counted as the server holding that id already.
            if (server.recordAnswerNow(answer, id))
                ++moved[UpperCp1251(answer.lesson)];
            else
                ++report.alreadyThere;
        } catch (const ServerUnreachable &) {
            // Rethrown so that an unreachable server stops the whole move rather than marking each
            // answer as not moved.
            throw;
        } catch (const QnError &e) {
            report.notMoved << QStringLiteral("%1: %2").arg(Where(path, numbers.value(i)), e.message());
        }
    }
    // One line per upper-cased lesson code, in QMap's sorted key order, for example "ответы MATH:
    // 3".
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        report.moved << QStringLiteral("ответы %1: %2").arg(it.key()).arg(it.value());
}

} // namespace

MoveReport MoveFolderToServer(const QString &folderPath, const QString &documentFolder,
                              ServerStore &server)
{
    // ResultsPath appends the file name to the folder, so the separator must already be there.
    const QString folder = WithSeparator(folderPath);
    MoveReport report;
    const QString registry = RegistryPath(folder);
    // Sections named like 640x480 are layouts and are skipped. A code already seen in another
    // letter case is skipped too, so "math" and "MATH" yield one lesson.
    const QRegularExpression layoutName(QStringLiteral("^\\d+x\\d+$"));
    QSet<QString> lessons;
    QSet<QString> basesDone;
    for (const Section &section : Sections(registry)) {
        const QString code = UpperCp1251(section.name);
        if (layoutName.match(section.name).hasMatch() || lessons.contains(code))
            continue;
        bool isLesson = false;
        for (const IniEntry &entry : IniReadSection(registry, section.name))
            isLesson = isLesson || LessonKeys.contains(entry.key, Qt::CaseInsensitive);
        if (!isLesson)
            continue; // "настройки" and other hand-kept sections
        lessons.insert(code);
        // Read with empty defaults under the section's own name, but saved on the server under the
        // upper-cased code.
        const Lesson lesson = LoadLesson(section.name, Lesson(), folder);
        server.saveLesson(code, lesson);
        report.moved << QStringLiteral("занятие %1").arg(code);

        const QString base = lesson.questionFile;
        // A question file named by several lessons is read and stored once, keyed by its name
        // exactly as written.
        if (base.isEmpty() || basesDone.contains(base))
            continue;
        basesDone.insert(base);
        // A relative name is resolved against the data folder.
        const QString path = IsAbsoluteName(base) ? base : QDir(folder).filePath(base);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            // Reported at the lesson's header line. The lesson itself was already saved above.
            report.notMoved << QStringLiteral("%1: вопросник занятия %2 «%3» не прочитан: %4")
                                   .arg(Where(registry, section.line), code, base, file.errorString());
            continue;
        }
        server.storeBase(base, file.readAll(), documentFolder);
        report.moved << QStringLiteral("вопросник %1").arg(base);
    }

    const QString results = ResultsPath(folder);
    // Covers every section of the results file. ReadLessonResults reads each one again by name,
    // upper-casing it.
    for (const Section &section : Sections(results)) {
        const QVector<ResultRecord> records = ReadLessonResults(section.name, folder);
        for (int i = 0; i < records.size(); ++i) {
            const ResultRecord &r = records[i];
            // Record i is paired with the section's i-th entry line for reporting, falling back to
            // the header line when there are fewer entry lines than records.
            const int line = i < section.entryLines.size() ? section.entryLines[i] : section.line;
            bool isNumber = false;
            const int count = r.count.toInt(&isNumber);
            // A record passes only with an integer count from 0 to 15, exactly GradeOf(count) as
            // its grade, and a non-empty name. "ИВАНОВ|12|Хорошо" passes; "ИВАНОВ|12|Отлично" goes
            // to notMoved.
            if (!isNumber || count < 0 || count > 15 || r.grade != GradeOf(count) || r.name.isEmpty()) {
                report.notMoved << QStringLiteral("%1: запись «%2|%3|%4» не прочитана как результат")
                                       .arg(Where(results, line), r.name, r.count, r.grade);
                continue;
            }
            try {
                // Any outcome other than Stored is counted as already there.
                if (server.recordNow(section.name, r.name, count, r.grade) == RecordOutcome::Stored)
                    report.moved << QStringLiteral("результат %1, %2").arg(UpperCp1251(section.name), r.name);
                else
                    ++report.alreadyThere;
            } catch (const ServerUnreachable &) {
                throw;
            } catch (const QnError &e) {
                report.notMoved << QStringLiteral("%1: %2").arg(Where(results, line), e.message());
            }
        }
    }

    MoveAnswersToServer(folder, server, report);
    return report;
}

MoveReport MoveServerToFolder(ServerStore &server, const QString &folderPath)
{
    const QString folder = WithSeparator(folderPath);
    MoveReport report;
    QSet<QString> basesDone;
    for (const QString &code : server.lessonCodes()) {
        Lesson lesson = server.loadLesson(code, Lesson());
        const QString base = lesson.questionFile;
        if (!base.isEmpty()) {
            // An absolute name is flattened to its file name inside the folder. Backslashes are
            // first turned into slashes so QFileInfo finds the name on any platform, so
            // "C:\bases\q.txt" is written as <folder>/q.txt.
            const QString target = IsAbsoluteName(base)
                ? QDir(folder).filePath(QFileInfo(QString(base).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName())
                : QDir(folder).filePath(base);
            // The lesson written to the folder then names just "q.txt".
            if (IsAbsoluteName(base))
                lesson.questionFile = QFileInfo(target).fileName();
            if (!basesDone.contains(base)) {
                basesDone.insert(base);
                const QString local = server.localBase(base);
                QFile file(local);
                // An empty local path and an unreadable file are both reported as absent from the
                // server; the lesson is still saved below.
                if (local.isEmpty() || !file.open(QIODevice::ReadOnly)) {
                    report.notMoved << QStringLiteral("вопросника «%1» занятия %2 нет на сервере").arg(base, code);
                } else {
                    // Creates the subfolders a relative name such as "bases/q.txt" needs.
                    QDir().mkpath(QFileInfo(target).absolutePath());
                    ReplaceFile(target, file.readAll());
                    report.moved << QStringLiteral("вопросник %1").arg(QDir::toNativeSeparators(target));
                }
            }
        }
        // SaveLesson rewrites all six keys, so a folder lesson with the same code takes the
        // server's values.
        SaveLesson(code, lesson, folder);
        report.moved << QStringLiteral("занятие %1").arg(code);

        for (const ResultRecord &r : server.lessonResults(code)) {
            // A stored record for the name, whatever its count, keeps the folder's own.
            // RegisterKey makes the lookup ignore letter case.
            if (!ReadResult(code, r.name, folder).isEmpty()) {
                ++report.alreadyThere;
                continue;
            }
            // The count comes back from text; text that is not a number becomes 0.
            WriteResult(code, r.name, r.count.toInt(), r.grade, folder);
            report.moved << QStringLiteral("результат %1, %2").arg(code, r.name);
        }

        // The lesson's answers the folder's log does not hold yet, as many times as the server
        // has them more.
        QHash<QByteArray, int> inFolder;
        // Counting per line handles duplicates: with 2 equal lines in the folder and 3 on the
        // server, two count as already there and one is appended.
        for (const AnswerRecord &a : ReadAnswerLog(code, folder).answers)
            ++inFolder[AnswerLine(a)];
        int answers = 0;
        for (const AnswerRecord &a : server.lessonAnswers(code).answers) {
            int &there = inFolder[AnswerLine(a)];
            if (there > 0) {
                --there;
                ++report.alreadyThere;
                continue;
            }
            AppendAnswer(a, folder);
            ++answers;
        }
        if (answers > 0)
            report.moved << QStringLiteral("ответы %1: %2").arg(code).arg(answers);

        // A finished game is its result and its answers, moved above. A folder keeps no game
        // unfinished: such a game stays on the server, to be finished there.
        for (const LiveGame &game : server.lessonGames(code)) {
            // Only unfinished games are reported, since a finished game's result and answers were
            // handled above.
            if (!game.finished)
                report.notMoved << QStringLiteral("игра %1 занятия %2 не окончена (вопрос %3): "
                                                  "она остаётся на сервере")
                                       .arg(game.name, code)
                                       .arg(game.level);
        }
    }
    return report;
}
