/*
 * Tests file helpers: temporary names and folders, padding, trailing separators, folder creation,
 * copying, recycling into the home trash, appending CP1251 text, and LineBuffer's line files. Each
 * test gets a fresh temporary folder, and at() builds paths inside it. Failures are checked in two
 * ways. Helpers that pass over a problem are judged by what is left on disk. Helpers that report a
 * problem are judged by the error text QnErrorText captures, with the path in native separators.
 * The recycle tests point HOME at a temporary folder so that files land only in a test trash.
 */
#include "cp1251.h"
#include "filetools.h"
#include "qnerror.h"
#include "testsupport.h"

#include <QtTest>

class TestTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tempFileName_data();
    void tempFileName();
    void padding_data();
    void padding();
    void trailingSeparator_data();
    void trailingSeparator();
    void tempFolderEndsWithSeparator();
    void makeFolders();
    void copyOneFile();
    void copyMatchingFiles();
    void recycleFiles();
    void recycleIntoTheHomeTrashOfAFreshAccount();
    void recycleWithoutAUsableHomeTrashLeavesEverythingInPlace();
    void appendText_data();
    void appendText();
    void appendToUnopenableFileFails_data();
    void appendToUnopenableFileFails();
    void lineBufferRoundTrip();
    void lineBufferFailures();

private:
    QString at(const QString &name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before each test function and each data row, so every case starts in an empty folder.
void TestTools::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTools::tempFileName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("name");
    // The number is the seconds since midnight, five digits wide: 9:05:03 gives 9*3600 + 5*60 + 3
    // = 32703.
    QTest::newRow("working table") << "Qz" << "dbf" << QTime(9, 5, 3) << "Qz32703.dbf";
    QTest::newRow("midnight") << "Qz" << "dbf" << QTime(0, 0, 0) << "Qz00000.dbf";
    // An extension given with its dot gets no second dot.
    QTest::newRow("last second") << "Qz" << ".dbf" << QTime(23, 59, 59) << "Qz86399.dbf";
    // With an empty prefix, the expected name starts with "tmp".
    QTest::newRow("empty prefix") << "" << "tmp" << QTime(0, 1, 0) << "tmp00060.tmp";
}

void TestTools::tempFileName()
{
    QFETCH(QString, prefix);
    QFETCH(QString, extension);
    QFETCH(QTime, time);
    QFETCH(QString, name);
    QCOMPARE(TempFileName(prefix, extension, time), name);
}

void TestTools::padding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("center");
    // PadCenter puts the odd star on the right: a gap of 3 around "ab" gives one star before and
    // two after.
    QTest::newRow("odd gap") << "ab" << 5 << "ab***" << "***ab" << "*ab**";
    QTest::newRow("even gap") << "ab" << 6 << "ab****" << "****ab" << "**ab**";
    QTest::newRow("at width") << "abc" << 3 << "abc" << "abc" << "abc";
    // Text at or beyond the width comes back unchanged and is never cut.
    QTest::newRow("beyond width") << "abcd" << 2 << "abcd" << "abcd" << "abcd";
    QTest::newRow("empty") << "" << 1 << "*" << "*" << "*";
}

void TestTools::padding()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, right);
    QFETCH(QString, left);
    QFETCH(QString, center);
    const QChar star = QLatin1Char('*');
    QCOMPARE(PadRight(text, width, star), right);
    QCOMPARE(PadLeft(text, width, star), left);
    QCOMPARE(PadCenter(text, width, star), center);
}

void TestTools::trailingSeparator_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString sep = QDir::separator();
    QTest::newRow("empty") << "" << sep;
    QTest::newRow("without") << "/a/b" << "/a/b" + sep;
    QTest::newRow("with") << "/a/b/" << "/a/b/";
    // Trailing blanks are dropped before the check, so "/a/ " already ends in a separator and gets
    // none added.
    QTest::newRow("blanks at the end") << "/a/b  " << "/a/b" + sep;
    QTest::newRow("separator before blanks") << "/a/ " << "/a/";
}

void TestTools::trailingSeparator()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(IncludeTrailingSeparator(path), expected);
}

