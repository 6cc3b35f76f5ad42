/*
 * Turns a libpq connection string or URI into the pieces the server store uses: two quoted option
 * strings for Qt's QPSQL driver, the named user, and a server name for messages that never holds
 * the password. ParseServerAddress lets libpq's own parser read the text, then walks the options
 * that have a value. QuotedConnectionValue quotes each value it keeps.
 */
#include "serveraddress.h"

#include "qnerror.h"

#include <QStringList>

#include <libpq-fe.h>

ServerAddress ParseServerAddress(const QString &connection)
{
    char *error = nullptr;
    // libpq returns every option it knows, with a null value for those the text does not give, so
    // only set options are taken below.
    PQconninfoOption *options = PQconninfoParse(connection.toUtf8().constData(), &error);
    if (!options) {
        const QString reason = error ? QString::fromUtf8(error).trimmed()
                                     : QStringLiteral("не хватило памяти");
        PQfreemem(error);
        // The text itself may hold a password: the message gives only libpq's reason.
        throw QnError(QStringLiteral("Адрес сервера не прочитан: %1").arg(reason));
    }
    QString host, port, dbname, user, service, hostaddr;
    bool timeoutGiven = false;
    QStringList pairs;
    QStringList loginless;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString key = QString::fromUtf8(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // The options are freed before the throw because the loop leaves through the exception and
        // never reaches the free after it.
        if (value.contains(QLatin1Char(';'))) {
            PQconninfoFree(options);
            throw QnError(QStringLiteral("Адрес сервера: значение «%1» содержит «;», которую "
                                         "драйвер базы данных не передаёт; задайте его в файле "
                                         "служб (service=...) или в ~/.pgpass")
                              .arg(key));
        }
        pairs << key + QLatin1Char('=') + QuotedConnectionValue(value);
        // loginlessOptions gets every pair except user and password, so a login the teacher types
        // can be added to it without clashing.
        if (key != QLatin1String("user") && key != QLatin1String("password"))
            loginless << pairs.back();
        if (key == QLatin1String("host"))
            host = value;
        else if (key == QLatin1String("hostaddr"))
            hostaddr = value;
        else if (key == QLatin1String("port"))
            port = value;
        else if (key == QLatin1String("dbname"))
            dbname = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("service"))
            service = value;
        else if (key == QLatin1String("connect_timeout"))
            timeoutGiven = true;
    }
    PQconninfoFree(options);
    // Both strings get the timeout, so a login tried with loginlessOptions also gives up after ten
    // seconds.
    if (!timeoutGiven) {
        pairs << QStringLiteral("connect_timeout='10'");
        loginless << pairs.back();
    }

    ServerAddress address;
    address.connectOptions = pairs.join(QLatin1Char(' '));
    address.loginlessOptions = loginless.join(QLatin1Char(' '));
    address.user = user;
    QString server = host.isEmpty() ? hostaddr : host;
    if (!port.isEmpty())
        server += QLatin1Char(':') + port;
    if (!user.isEmpty())
        server = user + QLatin1Char('@') + server;
    if (!dbname.isEmpty())
        server += QLatin1Char('/') + dbname;
    if (!service.isEmpty())
        server = server.isEmpty() ? QStringLiteral("service=") + service
                                  : QStringLiteral("service=%1 %2").arg(service, server);
    address.display = server.isEmpty() ? QStringLiteral("(сервер по умолчанию libpq)") : server;
    return address;
}

QString QuotedConnectionValue(const QString &value)
{
    QString out = value;
    // Backslashes are doubled before quotes are escaped, so the backslash added before a quote is
    // not doubled. it's becomes 'it\'s'.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}
