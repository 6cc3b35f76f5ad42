// The class's store: the cases every kind promises, run on the data folder; what only the folder
// does; and which kind the program's arguments and the system settings choose.
#include "atomicfile.h"
#include "cp1251.h"
#include "datafolder.h"
#include "folderstore.h"
#include "questionfile.h"
#include "registry.h"
#include "results.h"
#include "storecases.h"
#include "testsupport.h"

#include <QtTest>

namespace {

// Stands in for the server's kind: the folder's store that calls itself a server.
class ServerStandIn : public FolderStore
{
public:
    // Keeps the connection only so that where() reports it in place of the folder. Every read and
    // write still goes through FolderStore to `folder`, so storeChosen can check which connection
    // the factory was handed, and can do so without a server.
    ServerStandIn(const QString &folder, const QString &connection)
        : FolderStore(folder), connection_(connection)
    {
    }
    QString where() const override { return connection_; }
    bool isServer() const override { return true; }

private:
    QString connection_;
};

} // namespace

// QtTest runs initTestCase once, then init and cleanup around every private slot. A slot with a
// `_data` twin runs once per row of that table, and the row's values are read back with QFETCH.
class TestClassStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void folderKeepsEveryPromise_data();
    void folderKeepsEveryPromise();

    void folderLessonIsTheRegistrySection();
    void folderLayoutIsTheScreensSection();
    void folderCopyIsTakenBeforeTheErase();
    void folderKeepsADocumentItHasAlready();
    void folderWithoutARegisterSaysSo();
    void folderTellsEachChangeOfTheRegisterOnce_data();
    void folderTellsEachChangeOfTheRegisterOnce();
    void folderStopsWatchingWhenAskedTo();

    void serverArgument_data();
    void serverArgument();
    void serverSwitchNeedsAValue_data();
    void serverSwitchNeedsAValue();
    void fileArgumentsLeaveOutTheServer();
    void storeChosen_data();
    void storeChosen();

private:
    // Ends with a slash so file names can be appended directly. folderLessonIsTheRegistrySection
    // builds its store from the bare path and still expects slashed paths back.
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    void writeSystemSettings(const QByteArray &bytes);

    QTemporaryDir m_systemConfig; // XDG_CONFIG_DIRS, set before the first QSettings
    std::unique_ptr<QTemporaryDir> m_dir; // a fresh data folder for each test
};

// Runs once, before any QSettings exists. On Unix QSettings looks for system-wide files under
// XDG_CONFIG_DIRS, so pointing it at the temporary directory keeps the machine's own settings out
// of storeChosen.
void TestClassStore::initTestCase()
{
    QVERIFY(m_systemConfig.isValid());
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_systemConfig.path()));
}

