// The zipped spreadsheets: files that a real spreadsheet program (LibreOffice, in a Russian
// setting) made from a small CSV read to the rows the teacher typed; a bank written as .xlsx
// reads back the same in that program; hand-made parts show the corners the program's files do
// not; broken and hostile files are refused with a message.

#include "bankformat.h"
#include "sheetzip.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

namespace {

using Parts = QList<QPair<QString, QByteArray>>;

// A zip written part by part with minizip, as spreadsheet programs pack theirs (deflated).
class ZipMaker
{
public:
    // m_dir is declared before m_path, so it is built first and filePath can be used here. A
    // failed open stops the whole run through qFatal.
    ZipMaker() : m_path(m_dir.filePath(QStringLiteral("made.zip")))
    {
        m_zip = zipOpen64(QFile::encodeName(m_path).constData(), APPEND_STATUS_CREATE);
        if (!m_zip)
            qFatal("cannot make a zip");
    }
    // One whole part: open it, write the bytes, close it.
    void add(const QString &name, const QByteArray &bytes)
    {
        begin(name);
        write(bytes.constData(), bytes.size());
        zipCloseFileInZip(m_zip);
    }
    void begin(const QString &name)
    {
        // The final 0 asks for no zip64 records, and each part is deflated at the default level.
        if (zipOpenNewFileInZip64(m_zip, name.toUtf8().constData(), nullptr, nullptr, 0, nullptr, 0,
                                  nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
            qFatal("cannot add %s", qPrintable(name));
    }
    // The size is cast to unsigned for minizip. ZeroBomb calls this between begin() and bytes()
    // with at most 1 MiB at a time.
    void write(const char *data, qint64 size) { zipWriteInFileInZip(m_zip, data, unsigned(size)); }
    // Closes any part still open, such as the one ZeroBomb leaves after begin(), then closes the
    // archive and reads the finished file back.
    QByteArray bytes()
    {
        zipCloseFileInZip(m_zip);
        zipClose(m_zip, nullptr);
        return ReadBytes(m_path);
    }

private:
    // The temporary folder holds the zip file and is removed with the maker, after bytes() has
    // read it.
    QTemporaryDir m_dir;
    QString m_path;
    zipFile m_zip;
};

// Parts are packed in list order.
QByteArray Zip(const Parts &parts)
{
    ZipMaker zip;
    for (const auto &part : parts)
        zip.add(part.first, part.second);
    return zip.bytes();
}

// A workbook whose only sheet is `sheet`, with the shared strings and styles given.
QByteArray Xlsx(const QByteArray &sheet, const QByteArray &sharedStrings = {},
                const QByteArray &styles = {})
{
    // A Relationship template where %1 is the Id, %2 the type suffix and %3 the target, each
    // filled in by replace().
    const QByteArray rel = "<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/"
                           "officeDocument/2006/relationships/%2\" Target=\"%3\"/>";
    // The worksheet gets rId7 and the name data.xml, so the reader has to follow the sheet's r:id
    // through the rels rather than assume sheet1.
    QByteArray rels = "<Relationships>" + QByteArray(rel).replace("%1", "rId7").replace("%2", "worksheet")
                          .replace("%3", "worksheets/data.xml");
    Parts parts = {{"xl/workbook.xml",
                    "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                    "relationships\"><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId7\"/>"
                    "</sheets></workbook>"},
                   {"xl/worksheets/data.xml", "<worksheet><sheetData>" + sheet + "</sheetData></worksheet>"}};
    if (!sharedStrings.isEmpty()) {
        // The shared strings target is absolute, while the sheet and styles targets are relative
        // to xl/, so both ways of writing a Target are used.
        rels += QByteArray(rel).replace("%1", "rId2").replace("%2", "sharedStrings").replace("%3", "/xl/strings.xml");
        parts.append({"xl/strings.xml", "<sst>" + sharedStrings + "</sst>"});
    }
    if (!styles.isEmpty()) {
        rels += QByteArray(rel).replace("%1", "rId3").replace("%2", "styles").replace("%3", "styles.xml");
        parts.append({"xl/styles.xml", "<styleSheet>" + styles + "</styleSheet>"});
    }
    // The rels part is packed last, after everything it points to.
    parts.append({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    return Zip(parts);
}

// Ods() takes another value in its place to make a different kind of OpenDocument.
const QByteArray OdsMimetype = "application/vnd.oasis.opendocument.spreadsheet";

// The rows go into table A, followed by a table B. The expected rows never hold "second sheet", so
// only the first table is read.
QByteArray Ods(const QByteArray &rows, const QByteArray &mimetype = OdsMimetype)
{
    return Zip({{"mimetype", mimetype},
                {"content.xml",
                 "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                 "<office:spreadsheet><table:table table:name=\"A\">"
                 + rows + "</table:table><table:table table:name=\"B\"><table:table-row><table:table-cell>"
                 "<text:p>second sheet</text:p></table:table-cell></table:table-row></table:table>"
                 "</office:spreadsheet></office:body></office:document-content>"}});
}

// An .ods whose part unpacks to `size` zero bytes, made without holding them all; the mimetype
// comes first unless it is the part.
QByteArray ZeroBomb(const QString &part, qint64 size)
{
    ZipMaker zip;
    if (part != QLatin1String("mimetype"))
        zip.add(QStringLiteral("mimetype"), OdsMimetype);
    zip.begin(part);
    // Only this 1 MiB buffer is held in memory. The loop writes it again and again and trims the
    // last write to what is left, so the part unpacks to exactly `size` bytes.
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 written = 0; written < size; written += zeros.size())
        zip.write(zeros.constData(), qMin<qint64>(zeros.size(), size - written));
    return zip.bytes();
}

// The same zip with the unpacked size in both its headers claiming 1000 bytes.
QByteArray LyingSize(QByteArray zip)
{
    // Finds the first header with the signature and overwrites the four-byte uncompressed size at
    // `offset`. That field sits at 22 in a zip local file header and at 24 in a central directory
    // record.
    const auto patch = [&](const QByteArray &signature, int offset) {
        const int at = zip.indexOf(signature);
        QVERIFY(at >= 0);
        const char small[4] = {char(0xE8), char(0x03), 0, 0};
        zip.replace(at + offset, 4, small, 4);
    };
    // Only the first entry is patched in each place, which is why the lying-size bomb below must
    // be the mimetype part itself.
    patch(QByteArray("PK\x03\x04", 4), 22);
    patch(QByteArray("PK\x01\x02", 4), 24);
    return zip;
}

SheetRow Row(int number, const QStringList &cells)
{
    SheetRow row;
    row.number = number;
    row.cells = cells;
    return row;
}

// Each row becomes a line "number: cells joined by |", so comparing two strings points at the row
// and cell that differ. An empty cell shows as nothing between bars.
QString Show(const QVector<SheetRow> &rows)
{
    QStringList lines;
    for (const SheetRow &r : rows)
        lines << QString::number(r.number) + QStringLiteral(": ") + r.cells.join(QLatin1Char('|'));
    return lines.join(QLatin1Char('\n'));
}

// Rows of a CSV with ";" between fields and quotes as spreadsheets write them.
QList<QStringList> CsvRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // A field ends at ';' and a row at '\n', and text after the last newline is never added.
    // Inside quotes, "" gives one quote, and ';' and line breaks are kept. A CR outside quotes is
    // dropped.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(';')) {
            row << field;
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row << field;
            rows << row;
            row.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    return rows;
}

// These seven captions are row 1 of LibreOffice's files from the CSV and of the writer's export,
// and both tests compare against them.
const QStringList Header = {
    QStringLiteral("Уровень"),          QStringLiteral("Вопрос"),
    QStringLiteral("Правильный ответ"), QStringLiteral("Неверный ответ 1"),
    QStringLiteral("Неверный ответ 2"), QStringLiteral("Неверный ответ 3"),
    QStringLiteral("Файл пояснения"),
};

} // namespace

class SheetsTest : public QObject
{
    Q_OBJECT

private:
    // m_dir holds the CSV and each output, in a folder per format. m_profile is the LibreOffice
    // profile the conversions use.
    QTemporaryDir m_dir;
    QTemporaryDir m_profile;
    // These are made once in initTestCase and read by readsSpreadsheetProgramFiles for both
    // formats.
    QByteArray m_xlsx;
    QByteArray m_ods;

