/*
 * Gives the base class its defaults for stores that keep no lesson openings and no judge, and
 * chooses which store to open. OpenClassStore takes the server from the command line first and
 * from the system setting second; when both are empty it opens a FolderStore on the data folder. A
 * chosen server needs a factory registered earlier through SetServerStoreFactory, otherwise it
 * throws a message naming where the server was chosen.
 */
#include "classstore.h"

#include "atomicfile.h"
#include "datafolder.h"
#include "folderstore.h"
#include "gamejudge.h"
#include "qnerror.h"

namespace {

ServerStoreFactory &RegisteredFactory()
{
    // Empty until SetServerStoreFactory is called. An empty std::function tests false, which
    // OpenClassStore reads as a program with no server support.
    static ServerStoreFactory factory;
    return factory;
}

} // namespace

std::unique_ptr<GameJudge> ClassStore::gameJudge()
{
    return nullptr;
}

void ClassStore::openLesson(const QString &code, int minutes)
{
    Q_UNUSED(minutes);
    throw QnError(QStringLiteral("Занятие \"%1\" открыто всегда: папка данных %2 не хранит, когда "
                                 "занятия открыты. Открывать и закрывать занятия можно на сервере школы.")
                      .arg(code, where()));
}

void ClassStore::closeLesson(const QString &code)
{
    // Reuses openLesson's refusal so that closing throws the same message as opening; the 0
    // minutes are ignored there.
    openLesson(code, 0);
}

void SetServerStoreFactory(ServerStoreFactory factory)
{
    RegisteredFactory() = std::move(factory);
}

QString ServerArgument(const QStringList &arguments)
{
    return SwitchArgument(arguments, QStringLiteral("--server"));
}

std::unique_ptr<ClassStore> OpenClassStore(const QStringList &arguments, const QString &folder)
{
    QString server = ServerArgument(arguments);
    const bool onCommandLine = !server.isEmpty();
    // Only the system setting is trimmed. A command-line value reaches here non-empty because
    // ScanArguments throws on a switch with an empty value.
    if (!onCommandLine)
        server = SystemServerSetting().trimmed();
    if (server.isEmpty())
        return std::make_unique<FolderStore>(folder);
    const ServerStoreFactory &factory = RegisteredFactory();
    // The connection string is not repeated: it may hold a password.
    if (!factory)
        throw QnError(QStringLiteral("Для класса выбран сервер (%1), но эта копия программы не "
                                     "умеет работать с сервером.\rЧтобы работать с папкой данных "
                                     "класса, уберите выбор сервера.")
                          .arg(onCommandLine ? QStringLiteral("ключ --server в командной строке")
                                             : QStringLiteral("ключ Server в файле %1")
                                                   .arg(DisplayPath(SystemServerSettingFile()))));
    // The connection string goes to the factory as found, which may contain a password; failures
    // are left to the factory to report.
    return factory(server);
}