void TestClassStore::init()
{
    // Replacing the pointer deletes the previous QTemporaryDir and the files in it. Each test
    // therefore starts with no register, registry or settings left behind by another.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestClassStore::cleanup()
{
    // storeChosen installs a factory that holds a reference to its local `connections` list, so
    // the factory must be gone before that list is. Removing the settings file afterwards keeps
    // the next row's choice from being decided by this row's Folder or Server key.
    SetServerStoreFactory({});
    QFile::remove(m_systemConfig.filePath(QStringLiteral("Tarnel/Kvizor.conf")));
}

void TestClassStore::writeSystemSettings(const QByteArray &bytes)
{
    // The settings file sits in a subfolder of the system config directory, and that subfolder has
    // to exist before the bytes can be written.
    QVERIFY(QDir().mkpath(m_systemConfig.filePath(QStringLiteral("Tarnel"))));
    WriteBytes(m_systemConfig.filePath(QStringLiteral("Tarnel/Kvizor.conf")), bytes);
}

void TestClassStore::folderKeepsEveryPromise_data()
{
    QTest::addColumn<QString>("name");
    // Each case name is both the row's tag and its only value, so a failure report names the case.
    for (const QString &name : StoreCaseNames())
        QTest::newRow(qPrintable(name)) << name;
}

void TestClassStore::folderKeepsEveryPromise()
{
    QFETCH(QString, name);
    // The path is captured by value. Every call of the factory makes a new FolderStore on the same
    // folder, so a case that opens a second store sees the first store's data.
    const QString at = folder();
    RunStoreCase(name, [at] { return std::make_unique<FolderStore>(at); });
}

// The folder's lesson is the registry's section, read by the game's old code as before.
void TestClassStore::folderLessonIsTheRegistrySection()
{
    FolderStore store(m_dir->path());
    // The six Lesson fields become six keys in this order, written in CP1251 with CRLF line ends,
    // and an empty field is still written as `key=`. For example, the empty third field becomes
    // `Группа=`.
    store.saveLesson(QStringLiteral("ИНФ-1"), {QStringLiteral("Ф"), QStringLiteral("1"), QString(),
                                               QStringLiteral("Информатика"), QString(),
                                               QStringLiteral("инф.faq")});
    QCOMPARE(ReadBytes(RegistryPath(folder())),
             ToCp1251(QStringLiteral("[ИНФ-1]\r\nФакультет=Ф\r\nКурс=1\r\nГруппа=\r\nУрок=Информатика\r\n"
                                    "Тема=\r\nВопросник=инф.faq\r\n")));
    WriteBytes(folder() + QStringLiteral("инф.faq"), "x");
    // The lesson is looked up by its code in small letters although it was saved in capitals, so
    // the lookup ignores letter case. The question file was written just before, and the path
    // comes back resolved against the data folder.
    QCOMPARE(store.localBase(store.questionFileOf(QStringLiteral("инф-1"))),
             folder() + QStringLiteral("инф.faq"));
}

void TestClassStore::folderLayoutIsTheScreensSection()
{
    // The section is named by width x height and holds only the answer font.
    WriteBytes(RegistryPath(folder()), ToCp1251(QStringLiteral("[1280x1024]\r\nОтвет=20\r\n")));
    const Layout layout = FolderStore(folder()).layout(1280, 1024);
    // `registered` is set because a section for 1280x1024 exists. Keys the section lacks keep the
    // defaults of a plain Layout, which ladderLeft shows.
    QVERIFY(layout.registered);
    QCOMPARE(layout.answerFont, 20);
    QCOMPARE(layout.ladderLeft, Layout().ladderLeft);
}

// The copy is taken while the register still holds the lesson, and not at all when there is
// nothing to clear.
void TestClassStore::folderCopyIsTakenBeforeTheErase()
{
    FolderStore store(folder());
    // One result, so the register holds exactly one row for А-1 while the copy callback runs.
    store.recordResult(QStringLiteral("А-1"), QStringLiteral("ПЕРВЫЙ"), 5, QStringLiteral("У"));
    QVector<ResultRecord> seen;
    const QString where = store.clearLesson(QStringLiteral("А-1"), [&] {
        seen = ReadLessonResults(QStringLiteral("А-1"), folder());
        return QStringLiteral("/копия");
    });
    // clearLesson returns whatever path the copy callback returned.
    QCOMPARE(where, QStringLiteral("/копия"));
    QCOMPARE(seen.size(), 1);
    QVERIFY(store.lessonResults(QStringLiteral("А-1")).isEmpty());

    bool copied = false;
    // The second clear finds nothing of А-1 left, returns an empty string and never calls the
    // callback.
    QVERIFY(store.clearLesson(QStringLiteral("А-1"), [&] {
        copied = true;
        return QStringLiteral("/копия");
    }).isEmpty());
    QVERIFY(!copied);
}

void TestClassStore::folderKeepsADocumentItHasAlready()
{
    QTemporaryDir teacher;
    // The teacher's folder offers a different file under the same name as the one already in the
    // data folder.
    WriteBytes(teacher.filePath(QStringLiteral("опыт.htm")), "new");
    WriteBytes(folder() + QStringLiteral("опыт.htm"), "kept");
    QuestionRow row{1, QStringLiteral("В?"), QStringLiteral("1"), QStringLiteral("2"),
                    QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("опыт.htm")};
    QuestionRow web = row;
    // Same row, but the document is a web address rather than a file name.
    web.A5 = QStringLiteral("https://example.org/опыт.htm");
    FolderStore store(folder());
    store.storeBase(QStringLiteral("б.faq"), QuestionFileBytes({row, web}), teacher.path());
    // storeBase left the existing document as it was instead of copying the teacher's over it.
    QCOMPARE(ReadBytes(folder() + QStringLiteral("опыт.htm")), QByteArray("kept"));
    // A document given as a web address has no local copy.
    QVERIFY(store.localDocument(web.A5).isEmpty());
}

// The grade sheet's old refusal: a folder that has never had a result says which file is missing.
void TestClassStore::folderWithoutARegisterSaysSo()
{
    // QnErrorText runs the lambda and returns the text of the QnError it throws. The message uses
    // the results file's display path.
    QCOMPARE(QnErrorText([&] { FolderStore(folder()).lessonResults(QStringLiteral("А-1")); }),
             QStringLiteral("Cannot open file ") + DisplayPath(ResultsPath(folder())));
}

namespace {

// What another program does to the data folder.
enum class FolderWrite { FirstResult, BurstOfResults, Erase, LessonSaved, AnswerAppended };

} // namespace

void TestClassStore::folderTellsEachChangeOfTheRegisterOnce_data()
{
    // `registerBefore` says whether a results register exists before watching starts. `calls` is
    // how many notifications the write must cause.
    QTest::addColumn<bool>("registerBefore");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("calls");
    // Watching starts before the register exists, so its creation must be noticed.
    QTest::newRow("a folder where nobody played yet") << false << int(FolderWrite::FirstResult) << 1;
    // Ten writes close together must settle into one notification, not ten.
    QTest::newRow("ten results at once") << true << int(FolderWrite::BurstOfResults) << 1;
    QTest::newRow("a lesson cleared") << true << int(FolderWrite::Erase) << 1;
    // The registry and the answer log lie beside the register and change without it.
    QTest::newRow("a lesson saved") << true << int(FolderWrite::LessonSaved) << 0;
    QTest::newRow("an answer appended") << true << int(FolderWrite::AnswerAppended) << 0;
}

void TestClassStore::folderTellsEachChangeOfTheRegisterOnce()
{
    QFETCH(bool, registerBefore);
    QFETCH(int, write);
    QFETCH(int, calls);
    // Written before the store opens, so the watch starts on an existing register.
    if (registerBefore)
        WriteResult(QStringLiteral("А-1"), QStringLiteral("Первый"), 3, QStringLiteral("Неудовлетворительно"), folder());
    FolderStore store(folder());
    QStringList told;
    // watchResults reports whether the watch could be set up.
    QVERIFY(store.watchResults([&told](const QString &lesson) { told << lesson; }));

    switch (FolderWrite(write)) {
    case FolderWrite::FirstResult:
        WriteResult(QStringLiteral("А-1"), QStringLiteral("Петров"), 12, QStringLiteral("Хорошо"), folder());
        break;
    case FolderWrite::BurstOfResults:
        for (int i = 0; i < 10; ++i)
            WriteResult(QStringLiteral("А-1"), QStringLiteral("Ученик %1").arg(i), i, QStringLiteral("Неудовлетворительно"), folder());
        break;
    case FolderWrite::Erase:
        EraseLesson(QStringLiteral("А-1"), folder());
        break;
    case FolderWrite::LessonSaved:
        SaveLesson(QStringLiteral("А-1"), Lesson{QStringLiteral("ФИЗМАТ"), {}, {}, {}, {}, QStringLiteral("a.faq")}, folder());
        break;
    case FolderWrite::AnswerAppended:
        RecordAnswer(QStringLiteral("А-1"), QStringLiteral("Петров"), QStringLiteral("a.faq"),
                     QStringLiteral("Вопрос?"), QStringLiteral("Да"), 1, AnswerChoice::Right,
                     NoLifeline, 7, folder());
        break;
    }
    // Told within a second of the write, and only once the burst has settled.
    if (calls > 0)
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), calls, 1000);
    // Waits three settle periods after the expected notification, so a second notification for the
    // same write would have arrived by the comparison.
    QTest::qWait(3 * FolderStore::RegisterSettleMs);
    // Each notification in these rows carries an empty lesson name. With `calls` 0 the list must
    // still be empty after the whole wait.
    QCOMPARE(told, QStringList(calls, QString()));
}

