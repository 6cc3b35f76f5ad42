/*
 * Checks how the facts shown about a machine are read: a system name from os-release text, a
 * user's name from the comment field of the password entry, total memory from meminfo text, and a
 * shown identifier made from the machine id. Each parser gets text directly, so the cases need no
 * files. The last case reads the facts of the machine that runs it and checks that the machine id
 * itself does not appear among them.
 */
#include "systemfacts.h"
#include "systeminfo.h"

#include <QFile>
#include <QTest>

class TestEditorSystemFacts : public QObject
{
    Q_OBJECT
private slots:
    void osVersion_data();
    void osVersion();
    void fullName_data();
    void fullName();
    void memTotal_data();
    void memTotal();
    void machineIdentifier_data();
    void machineIdentifier();
    void machineFacts();
};

void TestEditorSystemFacts::osVersion_data()
{
    QTest::addColumn<QByteArray>("osRelease");
    QTest::addColumn<QString>("version");
    // When a full name is given it is used whole, and the other keys are ignored.
    QTest::newRow("debian") << QByteArray("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                          "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                                          "VERSION=\"12 (bookworm)\"\nID=debian\n")
                            << QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    // Without one, the name and the version are joined with a space, quotes removed.
    QTest::newRow("no pretty name") << QByteArray("NAME=Fedora\nVERSION=\"39 (Workstation Edition)\"\n")
                                    << QStringLiteral("Fedora 39 (Workstation Edition)");
    // Single quotes are removed like double ones, and a name without a version stands alone.
    QTest::newRow("name only, as on a rolling release") << QByteArray("NAME='Arch Linux'\nID=arch\n")
                                                        << QStringLiteral("Arch Linux");
    // A comment line is skipped, blanks and a carriage return around a line are dropped, and
    // escaped quotes inside the value become plain quotes.
    QTest::newRow("escapes, comments, blanks around")
        << QByteArray("# comment\n  PRETTY_NAME=\"Alt \\\"Школьный\\\" 10\"  \r\nNAME=x\n")
        << QStringLiteral("Alt \"Школьный\" 10");
    // An empty full name counts as absent, so the name and version are used.
    QTest::newRow("empty pretty name falls back") << QByteArray("PRETTY_NAME=\"\"\nNAME=Debian\nVERSION=13\n")
                                                  << QStringLiteral("Debian 13");
    // Lines without a usable key and value and keys other than these give nothing, and the result
    // is a null string.
    QTest::newRow("nothing usable") << QByteArray("garbage\n=x\nID=foo\n") << QString();
}

void TestEditorSystemFacts::osVersion()
{
    QFETCH(QByteArray, osRelease);
    QFETCH(QString, version);
    QCOMPARE(OsVersionFromOsRelease(osRelease), version);
}

void TestEditorSystemFacts::fullName_data()
{
    QTest::addColumn<QString>("gecos");
    QTest::addColumn<QString>("name");
    // Only the first comma-separated field is the name; office and phone fields are dropped.
    QTest::newRow("name and office fields") << QStringLiteral("Иванова Мария Петровна,214,,")
                                            << QStringLiteral("Иванова Мария Петровна");
    // An ampersand stands for the login with its first letter upper-cased: "petrova" becomes
    // "Petrova".
    QTest::newRow("ampersand is the login") << QStringLiteral("& Teacher,,,") << QStringLiteral("Petrova Teacher");
    QTest::newRow("empty") << QString() << QString();
    // Commas alone leave an empty first field and so no name.
    QTest::newRow("only commas") << QStringLiteral(",,,") << QString();
}

void TestEditorSystemFacts::fullName()
{
    QFETCH(QString, gecos);
    QFETCH(QString, name);
    QCOMPARE(FullNameFromGecos(gecos, QStringLiteral("petrova")), name);
}

void TestEditorSystemFacts::memTotal_data()
{
    QTest::addColumn<QByteArray>("meminfo");
    QTest::addColumn<qint64>("kb");
    // The number in kB is taken from the MemTotal line wherever it stands.
    QTest::newRow("first line") << QByteArray("MemTotal:       16318480 kB\nMemFree:  1 kB\n") << qint64(16318480);
    QTest::newRow("not first") << QByteArray("MemFree: 5 kB\nMemTotal: 2048 kB\n") << qint64(2048);
    // MemAvailable is what "available" would suggest, but the figure shown is the total.
    QTest::newRow("available is not total") << QByteArray("MemAvailable: 900 kB\n") << qint64(0);
    // A value that is not a number gives 0, the same as no line.
    QTest::newRow("not a number") << QByteArray("MemTotal: lots kB\n") << qint64(0);
    QTest::newRow("empty") << QByteArray() << qint64(0);
}

void TestEditorSystemFacts::memTotal()
{
    QFETCH(QByteArray, meminfo);
    QFETCH(qint64, kb);
    QCOMPARE(MemTotalKb(meminfo), kb);
}

void TestEditorSystemFacts::machineIdentifier_data()
{
    QTest::addColumn<QByteArray>("machineId");
    QTest::addColumn<QString>("shown");
    // Digests worked out with sha256sum over the id followed by "Kvizor".
    QTest::newRow("id as the file holds it") << QByteArray("0f3a9c1e5b7d4e21a8c6f0e9d2b4a731\n")
                                             << QStringLiteral("cbaf7d8b7396cf51a697");
    // Ids one digit apart give different shown values.
    QTest::newRow("one digit apart") << QByteArray("0f3a9c1e5b7d4e21a8c6f0e9d2b4a732")
                                     << QStringLiteral("b57a558e080f9377e86c");
    QTest::newRow("no id") << QByteArray() << QString();
    // An id of blanks only counts as no id.
    QTest::newRow("blank file") << QByteArray(" \n") << QString();
}

void TestEditorSystemFacts::machineIdentifier()
{
    QFETCH(QByteArray, machineId);
    QFETCH(QString, shown);
    QCOMPARE(MachineIdentifier(machineId), shown);
}

// On the test machine itself: the facts the wait window needs are there.
void TestEditorSystemFacts::machineFacts()
{
    // Read from the machine that runs the test, not from given text.
    const SystemFacts facts = ReadSystemFacts();
    QVERIFY(!facts.owner.isEmpty());
    QVERIFY(!facts.osVersion.isEmpty());
    QVERIFY(facts.memoryKb > 1024);
    // The machine id itself is never among the facts shown.
    QFile idFile(QStringLiteral("/etc/machine-id"));
    // The id is read trimmed, as MachineIdentifier is then given it; an unreadable or empty file
    // skips the rest.
    const QByteArray id = idFile.open(QIODevice::ReadOnly) ? idFile.readAll().trimmed() : QByteArray();
    if (id.isEmpty())
        QSKIP("this machine has no readable machine id");
    // The shown value must be neither empty nor any part of the id.
    QVERIFY2(!facts.productId.isEmpty() && !id.contains(facts.productId.toLatin1()),
             qPrintable(facts.productId));
    // The shown value is the one MachineIdentifier makes from the id.
    QCOMPARE(facts.productId, MachineIdentifier(id));
}

QTEST_GUILESS_MAIN(TestEditorSystemFacts)
#include "test_editor_systemfacts.moc"
