/*
 * Shared helpers for the bank readers and writers: turning a file's bytes into text, fitting item
 * texts to the question file's CP1251 fields, reading plain text and picture sources out of HTML
 * fragments, and making safe file names, explanation pages and levels from category paths. A
 * reader goes through BankText first, then calls FitBankItem on each item it builds; FitBankItem
 * runs FitBankField over a character table that is built on the first call. BankHtmlText strips
 * tags, runs blanks together with BankCollapsedBlanks, and only then decodes entities, so
 * "&lt;b&gt;" stays text and "&#32;" survives as a space. The only state is the static lookup
 * tables.
 */
#include "bankformat.h"

#include "cp1251.h"
#include "qnerror.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>

#include <vector>

QString DecodeBankText(const QByteArray &bytes)
{
    static const QByteArray Bom("\xEF\xBB\xBF");
    const bool bom = bytes.startsWith(Bom);
    // Stateless makes an incomplete sequence at the end of the bytes count as an error, so a
    // truncated multi-byte letter sends the file to CP1251.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bom ? bytes.mid(Bom.size()) : bytes);
    // Plain ASCII reads the same either way; CP1251 letters are almost never valid UTF-8.
    if (bom || !utf8.hasError())
        return decoded;
    // The whole input, never the BOM-stripped part, goes to CP1251, since this branch is reached
    // only without a mark.
    return FromCp1251(bytes);
}

// The characters a field of the question file takes as they are: those of CP1251 but line
// breaks, tabs and "|". Looked up in a table made once, as most of a bank's text goes through.
static const std::vector<bool> &FieldCharacters()
{
    static const std::vector<bool> fitting = [] {
        // The table is indexed by UTF-16 code unit, so each QChar is checked in one step.
        // Surrogate halves are never set, so they fall into FitBankField's "?" branch.
        std::vector<bool> set(0x10000, false);
        QByteArray bytes;
        for (int b = 1; b <= 0xFF; ++b)
            bytes += char(b);
        for (const QChar ch : FromCp1251(bytes))
            if (IsCp1251(QString(ch)))
                set[ch.unicode()] = true;
        // The loop starts at byte 1, so U+0000 is marked by hand and a NUL in a field passes
        // through unchanged.
        set[0] = true;
        // These are cleared last: CP1251 holds them, but they must reach FitBankField's
        // replacement branches.
        for (const char ch : {'\r', '\n', '\t', '|'})
            set[uchar(ch)] = false;
        return set;
    }();
    return fitting;
}

// Example: "a|b\r\nc" stops the prefix scan at "|" with first = 1, then builds "a" + "/" + "b" + "
// " (CR LF taken together) + "c", giving "a/b c". "\n\n" gives two blanks.
QString FitBankField(const QString &text, bool *changed)
{
    const std::vector<bool> &fits = FieldCharacters();
    const char16_t *const chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && fits[chars[first]])
        ++first;
    // Every character that does not fit is replaced by something else, so stopping early is
    // exactly "changed".
    if (changed)
        *changed = first < size;
    // When everything fits, the text is returned as it came, and no new string is built.
    if (first == size)
        return text;
    QString fitted = text.left(first);
    fitted.reserve(size);
    for (qsizetype i = first; i < size; ++i) {
        const QChar c(chars[i]);
        if (fits[c.unicode()]) {
            fitted += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            // CR LF is one break, and so one blank.
            if (c == QLatin1Char('\r') && i + 1 < size && chars[i + 1] == u'\n')
                ++i;
            fitted += QLatin1Char(' ');
        } else if (c == QLatin1Char('|')) {
            fitted += QLatin1Char('/');
        } else {
            // A character outside CP1251; a pair of surrogates is one character.
            if (c.isHighSurrogate() && i + 1 < size && QChar(chars[i + 1]).isLowSurrogate())
                ++i;
            fitted += QLatin1Char('?');
        }
    }
    return fitted;
}

void FitBankItem(BankItem &item, QVector<BankFinding> &findings)
{
    bool changed = false;
    QuestionRow &r = item.row;
    // Every field is fitted, even after an earlier one changed. The item gets at most one finding,
    // however many fields changed.
    for (QString *field : {&r.QQ, &r.A1, &r.A2, &r.A3, &r.A4, &r.A5}) {
        bool c = false;
        *field = FitBankField(*field, &c);
        changed = changed || c;
    }
    if (changed)
        findings.append({BankFinding::Changed, item.line,
                         QStringLiteral("переводы строк, табуляции, «|» или знаки вне кодировки "
                                        "Windows-1251 заменены")});
}

void CheckBankFileSize(const QByteArray &bytes)
{
    // A file of exactly the limit is accepted. The message gives the limit in whole MB: 200 * 1024
    // * 1024 bytes reads as 200.
    if (bytes.size() > BankMaxUnpackedBytes)
        throw QnError(QStringLiteral("Файл больше %1 МБ: такой банк вопросов не читается")
                          .arg(BankMaxUnpackedBytes / (1024 * 1024)));
}

