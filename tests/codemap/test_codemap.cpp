// The code map a newcomer reads first names only files and folders that exist, and the sources
// carry no name of the form designer's kind (a numbered default such as a button's "SpeedButton7"
// or a handler "N4Click", or a class with the designer's "T" prefix): such a name says nothing
// about what its part does.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString SourceDir = QStringLiteral(KV_SOURCE_DIR "/");

QString ReadText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Every file below the source folder's code rooms, as paths relative to the source folder.
QStringList CodeFiles(const QStringList &rooms)
{
    QStringList files;
    for (const QString &room : rooms) {
        QDirIterator it(SourceDir + room, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(SourceDir).relativeFilePath(it.next());
    }
    return files;
}

} // namespace

class TestCodeMap : public QObject
{
    Q_OBJECT
private slots:
    void architectureNamesOnlyRealPaths();
    void noDesignerNames_data();
    void noDesignerNames();
};

void TestCodeMap::architectureNamesOnlyRealPaths()
{
    const QString map = ReadText(SourceDir + QStringLiteral("ARCHITECTURE.md"));
    QVERIFY2(!map.isEmpty(), "ARCHITECTURE.md is missing or empty");

    // What stands between backticks and reads as a place in the tree: a path with a slash (not a
    // place on the user's machine such as "~/.config/..." or "/etc/...") or a file name with a
    // source or script ending. A bare file name is found anywhere in the tree.
    QSet<QString> bareNames;
    for (const QString &file : CodeFiles({QStringLiteral(".")}))
        bareNames.insert(QFileInfo(file).fileName());
    const QRegularExpression quoted(QStringLiteral("`([^`\\s]+)`"));
    const QRegularExpression sourceName(QStringLiteral("^[\\w.-]+\\.(cpp|h|md|txt|cmake|sh|py)$"));
    QStringList missing;
    int named = 0;
    for (auto it = quoted.globalMatch(map); it.hasNext();) {
        const QString token = it.next().captured(1);
        if (token.startsWith(QLatin1Char('~')) || token.startsWith(QLatin1Char('/'))
            || token.startsWith(QLatin1Char('$')) || token.contains(QLatin1Char(':'))
            || token.contains(QLatin1Char('*')) || token.contains(QLatin1Char('(')))
            continue;
        if (token.contains(QLatin1Char('/'))) {
            ++named;
            if (!QFileInfo::exists(SourceDir + token))
                missing << token;
        } else if (sourceName.match(token).hasMatch()) {
            ++named;
            if (!bareNames.contains(token))
                missing << token;
        }
    }
    QVERIFY2(named >= 30, qPrintable(QStringLiteral("only %1 paths named").arg(named)));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("named but not in the tree: ")
                                           + missing.join(QStringLiteral(", "))));
}

void TestCodeMap::noDesignerNames_data()
{
    QTest::addColumn<QString>("pattern");
    // Numbered defaults of the designer's controls and their handlers, as whole words.
    QTest::newRow("menu item") << QStringLiteral("\\bN\\d+\\w*");
    QTest::newRow("numbered handler") << QStringLiteral("\\b\\w*\\d+(Click|Change|Exit|Timer|Enter)\\b");
    QTest::newRow("numbered control")
        << QStringLiteral("\\b(Edit|Label|Panel|Timer|Form|Memo|Image|SpeedButton|SpeedBar"
                          "|StatusBar|ComboBox|PageControl|Chart|Series|WebBrowser|BallButton"
                          "|TemaButton|FilenameEdit|AlphaPanel|HDBGrid|HDBNavigator"
                          "|HDBRadioGroup|LCD|FaqBtn)\\d+\\w*");
    QTest::newRow("tool button") << QStringLiteral("\\bSL\\d+\\w*");
    QTest::newRow("T-prefixed class") << QStringLiteral("\\b(class|struct)\\s+T[A-Z][a-z]\\w*");
    QTest::newRow("designer handler") << QStringLiteral("\\b(FormCreate|FormKeyPress|FormShow|FormClose)\\b");
}

void TestCodeMap::noDesignerNames()
{
    QFETCH(QString, pattern);
    const QRegularExpression name(pattern);
    QStringList hits;
    const QStringList rooms = {QStringLiteral("game"), QStringLiteral("editor"),
                               QStringLiteral("shared"), QStringLiteral("tests"),
                               QStringLiteral("bench"), QStringLiteral("fuzz")};
    const QStringList files = CodeFiles(rooms);
    QVERIFY(files.size() > 100);
    const QRegularExpression code(QStringLiteral("\\.(cpp|h)$|CMakeLists\\.txt$"));
    const QRegularExpression quotedText(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    const QRegularExpression objectNameUse(QStringLiteral("ObjectName|findChild|objectName"));
    for (const QString &file : files) {
        if (file.endsWith(QLatin1String("test_codemap.cpp")))
            continue; // the patterns themselves
        if (name.match(QFileInfo(file).fileName()).hasMatch())
            hits << file;
        if (!code.match(file).hasMatch())
            continue;
        const QStringList lines = ReadText(SourceDir + file).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            // Texts between quotes are data (a test's "N1" cell, a picture's file name "SL7"),
            // except where they name an object.
            QString line = lines[i];
            if (!objectNameUse.match(line).hasMatch())
                line.replace(quotedText, QStringLiteral("\"\""));
            const QRegularExpressionMatch m = name.match(line);
            if (m.hasMatch())
                hits << QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(m.captured(0));
        }
    }
    QVERIFY2(hits.isEmpty(), qPrintable(hits.mid(0, 20).join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestCodeMap)
#include "test_codemap.moc"
