#include "programstart.h"

#include "datafolder.h"
#include "messageboxes.h"
#include "programfolder.h"
#include "qnerror.h"
#include "serverstore.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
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

std::unique_ptr<ClassStore> StartClassStore(const QStringList &arguments, ServerLoginAsker asker)
{
    // Both programs can work on a school's server; the connection is made at the first command.
    RegisterServerStore(std::move(asker));
    try {
        return OpenClassStore(arguments, DataFolder());
    } catch (const QnError &e) {
        ErrorBox(e.message());
        return nullptr;
    }
}
