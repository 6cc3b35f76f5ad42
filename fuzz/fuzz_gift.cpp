// The GIFT reader on any bytes: what it takes fits the table, and those questions written out as
// GIFT and read again are the same rows, each with its level, nothing passed over or changed.
#include "fuzzbank.h"
#include "fuzzsupport.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BankRead read;
    if (!ReadOrRefuse(ReadGiftBank, QByteArray(reinterpret_cast<const char *>(data), int(size)), &read))
        return 0;
    ExpectTakeable(read);
    // Items without a level are written under level 0, and read back with it; the writer puts
    // the levels in order, keeping the file's order within a level.
    QVector<QuestionRow> rows = RowsOf(read);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    BankRead again;
    Expect(ReadOrRefuse(ReadGiftBank, WriteGiftBank(rows, QStringLiteral("База/1")), &again),
           "a written bank is refused");
    Expect(RowsOf(again) == rows, "questions written out as GIFT read otherwise");
    Expect(again.findings.isEmpty(), "a written bank reads with findings");
    for (const BankItem &item : again.items)
        Expect(item.hasLevel, "a written question has no level");
    return 0;
}
