/*
 * Tests the CP1251 INI store by writing raw fixture bytes into a fresh temporary directory,
 * calling the store's read, write, erase, list and count functions, and checking either the
 * returned values or the exact bytes left on disk. Most checks are table driven: each `_data` slot
 * supplies rows that its matching test replays one at a time. The `plain` namespace restates the
 * reading and writing rules over a list of lines. A randomized test compares the store against
 * that model on generated files, so odd line breaks, NULs and malformed headers are covered beyond
 * the fixed rows.
 */
#include "atomicfile.h"
#include "cp1251.h"
#include "inifile.h"
#include "qnerror.h"
#include "testsupport.h"

#include <QtTest>

#include <random>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

// INI fixtures are written in UTF-8 here and stored as CP1251, as the programs keep them.
static QByteArray Cp(const char *utf8)
{
    return ToCp1251(QString::fromUtf8(utf8));
}

// QTest calls init before every test slot, so each test and each data row works on its own empty
// directory and never sees files left by another.
class TestIni : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readText_data();
    void readText();
    void readMissingFileGivesDefault();
    void readNumber_data();
    void readNumber();

    void writeText_data();
    void writeText();
    void writeCreatesTheFile();
    void writeRefusesWhatOneEntryCannotCarry_data();
    void writeRefusesWhatOneEntryCannotCarry();
    void writeIntoMissingFolderFails();
    void failedWriteLeavesTheOldFile();
    void valuesRoundTrip_data();
    void valuesRoundTrip();

    void eraseSection_data();
    void eraseSection();
    void eraseOnMissingFileCreatesNothing();
    void beforeEraseRunsUnderTheLockOnlyWhenSomethingGoes();

    void listSection_data();
    void listSection();
    void listStopsAtItsBudget();

    void countSectionLines_data();
    void countSectionLines();
    void countOnMissingFileFails();

    void writesAndReadsFollowTheLineRules();

private:
    // Only meaningful after init has created m_dir; every test uses this one file name inside it.
    QString path() const { return m_dir->filePath(QStringLiteral("t.ini")); }
    // Reassigned in each init; the previous QTemporaryDir is destroyed then, which by default
    // removes its directory and files.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestIni::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The store's rules stated plainly on a list of lines, each with its own break, for comparison
// with the store on files of many shapes.
namespace plain {

// One physical line with its break kept apart, so Join can rebuild the input byte for byte.
struct Line
{
    QByteArray text;
    // The exact break bytes ("\r\n", "\r" or "\n"), or empty for a final line that ends the file
    // without one.
    QByteArray eol;
};

// An empty input gives no lines, and "\n\n" gives two empty lines; for example "a\rb\r\n" splits
// into {"a","\r"} and {"b","\r\n"}.
QVector<Line> Split(const QByteArray &bytes)
{
    QVector<Line> lines;
    int start = 0;
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) != '\r' && bytes.at(i) != '\n')
            continue;
        // A CR directly followed by LF is one two-byte break, while a lone CR or lone LF is a
        // break of one byte.
        const int eol = bytes.at(i) == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n' ? 2 : 1;
        lines.append({bytes.mid(start, i - start), bytes.mid(i, eol)});
        // Steps past the LF of a CRLF so it is not taken as a second, empty line.
        i += eol - 1;
        start = i + 1;
    }
    // Text after the last break becomes a line with an empty eol, which Write must later give a
    // break before appending.
    if (start < bytes.size())
        lines.append({bytes.mid(start), QByteArray()});
    return lines;
}

// The name runs up to the last ']', so "[A]B]" names "A]B"; "[A" has no ']' and is not a header,
// while "[]" is a header with an empty name.
bool Header(const QByteArray &line, QByteArray &name)
{
    const QByteArray text = TrimControls(line);
    const int close = text.lastIndexOf(']');
    if (!text.startsWith('[') || close <= 0)
        return false;
    name = TrimControls(text.mid(1, close - 1));
    return true;
}

