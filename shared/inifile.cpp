#include "inifile.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "qnerror.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

// The file is read and rewritten as raw CP1251 bytes: a write splices the lines it changes into
// the bytes and leaves every other byte as it was, so comments, junk lines, NUL bytes and the
// file's own line breaks (CR LF, lone LF or lone CR) come out as they went in. Lines that are
// neither a header "[name]" nor an entry "key=value" belong to the section above them but are
// never read. Lines are looked at in place, without copies.

namespace {

constexpr int ValueLimit = 2047;
constexpr int ListBudget = 16384;

// Walks the lines of the bytes: a line ends at CR LF, a lone CR or a lone LF; the last line
// needs no break, and an empty tail after a final break is no line.
class LineWalk
{
public:
    explicit LineWalk(QByteArrayView bytes, qsizetype from = 0)
        : data_(bytes.data()), size_(bytes.size()), pos_(from)
    {
    }

    bool next()
    {
        if (pos_ >= size_)
            return false;
        if (cr_ < pos_)
            cr_ = Find('\r');
        if (lf_ < pos_)
            lf_ = Find('\n');
        begin = pos_;
        textEnd = std::min(cr_, lf_);
        end = textEnd;
        if (end < size_)
            end += data_[end] == '\r' && end + 1 < size_ && data_[end + 1] == '\n' ? 2 : 1;
        pos_ = end;
        return true;
    }

    QByteArrayView text() const { return QByteArrayView(data_ + begin, textEnd - begin); }

    qsizetype begin = 0;   // first byte of the line
    qsizetype textEnd = 0; // its line break, or the end of the bytes
    qsizetype end = 0;     // first byte after its line break

private:
    qsizetype Find(char c) const
    {
        const void *hit = std::memchr(data_ + pos_, c, size_t(size_ - pos_));
        return hit ? static_cast<const char *>(hit) - data_ : size_;
    }

    const char *data_;
    qsizetype size_;
    qsizetype pos_;
    qsizetype cr_ = -1;
    qsizetype lf_ = -1;
};

enum class Kind { Other, Header, Entry };

struct Parsed
{
    Kind kind = Kind::Other;
    QByteArrayView name;  // section or key name, blanks removed
    QByteArrayView value; // entry value, blanks removed, quotes still on
};

QByteArrayView Trimmed(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && uchar(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && uchar(text[end - 1]) <= 0x20)
        --end;
    return text.sliced(begin, end - begin);
}

Parsed Parse(QByteArrayView line)
{
    Parsed p;
    const QByteArrayView text = Trimmed(line);
    if (text.startsWith('[')) {
        const qsizetype close = text.lastIndexOf(']');
        if (close > 0) {
            p.kind = Kind::Header;
            p.name = Trimmed(text.sliced(1, close - 1));
        }
        return p;
    }
    const qsizetype eq = text.indexOf('=');
    if (eq <= 0)
        return p;
    p.name = Trimmed(text.first(eq));
    if (p.name.isEmpty())
        return p;
    p.kind = Kind::Entry;
    p.value = Trimmed(text.sliced(eq + 1));
    return p;
}

QByteArray NameKey(const QString &name)
{
    return UpperCp1251Bytes(TrimControls(ToCp1251(name)));
}

// Whether a stored name is `wanted` (already upper-cased) without regard to case.
bool SameName(QByteArrayView stored, const QByteArray &wanted)
{
    if (stored.size() != wanted.size())
        return false;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (UpperCp1251Byte(stored[i]) != wanted[i])
            return false;
    }
    return true;
}

