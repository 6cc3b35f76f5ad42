#include "bankdetect.h"

#include "atomicfile.h"
#include "qnerror.h"

#include <QFileInfo>
#include <QStringView>
#include <QtEndian>

#include <optional>

namespace {

// ---- What a zip holds, read from its central directory without unpacking anything ----

struct ZipEntry
{
    QByteArray name;
    quint16 method = 0;
    quint32 compressedSize = 0;
    quint32 localOffset = 0;
};

const QByteArray ZipLocalSignature("PK\x03\x04", 4);
const QByteArray ZipDirectorySignature("PK\x01\x02", 4);
const QByteArray ZipEndSignature("PK\x05\x06", 4);

quint16 Le16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 Le32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

bool LooksLikeZip(const QByteArray &bytes)
{
    return bytes.startsWith(ZipLocalSignature) || bytes.startsWith(ZipEndSignature);
}

// The entries of the zip's central directory; nullopt when the directory cannot be read (a
// damaged or cut zip, or one in the 64-bit layout), so that only the reader can judge the file.
std::optional<QVector<ZipEntry>> ZipDirectory(const QByteArray &bytes)
{
    constexpr qsizetype EndSize = 22;
    constexpr qsizetype MaxComment = 0xFFFF;
    const qsizetype lowest = qMax<qsizetype>(0, bytes.size() - EndSize - MaxComment);
    qsizetype end = bytes.size() - EndSize;
    while (end >= lowest && bytes.mid(end, 4) != ZipEndSignature)
        --end;
    if (end < lowest)
        return std::nullopt;
    const quint16 count = Le16(bytes, end + 10);
    const quint32 size = Le32(bytes, end + 12);
    const quint32 offset = Le32(bytes, end + 16);
    if (qint64(offset) + size > end)
        return std::nullopt;
    QVector<ZipEntry> entries;
    qsizetype at = offset;
    for (int n = 0; n < count; ++n) {
        constexpr qsizetype HeaderSize = 46;
        if (at + HeaderSize > end || bytes.mid(at, 4) != ZipDirectorySignature)
            return std::nullopt;
        ZipEntry entry;
        entry.method = Le16(bytes, at + 10);
        entry.compressedSize = Le32(bytes, at + 20);
        entry.localOffset = Le32(bytes, at + 42);
        const quint16 nameLength = Le16(bytes, at + 28);
        const qsizetype next = at + HeaderSize + nameLength + Le16(bytes, at + 30) + Le16(bytes, at + 32);
        if (next > end)
            return std::nullopt;
        entry.name = bytes.mid(at + HeaderSize, nameLength);
        entries << entry;
        at = next;
    }
    return entries;
}

bool HasEntry(const QVector<ZipEntry> &entries, const QByteArray &name)
{
    for (const ZipEntry &e : entries) {
        if (e.name == name)
            return true;
    }
    return false;
}

// An OpenDocument spreadsheet names itself in an entry "mimetype", which its programs store
// without compression; one packed by another tool is taken when it has the content part.
bool IsOdsZip(const QByteArray &bytes, const QVector<ZipEntry> &entries)
{
    for (const ZipEntry &e : entries) {
        if (e.name != "mimetype")
            continue;
        if (e.method != 0)
            return HasEntry(entries, "content.xml");
        const qsizetype header = e.localOffset;
        if (header + 30 > bytes.size() || bytes.mid(header, 4) != ZipLocalSignature)
            return false;
        const qsizetype data = header + 30 + Le16(bytes, header + 26) + Le16(bytes, header + 28);
        return bytes.mid(data, e.compressedSize).trimmed()
            == "application/vnd.oasis.opendocument.spreadsheet";
    }
    return false;
}

enum class ZipKind { NotZip, Damaged, Xlsx, Ods, Other };

ZipKind KindOfZip(const QByteArray &bytes)
{
    if (!LooksLikeZip(bytes))
        return ZipKind::NotZip;
    const std::optional<QVector<ZipEntry>> entries = ZipDirectory(bytes);
    if (!entries)
        return ZipKind::Damaged;
    if (HasEntry(*entries, "xl/workbook.xml"))
        return ZipKind::Xlsx;
    if (IsOdsZip(bytes, *entries))
        return ZipKind::Ods;
    return ZipKind::Other;
}

// A compound file of old Office programs (.xls, .doc), which no reader here takes.
bool IsOleFile(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
}

// Text has no NUL bytes; a look at the beginning is enough to tell a text from a program's file.
bool LooksLikeText(const QByteArray &bytes)
{
    constexpr qsizetype Looked = 8192;
    return !IsOleFile(bytes) && !LooksLikeZip(bytes) && bytes.left(Looked).indexOf('\0') < 0;
}

// ---- Telling Moodle's texts from the editor's own bar-separated lines ----

bool IsBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// "3|Вопрос|...": what the editor's own text import takes.
bool IsBarLine(QStringView line)
{
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return false;
    QStringView level = line.left(bar).trimmed();
    if (level.startsWith(QLatin1Char('+')) || level.startsWith(QLatin1Char('-')))
        level = level.mid(1);
    if (level.isEmpty())
        return false;
    for (const QChar c : level) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

// "A) text" or "B. text".
bool IsAikenOption(QStringView line)
{
    line = line.trimmed();
    return line.size() >= 3 && line.at(0).isLetter() && line.at(0).unicode() < 0x80
        && (line.at(1) == QLatin1Char(')') || line.at(1) == QLatin1Char('.'))
        && line.at(2).isSpace();
}

// "ANSWER: B".
bool IsAikenAnswer(QStringView line)
{
    line = line.trimmed();
    if (!line.startsWith(QLatin1String("ANSWER:")))
        return false;
    const QStringView letter = line.mid(7).trimmed();
    return letter.size() == 1 && letter.at(0).isLetter() && letter.at(0).unicode() < 0x80;
}

// A brace block whose text holds an unescaped "=" or "~": a GIFT answer list.
bool HasGiftAnswerBlock(QStringView text)
{
    bool inBlock = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\')) {
            ++i; // an escaped character is text
        } else if (c == QLatin1Char('{')) {
            inBlock = true;
        } else if (c == QLatin1Char('}')) {
            inBlock = false;
        } else if (inBlock && (c == QLatin1Char('=') || c == QLatin1Char('~'))) {
            return true;
        }
    }
    return false;
}

