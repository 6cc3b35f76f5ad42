/*
 * Tests the results register, where WriteResult keeps one record per lesson and name, and
 * ReadResult, ReadLessonResults, CountLessonLines and EraseLesson read, count and remove records.
 * A record is the upper-cased name, the count and the grade joined by bars. It is scrambled with
 * ScrambleBytes and stored in CP1251 under a section named by the upper-cased lesson code, with a
 * key that RegisterKey makes from the name. Every test works in a fresh temporary folder, where
 * ResultsPath locates the register file, and several checks compare the raw file bytes to pin that
 * layout down.
 */
#include "cp1251.h"
#include "inifile.h"
#include "qnerror.h"
#include "results.h"
#include "scramble.h"
#include "testsupport.h"

#include <QtTest>

class TestResults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void registerKey_data();
    void registerKey();
    void anagramsGetTheirOwnKeys();
    void plainRecordIsStoredAsScrambled();
    void everyNameRoundTrips_data();
    void everyNameRoundTrips();
    void secondWriteReplacesTheFirst();
    void lessonCodeIgnoresLetterCase();
    void recordsSplitAtTheLastTwoBars_data();
    void recordsSplitAtTheLastTwoBars();
    void countAndErase();
    void countOnMissingRegisterFails();

private:
    // Gives the temporary path with a trailing slash, the form in which every results call here
    // takes the folder.
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// QtTest runs this before each test function and each data row, so every case starts with no
// register file; the round-trip rows rely on this to find exactly two records.
void TestResults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestResults::registerKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");
    // The rows fix the key for each name: upper and lower case give the same key, and an empty
    // name gives "0" rather than an empty key.
    QTest::newRow("upper case") << QStringLiteral("АБВ") << "C0C1C2";
    QTest::newRow("lower case gives the same key") << QStringLiteral("абв") << "C0C1C2";
    QTest::newRow("yo") << QStringLiteral("ёж") << "A8C6";
    QTest::newRow("initials and blanks") << QStringLiteral("Петрова А.В.") << "CFC5D2D0CEC2C020C02EC22E";
    QTest::newRow("latin") << QStringLiteral("ab") << "4142";
    QTest::newRow("empty name") << QString() << "0";
}

void TestResults::registerKey()
{
    QFETCH(QString, name);
    QFETCH(QString, key);
    QCOMPARE(RegisterKey(name), key);
}

void TestResults::anagramsGetTheirOwnKeys()
{
    // The same letters in another order must still give different keys, so one name's record
    // cannot be read under the other name.
    const QString a = QStringLiteral("ИВАНОВ");
    const QString b = QStringLiteral("ВИНОВА");
    QVERIFY(RegisterKey(a) != RegisterKey(b));
    WriteResult(QStringLiteral("УРОК"), a, 7, QStringLiteral("Удовлетворительно"), folder());
    QVERIFY(!ReadResult(QStringLiteral("УРОК"), a, folder()).isEmpty());
    QVERIFY(ReadResult(QStringLiteral("УРОК"), b, folder()).isEmpty());
}

void TestResults::plainRecordIsStoredAsScrambled()
{
    WriteResult(QStringLiteral("ФИЗ-101"), QStringLiteral("Петрова А.В."), 11, QStringLiteral("Хорошо"), folder());
    // The plain record holds the name upper-cased, the count, and the grade exactly as given,
    // joined by bars.
    const QByteArray record = ToCp1251(QStringLiteral("ПЕТРОВА А.В.|11|Хорошо"));
    // The whole file is one CRLF-ended section header and one CRLF-ended key=value line, whose
    // value is the scrambled record bytes.
    QCOMPARE(ReadBytes(ResultsPath(folder())),
             ToCp1251(QStringLiteral("[ФИЗ-101]\r\nCFC5D2D0CEC2C020C02EC22E=")) + ScrambleBytes(record) + "\r\n");
    // ReadResult returns the stored value still scrambled, and finds it from a lower-case spelling
    // of the name.
    QCOMPARE(ReadResult(QStringLiteral("ФИЗ-101"), QStringLiteral("петрова а.в."), folder()),
             FromCp1251(ScrambleBytes(record)));
}