void TestClassStore::folderStopsWatchingWhenAskedTo()
{
    FolderStore store(folder());
    int told = 0;
    store.watchResults([&told](const QString &) { ++told; });
    // An empty function replaces the watcher and stops notifications, so the next write must reach
    // nobody.
    store.watchResults({});
    WriteResult(QStringLiteral("А-1"), QStringLiteral("Петров"), 12, QStringLiteral("Хорошо"), folder());
    QTest::qWait(3 * FolderStore::RegisterSettleMs);
    QCOMPARE(told, 0);
}

void TestClassStore::serverArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("server");
    // No --server switch gives an empty string, and other switches such as --folder are ignored.
    QTest::newRow("none") << QStringList{"vorbal", "--folder", "/srv/класс"} << QString();
    QTest::newRow("URI") << QStringList{"vorbal", "--server", "postgresql://kvizor.school.lan/kvizor"}
                         << "postgresql://kvizor.school.lan/kvizor";
    // After `--server=` the whole remainder is the value, including its own `=` signs and spaces.
    QTest::newRow("with =, a connection string")
        << QStringList{"dremix", "--server=host=db port=5432 dbname=kvizor"}
        << "host=db port=5432 dbname=kvizor";
    // Both forms may appear more than once. The last occurrence decides, even with another switch
    // between them.
    QTest::newRow("last one wins")
        << QStringList{"vorbal", "--server", "service=a", "--folder=/f", "--server=service=b"}
        << "service=b";
}

void TestClassStore::serverArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, server);
    QCOMPARE(ServerArgument(arguments), server);
}

