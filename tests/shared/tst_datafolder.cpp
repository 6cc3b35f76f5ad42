// Choosing, checking and entering the class's data folder, and the demo lesson a new one gets.
#include "atomicfile.h"
#include "cp1251.h"
#include "datafolder.h"
#include "demolesson.h"
#include "programfolder.h"
#include "inifile.h"
#include "registry.h"
#include "testsupport.h"

#include <QtTest>

#include <unistd.h>

// Lets QTest::addColumn and QFETCH carry DataFolderSource values in choosesTheFolder's rows.
Q_DECLARE_METATYPE(DataFolderSource)

class TestDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void choosesTheFolder_data();
    void choosesTheFolder();
    void folderSwitchNeedsAValue_data();
    void folderSwitchNeedsAValue();
    void fileArgumentsLeaveOutSwitches();
    void folderSettingComesFromTheSystemSettings_data();
    void folderSettingComesFromTheSystemSettings();
    void problemOfTheFolder_data();
    void problemOfTheFolder();
    void checkInAFolderThatKeepsItsFilesNamesWhatItLeft();
    void enteringMakesItCurrentAndRefusalChangesNothing();
    void demoLessonGoesIntoANewFolderWithoutOverwriting();
    void demoLessonWhoseQuestionFileDidNotArriveIsNotRegistered();

private:
    // The system-wide settings folder (XDG_CONFIG_DIRS), set before the first QSettings, which
    // takes the system paths once per process.
    QTemporaryDir m_systemConfig;
};

void TestDataFolder::initTestCase()
{
    QVERIFY(m_systemConfig.isValid());
    // From here on, SystemFolderSetting and the settings-file line of problemOfTheFolder's message
    // resolve Tarnel/Kvizor.conf and Tarnel.conf under this temporary folder.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_systemConfig.path()));
}

void TestDataFolder::choosesTheFolder_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("system");
    QTest::addColumn<bool>("packaged");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<DataFolderSource>("source");

    const QString prog = QStringLiteral("/opt/kvizor/dremix");
    const auto cl = DataFolderSource::CommandLine;
    const auto sys = DataFolderSource::SystemSetting;
    const auto pf = DataFolderSource::ProgramFolder;
    const auto uf = DataFolderSource::UserFolder;
    // The rows follow the order of priority. A --folder switch beats the system setting. The
    // setting beats the program folder when the program is not packaged, and the user's folder
    // when it is. Every chosen folder ends in exactly one slash.
    QTest::newRow("switch over setting, packaged")
        << QStringList{prog, "--folder", "/srv/класс 7"} << "/srv/share" << true << "/srv/класс 7/" << cl;
    // The doubled slash in "/srv/a//b/" is collapsed, and the trailing slash is kept once, giving
    // "/srv/a/b/".
    QTest::newRow("switch with =, cleaned") << QStringList{prog, "--folder=/srv/a//b/"} << "" << false
                                            << "/srv/a/b/" << cl;
    QTest::newRow("last switch wins") << QStringList{prog, "--folder", "/a", "--folder=/b"} << ""
                                      << false << "/b/" << cl;
    // The choice does not resolve a relative folder; EnterDataFolder does that later, against the
    // start folder.
    QTest::newRow("relative switch stays relative") << QStringList{prog, "--folder", "class"} << ""
                                                    << true << "class/" << cl;
    QTest::newRow("setting over portable folder") << QStringList{prog} << "/srv/share" << false
                                                  << "/srv/share/" << sys;
    // Blanks around the setting are trimmed, and a file argument does not change which folder is
    // chosen.
    QTest::newRow("setting over user folder") << QStringList{prog, "x.faq"} << " /srv/share " << true
                                              << "/srv/share/" << sys;
    // A setting made only of blanks counts as none, so the non-packaged program falls back to its
    // own folder.
    QTest::newRow("blank setting: portable folder") << QStringList{prog} << "  " << false
                                                    << "/opt/kvizor/" << pf;
    QTest::newRow("portable, file argument") << QStringList{prog, "/home/t/a.faq"} << "" << false
                                             << "/opt/kvizor/" << pf;
    // A packaged program with no switch and no setting gets the user data path passed in, plus
    // "Kvizor/".
    QTest::newRow("packaged: the user's own") << QStringList{prog} << "" << true
                                              << "/home/t/.local/share/Kvizor/" << uf;
}