void TestResults::everyNameRoundTrips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("grade");
    // Going by their row names, these names scramble to characters an INI value cannot keep as
    // they are, such as blanks at the ends, quotes, line breaks and NUL, or they hold bars that
    // could confuse the record's fields.
    QTest::newRow("ordinary") << QStringLiteral("Сидоров И.П.") << QStringLiteral("Отлично");
    QTest::newRow("blanks at both ends") << QStringLiteral("  ИВАНОВ  ") << QStringLiteral("Хорошо ");
    QTest::newRow("scrambles to a leading blank") << QStringLiteral("&Co") << QStringLiteral("Хорошо");
    QTest::newRow("scrambles to a pair of quotes") << QStringLiteral("$X") << QStringLiteral("Y$");
    QTest::newRow("scrambles to CR, LF and NUL") << QStringLiteral("А\x0B\x0C\x06Б") << QStringLiteral("Хорошо");
    QTest::newRow("bars in the name") << QStringLiteral("|Иванов|2|") << QStringLiteral("Хорошо");
    QTest::newRow("percent and tilde") << QStringLiteral("%41~\x0B") << QStringLiteral("~");
    // All 256 byte values, upper-cased first so that the name written already equals the
    // upper-cased name read back.
    QTest::newRow("every CP1251 character") << FromCp1251([] {
        QByteArray b;
        for (int i = 0; i < 256; ++i)
            b += char(i);
        return UpperCp1251Bytes(b);
    }()) << QStringLiteral("Хорошо");
    // A name of 3000 copies of one Cyrillic letter.
    QTest::newRow("longer than an INI value") << QString(3000, QChar(0x0416)) << QStringLiteral("Отлично");
    QTest::newRow("empty name") << QString() << QStringLiteral("Неудовлетворительно");
}

void TestResults::everyNameRoundTrips()
{
    QFETCH(QString, name);
    QFETCH(QString, grade);
    const QString lesson = QStringLiteral("ИНФ-2");
    // A record written first makes the case under test the second one, so the checks also show
    // that the earlier record stays in place and the new one comes after it.
    WriteResult(lesson, QStringLiteral("Первый"), 15, QStringLiteral("Отлично"), folder());
    WriteResult(lesson, name, 9, grade, folder());
    const QVector<ResultRecord> records = ReadLessonResults(lesson, folder());
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).name, UpperCp1251(name));
    QCOMPARE(records.at(1).count, QStringLiteral("9"));
    // The grade comes back unchanged, a trailing blank included, while the name comes back
    // upper-cased.
    QCOMPARE(records.at(1).grade, grade);
    QVERIFY(!ReadResult(lesson, name, folder()).isEmpty());
    // Scrambling the stored value again must give the plain record, so ScrambleLine undoes its own
    // output.
    QCOMPARE(ScrambleLine(ReadResult(lesson, name, folder())),
             UpperCp1251(name) + QStringLiteral("|9|") + grade);
    QCOMPARE(CountLessonLines(lesson, folder()), 2);
}

void TestResults::secondWriteReplacesTheFirst()
{
    WriteResult("A", QStringLiteral("Кузнецов"), 3, QStringLiteral("Неудовлетворительно"), folder());
    WriteResult("A", QStringLiteral("Орлова"), 12, QStringLiteral("Хорошо"), folder());
    // The lower-case spelling finds the first record, whose count and grade are replaced where it
    // stands; it stays first and no third record appears.
    WriteResult("A", QStringLiteral("кузнецов"), 15, QStringLiteral("Отлично"), folder());
    const QVector<ResultRecord> records = ReadLessonResults("A", folder());
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).name, QStringLiteral("КУЗНЕЦОВ"));
    QCOMPARE(records.at(0).count, QStringLiteral("15"));
    QCOMPARE(records.at(0).grade, QStringLiteral("Отлично"));
    QCOMPARE(records.at(1).name, QStringLiteral("ОРЛОВА"));
}

