#pragma once
// What the readers of the two zipped spreadsheet formats (.xlsx, .ods) share: the zip package
// read part by part within the limits, the XML of a part read as a stream that refuses a DTD,
// and the rows of the first sheet gathered cell by cell. Inside the formats library only.

#include "bankformat.h"

#include <QBitArray>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>

// A zip package held in memory, read with the system's minizip (the one libxlsxwriter packs
// with). Every failure is a QnError that names `kind` (".xlsx", ".ods"): bytes that are no zip
// or a damaged one, a missing part, a part that unpacks to more than BankMaxUnpackedBytes
// (counted while inflating, whatever the entry's header claims).

// Cells right of this column are not read (the bank uses seven); the file gets a note when one
// of them holds something. Bounds the memory a row of a hostile file can take.
constexpr int SheetMaxColumns = 64;

// The note that cells right of SheetMaxColumns were dropped, given once for a file at the first
// row (sheet numbering) that had a filled one.
BankFinding SheetWideNote(qint64 row);

// The rows of a sheet and what the teacher must be told about single cells or the file.
struct SheetRead
{
    QVector<SheetRow> rows;
    QVector<BankFinding> findings;
};

struct SheetZipStream
{
    QByteArray bytes;
    qint64 position = 0;
};

class SheetZip
{
public:
    SheetZip(const QByteArray &bytes, const QString &kind);
    ~SheetZip();
    SheetZip(const SheetZip &) = delete;
    SheetZip &operator=(const SheetZip &) = delete;

    bool contains(const QString &part) const;
    QByteArray read(const QString &part) const;
    const QString &kind() const { return m_kind; }

private:
    [[noreturn]] void damaged(const QString &part) const;

    QString m_kind;
    SheetZipStream m_stream;
    void *m_zip = nullptr; // minizip's unzFile
    QSet<QString> m_parts;
};

// One XML part read as a stream. next() gives the next token and throws a QnError naming the
// part and the line when the XML is not well formed or carries a DTD (a DOCTYPE, and so any
// entity declaration, is refused outright; nothing is ever fetched from outside).
class SheetXml
{
public:
    SheetXml(const QByteArray &bytes, const QString &part);

    QXmlStreamReader::TokenType next();
    // Moves to the next start of an element named `name` (local name) and returns true, or
    // returns false at the end of the element that was open when it was called (or of the part).
    bool nextElement(QStringView name);
    // Moves to the start of the next child of the current element and returns true, or returns
    // false at the current element's end. Each child must be read to its end before the next call.
    bool nextChild();
    // Passes over the rest of the current element.
    void skip();
    // The text of the current element and of all its descendants, read to its end.
    QString text();

    QXmlStreamReader &reader() { return m_xml; }
    const QString &part() const { return m_part; }
    QStringView name() const { return m_xml.name(); }
    const QXmlStreamReader &reader() const { return m_xml; }
    // An attribute of the current element by its local name (the first such), or in `ns` only.
    QString attribute(QStringView name) const;
    QString attribute(QStringView ns, QStringView name) const;
    [[noreturn]] void fail(const QString &what) const;

private:
    QXmlStreamReader m_xml;
    QString m_part;
};

// Gathers the rows of a sheet: empty cells and empty rows take no room, the limits are kept
// (BankMaxRows rows that hold something, BankMaxCellChars characters a cell) with a QnError
// naming the part and the cell.
class SheetRows
{
public:
    explicit SheetRows(const QString &part) : m_part(part) {}

    // Rows and columns are 1-based, as the sheet numbers them.
    void beginRow(qint64 number);
    // A cell of the current row, `repeat` times side by side; an empty text is passed over.
    void addCell(qint64 column, const QString &text, qint64 repeat = 1);
    // Ends the current row; one that holds something is taken `repeat` times, one below the other.
    void endRow(qint64 repeat = 1);
    void note(BankFinding::Kind kind, qint64 row, const QString &text);
    // A note about one cell, given for the first such cell of its column only (the text then
    // says that the column's others went the same way); cells right of SheetMaxColumns, which
    // are not read, get none. A sheet of a million dates makes a note per column, not per cell.
    // A reader has one kind of such note.
    void noteCell(BankFinding::Kind kind, qint64 column, qint64 row, const QString &text);
    // The name of a cell as a spreadsheet shows it: column 3, row 7 is "C7".
    static QString cellName(qint64 column, qint64 row);
    void checkCell(qint64 column, const QString &text) const;
    SheetRead take();

private:
    QString m_part;
    SheetRead m_read;
    SheetRow m_row;
    qint64 m_rowNumber = 0;
    bool m_noteWide = true;
    QBitArray m_notedColumns{SheetMaxColumns};
};

// Items from the rows of a sheet, with the reader's own findings; all findings in the order of
// their rows.
BankRead BankFromSheet(SheetRead sheet);

// A number as a spreadsheet in a Russian setting shows it in its general format: up to 15
// significant digits, a decimal comma, no exponent for everyday sizes.
QString GeneralNumberText(double value);