QByteArrayView Unquote(QByteArrayView value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// The first section of that name: its header line and the byte range of its lines, from the
// line after the header up to the next header or the end. Found false when missing.
struct Section
{
    bool found = false;
    qsizetype header = 0; // first byte of the header line
    qsizetype body = 0;   // first byte after the header line
    qsizetype end = 0;    // first byte of the next header line, or the size of the bytes
};

Section FindSection(QByteArrayView bytes, const QByteArray &wanted, qsizetype from = 0)
{
    Section section;
    LineWalk line(bytes, from);
    while (line.next()) {
        const Parsed p = Parse(line.text());
        if (p.kind != Kind::Header)
            continue;
        if (section.found) {
            section.end = line.begin;
            return section;
        }
        if (SameName(p.name, wanted)) {
            section = {true, line.begin, line.end, bytes.size()};
        }
    }
    return section;
}

// Calls `visit` with each entry of the first section of that name, in file order.
template <typename Visit>
void ForEachEntry(QByteArrayView bytes, const QByteArray &wanted, Visit visit)
{
    const Section section = FindSection(bytes, wanted);
    if (!section.found)
        return;
    LineWalk line(bytes.first(section.end), section.body);
    while (line.next()) {
        const Parsed p = Parse(line.text());
        if (p.kind == Kind::Entry)
            visit(p);
    }
}

bool ReadFile(const QString &file, QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

QByteArray LoadBytes(const QString &file)
{
    QByteArray bytes;
    ReadFile(file, bytes);
    return bytes;
}

[[noreturn]] void RefuseName(const QString &file, const QString &what)
{
    throw QnError(QStringLiteral("Нельзя записать в файл %1:\r%2").arg(DisplayPath(file), what));
}

bool HasLineBreak(const QByteArray &bytes)
{
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0');
}

// The bytes with [begin, end) replaced by `middle`.
QByteArray Spliced(QByteArrayView bytes, qsizetype begin, qsizetype end, QByteArrayView middle)
{
    QByteArray out;
    out.reserve(bytes.size() - (end - begin) + middle.size());
    out.append(bytes.first(begin)).append(middle).append(bytes.sliced(end));
    return out;
}

} // namespace

QString IniReadText(const QString &file, const QString &section, const QString &key,
                    const QString &def)
{
    const QByteArray wantedKey = NameKey(key);
    if (wantedKey.isEmpty())
        return def;
    const QByteArray bytes = LoadBytes(file);
    std::optional<QString> found;
    ForEachEntry(bytes, NameKey(section), [&](const Parsed &p) {
        if (found || !SameName(p.name, wantedKey))
            return;
        const QByteArrayView value = Unquote(p.value);
        found = FromCp1251(value.first(std::min<qsizetype>(value.size(), ValueLimit)).toByteArray());
    });
    return found.value_or(def);
}

QVector<IniRawEntry> IniReadSectionBytes(const QString &file, const QString &section)
{
    QVector<IniRawEntry> entries;
    const QByteArray bytes = LoadBytes(file);
    ForEachEntry(bytes, NameKey(section), [&](const Parsed &p) {
        entries.append({p.name.toByteArray(), Unquote(p.value).toByteArray()});
    });
    return entries;
}

QVector<IniEntry> IniReadSection(const QString &file, const QString &section)
{
    QVector<IniEntry> entries;
    for (const IniRawEntry &raw : IniReadSectionBytes(file, section))
        entries.append({FromCp1251(raw.key), FromCp1251(raw.value)});
    return entries;
}

namespace {

// One entry checked and turned into the bytes the file holds.
struct EntryBytes
{
    QByteArray key;
    QByteArray wantedKey; // upper-cased, as names are compared
    QByteArray value;
};

EntryBytes CheckedEntry(const QString &file, const QString &key, const QString &value)
{
    const QByteArray keyBytes = TrimControls(ToCp1251(key));
    const QByteArray valueBytes = ToCp1251(value);
    if (keyBytes.isEmpty() || keyBytes.startsWith('[') || keyBytes.contains('=')
        || HasLineBreak(keyBytes))
        RefuseName(file, QStringLiteral("недопустимое имя ключа \"%1\".").arg(key));
    if (HasLineBreak(valueBytes))
        RefuseName(file, QStringLiteral("значение ключа \"%1\" содержит управляющие знаки.").arg(key));
    return {keyBytes, UpperCp1251Bytes(keyBytes), valueBytes};
}

QByteArray CheckedSection(const QString &file, const QString &section)
{
    const QByteArray sectionBytes = TrimControls(ToCp1251(section));
    if (HasLineBreak(sectionBytes))
        RefuseName(file, QStringLiteral("имя раздела содержит управляющие знаки."));
    return sectionBytes;
}

// The file's bytes with the entry set: replaced in place, appended to its section, or in a new
// section at the end; nullopt when the entry is there with that value already.
std::optional<QByteArray> WithEntry(const QByteArray &bytes, const QByteArray &sectionBytes,
                                    const EntryBytes &entry)
{
    const QByteArray entryLine = entry.key + "=" + entry.value + "\r\n";
    const Section found = FindSection(bytes, UpperCp1251Bytes(sectionBytes));
    if (!found.found) {
        // A last line without a break gets one before the new section.
        const bool open = !bytes.isEmpty() && bytes.back() != '\r' && bytes.back() != '\n';
        return bytes + (open ? "\r\n" : "") + "[" + sectionBytes + "]\r\n" + entryLine;
    }
    // A new entry goes after the last entry of the section, or after its header.
    qsizetype insertAt = found.body;
    LineWalk line(QByteArrayView(bytes).first(found.end), found.body);
    while (line.next()) {
        const Parsed p = Parse(line.text());
        if (p.kind != Kind::Entry)
            continue;
        if (SameName(p.name, entry.wantedKey)) {
            const QByteArrayView text = line.text();
            const qsizetype valueBegin = line.begin + text.indexOf('=') + 1;
            if (QByteArrayView(bytes).sliced(valueBegin, line.textEnd - valueBegin) == entry.value)
                return std::nullopt;
            return Spliced(bytes, valueBegin, line.textEnd, entry.value);
        }
        insertAt = line.end;
    }
    // That line gets a break first when it is the file's last line and has none.
    const bool open = bytes.at(insertAt - 1) != '\r' && bytes.at(insertAt - 1) != '\n';
    return Spliced(bytes, insertAt, insertAt, open ? "\r\n" + entryLine : entryLine);
}

} // namespace

void IniWriteText(const QString &file, const QString &section, const QString &key,
                  const QString &value)
{
    const QByteArray sectionBytes = CheckedSection(file, section);
    const EntryBytes entry = CheckedEntry(file, key, value);
    RewriteFile(file, [&](const QByteArray &bytes, bool) {
        return WithEntry(bytes, sectionBytes, entry);
    });
}

void IniWriteEntries(const QString &file, const QString &section, const QVector<IniEntry> &entries)
{
    const QByteArray sectionBytes = CheckedSection(file, section);
    QVector<EntryBytes> checked;
    for (const IniEntry &entry : entries)
        checked << CheckedEntry(file, entry.key, entry.value);
    RewriteFile(file, [&](const QByteArray &bytes, bool) -> std::optional<QByteArray> {
        std::optional<QByteArray> changed;
        for (const EntryBytes &entry : checked) {
            if (std::optional<QByteArray> next = WithEntry(changed ? *changed : bytes, sectionBytes, entry))
                changed = std::move(next);
        }
        return changed;
    });
}

int IniReadNumber(const QString &file, const QString &section, const QString &key, int def)
{
    const QString text = IniReadText(file, section, key, QString());
    if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        const QString digits = text.mid(2);
        for (QChar c : digits) {
            if (c.unicode() > 0x7F || !isxdigit(c.unicode()))
                return def;
        }
        bool ok = false;
        const uint value = digits.toUInt(&ok, 16);
        return ok ? int(value) : def;
    }
    // Blanks before the sign are allowed; they can only be left inside a pair of quotes.
    int blanks = 0;
    while (blanks < text.size() && text.at(blanks) == QLatin1Char(' '))
        ++blanks;
    int value = 0;
    return ParseDecimal(text.mid(blanks), value) ? value : def;
}

