/*
 * Builds the version fields from a common base plus each program's product name and description.
 * The file version is the compile-time KVIZOR_VERSION, and the build stops when it is undefined.
 * Total physical memory comes from the MemTotal line of /proc/meminfo; on Unix the fallback is
 * sysconf's page count times page size, and the result is 0 when neither gives a positive figure.
 */
#include "systeminfo.h"

#include <QFile>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#ifndef KVIZOR_VERSION
#error "KVIZOR_VERSION comes from the project version (shared/CMakeLists.txt)"
#endif

namespace {

VersionInfo CommonVersionInfo()
{
    VersionInfo v;
    v.fileVersion = KvizorFileVersion();
    v.legalCopyright = QStringLiteral("© Tarnel, все права защищены");
    v.legalTrademarks = QStringLiteral("Kvizor - учебная тест-игра");
    v.companyName = QStringLiteral("Tarnel");
    return v;
}

} // namespace

QString KvizorFileVersion()
{
    return QStringLiteral(KVIZOR_VERSION);
}

VersionInfo GameVersionInfo()
{
    VersionInfo v = CommonVersionInfo();
    v.productName = QStringLiteral("\"Kvizor\"");
    v.fileDescription = QStringLiteral("Игровой экзаменатор!");
    return v;
}

VersionInfo EditorVersionInfo()
{
    VersionInfo v = CommonVersionInfo();
    v.productName = QStringLiteral("Kvizor");
    v.fileDescription = QStringLiteral("Модуль преподавателя");
    return v;
}

qint64 MemTotalKb(const QByteArray &meminfo)
{
    // With MultilineOption, ^ and $ match at each line, so the line may sit anywhere in the text.
    // Only spaces and tabs may surround the number, e.g. "MemTotal:   16318480 kB" gives 16318480.
    static const QRegularExpression re(QStringLiteral("^MemTotal:[ \\t]*(\\d+)[ \\t]*kB[ \\t]*$"),
                                       QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromLatin1(meminfo));
    if (!m.hasMatch())
        return 0;
    bool ok = false;
    // A digit run too long for qint64 fails the conversion and gives 0.
    const qint64 kb = m.captured(1).toLongLong(&ok);
    return ok ? kb : 0;
}

qint64 TotalMemoryKb()
{
    // Where /proc/meminfo cannot be opened, or gives no positive figure, the code falls through to
    // sysconf.
    QFile f(QStringLiteral("/proc/meminfo"));
    if (f.open(QIODevice::ReadOnly)) {
        // /proc files report a size of 0: read to the end, not by size.
        if (const qint64 kb = MemTotalKb(f.readAll()); kb > 0)
            return kb;
    }
#ifdef Q_OS_UNIX
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return qint64(pages) * pageSize / 1024;
#endif
    return 0;
}
