/*
 * Turns a bank read from another program's format into an import plan and a summary for the
 * teacher, and turns the base's rows back into bank bytes chosen by file extension. PlanBankImport
 * fills a BankImportPlan that BankImportSummary then reads, and its rows and pages lists stay
 * index-aligned. BankPageWriter keeps a running counter and a list of the pages it wrote, so each
 * later write picks a new name and removeAll can undo the whole set. ExplanationPictures collects
 * the picture files that BankExportBytes puts into Moodle XML, one list per row.
 */
#include "bankimport.h"

#include "atomicfile.h"
#include "bankdetect.h"
#include "explanationaddress.h"
#include "qnerror.h"
#include "worktable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <optional>

#include <algorithm>

namespace {

// One detail line before its place is formatted; the line number is kept apart so the list can be
// sorted by it.
struct Detail
{
    int line;
    QString text;
};

QString Place(int line, BankFormat format)
{
    if (line <= 0)
        return QStringLiteral("файл");
    return BankCountsSheetRows(format) ? QStringLiteral("лист, строка %1").arg(line)
                                       : QStringLiteral("строка %1").arg(line);
}

// Notes get no prefix, so their text stands as the bank reader wrote it.
QString KindWord(BankFinding::Kind kind)
{
    switch (kind) {
    case BankFinding::Skipped:
        return QStringLiteral("пропущен - ");
    case BankFinding::Changed:
        return QStringLiteral("изменён - ");
    case BankFinding::Note:
        break;
    }
    return QString();
}

} // namespace

BankImportPlan PlanBankImport(const BankRead &read, BankFormat format, int chosenLevel)
{
    BankImportPlan plan;
    // Only 1..15 counts as chosen: a chosenLevel of 0 or 20 gives levelChosen false and usedLevel
    // 1, which the summary reports in a different sentence.
    plan.levelChosen = chosenLevel >= 1 && chosenLevel <= 15;
    plan.usedLevel = plan.levelChosen ? chosenLevel : 1;

    QVector<Detail> details;
    for (const BankFinding &finding : read.findings) {
        details << Detail{finding.line, KindWord(finding.kind) + finding.text};
        plan.skipped += finding.kind == BankFinding::Skipped;
        plan.changed += finding.kind == BankFinding::Changed;
    }
    for (const BankItem &item : read.items) {
        QuestionRow row = item.row;
        // Items without a level take usedLevel and are not checked with LevelFits; a bank's own
        // level that does not fit is dropped from rows, pages and perLevel.
        if (!item.hasLevel) {
            row.level = plan.usedLevel;
            ++plan.withoutLevel;
        } else if (!WorkTable::LevelFits(row.level)) {
            details << Detail{item.line,
                              QStringLiteral("пропущен - уровень %1 не помещается в таблицу "
                                             "(можно от -9 до 99)").arg(row.level)};
            ++plan.skipped;
            continue;
        }
        // A row that will be cut is still added; it only counts in cut and gets a detail line.
        if (WorkTable::WouldCut(row)) {
            details << Detail{item.line, QStringLiteral("обрезан - текст длиннее поля таблицы "
                                                        "(вопрос 120 знаков, ответ 30, файл "
                                                        "пояснений 200)")};
            ++plan.cut;
        }
        // pages is appended in step with rows, so pages[i] belongs to rows[i] even when the page
        // is empty.
        ++plan.perLevel[row.level];
        plan.rows << row;
        plan.pages << item.page;
    }
    // The file's own notes first, then item by item as the file has them.
    std::stable_sort(details.begin(), details.end(),
                     [](const Detail &a, const Detail &b) { return a.line < b.line; });
    // A list the teacher can read through; a bank of many thousands of misfits is told by
    // its first ones and a count.
    const int shown = int(qMin<qsizetype>(details.size(), BankImportMaxDetails));
    // With 1500 detail lines, 1000 are listed and one last line reads "… и ещё 500 таких строк.".
    for (int i = 0; i < shown; ++i)
        plan.details << Place(details.at(i).line, format) + QStringLiteral(": ") + details.at(i).text;
    if (details.size() > shown)
        plan.details << QStringLiteral("… и ещё %1 таких строк.").arg(details.size() - shown);
    return plan;
}

