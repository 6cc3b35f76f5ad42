// The private folder of the working tables: made with rights 0700 on first use, and an existing
// folder that others may enter, or that is not the user's own, refused with a message.
#include "atomicfile.h"
#include "tablefolder.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Read, write and enter rights for the owner only, the 0700 the folders are checked for.
const QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The rights of a folder itself (not of what a link points at) as the mode bits below 0777.
uint Mode(const QString &path)
{
    struct stat st {};
    // cleanPath drops a trailing slash, since with one lstat would follow a link to its target; a
    // path that cannot be examined gives 0, a mode no case expects.
    if (lstat(QFile::encodeName(QDir::cleanPath(path)).constData(), &st) != 0)
        return 0;
    // The mask drops the file type bits and keeps the rights with the set-id and sticky bits.
    return st.st_mode & 07777;
}

} // namespace

class TestEditorTableFolder : public QObject
{
    Q_OBJECT
private slots:
    void missingFolderIsMadePrivate_data();
    void missingFolderIsMadePrivate();
    void folderNotPrivateIsRefusedUnchanged_data();
    void folderNotPrivateIsRefusedUnchanged();
};

void TestEditorTableFolder::missingFolderIsMadePrivate_data()
{
    QTest::addColumn<QString>("relative");
    // One missing folder, or a chain of missing folders, all made by one call.
    QTest::newRow("folder") << QStringLiteral("tables/");
    QTest::newRow("folders above it missing too") << QStringLiteral("cache/Tarnel/Kvizor/tables/");
}

// Whatever the umask, nobody else may enter the new folder; an existing private folder is used
// with what it holds.
void TestEditorTableFolder::missingFolderIsMadePrivate()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    const QString folder = dir.filePath(relative);
    // With the umask at 0 a folder made with default rights would come out open to everybody; the
    // guard puts the umask back however the case ends.
    const mode_t umaskBefore = umask(0);
    const auto restore = qScopeGuard([&] { umask(umaskBefore); });
    MakePrivateFolder(folder);
    QCOMPARE(Mode(folder), 0700u);
    QCOMPARE(PrivateFolderProblem(folder), QString());

    // Called again on an existing private folder, it keeps the rights and the file it holds.
    WriteBytes(folder + QStringLiteral("Qz00001.dbf"), "table");
    MakePrivateFolder(folder);
    QCOMPARE(Mode(folder), 0700u);
    QCOMPARE(ReadBytes(folder + QStringLiteral("Qz00001.dbf")), QByteArray("table"));
}

void TestEditorTableFolder::folderNotPrivateIsRefusedUnchanged_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    // The problem texts each refusal must contain, one for each way the folder can fail.
    QTest::newRow("others may enter") << "0755" << "открыта другим пользователям (права 755)";
    QTest::newRow("group may write") << "0770" << "открыта другим пользователям (права 770)";
    QTest::newRow("another user's") << "nobody" << "принадлежит другому пользователю";
    QTest::newRow("link to a private folder") << "link" << "ссылка на другую папку";
    QTest::newRow("a file in its place") << "file" << "не папка, а файл";
}

void TestEditorTableFolder::folderNotPrivateIsRefusedUnchanged()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("tables/"));
    if (kind == QLatin1String("file")) {
        // cleanPath drops the trailing slash, so a plain file stands at the folder's path.
        WriteBytes(QDir::cleanPath(folder), "not a folder");
    } else if (kind == QLatin1String("link")) {
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        // The link's target is itself private, so only the link makes it refused.
        QVERIFY(QDir().mkdir(target, OwnerOnly));
        QVERIFY(QFile::link(target, QDir::cleanPath(folder)));
    } else {
        QVERIFY(QDir().mkdir(folder));
        if (kind == QLatin1String("nobody")) {
            KV_REQUIRE(geteuid() == 0, "needs root to give a folder to another user");
            // Rights of 0700 first, so the owner is the only thing wrong with it.
            SetMode(folder, OwnerOnly);
            // Changing the owner to another user and group needs root.
            QCOMPARE(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        } else {
            // The row's name is the mode in octal: "0755" becomes 0755.
            QVERIFY(chmod(QFile::encodeName(folder).constData(), kind.toUInt(nullptr, 8)) == 0);
        }
    }
    // Kept to show that the refusal leaves the folder's rights as it found them.
    const uint modeBefore = Mode(folder);

    const QString error = QnErrorText([&] { MakePrivateFolder(folder); });
    // The message starts with the folder's path as shown to the user, then names the problem.
    QVERIFY2(error.startsWith(QStringLiteral("Папка рабочих таблиц ") + DisplayPath(folder)),
             qPrintable(error));
    QVERIFY2(error.contains(problem), qPrintable(error));
    // The check without making anything gives the same text as the refused call.
    QCOMPARE(PrivateFolderProblem(folder), error);
    QCOMPARE(Mode(folder), modeBefore);
}

QTEST_GUILESS_MAIN(TestEditorTableFolder)
#include "test_editor_tablefolder.moc"