void TestDataFolder::choosesTheFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, system);
    QFETCH(bool, packaged);
    QFETCH(QString, folder);
    QFETCH(DataFolderSource, source);
    // The program folder "/opt/kvizor/" and the user data path "/home/t/.local/share" are fixed
    // here, and every row's expected folder is built from them.
    const DataFolderChoice choice = ChooseDataFolder(arguments, system, QStringLiteral("/opt/kvizor/"),
                                                     packaged, QStringLiteral("/home/t/.local/share"));
    QCOMPARE(choice.folder, folder);
    QCOMPARE(choice.source, source);
}

void TestDataFolder::folderSwitchNeedsAValue_data()
{
    QTest::addColumn<QStringList>("arguments");
    // --folder as the last argument has nothing after it to take as its value.
    QTest::newRow("last argument") << QStringList{"dremix", "a.faq", "--folder"};
    QTest::newRow("empty after =") << QStringList{"dremix", "--folder="};
}

void TestDataFolder::folderSwitchNeedsAValue()
{
    QFETCH(QStringList, arguments);
    // Both rows must make ChooseDataFolder fail with the same message, whatever the other
    // parameters.
    const QString error = QnErrorText([&] { ChooseDataFolder(arguments, {}, "/p/", false, "/h"); });
    QCOMPARE(error, QStringLiteral("После --folder нужно указать папку данных класса."));
}

void TestDataFolder::fileArgumentsLeaveOutSwitches()
{
    // "/srv/a.faq" is the value of the first --folder, not a file. "--folder=/srv/b" is dropped
    // whole. Relative names resolve against the given folder: "первый.faq" becomes
    // "/home/t/класс/первый.faq" and "../b.faq" becomes "/home/t/b.faq".
    const QStringList arguments{"/usr/bin/dremix", "--folder", "/srv/a.faq", "первый.faq",
                                "--folder=/srv/b", "-style", "../b.faq", "/home/t/c.faq"};
    // "-style"'s value is not told from a file here; Qt takes its own switches out beforehand.
    QCOMPARE(FileArguments(arguments, QStringLiteral("/home/t/класс")),
             (QStringList{"/home/t/класс/первый.faq", "/home/t/b.faq", "/home/t/c.faq"}));
    // The last --folder wins, so its value "/srv/b" is returned rather than "/srv/a.faq".
    QCOMPARE(FolderArgument(arguments), QStringLiteral("/srv/b"));
}

void TestDataFolder::folderSettingComesFromTheSystemSettings_data()
{
    QTest::addColumn<QByteArray>("own");    // the program's own Tarnel/Kvizor.conf, none when empty
    QTest::addColumn<QByteArray>("maker");  // the maker's Tarnel.conf, none when empty
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("file");      // which of the two the message names
    // With neither file present the folder is empty, yet the message still names the program's own
    // file.
    QTest::newRow("none") << QByteArray() << QByteArray() << "" << "own";
    QTest::newRow("plain") << QByteArray("[General]\nFolder=/mnt/класс 7б\n") << QByteArray()
                           << "/mnt/класс 7б" << "own";
    QTest::newRow("comma, CR LF") << QByteArray("[General]\r\nFolder=/mnt/7 класс, физика\r\n")
                                  << QByteArray() << "/mnt/7 класс, физика" << "own";
    // With no section header the key is still read, and the comma and the blank before it are kept
    // as written.
    QTest::newRow("comma without blank") << QByteArray("Folder=/mnt/a,b ,c\n") << QByteArray()
                                         << "/mnt/a,b ,c" << "own";
    // The surrounding quotes are removed, and so are the blanks around '='.
    QTest::newRow("quoted") << QByteArray("[General]\nFolder = \"/mnt/a, b\"\n") << QByteArray()
                            << "/mnt/a, b" << "own";
    QTest::newRow("semicolon, backslash, quote")
        << QByteArray("[General]\nFolder=/mnt/a;b\\c\"d\n") << QByteArray() << "/mnt/a;b\\c\"d"
        << "own";
    // A Folder key under [Lessons] is ignored; only the [General] one counts.
    QTest::newRow("other section only") << QByteArray("[Lessons]\nFolder=/mnt/x\n[General]\nA=1\n")
                                        << QByteArray() << "" << "own";
    // The own file exists but has no Folder key, so the maker's file supplies the folder and is
    // the one named.
    QTest::newRow("maker's file") << QByteArray("[General]\nA=1\n")
                                  << QByteArray("[General]\nFolder=/srv/общая, 1\n")
                                  << "/srv/общая, 1" << "maker";
    QTest::newRow("own over maker's") << QByteArray("[General]\nFolder=/srv/своя\n")
                                      << QByteArray("[General]\nFolder=/srv/общая\n") << "/srv/своя"
                                      << "own";
}