void TestResults::lessonCodeIgnoresLetterCase()
{
    WriteResult(QStringLiteral("физ-101"), QStringLiteral("Иванов"), 5, QStringLiteral("Удовлетворительно"), folder());
    // The lesson code is stored upper-cased in the section header, and the read, list and count
    // calls each find it from any mix of case.
    QVERIFY(ReadBytes(ResultsPath(folder())).startsWith(ToCp1251(QStringLiteral("[ФИЗ-101]\r\n"))));
    QVERIFY(!ReadResult(QStringLiteral("ФИЗ-101"), QStringLiteral("ИВАНОВ"), folder()).isEmpty());
    QCOMPARE(ReadLessonResults(QStringLiteral("Физ-101"), folder()).size(), 1);
    QCOMPARE(CountLessonLines(QStringLiteral("физ-101"), folder()), 1);
}

void TestResults::recordsSplitAtTheLastTwoBars_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("three fields") << "A|1|B" << QStringList {"A", "1", "B"};
    // Splitting uses the last two bars, so bars inside the name survive. With fewer bars, the
    // missing fields come out empty from the name's side: "A|B" gives name "A" and grade "B", and
    // "AB" gives only the grade.
    QTest::newRow("name with bars of its own") << "A|B||5|Хорошо" << QStringList {"A|B|", "5", "Хорошо"};
    QTest::newRow("empty fields") << "||" << QStringList {"", "", ""};
    QTest::newRow("one bar") << "A|B" << QStringList {"A", "", "B"};
    QTest::newRow("no bar") << "AB" << QStringList {"", "", "AB"};
    QTest::newRow("empty") << "" << QStringList {"", "", ""};
}

void TestResults::recordsSplitAtTheLastTwoBars()
{
    // Records as another writer (or a hand) may have left them.
    QFETCH(QString, record);
    QFETCH(QStringList, fields);
    // Writes the scrambled text straight into the register under the key "1", bypassing
    // WriteResult's own formatting.
    IniWriteText(ResultsPath(folder()), "L", "1", ScrambleLine(record));
    const QVector<ResultRecord> records = ReadLessonResults("L", folder());
    QCOMPARE(records.size(), 1);
    QCOMPARE((QStringList {records.at(0).name, records.at(0).count, records.at(0).grade}), fields);
}

void TestResults::countAndErase()
{
    WriteResult("A", QStringLiteral("Первый"), 1, QStringLiteral("Неудовлетворительно"), folder());
    WriteResult("B", QStringLiteral("Второй"), 2, QStringLiteral("Неудовлетворительно"), folder());
    WriteResult("A", QStringLiteral("Третий"), 3, QStringLiteral("Неудовлетворительно"), folder());
    QCOMPARE(CountLessonLines("A", folder()), 2);
    // Once the file exists, a lesson with no section counts zero lines rather than failing.
    QCOMPARE(CountLessonLines("C", folder()), 0);
    // Erasing by the lower-case code removes lesson A, and lesson B stays.
    EraseLesson("a", folder());
    QCOMPARE(CountLessonLines("A", folder()), 0);
    QVERIFY(ReadResult("A", QStringLiteral("Первый"), folder()).isEmpty());
    QVERIFY(ReadLessonResults("A", folder()).isEmpty());
    QCOMPARE(ReadLessonResults("B", folder()).size(), 1);
}

void TestResults::countOnMissingRegisterFails()
{
    // Without a register file, both reads give empty results and erasing neither fails nor creates
    // the file. Counting, however, reports an error that names the file with native separators.
    QVERIFY(ReadResult("A", "X", folder()).isEmpty());
    QVERIFY(ReadLessonResults("A", folder()).isEmpty());
    EraseLesson("A", folder());
    QCOMPARE(QnErrorText([&] { CountLessonLines("A", folder()); }),
             QStringLiteral("Cannot open file ") + QDir::toNativeSeparators(ResultsPath(folder())));
}

QTEST_GUILESS_MAIN(TestResults)
#include "tst_results.moc"
