#include "serverstore.h"

void RegisterServerStore()
{
    SetServerStoreFactory([](const QString &connection) -> std::unique_ptr<ClassStore> {
        return std::make_unique<ServerStore>(connection);
    });
}
