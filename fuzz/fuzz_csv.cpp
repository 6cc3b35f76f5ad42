// The CSV reader on any bytes: what it takes fits the table, and those rows written out as CSV and
// read again are the same rows, with only the header row noted.
#include "fuzzbank.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BankRead read;
    if (!ReadOrRefuse(ReadCsvBank, QByteArray(reinterpret_cast<const char *>(data), int(size)), &read))
        return 0;
    ExpectTakeable(read);
    for (const BankItem &item : read.items)
        Expect(item.hasLevel, "a sheet row taken without its level");
    const QVector<QuestionRow> rows = RowsOf(read);
    BankRead again;
    Expect(ReadOrRefuse(ReadCsvBank, WriteCsvBank(rows), &again), "a written bank is refused");
    Expect(RowsOf(again) == rows, "rows written out as CSV read otherwise");
    Expect(again.findings.size() == 1 && again.findings.front().kind == BankFinding::Note,
           "a written bank reads with more than its header noted");
    return 0;
}
