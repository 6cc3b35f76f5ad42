// The Moodle XML reader on any bytes: what it takes fits the table, the pages it makes hold
// pictures under safe names, and those questions written out as Moodle XML with their pictures
// and read again are the same rows and pages, each with its level, nothing passed over or changed.
#include "fuzzbank.h"
#include "fuzzsupport.h"

#include <algorithm>

namespace {

bool SafeName(const QString &name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && IsBankPictureName(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    BankRead read;
    if (!ReadOrRefuse(ReadMoodleBank, QByteArray(reinterpret_cast<const char *>(data), int(size)), &read))
        return 0;
    ExpectTakeable(read);
    for (const BankItem &item : read.items) {
        Expect(item.row.A5.isEmpty(), "a question came with an explanation of its own");
        for (const BankFile &picture : item.page.pictures)
            Expect(SafeName(picture.name) && !picture.bytes.isEmpty(), "a picture unsafe to write");
    }
    // Items without a level are written under level 0, and read back with it; the writer puts
    // the levels in order, keeping the file's order within a level.
    QVector<BankItem> items = read.items;
    std::stable_sort(items.begin(), items.end(),
                     [](const BankItem &a, const BankItem &b) { return a.row.level < b.row.level; });
    QVector<QuestionRow> rows;
    QVector<QVector<BankFile>> pictures;
    for (const BankItem &item : items) {
        rows << item.row;
        pictures << item.page.pictures;
    }
    BankRead again;
    Expect(ReadOrRefuse(ReadMoodleBank, WriteMoodleBank(rows, QStringLiteral("База/1"), pictures), &again),
           "a written bank is refused");
    Expect(RowsOf(again) == rows, "questions written out as Moodle XML read otherwise");
    Expect(again.findings.isEmpty(), "a written bank reads with findings");
    for (int i = 0; i < again.items.size() && i < pictures.size(); ++i) {
        Expect(again.items.at(i).hasLevel, "a written question has no level");
        Expect(again.items.at(i).page.pictures == pictures.at(i), "pictures written out read otherwise");
    }
    return 0;
}