QString BankImportSummary(const BankImportPlan &plan, const QString &fileName)
{
    QStringList lines;
    lines << QStringLiteral("Из файла %1 добавлено вопросов: %2.")
                 .arg(QFileInfo(fileName).fileName(), QString::number(plan.rows.size()));
    QStringList levels;
    // QMap walks its keys in ascending order, so levels read lowest first, for example "1 - 4, 3 -
    // 2".
    for (auto it = plan.perLevel.cbegin(); it != plan.perLevel.cend(); ++it)
        levels << QStringLiteral("%1 - %2").arg(it.key()).arg(it.value());
    if (!levels.isEmpty())
        lines << QStringLiteral("По уровням (уровень - вопросов): %1.")
                     .arg(levels.join(QStringLiteral(", ")));
    if (plan.withoutLevel > 0) {
        lines << (plan.levelChosen
                      ? QStringLiteral("Вопросов без уровня в файле: %1; им дан уровень %2, "
                                       "выбранный в переключателе \"Уровень вопроса\".")
                      : QStringLiteral("Вопросов без уровня в файле: %1; им дан уровень %2: "
                                       "в переключателе \"Уровень вопроса\" не выбран уровень "
                                       "от 1 до 15."))
                     .arg(plan.withoutLevel)
                     .arg(plan.usedLevel);
    }
    if (plan.skipped + plan.changed + plan.cut > 0)
        lines << QStringLiteral("Пропущено: %1, изменено: %2, обрезано: %3 - по строкам в "
                                "подробностях.")
                     .arg(plan.skipped)
                     .arg(plan.changed)
                     .arg(plan.cut);
    // Lines are joined with a carriage return.
    return lines.join(QLatin1Char('\r'));
}

BankFormat BankExportFormat(const QString &fileName)
{
    // The suffix is lowered first, so "Base.XLSX" gives Xlsx; a name with no extension gives
    // Unknown.
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("xlsx"))
        return BankFormat::Xlsx;
    if (extension == QLatin1String("csv"))
        return BankFormat::Csv;
    if (extension == QLatin1String("gift") || extension == QLatin1String("txt"))
        return BankFormat::Gift;
    if (extension == QLatin1String("xml"))
        return BankFormat::MoodleXml;
    return BankFormat::Unknown;
}

QByteArray BankExportBytes(BankFormat format, const QVector<QuestionRow> &rows,
                           const QString &baseName, const QString &documentFolder)
{
    switch (format) {
    case BankFormat::Xlsx:
        return WriteXlsxBank(rows, baseName);
    case BankFormat::Csv:
        return WriteCsvBank(rows);
    case BankFormat::Gift:
        return WriteGiftBank(rows, baseName);
    case BankFormat::MoodleXml: {
        // One picture list per row, in row order, so the writer can pair them by index.
        QVector<QVector<BankFile>> pictures;
        pictures.reserve(rows.size());
        for (const QuestionRow &row : rows)
            pictures << ExplanationPictures(documentFolder, row.A5);
        return WriteMoodleBank(rows, baseName, pictures);
    }
    default:
        break;
    }
    // Unknown, and any format without a case above, reaches this throw.
    throw QnError(QStringLiteral("Базу можно выгрузить в файл .xlsx, .csv, .gift, .txt или .xml."));
}

BankPageWriter::BankPageWriter(const QString &folder, const QString &bankFileName)
    : m_folder(folder), m_stem(BankSafeName(QFileInfo(bankFileName).completeBaseName()))
{
    // A bank name that BankSafeName reduces to nothing falls back to the stem "moodle".
    if (m_stem.isEmpty())
        m_stem = QStringLiteral("moodle");
}