// The folder's name as the administrator wrote it: QSettings alone would read a comma as a list
// and drop the folder, so that every seat would silently use its user's own folder.
void TestDataFolder::folderSettingComesFromTheSystemSettings()
{
    QFETCH(QByteArray, own);
    QFETCH(QByteArray, maker);
    QFETCH(QString, folder);
    QFETCH(QString, file);
    const QString ownFile = m_systemConfig.filePath(QStringLiteral("Tarnel/Kvizor.conf"));
    const QString makerFile = m_systemConfig.filePath(QStringLiteral("Tarnel.conf"));
    // Removes both files after each row, so no row reads the files a previous row wrote.
    const auto clean = qScopeGuard([&] {
        QFile::remove(ownFile);
        QFile::remove(makerFile);
    });
    // The Tarnel subfolder must exist before the program's own file can be written into it.
    QVERIFY(QDir().mkpath(m_systemConfig.filePath(QStringLiteral("Tarnel"))));
    if (!own.isEmpty())
        WriteBytes(ownFile, own);
    if (!maker.isEmpty())
        WriteBytes(makerFile, maker);
    QCOMPARE(SystemFolderSetting(), folder);
    QCOMPARE(SystemSettingsFile(), file == QLatin1String("own") ? ownFile : makerFile);
}

void TestDataFolder::problemOfTheFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem"); // what follows the folder's name; empty when it serves
    // The problem column is compared against the start of the message's first line, right after
    // the folder's name.
    QTest::newRow("writable folder") << "fine" << "";
    QTest::newRow("missing") << "missing" << " не существует.";
    QTest::newRow("a file") << "file" << " - не папка, а файл.";
    QTest::newRow("read-only") << "read-only" << " закрыта для записи: в ней нельзя создать файл.";
    QTest::newRow("packaged program folder") << "packaged" << " лежит в папке установленной программы";
    // A folder nested inside the packaged program folder is refused as well, not just the program
    // folder itself.
    QTest::newRow("in a packaged program folder") << "in packaged" << " лежит в папке установленной программы";
    // The program folder, chosen as ProgramFolder by a program that is not packaged, is accepted.
    QTest::newRow("portable program folder") << "portable" << "";
}