// A line starting with '[' is never an entry, even without ']'. The name is everything before the
// first '=', so "k=a=b" yields value "a=b", ";c=1" yields an entry named ";c", and "=x" or a name
// that trims to nothing is rejected.
bool Entry(const QByteArray &line, QByteArray &name, QByteArray &value)
{
    const QByteArray text = TrimControls(line);
    const int eq = text.indexOf('=');
    if (text.startsWith('[') || eq <= 0)
        return false;
    name = TrimControls(text.left(eq));
    value = TrimControls(text.mid(eq + 1));
    return !name.isEmpty();
}

// Names match without regard to case by comparing their upper-cased CP1251 bytes, which covers
// bytes above 0x7F as well as ASCII.
bool Same(const QByteArray &a, const QByteArray &b)
{
    return UpperCp1251Bytes(a) == UpperCp1251Bytes(b);
}

// The first section of that name as [header, end) line indexes; header -1 when missing.
std::pair<int, int> Find(const QVector<Line> &lines, const QByteArray &section)
{
    int header = -1;
    QByteArray name;
    for (int i = 0; i < lines.size(); ++i) {
        if (!Header(lines.at(i).text, name))
            continue;
        // Any later header ends the matched section, whatever its name, so a second "[a]" after
        // "[A]" is not merged into the first.
        if (header >= 0)
            return {header, i};
        if (Same(name, section))
            header = i;
    }
    // With no later header the section runs to the last line; when the section is missing, header
    // stays -1.
    return {header, int(lines.size())};
}

QByteArray Join(const QVector<Line> &lines)
{
    QByteArray out;
    for (const Line &line : lines)
        out += line.text + line.eol;
    return out;
}

// Model of IniWriteText: replace the first matching key in the first matching section, otherwise
// insert a new entry, and otherwise append a new section.
QByteArray Write(const QByteArray &bytes, const QByteArray &section, const QByteArray &key,
                 const QByteArray &value)
{
    QVector<Line> lines = Split(bytes);
    const auto [header, end] = Find(lines, section);
    // Missing section: the header and the entry go at the end, each with CRLF. For example
    // "[A]\r\nk=1" with B/x=2 becomes "[A]\r\nk=1\r\n[B]\r\nx=2\r\n".
    if (header < 0) {
        if (!lines.isEmpty() && lines.last().eol.isEmpty())
            lines.last().eol = "\r\n";
        lines.append({"[" + section + "]", "\r\n"});
        lines.append({key + "=" + value, "\r\n"});
        return Join(lines);
    }
    // Starts at the header, so in a section with no entries the new entry goes directly under the
    // header.
    int last = header;
    QByteArray name, stored;
    for (int i = header + 1; i < end; ++i) {
        if (!Entry(lines.at(i).text, name, stored))
            continue;
        if (Same(name, key)) {
            QByteArray &text = lines[i].text;
            // Keeps everything up to the first '=' (original spelling and blanks) and the line's
            // own break; " k =1" becomes " k =22".
            text = text.left(text.indexOf('=') + 1) + value;
            return Join(lines);
        }
        // Tracks only entries, so comments and blank lines after the last entry stay below the
        // inserted one.
        last = i;
    }
    // "[A]\rk=1\r;c" with j=2 gives "[A]\rk=1\rj=2\r\n;c": the old line keeps its CR and the new
    // one gets CRLF.
    if (lines.at(last).eol.isEmpty())
        lines[last].eol = "\r\n";
    lines.insert(last + 1, {key + "=" + value, "\r\n"});
    return Join(lines);
}

// Model of IniReadSection: every entry of the first matching section in file order, duplicates
// included, as "name=value".
QStringList Read(const QByteArray &bytes, const QByteArray &section)
{
    const QVector<Line> lines = Split(bytes);
    const auto [header, end] = Find(lines, section);
    QStringList entries;
    QByteArray name, value;
    // Testing header >= 0 in the loop condition makes a missing section yield an empty list.
    for (int i = header + 1; header >= 0 && i < end; ++i) {
        if (!Entry(lines.at(i).text, name, value))
            continue;
        // Strips only one pair, and only when both ends hold the same quote character; a lone '"'
        // or mixed quotes stay as they are.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        entries << FromCp1251(name) + QLatin1Char('=') + FromCp1251(value);
    }
    return entries;
}

} // namespace plain

