#pragma once
// The interface between the programs and the school server's kind of the class store. That kind
// needs Qt SQL and libpq, and through libpq TLS, Kerberos and LDAP: dozens of libraries that a
// class working on its data folder never uses. So the programs do not link it: the plugin that
// holds it (serverregister.cpp) is loaded with QPluginLoader when a server is chosen, by the
// factory RegisterServerStorePlugin (shared/ui/programstart.h) hands to OpenClassStore.
//
// The plugin's root object implements ServerStorePlugin. Both sides include this header and
// classstore.h and serverlogin.h only.

#include "classstore.h"
#include "serverlogin.h"

#include <QtPlugin>

#include <memory>

class ServerStorePlugin
{
public:
    virtual ~ServerStorePlugin() = default;

    // The store on the server that the libpq connection string or URI `connection` names; it
    // connects at its first command. It asks a teacher's login through `asker` when one is given
    // and the server refuses the connection for want of a password or for a wrong one.
    virtual std::unique_ptr<ClassStore> openStore(const QString &connection,
                                                  ServerLoginAsker asker) = 0;
};

#define ServerStorePlugin_iid "org.tarnel.kvizor.ServerStorePlugin/1"
Q_DECLARE_INTERFACE(ServerStorePlugin, ServerStorePlugin_iid)