    // Converts `file` with LibreOffice in a Russian setting and a private profile; the output's path.
    QString convert(const QString &file, const QString &format, const QString &filter = {})
    {
        // Each output format gets its own subfolder of m_dir.
        return ConvertWithLibreOffice(file, format, m_dir.filePath(format), m_profile.path(), filter);
    }

private slots:
    void initTestCase()
    {
        // Without soffice on the search path nothing can be converted, so the suite needs it from
        // the start.
        KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
                   "LibreOffice (soffice) is not installed");
        QVERIFY(m_dir.isValid() && m_profile.isValid());
        // As a teacher types it: a header, levels as numbers, a quoted cell over two lines, an
        // empty cell between filled ones, a date, a formula, a decimal comma, leading blanks, and
        // an empty row before the last.
        const QString csv = m_dir.filePath(QStringLiteral("bank.csv"));
        WriteBytes(csv,
                   Header.join(QLatin1Char(';')).toUtf8()
                       + "\n1;Столица «России» — это?;Москва;Казань;;Омск;doc1.htm\n"
                         "2;\"Он сказал \"\"да\"\"\nи ушёл\";а;б;в;г;\n"
                         "15;Дата: 01.02.2023?;01.02.2023;=1+1;0,5;  два  пробела;\n\n"
                         "3;Q;A;B;C;D;e.htm\n");
        // ";" separated, UTF-8, Russian, numbers and dates recognised
        const QString filter = QStringLiteral("CSV:59,34,76,1,,1049,false,true");
        // Both files come from the same CSV, so they must read to the same rows.
        const QString xlsx = convert(csv, QStringLiteral("xlsx"), filter);
        const QString ods = convert(csv, QStringLiteral("ods"), filter);
        QVERIFY2(!xlsx.isEmpty() && !ods.isEmpty(), "LibreOffice made no spreadsheet");
        m_xlsx = ReadBytes(xlsx);
        m_ods = ReadBytes(ods);
    }

