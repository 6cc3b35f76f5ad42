// Benchmark (not a test): opening a question file of 20,000 records into the working table and
// saving it back, against writing the same 20,000 records into a dBase file with shapelib
// directly, in the same run; and a key in the find bar over a bank of 2,000 questions, against
// one pass over the working table that reads every row. Best of five for each; prints one line
// per figure and the ratio.
#include "cp1251.h"
#include "questionbase.h"
#include "questionfile.h"
#include "questionfind.h"
#include "recordingeditordisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int Records = 20000;
constexpr int OpenRecords = 3000; // a big base of a teacher
constexpr int Runs = 5;
constexpr int FindRecords = 2000;
constexpr int FindRepeats = 20; // passes per timed run, so that one run is long enough to time

QVector<QuestionRow> SampleRows()
{
    QVector<QuestionRow> rows;
    rows.reserve(Records);
    for (int i = 0; i < Records; ++i) {
        QuestionRow row;
        row.level = i * 16 / Records;
        row.QQ = QStringLiteral("Вопрос номер %1: какой из ответов ниже верен для этого случая?").arg(i);
        row.A1 = QStringLiteral("Верный ответ %1").arg(i);
        row.A2 = QStringLiteral("Ложный ответ А%1").arg(i);
        row.A3 = QStringLiteral("Ложный ответ Б%1").arg(i);
        row.A4 = QStringLiteral("Ложный ответ В%1").arg(i);
        row.A5 = i % 3 ? QString() : QStringLiteral("C:\\Пояснения\\вопрос%1.htm").arg(i);
        rows << row;
    }
    return rows;
}

qint64 BestOf(const std::function<void()> &run)
{
    qint64 best = -1;
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        const qint64 ns = timer.nsecsElapsed();
        best = best < 0 ? ns : std::min(best, ns);
    }
    return best;
}

// The same records written the plain way: one call per field, texts already in CP1251.
void WriteWithShapelib(const QString &path, const QVector<QuestionRow> &rows)
{
    QFile::remove(path);
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "LDID/201");
    DBFAddField(dbf, "NN", FTInteger, 2, 0);
    DBFAddField(dbf, "QQ", FTString, 120, 0);
    for (const char *name : {"A1", "A2", "A3", "A4"})
        DBFAddField(dbf, name, FTString, 30, 0);
    DBFAddField(dbf, "A5", FTString, 200, 0);
    for (int i = 0; i < rows.size(); ++i) {
        const QuestionRow &row = rows.at(i);
        DBFWriteIntegerAttribute(dbf, i, 0, row.level);
        const QString texts[] = {row.QQ, row.A1, row.A2, row.A3, row.A4, row.A5};
        for (int field = 0; field < 6; ++field)
            DBFWriteStringAttribute(dbf, i, field + 1, ToCp1251(texts[field]).constData());
    }
    DBFClose(dbf);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString program = dir.filePath(QStringLiteral("prog")) + QLatin1Char('/');
    const QString temp = dir.filePath(QStringLiteral("tmp")) + QLatin1Char('/');
    QDir().mkpath(program);
    QDir().mkdir(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); // private
    const QVector<QuestionRow> rows = SampleRows();
    const QString source = program + QStringLiteral("bench.faq");
    WriteQuestionFile(source, rows);

    // Each run with a fresh folder for its working table: a run that starts within the second
    // of the one before would otherwise meet that run's table under its own name.
    int saveRun = 0;
    const qint64 editor = BestOf([&] {
        const QString folder = temp + QStringLiteral("save%1/").arg(saveRun++);
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); // private
        RecordingEditorDisplay display;
        display.files = {source, program + QStringLiteral("saved.faq")};
        QuestionBase base(display, program, folder);
        if (base.open() != Outcome::Done || base.table().rowCount() != Records
            || base.save() != Outcome::Done)
            std::fprintf(stderr, "open and save did not run through\n");
    });
    const qint64 direct = BestOf([&] { WriteWithShapelib(temp + QStringLiteral("direct.dbf"), rows); });

    // Opening alone, each run with a fresh folder for its working table.
    const QString big = program + QStringLiteral("big.faq");
    WriteQuestionFile(big, rows.mid(0, OpenRecords));
    int run = 0;
    const qint64 open = BestOf([&] {
        const QString folder = temp + QStringLiteral("open%1/").arg(run++);
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); // private
        RecordingEditorDisplay display;
        display.files = {big};
        QuestionBase base(display, program, folder);
        if (base.open() != Outcome::Done || base.table().rowCount() != OpenRecords)
            std::fprintf(stderr, "open did not run through\n");
    });
    const qint64 directFew = BestOf(
        [&] { WriteWithShapelib(temp + QStringLiteral("few.dbf"), rows.mid(0, OpenRecords)); });

    // Finding: the slowest of the texts a teacher types (one letter found almost everywhere, a
    // word found in a few records, a text found nowhere), each a whole search of the bank.
    const QString findTable = temp + QStringLiteral("find/");
    QDir().mkdir(findTable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); // private
    RecordingEditorDisplay findDisplay;
    findDisplay.files = {program + QStringLiteral("find.faq")};
    WriteQuestionFile(findDisplay.files.first().value(), rows.mid(0, FindRecords));
    QuestionBase findBase(findDisplay, program, findTable);
    if (findBase.open() != Outcome::Done || findBase.table().rowCount() != FindRecords)
        std::fprintf(stderr, "open for finding did not run through\n");
    const WorkTable &table = findBase.table();
    QVector<QuestionRow> shown;
    for (int row = 0; row < table.rowCount(); ++row)
        shown.append(table.row(row));
    QuestionFindIndex index;
    index.reset(shown);
    qint64 found = 0;
    qint64 find = 0;
    for (const QString &needle : {QStringLiteral("о"), QStringLiteral("Ответ Б17"),
                                  QStringLiteral("ЁЛКА В ЛЕСУ")}) {
        find = std::max(find, BestOf([&] {
                            for (int i = 0; i < FindRepeats; ++i)
                                found += index.matches(needle).size();
                        }));
    }
    qint64 read = 0;
    const qint64 pass = BestOf([&] {
        for (int i = 0; i < FindRepeats; ++i)
            for (int row = 0; row < table.rowCount(); ++row) {
                const QuestionRow r = table.row(row);
                read += r.level + r.QQ.size() + r.A1.size() + r.A2.size() + r.A3.size()
                    + r.A4.size() + r.A5.size();
            }
    });
    if (found == 0 || read == 0)
        std::fprintf(stderr, "finding found nothing\n");

    std::printf("opening %d records in the editor: %.1f ms\n", OpenRecords, open / 1e6);
    std::printf("shapelib writing %d records by itself: %.1f ms (ratio %.2f)\n", OpenRecords,
                directFew / 1e6, double(open) / double(directFew));
    std::printf("open + save of %d records through the editor: %.1f ms\n", Records, editor / 1e6);
    std::printf("writing %d records with shapelib directly: %.1f ms\n", Records, direct / 1e6);
    std::printf("ratio: %.2f (goal <= 2)\n", double(editor) / double(direct));
    std::printf("a key in the find bar over %d records: %.3f ms\n", FindRecords,
                find / 1e6 / FindRepeats);
    std::printf("one pass over the working table of %d records: %.3f ms\n", FindRecords,
                pass / 1e6 / FindRepeats);
    std::printf("find ratio: %.2f (goal <= 1)\n", double(find) / double(pass));
    return 0;
}
