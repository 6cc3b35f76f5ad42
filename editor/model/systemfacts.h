#pragma once
// The operating-system facts the wait window shows. Linux keeps them elsewhere than the
// registry of the original platform: the version in /etc/os-release, the owner as the user's
// full name in the account database, the machine id as the product identification.

#include <QByteArray>
#include <QString>

struct SystemFacts
{
    QString owner;        // the user's full name, else the login name
    QString organisation; // empty: Linux registers none
    QString productId;    // /etc/machine-id, empty when unreadable
    QString osVersion;    // "Debian GNU/Linux 12 (bookworm)"
    qint64 memoryKb = 0;  // total physical memory
};

// The display name of the system from an os-release text: PRETTY_NAME, else NAME and VERSION
// separated by one blank (either alone when the other is missing); empty when it names none.
// Values may be quoted ('...' or "...", with backslash escapes inside double quotes).
QString OsVersionFromOsRelease(const QByteArray &osRelease);

// The full name in a GECOS field: the text before the first comma, trimmed; an "&" stands for
// the login name with its first letter capitalised (the old finger convention).
QString FullNameFromGecos(const QString &gecos, const QString &login);

// The facts of this machine and user. Never throws: a fact that cannot be read is empty (the
// OS version falls back to QSysInfo's product name and version).
SystemFacts ReadSystemFacts();
