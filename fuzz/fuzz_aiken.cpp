// The Aiken reader on any bytes: what it takes fits the table, has no level, and written out again
// as Aiken (the right answer as option A) reads as the same rows.
#include "fuzzbank.h"
#include "fuzzsupport.h"

namespace {

QByteArray WrittenAsAiken(const QVector<QuestionRow> &rows)
{
    QString text;
    for (const QuestionRow &r : rows)
        text += QStringLiteral("%1\nA. %2\nB. %3\nC. %4\nD. %5\nANSWER: A\n\n")
                    .arg(r.QQ, r.A1, r.A2, r.A3, r.A4);
    return text.toUtf8();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BankRead read;
    if (!ReadOrRefuse(ReadAikenBank, QByteArray(reinterpret_cast<const char *>(data), int(size)), &read))
        return 0;
    ExpectTakeable(read);
    for (const BankItem &item : read.items)
        Expect(!item.hasLevel && item.row.A5.isEmpty(), "an Aiken question with a level or a file");
    const QVector<QuestionRow> rows = RowsOf(read);
    BankRead again;
    Expect(ReadOrRefuse(ReadAikenBank, WrittenAsAiken(rows), &again), "a written bank is refused");
    Expect(RowsOf(again) == rows, "questions written out as Aiken read otherwise");
    Expect(again.findings.isEmpty(), "a written bank reads with findings");
    return 0;
}
