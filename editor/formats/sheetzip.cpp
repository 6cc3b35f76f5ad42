/*
 * Reads a zipped spreadsheet package held in memory, the XML of its parts, and the rows of a
 * sheet. SheetZip gives minizip callbacks over its SheetZipStream, so the archive is read straight
 * from the byte array. Its constructor records each entry name, and read() finds, inflates and
 * checks one entry within BankMaxUnpackedBytes. SheetXml sends every token through next(), which
 * throws on a DTD or malformed XML; the other walkers count depth so they stop at the end of the
 * current element. SheetRows gathers cells between beginRow and endRow, take() hands over rows and
 * findings, and BankFromSheet merges those with the item findings by line.
 */
#include "sheetzip.h"

#include "qnerror.h"

#include <QtMath>

#include <unzip.h>

#include <algorithm>
#include <cstring>
#include <limits>

// ---- The package ----

namespace {

// minizip reads the package through these, from the bytes in memory.
struct MemoryFile
{
    // The opaque pointer is the stream given in the constructor, so it also serves as the open
    // file handle; the name and mode are ignored.
    static voidpf open(voidpf opaque, const void *, int) { return opaque; }
    static uLong read(voidpf, voidpf stream, void *buffer, uLong size)
    {
        auto *s = static_cast<SheetZipStream *>(stream);
        // Clamps to what is left: with 100 bytes, position 90 and a request of 64, n is 10; a
        // position at or past the end gives 0.
        const qint64 n = qBound<qint64>(0, s->bytes.size() - s->position, qint64(size));
        if (n > 0)
            std::memcpy(buffer, s->bytes.constData() + s->position, size_t(n));
        s->position += n;
        return uLong(n);
    }
    // Writing reports zero bytes written, because the package is only read.
    static uLong write(voidpf, voidpf, const void *, uLong) { return 0; }
    static ZPOS64_T tell(voidpf, voidpf stream) { return ZPOS64_T(static_cast<SheetZipStream *>(stream)->position); }
    static long seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
    {
        auto *s = static_cast<SheetZipStream *>(stream);
        const qint64 base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
            : origin == ZLIB_FILEFUNC_SEEK_CUR               ? s->position
                                                             : s->bytes.size();
        // The first test keeps a huge unsigned offset from wrapping when cast to qint64. Seeking
        // exactly to the end is allowed; with 100 bytes, position 90, SEEK_CUR and offset 20, the
        // result is -1.
        if (offset > ZPOS64_T(s->bytes.size()) || base + qint64(offset) > s->bytes.size())
            return -1;
        s->position = base + qint64(offset);
        return 0;
    }
    static int close(voidpf, voidpf) { return 0; }
    static int error(voidpf, voidpf) { return 0; }
};

} // namespace

SheetZip::SheetZip(const QByteArray &bytes, const QString &kind) : m_kind(kind)
{
    m_stream.bytes = bytes;
    // The order follows zlib_filefunc64_def, ending with the opaque pointer. m_stream must stay at
    // its address while m_zip is open, which is why SheetZip cannot be copied.
    zlib_filefunc64_def io = {&MemoryFile::open, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell,
                              &MemoryFile::seek, &MemoryFile::close, &MemoryFile::error, &m_stream};
    m_zip = unzOpen2_64(nullptr, &io);
    if (!m_zip)
        throw QnError(QStringLiteral("Файл не читается как таблица %1: это не zip-архив, "
                                     "или архив повреждён.").arg(m_kind));
    // The buffer is 64 KiB, which holds any name a zip entry can carry. The length is clamped to
    // the buffer size at the insert below.
    QByteArray name(64 * 1024, '\0');
    int status = unzGoToFirstFile(m_zip);
    // Any status other than UNZ_OK ends the walk; only UNZ_END_OF_LIST_OF_FILE means the whole
    // directory was read.
    while (status == UNZ_OK) {
        unz_file_info64 info;
        status = unzGetCurrentFileInfo64(m_zip, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0);
        if (status != UNZ_OK)
            break;
        m_parts.insert(QString::fromUtf8(name.constData(), int(qMin<uLong>(info.size_filename, uLong(name.size())))));
        status = unzGoToNextFile(m_zip);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        // The handle is closed here because a constructor that throws never reaches the
        // destructor.
        unzClose(m_zip);
        throw QnError(QStringLiteral("Файл таблицы %1 повреждён: не читается оглавление архива.")
                          .arg(m_kind));
    }
}

SheetZip::~SheetZip()
{
    unzClose(m_zip);
}

bool SheetZip::contains(const QString &part) const
{
    return m_parts.contains(part);
}

void SheetZip::damaged(const QString &part) const
{
    throw QnError(QStringLiteral("Файл таблицы %1 повреждён: часть «%2» не распаковывается.")
                      .arg(m_kind, part));
}

