// Office Open XML workbooks (.xlsx) as Excel and LibreOffice save them: the first sheet in, a
// bank out.

#include "bankformat.h"
#include "sheetzip.h"

#include "qnerror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>

namespace {

const QString Kind = QStringLiteral(".xlsx");

// ---- Relationships: how one part names the others ----

struct Relationship
{
    QString type;   // the last part of the type's URI: "worksheet", "sharedStrings"...
    QString target; // the part's name in the zip
};

// The part a target names, seen from the part `from`: relative to its folder, or from the root.
QString ResolveTarget(const QString &from, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const int slash = from.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(from.left(slash + 1) + target);
}

// The relationships of `part` by their Id; none when the package has no relationship part for it.
QHash<QString, Relationship> ReadRelationships(const SheetZip &zip, const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    const QString relsPart =
        part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
    QHash<QString, Relationship> found;
    if (!zip.contains(relsPart))
        return found;
    SheetXml xml(zip.read(relsPart), relsPart);
    while (xml.nextElement(u"Relationship")) {
        if (xml.attribute(u"TargetMode") != QLatin1String("External")) {
            const QString type = xml.attribute(u"Type");
            found.insert(xml.attribute(u"Id"),
                         {type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                          ResolveTarget(part, xml.attribute(u"Target"))});
        }
        xml.skip();
    }
    return found;
}

QString FirstOfType(const QHash<QString, Relationship> &relationships, const QString &type)
{
    for (const Relationship &r : relationships) {
        if (r.type == type)
            return r.target;
    }
    return {};
}

// ---- The workbook: where its first sheet and its tables are ----

struct Workbook
{
    QString sheet;
    QString sharedStrings; // empty when the book has none
    QString styles;
    bool date1904 = false;
};

Workbook FindWorkbook(const SheetZip &zip)
{
    QString bookPart = FirstOfType(ReadRelationships(zip, QString()), QStringLiteral("officeDocument"));
    if (bookPart.isEmpty())
        bookPart = QStringLiteral("xl/workbook.xml");
    Workbook book;
    QString sheetId;
    // The first <sheet> in the book's order is the first tab, whatever its part is called.
    SheetXml xml(zip.read(bookPart), bookPart);
    while (xml.reader().tokenType() != QXmlStreamReader::EndDocument) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"workbookPr") {
            const QString v = xml.attribute(u"date1904");
            book.date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (xml.name() == u"sheet") {
            // r:id, in whichever namespace the relationships of this dialect use
            for (const QXmlStreamAttribute &a : xml.reader().attributes()) {
                if (a.name() == u"id" && !a.namespaceUri().isEmpty())
                    sheetId = a.value().toString();
            }
            break;
        }
    }
    if (sheetId.isEmpty())
        throw QnError(QStringLiteral("В книге %1 нет ни одного листа (часть «%2»).").arg(Kind, bookPart));
    const QHash<QString, Relationship> links = ReadRelationships(zip, bookPart);
    book.sheet = links.value(sheetId).target;
    if (book.sheet.isEmpty())
        throw QnError(QStringLiteral("Книга %1 повреждена: первый лист (%2) не найден среди её частей.")
                          .arg(Kind, sheetId));
    book.sharedStrings = FirstOfType(links, QStringLiteral("sharedStrings"));
    book.styles = FirstOfType(links, QStringLiteral("styles"));
    return book;
}

// ---- Strings ----

int HexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Excel writes a character that XML cannot carry as "_xHHHH_" (and an underscore that would look
// like one as "_x005F_"). Only what XML could not carry itself is decoded into a control character
// other than tab and line breaks; those stay as written, so no NUL ever enters a text.
QString DecodeEscapes(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_')) {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int d = HexDigit(text.at(i + k));
                hex = d >= 0;
                code = code * 16 + d;
            }
            if (hex && (code >= 0x20 || code == '\t' || code == '\n' || code == '\r')) {
                out += QChar(ushort(code));
                i += 6;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

// A text as Excel must find it in the file: a "_xHHHH_" that the text itself holds gets its
// underscore escaped, or a reader would take it for an escaped character. (libxlsxwriter escapes
// only the control characters it writes that way itself.)
QString EscapeForXlsx(const QString &text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size() + 6);
    for (int i = 0; i < text.size(); ++i) {
        bool looksEscaped = text.at(i) == QLatin1Char('_') && i + 6 < text.size()
            && text.at(i + 1) == QLatin1Char('x') && text.at(i + 6) == QLatin1Char('_');
        for (int k = 2; k < 6 && looksEscaped; ++k)
            looksEscaped = HexDigit(text.at(i + k)) >= 0;
        out += looksEscaped ? QStringLiteral("_x005F_") : QString(text.at(i));
    }
    return out;
}

// The text of a string item (<si> of the shared strings, <is> of a cell): its <t>, or the <t> of
// each rich text run <r>; the phonetic hints <rPh> are not part of the shown text.
QString StringItemText(SheetXml &xml)
{
    QString text;
    while (xml.nextChild()) {
        if (xml.name() == u"t") {
            text += xml.text();
        } else if (xml.name() == u"r") {
            while (xml.nextChild()) {
                if (xml.name() == u"t")
                    text += xml.text();
                else
                    xml.skip();
            }
        } else {
            xml.skip();
        }
    }
    return DecodeEscapes(text);
}

// As many shared texts as the rows and columns read can show.
constexpr qsizetype MaxSharedStrings = qsizetype(BankMaxRows) * SheetMaxColumns;

QStringList ReadSharedStrings(const SheetZip &zip, const QString &part)
{
    QStringList strings;
    if (part.isEmpty())
        return strings;
    SheetXml xml(zip.read(part), part);
    while (xml.nextElement(u"si")) {
        // More texts than the cells that are read could ever show: a part of millions of
        // empty "<si/>" would otherwise fill the memory with them.
        if (strings.size() == MaxSharedStrings)
            xml.fail(QStringLiteral("в книге больше %1 строк текста; такая книга не читается.")
                         .arg(MaxSharedStrings));
        strings.append(StringItemText(xml));
    }
    return strings;
}

// ---- Dates: numbers whose cell format shows them as a date or a time ----

// The formats Excel has without writing them out; 14 is the short date of the reader's settings,
// in a Russian setting day.month.year.
QString BuiltInDateFormat(int id)
{
    switch (id) {
    case 14: return QStringLiteral("dd.mm.yyyy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("dd.mm.yyyy h:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss");
    default: return {};
    }
}

// One piece of a number format: a run of one date letter (y, m, d, h, s) or a literal text.
struct FormatPiece
{
    QChar letter; // null for a literal
    int count = 0;
    QString literal;
};

// The first section of a number format cut into pieces: quoted texts, "\x", "_x" and "*x" as
// literals or blanks, [$-419] and [Red] dropped, [h] as h, "/" as the date separator.
QVector<FormatPiece> FormatPieces(const QString &code)
{
    QVector<FormatPiece> pieces;
    const auto literal = [&](const QString &text) {
        if (!pieces.isEmpty() && pieces.last().letter.isNull())
            pieces.last().literal += text;
        else
            pieces.append({QChar(), 0, text});
    };
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char(';')) {
            break;
        } else if (c == QLatin1Char('"')) {
            const int end = code.indexOf(QLatin1Char('"'), i + 1);
            literal(code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1));
            i = end < 0 ? code.size() : end;
        } else if ((c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
                   && i + 1 < code.size()) {
            if (c == QLatin1Char('\\'))
                literal(code.at(i + 1));
            else if (c == QLatin1Char('_'))
                literal(QStringLiteral(" "));
            ++i;
        } else if (c == QLatin1Char('[')) {
            const int end = code.indexOf(QLatin1Char(']'), i + 1);
            const QString inner = code.mid(i + 1, (end < 0 ? code.size() : end) - i - 1).toLower();
            if (!inner.isEmpty() && inner.count(inner.at(0)) == inner.size()
                && QStringLiteral("hms").contains(inner.at(0)))
                pieces.append({inner.at(0), int(inner.size()), {}});
            i = end < 0 ? code.size() : end;
        } else if (c == QLatin1Char('/')) {
            literal(QStringLiteral(".")); // the date separator of the setting, in Russian a point
        } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            pieces.append({QLatin1Char('a'), 5, {}});
            i += 4;
        } else if (QStringLiteral("ymdhs").contains(lower)) {
            int n = 1;
            while (i + n < code.size() && code.at(i + n).toLower() == lower)
                ++n;
            pieces.append({lower, n, {}});
            i += n - 1;
        } else {
            literal(c);
        }
    }
    return pieces;
}

