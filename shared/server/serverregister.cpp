// The school server's kind of the class store as a plugin: the programs load it from their
// folder's "plugins" only when a server is chosen (see serverplugin.h).

#include "serverplugin.h"
#include "serverstore.h"

#include <QObject>

class ServerStoreOpener : public QObject, public ServerStorePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ServerStorePlugin_iid)
    Q_INTERFACES(ServerStorePlugin)
public:
    std::unique_ptr<ClassStore> openStore(const QString &connection,
                                          ServerLoginAsker asker) override
    {
        auto store = std::make_unique<ServerStore>(connection);
        store->setLoginAsker(std::move(asker));
        return store;
    }
};

#include "serverregister.moc"
