// Choosing the reader of a bank file by its name and its first bytes.
#include "bankdetect.h"
#include "cp1251.h"
#include "qnerror.h"

#include <QtEndian>
#include <QtTest>

#include <utility>

namespace {

// Bitwise zip CRC-32: start from all ones, use the reflected polynomial 0xEDB88320, and invert at
// the end. The stored entries must carry it in their headers.
quint32 Crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip header fields are little-endian, whatever the host order.
void Put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void Put32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// A zip whose entries are stored without compression, in the given order.
QByteArray StoredZip(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    // zip receives each local header followed by its data. directory collects the matching central
    // records, which are appended only after all entries.
    QByteArray zip;
    QByteArray directory;
    for (const auto &entry : entries) {
        // Named references, not a structured binding: a lambda below uses them.
        const QByteArray &name = entry.first;
        const QByteArray &data = entry.second;
        // The offset is taken before the local header is appended, since the central record must
        // point at that header's first byte.
        const quint32 offset = quint32(zip.size());
        const quint32 crc = Crc32(data);
        // The fields from "version needed" through "extra length" are the same in the local header
        // and the central record, so one lambda writes them for both.
        auto common = [&](QByteArray &out) {
            Put16(out, 20); // version needed
            Put16(out, 0);  // flags
            // Method 0 means stored, so the compressed and uncompressed sizes below are both
            // data.size().
            Put16(out, 0);  // stored
            Put32(out, 0);  // time and date
            Put32(out, crc);
            Put32(out, quint32(data.size()));
            Put32(out, quint32(data.size()));
            Put16(out, quint16(name.size()));
            Put16(out, 0); // extra
        };
        zip += QByteArray("PK\x03\x04", 4);
        common(zip);
        zip += name + data;
        // A central record puts "version made by" before the shared fields. After them come
        // comment length, disk, attributes and the local offset, then the name.
        directory += QByteArray("PK\x01\x02", 4);
        Put16(directory, 20); // version made by
        common(directory);
        Put16(directory, 0); // comment
        Put16(directory, 0); // disk
        Put16(directory, 0); // internal attributes
        Put32(directory, 0); // external attributes
        Put32(directory, offset);
        directory += name;
    }
    // The central directory starts right after the last entry's data, and the end record points
    // there.
    const quint32 start = quint32(zip.size());
    zip += directory;
    // End-of-central-directory record: the two 16-bit disk numbers as one zero Put32, the entry
    // count on this disk and in total, the directory size and start, and a zero comment length.
    zip += QByteArray("PK\x05\x06", 4);
    Put32(zip, 0);
    Put16(zip, quint16(entries.size()));
    Put16(zip, quint16(entries.size()));
    Put32(zip, quint32(directory.size()));
    Put32(zip, start);
    Put16(zip, 0);
    return zip;
}

// Entries carry the names an xlsx package has: content types, workbook and first sheet.
QByteArray XlsxZip()
{
    return StoredZip({{"[Content_Types].xml", "<Types/>"},
                      {"xl/workbook.xml", "<workbook/>"},
                      {"xl/worksheets/sheet1.xml", "<worksheet/>"}});
}

// The mimetype entry comes first and names the OpenDocument spreadsheet type. The "ods without its
// mimetype" row expects Unknown when it is absent.
QByteArray OdsZip()
{
    return StoredZip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                      {"content.xml", "<office:document-content/>"}});
}

QByteArray Text(const char *utf8)
{
    return QByteArray(utf8);
}

const char Gift[] = "::Столица::Столица Франции? {=Париж ~Рим ~Берлин ~Мадрид}\n";
// The options mix ")" and "." marks, and the answered option is B, not A.
const char Aiken[] = "Столица Франции?\nA) Рим\nB. Париж\nC) Берлин\nD) Мадрид\nANSWER: B\n";

} // namespace

class TestFormatsBankDetect : public QObject
{
    Q_OBJECT
private slots:
    void detectsByNameAndContent_data();
    void detectsByNameAndContent();
    void unknownFileIsNamedWithWhatItIsNot_data();
    void unknownFileIsNamedWithWhatItIsNot();
    void readBankRefusesFormatsItDoesNotRead();
};