bool IsDateFormat(const QString &code)
{
    for (const FormatPiece &p : FormatPieces(code)) {
        if (!p.letter.isNull())
            return true;
    }
    return false;
}

// A serial day number (days since the book's epoch, the day's fraction as the time) as `code`
// shows it.
QString DateText(double serial, const QString &code, bool date1904)
{
    if (!(serial >= 0 && serial < 2958466)) // beyond 31.12.9999 the cell shows no date
        return GeneralNumberText(serial);
    qint64 days = qint64(std::floor(serial));
    qint64 seconds = qRound64((serial - double(days)) * 86400);
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    // The 1900 system counts a 29 February 1900 that never was.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : days < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    const QDate date = epoch.addDays(days);
    const QTime time = QTime(0, 0).addSecs(int(seconds));
    const QVector<FormatPiece> pieces = FormatPieces(code);
    bool twelveHours = false;
    for (const FormatPiece &p : pieces)
        twelveHours = twelveHours || p.letter == QLatin1Char('a');
    const QLocale russian(QLocale::Russian);
    const auto padded = [](int value, int count) {
        return QString::number(value).rightJustified(qMin(count, 2), QLatin1Char('0'));
    };
    // "m" is minutes right after an hour or right before seconds, else the month.
    const auto minutes = [&](int i) {
        for (int k = i - 1; k >= 0; --k) {
            if (!pieces[k].letter.isNull())
                return pieces[k].letter == QLatin1Char('h');
        }
        for (int k = i + 1; k < pieces.size(); ++k) {
            if (!pieces[k].letter.isNull())
                return pieces[k].letter == QLatin1Char('s');
        }
        return false;
    };
    QString out;
    for (int i = 0; i < pieces.size(); ++i) {
        const FormatPiece &p = pieces[i];
        switch (p.letter.unicode()) {
        case 0:
            out += p.literal;
            break;
        case 'y':
            out += p.count <= 2 ? padded(date.year() % 100, 2) : QString::number(date.year());
            break;
        case 'm':
            if (p.count <= 2 && minutes(i))
                out += padded(time.minute(), p.count);
            else if (p.count <= 2)
                out += padded(date.month(), p.count);
            else if (p.count == 3)
                out += russian.monthName(date.month(), QLocale::ShortFormat);
            else
                out += russian.monthName(date.month(), QLocale::LongFormat).left(p.count == 5 ? 1 : -1);
            break;
        case 'd':
            if (p.count <= 2)
                out += padded(date.day(), p.count);
            else
                out += russian.dayName(date.dayOfWeek(), p.count == 3 ? QLocale::ShortFormat
                                                                      : QLocale::LongFormat);
            break;
        case 'h':
            out += padded(twelveHours ? (time.hour() + 11) % 12 + 1 : time.hour(), p.count);
            break;
        case 's':
            out += padded(time.second(), p.count);
            break;
        case 'a':
            out += time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            break;
        }
    }
    return out;
}

// For each cell format of the book (a cell's s="" indexes them), the date format it shows
// numbers in, or an empty text when it shows no date.
QStringList ReadDateFormats(const SheetZip &zip, const QString &part)
{
    QStringList formats;
    if (part.isEmpty() || !zip.contains(part))
        return formats;
    QHash<int, QString> codes;
    QVector<int> ids;
    SheetXml xml(zip.read(part), part);
    while (xml.reader().tokenType() != QXmlStreamReader::EndDocument) {
        if (xml.next() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            codes.insert(xml.attribute(u"numFmtId").toInt(), xml.attribute(u"formatCode"));
        } else if (xml.name() == u"cellXfs") {
            while (xml.nextChild()) {
                ids.append(xml.name() == u"xf" ? xml.attribute(u"numFmtId").toInt() : 0);
                xml.skip();
            }
        }
    }
    for (int id : ids) {
        const QString code = codes.contains(id) ? codes.value(id) : BuiltInDateFormat(id);
        formats.append(IsDateFormat(code) ? code : QString());
    }
    return formats;
}

