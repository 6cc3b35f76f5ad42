// faqbuild: the build's tool for the demo lesson. Not part of the program folder.
//
//   faqbuild --cp1251 <UTF-8 text> <output>
//       Writes the text in CP1251 with CR LF after every line (the import format's encoding).
//   faqbuild <import text> <question file>
//       Reads an import text (CP1251, one question a line "level|question|correct|wrong|wrong|
//       wrong|explanation") and writes the question file, questions in ascending level, the
//       order within a level kept. A malformed line fails with a message naming it.
//   faqbuild --register <program folder>
//       Registers the lesson "ДЕМО" with the folder's "demo.faq" in its "vorbal.ini" unless a
//       lesson of that code has a question file already, and adds every layout section of the
//       built-in layouts.ini that the file lacks. Existing values are never overwritten.
//
// Exit code 0 on success, 1 with a message on stderr on failure, 2 on a wrong command line.

#include "cp1251.h"
#include "demolesson.h"
#include "qnerror.h"
#include "questionfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMaxLevel = 15;
constexpr int kQuestionLength = 120;
constexpr int kAnswerLength = 30;
constexpr int kExplanationLength = 200;


void PrintError(const QString &text)
{
    std::fputs(qPrintable(QStringLiteral("faqbuild: ") + text + QLatin1Char('\n')), stderr);
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
    return f.readAll();
}

void WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw QnError(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
}

// --cp1251: UTF-8 lines (LF or CR LF) to CP1251 lines each ended by CR LF.
void ConvertToCp1251(const QString &source, const QString &target)
{
    const QString text = QString::fromUtf8(ReadWholeFile(source));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!IsCp1251(line))
            throw QnError(QStringLiteral("%1:%2: a character that CP1251 cannot hold")
                              .arg(source).arg(i + 1));
        out += ToCp1251(line);
        out += "\r\n";
    }
    WriteWholeFile(target, out);
}

// One line of the import text as a question row; throws naming the problem.
QuestionRow ParseImportLine(const QString &line)
{
    const QStringList fields = line.split(QLatin1Char('|'));
    if (fields.size() != 7)
        throw QnError(QStringLiteral("%1 fields instead of 7 (level|question|correct|wrong|"
                                     "wrong|wrong|explanation)")
                          .arg(fields.size()));

    QuestionRow row;
    bool ok = false;
    row.level = fields.at(0).toInt(&ok);
    if (!ok || row.level < 1 || row.level > kMaxLevel)
        throw QnError(QStringLiteral("level '%1' is not a number from 1 to %2")
                          .arg(fields.at(0)).arg(kMaxLevel));

    static const char *const names[] = {"question", "correct answer", "first wrong answer",
                                        "second wrong answer", "third wrong answer",
                                        "explanation"};
    QString *targets[] = {&row.QQ, &row.A1, &row.A2, &row.A3, &row.A4, &row.A5};
    for (int i = 0; i < 6; ++i) {
        const QString &value = fields.at(i + 1);
        const QString name = QString::fromLatin1(names[i]);
        const int limit = i == 0 ? kQuestionLength : i == 5 ? kExplanationLength : kAnswerLength;
        if (value.size() > limit)
            throw QnError(QStringLiteral("the %1 has %2 characters, at most %3 are kept")
                              .arg(name).arg(value.size()).arg(limit));
        if (i < 5 && value.isEmpty())
            throw QnError(QStringLiteral("the %1 is empty").arg(name));
        if (value != value.trimmed())
            throw QnError(QStringLiteral("the %1 begins or ends with a blank").arg(name));
        // The editor's import capitalises the first letter of the question and the answers.
        QString text = value;
        if (i < 5)
            text[0] = UpperCp1251Char(text.at(0));
        *targets[i] = text;
    }
    return row;
}

// The import text's rows in ascending level, stable; throws "<file>:<line>: <problem>".
QVector<QuestionRow> ReadImportText(const QString &path)
{
    const QStringList lines = SplitFileLines(ReadWholeFile(path));
    QVector<QuestionRow> rows;
    for (int i = 0; i < lines.size(); ++i) {
        try {
            rows.append(ParseImportLine(lines.at(i)));
        } catch (const QnError &e) {
            throw QnError(QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(e.message()));
        }
    }
    for (int level = 1; level <= kMaxLevel; ++level) {
        const bool present = std::any_of(rows.cbegin(), rows.cend(),
                                         [level](const QuestionRow &r) { return r.level == level; });
        if (!present)
            throw QnError(QStringLiteral("%1: no question of level %2; a game needs one on every "
                                         "level from 1 to %3")
                              .arg(path).arg(level).arg(kMaxLevel));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    return rows;
}

void Register(const QString &folder)
{
    QTextStream out(stdout);
    for (const QString &line : RegisterDemoLesson(folder))
        out << "faqbuild: " << line << '\n';
}

int Usage()
{
    PrintError(QStringLiteral("usage: faqbuild <import text> <question file>\n"
                              "       faqbuild --cp1251 <UTF-8 text> <output>\n"
                              "       faqbuild --register <program folder>"));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 3 && args.at(0) == QLatin1String("--cp1251"))
            ConvertToCp1251(args.at(1), args.at(2));
        else if (args.size() == 2 && args.at(0) == QLatin1String("--register"))
            Register(args.at(1));
        else if (args.size() == 2 && !args.at(0).startsWith(QLatin1String("--")))
            WriteQuestionFile(args.at(1), ReadImportText(args.at(0)));
        else
            return Usage();
    } catch (const QnError &e) {
        PrintError(e.message());
        return 1;
    }
    return 0;
}