void TestIni::writesAndReadsFollowTheLineRules()
{
    // Pieces cover odd headers, entries with blanks and quotes, junk, comments and bytes above
    // 0x7F. The NUL-led piece is sized explicitly because its literal contains a NUL byte.
    const QByteArray pieces[] = {"[A]", "[a]", " [ A ] ", "[B]", "[A", "[A]x]", "[]", "k=1",
                                 "K = 2", "j=", " k = \"q\" ", "=x", ";c", "", "k",
                                 QByteArray("\0k=0", 4), "\tn\t=\t3", "\xE0=\xC0"};
    const QByteArray breaks[] = {"\r\n", "\r", "\n"};
    const QByteArray sections[] = {"A", "a", "B", "C"};
    const QByteArray keys[] = {"k", "K", "j", "n", "\xC0"};
    const QByteArray values[] = {"1", "v w", ""};
    // A fixed seed makes every run generate the same 200 cases, so a failure can be reproduced.
    std::mt19937 random(20261216);
    for (int n = 0; n < 200; ++n) {
        QByteArray before;
        // Zero to eight lines. The last line gets a break only half the time, so files without a
        // final break are covered.
        const int lines = int(random() % 9);
        for (int i = 0; i < lines; ++i) {
            before += pieces[random() % std::size(pieces)];
            if (i + 1 < lines || random() % 2)
                before += breaks[random() % std::size(breaks)];
        }
        const QByteArray section = sections[random() % std::size(sections)];
        const QByteArray key = keys[random() % std::size(keys)];
        const QByteArray value = values[random() % std::size(values)];
        // Percent-encodes the case so NULs and control bytes print readably in a failure message,
        // keeping the listed separator characters literal.
        const QString what = QString::fromLatin1((before + " <- " + section + "/" + key + "=" + value).toPercentEncoding(" <-/="));

        WriteBytes(path(), before);
        QStringList entries;
        for (const IniEntry &entry : IniReadSection(path(), FromCp1251(section)))
            entries << entry.key + QLatin1Char('=') + entry.value;
        // Reading is checked on the untouched bytes before the write changes them.
        QVERIFY2(entries == plain::Read(before, section), qPrintable(what));

        IniWriteText(path(), FromCp1251(section), FromCp1251(key), FromCp1251(value));
        // The write must produce exactly the model's bytes, including every kept foreign line
        // break.
        QVERIFY2(ReadBytes(path()) == plain::Write(before, section, key, value), qPrintable(what));
    }
}