// ---- The sheet ----

// The column of a cell reference ("C7" is 3), 0 when it has none.
qint64 ColumnOf(QStringView reference)
{
    qint64 column = 0;
    for (const QChar c : reference) {
        const ushort u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        column = qMin<qint64>(column * 26 + (u - 'A' + 1), qint64(1) << 40);
    }
    return column;
}

struct BookTables
{
    QStringList sharedStrings;
    QStringList dateFormats;
    bool date1904 = false;
};

// The shown text of the cell <c> the reader stands on, read to its end.
QString CellText(SheetXml &xml, const BookTables &tables, SheetRows &rows, qint64 column, qint64 row)
{
    const QString type = xml.attribute(u"t");
    const int style = xml.attribute(u"s").toInt();
    QString value;
    QString inlineText;
    while (xml.nextChild()) {
        if (xml.name() == u"v")
            value = xml.text();
        else if (xml.name() == u"is")
            inlineText = StringItemText(xml);
        else
            xml.skip(); // <f>: the formula; its cached result is in <v>
    }
    if (type == u"inlineStr")
        return inlineText;
    if (type == u"s") {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= tables.sharedStrings.size())
            xml.fail(QStringLiteral("ячейка %1 ссылается на строку %2, которой нет в книге.")
                         .arg(SheetRows::cellName(column, row), value));
        return tables.sharedStrings.at(index);
    }
    if (type == u"str" || type == u"e")
        return DecodeEscapes(value);
    if (type == u"b")
        return value.trimmed() == QLatin1String("1") ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return value;
    const QString dateFormat = tables.dateFormats.value(style);
    if (dateFormat.isEmpty())
        return GeneralNumberText(number);
    const QString shown = DateText(number, dateFormat, tables.date1904);
    rows.noteCell(BankFinding::Changed, column, row,
                  QStringLiteral("В ячейке %1 дата или время: в файле хранится только число %2, "
                                 "взято «%3», как его показывает формат ячейки «%4».")
                      .arg(SheetRows::cellName(column, row), GeneralNumberText(number), shown, dateFormat));
    return shown;
}

SheetRead ReadSheet(const SheetZip &zip, const QString &part, const BookTables &tables)
{
    SheetRows rows(part);
    SheetXml xml(zip.read(part), part);
    if (!xml.nextElement(u"sheetData"))
        return rows.take();
    qint64 rowNumber = 0;
    while (xml.nextChild()) {
        if (xml.name() != u"row") {
            xml.skip();
            continue;
        }
        bool ok = false;
        const qint64 r = xml.attribute(u"r").toLongLong(&ok);
        rowNumber = ok && r > 0 ? r : rowNumber + 1;
        rows.beginRow(rowNumber);
        qint64 column = 0;
        while (xml.nextChild()) {
            if (xml.name() != u"c") {
                xml.skip();
                continue;
            }
            const qint64 c = ColumnOf(xml.attribute(u"r"));
            column = c > 0 ? c : column + 1;
            rows.addCell(column, CellText(xml, tables, rows, column, rowNumber));
        }
        rows.endRow();
    }
    return rows.take();
}

SheetRead ReadXlsxSheet(const QByteArray &bytes)
{
    const SheetZip zip(bytes, Kind);
    const Workbook book = FindWorkbook(zip);
    BookTables tables;
    tables.sharedStrings = ReadSharedStrings(zip, book.sharedStrings);
    tables.dateFormats = ReadDateFormats(zip, book.styles);
    tables.date1904 = book.date1904;
    return ReadSheet(zip, book.sheet, tables);
}

// ---- Writing ----

