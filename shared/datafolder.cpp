#include "datafolder.h"

#include "atomicfile.h"
#include "demolesson.h"
#include "programfolder.h"
#include "qn_tools.h"
#include "qnerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString FolderSwitch = QStringLiteral("--folder");

// Walks the arguments after the program's name: `onFolder` gets each value of the folder switch,
// `onOther` every other argument.
template<typename OnFolder, typename OnOther>
void ScanArguments(const QStringList &arguments, OnFolder onFolder, OnOther onOther)
{
    const QString withValue = FolderSwitch + QLatin1Char('=');
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        QString value;
        if (a == FolderSwitch) {
            if (i + 1 < arguments.size())
                value = arguments.at(++i);
        } else if (a.startsWith(withValue)) {
            value = a.mid(withValue.size());
        } else {
            onOther(a);
            continue;
        }
        if (value.isEmpty())
            throw QnError(QStringLiteral("После %1 нужно указать папку данных класса.")
                              .arg(FolderSwitch));
        onFolder(value);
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

bool IsInside(const QString &folder, const QString &outer)
{
    const QString f = QFileInfo(folder).canonicalFilePath();
    const QString o = QFileInfo(outer).canonicalFilePath();
    return !f.isEmpty() && !o.isEmpty()
        && (f == o || f.startsWith(o + QLatin1Char('/')));
}

// Makes, writes, renames and deletes a file in the folder, as every write of the registry and
// the register does (a new file beside the old one, renamed over it); the first step that fails,
// as the end of a sentence, or an empty text.
QString WriteTrialProblem(const QString &folder)
{
    const QDir dir(folder);
    if (!dir.isReadable())
        return QStringLiteral("не открывается для чтения");
    QTemporaryFile trial(dir.filePath(QStringLiteral(".kvizor-check-XXXXXX")));
    trial.setAutoRemove(false);
    if (!trial.open())
        return QStringLiteral("закрыта для записи: в ней нельзя создать файл");
    const QString name = trial.fileName();
    const bool written = trial.write("check") == 5 && trial.flush();
    trial.close();
    if (!written) {
        QFile::remove(name);
        return QStringLiteral("закрыта для записи: в файл в ней нельзя записать");
    }
    const QString renamed = name + QStringLiteral(".renamed");
    if (!QFile::rename(name, renamed)) {
        QFile::remove(name);
        return QStringLiteral("не позволяет переименовать файл");
    }
    if (!QFile::remove(renamed))
        return QStringLiteral("не позволяет удалить файл");
    return QString();
}

} // namespace

QString FolderArgument(const QStringList &arguments)
{
    QString folder;
    ScanArguments(arguments, [&](const QString &value) { folder = value; }, [](const QString &) {});
    return folder;
}

QStringList FileArguments(const QStringList &arguments, const QString &startFolder)
{
    QStringList files;
    const QDir start(startFolder);
    ScanArguments(arguments, [](const QString &) {}, [&](const QString &a) {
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
    return QSettings(QSettings::NativeFormat, QSettings::SystemScope, QStringLiteral("Tarnel"),
                     QStringLiteral("Kvizor"))
        .fileName();
}

QString SystemFolderSetting()
{
    const QSettings system(QSettings::NativeFormat, QSettings::SystemScope,
                           QStringLiteral("Tarnel"), QStringLiteral("Kvizor"));
    return system.value(QStringLiteral("Folder")).toString();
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

QString EnterDataFolder(const QStringList &arguments)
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
    if (made)
        CopyDemoLesson(program, choice.folder);
    SetDataFolder(choice.folder);
    return choice.folder;
}
