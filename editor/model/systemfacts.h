#pragma once
// The operating-system facts the wait window shows. Linux keeps them elsewhere than the
// registry of the original platform: the version in /etc/os-release, the owner as the user's
// full name in the account database, and as the product identification a one-way digest of the
// machine id (the id itself is a secret of the machine: other programs derive keys from it).

#include <QByteArray>
#include <QString>

struct SystemFacts
{
    QString owner;        // the user's full name, else the login name
    QString organisation; // empty: Linux registers none
    QString productId;    // MachineIdentifier of /etc/machine-id, empty when unreadable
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

// The identifier shown for a machine id: the first 20 hex digits of the SHA-256 digest of the
// id (blanks at its ends removed) followed by the product name "Kvizor"; empty for an empty id.
// The id cannot be recovered from it, and it tells machines apart as well as the id does.
QString MachineIdentifier(const QByteArray &machineId);

// The facts of this machine and user. Never throws: a fact that cannot be read is empty (the
// OS version falls back to QSysInfo's product name and version).
SystemFacts ReadSystemFacts();