void TestTools::tempFolderEndsWithSeparator()
{
    const QString folder = TempFolder();
    QVERIFY(folder.endsWith(QDir::separator()));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestTools::makeFolders()
{
    MakeFolders(at("a/b/c"));
    QVERIFY(QFileInfo(at("a/b/c")).isDir());
    MakeFolders(at("a/b/c/")); // all there: nothing to do, nothing reported
    QVERIFY(QFileInfo(at("a/b/c")).isDir());

    WriteBytes(at("file"), "x");
    MakeFolders(at("file/sub")); // impossible: passed over
    QVERIFY(!QFileInfo::exists(at("file/sub")));
    // The file that stands in the way is left untouched.
    QCOMPARE(ReadBytes(at("file")), QByteArray("x"));

    // A relative path is taken from the current folder, so the current folder is switched to the
    // test folder and restored right after.
    const QString old = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    MakeFolders(QStringLiteral("rel/wav"));
    QDir::setCurrent(old);
    QVERIFY(QFileInfo(at("rel/wav")).isDir());
}

void TestTools::copyOneFile()
{
    // A large file ending in NUL, CR and LF shows that the copy is byte-exact.
    const QByteArray bytes = QByteArray(200000, 'z') + QByteArray("\0\r\n", 3);
    WriteBytes(at("src"), bytes);
    // The destination already holds other bytes and must end up equal to the source, so the copy
    // replaces its content rather than merging into it.
    WriteBytes(at("dst"), "old content that is longer than nothing");
    CopyOneFile(at("src"), at("dst"));
    QCOMPARE(ReadBytes(at("dst")), bytes);
    // A missing source, or a destination in a missing folder, makes the copy pass over silently,
    // creating nothing.
    CopyOneFile(at("missing"), at("dst2"));
    QVERIFY(!QFile::exists(at("dst2")));
    CopyOneFile(at("src"), at("no/such/dst"));
    QVERIFY(!QFile::exists(at("no/such/dst")));
    // Onto itself, by the same path or another spelling of it: the file stays whole.
    QVERIFY(QDir(m_dir->path()).mkpath("sub"));
    CopyOneFile(at("src"), at("src"));
    CopyOneFile(at("src"), at("sub/../src"));
    QCOMPARE(ReadBytes(at("src")), bytes);
}

void TestTools::copyMatchingFiles()
{
    // A folder whose name matches the pattern, a hidden file and a file with another extension are
    // all passed over, while the upper-case .WAV extension matches.
    QDir(m_dir->path()).mkpath("from/folder.wav");
    QDir(m_dir->path()).mkpath("to");
    WriteBytes(at("from/begin.WAV"), "1");
    WriteBytes(at("from/final.wav"), "2");
    WriteBytes(at("from/.hidden.wav"), "3");
    WriteBytes(at("from/notes.txt"), "4");
    CopyMatchingFiles(at("from/*.wav"), at("to"));
    QCOMPARE(QDir(at("to")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList {"begin.WAV", "final.wav"}));
    QCOMPARE(ReadBytes(at("to/final.wav")), QByteArray("2"));
    // Copying leaves the source in place.
    QCOMPARE(ReadBytes(at("from/final.wav")), QByteArray("2"));

    // Into the pattern's own folder, here reached through a link: nothing is emptied.
    QVERIFY(QFile::link(at("from"), at("same")));
    CopyMatchingFiles(at("from/*.wav"), at("same"));
    QCOMPARE(ReadBytes(at("from/begin.WAV")), QByteArray("1"));
    QCOMPARE(ReadBytes(at("from/final.wav")), QByteArray("2"));
}

void TestTools::recycleFiles()
{
    // Work beside the test's private trash (HOME and XDG_DATA_HOME are the test's own), so that
    // the files land there and nowhere else.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Trash");
    QVERIFY(QDir().mkpath(trash));
    // The files sit under the test's home, so recycling them goes to that home's trash.
    QTemporaryDir home(QDir::homePath() + QStringLiteral("/recycle-XXXXXX"));
    QVERIFY(home.isValid());
    const auto in = [&home](const QString &name) { return home.filePath(name); };
    QDir(home.path()).mkpath("wav/sub.wav");
    WriteBytes(in("wav/a.wav"), "1");
    WriteBytes(in("wav/B.WAV"), "2");
    WriteBytes(in("wav/.keep.wav"), "3");
    WriteBytes(in("wav/c.txt"), "4");

    // Recycling nothing, whether through no match or a missing file, returns false.
    QVERIFY(!RecycleMatchingFiles(in("wav/*.mp3")));
    QVERIFY(!RecycleFile(in("wav/missing.wav")));

    // Hidden files and folders are not recycled even when they match, while upper-case .WAV is.
    QVERIFY(RecycleMatchingFiles(in("wav/*.wav")));
    QCOMPARE(QDir(in("wav")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList {".keep.wav", "c.txt", "sub.wav"}));
    // A second pass finds nothing left to recycle and returns false.
    QVERIFY(!RecycleMatchingFiles(in("wav/*.wav")));

    QVERIFY(RecycleFile(in("wav/c.txt")));
    QVERIFY(!QFile::exists(in("wav/c.txt")));
    // Each recycled name appears in the trash's files folder.
    const QStringList trashed = QDir(trash + QStringLiteral("/files")).entryList(QDir::Files);
    QVERIFY2(trashed.contains("a.wav") && trashed.contains("B.WAV") && trashed.contains("c.txt"),
             qPrintable(trashed.join(',')));
}

// A fresh account (a kiosk account, a new student) has no ~/.local/share at all. The files must
// still go to that user's own trash, made as the trash rules say, and nothing may appear in the
// folder the files came from, which every seat of the class shares.
void TestTools::recycleIntoTheHomeTrashOfAFreshAccount()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // HOME points at an empty folder and XDG_DATA_HOME gets no value, so the trash must go under
    // that home's .local/share, which does not exist yet.
    const ScopedEnv fresh({{"HOME", QFile::encodeName(home.path())}, {"XDG_DATA_HOME", {}}});
    const QString shared = at("program");
    QVERIFY(QDir().mkpath(shared));
    WriteBytes(shared + "/vorbal.rez", "register");
    WriteBytes(shared + "/Qz00001.dbf", "table one");
    WriteBytes(shared + "/keep.txt", "stays");

    QVERIFY(RecycleFile(shared + "/Qz00001.dbf"));
    // TrashCopy puts a copy into the trash and leaves the original, as the checks below confirm.
    const QString copy = TrashCopy(shared + "/vorbal.rez");
    // Recreating the same name and recycling it again makes a name clash inside the trash.
    WriteBytes(shared + "/Qz00001.dbf", "table two");
    QVERIFY(RecycleMatchingFiles(shared + "/Qz*.dbf"));

    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{"keep.txt", "vorbal.rez"}));
    QCOMPARE(ReadBytes(shared + "/vorbal.rez"), QByteArray("register"));

    const QString trash = home.filePath(".local/share/Trash");
    QCOMPARE(HomeTrash(), trash);
    QCOMPARE(copy, trash + "/files/vorbal.rez");
    // Each trash folder must grant no group or other access; in Qt's permission flags those bits
    // together are 0x0077.
    for (const QString &folder : {trash, trash + "/files", trash + "/info"})
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFile::Permissions());
    // The same name trashed twice keeps both, each with its own information file.
    QCOMPARE(ReadBytes(trash + "/files/Qz00001.dbf"), QByteArray("table one"));
    // The second Qz00001.dbf gets the suffix .1, and its information file is named after it.
    QCOMPARE(ReadBytes(trash + "/files/Qz00001.dbf.1"), QByteArray("table two"));
    QCOMPARE(ReadBytes(trash + "/files/vorbal.rez"), QByteArray("register"));
    QCOMPARE(QDir(trash + "/info").entryList(QDir::Files, QDir::Name),
             (QStringList{"Qz00001.dbf.1.trashinfo", "Qz00001.dbf.trashinfo", "vorbal.rez.trashinfo"}));
    const QList<QByteArray> info = ReadBytes(trash + "/info/Qz00001.dbf.1.trashinfo").split('\n');
    QCOMPARE(info.value(0), QByteArray("[Trash Info]"));
    // The original path is percent-encoded with its slashes left as they are.
    QCOMPARE(info.value(1), "Path=" + QUrl::toPercentEncoding(shared + "/Qz00001.dbf", "/"));
    // mid(13) skips "DeletionDate=", which is 13 characters, and the rest must parse as an ISO
    // date and time.
    QVERIFY2(QDateTime::fromString(QString::fromLatin1(info.value(2).mid(13)), Qt::ISODate).isValid()
                 && info.value(2).startsWith("DeletionDate="),
             info.value(2).constData());
}

