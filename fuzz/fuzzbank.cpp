/*
 * Holds the checks the bank-reader fuzz targets share: each item a reader takes must fit the
 * question table, and a reader either returns what it read or refuses with a QnError that carries
 * a message. Any failed check ends the run through Expect.
 */
#include "fuzzbank.h"

#include "cp1251.h"
#include "fuzzsupport.h"
#include "qnerror.h"

namespace {

// True only for CP1251 text without the characters that would break a question file's line or
// field apart; an empty string passes, so the non-empty checks live in ExpectTakeable.
bool Fits(const QString &text)
{
    return IsCp1251(text) && !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('|'));
}

} // namespace

void ExpectTakeable(const BankRead &read)
{
    for (const BankItem &item : read.items) {
        const QuestionRow &r = item.row;
        Expect(item.line >= 1, "an item without its line");
        Expect(!r.QQ.trimmed().isEmpty() && !r.A1.trimmed().isEmpty() && !r.A2.trimmed().isEmpty()
                   && !r.A3.trimmed().isEmpty() && !r.A4.trimmed().isEmpty(),
               "an item without a question or one of its four answers was taken");
        for (const QString *text : {&r.QQ, &r.A1, &r.A2, &r.A3, &r.A4, &r.A5})
            Expect(Fits(*text), "a text the question file cannot hold was taken");
        // Two character places: -9 is the lowest level written with its sign, 99 the highest
        // without one.
        Expect(r.level >= -9 && r.level <= 99, "a level the table cannot hold was taken");
    }
    for (const BankFinding &f : read.findings)
        Expect(f.line >= 0 && !f.text.isEmpty(), "a finding without its text");
}

QVector<QuestionRow> RowsOf(const BankRead &read)
{
    QVector<QuestionRow> rows;
    for (const BankItem &item : read.items)
        rows << item.row;
    return rows;
}

bool ReadOrRefuse(BankRead (*reader)(const QByteArray &), const QByteArray &bytes, BankRead *read)
{
    try {
        *read = reader(bytes);
        return true;
    } catch (const QnError &e) {
        Expect(!e.message().isEmpty(), "a refusal without a message");
        return false;
    }
}
