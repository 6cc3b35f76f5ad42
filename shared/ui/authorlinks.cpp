#include "authorlinks.h"

#include "messageboxes.h"
#include "qnerror.h"
#include "settings.h"

#include <QDesktopServices>

namespace {

QString SettingText(const QString &key, const QString &def, QWidget *parent)
{
    try {
        const QString v = SettingReadText(KvizorSection(), key, def);
        return v.isEmpty() ? def : v;
    } catch (const QnError &e) {
        ErrorBox(e.message(), parent);
        return def;
    }
}

} // namespace

QUrl AuthorHomePage(QWidget *parent)
{
    return QUrl(SettingText(QStringLiteral("HomePage"),
                            QStringLiteral("https://www.example.org/kvizor/"), parent));
}

QUrl AuthorWebPage(const QString &page, QWidget *parent)
{
    QUrl home = AuthorHomePage(parent);
    // "https://host/kvizor" names the folder "kvizor" as well as "https://host/kvizor/" does;
    // only a last part with an extension ("index.html") is a page the new page stands beside.
    const QString path = home.path();
    if (!path.endsWith(QLatin1Char('/')) && !path.section(QLatin1Char('/'), -1).contains(QLatin1Char('.')))
        home.setPath(path + QLatin1Char('/'));
    return home.resolved(QUrl(page));
}

QUrl AuthorMailLink(QWidget *parent)
{
    return QUrl(SettingText(QStringLiteral("MailTo"),
                            QStringLiteral("mailto:kvizor@example.org?subject=Kvizor"), parent));
}

void OpenWithDesktop(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
