// The programs start lean: each shows its first window without loading the browser engine, which
// the game loads with its page view plugin only for an explanation; the plugin lies where the game
// looks for it.
#include "explanationbrowser.h"
#include "explanationplugin.h"

#include <QDir>
#include <QJsonObject>
#include <QPluginLoader>
#include <QProcess>
#include <QRegularExpression>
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
};

QTEST_GUILESS_MAIN(TestProgramsStart)
#include "test_programs_start.moc"