    void readsSpreadsheetProgramFiles_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("xlsx") << "xlsx";
        QTest::newRow("ods") << "ods";
    }
    void readsSpreadsheetProgramFiles()
    {
        QFETCH(QString, format);
        const QVector<SheetRow> rows =
            format == QLatin1String("xlsx") ? ReadXlsxRows(m_xlsx) : ReadOdsRows(m_ods);
        // Row 5 is empty and absent, but row 6 keeps its number. Rows 3 and 4 lose their empty
        // last cell, while row 2 keeps the empty cell between Казань and Омск.
        const QVector<SheetRow> expected = {
            Row(1, Header),
            Row(2, {"1", "Столица «России» — это?", "Москва", "Казань", "", "Омск", "doc1.htm"}),
            Row(3, {"2", "Он сказал \"да\"\nи ушёл", "а", "б", "в", "г"}),
            // the date as a Russian setting shows it, the formula's result
            Row(4, {"15", "Дата: 01.02.2023?", "01.02.23", "2", "0,5", "  два  пробела"}),
            Row(6, {"3", "Q", "A", "B", "C", "D", "e.htm"}),
        };
        QCOMPARE(Show(rows), Show(expected));

        // As a bank: three questions (row 2 lacks a wrong answer); the .xlsx stores the date only
        // as a number, and says so.
        const BankRead bank = format == QLatin1String("xlsx") ? ReadXlsxBank(m_xlsx) : ReadOdsBank(m_ods);
        QCOMPARE(bank.items.size(), 3);
        QStringList dateNotes;
        for (const BankFinding &f : bank.findings) {
            // Only Changed notes that mention C4, the date cell, are kept.
            if (f.kind == BankFinding::Changed && f.text.contains(QLatin1String("C4")))
                dateNotes << QString::number(f.line) + QLatin1Char(' ') + f.text;
        }
        QCOMPARE(dateNotes.size(), format == QLatin1String("xlsx") ? 1 : 0);
        if (!dateNotes.isEmpty())
            QVERIFY2(dateNotes.first().startsWith(QLatin1String("4 ")) && dateNotes.first().contains("44958"),
                     qPrintable(dateNotes.first()));
    }

