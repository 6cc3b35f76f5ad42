// Any bytes as an .xlsx and as an .ods: the readers never crash or hang, and refuse what they
// cannot read with a QnError. Their promise for what they take: the items written out as .xlsx
// read back as the same cells, row for row (the header first, the level as its number, an empty
// explanation as no cell).
#include "bankformat.h"
#include "fuzzsupport.h"
#include "qnerror.h"

namespace {

QStringList Cells(const QuestionRow &row)
{
    QStringList cells = {QString::number(row.level), row.QQ, row.A1, row.A2, row.A3, row.A4, row.A5};
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

void CheckWrittenBack(const BankRead &read)
{
    if (read.items.isEmpty())
        return;
    QVector<QuestionRow> rows;
    for (const BankItem &item : read.items)
        rows.append(item.row);
    QVector<SheetRow> back;
    try {
        back = ReadXlsxRows(WriteXlsxBank(rows, QStringLiteral("Вопросы")));
    } catch (const QnError &) {
        Expect(false, "a bank that was read cannot be written as .xlsx and read back");
    }
    Expect(back.size() == rows.size() + 1, "the written .xlsx reads back with other rows");
    for (int i = 0; i < rows.size(); ++i)
        Expect(back[i + 1].cells == Cells(rows[i]), "a row of the written .xlsx reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    for (BankRead (*reader)(const QByteArray &) : {&ReadXlsxBank, &ReadOdsBank}) {
        BankRead read;
        try {
            read = reader(bytes);
        } catch (const QnError &) {
            continue;
        }
        CheckWrittenBack(read);
    }
    return 0;
}