void TestIni::readText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // A default distinct from any stored value separates a missing key from an empty one.
    const QString def = QStringLiteral("DEF");
    QTest::newRow("plain") << QByteArray("[A]\r\nk=v\r\n") << "A" << "k" << "v";
    QTest::newRow("names ignore case, cyrillic too")
        << Cp("[урок]\r\nКлюч=Знач\r\n") << QStringLiteral("УРОК") << QStringLiteral("клЮЧ")
        << QStringLiteral("Знач");
    QTest::newRow("blanks around key and value")
        << QByteArray("[A]\r\n  k  =  v w \t\r\n") << "A" << "k" << "v w";
    QTest::newRow("double quotes keep inner blanks")
        << QByteArray("[A]\r\nk= \"  v  \" \r\n") << "A" << "k" << "  v  ";
    QTest::newRow("single quotes") << QByteArray("[A]\r\nk='v'\r\n") << "A" << "k" << "v";
    // ""v"" loses only its outer pair, leaving "v" with its own quotes.
    QTest::newRow("one pair of quotes only")
        << QByteArray("[A]\r\nk=\"\"v\"\"\r\n") << "A" << "k" << "\"v\"";
    QTest::newRow("unmatched quotes stay") << QByteArray("[A]\r\nk=\"v'\r\n") << "A" << "k" << "\"v'";
    QTest::newRow("empty value is not the default") << QByteArray("[A]\r\nk=\r\n") << "A" << "k" << "";
    QTest::newRow("value holds =") << QByteArray("[A]\r\nk=a=b\r\n") << "A" << "k" << "a=b";
    QTest::newRow("missing key") << QByteArray("[A]\r\nj=v\r\n") << "A" << "k" << def;
    QTest::newRow("missing section") << QByteArray("[A]\r\nk=v\r\n") << "B" << "k" << def;
    QTest::newRow("key of the next section") << QByteArray("[A]\r\n[B]\r\nk=v\r\n") << "A" << "k" << def;
    // An entry above the first header belongs to no section.
    QTest::newRow("entry before any header") << QByteArray("k=v\r\n[A]\r\n") << "A" << "k" << def;
    QTest::newRow("first of two same sections")
        << QByteArray("[A]\r\nk=1\r\n[a]\r\nk=2\r\n") << "A" << "k" << "1";
    QTest::newRow("first of two same keys") << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << "A" << "k" << "1";
    QTest::newRow("blanks inside the brackets") << QByteArray("[ A ]\r\nk=v\r\n") << "A" << "k" << "v";
    QTest::newRow("header name holds ]") << QByteArray("[A]B]\r\nk=v\r\n") << "A]B" << "k" << "v";
    QTest::newRow("empty section name") << QByteArray("[]\r\nk=v\r\n") << "" << "k" << "v";
    QTest::newRow("lone LF") << QByteArray("[A]\nj=1\nk=v") << "A" << "k" << "v";
    QTest::newRow("lone CR") << QByteArray("[A]\rj=1\rk=v\r") << "A" << "k" << "v";
    QTest::newRow("comments and junk are passed over")
        << QByteArray(";c\r\n[A]\r\n; k=x\r\njunk\r\n=x\r\nk=v\r\n") << "A" << "k" << "v";
    // "[B" lacks ']', so it is junk inside A and k=v still belongs to A; the next row shows it
    // opens no section B.
    QTest::newRow("header without ] is junk of the section above")
        << QByteArray("[A]\r\n[B\r\nk=v\r\n") << "A" << "k" << "v";
    QTest::newRow("header without ] opens nothing")
        << QByteArray("[A]\r\n[B\r\nk=v\r\n") << "B" << "k" << def;
    // The length 19 is given because the literal holds NULs: 5 + 6 + 3 + 5 bytes.
    QTest::newRow("NUL bytes in other lines")
        << QByteArray("[A]\r\nj=\0x\r\n\0\r\nk=v\r\n", 19) << "A" << "k" << "v";
    // A 3000-character value is expected back cut to its first 2047 characters.
    QTest::newRow("value cut at 2047 characters")
        << QByteArray("[A]\r\nk=" + QByteArray(3000, 'x') + "\r\n") << "A" << "k"
        << QString(2047, QLatin1Char('x'));
    // A 1 MiB line of '[' has no ']', so it is junk rather than a header and does not end section
    // A.
    QTest::newRow("very long junk line")
        << QByteArray("[A]\r\n" + QByteArray(1 << 20, '[') + "\r\nk=v\r\n") << "A" << "k" << "v";
}

void TestIni::readText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    WriteBytes(path(), file);
    QCOMPARE(IniReadText(path(), section, key, QStringLiteral("DEF")), expected);
}

void TestIni::readMissingFileGivesDefault()
{
    // Reading a missing file gives the defaults and an empty section, and must not create the
    // file.
    QCOMPARE(IniReadText(path(), "A", "k", "DEF"), QStringLiteral("DEF"));
    QCOMPARE(IniReadNumber(path(), "A", "k", 5), 5);
    QVERIFY(IniReadSection(path(), "A").isEmpty());
    QVERIFY(!QFile::exists(path()));
}

void TestIni::readNumber_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("hex") << QByteArray("0x1A") << 26;
    QTest::newRow("hex capital X") << QByteArray("0X1a") << 26;
    // All 32 bits set come back as -1, since the bits are taken as a signed int.
    QTest::newRow("hex all bits") << QByteArray("0xFFFFFFFF") << -1;
    // More than 32 bits of hex is rejected, so the default 777 is returned.
    QTest::newRow("hex too long") << QByteArray("0x100000000") << 777;
    QTest::newRow("hex with junk") << QByteArray("0x1G") << 777;
    QTest::newRow("0x alone") << QByteArray("0x") << 777;
    QTest::newRow("decimal") << QByteArray("42") << 42;
    // A leading zero is read as decimal 13, not as octal.
    QTest::newRow("leading zero") << QByteArray("013") << 13;
    QTest::newRow("sign") << QByteArray("-7") << -7;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("blanks around") << QByteArray("  12 ") << 12;
    QTest::newRow("letters after digits") << QByteArray("12abc") << 777;
    QTest::newRow("blank inside") << QByteArray("1 2") << 777;
    QTest::newRow("empty") << QByteArray("") << 777;
    QTest::newRow("overflow") << QByteArray("99999999999") << 777;
    QTest::newRow("quoted") << QByteArray("\"5\"") << 5;
    // Outer quotes are stripped first; blanks before the sign are then accepted, but blanks after
    // the digits are not (next row).
    QTest::newRow("quoted, blanks before the sign") << QByteArray("\"  -5\"") << -5;
    QTest::newRow("quoted, blank after the digits") << QByteArray("\"5 \"") << 777;
    QTest::newRow("quoted hex") << QByteArray("'0x1A'") << 26;
    // A byte above ASCII is not a hex digit, so the whole value is rejected.
    QTest::newRow("hex with a letter outside ASCII") << QByteArray("0x1\xB5") << 777;
}

