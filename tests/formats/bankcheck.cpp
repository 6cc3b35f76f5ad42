/*
 * Turns what a bank reader returned into short texts and compares them with the texts a test table
 * expects, returning an empty string on a match and a "got / expected" report otherwise.
 * MismatchOfRead compares the items first and reaches MismatchOfFindings only when they match.
 * MismatchOfRefusal runs a reader that should throw a QnError. RowsFromTexts builds input rows
 * from a bar-separated layout, so writer tests can state their rows as briefly as the expected
 * items.
 */
#include "bankcheck.h"

#include "qnerror.h"

QStringList DescribeItems(const BankRead &read)
{
    QStringList out;
    for (const BankItem &item : read.items) {
        const QuestionRow &r = item.row;
        // An item the bank gave no level for prints "-" in place of the number, so "-:1
        // Q|a|b|c|d|" cannot be mistaken for a level-0 item.
        const QString level = item.hasLevel ? QString::number(r.level) : QStringLiteral("-");
        out << QStringLiteral("%1:%2 %3").arg(level).arg(item.line).arg(
            QStringList{r.QQ, r.A1, r.A2, r.A3, r.A4, r.A5}.join(QLatin1Char('|')));
    }
    return out;
}

static QString DescribeFinding(const BankFinding &f)
{
    // Any kind other than Skipped or Changed prints as 'N'.
    const char kind = f.kind == BankFinding::Skipped ? 'S' : f.kind == BankFinding::Changed ? 'C' : 'N';
    return QStringLiteral("%1%2:%3").arg(QLatin1Char(kind)).arg(f.line).arg(f.text);
}

QString MismatchOfFindings(const BankRead &read, const QStringList &patterns)
{
    QStringList got;
    for (const BankFinding &f : read.findings)
        got << DescribeFinding(f);
    // Different counts fail at once. The loop then runs only while every earlier finding matched,
    // so order counts.
    bool same = got.size() == patterns.size();
    for (int i = 0; same && i < got.size(); ++i) {
        const QString &p = patterns.at(i);
        // Split at the first colon: "S15:«E»" gives head "S15" and fragment "«E»". A pattern
        // without a colon has an empty fragment, which every text contains, so only the kind and
        // line are checked.
        const int colon = p.indexOf(QLatin1Char(':'));
        const QString head = colon < 0 ? p : p.left(colon);
        const QString fragment = colon < 0 ? QString() : p.mid(colon + 1);
        // Adding ':' to the head keeps "S1" from matching a finding "S15:…".
        same = got.at(i).startsWith(head + QLatin1Char(':')) && got.at(i).contains(fragment);
    }
    if (same)
        return QString();
    return QStringLiteral("findings\n  got:      %1\n  expected: %2")
        .arg(got.join(QStringLiteral(" / ")), patterns.join(QStringLiteral(" / ")));
}

QString MismatchOfRead(const BankRead &read, const QStringList &items, const QStringList &findings)
{
    const QStringList got = DescribeItems(read);
    if (got != items)
        return QStringLiteral("items\n  got:      %1\n  expected: %2")
            .arg(got.join(QStringLiteral(" / ")), items.join(QStringLiteral(" / ")));
    return MismatchOfFindings(read, findings);
}

QString MismatchOfRefusal(BankRead (*reader)(const QByteArray &), const QByteArray &bytes,
                          const QString &fragment)
{
    // A read that returns is itself a mismatch. Only QnError is caught, so any other exception
    // leaves the test.
    try {
        const BankRead read = reader(bytes);
        return QStringLiteral("read, not refused: %1 items, %2 findings")
            .arg(QString::number(read.items.size()), QString::number(read.findings.size()));
    } catch (const QnError &e) {
        if (e.message().contains(fragment))
            return QString();
        return QStringLiteral("refused with «%1», not with «%2»").arg(e.message(), fragment);
    }
}

QVector<QuestionRow> RowsFromTexts(const QStringList &texts)
{
    QVector<QuestionRow> rows;
    for (const QString &text : texts) {
        const QStringList f = text.split(QLatin1Char('|'));
        // Q_ASSERT is checked only in debug builds. toInt gives 0 for a level that is not a
        // number, and "-9" gives -9.
        Q_ASSERT(f.size() == 7);
        rows.append({f[0].toInt(), f[1], f[2], f[3], f[4], f[5], f[6]});
    }
    return rows;
}
