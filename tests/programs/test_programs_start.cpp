// The programs start lean: each shows its first window without loading the browser engine, which
// the game loads with its page view plugin only for an explanation, nor the server's kind of the
// store, which both load with its plugin only when a server is chosen; the plugins lie where the
// programs look for them.
#include "explanationbrowser.h"
#include "explanationplugin.h"
#include "programstart.h"
#include "qnerror.h"
#include "serverplugin.h"

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file names of the libraries the dynamic loader opened while `program` ran to its first
// shown window, from the loader's own trace (LD_DEBUG=files).
QStringList LibrariesToFirstWindow(const QString &program)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KVIZOR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QDir(QStringLiteral(KVIZOR_PROGRAM_DIR)).filePath(program), {});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        // No library list then, but what went wrong, for the failure message.
        static const QRegularExpression loaderLine(QStringLiteral(R"(^\s*\d+:)"));
        QStringList output = QString::fromLocal8Bit(process.readAllStandardError())
                                 .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        output.removeIf([](const QString &line) { return loaderLine.match(line).hasMatch(); });
        return {QStringLiteral("(no first window: %1, exit status %2, exit code %3; last output: %4)")
                    .arg(process.errorString(), QString::number(process.exitStatus()),
                         QString::number(process.exitCode()),
                         output.mid(qMax(0, output.size() - 8)).join(QLatin1Char('|')))};
    }
    QStringList libraries;
    static const QRegularExpression opened(QStringLiteral(R"(file=(\S+) \[\d+\];  generating link map)"));
    const QString trace = QString::fromLocal8Bit(process.readAllStandardError());
    for (auto m = opened.globalMatch(trace); m.hasNext();)
        libraries << QFileInfo(m.next().captured(1)).fileName();
    return libraries;
}

} // namespace

class TestProgramsStart : public QObject
{
    Q_OBJECT
private slots:
    void firstWindowWithoutBrowserEngine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("game") << QStringLiteral("vorbal");
        QTest::newRow("editor") << QStringLiteral("dremix");
    }

    void firstWindowWithoutBrowserEngine()
    {
        QFETCH(QString, program);
        const QStringList libraries = LibrariesToFirstWindow(program);
        // The trace is read right: the program showed its window, so it loaded Qt Widgets.
        QVERIFY2(libraries.contains(QStringLiteral("libQt6Widgets.so.6")),
                 qPrintable(libraries.join(QLatin1Char(' '))));
        for (const QString &library : libraries) {
            QVERIFY2(!library.contains(QStringLiteral("WebEngine"))
                         && !library.contains(QStringLiteral("Qt6Qml"))
                         && !library.contains(QStringLiteral("Qt6Quick")),
                     qPrintable(library));
            // No server chosen: neither Qt SQL nor libpq (with its TLS and LDAP) is loaded.
            QVERIFY2(!library.contains(QStringLiteral("Qt6Sql"))
                         && !library.startsWith(QStringLiteral("libpq"))
                         && !library.startsWith(QStringLiteral("libldap")),
                     qPrintable(library));
        }
    }

    // The page view plugin lies where the game looks for it in the program folder and declares
    // the interface the game asks for; reading its metadata does not load it.
    void pagePluginInProgramFolder()
    {
        QPluginLoader plugin(ExplanationPluginFile(QStringLiteral(KVIZOR_PROGRAM_DIR)));
        QCOMPARE(plugin.metaData().value(QStringLiteral("IID")).toString(),
                 QStringLiteral(ExplanationViewFactory_iid));
        QVERIFY(!plugin.isLoaded());
    }

    // The server's plugin lies where the programs look for it and makes a store on the server
    // named, shown without its password; the store connects at its first command only.
    void serverPluginInProgramFolderOpensStore()
    {
        ServerStorePlugin &plugin =
            LoadServerStorePlugin(ServerPluginFile(QStringLiteral(KVIZOR_PROGRAM_DIR)));
        const std::unique_ptr<ClassStore> store = plugin.openStore(
            QStringLiteral("postgresql://seat:secret@127.0.0.1:1/school"), {});
        QVERIFY(store->isServer());
        QVERIFY2(store->where().contains(QStringLiteral("127.0.0.1")), qPrintable(store->where()));
        QVERIFY2(!store->where().contains(QStringLiteral("secret")), qPrintable(store->where()));
    }

    // A server chosen while its plugin is missing or no library: the store is not opened, and the
    // message names the plugin's file.
    void serverChosenWithoutItsPlugin_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a library") << QByteArray("not a shared library\n");
    }

    void serverChosenWithoutItsPlugin()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = ServerPluginFile(folder.path());
        if (!contents.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QFile broken(file);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write(contents);
        }
        RegisterServerStorePlugin(file);
        try {
            OpenClassStore({QStringLiteral("vorbal"), QStringLiteral("--server"),
                            QStringLiteral("host=127.0.0.1 port=1")},
                           folder.path());
            QFAIL("a store was opened without the server's plugin");
        } catch (const QnError &e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(file)), qPrintable(e.message()));
        }
        SetServerStoreFactory({});
    }
};

QTEST_GUILESS_MAIN(TestProgramsStart)
#include "test_programs_start.moc"