// How much of a text its kind is judged by: a bank shows what it is in its first questions.
constexpr qsizetype SniffedBytes = 64 * 1024;

// The beginning of a text to judge it by, cut after a line break so that no line (nor a
// character of several bytes) is cut in two.
QByteArray SniffedHead(const QByteArray &bytes)
{
    if (bytes.size() <= SniffedBytes)
        return bytes;
    const qsizetype lastBreak = bytes.lastIndexOf('\n', SniffedBytes - 1);
    return bytes.left(lastBreak > 0 ? lastBreak + 1 : SniffedBytes);
}

BankFormat SniffText(const QByteArray &bytes)
{
    const QString text = DecodeBankText(SniffedHead(bytes));
    const QList<QStringView> lines = QStringView(text).split(QLatin1Char('\n'));
    // The editor's own lines win: a question about sets may well hold "{x=1}".
    for (const QStringView line : lines) {
        if (IsBlank(line) || line.trimmed().startsWith(QLatin1String("//")))
            continue;
        if (IsBarLine(line))
            return BankFormat::BarText;
        break;
    }
    bool afterOption = false;
    for (const QStringView line : lines) {
        if (IsBlank(line))
            continue;
        if (afterOption && IsAikenAnswer(line))
            return BankFormat::Aiken;
        afterOption = IsAikenOption(line);
    }
    return HasGiftAnswerBlock(text) ? BankFormat::Gift : BankFormat::BarText;
}

// Whether a text's first element, after its declaration, comments, processing instructions and
// a DOCTYPE, is <quiz>: Moodle's XML export.
bool IsMoodleXml(const QByteArray &bytes)
{
    const QString text = DecodeBankText(SniffedHead(bytes));
    qsizetype at = 0;
    while (true) {
        at = text.indexOf(QLatin1Char('<'), at);
        if (at < 0)
            return false;
        // Before the first element only blanks may stand, and these.
        const QStringView rest = QStringView(text).mid(at);
        QLatin1String closing;
        if (rest.startsWith(QLatin1String("<?")))
            closing = QLatin1String("?>");
        else if (rest.startsWith(QLatin1String("<!--")))
            closing = QLatin1String("-->");
        else if (rest.startsWith(QLatin1String("<!")))
            closing = QLatin1String(">");
        else
            return rest.startsWith(QLatin1String("<quiz"))
                && (rest.size() == 5 || rest.at(5).isSpace() || rest.at(5) == QLatin1Char('>')
                    || rest.at(5) == QLatin1Char('/'));
        const qsizetype end = text.indexOf(closing, at);
        if (end < 0)
            return false;
        at = end + closing.size();
    }
}

QString Extension(const QString &fileName)
{
    return QFileInfo(fileName).suffix().toLower();
}

// A file whose extension names no bank format is judged by its content alone.
BankFormat ByContent(const QByteArray &bytes)
{
    switch (KindOfZip(bytes)) {
    case ZipKind::Xlsx:
        return BankFormat::Xlsx;
    case ZipKind::Ods:
        return BankFormat::Ods;
    case ZipKind::NotZip:
        if (!LooksLikeText(bytes))
            return BankFormat::Unknown;
        return IsMoodleXml(bytes) ? BankFormat::MoodleXml : SniffText(bytes);
    case ZipKind::Damaged:
    case ZipKind::Other:
        break;
    }
    return BankFormat::Unknown;
}