void TestIni::readNumber()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    WriteBytes(path(), "[A]\r\nk=" + value + "\r\n");
    // 777 is the default, so every row expecting 777 is a value the parser refuses.
    QCOMPARE(IniReadNumber(path(), "A", "k", 777), expected);
}

void TestIni::writeText_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Section "a" and key "KEY" match case-insensitively, and the stored spelling "Key" and entry
    // order stay as they were.
    QTest::newRow("replace in place, keeping order and spelling")
        << QByteArray("[A]\r\nKey=1\r\nz=2\r\n") << "a" << "KEY" << "3"
        << QByteArray("[A]\r\nKey=3\r\nz=2\r\n");
    QTest::newRow("append after the section's last entry")
        << QByteArray("[A]\r\nk=1\r\n;c\r\n\r\n[B]\r\nx=1\r\n") << "A" << "j" << "2"
        << QByteArray("[A]\r\nk=1\r\nj=2\r\n;c\r\n\r\n[B]\r\nx=1\r\n");
    QTest::newRow("append into an empty section")
        << QByteArray("[A]\r\n[B]\r\n") << "A" << "k" << "v" << QByteArray("[A]\r\nk=v\r\n[B]\r\n");
    QTest::newRow("append to a last line without break")
        << QByteArray("[A]\r\nk=1") << "A" << "j" << "2" << QByteArray("[A]\r\nk=1\r\nj=2\r\n");
    QTest::newRow("new section at the end")
        << QByteArray("[A]\r\nk=1") << "B" << "x" << "2" << QByteArray("[A]\r\nk=1\r\n[B]\r\nx=2\r\n");
    // The header that ends the file gets CRLF before the entry, while the earlier lone LF is kept.
    QTest::newRow("append under a header that ends the file without break")
        << QByteArray("x=1\n[A]") << "A" << "k" << "v" << QByteArray("x=1\n[A]\r\nk=v\r\n");
    QTest::newRow("replace in a last line without break, keeping what stands before =")
        << QByteArray("[A]\r\n k =1") << "A" << "k" << "22" << QByteArray("[A]\r\n k =22");
    QTest::newRow("append after the last entry, not after the junk below it")
        << QByteArray("[A]\rk=1\r;c") << "A" << "j" << "2" << QByteArray("[A]\rk=1\rj=2\r\n;c");
    QTest::newRow("cyrillic names match without regard to case")
        << Cp("[урок]\r\nкурс=1\r\n") << QStringLiteral("УРОК") << QStringLiteral("КУРС")
        << QStringLiteral("2") << Cp("[урок]\r\nкурс=2\r\n");
    QTest::newRow("foreign line ends, junk and NUL are kept")
        << QByteArray("junk\n[A]\rk=1\n\0odd\r\n", 19) << "A" << "k" << "2"
        << QByteArray("junk\n[A]\rk=2\n\0odd\r\n", 19);
    // "[A" is no header, so a real [A] section is appended after it.
    QTest::newRow("header without ] is no section")
        << QByteArray("[A\r\nk=1\r\n") << "A" << "k" << "2" << QByteArray("[A\r\nk=1\r\n[A]\r\nk=2\r\n");
    QTest::newRow("only the first of two same sections")
        << QByteArray("[A]\r\nk=1\r\n[A]\r\nk=1\r\n") << "A" << "k" << "2"
        << QByteArray("[A]\r\nk=2\r\n[A]\r\nk=1\r\n");
    // The value is written raw, quotes and blanks included; only reading strips them.
    QTest::newRow("value stored as given")
        << QByteArray() << "A" << "k" << " \"x\" " << QByteArray("[A]\r\nk= \"x\" \r\n");
    QTest::newRow("empty value") << QByteArray() << "A" << "k" << "" << QByteArray("[A]\r\nk=\r\n");
    QTest::newRow("blanks around the key name are dropped")
        << QByteArray() << "A" << " k " << "v" << QByteArray("[A]\r\nk=v\r\n");
}

