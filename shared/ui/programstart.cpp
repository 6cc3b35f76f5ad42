#include "programstart.h"

#include "atomicfile.h"
#include "datafolder.h"
#include "messageboxes.h"
#include "programfolder.h"
#include "qnerror.h"
#include "serverplugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPluginLoader>
#include <QTranslator>

void LoadQtRussian()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

bool StartInDataFolder(const QStringList &arguments)
{
    try {
        QString notice;
        EnterDataFolder(arguments, &notice);
        if (!notice.isEmpty())
            InfoBox(notice);
        return true;
    } catch (const QnError &e) {
        ErrorBox(e.message());
        return false;
    }
}

QString ServerPluginFile(const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("plugins/" KVIZOR_SERVER_PLUGIN));
}

ServerStorePlugin &LoadServerStorePlugin(const QString &file)
{
    // Never unloaded: the stores it made live in its code. A plugin that loads stays loaded also
    // when it is not the server's (the loader keeps its root object alive).
    QPluginLoader loader(file);
    QObject *root = loader.instance();
    const QString failure = QStringLiteral("Для класса выбран сервер, но модуль работы с сервером "
                                           "%1 не загружен: %2.\rУстановите программу заново или, чтобы "
                                           "работать с папкой данных класса, уберите выбор сервера.");
    if (!root)
        throw QnError(failure.arg(DisplayPath(file), loader.errorString()));
    auto *plugin = qobject_cast<ServerStorePlugin *>(root);
    if (!plugin)
        throw QnError(failure.arg(DisplayPath(file),
                                  QStringLiteral("это модуль %1, а не модуль сервера (%2)")
                                      .arg(QLatin1String(root->metaObject()->className()),
                                           QLatin1String(ServerStorePlugin_iid))));
    return *plugin;
}

void RegisterServerStorePlugin(const QString &file, ServerLoginAsker asker)
{
    SetServerStoreFactory([file, asker](const QString &connection) {
        return LoadServerStorePlugin(file).openStore(connection, asker);
    });
}

std::unique_ptr<ClassStore> StartClassStore(const QStringList &arguments, ServerLoginAsker asker)
{
    // Both programs can work on a school's server; its plugin is loaded only when one is chosen,
    // and the connection is made at the first command.
    RegisterServerStorePlugin(ServerPluginFile(ProgramFolder()), std::move(asker));
    try {
        return OpenClassStore(arguments, DataFolder());
    } catch (const QnError &e) {
        ErrorBox(e.message());
        return nullptr;
    }
}
