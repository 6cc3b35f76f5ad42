#include "datafolder.h"

#include "atomicfile.h"
#include "demolesson.h"
#include "programfolder.h"
#include "filetools.h"
#include "qnerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cstdio>
#include <optional>

namespace {

const QString FolderSwitch = QStringLiteral("--folder");
const QString ServerSwitch = QStringLiteral("--server");

// What the value of each switch that takes one is, for the message when it is missing.
QString MissingValueMessage(const QString &name)
{
    if (name == ServerSwitch)
        return QStringLiteral("После %1 нужно указать адрес сервера класса.").arg(name);
    return QStringLiteral("После %1 нужно указать папку данных класса.").arg(name);
}

// Walks the arguments after the program's name: `onValue` gets each switch that takes a value
// ("--folder", "--server", also written "--folder=PATH") with its value, `onOther` every other
// argument. A switch without its value throws.
template<typename OnValue, typename OnOther>
void ScanArguments(const QStringList &arguments, OnValue onValue, OnOther onOther)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        QString name;
        QString value;
        for (const QString &known : {FolderSwitch, ServerSwitch}) {
            if (a == known) {
                name = known;
                if (i + 1 < arguments.size())
                    value = arguments.at(++i);
            } else if (a.startsWith(known + QLatin1Char('='))) {
                name = known;
                value = a.mid(known.size() + 1);
            }
        }
        if (name.isEmpty()) {
            onOther(a);
            continue;
        }
        if (value.isEmpty())
            throw QnError(MissingValueMessage(name));
        onValue(name, value);
    }
}

QString AsFolder(const QString &path)
{
    return WithSeparator(QDir::cleanPath(path));
}

// Where the choice came from, as a sentence for the message.
QString SourceSentence(DataFolderSource source)
{
    switch (source) {
    case DataFolderSource::CommandLine:
        return QStringLiteral("Она указана в командной строке (%1).").arg(FolderSwitch);
    case DataFolderSource::SystemSetting:
        return QStringLiteral("Она указана ключом Folder в файле %1.")
            .arg(DisplayPath(SystemSettingsFile()));
    case DataFolderSource::ProgramFolder:
        return QStringLiteral("Это папка программы.");
    case DataFolderSource::UserFolder:
        return QStringLiteral("Это собственная папка пользователя.");
    }
    return QString();
}

// The system-wide settings files in the order QSettings looks a key up in them, first that has
// it wins: the program's own file in each folder of XDG_CONFIG_DIRS (/etc/xdg when unset), then
// the maker's file that all its programs share, in each folder again.
QStringList SystemSettingsFiles()
{
    QStringList folders = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'),
                                                                        Qt::SkipEmptyParts);
    if (folders.isEmpty())
        folders << QStringLiteral("/etc/xdg");
    QStringList files;
    for (const QString &folder : folders)
        files << folder + QStringLiteral("/Tarnel/Kvizor.conf");
    for (const QString &folder : folders)
        files << folder + QStringLiteral("/Tarnel.conf");
    return files;
}

// The value of the key (such as "Folder") in the general section of an INI file as the administrator wrote
// it, with only the blanks around it and double quotes around the whole of it taken off. QSettings
// would read "/mnt/7 класс, физика" as a list of two, cut the value at ";" and take "\" as an
// escape, and a folder's name may hold any of these. nullopt when the file or the key is missing;
// of two such keys the last counts.
std::optional<QString> RawSettingValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    std::optional<QString> value;
    bool general = true; // keys before the first section belong to the general one
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            general = line.compare(QLatin1String("[General]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (!general || eq < 0 || line.left(eq).trimmed() != key)
            continue;
        QString v = line.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
            v = v.mid(1, v.size() - 2);
        value = v;
    }
    return value;
}

struct SystemSetting
{
    QString file;  // the file that sets the key, empty when none does
    QString value;
};

