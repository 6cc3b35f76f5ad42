/*
 * Gives the fuzz targets a scratch folder for this process, a whole-file writer and the Expect
 * check that aborts on failure. It also supplies the editor reader's rows sorted as the writer
 * takes them, and a row trimmed as the writer stores it.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <initializer_list>
#include <cstdlib>

QString ScratchFolder()
{
    // Static, so the folder is made once on the first call and every later call returns the same
    // path.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kvizor-fuzz-XXXXXX"));
    if (!dir.isValid())
        Expect(false, "no scratch folder");
    return dir.path() + QLatin1Char('/');
}

void WriteScratch(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    Expect(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
           "cannot write the scratch file");
}

void Expect(bool holds, const char *what)
{
    if (holds)
        return;
    std::fprintf(stderr, "property failed: %s\n", what);
    // Aborts rather than returning, so the failure stops the run as a crash and is not passed
    // over.
    std::abort();
}

#include "qnerror.h"

#include <algorithm>

QVector<QuestionRow> RowsForTheWriter(const QByteArray &bytes)
{
    QVector<QuestionRow> rows;
    try {
        ReadQuestionRows(SplitFileLines(bytes), rows);
    } catch (const QnError &) {
        return {};
    }
    // Every level the reader finds (-9..99, two characters at most) goes to the writer: the
    // levels the game does not ask are kept in sections of their own.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    return rows;
}

QuestionRow Stored(QuestionRow row)
{
    for (QString *field : {&row.QQ, &row.A1, &row.A2, &row.A3, &row.A4, &row.A5}) {
        while (field->endsWith(QLatin1Char(' ')))
            field->chop(1);
    }
    return row;
}