// A zipped spreadsheet of the kind its name says, or one whose directory cannot be read (the
// reader then says what is wrong with it).
BankFormat ZipNamed(const QByteArray &bytes, ZipKind kind, BankFormat format)
{
    const ZipKind found = KindOfZip(bytes);
    return found == kind || found == ZipKind::Damaged ? format : BankFormat::Unknown;
}

} // namespace

BankFormat DetectBankFormat(const QString &fileName, const QByteArray &bytes)
{
    const QString extension = Extension(fileName);
    if (extension == QLatin1String("xlsx"))
        return ZipNamed(bytes, ZipKind::Xlsx, BankFormat::Xlsx);
    if (extension == QLatin1String("ods"))
        return ZipNamed(bytes, ZipKind::Ods, BankFormat::Ods);
    if (extension == QLatin1String("csv"))
        return LooksLikeText(bytes) ? BankFormat::Csv : BankFormat::Unknown;
    if (extension == QLatin1String("gift"))
        return LooksLikeText(bytes) ? BankFormat::Gift : BankFormat::Unknown;
    if (extension == QLatin1String("xml"))
        return LooksLikeText(bytes) && IsMoodleXml(bytes) ? BankFormat::MoodleXml : BankFormat::Unknown;
    if (extension == QLatin1String("txt")) {
        // An empty or odd text still goes to the editor's own import, which says what is wrong.
        if (!LooksLikeText(bytes) && (LooksLikeZip(bytes) || IsOleFile(bytes)))
            return BankFormat::Unknown;
        return SniffText(bytes);
    }
    return ByContent(bytes);
}

BankRead ReadBank(BankFormat format, const QByteArray &bytes)
{
    switch (format) {
    case BankFormat::Csv:
        return ReadCsvBank(bytes);
    case BankFormat::Xlsx:
        return ReadXlsxBank(bytes);
    case BankFormat::Ods:
        return ReadOdsBank(bytes);
    case BankFormat::Gift:
        return ReadGiftBank(bytes);
    case BankFormat::Aiken:
        return ReadAikenBank(bytes);
    case BankFormat::MoodleXml:
        return ReadMoodleBank(bytes);
    case BankFormat::BarText:
    case BankFormat::Unknown:
        break;
    }
    throw QnError(QStringLiteral("Этот вид файла не читается как банк вопросов."));
}

QString BankKindOfName(const QString &fileName)
{
    const QString extension = Extension(fileName);
    if (extension == QLatin1String("xlsx"))
        return QStringLiteral("таблицей Excel (.xlsx)");
    if (extension == QLatin1String("ods"))
        return QStringLiteral("таблицей OpenDocument (.ods)");
    if (extension == QLatin1String("csv"))
        return QStringLiteral("таблицей CSV (.csv)");
    if (extension == QLatin1String("gift"))
        return QStringLiteral("текстом Moodle GIFT (.gift)");
    if (extension == QLatin1String("txt"))
        return QStringLiteral("текстовым файлом (.txt)");
    if (extension == QLatin1String("xml"))
        return QStringLiteral("файлом вопросов Moodle XML (.xml)");
    return QString();
}

QString UnknownBankText(const QString &fileName, const QByteArray &bytes)
{
    QString what;
    switch (KindOfZip(bytes)) {
    case ZipKind::Xlsx:
        what = QStringLiteral("внутри таблица Excel; дайте файлу расширение .xlsx");
        break;
    case ZipKind::Ods:
        what = QStringLiteral("внутри таблица OpenDocument; дайте файлу расширение .ods");
        break;
    case ZipKind::Other:
        what = QStringLiteral("это архив zip, но не таблица");
        break;
    case ZipKind::Damaged:
        what = QStringLiteral("это повреждённый архив zip");
        break;
    case ZipKind::NotZip:
        if (IsOleFile(bytes))
            what = QStringLiteral("это файл старой версии Excel или Word; сохраните его как .xlsx или .csv");
        else if (LooksLikeText(bytes) && Extension(fileName) == QLatin1String("xml"))
            what = QStringLiteral("первый элемент в нём не <quiz>");
        else if (LooksLikeText(bytes))
            what = QStringLiteral("это текст, а не архив zip");
        else
            what = QStringLiteral("это не текст");
        break;
    }
    QString kind = BankKindOfName(fileName);
    if (kind.isEmpty())
        kind = QStringLiteral("файлом вопросов (.txt, .csv, .xlsx, .ods, .gift, .xml)");
    return QStringLiteral("Файл %1 не является %2: %3.\rНичего не добавлено.")
        .arg(DisplayPath(fileName), kind, what);
}