void TestClassStore::serverSwitchNeedsAValue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("last argument") << QStringList{"dremix", "a.faq", "--server"};
    QTest::newRow("empty after =") << QStringList{"dremix", "--server="};
}

void TestClassStore::serverSwitchNeedsAValue()
{
    QFETCH(QStringList, arguments);
    // The missing value is refused with the same text both by the parser alone and by the store
    // chooser that uses it.
    QCOMPARE(QnErrorText([&] { ServerArgument(arguments); }),
             QStringLiteral("После --server нужно указать адрес сервера класса."));
    QCOMPARE(QnErrorText([&] { OpenClassStore(arguments, folder()); }),
             QStringLiteral("После --server нужно указать адрес сервера класса."));
}

void TestClassStore::fileArgumentsLeaveOutTheServer()
{
    // Mixes both --server forms with relative and absolute file names.
    const QStringList arguments{"/usr/bin/dremix", "--server", "service=kvizor", "первый.faq",
                                "--server=postgresql://db/k", "/home/t/c.faq"};
    // The program name, each --server switch and its value are dropped. The relative name is
    // resolved against the given directory, and the absolute one is kept as it is.
    QCOMPARE(FileArguments(arguments, QStringLiteral("/home/t")),
             (QStringList{"/home/t/первый.faq", "/home/t/c.faq"}));
}

void TestClassStore::storeChosen_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("settings"); // the system settings file, none when empty
    QTest::addColumn<bool>("serverKind");     // whether the program can work with a server
    QTest::addColumn<QString>("chosen");      // "folder", the connection, or the error's start
    const QStringList none{"vorbal"};
    const QStringList given{"vorbal", "--server", "service=kvizor"};
    // No settings file and no argument choose the folder.
    QTest::newRow("nothing chosen") << none << QByteArray() << true << "folder";
    QTest::newRow("folder key only") << none << QByteArray("[General]\nFolder=/srv/k\n") << true
                                     << "folder";
    // A Server key holding only blanks counts as no key.
    QTest::newRow("blank server key") << none << QByteArray("[General]\nServer=  \n") << true
                                      << "folder";
    // With both keys present, a non-blank Server wins over Folder.
    QTest::newRow("server key") << none
                                << QByteArray("[General]\nFolder=/srv/k\nServer=host=db dbname=kvizor\n")
                                << true << "host=db dbname=kvizor";
    // The command-line argument outranks the system settings.
    QTest::newRow("argument over the key")
        << given << QByteArray("[General]\nServer=postgresql://other/k\n") << true << "service=kvizor";
    QTest::newRow("argument, no server kind")
        << given << QByteArray() << false
        << "Для класса выбран сервер (ключ --server в командной строке), но эта копия программы "
           "не умеет работать с сервером.";
    // Only the start is compared because the message goes on to name the settings file, whose path
    // varies.
    QTest::newRow("key, no server kind")
        << none << QByteArray("[General]\nServer=service=kvizor\n") << false
        << "Для класса выбран сервер (ключ Server в файле ";
}

void TestClassStore::storeChosen()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, settings);
    QFETCH(bool, serverKind);
    QFETCH(QString, chosen);
    // An empty row value means no settings file at all, and cleanup has removed the previous row's
    // file.
    if (!settings.isEmpty())
        writeSystemSettings(settings);
    QStringList connections;
    // Without a factory the program has no server kind, and OpenClassStore must refuse any server
    // choice instead of falling back to the folder.
    if (serverKind) {
        const QString at = folder();
        SetServerStoreFactory([&connections, at](const QString &connection) {
            connections << connection;
            return std::make_unique<ServerStandIn>(at, connection);
        });
    }
    std::unique_ptr<ClassStore> store;
    const QString error = QnErrorText([&] { store = OpenClassStore(arguments, folder()); });
    if (chosen == QLatin1String("folder")) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(!store->isServer());
        // A folder store reports the folder's display path as where it is.
        QCOMPARE(store->where(), DisplayPath(folder()));
        // Choosing the folder never calls the server factory.
        QVERIFY(connections.isEmpty());
    } else if (serverKind) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(store->isServer());
        // The factory was called exactly once, with the chosen connection string.
        QCOMPARE(connections, QStringList{chosen});
    } else {
        QVERIFY2(error.startsWith(chosen), qPrintable(error));
        QVERIFY(!error.contains(QStringLiteral("service=kvizor"))); // a password may stand there
        // A refused choice leaves no store behind.
        QVERIFY(!store);
    }
}

// The guiless main creates a QCoreApplication, whose event loop qWait and
// QTRY_COMPARE_WITH_TIMEOUT run so the folder watcher's notifications can arrive.
QTEST_GUILESS_MAIN(TestClassStore)
#include "test_classstore.moc"
