#pragma once
// Small helpers the tests share.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

// Writes bytes to a file, creating it; fails the test on error.
void WriteBytes(const QString &path, const QByteArray &bytes);
QByteArray ReadBytes(const QString &path);

// What a program (pdfinfo, pdftotext...) printed, as UTF-8; "<program failed: its errors>" when it
// did not end well within a minute, so that a test's comparison names the failure.
QString ProgramOutput(const QString &program, const QStringList &arguments);

// A silent PCM WAV file: 8000 samples a second, mono, 16 bits, `samples` long; `extra` goes in
// as a LIST chunk before the data; `claimedData`, when not negative, is the data size the header
// states.
QByteArray SilentWav(int samples, const QByteArray &extra = {}, qint64 claimedData = -1);

// The machine's memory as the kernel states it, read here on its own so that a test does not
// compare the program's figure with itself: the "MemTotal:" line of /proc/meminfo, in kB; 0 when
// it cannot be read.
qint64 MemTotalFromProc();

// The folder's files (hidden ones too) and their bytes: compared before and after a write that
// fails, to see that it left the folder as it was.
QMap<QString, QByteArray> FolderContents(const QString &folder);

// Rights for SetMode: read for all, read and write for all, enter (a folder) for all.
inline const QFile::Permissions ReadOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
inline const QFile::Permissions ReadWrite =
    ReadOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
inline const QFile::Permissions Enter = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
// Sets the rights of a file or folder; fails the test on error.
void SetMode(const QString &path, QFile::Permissions permissions);

// Mounts a small file system of its own (tmpfs, 512 KiB) on the empty folder `folder`; needs root.
// Returns false when the mount fails. UnmountSmallDisk undoes it.
bool MountSmallDisk(const QString &folder);
void UnmountSmallDisk(const QString &folder);
// Fills the small disk mounted on `folder` with a file "filler", leaving one page free: enough for
// a lock file, so that what fails is writing a new file.
void FillDisk(const QString &folder);

// The message of the QnError that `action` throws, or a null text when it throws none.
QString QnErrorText(const std::function<void()> &action);

// Sets environment variables for its lifetime (an empty value unsets one) and restores them after:
// ScopedEnv fresh({{"HOME", dir}, {"XDG_DATA_HOME", {}}}) gives a home with nothing in it.
class ScopedEnv
{
public:
    explicit ScopedEnv(const QList<QPair<QByteArray, QByteArray>> &values);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    struct Saved { QByteArray name; bool set; QByteArray value; };
    QList<Saved> m_saved;
};

// Skips the test when the machine lacks what it needs. On the CI machine (CI=true), which is set
// up with everything, fails instead, so that a missing piece cannot quietly hide a test.
#define KV_REQUIRE(condition, reason)                                                              \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            if (qgetenv("CI") == "true")                                                           \
                QFAIL(reason);                                                                     \
            QSKIP(reason);                                                                         \
        }                                                                                          \
    } while (false)

// Converts `file` with LibreOffice (soffice --headless --convert-to `format`, e.g. "xlsx", "ods"
// or "csv:Text - txt - csv (StarCalc):59,34,76") into `outDir`, in a Russian setting and with the
// private profile folder `profileDir`, so that the user's own profile is never touched.
// `inFilter` (may be empty) says how to read a CSV. The path of the file made, or an empty text
// when LibreOffice made none.
QString ConvertWithLibreOffice(const QString &file, const QString &format, const QString &outDir,
                               const QString &profileDir, const QString &inFilter = {});
