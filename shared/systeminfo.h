#pragma once
// What the programs tell about themselves and the machine: the version fields compiled in from
// the project version, and the machine's total physical memory.

#include <QByteArray>
#include <QString>

#include <optional>

// The version fields of a program. An absent field (nullopt) gives no line where the windows
// list the fields; a present but empty one gives an empty line.
struct VersionInfo
{
    std::optional<QString> productName;
    std::optional<QString> fileVersion;     // "1.0.0.0"
    std::optional<QString> fileDescription;
    std::optional<QString> legalCopyright;  // the legal notice
    std::optional<QString> legalTrademarks;
    std::optional<QString> companyName;
};

// The project version in four parts, "major.minor.patch.0".
QString KvizorFileVersion();
// The game's and the editor's version fields.
VersionInfo GameVersionInfo();
VersionInfo EditorVersionInfo();

// The "MemTotal:" figure in kB of a /proc/meminfo text; 0 when the line is missing or malformed.
qint64 MemTotalKb(const QByteArray &meminfo);
// The machine's total physical memory in kB (/proc/meminfo, else sysconf); 0 when unknown.
qint64 TotalMemoryKb();