void IniEraseSection(const QString &file, const QString &section,
                     const std::function<void()> &beforeErase)
{
    const QByteArray wanted = NameKey(section);
    if (!QFile::exists(file))
        return;
    RewriteFile(file, [&](const QByteArray &bytes, bool exists) -> std::optional<QByteArray> {
        if (!exists)
            return std::nullopt;
        // Every section of that name goes, from its header up to the next header.
        QByteArray out;
        qsizetype kept = 0; // bytes before it are in `out` or erased
        bool erased = false;
        for (Section found = FindSection(bytes, wanted); found.found;
             found = FindSection(bytes, wanted, found.end)) {
            out.append(QByteArrayView(bytes).sliced(kept, found.header - kept));
            kept = found.end;
            erased = true;
        }
        if (!erased)
            return std::nullopt;
        if (beforeErase)
            beforeErase();
        return out.append(QByteArrayView(bytes).sliced(kept));
    });
}

void IniListSection(const QString &file, const QString &section, QStringList &list)
{
    list.clear();
    const QByteArray bytes = LoadBytes(file);
    QVector<QByteArrayView> names;
    if (section.isEmpty()) {
        LineWalk line(bytes);
        while (line.next()) {
            const Parsed p = Parse(line.text());
            if (p.kind == Kind::Header)
                names << p.name;
        }
    } else {
        ForEachEntry(bytes, NameKey(section), [&](const Parsed &p) { names << p.name; });
    }
    int used = 0;
    for (const QByteArrayView name : qAsConst(names)) {
        used += int(name.size()) + 1;
        if (used > ListBudget)
            break;
        list << FromCp1251(name.toByteArray());
    }
}

int IniCountSectionLines(const QString &file, const QString &section)
{
    QByteArray bytes;
    if (!ReadFile(file, bytes))
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(file)));
    // The whole file, as every other INI access sees it: a NUL byte is a character of its line
    // and does not end the scan. A name outside CP1251 matches no line.
    const QString headerText = QLatin1Char('[') + section + QLatin1Char(']');
    if (!IsCp1251(headerText))
        return 0;
    const QByteArray header = ToCp1251(headerText);
    bool inside = false;
    int count = 0;
    LineWalk line(bytes);
    while (line.next()) {
        const QByteArrayView text = line.text();
        if (text.startsWith('[')) {
            if (inside)
                break;
            inside = text == header;
            continue;
        }
        if (inside)
            ++count;
    }
    return count;
}