QString BankText(const QByteArray &bytes)
{
    CheckBankFileSize(bytes);
    QString text = DecodeBankText(bytes);
    // An LF-only text skips both replacements.
    if (text.contains(QLatin1Char('\r'))) {
        // CR LF must become LF before lone CRs are handled, or each pair would give two breaks.
        // For example, "a\r\r\nb" becomes "a\r\nb" and then "a\n\nb".
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

// How far after its "&" the ";" of an entity may stand: "&#x10FFFF;" and "&plusmn;" fit.
static constexpr int MaxEntityChars = 10;

// Decodes decimal and hex character references and a fixed set of names, case-sensitively.
// Anything else, such as "&AMP;", "&foo;" or "&#0;", is copied through as text.
static QString DecodeEntities(const QString &text)
{
    static const QHash<QString, QChar> named{
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0x00A0)},
        {QStringLiteral("laquo"), QChar(0x00AB)},    {QStringLiteral("raquo"), QChar(0x00BB)},
        {QStringLiteral("ndash"), QChar(0x2013)},    {QStringLiteral("mdash"), QChar(0x2014)},
        {QStringLiteral("hellip"), QChar(0x2026)},   {QStringLiteral("copy"), QChar(0x00A9)},
        {QStringLiteral("deg"), QChar(0x00B0)},      {QStringLiteral("times"), QChar(0x00D7)},
        {QStringLiteral("minus"), QChar(0x2212)},    {QStringLiteral("bull"), QChar(0x2022)},
        {QStringLiteral("lsquo"), QChar(0x2018)},    {QStringLiteral("rsquo"), QChar(0x2019)},
        {QStringLiteral("ldquo"), QChar(0x201C)},    {QStringLiteral("rdquo"), QChar(0x201D)},
        {QStringLiteral("bdquo"), QChar(0x201E)},    {QStringLiteral("sect"), QChar(0x00A7)},
        {QStringLiteral("plusmn"), QChar(0x00B1)},   {QStringLiteral("euro"), QChar(0x20AC)}};
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // An entity is short: the ";" is looked for among the next few characters only, so
        // that a text of many "&" stays linear.
        const int semicolon = text.at(i) == QLatin1Char('&')
            ? int(QStringView(text).mid(i, MaxEntityChars + 1).indexOf(QLatin1Char(';'))) + i
            : -1;
        // With no ";" in the window, semicolon is i − 1; "&;" gives i. Both fail this test, so the
        // "&" is copied as text.
        if (semicolon > i + 1) {
            const QString name = text.mid(i + 1, semicolon - i - 1);
            bool ok = false;
            uint code = 0;
            if (name.startsWith(QLatin1String("#x")) || name.startsWith(QLatin1String("#X")))
                code = name.mid(2).toUInt(&ok, 16);
            else if (name.startsWith(QLatin1Char('#')))
                code = name.mid(1).toUInt(&ok, 10);
            // This rejects 0, code points past U+10FFFF and the surrogate range. For example,
            // "&#x41;" gives 65, which is "A". A failed number falls through to the name lookup,
            // which no "#…" name matches.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                const char32_t c = code;
                out += QString::fromUcs4(&c, 1);
                // This moves to the ";", and the loop's ++i then steps past it.
                i = semicolon;
                continue;
            }
            const auto found = named.constFind(name);
            if (found != named.constEnd()) {
                out += *found;
                i = semicolon;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

QString BankHtmlText(const QString &html)
{
    QString text;
    text.reserve(html.size());
    for (int i = 0; i < html.size(); ++i) {
        if (html.at(i) != QLatin1Char('<')) {
            text += html.at(i);
            continue;
        }
        // If no ">" follows this "<", none follows any later "<" either.
        const int close = html.indexOf(QLatin1Char('>'), i);
        if (close < 0) {
            // No tag closes after this "<", nor after any later one: the rest is text. (Looking
            // again from every later "<" would take time in the square of the text's length.)
            text += QStringView(html).mid(i);
            break;
        }
        // "<br/>", "</p>", "<div class=x>": the name without its slashes.
        static const QStringList breaking{"br", "p", "div", "li", "tr", "td"};
        // "</P >" trims and lowers to "/p", whose name is "p". "<br/>" gives "br". Tags outside
        // the list, such as "<b>", leave nothing, so "a<b>c" reads "ac" while "x<br>y" reads "x
        // y".
        const QString tag = html.mid(i + 1, close - i - 1).trimmed().toLower();
        const QString name = tag.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('/'));
        if (breaking.contains(name))
            text += QLatin1Char(' ');
        i = close;
    }
    return DecodeEntities(BankCollapsedBlanks(text));
}

bool IsBankHtmlBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Leading blanks are dropped because pending is set only once out has text. Trailing blanks are
// dropped because a space is written only before a following non-blank. For example, "  a \n b  "
// becomes "a b".
QString BankCollapsedBlanks(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool pending = false;
    for (const QChar c : text) {
        if (IsBankHtmlBlank(c)) {
            pending = !out.isEmpty();
            continue;
        }
        if (pending)
            out += QLatin1Char(' ');
        pending = false;
        out += c;
    }
    return out;
}

QStringList BankHtmlPictures(const QString &html)
{
    QStringList sources;
    for (qsizetype open = html.indexOf(QLatin1Char('<')); open >= 0;
         open = html.indexOf(QLatin1Char('<'), open + 1)) {
        const qsizetype close = html.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        const QStringView tag = QStringView(html).mid(open + 1, close - open - 1);
        // "<img>" without attributes and names such as "<imgx" are passed over.
        if (!tag.startsWith(QLatin1String("img"), Qt::CaseInsensitive) || tag.size() < 4
            || !tag.at(3).isSpace())
            continue;
        // src=value, src="value" or src='value', with blanks around "=" allowed.
        for (qsizetype at = tag.indexOf(QLatin1String("src"), 0, Qt::CaseInsensitive); at >= 0;
             at = tag.indexOf(QLatin1String("src"), at + 3, Qt::CaseInsensitive)) {
            // The "src" must follow a blank, so "data-src" is not taken. Index at − 1 is in range
            // because tag[3] is a blank and "src" can only start after it.
            if (!tag.at(at - 1).isSpace())
                continue;
            qsizetype p = at + 3;
            while (p < tag.size() && tag.at(p).isSpace())
                ++p;
            if (p >= tag.size() || tag.at(p) != QLatin1Char('='))
                continue;
            ++p;
            while (p < tag.size() && tag.at(p).isSpace())
                ++p;
            // A tag ending right after "=" has no value; this gives up on the tag.
            if (p >= tag.size())
                break;
            const QChar quote = tag.at(p);
            qsizetype end;
            if (quote == QLatin1Char('"') || quote == QLatin1Char('\'')) {
                ++p;
                end = tag.indexOf(quote, p);
                // An unclosed quote takes the value to the end of the tag.
                if (end < 0)
                    end = tag.size();
            } else {
                // An unquoted value ends at a blank or "/", so "<img src=a.png/>" gives "a.png".
                end = p;
                while (end < tag.size() && !tag.at(end).isSpace() && tag.at(end) != QLatin1Char('/'))
                    ++end;
            }
            const QString source = DecodeEntities(tag.mid(p, end - p).toString()).trimmed();
            if (!source.isEmpty())
                sources << source;
            // Only the first usable src of a tag is taken.
            break;
        }
        // The next "<" is searched for after this tag's ">".
        open = close;
    }
    return sources;
}

// Example: "Мой рисунок (1).png" becomes "Мой_рисунок_1_png". The dot goes like any other
// character. A "_" already in the name is kept as is, and a trailing "-" stays.
QString BankSafeName(const QString &name)
{
    QString safe;
    for (const QChar c : name) {
        const bool fits = (c.isLetterOrNumber() && IsCp1251(QString(c))) || c == QLatin1Char('-')
            || c == QLatin1Char('_');
        if (fits)
            safe += c;
        else if (!safe.isEmpty() && !safe.endsWith(QLatin1Char('_')))
            safe += QLatin1Char('_');
    }
    while (safe.endsWith(QLatin1Char('_')))
        safe.chop(1);
    while (safe.startsWith(QLatin1Char('-')) || safe.startsWith(QLatin1Char('_')))
        safe.remove(0, 1);
    return safe;
}

bool IsBankPictureName(const QString &name)
{
    static const QStringList kinds{"png", "jpg", "jpeg", "gif", "bmp", "webp", "svg"};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Requiring dot > 0 makes ".png" alone, or a name without a dot, not a picture. The extension
    // is compared in lower case.
    return dot > 0 && kinds.contains(name.mid(dot + 1).toLower());
}

static QString PageAddress(const QString &folder, const QString &name)
{
    // Folder and name are percent-encoded separately, so a "/" inside either becomes %2F and only
    // the joining slash separates them. The result is ASCII, so Latin-1 reads it correctly.
    return QString::fromLatin1(QUrl::toPercentEncoding(folder) + '/' + QUrl::toPercentEncoding(name));
}

QByteArray BankPageHtml(const BankPage &page, const QString &folder)
{
    // Title and text are escaped. The picture addresses need no escaping because they hold only
    // percent-encoded ASCII.
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>%1</title>\n</head>\n<body>\n<p>%2</p>\n")
                       .arg(page.title.toHtmlEscaped(), page.text.toHtmlEscaped());
    for (const BankFile &picture : page.pictures)
        html += QStringLiteral("<p><img src=\"%1\" alt=\"%2\"></p>\n")
                    .arg(PageAddress(folder, picture.name), picture.name.toHtmlEscaped());
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

int BankCategoryLevel(const QString &path)
{
    QString last = path;
    // Example: "a/b//7" becomes "a/b\x017", whose last part "b\x017" is not a number, giving −1.
    // "$course$/top/База/7" gives 7.
    last.replace(QStringLiteral("//"), QStringLiteral("\x01")); // a doubled slash is part of a name
    last = last.section(QLatin1Char('/'), -1).trimmed();
    bool ok = false;
    const int level = last.toInt(&ok);
    // "16", "-1" or a non-number all give −1, meaning no level.
    return ok && level >= 0 && level <= 15 ? level : -1;
}
