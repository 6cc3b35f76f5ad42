/*
 * Writes fields and lines in the spreadsheet layout and undoes the guard on reading. CsvLine
 * passes each field to CsvField, which adds the guarding apostrophe before it decides on quotes,
 * so the apostrophe ends up inside them.
 */
#include "csvtext.h"

namespace {

bool StartsLikeFormula(const QString &text)
{
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
}

// An apostrophe that a reader would take for the guard: before a formula sign or another one.
bool StartsWithGuardLike(const QString &text)
{
    return text.size() >= 2 && text.front() == QLatin1Char('\'')
        && (StartsLikeFormula(text.mid(1, 1)) || text.at(1) == QLatin1Char('\''));
}

} // namespace

QString CsvField(const QString &raw)
{
    const bool guard = StartsLikeFormula(raw) || StartsWithGuardLike(raw);
    // Example: "=1" becomes "'=1"; "'=1" becomes "''=1", and CsvUnguard gives back "'=1".
    const QString text = guard ? QLatin1Char('\'') + raw : raw;
    const bool quote = text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"'))
        || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
        || text != text.trimmed();
    if (!quote)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString CsvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << CsvField(field);
    return quoted.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QString CsvUnguard(const QString &field)
{
    // Takes off one apostrophe only; a field like "'x" that got no guard keeps its apostrophe.
    return StartsWithGuardLike(field) ? field.mid(1) : field;
}
