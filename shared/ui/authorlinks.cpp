#include "authorlinks.h"

#include "qn_msg.h"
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
    return AuthorHomePage(parent).resolved(QUrl(page));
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
