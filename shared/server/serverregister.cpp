#include "serverstore.h"

void RegisterServerStore(ServerLoginAsker asker)
{
    SetServerStoreFactory([asker](const QString &connection) -> std::unique_ptr<ClassStore> {
        auto store = std::make_unique<ServerStore>(connection);
        store->setLoginAsker(asker);
        return store;
    });
}