void TestIni::writeText()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    WriteBytes(path(), before);
    IniWriteText(path(), section, key, value);
    QCOMPARE(ReadBytes(path()), after);
    // A successful write must not leave its lock file behind.
    QVERIFY(!QFile::exists(path() + QStringLiteral(".lock")));
}

void TestIni::writeCreatesTheFile()
{
    IniWriteText(path(), QStringLiteral("ФИЗ-101"), QStringLiteral("Курс"), QStringLiteral("2"));
    QCOMPARE(ReadBytes(path()), Cp("[ФИЗ-101]\r\nКурс=2\r\n"));
}

void TestIni::writeRefusesWhatOneEntryCannotCarry_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("key holds =") << "A" << "a=b" << "v";
    QTest::newRow("key begins with [") << "A" << "[x" << "v";
    // A key of only blanks trims to an empty name and is refused.
    QTest::newRow("empty key") << "A" << " " << "v";
    QTest::newRow("line break in value") << "A" << "k" << "a\r\nb";
    QTest::newRow("CR in value") << "A" << "k" << "a\rb";
    QTest::newRow("NUL in value") << "A" << "k" << QString(QChar(0));
    QTest::newRow("line break in section") << "A\nB" << "k" << "v";
}

void TestIni::writeRefusesWhatOneEntryCannotCarry()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before("[A]\r\nk=1\r\n");
    WriteBytes(path(), before);
    // Each refused write must raise an error naming the file in native separators, and the file
    // bytes must stay unchanged.
    const QString message = QnErrorText([&] { IniWriteText(path(), section, key, value); });
    QVERIFY2(message.contains(QDir::toNativeSeparators(path())), qPrintable(message));
    QCOMPARE(ReadBytes(path()), before);
}

void TestIni::writeIntoMissingFolderFails()
{
    const QString file = m_dir->filePath(QStringLiteral("no/such/t.ini"));
    QCOMPARE(QnErrorText([&] { IniWriteText(file, "A", "k", "v"); }),
             QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(file));
    IniEraseSection(file, "A"); // no file: nothing to erase, nothing written
    // Neither the failed write nor the erase may create the missing folder.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("no"))));
}

void TestIni::failedWriteLeavesTheOldFile()
{
#ifdef Q_OS_UNIX
    // A file size limit makes the write fail the way a full disk does.
    const QByteArray before("[A]\r\nk=1\r\n");
    WriteBytes(path(), before);
    // Ignoring SIGXFSZ makes an over-limit write fail with an error instead of killing the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
    rlimit small = old;
    // A 4096-byte limit cannot hold the 10000-character value, so the write fails partway through.
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const QString message =
        QnErrorText([&] { IniWriteText(path(), "A", "k", QString(10000, QLatin1Char('x'))); });
    // The limit is restored before the checks, so later tests run without it.
    QVERIFY(setrlimit(RLIMIT_FSIZE, &old) == 0);
    QCOMPARE(message, QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(path()));
    QCOMPARE(ReadBytes(path()), before);
    // Hidden files are listed too, so a leftover temporary file would show up here.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"t.ini"});
#else
    QSKIP("needs a file size limit");
#endif
}

void TestIni::valuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("cyrillic") << QStringLiteral("Информатика и ВТ");
    QTest::newRow("path with blank in quotes") << QStringLiteral("\"C:\\Мои тесты\\физика.faq\"");
    // Every byte from 0x21 to 0xFF decoded from CP1251: no blanks or control bytes that trimming
    // would change.
    QTest::newRow("every printable byte") << FromCp1251([] {
        QByteArray b;
        for (int i = 0x21; i < 256; ++i)
            b += char(i);
        return b;
    }());
}