// A sheet name Excel takes: at most 31 characters, none of []:*?/\, no apostrophe at either end.
QString SheetName(const QString &baseName)
{
    QString name = baseName;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.replace(c, QLatin1Char('_'));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    if (name.size() > 31)
        name.truncate(name.at(30).isHighSurrogate() ? 30 : 31);
    while (name.endsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Вопросы") : name;
}

QStringList Texts(const QuestionRow &row)
{
    return {row.QQ, row.A1, row.A2, row.A3, row.A4, row.A5};
}

// Closes (and so frees) the workbook however the writing ends.
struct BookCloser
{
    lxw_workbook *book;
    lxw_error close()
    {
        lxw_workbook *b = book;
        book = nullptr;
        return b ? workbook_close(b) : LXW_NO_ERROR;
    }
    ~BookCloser() { close(); }
};

[[noreturn]] void WriteFailed(const QString &what, lxw_error error)
{
    throw QnError(QStringLiteral("Не удалось составить файл .xlsx: %1 (%2).")
                      .arg(what, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

QVector<SheetRow> ReadXlsxRows(const QByteArray &bytes)
{
    return ReadXlsxSheet(bytes).rows;
}

BankRead ReadXlsxBank(const QByteArray &bytes)
{
    return BankFromSheet(ReadXlsxSheet(bytes));
}

QByteArray WriteXlsxTable(const QString &sheetName, const QStringList &header,
                          const QVector<QVariantList> &rows)
{
    // libxlsxwriter writes only to a file: one in a private folder, removed with it.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw QnError(QStringLiteral("Не удалось составить файл .xlsx: нет временной папки (%1).")
                          .arg(folder.errorString()));
    const QString path = folder.filePath(QStringLiteral("table.xlsx"));
    QByteArray tmpdir = QFile::encodeName(folder.path());
    lxw_workbook_options options = {};
    options.tmpdir = tmpdir.data();
    BookCloser book {workbook_new_opt(QFile::encodeName(path).constData(), &options)};
    if (!book.book)
        throw QnError(QStringLiteral("Не удалось составить файл .xlsx: библиотека не создала книгу."));
    lxw_worksheet *sheet = workbook_add_worksheet(book.book, SheetName(sheetName).toUtf8().constData());
    if (!sheet)
        throw QnError(QStringLiteral("Не удалось составить файл .xlsx: библиотека не создала лист."));
    lxw_format *bold = workbook_add_format(book.book);
    format_set_bold(bold);

    QVector<int> widths(header.size());
    const auto cell = [&](lxw_row_t r, int column, const QVariant &value, lxw_format *format) {
        if (column >= widths.size())
            widths.resize(column + 1);
        lxw_error e = LXW_NO_ERROR;
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double) {
            widths[column] = qMax(widths[column], 6);
            e = worksheet_write_number(sheet, r, lxw_col_t(column), value.toDouble(), format);
        } else {
            const QString text = value.toString();
            widths[column] = qMax(widths[column], int(text.size()));
            if (text.isEmpty())
                return;
            e = worksheet_write_string(sheet, r, lxw_col_t(column), EscapeForXlsx(text).toUtf8().constData(), format);
        }
        if (e != LXW_NO_ERROR)
            WriteFailed(QStringLiteral("ячейка %1 не записана").arg(SheetRows::cellName(column + 1, r + 1)), e);
    };
    for (int c = 0; c < header.size(); ++c)
        cell(0, c, header.at(c), bold);
    for (int i = 0; i < rows.size(); ++i) {
        for (int c = 0; c < rows[i].size(); ++c)
            cell(lxw_row_t(i + 1), c, rows[i].at(c), nullptr);
    }
    // Wide enough for the longest text, within reason; a character is about one unit of width.
    for (int c = 0; c < widths.size(); ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(6, widths[c] + 2, 80), nullptr);
    worksheet_freeze_panes(sheet, 1, 0);

    const lxw_error closed = book.close();
    if (closed != LXW_NO_ERROR)
        WriteFailed(QStringLiteral("книга не записана"), closed);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Не удалось прочитать составленный файл .xlsx: %1").arg(file.errorString()));
    return file.readAll();
}

QByteArray WriteXlsxBank(const QVector<QuestionRow> &rows, const QString &baseName)
{
    QVector<QVariantList> table;
    table.reserve(rows.size());
    for (const QuestionRow &row : rows) {
        QVariantList cells {row.level};
        for (const QString &text : Texts(row))
            cells << text;
        table << cells;
    }
    return WriteXlsxTable(baseName, BankSheetCaptions(), table);
}
