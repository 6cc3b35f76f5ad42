/*
 * Checks the CP1251 converters and upper-casing against Qt's Unicode tables, plus a CP866 round
 * trip. Every slot stands alone. AllBytes supplies the full 256-byte table that most of them start
 * from. The upper-case slot derives its expected bytes from FromCp1251, ToCp1251 and
 * QString::toUpper instead of listing them, so it covers every byte.
 */
#include "cp1251.h"

#include <QtTest>

class TestCp1251 : public QObject
{
    Q_OBJECT

private slots:
    void everyByteSurvivesTheRoundTrip();
    void charactersOutsideTheCodePageBecomeQuestionMarks();
    void upperCaseOfEveryByteFollowsUnicode();
    void upperCaseOfLetters_data();
    void upperCaseOfLetters();
    void upperCaseKeepsCharactersOutsideTheCodePage();
    void cp866RoundTrip();
};

// Byte i sits at index i, so after decoding, text.at(i) is the character of byte i.
static QByteArray AllBytes()
{
    QByteArray all(256, '\0');
    for (int i = 0; i < 256; ++i)
        all[i] = char(i);
    return all;
}

void TestCp1251::everyByteSurvivesTheRoundTrip()
{
    const QByteArray all = AllBytes();
    const QString text = FromCp1251(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToCp1251(text), all);
    QVERIFY(IsCp1251(text));
    QCOMPARE(text.at(0xC0), QChar(0x0410)); // А
    QCOMPARE(text.at(0xB8), QChar(0x0451)); // ё
    QCOMPARE(text.at(0x88), QChar(0x20AC)); // €
    QCOMPARE(text.at(0x98), QChar(0x0098)); // unassigned: kept as its own C1 value
}

void TestCp1251::charactersOutsideTheCodePageBecomeQuestionMarks()
{
    const QString text = QStringLiteral("Ωж\u4e2d");
    QVERIFY(!IsCp1251(text));
    QCOMPARE(ToCp1251(text), QByteArray("?\xE6?"));
}

void TestCp1251::upperCaseOfEveryByteFollowsUnicode()
{
    const QByteArray all = AllBytes();
    const QByteArray upper = UpperCp1251Bytes(all);
    int changed = 0;
    for (int i = 0; i < 256; ++i) {
        const QString up = FromCp1251(all.mid(i, 1)).toUpper();
        // The expected byte is the Unicode upper case when that is one character CP1251 holds,
        // otherwise the byte itself. For example 0xE6 (ж) gives 0xC6 (Ж), while 0xB5 (µ)
        // upper-cases to a Greek capital outside CP1251 and stays 0xB5.
        const QByteArray expected = (up.size() == 1 && IsCp1251(up)) ? ToCp1251(up) : all.mid(i, 1);
        QVERIFY2(upper.at(i) == expected.at(0), qPrintable(QString::number(i, 16)));
        // The bool adds 0 or 1, counting the bytes whose upper case differs from themselves.
        changed += upper.at(i) != all.at(i);
    }
    // 26 Latin, 32 Russian and 15 further Cyrillic letters (ё і ї є ґ ў ђ ѓ љ њ ќ ћ џ ј ѕ).
    QCOMPARE(changed, 26 + 32 + 15);
    // Upper-casing is idempotent: bytes already upper-cased come back unchanged.
    QCOMPARE(UpperCp1251Bytes(upper), upper);
    // The QString and byte versions must agree on every one of the 256 characters.
    QCOMPARE(UpperCp1251(FromCp1251(all)), FromCp1251(upper));
}

void TestCp1251::upperCaseOfLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("upper");
    QTest::newRow("russian") << QStringLiteral("петрова а.в.") << QStringLiteral("ПЕТРОВА А.В.");
    QTest::newRow("yo") << QStringLiteral("ёлкин") << QStringLiteral("ЁЛКИН");
    QTest::newRow("ukrainian") << QStringLiteral("ґїєі") << QStringLiteral("ҐЇЄІ");
    QTest::newRow("belarusian") << QStringLiteral("ўсё") << QStringLiteral("ЎСЁ");
    QTest::newRow("serbian") << QStringLiteral("ђљњџјѕ") << QStringLiteral("ЂЉЊЏЈЅ");
    QTest::newRow("latin and digits") << QStringLiteral("fiz-101") << QStringLiteral("FIZ-101");
    QTest::newRow("micro sign stays") << QStringLiteral("µ") << QStringLiteral("µ");
}

void TestCp1251::upperCaseOfLetters()
{
    QFETCH(QString, text);
    QFETCH(QString, upper);
    QCOMPARE(UpperCp1251(text), upper);
    QCOMPARE(UpperCp1251Bytes(ToCp1251(text)), ToCp1251(upper));
    // UpperCp1251Char is checked only on each row's first character.
    QCOMPARE(UpperCp1251Char(text.at(0)), upper.at(0));
}

void TestCp1251::upperCaseKeepsCharactersOutsideTheCodePage()
{
    // ω has an upper case (Ω), but CP1251 holds neither: it stays, so the text stays CP1251-free
    // of new characters.
    QCOMPARE(UpperCp1251(QStringLiteral("aωß")), QStringLiteral("Aωß"));
}

void TestCp1251::cp866RoundTrip()
{
    const QByteArray all = AllBytes();
    QCOMPARE(ToCp866(FromCp866(all)), all);
    QCOMPARE(FromCp866("\x80\xAF\xE0"), QStringLiteral("Апр"));
    QCOMPARE(ToCp866(QStringLiteral("Ёж")), QByteArray("\xF0\xA6"));
}

QTEST_GUILESS_MAIN(TestCp1251)
#include "tst_cp1251.moc"