// The message names the folder and where it was chosen, says what rights it needs, and the
// check leaves nothing behind. As root a folder with its write rights taken away is writable
// still, so there the read-only folder is a small disk mounted read-only.
void TestDataFolder::problemOfTheFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    // Every row makes the program folder; the packaged and portable rows then use it as the data
    // folder.
    const QString program = dir.filePath(QStringLiteral("program")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(program));
    QString folder = dir.filePath(QStringLiteral("класс")) + QLatin1Char('/');
    bool packaged = false;
    auto source = DataFolderSource::SystemSetting;
    const bool root = geteuid() == 0;
    bool mounted = false;
    // The missing and file rows must not create the folder.
    if (kind != QLatin1String("missing") && kind != QLatin1String("file"))
        QVERIFY(QDir().mkpath(folder));
    if (kind == QLatin1String("file")) {
        // Dropping the trailing slash makes the path name a plain file, which is then checked as
        // if it were the folder.
        folder.chop(1);
        WriteBytes(folder, "[ДЕМО]\r\n");
    } else if (kind == QLatin1String("read-only")) {
        if (root) {
            QVERIFY(MountSmallDisk(folder));
            mounted = true;
            // Remounting read-only means that even root cannot create the check's file there.
            QCOMPARE(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", folder}), 0);
        } else {
            // Without root, taking away the write bit is enough to make file creation fail.
            SetMode(folder, ReadOnly | Enter);
        }
    } else if (kind.contains(QLatin1String("packaged"))) {
        packaged = true;
        folder = kind == QLatin1String("packaged") ? program : program + QStringLiteral("data/");
        QVERIFY(QDir().mkpath(folder));
    } else if (kind == QLatin1String("portable")) {
        folder = program;
        source = DataFolderSource::ProgramFolder;
    }
    // Unmounts the disk or gives back the write rights, so the temporary directory can be deleted
    // afterwards.
    const auto restore = qScopeGuard([&] {
        if (mounted)
            UnmountSmallDisk(folder);
        else if (kind == QLatin1String("read-only"))
            SetMode(folder, ReadWrite | Enter);
    });
    // The snapshot taken before the check is compared after it, proving the check adds, changes
    // and removes nothing.
    const QMap<QString, QByteArray> before = FolderContents(folder);

    const QString text = DataFolderProblem({folder, source}, program, packaged);

    QCOMPARE(FolderContents(folder), before);
    if (problem.isEmpty()) {
        QCOMPARE(text, QString());
        return;
    }
    // The message's lines are separated by a bare CR, and exactly three are expected.
    const QStringList lines = text.split(QLatin1Char('\r'));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(lines.at(0).startsWith(QStringLiteral("Папка данных класса ") + QDir::toNativeSeparators(folder)
                                    + problem),
             qPrintable(text));
    // With the SystemSetting source, the second line names the program's own settings file under
    // m_systemConfig, though this slot never writes that file.
    QCOMPARE(lines.at(1), QStringLiteral("Она указана ключом Folder в файле %1.")
                              .arg(m_systemConfig.filePath(QStringLiteral("Tarnel/Kvizor.conf"))));
    QCOMPARE(lines.at(2), QStringLiteral("Каждому пользователю класса нужны в этой папке права на "
                                         "чтение и запись: видеть её файлы, создавать, изменять, "
                                         "переименовывать и удалять их."));
}

// A folder that lets files be made but neither renamed nor deleted (append-only here; a share
// whose rights refuse deletion alike) keeps the check's file: only that one, named in the message.
void TestDataFolder::checkInAFolderThatKeepsItsFilesNamesWhatItLeft()
{
    KV_REQUIRE(geteuid() == 0, "making a folder append-only takes root");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("класс")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(folder));
    // chattr +a lets files be created in the folder but not renamed or deleted; if chattr fails,
    // the slot is skipped.
    if (QProcess::execute(QStringLiteral("chattr"), {"+a", folder}) != 0)
        QSKIP("the temporary folder's file system has no append-only folders");
    // Clears the flag again, or the temporary directory could not be removed.
    const auto restore =
        qScopeGuard([&] { QProcess::execute(QStringLiteral("chattr"), {"-a", folder}); });

    const QString text = DataFolderProblem({folder, DataFolderSource::CommandLine}, dir.path(), false);

    // The name of the leftover file is not known beforehand, so it is read back to build the
    // expected message.
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 1);
    QVERIFY2(text.startsWith(QStringLiteral("Папка данных класса %1 не позволяет переименовать файл, и "
                                            "проверочный файл %2 остался в ней.\r")
                                 .arg(folder, folder + left.constFirst())),
             qPrintable(text));
}