void TestTools::recycleWithoutAUsableHomeTrashLeavesEverythingInPlace()
{
    // A home whose ".local" is a plain file: no trash can be made under it.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    WriteBytes(home.filePath(".local"), "not a folder");
    const ScopedEnv fresh({{"HOME", QFile::encodeName(home.path())}, {"XDG_DATA_HOME", {}}});
    const QString shared = at("program");
    QVERIFY(QDir().mkpath(shared));
    WriteBytes(shared + "/Qz00001.dbf", "table");

    // With no trash possible, HomeTrash is empty and every recycle call fails without touching the
    // file.
    QCOMPARE(HomeTrash(), QString());
    QVERIFY(!RecycleFile(shared + "/Qz00001.dbf"));
    QVERIFY(!RecycleMatchingFiles(shared + "/Qz*.dbf"));
    QCOMPARE(TrashCopy(shared + "/Qz00001.dbf"), QString());
    QCOMPARE(QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Qz00001.dbf"});
    QCOMPARE(ReadBytes(shared + "/Qz00001.dbf"), QByteArray("table"));
}

void TestTools::appendText_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("breakFirst");
    QTest::addColumn<QByteArray>("after");
    const QByteArray word = ToCp1251(QStringLiteral("ФИЗИКА"));
    // A break is written before the text only when the file already has content; a new or empty
    // file gets the text alone, encoded in CP1251.
    QTest::newRow("new file, break asked") << false << QByteArray() << true << word;
    QTest::newRow("empty file, break asked") << true << QByteArray() << true << word;
    QTest::newRow("text, break asked") << true << QByteArray("abc") << true << QByteArray("abc\r\n" + word);
    // Without a break, the text follows the existing bytes directly.
    QTest::newRow("text, no break") << true << QByteArray("abc\r\n") << false << QByteArray("abc\r\n" + word);
}

