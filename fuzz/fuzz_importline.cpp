// The text import on any bytes: the file's lines and each line's record. A line with all seven
// fields written out again from the record it gave must give the same record.
#include "fuzzsupport.h"
#include "qnerror.h"
#include "questionbase.h"

namespace {

constexpr int LinesChecked = 200;

QString Written(const QuestionRow &row)
{
    return QStringList {QString::number(row.level), row.QQ, row.A1, row.A2, row.A3, row.A4, row.A5}
        .join(QLatin1Char('|'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines =
        ImportFileLines(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    for (const QString &line : lines.mid(0, LinesChecked)) {
        QuestionRow row;
        try {
            row = ParseImportLine(line);
        } catch (const QnError &) {
            continue;
        }
        Expect(row.level >= -9 && row.level <= 99, "a level that does not fit two places was taken");
        Expect(line.endsWith(row.A5), "the explanation is not the rest of the line");
        if (line.count(QLatin1Char('|')) < 6)
            continue; // the fields without a "|" after them are cut to one letter
        try {
            Expect(ParseImportLine(Written(row)) == row, "a record written out again reads otherwise");
        } catch (const QnError &) {
            Expect(false, "a record written out again is refused");
        }
    }
    return 0;
}
