/*
 * Implements the INI store on raw CP1251 lines: each read loads the file, splits it into lines
 * that keep their own breaks, finds the first section whose header matches and parses its entries.
 * Each write does the same on the bytes RewriteFile hands its callback, edits the line list and
 * joins it back, so untouched lines keep their bytes. Names match by uppercasing both sides in
 * CP1251: the wanted name once through NameKey, each stored one through SameName. Nothing is kept
 * between calls.
 */
#include "qn_ini.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "qnerror.h"

#include <QFile>

#include <cctype>

// The file is kept as raw CP1251 lines with their own line ends, so that a rewrite changes only
// the lines it means to change: comments, junk lines, NUL bytes and the file's own line breaks
// (CR LF, lone LF or lone CR) come out as they went in. Lines that are neither a header
// "[name]" nor an entry "key=value" belong to the section above them but are never read.

namespace {

// Most bytes of a value IniReadText returns; CP1251 has one byte per character, so also 2047
// characters.
constexpr int ValueLimit = 2047;
// Total cost allowed for IniListSection's list; each name costs its byte length plus one.
constexpr int ListBudget = 16384;

// text holds the line without its break; eol holds the exact break bytes, and is empty only for a
// last line with no break.
struct IniLine
{
    QByteArray text;
    QByteArray eol;
};
using IniLines = QVector<IniLine>;

enum class Kind { Other, Header, Entry };

struct Parsed
{
    Kind kind = Kind::Other;
    QByteArray name;  // section or key name, blanks removed
    QByteArray value; // entry value, blanks removed, quotes still on
};

// Example: "a\r\nb\rc" gives {a, CR LF}, {b, CR}, {c, empty}; "a\n" gives only {a, LF}, with no
// empty line after it; empty input gives no lines.
IniLines SplitLines(const QByteArray &bytes)
{
    IniLines lines;
    int start = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        const int eolLength = (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n') ? 2 : 1;
        lines.append({bytes.mid(start, i - start), bytes.mid(i, eolLength)});
        i += eolLength - 1;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append({bytes.mid(start), QByteArray()});
    return lines;
}

QByteArray JoinLines(const IniLines &lines)
{
    QByteArray out;
    for (const IniLine &line : lines)
        out += line.text + line.eol;
    return out;
}

// A header needs a leading "[" and a "]" after it; the name lies between the first "[" and the
// last "]", so "[a]x" is header a and a lone "[" is Other. An entry needs an "=" after at least
// one character, so "=x" is Other.
Parsed Parse(const QByteArray &line)
{
    Parsed p;
    const QByteArray text = TrimControls(line);
    if (text.startsWith('[')) {
        const int close = text.lastIndexOf(']');
        if (close > 0) {
            p.kind = Kind::Header;
            p.name = TrimControls(text.mid(1, close - 1));
        }
        return p;
    }
    const int eq = text.indexOf('=');
    if (eq <= 0)
        return p;
    p.name = TrimControls(text.left(eq));
    if (p.name.isEmpty())
        return p;
    p.kind = Kind::Entry;
    p.value = TrimControls(text.mid(eq + 1));
    return p;
}

QByteArray NameKey(const QString &name)
{
    return UpperCp1251Bytes(TrimControls(ToCp1251(name)));
}

// `wanted` must already be uppercased, as NameKey gives it; only the stored side is converted
// here.
bool SameName(const QByteArray &stored, const QByteArray &wanted)
{
    return UpperCp1251Bytes(stored) == wanted;
}

// Example: "'ab'" gives ab, "''" gives empty; a lone quote or a mismatched pair stays as it is.
QByteArray Unquote(const QByteArray &value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The lines of the first section of that name: [header, end). Header -1 when missing.
struct Span
{
    int header = -1;
    int end = -1;
};

// The span ends at the next header of any name, so a second section of the same name lies outside
// it. `from` lets IniEraseSection restart where it just erased.
Span FindSection(const IniLines &lines, const QByteArray &wanted, int from = 0)
{
    Span span;
    for (int i = from; i < lines.size(); ++i) {
        const Parsed p = Parse(lines.at(i).text);
        if (p.kind != Kind::Header)
            continue;
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (SameName(p.name, wanted))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

bool ReadFile(const QString &file, QByteArray &bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return true;
}

// A file that cannot be opened reads as no lines, so every reader falls back to its default or
// empty result.
IniLines LoadLines(const QString &file)
{
    QByteArray bytes;
    if (!ReadFile(file, bytes))
        return {};
    return SplitLines(bytes);
}

[[noreturn]] void RefuseName(const QString &file, const QString &what)
{
    throw QnError(QStringLiteral("Нельзя записать в файл %1:\r%2").arg(DisplayPath(file), what));
}

// Counts NUL with CR and LF, so a name or value holding any of the three is refused.
bool HasLineBreak(const QByteArray &bytes)
{
    return bytes.contains('\r') || bytes.contains('\n') || bytes.contains('\0');
}

} // namespace

QString IniReadText(const QString &file, const QString &section, const QString &key,
                    const QString &def)
{
    const QByteArray wantedKey = NameKey(key);
    // A key that is empty after trimming matches nothing, so the file is not even read.
    if (wantedKey.isEmpty())
        return def;
    const IniLines lines = LoadLines(file);
    const Span span = FindSection(lines, NameKey(section));
    // With no section, header is -1 and the loop ends at once. Only the first matching key counts,
    // and the limit is applied before decoding.
    for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const Parsed p = Parse(lines.at(i).text);
        if (p.kind == Kind::Entry && SameName(p.name, wantedKey))
            return FromCp1251(Unquote(p.value).left(ValueLimit));
    }
    return def;
}

QVector<IniEntry> IniReadSection(const QString &file, const QString &section)
{
    QVector<IniEntry> entries;
    const IniLines lines = LoadLines(file);
    const Span span = FindSection(lines, NameKey(section));
    for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const Parsed p = Parse(lines.at(i).text);
        if (p.kind == Kind::Entry)
            entries.append({FromCp1251(p.name), FromCp1251(Unquote(p.value))});
    }
    return entries;
}

void IniWriteText(const QString &file, const QString &section, const QString &key,
                  const QString &value)
{
    // The section name is trimmed like the key and may be empty; only CR, LF and NUL are refused
    // in it. The value is not trimmed.
    const QByteArray sectionBytes = TrimControls(ToCp1251(section));
    const QByteArray keyBytes = TrimControls(ToCp1251(key));
    const QByteArray valueBytes = ToCp1251(value);
    if (HasLineBreak(sectionBytes))
        RefuseName(file, QStringLiteral("имя раздела содержит управляющие знаки."));
    if (keyBytes.isEmpty() || keyBytes.startsWith('[') || keyBytes.contains('=')
        || HasLineBreak(keyBytes))
        RefuseName(file, QStringLiteral("недопустимое имя ключа \"%1\".").arg(key));
    if (HasLineBreak(valueBytes))
        RefuseName(file, QStringLiteral("значение ключа \"%1\" содержит управляющие знаки.").arg(key));

    const QByteArray wantedSection = UpperCp1251Bytes(sectionBytes);
    const QByteArray wantedKey = UpperCp1251Bytes(keyBytes);
    RewriteFile(file, [&](const QByteArray &bytes, bool) -> std::optional<QByteArray> {
        IniLines lines = SplitLines(bytes);
        const Span span = FindSection(lines, wantedSection);
        if (span.header < 0) {
            // The header must not run into a last line without a break: "x=1" becomes
            // "x=1\r\n[S]\r\nk=v\r\n".
            if (!lines.isEmpty() && lines.last().eol.isEmpty())
                lines.last().eol = "\r\n";
            lines.append({"[" + sectionBytes + "]", "\r\n"});
            lines.append({keyBytes + "=" + valueBytes, "\r\n"});
            return JoinLines(lines);
        }
        // With no entries lastEntry stays at the header, so the new key goes right below it;
        // otherwise it follows the last entry, above trailing comments or blank lines.
        int lastEntry = span.header;
        for (int i = span.header + 1; i < span.end; ++i) {
            const Parsed p = Parse(lines.at(i).text);
            if (p.kind != Kind::Entry)
                continue;
            if (SameName(p.name, wantedKey)) {
                const QByteArray &text = lines.at(i).text;
                // Keeps the raw line up to its first "=", leading blanks and the key's spelling
                // included: "Key = old" becomes "Key =new".
                const QByteArray replaced = text.left(text.indexOf('=') + 1) + valueBytes;
                if (replaced == text)
                    return std::nullopt;
                lines[i].text = replaced;
                return JoinLines(lines);
            }
            lastEntry = i;
        }
        if (lines.at(lastEntry).eol.isEmpty())
            lines[lastEntry].eol = "\r\n";
        lines.insert(lastEntry + 1, {keyBytes + "=" + valueBytes, "\r\n"});
        return JoinLines(lines);
    });
}

int IniReadNumber(const QString &file, const QString &section, const QString &key, int def)
{
    const QString text = IniReadText(file, section, key, QString());
    // Every character after the prefix must be an ASCII hex digit; the 0x7F check keeps isxdigit
    // in its allowed range. "0x1G" gives def; "0xFFFFFFFF" comes back as -1; a value above that
    // fails toUInt; a bare "0x" takes the decimal path.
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

void IniEraseSection(const QString &file, const QString &section)
{
    const QByteArray wanted = NameKey(section);
    // A missing file has nothing to erase, so no rewrite starts; the callback also gives nullopt
    // when told the file does not exist.
    if (!QFile::exists(file))
        return;
    RewriteFile(file, [&](const QByteArray &bytes, bool exists) -> std::optional<QByteArray> {
        if (!exists)
            return std::nullopt;
        IniLines lines = SplitLines(bytes);
        bool erased = false;
        // After each erase, the search restarts at the same index, now the line after the erased
        // span, so every section of that name goes: [A] [B] [a] leaves [B].
        for (Span span = FindSection(lines, wanted); span.header >= 0;
             span = FindSection(lines, wanted, span.header)) {
            lines.erase(lines.begin() + span.header, lines.begin() + span.end);
            erased = true;
        }
        if (!erased)
            return std::nullopt;
        return JoinLines(lines);
    });
}

void IniListSection(const QString &file, const QString &section, QStringList &list)
{
    list.clear();
    const IniLines lines = LoadLines(file);
    QVector<QByteArray> names;
    if (section.isEmpty()) {
        for (const IniLine &line : lines) {
            const Parsed p = Parse(line.text);
            if (p.kind == Kind::Header)
                names << p.name;
        }
    } else {
        const Span span = FindSection(lines, NameKey(section));
        for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
            const Parsed p = Parse(lines.at(i).text);
            if (p.kind == Kind::Entry)
                names << p.name;
        }
    }
    int used = 0;
    // Names are given as stored, not uppercased. With names of 99 bytes, 163 fit (16300) and the
    // 164th would reach 16400, so the list stops there.
    for (const QByteArray &name : qAsConst(names)) {
        used += name.size() + 1;
        if (used > ListBudget)
            break;
        list << FromCp1251(name);
    }
}

// Unlike the other functions, this compares whole untrimmed lines case-sensitively, so " [A]" or
// "[a]" does not open section A. Blank and comment lines inside count too: "[A]\r\nx\r\n\r\n[B]"
// gives 2. Other headers before a match do not stop the scan.
int IniCountSectionLines(const QString &file, const QString &section)
{
    QByteArray bytes;
    if (!ReadFile(file, bytes))
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(file)));
    // The whole file, as every other INI access sees it: a NUL byte is a character of its line
    // and does not end the scan.
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    bool inside = false;
    int count = 0;
    for (const IniLine &raw : SplitLines(bytes)) {
        const QString line = FromCp1251(raw.text);
        if (line.startsWith(QLatin1Char('['))) {
            if (inside)
                break;
            inside = line == header;
            continue;
        }
        if (inside)
            ++count;
    }
    return count;
}
