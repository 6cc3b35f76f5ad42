/*
 * Shared test helpers for file and folder contents, rights, child processes, a tiny full tmpfs,
 * QnError messages, WAV bytes, the environment and memory. Those using QVERIFY or QCOMPARE fail
 * the running test but return only from themselves, so the calling test goes on.
 */
#include "testsupport.h"

#include "qnerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <QtEndian>
#include <QtTest>

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QString ProgramOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Timeouts, failed starts and non-zero exits all yield a marker holding the program's error
    // output, so a comparison shows why.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QMap<QString, QByteArray> FolderContents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are included so leftover dot files show up; subfolders are not listed.
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files.insert(name, ReadBytes(QDir(folder).filePath(name)));
    return files;
}

void SetMode(const QString &path, QFile::Permissions permissions)
{
    QVERIFY2(QFile::setPermissions(path, permissions), qPrintable(path));
}

bool MountSmallDisk(const QString &folder)
{
    return QProcess::execute(QStringLiteral("mount"),
                             {"-t", "tmpfs", "-o", "size=512k", "kvizor-full", folder}) == 0;
}

void UnmountSmallDisk(const QString &folder)
{
    // The exit status is ignored, since this runs from a scope guard during cleanup.
    QProcess::execute(QStringLiteral("umount"), {folder});
}

void FillDisk(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Unbuffered, so each write reaches the file system at once and a short write means the disk
    // is full.
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    // Once whole pages stop fitting, single bytes use up the rest; cutting one page off then frees
    // exactly 4096 bytes.
    while (filler.write("x", 1) == 1) {
    }
    QVERIFY(filler.resize(filler.size() - 4096));
}

QString QnErrorText(const std::function<void()> &action)
{
    try {
        // Only QnError is caught; any other exception passes through.
        action();
    } catch (const QnError &e) {
        return e.message();
    }
    return QString();
}

QByteArray SilentWav(int samples, const QByteArray &extra, qint64 claimedData)
{
    const auto le32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto le16 = [](quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    // PCM (1), mono, 8000 Hz, byte rate 16000 = 8000 × 2 bytes, block align 2, 16 bits: 16 bytes
    // in all.
    QByteArray fmt = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    QByteArray body = "WAVE" + QByteArray("fmt ") + le32(fmt.size()) + fmt;
    if (!extra.isEmpty())
        body += "LIST" + le32(extra.size()) + extra + QByteArray(extra.size() % 2, '\0');
    const QByteArray data(samples * 2, '\0');
    body += "data" + le32(quint32(claimedData < 0 ? data.size() : claimedData)) + data;
    // The RIFF size counts everything from "WAVE" on: with no samples and no extra, 4 + 24 + 8 =
    // 36, a 44-byte file.
    return "RIFF" + le32(body.size()) + body;
}

ScopedEnv::ScopedEnv(const QList<QPair<QByteArray, QByteArray>> &values)
{
    for (const auto &[name, value] : values) {
        // The old state is saved first, telling unset apart from set to an empty value.
        m_saved.append({name, qEnvironmentVariableIsSet(name.constData()), qgetenv(name.constData())});
        if (value.isEmpty())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

ScopedEnv::~ScopedEnv()
{
    // Restored in reverse, so a name given twice ends with its state before the first change.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        if (it->set)
            qputenv(it->name.constData(), it->value);
        else
            qunsetenv(it->name.constData());
    }
}

qint64 MemTotalFromProc()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : meminfo.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        // A line such as "MemTotal:  16318460 kB" simplifies to exactly three words.
        if (words.size() == 3 && words[0] == "MemTotal:" && words[2] == "kB")
            return words[1].toLongLong();
    }
    return 0;
}

QString ConvertWithLibreOffice(const QString &file, const QString &format, const QString &outDir,
                               const QString &profileDir, const QString &inFilter)
{
    QProcess soffice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    soffice.setProcessEnvironment(env);
    QStringList arguments = {QStringLiteral("--headless"),
                             QStringLiteral("-env:UserInstallation=")
                                 + QUrl::fromLocalFile(profileDir).toString()};
    if (!inFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inFilter;
    arguments << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << outDir
              << file;
    soffice.start(QStringLiteral("soffice"), arguments);
    // A failure is only logged; the result rests on whether the expected file exists.
    if (!soffice.waitForFinished(180000) || soffice.exitCode() != 0)
        qWarning() << "soffice:" << soffice.readAllStandardError();
    // The extension is the format up to any colon, so "csv:Text - txt - csv (StarCalc):59,34,76"
    // gives "csv" and "a.b.ods" becomes "a.b.csv".
    const QString made = QDir(outDir).filePath(QFileInfo(file).completeBaseName() + QLatin1Char('.')
                                               + format.section(QLatin1Char(':'), 0, 0));
    return QFileInfo::exists(made) ? made : QString();
}