void TestFormatsBankDetect::detectsByNameAndContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<BankFormat>("format");

    const QByteArray bar = Text("1|Столица Франции?|Париж|Рим|Берлин|Мадрид|\r\n");
    const QByteArray csv = Text("1;Столица Франции?;Париж;Рим;Берлин;Мадрид\r\n");
    const QByteArray otherZip = StoredZip({{"word/document.xml", "<document/>"}});
    // 40 bytes hold the 30-byte local header and part of the first entry's 19-character name, so
    // no data, directory or end record is left. Only the leading zip signature remains.
    const QByteArray damaged = XlsxZip().left(40); // the directory cut off

    // The zipped sheets: the content must be what the name says.
    QTest::newRow("xlsx") << "a.xlsx" << XlsxZip() << BankFormat::Xlsx;
    QTest::newRow("xlsx in capitals") << "A.XLSX" << XlsxZip() << BankFormat::Xlsx;
    QTest::newRow("ods") << "a.ods" << OdsZip() << BankFormat::Ods;
    // Whenever a zipped sheet's content contradicts its extension, the result is Unknown rather
    // than the format inside.
    QTest::newRow("ods named xlsx") << "a.xlsx" << OdsZip() << BankFormat::Unknown;
    QTest::newRow("xlsx named ods") << "a.ods" << XlsxZip() << BankFormat::Unknown;
    QTest::newRow("text named xlsx") << "a.xlsx" << csv << BankFormat::Unknown;
    QTest::newRow("word zip named xlsx") << "a.xlsx" << otherZip << BankFormat::Unknown;
    QTest::newRow("ods without its mimetype")
        << "a.ods" << StoredZip({{"content.xml", "<x/>"}}) << BankFormat::Unknown;
    // A zip too damaged to list its entries is still given to the reader its name asks for.
    QTest::newRow("damaged zip goes to its reader") << "a.xlsx" << damaged << BankFormat::Xlsx;

    // Texts named as texts.
    QTest::newRow("csv") << "a.csv" << csv << BankFormat::Csv;
    QTest::newRow("zip named csv") << "a.csv" << XlsxZip() << BankFormat::Unknown;
    QTest::newRow("old excel named csv")
        << "a.csv" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10) << BankFormat::Unknown;
    QTest::newRow("gift") << "a.gift" << Text(Gift) << BankFormat::Gift;
    QTest::newRow("zip named gift") << "a.gift" << OdsZip() << BankFormat::Unknown;

    // A .txt is sniffed; the editor's own lines win.
    QTest::newRow("bar text") << "a.txt" << bar << BankFormat::BarText;
    QTest::newRow("bar text with braces and =")
        << "a.txt" << Text("2|Множество {x=1}?|да|нет|а|б|\r\n3|{~}|a|b|c|d|\r\n")
        << BankFormat::BarText;
    QTest::newRow("bar text with sign and blanks") << "a.txt" << Text(" -1|Черновик|a|b|c|d|")
                                                   << BankFormat::BarText;
    // An empty .txt counts as bar text, the editor's own format.
    QTest::newRow("empty txt") << "a.txt" << QByteArray() << BankFormat::BarText;
    // A line that fails as a bar row does not make the file another format.
    QTest::newRow("bad bar line stays bar text") << "a.txt" << Text("уровень|вопрос\r\n")
                                                 << BankFormat::BarText;
    QTest::newRow("gift txt") << "a.txt" << Text(Gift) << BankFormat::Gift;
    QTest::newRow("gift txt after comments and category")
        << "a.txt"
        << Text("// экспорт из Moodle\n\n$CATEGORY: $course$/Тест/3\n\nКто?{\n=Я\n~Ты\n~Он\n~Мы\n}\n")
        << BankFormat::Gift;
    // Braces escaped with a backslash do not mark a GIFT answer block.
    QTest::newRow("escaped braces are no gift") << "a.txt" << Text("Текст \\{=x\\} и всё")
                                                << BankFormat::BarText;
    QTest::newRow("aiken txt") << "a.txt" << Text(Aiken) << BankFormat::Aiken;
    // The same Aiken sample in CP1251 bytes with CRLF line ends is still recognised.
    QTest::newRow("aiken in cp1251")
        << "a.txt" << ToCp1251(QString::fromUtf8(Aiken).replace('\n', "\r\n")) << BankFormat::Aiken;
    // An answer line alone, with no options before it, is not enough for Aiken.
    QTest::newRow("answer line without options")
        << "a.txt" << Text("Вопрос без вариантов\nANSWER: B\n") << BankFormat::BarText;
    QTest::newRow("zip named txt") << "a.txt" << XlsxZip() << BankFormat::Unknown;
    // A text is judged by its first 64 KB, however long it is.
    QTest::newRow("aiken only past the first 64 KB")
        << "a.txt" << QByteArray(64 * 1024, '\n') + Text(Aiken) << BankFormat::BarText;

    // Moodle XML: its <quiz> root after a declaration, comments and a DOCTYPE (which its reader
    // then refuses by name).
    const QByteArray quiz = Text("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<!-- <bank> -->\n<quiz>\n<question type=\"category\"/></quiz>");
    // The root counts even after a byte-order mark, an XML declaration and a comment whose text
    // looks like another element.
    QTest::newRow("moodle xml") << "a.xml" << quiz << BankFormat::MoodleXml;
    // A DOCTYPE before the root still gives MoodleXml, and the upper-case extension is matched.
    QTest::newRow("moodle xml with a doctype")
        << "a.XML" << Text("<!DOCTYPE quiz [<!ENTITY x \"y\">]><quiz/>") << BankFormat::MoodleXml;
    QTest::newRow("other xml") << "a.xml" << Text("<?xml version=\"1.0\"?><quizzes/>") << BankFormat::Unknown;
    QTest::newRow("zip named xml") << "a.xml" << XlsxZip() << BankFormat::Unknown;
    // Without an extension, only the content decides.
    QTest::newRow("moodle xml without extension") << "bank" << quiz << BankFormat::MoodleXml;

    // Other names: by content alone.
    QTest::newRow("xlsx without extension") << "bank" << XlsxZip() << BankFormat::Xlsx;
    QTest::newRow("ods named dat") << "bank.dat" << OdsZip() << BankFormat::Ods;
    QTest::newRow("bar text named dat") << "bank.dat" << bar << BankFormat::BarText;
    QTest::newRow("word zip named doc") << "a.docx" << otherZip << BankFormat::Unknown;
}

