#include "bankimport.h"

#include "bankdetect.h"
#include "qnerror.h"
#include "worktable.h"

#include <QFileInfo>

#include <algorithm>

namespace {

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
        if (WorkTable::WouldCut(row)) {
            details << Detail{item.line, QStringLiteral("обрезан - текст длиннее поля таблицы "
                                                        "(вопрос 120 знаков, ответ 30, файл "
                                                        "пояснений 200)")};
            ++plan.cut;
        }
        ++plan.perLevel[row.level];
        plan.rows << row;
    }
    // The file's own notes first, then item by item as the file has them.
    std::stable_sort(details.begin(), details.end(),
                     [](const Detail &a, const Detail &b) { return a.line < b.line; });
    // A list the teacher can read through; a bank of many thousands of misfits is told by
    // its first ones and a count.
    const int shown = int(qMin<qsizetype>(details.size(), BankImportMaxDetails));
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
    return lines.join(QLatin1Char('\r'));
}

BankFormat BankExportFormat(const QString &fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toLower();
    if (extension == QLatin1String("xlsx"))
        return BankFormat::Xlsx;
    if (extension == QLatin1String("csv"))
        return BankFormat::Csv;
    if (extension == QLatin1String("gift") || extension == QLatin1String("txt"))
        return BankFormat::Gift;
    return BankFormat::Unknown;
}

QByteArray BankExportBytes(BankFormat format, const QVector<QuestionRow> &rows,
                           const QString &baseName)
{
    switch (format) {
    case BankFormat::Xlsx:
        return WriteXlsxBank(rows, baseName);
    case BankFormat::Csv:
        return WriteCsvBank(rows);
    case BankFormat::Gift:
        return WriteGiftBank(rows, baseName);
    default:
        break;
    }
    throw QnError(QStringLiteral("Базу можно выгрузить в файл .xlsx, .csv, .gift или .txt."));
}

QString BankBaseName(const QString &questionFileName)
{
    QString name = QFileInfo(questionFileName).fileName();
    if (name.endsWith(QLatin1String(".faq"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}