QByteArray SheetZip::read(const QString &part) const
{
    // A part that is missing from the recorded names gets its own message, distinct from a damaged
    // one.
    if (!contains(part))
        throw QnError(QStringLiteral("В файле нет части «%2»: это не таблица %1, или файл повреждён.")
                          .arg(m_kind, part));
    // Builds the error without throwing it, so each caller throws it at its own point. The limit
    // is shown in whole megabytes.
    const auto tooBig = [&] {
        return QnError(QStringLiteral("Часть «%2» файла %1 распаковывается больше чем в %3 МБ; "
                                      "такой файл не читается.")
                           .arg(m_kind, part, QString::number(BankMaxUnpackedBytes / (1024 * 1024))));
    };
    unz_file_info64 info;
    // The 1 asks minizip to compare case-sensitively, matching the names exactly as stored in
    // m_parts.
    if (unzLocateFile(m_zip, part.toUtf8().constData(), 1) != UNZ_OK
        || unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        damaged(part);
    // The header's size refuses an honest bomb at once; the count below catches a lying one.
    if (info.uncompressed_size > ZPOS64_T(BankMaxUnpackedBytes))
        throw tooBig();
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        damaged(part);
    QByteArray out;
    // This is safe to reserve because the header size has already been checked against the limit.
    out.reserve(qsizetype(info.uncompressed_size));
    QByteArray chunk(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const int n = unzReadCurrentFile(m_zip, chunk.data(), unsigned(chunk.size()));
        // The limit is checked before appending, so out never exceeds it. The entry is closed
        // before either error is thrown.
        if (n < 0 || out.size() + n > BankMaxUnpackedBytes) {
            unzCloseCurrentFile(m_zip);
            if (n < 0)
                damaged(part);
            throw tooBig();
        }
        // A read of zero bytes marks the end of the entry.
        if (n == 0)
            break;
        out.append(chunk.constData(), n);
    }
    if (unzCloseCurrentFile(m_zip) != UNZ_OK) // a wrong checksum shows only here
        damaged(part);
    return out;
}

// ---- XML of one part ----

SheetXml::SheetXml(const QByteArray &bytes, const QString &part) : m_xml(bytes), m_part(part) {}

void SheetXml::fail(const QString &what) const
{
    // The line is the reader's line at the moment of failure.
    throw QnError(QStringLiteral("Часть «%1», строка %2: %3").arg(m_part, QString::number(m_xml.lineNumber()), what));
}

QXmlStreamReader::TokenType SheetXml::next()
{
    const QXmlStreamReader::TokenType token = m_xml.readNext();
    if (token == QXmlStreamReader::DTD)
        fail(QStringLiteral("в XML есть объявление DOCTYPE; такие файлы не читаются."));
    if (token == QXmlStreamReader::Invalid)
        fail(QStringLiteral("XML составлен с ошибкой (%1).").arg(m_xml.errorString()));
    return token;
}

// Depth counts the elements entered that are not the target; an end tag at depth 0 closes the
// element that was open at the call. Inside <a> looking for c in <a><b/><c/></a>: <b> raises depth
// to 1, </b> brings it back to 0, and <c> returns true. A match nested at any depth also counts.
bool SheetXml::nextElement(QStringView name)
{
    int depth = 0;
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            if (m_xml.name() == name)
                return true;
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            // Post-decrement: the test sees the depth before it drops.
            if (depth-- == 0)
                return false;
            break;
        case QXmlStreamReader::EndDocument:
            return false;
        default:
            break;
        }
    }
}

// Any start tag counts as a child. An end tag can only be the current element's own, provided each
// child was read to its end.
bool SheetXml::nextChild()
{
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
        case QXmlStreamReader::EndDocument:
            return false;
        default:
            break;
        }
    }
}

// Called on a start tag; it returns with the reader on the matching end tag.
void SheetXml::skip()
{
    for (int depth = 0;;) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if ((token == QXmlStreamReader::EndElement && depth-- == 0)
                 || token == QXmlStreamReader::EndDocument)
            return;
    }
}

// Characters from nested elements are joined too: <t>a<b>b</b>c</t> gives "abc".
QString SheetXml::text()
{
    QString text;
    for (int depth = 0;;) {
        const QXmlStreamReader::TokenType token = next();
        if (token == QXmlStreamReader::Characters)
            text += m_xml.text();
        else if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if ((token == QXmlStreamReader::EndElement && depth-- == 0)
                 || token == QXmlStreamReader::EndDocument)
            return text;
    }
}

QString SheetXml::attribute(QStringView name) const
{
    // Matches the local name in any namespace. A missing attribute and an empty one both give an
    // empty text.
    for (const QXmlStreamAttribute &a : m_xml.attributes()) {
        if (a.name() == name)
            return a.value().toString();
    }
    return {};
}

QString SheetXml::attribute(QStringView ns, QStringView name) const
{
    for (const QXmlStreamAttribute &a : m_xml.attributes()) {
        if (a.name() == name && a.namespaceUri() == ns)
            return a.value().toString();
    }
    return {};
}

// ---- Rows of a sheet ----