void TestDataFolder::enteringMakesItCurrentAndRefusalChangesNothing()
{
    QTemporaryDir dir;
    const QString start = QDir::currentPath();
    // Puts the working directory back even when a check fails midway.
    const auto back = qScopeGuard([&] { QDir::setCurrent(start); });
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("класс"))));
    // The relative folders below resolve against this directory.
    QVERIFY(QDir::setCurrent(dir.path()));

    // The refused folder is shown resolved and with a trailing slash, and the message says it came
    // from the command line.
    const QString missing = QnErrorText([] { EnterDataFolder({"vorbal", "--folder", "нет такой"}); });
    QVERIFY2(missing.startsWith(QStringLiteral("Папка данных класса %1 не существует.\rОна указана в "
                                               "командной строке (--folder).")
                                    .arg(dir.filePath(QStringLiteral("нет такой/")))),
             qPrintable(missing));
    // A refusal leaves the data folder at the program folder and the working directory where it
    // was.
    QCOMPARE(DataFolder(), ProgramFolder());
    QCOMPARE(QDir::currentPath(), dir.path());

    // A relative folder is taken from where the program was started.
    const QString folder = dir.filePath(QStringLiteral("класс/"));
    // The relative "класс" comes back as an absolute path ending in '/'.
    QCOMPARE(EnterDataFolder({"vorbal", "--folder", "класс"}), folder);
    QCOMPARE(DataFolder(), folder);
    QCOMPARE(QDir::currentPath() + QLatin1Char('/'), folder);
    // With no argument, RegistryPath now points into the entered folder.
    QCOMPARE(RegistryPath(), folder + QStringLiteral("vorbal.ini"));
    // Entering the folder creates nothing in it.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestDataFolder::demoLessonGoesIntoANewFolderWithoutOverwriting()
{
    QTemporaryDir program;
    QTemporaryDir data;
    const QString p = program.path() + QLatin1Char('/');
    const QString d = data.path() + QLatin1Char('/');
    // Besides the demo's files, the program folder holds other.faq and vorbal.ini, to show which
    // files are copied and which are left behind.
    for (const char *name : {"demo.faq", "demo.txt", "demo-volga.htm", "demo-baikal.htm", "other.faq",
                             "vorbal.ini"})
        WriteBytes(p + QLatin1String(name), QByteArray("program's ") + name);
    // A page the teacher already has must survive the copy.
    WriteBytes(d + QStringLiteral("demo-baikal.htm"), "the teacher's own");

    CopyDemoLesson(p, d);

    // other.faq is not copied. The names are listed in the sorted order that entryList returns.
    QCOMPARE(QDir(d).entryList(QDir::Files),
             (QStringList{"demo-baikal.htm", "demo-volga.htm", "demo.faq", "demo.txt", "vorbal.ini"}));
    // The existing page is kept, not overwritten by the program's copy.
    QCOMPARE(ReadBytes(d + QStringLiteral("demo-baikal.htm")), QByteArray("the teacher's own"));
    QCOMPARE(ReadBytes(d + QStringLiteral("demo.faq")), QByteArray("program's demo.faq"));
    // After the copy, the lesson ДЕМО resolves to the copied demo.faq in the data folder.
    QCOMPARE(FindQuestionFile(QStringLiteral("ДЕМО"), d), d + QStringLiteral("demo.faq"));
    QCOMPARE(ReadLayout(1366, 768, d).questionFont, 18);

    // Again, over a registry the teacher changed: nothing is written.
    IniWriteText(d + QStringLiteral("vorbal.ini"), QStringLiteral("ДЕМО"), QStringLiteral("Вопросник"),
                 QStringLiteral("мой.faq"));
    WriteBytes(d + QStringLiteral("demo.faq"), "changed");
    const QMap<QString, QByteArray> before = FolderContents(d);
    // The second copy must leave every file byte for byte as it was, so the changed demo.faq is
    // not restored.
    CopyDemoLesson(p, d);
    QCOMPARE(FolderContents(d), before);
}

// On a disk too small for the question file the page arrives and the question file does not: no
// part of it is left, the lesson is not registered, and the error names what is missing.
void TestDataFolder::demoLessonWhoseQuestionFileDidNotArriveIsNotRegistered()
{
    KV_REQUIRE(geteuid() == 0, "needs root to mount a small file system");
    QTemporaryDir program;
    QTemporaryDir data;
    const QString p = program.path() + QLatin1Char('/');
    const QString d = data.path() + QLatin1Char('/');
    // 600 KiB cannot fit on the 512 KiB disk, while the small page can.
    WriteBytes(p + QStringLiteral("demo.faq"), QByteArray(600 * 1024, 'q')); // the disk has 512 KiB
    WriteBytes(p + QStringLiteral("demo-volga.htm"), "<p>Волга</p>");
    // The small disk is mounted over the data folder, so every write in CopyDemoLesson lands on
    // it.
    QVERIFY(MountSmallDisk(data.path()));
    const auto unmount = qScopeGuard([&] { UnmountSmallDisk(data.path()); });

    const QString error = QnErrorText([&] { CopyDemoLesson(p, d); });

    // The error names the question file by its display path.
    QCOMPARE(error,
             QStringLiteral("Unable to write to ") + DisplayPath(d + QStringLiteral("demo.faq")));
    // Only the page remains: no partial or hidden temporary copy of demo.faq, and no vorbal.ini,
    // so the lesson is not registered.
    QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden), QStringList{"demo-volga.htm"});
    QCOMPARE(ReadBytes(d + QStringLiteral("demo-volga.htm")), QByteArray("<p>Волга</p>"));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