SystemSetting SystemEntry(const QString &key)
{
    for (const QString &file : SystemSettingsFiles()) {
        if (const std::optional<QString> value = RawSettingValue(file, key))
            return {file, *value};
    }
    return {};
}

SystemSetting SystemFolderEntry()
{
    return SystemEntry(QStringLiteral("Folder"));
}

// The path with its links resolved as far as it exists: a file or folder not made yet is taken
// under the nearest folder of its path that is there, as it will be made.
QString ResolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (true) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return rest.isEmpty() ? canonical : QDir(canonical).filePath(rest);
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(QDir(path).absolutePath());
        const QString last = existing.mid(slash + 1);
        rest = rest.isEmpty() ? last : last + QLatin1Char('/') + rest;
        existing.truncate(slash);
    }
}

bool IsInside(const QString &path, const QString &outer)
{
    const QString f = ResolvedPath(path);
    const QString o = QFileInfo(outer).canonicalFilePath();
    return !o.isEmpty() && (f == o || f.startsWith(WithSeparator(o)));
}

// Makes, writes, renames and deletes a file in the folder, as every write of the registry and
// the register does (a new file beside the old one, renamed over it); the first step that fails,
// as the end of a sentence, or an empty text. Whatever fails, the file is then deleted under the
// name it has by then; a folder that refuses that too keeps it, and the text names it.
QString WriteTrialProblem(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.isReadable())
        return QStringLiteral("не открывается для чтения");
    QTemporaryFile trial(dir.filePath(QStringLiteral(".kvizor-check-XXXXXX")));
    trial.setAutoRemove(false);
    if (!trial.open())
        return QStringLiteral("закрыта для записи: в ней нельзя создать файл");
    QString name = trial.fileName();
    const bool written = trial.write("check") == 5 && trial.flush();
    trial.close();
    QString problem;
    if (!written) {
        problem = QStringLiteral("закрыта для записи: в файл в ней нельзя записать");
    } else {
        // rename(2) itself, as the writes rename: QFile::rename falls back to a copy, which
        // would pass a folder where every write fails and leave the copy behind.
        const QString renamed = name + QStringLiteral(".renamed");
        if (std::rename(QFile::encodeName(name).constData(),
                        QFile::encodeName(renamed).constData()) == 0)
            name = renamed;
        else
            problem = QStringLiteral("не позволяет переименовать файл");
    }
    if (QFile::remove(name))
        return problem;
    if (problem.isEmpty())
        problem = QStringLiteral("не позволяет удалить файл");
    return problem + QStringLiteral(", и проверочный файл %1 остался в ней").arg(DisplayPath(name));
}

} // namespace

QString SwitchArgument(const QStringList &arguments, const QString &name)
{
    QString found;
    ScanArguments(
        arguments,
        [&](const QString &switchName, const QString &value) {
            if (switchName == name)
                found = value;
        },
        [](const QString &) {});
    return found;
}

QString FolderArgument(const QStringList &arguments)
{
    return SwitchArgument(arguments, FolderSwitch);
}

QStringList FileArguments(const QStringList &arguments, const QString &startFolder)
{
    QStringList files;
    const QDir start(startFolder);
    ScanArguments(arguments, [](const QString &, const QString &) {}, [&](const QString &a) {
        if (!a.startsWith(QLatin1Char('-')))
            files << QDir::cleanPath(start.absoluteFilePath(a));
    });
    return files;
}

DataFolderChoice ChooseDataFolder(const QStringList &arguments, const QString &systemFolder,
                                  const QString &programFolder, bool packaged,
                                  const QString &userDataHome)
{
    const QString given = FolderArgument(arguments);
    if (!given.isEmpty())
        return {AsFolder(given), DataFolderSource::CommandLine};
    if (!systemFolder.trimmed().isEmpty())
        return {AsFolder(systemFolder.trimmed()), DataFolderSource::SystemSetting};
    if (!packaged)
        return {AsFolder(programFolder), DataFolderSource::ProgramFolder};
    return {AsFolder(userDataHome + QStringLiteral("/Kvizor")), DataFolderSource::UserFolder};
}