QString BankPageWriter::write(const BankPage &page)
{
    const QDir folder(m_folder);
    QString name;
    QString files;
    // m_next is kept between calls, so numbers keep rising; if only "moodle-1.html" exists, the
    // first write gives "moodle-2.html" and the next "moodle-3.html".
    do {
        name = QStringLiteral("%1-%2").arg(m_stem).arg(m_next++);
        files = name + QStringLiteral("_files");
    } while (folder.exists(name + QStringLiteral(".html")) || folder.exists(files));
    const QString file = name + QStringLiteral(".html");
    // The name is recorded before anything is written so that a failure part way through can be
    // cleaned up by remove.
    m_written << file;
    try {
        if (!folder.mkpath(files))
            throw QnError(QStringLiteral("Не удалось создать папку %1").arg(DisplayPath(folder.filePath(files))));
        for (const BankFile &picture : page.pictures)
            ReplaceFile(folder.filePath(files + QLatin1Char('/') + picture.name), picture.bytes);
        ReplaceFile(folder.filePath(file), BankPageHtml(page, files));
    } catch (const QnError &) {
        remove(file);
        m_written.removeLast();
        throw;
    }
    return file;
}

void BankPageWriter::removeAll()
{
    for (const QString &name : std::as_const(m_written))
        remove(name);
    m_written.clear();
}

// The pictures folder is derived from the page's name: "x-3.html" gives "x-3_files".
void BankPageWriter::remove(const QString &name)
{
    const QDir folder(m_folder);
    QFile::remove(folder.filePath(name));
    QDir(folder.filePath(QFileInfo(name).completeBaseName() + QStringLiteral("_files"))).removeRecursively();
}

QVector<BankFile> ExplanationPictures(const QString &documentFolder, const QString &explanation)
{
    // A blank explanation brings no pictures.
    if (explanation.trimmed().isEmpty())
        return {};
    const QUrl address = ExplanationAddress(documentFolder, explanation.trimmed());
    if (!address.isLocalFile())
        return {};
    const QFileInfo document(address.toLocalFile());
    // Gives nothing for anything other than a regular file, or when the file cannot be opened.
    const auto read = [](const QFileInfo &info) -> std::optional<QByteArray> {
        QFile file(info.absoluteFilePath());
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
    const std::optional<QByteArray> bytes = read(document);
    if (!bytes)
        return {};
    // An explanation that is itself a picture comes back as a one-item list under its own file
    // name.
    if (IsBankPictureName(document.fileName()))
        return {{document.fileName(), *bytes}};
    const QString suffix = document.suffix().toLower();
    if (suffix != QLatin1String("html") && suffix != QLatin1String("htm"))
        return {};
    // Only what lies under the page's own folder: a page that names "../../x.png" or an address
    // gives nothing of it.
    const QString home = document.absoluteDir().canonicalPath() + QLatin1Char('/');
    QVector<BankFile> pictures;
    QSet<QString> seen;
    for (const QString &source : BankHtmlPictures(DecodeBankText(*bytes))) {
        const QUrl url(source);
        // Addresses with a scheme and paths from the root are left out; only names relative to the
        // page are followed.
        if (!url.scheme().isEmpty() || source.startsWith(QLatin1Char('/')))
            continue;
        const QFileInfo picture(document.absoluteDir().filePath(url.path()));
        // The canonical path is empty for a missing file and has ".." and links resolved, so the
        // prefix test against home really keeps to the page's folder, and seen skips a picture the
        // page names twice.
        const QString path = picture.canonicalFilePath();
        if (path.isEmpty() || !path.startsWith(home) || seen.contains(path)
            || !IsBankPictureName(picture.fileName()))
            continue;
        seen.insert(path);
        // A picture that cannot be read is left out without an error.
        if (const std::optional<QByteArray> picked = read(picture))
            pictures.append({picture.fileName(), *picked});
    }
    return pictures;
}

QString BankBaseName(const QString &questionFileName)
{
    QString name = QFileInfo(questionFileName).fileName();
    // The ".faq" ending is removed whatever its case, so "Test.FAQ" gives "Test", while
    // "a.faq.bak" stays whole.
    if (name.endsWith(QLatin1String(".faq"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}
