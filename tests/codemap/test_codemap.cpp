// The code map a newcomer reads first, the README and the guides under docs/ name only files,
// folders, pictures and headings that exist, and the sources carry no name of the form designer's
// kind (a numbered default such as a button's "SpeedButton7" or a handler "N4Click", or a class
// with the designer's "T" prefix): such a name says nothing about what its part does.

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

// What stands between backticks and reads as a place in the tree: a path with a slash or a file
// name with a source or script ending; a bare file name is found anywhere in the tree. Left out:
// places on the user's machine ("~/.config/...", "/etc/...", "$XDG_DATA_HOME"), what a build or a
// script makes (the build folders, the program folder's parts, "shots/"), and MIME types. A test
// named by its target ("tests/game/test_game_layout") is found by its source. Adds the names not
// found to *missing and returns how many were checked.
int CheckQuotedPaths(const QString &text, QStringList *missing)
{
    static const QRegularExpression quoted(QStringLiteral("`([^`\\s]+)`"));
    static const QRegularExpression sourceName(
        QStringLiteral("^[\\w.-]+\\.(cpp|h|md|txt|cmake|sh|py)$"));
    static const QRegularExpression made(
        QStringLiteral("^(build(-[\\w-]+)?/|shots/|wav/|FOTO/|plugins/|application/)"));
    static const QSet<QString> bareNames = [] {
        QSet<QString> names;
        for (const QString &file : CodeFiles({QStringLiteral(".")}))
            names.insert(QFileInfo(file).fileName());
        return names;
    }();
    int named = 0;
    for (auto it = quoted.globalMatch(text); it.hasNext();) {
        const QString token = it.next().captured(1);
        if (token.startsWith(QLatin1Char('~')) || token.startsWith(QLatin1Char('/'))
            || token.startsWith(QLatin1Char('$')) || token.contains(QLatin1Char(':'))
            || token.contains(QLatin1Char('*')) || token.contains(QLatin1Char('('))
            || made.match(token).hasMatch())
            continue;
        if (token.contains(QLatin1Char('/'))) {
            ++named;
            if (!QFileInfo::exists(SourceDir + token)
                && !QFileInfo::exists(SourceDir + token + QStringLiteral(".cpp")))
                *missing << token;
        } else if (sourceName.match(token).hasMatch()) {
            ++named;
            if (!bareNames.contains(token))
                *missing << token;
        }
    }
    return named;
}

// The anchor a heading gets on the forge's page: lower case, spaces as hyphens, punctuation gone.
QString HeadingAnchor(const QString &heading)
{
    QString anchor;
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_'))
            anchor += c;
        else if (c == QLatin1Char(' '))
            anchor += QLatin1Char('-');
    }
    return anchor;
}

QSet<QString> HeadingAnchors(const QString &text)
{
    static const QRegularExpression heading(QStringLiteral("^#+\\s+(.+?)\\s*$"),
                                            QRegularExpression::MultilineOption);
    QSet<QString> anchors;
    for (auto it = heading.globalMatch(text); it.hasNext();)
        anchors.insert(HeadingAnchor(it.next().captured(1)));
    return anchors;
}

// Links and pictures, "[text](target)" and "![text](picture)": a target is a file beside the
// document (relative to its folder), and its "#anchor", if any, a heading of that file. Web
// addresses are not followed. Adds what is not there to *missing; returns how many were checked.
int CheckLinks(const QString &document, const QString &text, QStringList *missing)
{
    static const QRegularExpression link(QStringLiteral("\\]\\(([^)\\s]+)\\)"));
    static const QRegularExpression web(QStringLiteral("^[a-z]+:"));
    const QDir folder = QFileInfo(SourceDir + document).dir();
    int linked = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QString target = it.next().captured(1);
        if (web.match(target).hasMatch())
            continue;
        ++linked;
        const int hash = target.indexOf(QLatin1Char('#'));
        const QString file = hash < 0 ? target : target.left(hash);
        const QString path = file.isEmpty() ? SourceDir + document : folder.filePath(file);
        if (!QFileInfo::exists(path)) {
            *missing << target;
            continue;
        }
        if (hash >= 0 && !HeadingAnchors(ReadText(path)).contains(target.mid(hash + 1)))
            *missing << target;
    }
    return linked;
}

} // namespace

class TestCodeMap : public QObject
{
    Q_OBJECT
private slots:
    void architectureNamesOnlyRealPaths();
    void guidesNameOnlyRealPaths_data();
    void guidesNameOnlyRealPaths();
    void noDesignerNames_data();
    void noDesignerNames();
};

void TestCodeMap::architectureNamesOnlyRealPaths()
{
    const QString map = ReadText(SourceDir + QStringLiteral("ARCHITECTURE.md"));
    QVERIFY2(!map.isEmpty(), "ARCHITECTURE.md is missing or empty");
    QStringList missing;
    const int named = CheckQuotedPaths(map, &missing);
    QVERIFY2(named >= 30, qPrintable(QStringLiteral("only %1 paths named").arg(named)));
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("named but not in the tree: ")
                                           + missing.join(QStringLiteral(", "))));
}

void TestCodeMap::guidesNameOnlyRealPaths_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("README.md") << QStringLiteral("README.md");
    const QStringList guides = QDir(SourceDir + QStringLiteral("docs"))
                                   .entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    QVERIFY(guides.size() >= 2);
    for (const QString &guide : guides)
        QTest::newRow(qPrintable(guide)) << QStringLiteral("docs/") + guide;
}

void TestCodeMap::guidesNameOnlyRealPaths()
{
    QFETCH(QString, document);
    const QString text = ReadText(SourceDir + document);
    QVERIFY2(!text.isEmpty(), qPrintable(document + QStringLiteral(" is missing or empty")));
    QStringList missing;
    const int named = CheckQuotedPaths(text, &missing);
    const int linked = CheckLinks(document, text, &missing);
    QVERIFY2(named + linked >= 5,
             qPrintable(QStringLiteral("only %1 paths and %2 links").arg(named).arg(linked)));
    QVERIFY2(missing.isEmpty(), qPrintable(document + QStringLiteral(" names what is not there: ")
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
