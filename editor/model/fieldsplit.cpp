/*
 * Cuts one field off a record line at the first bar and upper-cases its first character in CP1251.
 */
#include "fieldsplit.h"

#include "cp1251.h"

QString SplitOffField(QString &workLine)
{
    QString field;
    const int bar = workLine.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        field = workLine.left(bar);
        workLine = workLine.mid(bar + 1);
    } else {
        field = workLine.left(1);
    }
    if (!field.isEmpty())
        field[0] = UpperCp1251Char(field[0]);
    return field;
}
