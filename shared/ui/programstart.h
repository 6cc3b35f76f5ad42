#pragma once
// The start shared by both programs: Qt's own Russian texts, and the data folder.

#include "classstore.h"
#include "serverlogin.h"

#include <QStringList>

#include <memory>

// Loads Qt's Russian translation (qtbase_ru from Qt's translation folder), so that the buttons of
// the message boxes and the file dialogs read "Да", "Нет", "Отмена". Without the file (the
// package qt6-translations-l10n) the texts stay English. Call once, after the application.
void LoadQtRussian();

// EnterDataFolder (datafolder.h) for the program's arguments; when it refuses the folder, shows
// its message in an error box and returns false: the program should then end without writing.
// A demo lesson that could not be copied into a new folder is told in an information box.
bool StartInDataFolder(const QStringList &arguments);

class ServerStorePlugin;

// The server's plugin in the program folder `programFolder`: plugins/ and its file name.
QString ServerPluginFile(const QString &programFolder);
// The server's plugin `file`, loaded when it is not yet; throws QnError naming the file when it
// is missing, cannot be loaded or is not the server's plugin.
ServerStorePlugin &LoadServerStorePlugin(const QString &file);
// Lets OpenClassStore make server stores through the plugin `file`, loaded at the first store
// made. The stores ask a teacher's login through `asker` when it is given.
void RegisterServerStorePlugin(const QString &file, ServerLoginAsker asker = {});

// The class's store for the program's arguments (OpenClassStore, with the data folder entered by
// StartInDataFolder); when it cannot be opened, shows the message in an error box and returns
// null: the program should then end. A server store asks a teacher's login through `asker` when
// the server refuses the connection for want of a password or for a wrong one (the editor gives
// its login dialog; the game none).
std::unique_ptr<ClassStore> StartClassStore(const QStringList &arguments,
                                            ServerLoginAsker asker = {});
