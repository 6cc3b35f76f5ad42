/*
 * Copies the demo lesson's files from the program folder into a data folder, then records the
 * lesson and the built-in window layouts in that folder's registry file. CopyDemoLesson copies
 * each missing file with ReplaceFile and calls RegisterDemoLesson once the question file is
 * present. RegisterDemoLesson adds a lesson record only when FindQuestionFile finds none for the
 * demo code. It then writes each section of the bundled layouts.ini that the registry lacks. Copy
 * failures are gathered and thrown together only after registration has run.
 */
#include "demolesson.h"

#include "atomicfile.h"
#include "inifile.h"
#include "qnerror.h"
#include "registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace {

const QString DemoFile = QStringLiteral("demo.faq");

struct LayoutSection
{
    QString name;
    // File order is kept so that IniWriteText later writes the keys in the same order as
    // layouts.ini.
    QList<QPair<QString, QString>> entries; // key, value in file order
};

QByteArray ReadWholeFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Cannot open file %1").arg(path));
    return f.readAll();
}

// The layout sections of the built-in layouts.ini (UTF-8; ";" starts a comment line).
QList<LayoutSection> BuiltInLayouts()
{
    // Read from the Qt resource, not from disk, so the layouts need no file in the program folder.
    const QString text = QString::fromUtf8(ReadWholeFile(QStringLiteral(":/demo/layouts.ini")));
    QList<LayoutSection> sections;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[1920x1080]" becomes the name "1920x1080": mid(1, size - 2) drops both brackets.
            sections.append({line.mid(1, line.size() - 2), {}});
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // The whole parse stops on a line without "=", on "=" as the first character (an empty
        // key, eq 0), or on a key line before any section header.
        if (eq <= 0 || sections.isEmpty())
            throw QnError(QStringLiteral("layouts.ini: bad line '%1'").arg(line));
        sections.last().entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
    return sections;
}

QString WithTrailingSeparator(const QString &folder)
{
    // Made absolute from the current folder, so the registry path and the stored question file
    // path do not depend on where the program was started.
    QString f = QDir(folder).absolutePath();
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

QString DemoLessonCode()
{
    return QStringLiteral("ДЕМО");
}

QStringList RegisterDemoLesson(const QString &folderArg)
{
    if (!QFileInfo(folderArg).isDir())
        throw QnError(QStringLiteral("%1 is not a folder").arg(folderArg));
    const QString folder = WithTrailingSeparator(folderArg);
    const QString ini = RegistryPath(folder);
    QStringList done;

    // A question file already registered under the demo code, perhaps by the teacher, is left as
    // it is.
    if (FindQuestionFile(DemoLessonCode(), folder).isEmpty()) {
        QString path = QDir::toNativeSeparators(folder + DemoFile);
        if (path.contains(QLatin1Char(' ')))
            path = QLatin1Char('"') + path + QLatin1Char('"'); // as the editor's file field does
        Lesson demo;
        demo.faculty = QStringLiteral("ОБЩИЙ");
        demo.course = QStringLiteral("1");
        demo.group = QStringLiteral("Демо");
        demo.discipline = QStringLiteral("ОБЩИЕ ЗНАНИЯ");
        demo.topic = QStringLiteral("Демонстрационная игра");
        demo.questionFile = path;
        SaveLesson(DemoLessonCode(), demo, folder);
        done << QStringLiteral("lesson %1 registered in %2").arg(DemoLessonCode(), ini);
    }

    QStringList present;
    IniListSection(ini, QString(), present);
    for (const LayoutSection &section : BuiltInLayouts()) {
        // Compared without regard to case, so a section the registry already has in other letter
        // case is not written a second time.
        if (present.contains(section.name, Qt::CaseInsensitive))
            continue;
        for (const auto &entry : section.entries)
            IniWriteText(ini, section.name, entry.first, entry.second);
        done << QStringLiteral("layout %1 written to %2").arg(section.name, ini);
    }
    return done;
}

void CopyDemoLesson(const QString &programFolder, const QString &dataFolder)
{
    const QDir from(programFolder);
    const QDir to(dataFolder);
    const QStringList names = from.entryList({DemoFile, QStringLiteral("demo.txt"),
                                              QStringLiteral("demo-*.htm")},
                                             QDir::Files);
    QStringList failures;
    for (const QString &name : names) {
        // A file that is there already is the teacher's own copy and stays.
        if (to.exists(name))
            continue;
        // Written beside its place and renamed there, so that a full disk never leaves half a
        // question file to register.
        try {
            ReplaceFile(to.filePath(name), ReadWholeFile(from.filePath(name)));
        } catch (const QnError &error) {
            failures << error.message();
        }
    }
    // Registration runs even if other files failed to copy, and also when demo.faq was already
    // there before this call.
    if (to.exists(DemoFile))
        RegisterDemoLesson(dataFolder);
    if (!failures.isEmpty())
        throw QnError(failures.join(QLatin1Char('\r')));
}
