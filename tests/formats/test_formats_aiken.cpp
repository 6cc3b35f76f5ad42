// Moodle Aiken banks: options, the answered one first, other counts passed over with their line.

#include "bankcheck.h"

#include <QTest>

// Each data row is read twice, once as given and once with lone CR line ends. Refusals are checked
// against a fragment of the QnError message.
class TestFormatsAiken : public QObject
{
    Q_OBJECT
private slots:
    void readsBanks_data();
    void readsBanks();
    void refusesBadFiles_data();
    void refusesBadFiles();
};

void TestFormatsAiken::readsBanks_data()
{
    QTest::addColumn<QString>("aiken");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("findings");

    // The answered option comes first, the others keep their order.
    QTest::newRow("answer moves first") << "Which?\nA. one\nB. two\nC. three\nD. four\nANSWER: C\n"
        << QStringList{"-:1 Which?|three|one|two|four|"} << QStringList{};
    QTest::newRow("brackets, several questions, two-line question") << QStringLiteral(
        "\nСтолица\nРоссии?\nA) Москва\nB) Рим\nC) Осло\nD) Бонн\nanswer: a\n"
        "Second?\nA) 1\nB) 2\nC) 3\nD) 4\nANSWER:  D  \n")
        << QStringList{"-:2 Столица России?|Москва|Рим|Осло|Бонн|", "-:9 Second?|4|1|2|3|"}
        << QStringList{};
    // "A.S." at the start of a question is not taken for option A, because no blank follows the
    // dot.
    QTest::newRow("not an option: initials") << "A.S. Pushkin wrote?\nA. Onegin\nB. b\nC. c\nD. d\nANSWER: A"
        << QStringList{"-:1 A.S. Pushkin wrote?|Onegin|b|c|d|"} << QStringList{};
    // Each question passed over is reported at its first line. Counting lines gives Three at 1,
    // Five at 7, Bad letter at 15, the lone answer at 22, Good at 24, Empty at 31 and No answer at
    // 38, so only Good becomes an item.
    QTest::newRow("other counts and answers skipped") << QStringLiteral(
        "Three?\nA. a\nB. b\nC. c\nANSWER: A\n\n"
        "Five?\nA. a\nB. b\nC. c\nD. d\nE. e\nANSWER: A\n\n"
        "Bad letter?\nA. a\nB. b\nC. c\nD. d\nANSWER: E\n\n"
        "ANSWER: B\n\n"
        "Good?\nA. a\nB. b\nC. c\nD. d\nANSWER: B\n\n"
        "Empty?\nA. a\nB)\nC. c\nD. d\nANSWER: A\n\n"
        "No answer?\nA. a\nB. b\nC. c\nD. d\n")
        << QStringList{"-:24 Good?|b|a|c|d|"}
        << QStringList{"S1:вариантов ответа 3", "S7:вариантов ответа 5", "S15:«E»", "S22:без вопроса",
                       "S31:вариант B пуст", "S38:ANSWER"};
    // The "|" in the question comes back as "/", and the emoji as "?" while "€" is kept. Both
    // changes are reported together as one finding, C1.
    QTest::newRow("misfits replaced") << QStringLiteral("a|b?\nA. €\nB. 😀\nC. c\nD. d\nANSWER: A\n")
        << QStringList{"-:1 a/b?|€|?|c|d|"} << QStringList{"C1"};
}

void TestFormatsAiken::readsBanks()
{
    QFETCH(QString, aiken);
    QFETCH(QStringList, items);
    QFETCH(QStringList, findings);
    // With every LF replaced by a lone CR, the same items and the same line numbers are expected,
    // so a lone CR must count as a line break.
    for (const QString &text : {aiken, QString(aiken).replace(QStringLiteral("\n"), QStringLiteral("\r"))}) {
        const BankRead read = ReadAikenBank(text.toUtf8());
        const QString mismatch = MismatchOfRead(read, items, findings);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
}

void TestFormatsAiken::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message"); // a piece of it

    // Passed-over questions count, or stray lines would make a finding each without end.
    QTest::newRow("stray answers past the limit") << QByteArray("ANSWER: A\n").repeated(BankMaxRows + 1)
                                                  << QStringLiteral("больше 100000 вопросов");
    QTest::newRow("question too long") << "Q\n" + QByteArray("x\n").repeated(BankMaxCellChars / 2)
                                       << QStringLiteral("строке 1 файла длиннее 65536");
}

void TestFormatsAiken::refusesBadFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // ReadAikenBank is passed as a plain function pointer, so it must keep the signature
    // BankRead(const QByteArray &).
    const QString mismatch = MismatchOfRefusal(ReadAikenBank, bytes, message);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFormatsAiken)
#include "test_formats_aiken.moc"
