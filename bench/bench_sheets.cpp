// A bank of 10,000 questions in an .xlsx that LibreOffice made: importing it (reading the sheet
// into items) and exporting it again as .xlsx, against LibreOffice's own conversion of the same
// file to CSV, the whole process as a teacher would run it.

#include "benchsupport.h"

#include "bankformat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Number of questions in the generated bank; the check after the timed import compares the number
// of rows taken against it.
constexpr int Questions = 10000;

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure, as does a failed open, so a half-written file never goes
    // on to be timed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return file.readAll();
}

// Builds a semicolon-separated UTF-8 table with one header line and one line per question. The
// level cycles 1 to 15 and the explanation file cycles урок0 to урок39; for example, i = 17 gives
// level 3, "Москва 17" and урок17.htm.
QByteArray BankCsv()
{
    QByteArray csv = "Уровень;Вопрос;Правильный ответ;Неверный ответ 1;Неверный ответ 2;"
                     "Неверный ответ 3;Файл пояснения\n";
    for (int i = 0; i < Questions; ++i) {
        csv += QStringLiteral("%1;Вопрос номер %2 о «столицах» — какая верна?;Москва %2;Казань %2;"
                              "Омск %2;Тверь %2;урок%3.htm\n")
                   .arg(i % 15 + 1).arg(i).arg(i % 40)
                   .toUtf8();
    }
    return csv;
}

// LibreOffice in a Russian setting with a profile of its own, converting `file` into `outDir`.
void Soffice(const QString &profile, const QStringList &args)
{
    QProcess soffice;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("ru_RU.UTF-8"));
    soffice.setProcessEnvironment(env);
    soffice.start(QStringLiteral("soffice"),
                  QStringList {QStringLiteral("--headless"), QStringLiteral("-env:UserInstallation=file://") + profile}
                      + args);
    // Waits up to 300000 ms (five minutes). A timeout or a nonzero exit code stops the benchmark
    // with LibreOffice's error output.
    if (!soffice.waitForFinished(300000) || soffice.exitCode() != 0)
        qFatal("soffice failed: %s", soffice.readAllStandardError().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QTemporaryDir profile;
    const QString csv = dir.filePath(QStringLiteral("bank.csv"));
    WriteFile(csv, BankCsv());
    Soffice(profile.path(), {QStringLiteral("--infilter=CSV:59,34,76,1,,1049"), QStringLiteral("--convert-to"),
                             QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), csv});
    const QString xlsx = dir.filePath(QStringLiteral("bank.xlsx"));
    const QString out = dir.filePath(QStringLiteral("export.xlsx"));

    int taken = 0;
    // Each timed run reads the file, parses it into items, copies their rows and writes
    // export.xlsx. BestOfMs keeps the shortest of its default five runs.
    const double ours = BestOfMs([&] {
        const BankRead read = ReadXlsxBank(ReadFile(xlsx));
        QVector<QuestionRow> rows;
        rows.reserve(read.items.size());
        for (const BankItem &item : read.items)
            rows.append(item.row);
        // Set on every run; the check after timing reads the value left by the last run.
        taken = int(rows.size());
        WriteFile(out, WriteXlsxBank(rows, QStringLiteral("Вопросы")));
    });
    if (taken != Questions)
        qFatal("the import took %d questions of %d", taken, Questions);

    const QString csvOut = dir.filePath(QStringLiteral("csv"));
    // Only three runs here, each a whole LibreOffice process with the same profile as the first
    // conversion.
    const double office = BestOfMs(
        [&] {
            Soffice(profile.path(), {QStringLiteral("--convert-to"), QStringLiteral("csv"),
                                     QStringLiteral("--outdir"), csvOut, xlsx});
        },
        3);
    // A zero exit code alone is not trusted; the converted file must exist under csvOut.
    if (!QFileInfo::exists(csvOut + QStringLiteral("/bank.csv")))
        qFatal("LibreOffice made no CSV");
    // The goal 0.5 is passed through to the ROW line; the printed ratio is ours divided by
    // LibreOffice's time.
    PrintRow("bank .xlsx import and export, 10000", ours, "LibreOffice converts it to CSV", office, 0.5);
    return 0;
}
