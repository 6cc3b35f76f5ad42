// The game's reader of question files on any bytes: the lines, the records of every level and
// their fields. Then the rows the editor finds go through the writer, and the game must find each
// accepted record, whole, under its level.
#include "fuzzsupport.h"
#include "qnerror.h"

namespace {

QString Joined(const QuestionRow &row)
{
    return QStringList {row.QQ, row.A1, row.A2, row.A3, row.A4, row.A5}.join(QLatin1Char('|'));
}

void ReadLikeTheGame(const QByteArray &bytes)
{
    const GameQuestionFile questions(bytes);
    for (int level = 0; level <= 15; ++level) {
        for (int i = 0; i < questions.recordCount(level); ++i) {
            QString rest = questions.record(level, i);
            for (int field = 0; field < 6; ++field)
                NextField(rest);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    ReadLikeTheGame(bytes);

    const QVector<QuestionRow> rows = RowsForTheWriter(bytes);
    QByteArray written;
    try {
        written = QuestionFileBytes(rows);
    } catch (const QnError &) {
        return 0;
    }
    const GameQuestionFile questions(written);
    for (int level = 0; level <= 15; ++level) {
        QStringList expected;
        for (const QuestionRow &row : rows) {
            if (row.level == level)
                expected << Joined(Stored(row));
        }
        QStringList found;
        for (int i = 0; i < questions.recordCount(level); ++i)
            found << questions.record(level, i);
        Expect(found == expected, "the game finds other records under a level than were written");
        for (const QString &record : found) {
            QString rest = record;
            QStringList fields;
            for (int field = 0; field < 6; ++field)
                fields << NextField(rest);
            Expect(fields.join(QLatin1Char('|')) == record, "the game splits a record into other fields");
        }
    }
    return 0;
}
