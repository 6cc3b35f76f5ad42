/*
 * Converts between single-byte code pages and UTF-16 through lookup tables built once, on first
 * use, from Qt's decoders. It also upper-cases CP1251 through a 256-byte table that is itself
 * built from the CP1251 page. The QString functions map each character to its byte, pass it
 * through that table and map it back, so text stays CP1251 throughout.
 */
#include "cp1251.h"

#include <QStringDecoder>

#include <vector>

namespace {

// One table per single-byte code page, built once: byte -> character, and character -> byte for
// every UTF-16 code unit (NoByte where the code page has none).
struct CodePage
{
    static constexpr quint16 NoByte = 0xFFFF;
    QChar toUnicode[256];
    // 65536 entries, indexed directly by the UTF-16 code unit, so any character, surrogates
    // included, is looked up in one step.
    std::vector<quint16> fromUnicode = std::vector<quint16>(0x10000, NoByte);

    // The byte of a character, or NoByte.
    quint16 byteOf(QChar c) const { return fromUnicode[c.unicode()]; }

    explicit CodePage(const char *name)
    {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder decoder(name);
        const QString text = decoder.isValid() ? decoder.decode(all) : QString();
        for (int i = 0; i < 256; ++i) {
            // When Qt lacks the decoder or yields other than 256 characters, every byte falls back
            // to the character of its own value.
            QChar c = text.size() == 256 ? text.at(i) : QChar(i < 128 ? i : 0xFFFD);
            // A byte the code page leaves unassigned keeps its own value as a C1 control
            // character, so every byte survives the round trip.
            if (c.unicode() == 0xFFFD)
                c = QChar(i);
            toUnicode[i] = c;
            // When two bytes decode to the same character, the lower byte is kept, so encoding
            // gives one fixed byte.
            if (fromUnicode[c.unicode()] == NoByte)
                fromUnicode[c.unicode()] = quint16(i);
        }
    }

    QString decode(const QByteArray &bytes) const
    {
        // One character per byte, so the output has exactly the input's length.
        QString out(bytes.size(), Qt::Uninitialized);
        QChar *d = out.data();
        for (char b : bytes)
            *d++ = toUnicode[uchar(b)];
        return out;
    }

    QByteArray encode(const QString &text) const
    {
        // Each unmappable character becomes one '?', so the byte count always equals the character
        // count.
        QByteArray out(text.size(), Qt::Uninitialized);
        char *d = out.data();
        for (QChar c : text) {
            const quint16 byte = byteOf(c);
            *d++ = byte == NoByte ? '?' : char(byte);
        }
        return out;
    }
};

const CodePage &Cp1251()
{
    static const CodePage page("windows-1251");
    return page;
}

const CodePage &Cp866()
{
    static const CodePage page("IBM866");
    return page;
}

// Upper case of every CP1251 byte, computed once through Unicode.
struct UpperTable
{
    uchar upper[256];

    UpperTable()
    {
        const CodePage &page = Cp1251();
        for (int i = 0; i < 256; ++i) {
            upper[i] = uchar(i);
            const QString up = QString(page.toUnicode[i]).toUpper();
            // Skips characters whose upper case is several characters; they stay as they are. For
            // example, 0xE0 ('а') maps to 0xC0 ('А').
            if (up.size() != 1)
                continue;
            const quint16 byte = page.byteOf(up.at(0));
            if (byte != CodePage::NoByte)
                upper[i] = uchar(byte);
        }
    }
};

const UpperTable &Upper()
{
    static const UpperTable table;
    return table;
}

} // namespace

QString FromCp1251(const QByteArray &bytes)
{
    return Cp1251().decode(bytes);
}

QByteArray ToCp1251(const QString &text)
{
    return Cp1251().encode(text);
}

bool IsCp1251(const QString &text)
{
    const CodePage &page = Cp1251();
    // Empty text has nothing to reject, so it counts as CP1251.
    for (QChar c : text) {
        if (page.byteOf(c) == CodePage::NoByte)
            return false;
    }
    return true;
}

QString FromCp866(const QByteArray &bytes)
{
    return Cp866().decode(bytes);
}

QByteArray ToCp866(const QString &text)
{
    return Cp866().encode(text);
}

QByteArray UpperCp1251Bytes(const QByteArray &bytes)
{
    const UpperTable &table = Upper();
    QByteArray out = bytes;
    for (char &b : out)
        b = char(table.upper[uchar(b)]);
    return out;
}

char UpperCp1251Byte(char byte)
{
    return char(Upper().upper[uchar(byte)]);
}

QChar UpperCp1251Char(QChar c)
{
    const CodePage &page = Cp1251();
    const quint16 byte = page.byteOf(c);
    // A character with no CP1251 byte comes back unchanged.
    if (byte == CodePage::NoByte)
        return c;
    return page.toUnicode[Upper().upper[byte]];
}

QString UpperCp1251(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        c = UpperCp1251Char(c);
    return out;
}