void TestIni::valuesRoundTrip()
{
    QFETCH(QString, value);
    IniWriteText(path(), QStringLiteral("Раздел"), QStringLiteral("Ключ"), value);
    // A second key makes the section hold two entries, so the first must survive a later insert.
    IniWriteText(path(), QStringLiteral("Раздел"), QStringLiteral("Другой"), QStringLiteral("x"));
    QString expected = value;
    // Reading strips one pair of surrounding double quotes, so the quoted-path row expects its
    // value without them.
    if (expected.size() >= 2 && expected.front() == QLatin1Char('"') && expected.back() == QLatin1Char('"'))
        expected = expected.mid(1, expected.size() - 2);
    QCOMPARE(IniReadText(path(), QStringLiteral("раздел"), QStringLiteral("КЛЮЧ"), "DEF"), expected);
    const QVector<IniEntry> entries = IniReadSection(path(), QStringLiteral("РАЗДЕЛ"));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).key, QStringLiteral("Ключ"));
    QCOMPARE(entries.at(0).value, expected);
}

void TestIni::eraseSection_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("middle section with its comments")
        << QByteArray("[A]\r\nk=1\r\n[B]\r\n;c\r\nx=1\r\n[C]\r\ny=1\r\n") << "b"
        << QByteArray("[A]\r\nk=1\r\n[C]\r\ny=1\r\n");
    QTest::newRow("last section") << QByteArray("[A]\r\nk=1\r\n[B]\r\nx=1") << "B"
                                  << QByteArray("[A]\r\nk=1\r\n");
    // Every section of that name goes, including [b] after [A], leaving only "[A]\r\n".
    QTest::newRow("every copy of the section")
        << QByteArray("[B]\r\nx=1\r\n[A]\r\n[b]\r\ny=2\r\n") << "B" << QByteArray("[A]\r\n");
    // Erasing the file's only section is expected to leave no bytes.
    QTest::newRow("cyrillic name in other case")
        << Cp("[физ-101]\r\nk=1\r\n") << QStringLiteral("ФИЗ-101") << QByteArray();
    QTest::newRow("missing section leaves the file")
        << QByteArray("[A]\r\nk=1\r\n") << "B" << QByteArray("[A]\r\nk=1\r\n");
}

void TestIni::eraseSection()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QByteArray, after);
    WriteBytes(path(), before);
    IniEraseSection(path(), section);
    QCOMPARE(ReadBytes(path()), after);
}

void TestIni::eraseOnMissingFileCreatesNothing()
{
    IniEraseSection(path(), "A");
    QVERIFY(!QFile::exists(path()));
}

void TestIni::beforeEraseRunsUnderTheLockOnlyWhenSomethingGoes()
{
    const QByteArray before("[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
    WriteBytes(path(), before);
    int calls = 0;
    bool lockedMeanwhile = false;
    QByteArray seen;
    // The hook counts its calls, tries the lock with no wait to show the store holds it while the
    // hook runs, and records the file as it stands then.
    const auto look = [&] {
        ++calls;
        QLockFile other(path() + QStringLiteral(".lock"));
        lockedMeanwhile = !other.tryLock(0);
        seen = ReadBytes(path());
    };

    IniEraseSection(path(), "C", look); // no such section: nothing erased, nothing asked
    QCOMPARE(calls, 0);

    IniEraseSection(path(), "A", look);
    QCOMPARE(calls, 1);
    QVERIFY(lockedMeanwhile);
    // The hook sees the file before anything is erased.
    QCOMPARE(seen, before);
    QCOMPARE(ReadBytes(path()), QByteArray("[B]\r\nk=2\r\n"));

    // A refusal from the hook keeps the whole file.
    const QByteArray kept = ReadBytes(path());
    // An exception from the hook leaves IniEraseSection and the file is not rewritten.
    QVERIFY_THROWS_EXCEPTION(QnError, IniEraseSection(path(), "B", [] { throw QnError(QStringLiteral("no copy")); }));
    QCOMPARE(ReadBytes(path()), kept);
}

void TestIni::listSection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("expected");
    // Junk before the first header, ";c=1" as a key, " a =2" trimmed to "a", "noentry" skipped,
    // "[C" as no header, and "[ a ]" as a second section named a.
    const QByteArray file("junk\r\n[A]\r\nb=1\r\n;c=1\r\n a =2\r\nnoentry\r\n[B]\r\nz=1\r\n[C\r\n[ a ]\r\nq=1\r\n");
    // Keys come only from the first section named a, so q from "[ a ]" is absent.
    QTest::newRow("keys in file order") << file << "a" << QStringList {"b", ";c", "a"};
    // An empty section name lists the section names in file order, keeping both "A" and "a".
    QTest::newRow("section names with the empty name") << file << "" << QStringList {"A", "B", "a"};
    QTest::newRow("missing section") << file << "X" << QStringList();
    QTest::newRow("empty file") << QByteArray() << "" << QStringList();
}

