// The editor's reader of question files on any bytes; then what it read goes through the writer,
// and whatever the writer accepts must read back the same.
#include "cp1251.h"
#include "fuzzsupport.h"
#include "qnerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QVector<QuestionRow> rows = RowsForTheWriter(bytes);
    QByteArray written;
    try {
        written = QuestionFileBytes(rows);
    } catch (const QnError &) {
        return 0; // refused with a message: nothing stored
    }
    QVector<QuestionRow> back;
    try {
        ReadQuestionRows(SplitFileLines(written), back);
    } catch (const QnError &) {
        Expect(false, "the editor cannot read what the writer wrote");
    }
    Expect(back.size() == rows.size(), "the editor reads another number of rows back");
    for (int i = 0; i < rows.size(); ++i) {
        QuestionRow expected = Stored(rows.at(i));
        // The editor reads the first letters of the question and the answers in capitals.
        for (QString *field : {&expected.QQ, &expected.A1, &expected.A2, &expected.A3, &expected.A4}) {
            if (!field->isEmpty())
                (*field)[0] = UpperCp1251Char(field->at(0));
        }
        Expect(back.at(i) == expected, "a row reads back altered in the editor");
    }
    return 0;
}
