// OpenDocument spreadsheets (.ods) as LibreOffice saves them: the first table of content.xml.
// Every cell carries its shown text as paragraphs, so dates and numbers read as the teacher saw
// them; the stored value serves only a cell that has no text.

#include "bankformat.h"
#include "sheetzip.h"

#include "qnerror.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

const QString Kind = QStringLiteral(".ods");
const QString Content = QStringLiteral("content.xml");
const QString OfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString TableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");

// A repeat count as the file gives it: at least 1, and bounded, so that adding them up cannot
// overflow (a sheet has at most a few million rows and columns anyway).
qint64 Repeat(const SheetXml &xml, QStringView name)
{
    bool ok = false;
    const qint64 n = xml.attribute(TableNs, name).toLongLong(&ok);
    return ok ? qBound<qint64>(1, n, qint64(1) << 32) : 1;
}

// Appends the text of the paragraph (<text:p> or <text:h>) the reader stands on, read to its end:
// its characters and those of its spans and links, <text:s text:c="n"/> as n blanks, tabs and
// line breaks; notes are not part of the shown text.
void AppendParagraph(SheetXml &xml, QString &out)
{
    for (int depth = 0;;) {
        switch (xml.next()) {
        case QXmlStreamReader::Characters:
            out += xml.reader().text();
            break;
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"s") {
                bool ok = false;
                const qint64 n = xml.attribute(u"c").toLongLong(&ok);
                // Past the cell limit the count does not matter: the cell is refused.
                const qint64 room = qint64(BankMaxCellChars) + 1 - out.size();
                out += QString(int(qBound<qint64>(0, ok ? n : 1, qMax<qint64>(room, 0))), QLatin1Char(' '));
                xml.skip();
            } else if (xml.name() == u"tab") {
                out += QLatin1Char('\t');
                xml.skip();
            } else if (xml.name() == u"line-break") {
                out += QLatin1Char('\n');
                xml.skip();
            } else if (xml.name() == u"note" || xml.name() == u"annotation") {
                xml.skip();
            } else {
                ++depth; // a span, a link, a field: its text is shown
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0)
                return;
            break;
        case QXmlStreamReader::EndDocument:
            return;
        default:
            break;
        }
    }
}

// The stored value of a cell without shown text, written as a Russian setting shows it.
QString StoredValue(const SheetXml &xml)
{
    const auto office = [&](QStringView name) { return xml.attribute(OfficeNs, name); };
    const QString type = office(u"value-type");
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double value = office(u"value").toDouble(&ok);
        return ok ? GeneralNumberText(value) : office(u"value");
    }
    if (type == u"date") {
        const QString text = office(u"date-value");
        const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
        if (!at.isValid())
            return text;
        return at.toString(text.contains(QLatin1Char('T')) ? QStringLiteral("dd.MM.yyyy hh:mm:ss")
                                                           : QStringLiteral("dd.MM.yyyy"));
    }
    if (type == u"time") {
        const QString text = office(u"time-value");
        static const QRegularExpression duration(QStringLiteral("^PT(\\d+)H(\\d+)M(\\d+)"));
        const QRegularExpressionMatch m = duration.match(text);
        return m.hasMatch() ? QStringLiteral("%1:%2:%3").arg(m.captured(1), m.captured(2), m.captured(3))
                            : text;
    }
    if (type == u"boolean")
        return office(u"boolean-value") == u"true" ? QStringLiteral("ИСТИНА")
                                                                      : QStringLiteral("ЛОЖЬ");
    return office(u"string-value");
}

// The shown text of the cell the reader stands on, read to its end: its paragraphs, one line each.
QString CellText(SheetXml &xml, SheetRows &rows, qint64 column, qint64 row)
{
    const QString stored = StoredValue(xml);
    QString text;
    bool shown = false;
    while (xml.nextChild()) {
        if (xml.name() == u"p" || xml.name() == u"h") {
            if (shown)
                text += QLatin1Char('\n');
            shown = true;
            AppendParagraph(xml, text);
            rows.checkCell(column, text);
        } else {
            xml.skip(); // a comment, a picture
        }
    }
    if (shown || stored.isEmpty())
        return text;
    rows.noteCell(BankFinding::Changed, column, row,
                  QStringLiteral("В ячейке %1 нет показанного текста: взято её значение «%2».")
                      .arg(SheetRows::cellName(column, row), stored));
    return stored;
}

// The cells of the row the reader stands on, read to its end.
void ReadRow(SheetXml &xml, SheetRows &rows, qint64 row)
{
    qint64 column = 1;
    while (xml.nextChild()) {
        if (xml.name() != u"table-cell" && xml.name() != u"covered-table-cell") {
            xml.skip();
            continue;
        }
        const qint64 repeat = Repeat(xml, u"number-columns-repeated");
        rows.addCell(column, CellText(xml, rows, column, row), repeat);
        column += repeat;
    }
}

SheetRead ReadOdsSheet(const QByteArray &bytes)
{
    const SheetZip zip(bytes, Kind);
    const QByteArray mimetype = zip.read(QStringLiteral("mimetype")).trimmed();
    if (mimetype != "application/vnd.oasis.opendocument.spreadsheet")
        throw QnError(QStringLiteral("Файл не таблица .ods: это документ OpenDocument другого вида (%1).")
                          .arg(QString::fromUtf8(mimetype.left(100))));
    SheetRows rows(Content);
    SheetXml xml(zip.read(Content), Content);
    if (!xml.nextElement(u"table"))
        return rows.take();
    // Rows stand in the table itself or in groups of rows (header rows, grouped rows) within it.
    qint64 row = 1;
    for (int depth = 0;;) {
        const QXmlStreamReader::TokenType token = xml.next();
        if (token == QXmlStreamReader::EndDocument || (token == QXmlStreamReader::EndElement && depth-- == 0))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"table-row") {
            // LibreOffice ends a sheet with one empty row repeated a million times: that costs
            // nothing, as an empty row is not expanded.
            const qint64 repeat = Repeat(xml, u"number-rows-repeated");
            rows.beginRow(row);
            ReadRow(xml, rows, row);
            rows.endRow(repeat);
            row += repeat;
        } else if (xml.name() == u"table-header-rows" || xml.name() == u"table-row-group"
                   || xml.name() == u"table-rows") {
            ++depth;
        } else {
            xml.skip();
        }
    }
    return rows.take();
}

} // namespace

QVector<SheetRow> ReadOdsRows(const QByteArray &bytes)
{
    return ReadOdsSheet(bytes).rows;
}

BankRead ReadOdsBank(const QByteArray &bytes)
{
    return BankFromSheet(ReadOdsSheet(bytes));
}