void TestIni::listSection()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QStringList, expected);
    WriteBytes(path(), file);
    // Starting with a stale entry shows that the list is replaced rather than appended to.
    QStringList list {QStringLiteral("stale")};
    IniListSection(path(), section, list);
    QCOMPARE(list, expected);
}

void TestIni::listStopsAtItsBudget()
{
    QByteArray file("[A]\r\n");
    for (int i = 0; i < 2000; ++i)
        file += QByteArray::number(1000000000 + i) + "=1\r\n"; // ten characters, eleven counted
    WriteBytes(path(), file);
    QStringList list;
    IniListSection(path(), "A", list);
    // With eleven counted per key, 16384 / 11 = 1489 keys fit.
    QCOMPARE(list.size(), 16384 / 11);
    // The last listed key is therefore 1000000000 + 1488.
    QCOMPARE(list.last(), QString::number(1000000000 + 16384 / 11 - 1));
    // IniReadSection has no such budget and returns all 2000 entries.
    QCOMPARE(IniReadSection(path(), "A").size(), 2000);
}

void TestIni::countSectionLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("expected");
    // Every line up to the next header counts: k=1, the empty line and ;c give 3.
    QTest::newRow("entries, empty and comment lines count")
        << QByteArray("[A]\r\nk=1\r\n\r\n;c\r\n[B]\r\nx=1\r\n") << "A" << 3;
    // Unlike reading and writing, counting finds no header in another case here, so the result is
    // 0.
    QTest::newRow("header spelled in other case") << Cp("[урок]\r\nk=1\r\n") << QStringLiteral("Урок") << 0;
    // A header with a blank in front of it is not found, so nothing is counted.
    QTest::newRow("header with a blank before it is no header")
        << QByteArray(" [A]\r\nk=1\r\n") << "A" << 0;
    // Only the first [A] counts, so its single line gives 1.
    QTest::newRow("only the first section") << QByteArray("[A]\r\nk\r\n[A]\r\nj\r\nl\r\n") << "A" << 1;
    QTest::newRow("empty section") << QByteArray("[A]\r\n[B]\r\nx=1\r\n") << "A" << 0;
    // Lone CR breaks the lines, and the last line counts even without a break.
    QTest::newRow("lone CR lines") << QByteArray("[A]\rk=1\rj=2") << "A" << 2;
    QTest::newRow("NUL inside the section is part of its line")
        << QByteArray("[A]\r\nk=1\0\r\nj=2\r\n", 16) << "A" << 2;
    QTest::newRow("NUL before the header does not hide it")
        << QByteArray("[B]\r\nx=\0\r\n[A]\r\nk=1\r\n", 20) << "A" << 1;
    // "[A\0]" does not match A, so the section is not found.
    QTest::newRow("header with a NUL is another header")
        << QByteArray("[A\0]\r\nk=1\r\n", 11) << "A" << 0;
}

void TestIni::countSectionLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(int, expected);
    WriteBytes(path(), file);
    QCOMPARE(IniCountSectionLines(path(), section), expected);
}

void TestIni::countOnMissingFileFails()
{
    // Unlike the readers, counting on a missing file raises an error instead of returning a
    // default.
    QCOMPARE(QnErrorText([&] { IniCountSectionLines(path(), "A"); }),
             QStringLiteral("Cannot open file ") + QDir::toNativeSeparators(path()));
}

QTEST_GUILESS_MAIN(TestIni)
#include "tst_ini.moc"