    void exportReadsBackInSpreadsheetProgram()
    {
        // Texts a spreadsheet would take for a formula, a number or a date stay texts.
        QVector<QuestionRow> bank = {
            {1, "Что даёт «=1+1»?", "=1+1", "+7 (495)", "-5", "@все", "урок 1.htm"},
            {15, "Он сказал \"да\"; и ушёл", "007", "1,5", "01.02.2023", "a_x0041_b", ""},
        };
        const QByteArray bytes = WriteXlsxBank(bank, QStringLiteral("Физика"));
        const QString path = m_dir.filePath(QStringLiteral("export.xlsx"));
        WriteBytes(path, bytes);
        // LibreOffice opens the .xlsx and saves it as CSV with ';' and quotes, which CsvRows can
        // split.
        const QString csv = convert(path, QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"));
        QVERIFY2(!csv.isEmpty(), "LibreOffice did not read the exported file");

        QList<QStringList> expected = {Header};
        // LibreOffice's CSV keeps row 2's empty last cell, so each row is expected with all seven
        // texts and its level written as a number.
        for (const QuestionRow &r : bank)
            expected << QStringList {QString::number(r.level), r.QQ, r.A1, r.A2, r.A3, r.A4, r.A5};
        QCOMPARE(CsvRows(QString::fromUtf8(ReadBytes(csv))), expected);

        // Our own reader agrees; an empty explanation leaves no cell.
        expected.last().removeLast();
        QList<QStringList> read;
        for (const SheetRow &row : ReadXlsxRows(bytes))
            read << row.cells;
        QCOMPARE(read, expected);

        // The level is a number, the header stays in view, the columns fit the texts.
        const SheetZip zip(bytes, QStringLiteral(".xlsx"));
        // The writer names its sheet part sheet1.xml.
        const QString sheet = QString::fromUtf8(zip.read(QStringLiteral("xl/worksheets/sheet1.xml")));
        // The level in A2 is a plain <v>1</v>, a number rather than a string. Row 1 is frozen as a
        // pane, and column B (min = max = 2) gets a width starting with 24, 25 or 26.
        QVERIFY2(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A2\"[^>]*><v>1</v>"))), qPrintable(sheet));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<pane [^>]*ySplit=\"1\"[^>]*state=\"frozen\""))));
        QVERIFY(sheet.contains(QRegularExpression(QStringLiteral("<col min=\"2\" max=\"2\" width=\"2[4-6]"))));
    }

    void sheetNameFollowsExcelRules_data()
    {
        QTest::addColumn<QString>("baseName");
        QTest::addColumn<QString>("sheetName");
        QTest::newRow("plain") << "Физика" << "Физика";
        QTest::newRow("forbidden signs") << "7/8: [A]*?\\" << "7_8_ _A____";
        QTest::newRow("31 at most") << QString(40, QChar(u'ж')) << QString(31, QChar(u'ж'));
        QTest::newRow("apostrophes at the ends") << "'Тест'" << "Тест";
        QTest::newRow("empty") << "" << "Вопросы";
    }
    void sheetNameFollowsExcelRules()
    {
        QFETCH(QString, baseName);
        QFETCH(QString, sheetName);
        // One small row is enough. Only the first <sheet name="..."> in workbook.xml is checked.
        const SheetZip zip(WriteXlsxBank({{1, "В", "П", "Н1", "Н2", "Н3", ""}}, baseName),
                           QStringLiteral(".xlsx"));
        const QString book = QString::fromUtf8(zip.read(QStringLiteral("xl/workbook.xml")));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<sheet name=\"([^\"]*)\"")).match(book);
        QCOMPARE(m.captured(1), sheetName);
    }

    // Corners that the program's own files above do not show.
    void readsHandMadeParts_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ods");
        QTest::addColumn<QString>("rows");

        // Trace: B2's shared string 0 joins its runs into "жир и нет" and drops the <rPh> hint. A2
        // and C2 are filled in empty. The next row has no r, so it is row 3 and its cells go to A
        // and B. In string 1, _x000D__x000A_ becomes CR LF, while _x005F_ gives a literal "_", so
        // "_x0041_" stays text. 2.5 shows with a comma.
        QTest::newRow("xlsx: rich runs, inline string, skipped columns and rows, no references")
            << Xlsx("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"D2\" t=\"inlineStr\"><is><t>и</t>"
                    "</is></c></row><row><c t=\"s\"><v>1</v></c><c><v>2.5</v></c></row>",
                    "<si><r><rPr><b/></rPr><t>жир</t></r><r><t xml:space=\"preserve\"> и нет</t></r>"
                    "<rPh><t>hint</t></rPh></si><si><t>x_x000D__x000A_y_x005F_x0041_</t></si>")
            << false << "2: |жир и нет||и\n3: x\r\ny_x0041_|2,5";
        // A str cell shows its stored result, not its formula. A boolean 1 shows as "ИСТИНА" and
        // an error as typed. s picks an xf in cellXfs, so s=1 uses the custom format 164, s=2 the
        // built-in 14 and s=0 the general format.
        QTest::newRow("xlsx: formula texts, booleans, errors, dates by their format")
            << Xlsx("<row r=\"1\"><c r=\"A1\" t=\"str\"><f>A2&amp;\"!\"</f><v>да!</v></c>"
                    "<c r=\"B1\" t=\"b\"><v>1</v></c><c r=\"C1\" t=\"e\"><v>#DIV/0!</v></c>"
                    "<c r=\"D1\" s=\"1\"><v>44958.75</v></c><c r=\"E1\" s=\"2\"><v>61</v></c>"
                    "<c r=\"F1\" s=\"0\"><v>0.1</v></c></row>",
                    {},
                    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"[$-419]d mmmm yyyy\\ h:mm\"/></numFmts>"
                    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs>")
            << false << "1: да!|ИСТИНА|#DIV/0!|1 февраля 2023 18:00|01.03.1900|0,1";
        // Trace: text:c="3" adds three blanks, the span flattens, a second <text:p> starts a new
        // line and <text:tab/> gives a tab. The repeated empty cell gives two empty cells, the
        // repeated "r" gives r|r, and the covered cell is empty. The float shows its office:value
        // with a comma. Header rows count as row 1 and the annotation is left out. The repeated x
        // rows are 2 and 3, and "end" lands on 1 + 2 + 1048000 + 1 = 1048004.
        QTest::newRow("ods: blanks, spans, lines, repeats, a stored value, a comment")
            << Ods("<table:table-header-rows><table:table-row><table:table-cell><text:p>a<text:s text:c=\"3\"/>"
                   "<text:span>b</text:span></text:p><text:p>c<text:tab/>d</text:p></table:table-cell>"
                   "<table:table-cell table:number-columns-repeated=\"2\"/>"
                   "<table:table-cell table:number-columns-repeated=\"2\"><text:p>r</text:p></table:table-cell>"
                   "<table:covered-table-cell/><table:table-cell office:value-type=\"float\" office:value=\"0.25\"/>"
                   "</table:table-row></table:table-header-rows>"
                   "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell><office:annotation>"
                   "<text:p>note</text:p></office:annotation><text:p>x</text:p></table:table-cell></table:table-row>"
                   "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
                   "table:number-columns-repeated=\"1024\"/></table:table-row>"
                   "<table:table-row><table:table-cell><text:p>end</text:p></table:table-cell></table:table-row>")
            << true << "1: a   b\nc\td|||r|r||0,25\n2: x\n3: x\n1048004: end";
    }
    void readsHandMadeParts()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ods);
        QFETCH(QString, rows);
        // The flag picks the .ods or the .xlsx reader.
        QCOMPARE(Show(ods ? ReadOdsRows(bytes) : ReadXlsxRows(bytes)), rows);
    }

    // A sheet of many dates gets one note for each column, and none for columns not read.
    void datesAreNotedOncePerColumn()
    {
        // D and E hold dates in rows 1 to 3. The shared-text limit message gives 6400000 over
        // 100000 rows, so SheetMaxColumns is 64, and BM is column 65, just past the columns read.
        QByteArray sheet;
        for (int r = 1; r <= 3; ++r)
            sheet += QStringLiteral("<row r=\"%1\"><c r=\"D%1\" s=\"1\"><v>44958</v></c>"
                                    "<c r=\"E%1\" s=\"1\"><v>44959</v></c><c r=\"BM%1\" s=\"1\"><v>1</v></c></row>")
                         .arg(r)
                         .toLatin1();
        const BankRead read = ReadXlsxBank(
            Xlsx(sheet, {}, "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>"));
        QStringList dateNotes;
        for (const BankFinding &f : read.findings) {
            if (f.text.contains(QStringLiteral("дата")))
                dateNotes << QString::number(f.line) + QLatin1Char(' ') + f.text.section(QStringLiteral(" дата"), 0, 0);
        }
        // Each column gets one note, on row 1. Rows 2 and 3 add none, and BM draws none.
        QCOMPARE(dateNotes, QStringList({"1 В ячейке D1", "1 В ячейке E1"}));
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ods");
        QTest::addColumn<QString>("message"); // a part of the message that says what is wrong

        const QByteArray goodSheet = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
        // BankMaxRows + 1 rows without r, each counted as the row after the last.
        QByteArray manyRows;
        for (int r = 1; r <= BankMaxRows + 1; ++r)
            manyRows += "<row><c><v>1</v></c></row>";
        QByteArray damaged = Xlsx(goodSheet);
        // The 22-character name first appears in that part's local header, so the flipped byte
        // lies 8 bytes past the end of the name.
        damaged[damaged.indexOf("xl/worksheets/data.xml") + 30] ^= 0x55; // inside its packed bytes

        QTest::newRow("no zip") << QByteArray("Уровень;Вопрос\n") << false << "не zip-архив";
        // 200 bytes keep the first part's start but cut off the central directory at the end of
        // the archive.
        QTest::newRow("cut zip") << Xlsx(goodSheet).left(200) << false << "не zip-архив";
        QTest::newRow("damaged packed bytes") << damaged << false << "«xl/worksheets/data.xml» не распаковывается";
        QTest::newRow("missing part") << Zip({{"xl/other.xml", "<a/>"}}) << false << "нет части «xl/workbook.xml»";
        QTest::newRow("no sheet") << Zip({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}) << false
                                  << "нет ни одного листа";
        QTest::newRow("not well formed") << Xlsx("<row r=\"1\">\n<c r=\"A1\"><v>1</c></row>") << false
                                         << "«xl/worksheets/data.xml», строка 2: XML составлен с ошибкой";
        QTest::newRow("entity declaration")
            << Zip({{"xl/workbook.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE w [<!ENTITY e SYSTEM "
                                        "\"file:///etc/passwd\">]><workbook>&e;</workbook>"}})
            << false << "строка 2: в XML есть объявление DOCTYPE";
        // Index 3 points into a table of only one <si>.
        QTest::newRow("shared string out of range") << Xlsx("<row><c t=\"s\"><v>3</v></c></row>", "<si/>")
                                                    << false << "ссылается на строку 3, которой нет";
        QTest::newRow("too many rows") << Xlsx(manyRows) << false << "больше 100000 строк";
        // BankMaxRows × SheetMaxColumns + 1 empty <si> entries go one past the shared-text limit,
        // next to an otherwise valid sheet.
        QTest::newRow("too many shared texts")
            << Xlsx(goodSheet, QByteArray("<si/>").repeated(qsizetype(BankMaxRows) * SheetMaxColumns + 1))
            << false << "в книге больше 6400000 строк текста";
        // One row claiming 100001 repeats is refused by that count alone.
        QTest::newRow("too many repeated rows")
            << Ods("<table:table-row table:number-rows-repeated=\"100001\"><table:table-cell><text:p>1</text:p>"
                   "</table:table-cell></table:table-row>")
            << true << "больше 100000 строк";
        QTest::newRow("too long a cell")
            << Xlsx("<row r=\"4\"><c r=\"C4\" t=\"inlineStr\"><is><t>" + QByteArray(BankMaxCellChars + 1, 'a')
                    + "</t></is></c></row>")
            << false << "ячейка C4: в ней больше 65536 знаков";
        // A blank count of two billion goes past the cell limit, and the message names A1.
        QTest::newRow("too many blanks in a cell")
            << Ods("<table:table-row><table:table-cell><text:p><text:s text:c=\"2000000000\"/></text:p>"
                   "</table:table-cell></table:table-row>")
            << true << "ячейка A1: в ней больше 65536 знаков";
        // The mimetype comes first, then content.xml unpacks to one byte over
        // BankMaxUnpackedBytes.
        QTest::newRow("part over 200 MB") << ZeroBomb(QStringLiteral("content.xml"), BankMaxUnpackedBytes + 1)
                                          << true << "распаковывается больше чем в 200 МБ";
        // Both headers claim 1000 bytes for the first entry, so the too-large mimetype is refused
        // while it is unpacked rather than by its stated size.
        QTest::newRow("part over 200 MB, header lying")
            << LyingSize(ZeroBomb(QStringLiteral("mimetype"), BankMaxUnpackedBytes + 1)) << true
            << "«mimetype» не распаковывается";
        // A text-document mimetype with no rows at all.
        QTest::newRow("another OpenDocument") << Ods("", "application/vnd.oasis.opendocument.text") << true
                                              << "документ OpenDocument другого вида";
    }
    void refusesBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ods);
        QFETCH(QString, message);
        // The reader runs inside QnErrorText and only the error text it yields is checked. The
        // rows are discarded.
        const QString error = QnErrorText([&] { ods ? ReadOdsRows(bytes) : ReadXlsxRows(bytes); });
        QVERIFY2(error.contains(message), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(SheetsTest)
#include "test_formats_sheets.moc"
