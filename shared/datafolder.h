#pragma once
// Choosing the class's data folder at start.
//
// The data folder is, first that applies: the folder given on the command line ("--folder PATH"
// or "--folder=PATH"); the key "Folder" of the system-wide settings (QSettings' system scope of
// "Tarnel"/"Kvizor": /etc/xdg/Tarnel/Kvizor.conf, or the first such file along XDG_CONFIG_DIRS),
// which an administrator sets once for every seat of a class; the program folder when the
// programs run from a portable folder; and for an installed program (its program folder holds the
// empty marker file "PACKAGED") a folder of the user's own, "Kvizor" in the user's data folder
// ($XDG_DATA_HOME, ~/.local/share), made on first use with the demo lesson in it.
//
// A folder that is missing, no folder or not writable is refused with a message for the user;
// the programs then stop rather than write anywhere else. An installed program folder is never
// written to, also when the program runs as root.

#include <QString>
#include <QStringList>

enum class DataFolderSource { CommandLine, SystemSetting, ProgramFolder, UserFolder };

struct DataFolderChoice
{
    QString folder; // with a trailing "/"; relative when the command line gave a relative one
    DataFolderSource source = DataFolderSource::ProgramFolder;
};

// The value of the switch "--folder" among the program's arguments (the program's name first),
// empty when there is none. The last one wins. Throws QnError when the switch has no value.
QString FolderArgument(const QStringList &arguments);
// The value of a switch that takes one ("--folder", "--server") among the arguments, empty when
// there is none; the last one wins. Throws QnError when either switch lacks its value.
QString SwitchArgument(const QStringList &arguments, const QString &name);
// The program's arguments that name files (all but the program's name, the folder and server
// switches with their values, and other switches beginning with "-"), as absolute paths: a relative name is taken
// from `startFolder`, the folder the program was started in.
QStringList FileArguments(const QStringList &arguments, const QString &startFolder);

// The data folder as the rules above choose it. `systemFolder` is the system-wide "Folder" value
// (empty when not set), `packaged` whether the program folder holds the marker, and
// `userDataHome` the user's data folder. Pure: looks at nothing but its arguments.
DataFolderChoice ChooseDataFolder(const QStringList &arguments, const QString &systemFolder,
                                  const QString &programFolder, bool packaged,
                                  const QString &userDataHome);

// Whether the program folder is that of an installed package: it holds the file "PACKAGED".
bool IsPackaged(const QString &programFolder);
// The system-wide settings file that sets "Folder" (the first one looked in when none does), and
// that value as written there, commas, semicolons and backslashes kept (empty when unset). The
// files are those QSettings' system scope reads, in its order.
QString SystemSettingsFile();
QString SystemFolderSetting();
// The key "Server" of the same files (a school's server, see OpenClassStore), read as "Folder" is.
QString SystemServerSetting();
QString SystemServerSettingFile(); // the file that sets it, empty when none does

// What keeps the chosen folder from serving as the data folder, as a message for the user that
// names the folder, says where it was chosen and what rights every user of the class needs
// there; empty when it serves. It must exist, be a folder, and let this user list it and make,
// write, rename and delete a file in it (tried for real, so that a read-only disk is seen also
// by root). A packaged program folder, or a folder in it, never serves.
QString DataFolderProblem(const DataFolderChoice &choice, const QString &programFolder,
                          bool packaged);

// The folder of the installed program (ProgramFolder() when it is packaged), which nothing is
// ever written into; empty for a portable program folder, which is its own data folder.
QString InstalledProgramFolder();
// Whether `path` (a file that need not exist yet) lies in `installedFolder`, links resolved;
// false when that is empty.
bool InInstalledFolder(const QString &path, const QString &installedFolder);
// Refuses a file chosen for writing that lies in `installedFolder`: throws QnError naming the
// file and the folder and pointing to `dataFolder`. Every writer of a file the user chose calls
// it before writing, so that even root writes nothing into an installed program.
void RefuseInstalledFolderTarget(const QString &path, const QString &installedFolder,
                                 const QString &dataFolder);

// The start of either program: chooses the data folder for `arguments` (relative to the current
// folder), makes the user's own folder with the demo lesson when it is chosen and missing, checks
// the folder and makes it the data folder and the current directory (SetDataFolder). Returns the
// folder; throws QnError with DataFolderProblem's message, having changed nothing else. A demo
// lesson that could not be copied does not stop the start: `notice` (when given) then gets a
// message that says what is missing.
QString EnterDataFolder(const QStringList &arguments, QString *notice = nullptr);