void TestTools::appendText()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, before);
    QFETCH(bool, breakFirst);
    QFETCH(QByteArray, after);
    if (exists)
        WriteBytes(at("VORB1.SPR"), before);
    AppendText(QStringLiteral("ФИЗИКА"), at("VORB1.SPR"), breakFirst);
    QCOMPARE(ReadBytes(at("VORB1.SPR")), after);
}

void TestTools::appendToUnopenableFileFails_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // A file that cannot be created and a folder in the file's place give different messages, each
    // followed by the native path.
    QTest::newRow("missing file in a missing folder") << "no/VORB1.SPR" << "Cannot create file ";
    QTest::newRow("existing name that is no file") << "folder" << "Cannot open file ";
}

void TestTools::appendToUnopenableFileFails()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    // The folder is made for both rows, and only the second row names it.
    QVERIFY(QDir(m_dir->path()).mkpath("folder"));
    QCOMPARE(QnErrorText([&] { AppendText("x", at(file), false); }),
             message + QDir::toNativeSeparators(at(file)));
}

void TestTools::lineBufferRoundTrip()
{
    LineBuffer buffer;
    // An empty line and a line shaped like an INI section check that lines are stored exactly as
    // they are.
    buffer.lines = QStringList {QStringLiteral("Первая строка"), QString(), QStringLiteral("[1]"), QStringLiteral("last")};
    buffer.saveToFile(at("lines.txt"));
    // Each line, the last one too, ends in CRLF, and the text is encoded in CP1251.
    QCOMPARE(ReadBytes(at("lines.txt")), ToCp1251(QStringLiteral("Первая строка\r\n\r\n[1]\r\nlast\r\n")));
    LineBuffer back;
    // The stale line shows that loading replaces the buffer's lines rather than adding to them.
    back.lines << QStringLiteral("stale");
    back.loadFromFile(at("lines.txt"));
    QCOMPARE(back.lines, buffer.lines);
}

void TestTools::lineBufferFailures()
{
    LineBuffer buffer;
    // Loading a missing file and saving into a missing folder each report an error that names the
    // native path.
    QCOMPARE(QnErrorText([&] { buffer.loadFromFile(at("missing.txt")); }),
             QStringLiteral("Cannot open file ") + QDir::toNativeSeparators(at("missing.txt")));
    QCOMPARE(QnErrorText([&] { buffer.saveToFile(at("no/lines.txt")); }),
             QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(at("no/lines.txt")));
}

QTEST_GUILESS_MAIN(TestTools)
#include "tst_tools.moc"