namespace {

// A finding about a row of a sheet; rows past what a finding numbers take its last number.
BankFinding RowFinding(BankFinding::Kind kind, qint64 row, const QString &text)
{
    BankFinding finding;
    finding.kind = kind;
    // Negative rows become 0 and rows past the int range become INT_MAX.
    finding.line = int(qBound<qint64>(0, row, qint64(std::numeric_limits<int>::max())));
    finding.text = text;
    return finding;
}

} // namespace

BankFinding SheetWideNote(qint64 row)
{
    return RowFinding(BankFinding::Note, row,
                      QStringLiteral("Ячейки правее столбца %1 не прочитаны (первая такая в строке %2).")
                          .arg(SheetRows::cellName(SheetMaxColumns, 0).chopped(1),
                               QString::number(row)));
}

QString SheetRows::cellName(qint64 column, qint64 row)
{
    QString letters;
    // Bijective base 26: 27 gives 'A' from (26%26), then c=1 gives another 'A', so "AA". Column 0
    // gives no letters.
    for (qint64 c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + int((c - 1) % 26)));
    return letters + QString::number(row);
}

void SheetRows::beginRow(qint64 number)
{
    m_rowNumber = number;
    m_row = SheetRow();
}

void SheetRows::checkCell(qint64 column, const QString &text) const
{
    if (text.size() > BankMaxCellChars)
        throw QnError(QStringLiteral("Часть «%1», ячейка %2: в ней больше %3 знаков; "
                                     "такой лист не читается.")
                          .arg(m_part, cellName(column, m_rowNumber), QString::number(BankMaxCellChars)));
}

void SheetRows::addCell(qint64 column, const QString &text, qint64 repeat)
{
    // Nothing is added or checked for an empty text or a repeat below 1.
    if (text.isEmpty() || repeat < 1)
        return;
    checkCell(column, text);
    const qint64 last = column + repeat - 1;
    // m_noteWide makes this note once for the whole sheet, at the first row with a filled cell
    // past the limit.
    if (last > SheetMaxColumns && m_noteWide) {
        m_noteWide = false;
        m_read.findings.append(SheetWideNote(m_rowNumber));
    }
    // Pads with empty strings so index c-1 exists: column 3 on an empty row gives "", "", text.
    // Columns past SheetMaxColumns are dropped.
    for (qint64 c = column; c <= qMin<qint64>(last, SheetMaxColumns); ++c) {
        while (m_row.cells.size() < c)
            m_row.cells.append(QString());
        m_row.cells[int(c - 1)] = text;
    }
}

void SheetRows::endRow(qint64 repeat)
{
    if (m_row.cells.isEmpty())
        return; // an empty row, however often repeated, takes no room
    for (qint64 i = 0; i < repeat; ++i) {
        // The limit is checked for each copy, so a single repeated row can reach it.
        if (m_read.rows.size() >= BankMaxRows)
            throw QnError(QStringLiteral("Часть «%1»: на листе больше %2 строк с данными; "
                                         "такой лист не читается.")
                              .arg(m_part, QString::number(BankMaxRows)));
        if (m_rowNumber + i > std::numeric_limits<int>::max())
            throw QnError(QStringLiteral("Часть «%1»: номер строки больше, чем бывает на листе; "
                                         "файл повреждён.").arg(m_part));
        m_row.number = int(m_rowNumber + i);
        m_read.rows.append(m_row);
    }
    // The row is cleared, so an endRow without a new beginRow adds nothing.
    m_row = SheetRow();
}

void SheetRows::note(BankFinding::Kind kind, qint64 row, const QString &text)
{
    m_read.findings.append(RowFinding(kind, row, text));
}

void SheetRows::noteCell(BankFinding::Kind kind, qint64 column, qint64 row, const QString &text)
{
    // One bit per column for the whole sheet, whatever the kind; columns outside
    // 1..SheetMaxColumns are ignored.
    if (column < 1 || column > SheetMaxColumns || m_notedColumns.testBit(int(column - 1)))
        return;
    m_notedColumns.setBit(int(column - 1));
    const QString letters = cellName(column, 0).chopped(1);
    note(kind, row, text + QStringLiteral(" Другие такие ячейки столбца %1 взяты так же и здесь не "
                                          "названы.").arg(letters));
}

SheetRead SheetRows::take()
{
    // Moves the result out, leaving m_read moved-from, so take() gives the rows once.
    return std::move(m_read);
}

BankRead BankFromSheet(SheetRead sheet)
{
    BankRead read = ItemsFromSheetRows(sheet.rows);
    // Sheet findings come first, and the stable sort keeps them ahead of item findings on the same
    // line.
    read.findings = sheet.findings + read.findings;
    std::stable_sort(read.findings.begin(), read.findings.end(),
                     [](const BankFinding &a, const BankFinding &b) { return a.line < b.line; });
    return read;
}

QString GeneralNumberText(double value)
{
    if (!qIsFinite(value))
        return QStringLiteral("#ЧИСЛО!");
    // 15 significant digits; toUpper turns "1e+20" into "1E+20", and 0.3 becomes "0,3" after the
    // replace.
    QString text = QString::number(value, 'g', 15).toUpper();
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}