bool IsPackaged(const QString &programFolder)
{
    return QFileInfo(QDir(programFolder).filePath(QStringLiteral("PACKAGED"))).isFile();
}

QString SystemSettingsFile()
{
    const SystemSetting folder = SystemFolderEntry();
    return folder.file.isEmpty() ? SystemSettingsFiles().constFirst() : folder.file;
}

QString SystemFolderSetting()
{
    return SystemFolderEntry().value;
}

QString SystemServerSetting()
{
    return SystemEntry(QStringLiteral("Server")).value;
}

QString SystemServerSettingFile()
{
    return SystemEntry(QStringLiteral("Server")).file;
}

QString DataFolderProblem(const DataFolderChoice &choice, const QString &programFolder,
                          bool packaged)
{
    const QString named = QStringLiteral("Папка данных класса %1").arg(DisplayPath(choice.folder));
    const QFileInfo info(QDir::cleanPath(choice.folder));
    QString problem;
    if (!info.exists())
        problem = named + QStringLiteral(" не существует.");
    else if (!info.isDir())
        problem = named + QStringLiteral(" - не папка, а файл.");
    else if (packaged && IsInside(choice.folder, programFolder))
        problem = named + QStringLiteral(" лежит в папке установленной программы %1, а туда "
                                         "программа не пишет.")
                              .arg(DisplayPath(programFolder));
    else {
        const QString trial = WriteTrialProblem(choice.folder);
        if (!trial.isEmpty())
            problem = named + QLatin1Char(' ') + trial + QLatin1Char('.');
    }
    if (problem.isEmpty())
        return problem;
    return problem + QLatin1Char('\r') + SourceSentence(choice.source)
        + QStringLiteral("\rКаждому пользователю класса нужны в этой папке права на чтение и "
                         "запись: видеть её файлы, создавать, изменять, переименовывать и "
                         "удалять их.");
}

QString InstalledProgramFolder()
{
    const QString program = ProgramFolder();
    return IsPackaged(program) ? program : QString();
}

bool InInstalledFolder(const QString &path, const QString &installedFolder)
{
    return !path.isEmpty() && !installedFolder.isEmpty() && IsInside(path, installedFolder);
}

void RefuseInstalledFolderTarget(const QString &path, const QString &installedFolder,
                                 const QString &dataFolder)
{
    if (InInstalledFolder(path, installedFolder))
        throw QnError(QStringLiteral("Файл %1 лежит в папке установленной программы %2, а туда "
                                     "программа не пишет.\rСохраните его в папке данных класса %3.")
                          .arg(DisplayPath(path), DisplayPath(installedFolder),
                               DisplayPath(dataFolder)));
}

QString EnterDataFolder(const QStringList &arguments, QString *notice)
{
    const QString program = ProgramFolder();
    const bool packaged = IsPackaged(program);
    DataFolderChoice choice = ChooseDataFolder(
        arguments, SystemFolderSetting(), program, packaged,
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    choice.folder = WithSeparator(QDir(choice.folder).absolutePath());

    // The user's own folder is made on first use and given the demo lesson, so that a teacher
    // who has just installed the programs can try them at once.
    const bool made = choice.source == DataFolderSource::UserFolder
        && !QFileInfo::exists(choice.folder) && QDir().mkpath(choice.folder);
    const QString problem = DataFolderProblem(choice, program, packaged);
    if (!problem.isEmpty())
        throw QnError(problem);
    if (made) {
        // The folder serves without the demo lesson too: a failed copy is told, not refused.
        try {
            CopyDemoLesson(program, choice.folder);
        } catch (const QnError &error) {
            if (notice)
                *notice = QStringLiteral("Не все файлы демонстрационного урока удалось скопировать "
                                         "в папку данных класса %1:\r%2")
                              .arg(DisplayPath(choice.folder), error.message());
        }
    }
    SetDataFolder(choice.folder);
    return choice.folder;
}