void TestFormatsBankDetect::detectsByNameAndContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(BankFormat, format);
    // Each name is given inside a directory, so the function receives a full path as it would from
    // a file dialog.
    QCOMPARE(DetectBankFormat(QStringLiteral("/banks/") + name, bytes), format);
}

void TestFormatsBankDetect::unknownFileIsNamedWithWhatItIsNot_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The expected message repeats the path exactly as given, ends its first sentence with a lone
    // CR and then says nothing was added.
    QTest::newRow("text as xlsx")
        << "x.xlsx" << Text("1;a;b;c;d;e")
        << "Файл /b/x.xlsx не является таблицей Excel (.xlsx): это текст, а не архив zip.\r"
           "Ничего не добавлено.";
    QTest::newRow("ods as xlsx")
        << "x.xlsx" << OdsZip()
        << "Файл /b/x.xlsx не является таблицей Excel (.xlsx): внутри таблица OpenDocument; "
           "дайте файлу расширение .ods.\rНичего не добавлено.";
    QTest::newRow("xlsx as csv")
        << "x.csv" << XlsxZip()
        << "Файл /b/x.csv не является таблицей CSV (.csv): внутри таблица Excel; дайте файлу "
           "расширение .xlsx.\rНичего не добавлено.";
    QTest::newRow("other zip as gift")
        << "x.gift" << StoredZip({{"a.txt", "a"}})
        << "Файл /b/x.gift не является текстом Moodle GIFT (.gift): это архив zip, но не "
           "таблица.\rНичего не добавлено.";
    // A name with no bank extension gets the list of every extension that is read.
    QTest::newRow("binary with another name")
        << "x.bin" << QByteArray("\x01\x00\x02", 3)
        << "Файл /b/x.bin не является файлом вопросов (.txt, .csv, .xlsx, .ods, .gift, .xml): это "
           "не текст.\rНичего не добавлено.";
    QTest::newRow("other xml as moodle xml")
        << "x.xml" << Text("<?xml version=\"1.0\"?>\n<rss/>")
        << "Файл /b/x.xml не является файлом вопросов Moodle XML (.xml): первый элемент в нём не "
           "<quiz>.\rНичего не добавлено.";
}

void TestFormatsBankDetect::unknownFileIsNamedWithWhatItIsNot()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = QStringLiteral("/b/") + name;
    // Both the Unknown result and the exact wording are required for each row.
    QCOMPARE(DetectBankFormat(path, bytes), BankFormat::Unknown);
    QCOMPARE(UnknownBankText(path, bytes), text);
}

void TestFormatsBankDetect::readBankRefusesFormatsItDoesNotRead()
{
    // ReadBank must throw a QnError for Unknown and also for BarText, which detection yields but
    // ReadBank does not read. Each format's own flag is checked by the QVERIFY below.
    for (const BankFormat format : {BankFormat::Unknown, BankFormat::BarText}) {
        bool thrown = false;
        try {
            ReadBank(format, Text("1|a|b|c|d|e|"));
        } catch (const QnError &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }
    // A format it reads goes to its reader.
    QCOMPARE(ReadBank(BankFormat::Csv, Text("2;Кто?;Я;Ты;Он;Мы\r\n")).items.size(), 1);
}

QTEST_GUILESS_MAIN(TestFormatsBankDetect)
#include "test_formats_bankdetect.moc"
