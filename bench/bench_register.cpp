// The results register with 100,000 records in 50 lessons of 2,000: the grade sheet's read of
// one lesson against one parse of the register, and storing one result against reading the
// register and replacing it durably under its lock.

#include "benchregister.h"
#include "benchsupport.h"

#include "cp1251.h"
#include "results.h"
#include "scramble.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

using namespace benchregister;
const QString Lesson = QStringLiteral("ЗАНЯТИЕ25");

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

QByteArrayView Trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && uchar(text.front()) <= 0x20)
        text = text.sliced(1);
    while (!text.isEmpty() && uchar(text.back()) <= 0x20)
        text.chop(1);
    return text;
}

struct Entry
{
    int section;
    QByteArrayView key;
    QByteArrayView value;
};

// One parse of the register: its lines cut, each a header or an entry with trimmed key and value.
qsizetype Parse(const QByteArray &bytes)
{
    QList<Entry> entries;
    int section = -1;
    const char *data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= size; ++i) {
        if (i < size && data[i] != '\r' && data[i] != '\n')
            continue;
        const QByteArrayView line = Trimmed(QByteArrayView(data + start, i - start));
        if (line.startsWith('[')) {
            ++section;
        } else if (const qsizetype eq = line.indexOf('='); eq > 0) {
            entries.append({section, Trimmed(line.first(eq)), Trimmed(line.sliced(eq + 1))});
        }
        if (i < size && data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return entries.size();
}

// The least a durable rewrite costs: the lock, reading the file, writing it through a temporary
// file that is flushed to disk and renamed over it.
void RewriteDurably(const QString &path)
{
    QLockFile lock(path + QStringLiteral(".lock"));
    if (!lock.tryLock(30000))
        qFatal("no lock");
    const QByteArray bytes = ReadAll(path);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    QCoreApplication app(argc, argv);
    const QString folder = scratch.path() + QLatin1Char('/');
    const QString path = ResultsPath(folder);
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(Register()) < 0)
            qFatal("cannot write %s", qPrintable(path));
    }

    qsizetype read = 0;
    const double sheet = BestOfMs([&] { read += ReadLessonResults(Lesson, folder).size(); });
    qsizetype parsed = 0;
    const double parse = BestOfMs([&] { parsed += Parse(ReadAll(path)); });
    if (read != 5 * PerLesson || parsed != 5 * Lessons * PerLesson)
        qFatal("the register did not read back whole");
    PrintRow("grade sheet, lesson of 2000 in 100000", sheet, "one parse of the register", parse,
             3.0);

    int next = PerLesson;
    const double write = BestOfMs([&] { WriteResult(Lesson, Student(next++), 9, QStringLiteral("4"), folder); });
    const double rewrite = BestOfMs([&] { RewriteDurably(path); });
    if (ReadLessonResults(Lesson, folder).size() != PerLesson + 5)
        qFatal("the results were not stored");
    PrintRow("WriteResult into 100000 records", write, "read and replace durably, locked",
             rewrite, 2.0);
    return 0;
}
