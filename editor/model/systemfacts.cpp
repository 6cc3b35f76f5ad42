/*
 * Gathers the owner, a digest of the machine id, the OS display name and total memory for the wait
 * window. ReadSystemFacts ties the pure parsers to their sources: the account database and then
 * environment variables for the owner, /etc/machine-id for the digest, and os-release files before
 * QSysInfo for the version. An unreadable file reads as empty, so each fallback is chosen simply
 * by an empty result.
 */
#include "systemfacts.h"

#include "systeminfo.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif

namespace {

// One value of a shell-like assignment: quotes removed, escapes inside double quotes resolved.
QString Unquote(const QString &raw)
{
    const QString v = raw.trimmed();
    // Quotes are removed only when the same quote both opens and closes the value; a lone quote
    // stays as written.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
        return v.mid(1, v.size() - 2);
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
        QString out;
        const QString inner = v.mid(1, v.size() - 2);
        for (int i = 0; i < inner.size(); ++i) {
            // A backslash is dropped and the next character kept as it is: "a\"b" gives a"b. A
            // backslash at the very end is kept.
            if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size())
                ++i;
            out += inner.at(i);
        }
        return out;
    }
    return v;
}

QByteArray ReadSmallFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString OsVersionFromOsRelease(const QByteArray &osRelease)
{
    QHash<QString, QString> values;
    for (const QString &line : QString::fromUtf8(osRelease).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        const int eq = t.indexOf(QLatin1Char('='));
        // A later line with the same key replaces the earlier one, since QHash::insert overwrites.
        if (t.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        values.insert(t.left(eq).trimmed(), Unquote(t.mid(eq + 1)));
    }
    const QString pretty = values.value(QStringLiteral("PRETTY_NAME"));
    if (!pretty.isEmpty())
        return pretty;
    const QString name = values.value(QStringLiteral("NAME"));
    const QString version = values.value(QStringLiteral("VERSION"));
    if (name.isEmpty() || version.isEmpty())
        return name + version;
    return name + QLatin1Char(' ') + version;
}

QString FullNameFromGecos(const QString &gecos, const QString &login)
{
    QString name = gecos.section(QLatin1Char(','), 0, 0).trimmed();
    if (name.contains(QLatin1Char('&'))) {
        QString capital = login;
        if (!capital.isEmpty())
            capital[0] = capital.at(0).toUpper();
        // For example, login "ann" and GECOS "& Smith,Room 4" give "Ann Smith".
        name.replace(QLatin1Char('&'), capital);
    }
    return name;
}

QString MachineIdentifier(const QByteArray &machineId)
{
    const QByteArray id = machineId.trimmed();
    if (id.isEmpty())
        return QString();
    // The digest covers the id with a fixed suffix appended; its first 20 hex digits keep 80 bits.
    const QByteArray digest = QCryptographicHash::hash(id + "Kvizor", QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(20));
}

SystemFacts ReadSystemFacts()
{
    SystemFacts facts;
    QString login;
#ifdef Q_OS_UNIX
    // A null entry (no account for the uid) leaves login and owner empty for the fallbacks below.
    if (const passwd *pw = getpwuid(getuid())) {
        login = QString::fromLocal8Bit(pw->pw_name);
        facts.owner = FullNameFromGecos(QString::fromLocal8Bit(pw->pw_gecos), login);
    }
#endif
    if (login.isEmpty())
        login = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    if (facts.owner.isEmpty())
        facts.owner = login;

    facts.productId = MachineIdentifier(ReadSmallFile(QStringLiteral("/etc/machine-id")));

    facts.osVersion = OsVersionFromOsRelease(ReadSmallFile(QStringLiteral("/etc/os-release")));
    if (facts.osVersion.isEmpty())
        facts.osVersion = OsVersionFromOsRelease(ReadSmallFile(QStringLiteral("/usr/lib/os-release")));
    if (facts.osVersion.isEmpty())
        facts.osVersion = QSysInfo::prettyProductName();

    facts.memoryKb = TotalMemoryKb();
    return facts;
}
