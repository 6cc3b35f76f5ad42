/*
 * Tests the settings store, whose SettingRead and SettingWrite calls keep numbers, flags and text
 * per section. Each section lives in its own INI file under the generic config location, and
 * StoreFile finds that file so the tests can plant or inspect raw values through QSettings.
 * Numbers and flags are stored as text. Reads fall back to the given default when a value is
 * missing or is no decimal number, and failures come out as errors that QnErrorText captures.
 */
#include "qnerror.h"
#include "settings.h"

#include "testsupport.h"

#include <QtTest>

// Runs with a private XDG_CONFIG_HOME (see kv_add_test), so the store is a file of this test.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void missingValuesGiveDefaultsAndCreateNothing();
    void numbersAndFlagsAreStoredAsText();
    void storedText_data();
    void storedText();
    void valueOfAnotherTypeIsAnError();
    void writeThatCannotBeStoredIsAnError();

private:
    // Builds the path the store is expected to use for a section, so the tests can check whether a
    // file exists and read or write it directly.
    static QString StoreFile(const QString &section)
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Tarnel/") + section + QStringLiteral(".conf");
    }
};

void TestSettings::missingValuesGiveDefaultsAndCreateNothing()
{
    // Reading missing keys from a section never written returns each default, and the last check
    // shows that these reads leave no file behind.
    QCOMPARE(SettingReadNumber(QStringLiteral("Пусто"), QStringLiteral("Ответ"), 3), 3);
    QCOMPARE(SettingReadFlag(QStringLiteral("Пусто"), QStringLiteral("Звук вкл."), true), true);
    QCOMPARE(SettingReadFlag(QStringLiteral("Пусто"), QStringLiteral("Звук вкл."), false), false);
    QCOMPARE(SettingReadText(QStringLiteral("Пусто"), QStringLiteral("HomePage"), QStringLiteral("x")),
             QStringLiteral("x"));
    QVERIFY(!QFile::exists(StoreFile(QStringLiteral("Пусто"))));
}

void TestSettings::numbersAndFlagsAreStoredAsText()
{
    SettingWriteNumber(KvizorSection(), QStringLiteral("Ответ"), 7);
    // A key that looks like a number and a negative value are stored and read back like any
    // others.
    SettingWriteNumber(KvizorSection(), QStringLiteral("15"), -2);
    SettingWriteFlag(KvizorSection(), QStringLiteral("Звук вкл."), false);
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("Ответ"), 0), 7);
    QCOMPARE(SettingReadText(KvizorSection(), QStringLiteral("Ответ"), QString()), QStringLiteral("7"));
    QCOMPARE(SettingReadNumber(KvizorSection(), QStringLiteral("15"), 0), -2);
    QCOMPARE(SettingReadFlag(KvizorSection(), QStringLiteral("Звук вкл."), true), false);
    SettingWriteFlag(KvizorSection(), QStringLiteral("Звук вкл."), true);
    QCOMPARE(SettingReadFlag(KvizorSection(), QStringLiteral("Звук вкл."), false), true);

    QVERIFY(QFile::exists(StoreFile(KvizorSection())));
    QSettings raw(StoreFile(KvizorSection()), QSettings::IniFormat);
    // The raw file holds a string, not a number, and a true flag is written as "1".
    QCOMPARE(raw.value(QStringLiteral("15")).typeId(), QMetaType::QString);
    QCOMPARE(raw.value(QStringLiteral("15")).toString(), QStringLiteral("-2"));
    QCOMPARE(raw.value(QStringLiteral("Звук вкл.")).toString(), QStringLiteral("1"));
}

void TestSettings::storedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("flag");
    // Any nonzero number reads as a true flag and 0 as false. Text that is no decimal number, hex
    // and empty text included, gives the number default 99 and, with the flag default true, reads
    // as true.
    QTest::newRow("2 is yes") << "2" << 2 << true;
    QTest::newRow("0 is no") << "0" << 0 << false;
    QTest::newRow("negative is yes") << "-1" << -1 << true;
    QTest::newRow("not a number") << "abc" << 99 << true;
    QTest::newRow("empty") << "" << 99 << true;
    QTest::newRow("hex is not decimal") << "0x1" << 99 << true;
}

void TestSettings::storedText()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    QFETCH(bool, flag);
    {
        // The inner scope destroys this QSettings object, which writes the change to disk before
        // the store reads the file.
        QSettings raw(StoreFile(QStringLiteral("Текст")), QSettings::IniFormat);
        raw.setValue(QStringLiteral("Друг"), text);
    }
    QCOMPARE(SettingReadNumber(QStringLiteral("Текст"), QStringLiteral("Друг"), 99), number);
    QCOMPARE(SettingReadFlag(QStringLiteral("Текст"), QStringLiteral("Друг"), true), flag);
}

void TestSettings::valueOfAnotherTypeIsAnError()
{
    {
        QSettings raw(StoreFile(QStringLiteral("Список")), QSettings::IniFormat);
        // A string list is not text, so reading it as a number fails with an error that names the
        // key.
        raw.setValue(QStringLiteral("Фраза"), QStringList {"1", "2"});
    }
    QCOMPARE(QnErrorText([&] { SettingReadNumber(QStringLiteral("Список"), QStringLiteral("Фраза"), 0); }),
             QStringLiteral("Invalid data type for 'Фраза'"));
}

void TestSettings::writeThatCannotBeStoredIsAnError()
{
    // A folder where the section's file belongs makes the store unwritable.
    QVERIFY(QDir().mkpath(StoreFile(QStringLiteral("Сломан"))));
    // The error names the section, not the key.
    QCOMPARE(QnErrorText([&] { SettingWriteNumber(QStringLiteral("Сломан"), QStringLiteral("1"), 1); }),
             QStringLiteral("Failed to create key Сломан"));
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
