/*
 * Turns a lesson's question statistics into what the statistics page shows, prints and exports.
 * ReadLessonStatistics gathers the answers, the lesson's base and the results through the store,
 * hands them to ComputeItemStats and keeps the base's records by digest for the wrong-answer
 * hints. StatisticsCells makes one question's typed cells, in the order of StatColumn. The CSV,
 * the workbook and ItemStatsModel all build on those cells, so they show the same figures. The
 * model works out every row's cells once in setStatistics; data reads the cells and the ItemStat
 * of the same row.
 */
#include "itemstatstable.h"

#include "answerlog.h"
#include "atomicfile.h"
#include "bankformat.h"
#include "csvtext.h"
#include "qnerror.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// A share (0..1) as a percentage with one decimal, or an empty text when it cannot be told.
QVariant Percent(double share)
{
    // NaN marks a figure that cannot be told; the empty text puts a blank cell in the view and in
    // both exports.
    if (std::isnan(share))
        return QString();
    // Rounds to tenths of a percent: 0.4567 gives round(456.7) = 457, then 45.7.
    return std::round(share * 1000) / 10;
}

QVariant Rounded(double value, int decimals)
{
    if (std::isnan(value))
        return QString();
    // With two decimals the scale is 100, so 0.1234 gives round(12.34) = 12, then 0.12.
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

QString Lifelines(const ItemStat &item)
{
    // The three counts follow the order of lifelineUses: fifty-fifty, audience poll, phone a
    // friend.
    return QStringLiteral("50:50 — %1, помощь зала — %2, звонок другу — %3")
        .arg(item.lifelineUses[0])
        .arg(item.lifelineUses[1])
        .arg(item.lifelineUses[2]);
}

// Where the lesson's answers are kept, for naming it in a note.
QString LogPlace(ClassStore &store)
{
    const QString register_ = store.registerFile();
    // With no register file the store's own place names the log; otherwise the log file is taken
    // to sit in the register's folder.
    if (register_.isEmpty())
        return store.where();
    return QFileInfo(register_).dir().filePath(AnswerLogFileName());
}

} // namespace

LessonStatistics ReadLessonStatistics(const QString &code, const QVector<ResultRecord> &results,
                                      ClassStore &store)
{
    LessonStatistics out;
    out.code = code;
    const AnswerLog log = store.lessonAnswers(code);
    out.skippedLines = int(log.skipped.size());
    // A note goes in only when some line was skipped, while skippedLines is always set, so the
    // summary can show a count of zero.
    if (!log.skipped.isEmpty())
        out.notes << log.skippedMessage(LogPlace(store));

    out.baseFile = store.questionFileOf(code);
    QVector<QuestionRow> base;
    // Each failure below adds a note and leaves `base` empty, so every question is then counted as
    // not in the base.
    if (out.baseFile.isEmpty()) {
        out.notes << QStringLiteral("Занятие %1 не зарегистрировано или не названа его база "
                                    "вопросов: тексты вопросов не показаны.").arg(code);
    } else {
        const QString path = store.localBase(out.baseFile);
        if (path.isEmpty()) {
            out.notes << QStringLiteral("Базы вопросов %1 нет: тексты вопросов не показаны.")
                             .arg(out.baseFile);
        } else {
            try {
                ReadQuestionFile(path, base);
            } catch (const QnError &e) {
                // Drops any records read before the failure, so a half-read base never matches
                // some digests and misses others.
                base.clear();
                out.notes << QStringLiteral("Базу вопросов %1 не удалось прочитать (%2): тексты "
                                            "вопросов не показаны.")
                                 .arg(DisplayPath(path), e.message());
            }
        }
    }
    // Without a base of its own, the lesson's answers to the file it names are still counted.
    out.stats = ComputeItemStats(log.answers, out.baseFile, base, results);
    // The digest is computed from the question and its first answer, the same pair used for
    // matching. The first record wins over later ones with an equal digest.
    for (const QuestionRow &row : std::as_const(base)) {
        const QString digest = QuestionDigest(row.QQ, row.A1);
        if (!out.baseRows.contains(digest))
            out.baseRows.insert(digest, row);
    }
    return out;
}

QString StatisticsSummary(const LessonStatistics &statistics)
{
    const LessonItemStats &s = statistics.stats;
    QStringList parts;
    // The question count is the number of rows, which includes the questions that are no longer in
    // the base.
    parts << QStringLiteral("Вопросов: %1, ответов: %2.").arg(s.items.size()).arg(s.answers);
    parts << QStringLiteral("Оценок без записанных ответов: %1.").arg(s.gradesWithoutAnswers);
    parts << QStringLiteral("Нечитаемых строк журнала ответов: %1.").arg(statistics.skippedLines);
    if (s.notInBase > 0)
        parts << QStringLiteral("Вопросов, которых нет в базе: %1.").arg(s.notInBase);
    if (s.otherBaseAnswers > 0)
        parts << QStringLiteral("Ответов по другим базам (не учтены): %1 (%2).")
                     .arg(s.otherBaseAnswers)
                     .arg(s.otherBases.join(QStringLiteral(", ")));
    QString text = parts.join(QLatin1Char(' '));
    // Each note goes on a line of its own after the one-line summary. StatisticsCsv splits on
    // these line breaks.
    for (const QString &note : statistics.notes)
        text += QLatin1Char('\n') + note;
    return text;
}

QStringList StatisticsCaptions()
{
    return {QStringLiteral("Уровень"), QStringLiteral("Вопрос"), QStringLiteral("Задан"),
            QStringLiteral("Верно, %"), QStringLiteral("Различение"),
            QStringLiteral("Время, с"), QStringLiteral("Подсказки"),
            QStringLiteral("Остановились"), QStringLiteral("Неверный 1, %"),
            QStringLiteral("Неверный 2, %"), QStringLiteral("Неверный 3, %"),
            QStringLiteral("Отметки")};
}

QString StatisticsColumnHint(StatColumn column)
{
    switch (column) {
    case StatColumn::Level: return QStringLiteral("Уровень, на котором вопрос задавался (чаще всего)");
    case StatColumn::Question: return QStringLiteral("Текст вопроса из базы занятия");
    case StatColumn::Asked: return QStringLiteral("Сколько раз вопрос был задан (с остановками)");
    case StatColumn::ShareRight:
        return QStringLiteral("Доля верных ответов среди ответивших (без остановившихся)");
    case StatColumn::Discrimination:
        return QStringLiteral("Различение: выше нуля — верно отвечают чаще те, кто прошёл до "
                              "него более трудные вопросы; ниже нуля — они ошибаются чаще");
    case StatColumn::MeanSeconds: return QStringLiteral("Среднее время от показа вопроса до ответа");
    case StatColumn::Lifelines: return QStringLiteral("Сколько раз на вопросе брали подсказку");
    case StatColumn::Stops: return QStringLiteral("Сколько раз на этом вопросе забрали выигрыш");
    case StatColumn::Wrong1:
    case StatColumn::Wrong2:
    case StatColumn::Wrong3:
        return QStringLiteral("Доля ответивших, выбравших %1 неверный ответ записи")
            .arg(column == StatColumn::Wrong1   ? QStringLiteral("первый")
                 : column == StatColumn::Wrong2 ? QStringLiteral("второй")
                                                : QStringLiteral("третий"));
    case StatColumn::Flags: return QStringLiteral("Отметки о вопросе; их правила — в подсказке ячейки");
    case StatColumn::Count: break;
    }
    return QString();
}

QVariantList StatisticsCells(const ItemStat &item)
{
    QStringList flags;
    // Indexing FlagRules by the enum's value relies on FlagRules listing the flags in the order of
    // ItemFlag.
    for (const ItemFlag flag : item.flags)
        flags << FlagRules().at(int(flag)).name;
    // The order of these cells must match StatColumn, because the model and both exports index
    // them by column. The lifelines column shows `helped`, the number of times it was shown with
    // any lifeline, not the sum of lifelineUses.
    return {item.level,
            item.inBase ? item.question : QStringLiteral("нет в базе: %1").arg(item.digest),
            item.asked,
            Percent(item.shareRight),
            Rounded(item.discrimination, 2),
            Rounded(item.meanSeconds, 1),
            item.helped,
            item.stops,
            Percent(item.wrongShares[0]),
            Percent(item.wrongShares[1]),
            Percent(item.wrongShares[2]),
            flags.join(QStringLiteral("; "))};
}

QString StatisticsCellText(const QVariant &cell)
{
    // Only doubles get a decimal comma: 45.7 becomes "45,7". Ints and empty texts go through
    // toString unchanged.
    if (cell.typeId() == QMetaType::Double)
        return QString::number(cell.toDouble(), 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
    return cell.toString();
}

QByteArray StatisticsCsv(const LessonStatistics &statistics)
{
    QString text = CsvLine({QStringLiteral("Вопросы занятия %1 (база %2)")
                                .arg(statistics.code, statistics.baseFile)});
    // Each summary line and each note becomes a CSV line of one field.
    for (const QString &line : StatisticsSummary(statistics).split(QLatin1Char('\n')))
        text += CsvLine({line});
    // An empty field list gives the blank line between the summary and the header.
    text += CsvLine({});
    text += CsvLine(StatisticsCaptions());
    for (const ItemStat &item : statistics.stats.items) {
        QStringList fields;
        for (const QVariant &cell : StatisticsCells(item))
            fields << StatisticsCellText(cell);
        text += CsvLine(fields);
    }
    // The byte-order mark goes in front of the UTF-8 text, as the header's CSV rules require.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray StatisticsXlsx(const LessonStatistics &statistics)
{
    QVector<QVariantList> rows;
    rows.reserve(statistics.stats.items.size());
    for (const ItemStat &item : statistics.stats.items)
        rows << StatisticsCells(item);
    // The cells keep their types, so the workbook gets numbers where the CSV gets text. A figure
    // that cannot be told is an empty text cell.
    return WriteXlsxTable(QStringLiteral("Вопросы %1").arg(statistics.code), StatisticsCaptions(),
                          rows);
}

ItemStatsModel::ItemStatsModel(QObject *parent) : QAbstractTableModel(parent)
{
}

void ItemStatsModel::setStatistics(const LessonStatistics &statistics)
{
    // The reset brackets the swap, so a view never reads m_cells while they are out of step with
    // m_statistics.
    beginResetModel();
    m_statistics = statistics;
    m_cells.clear();
    m_cells.reserve(statistics.stats.items.size());
    // Cells are built once per setStatistics, so data only looks them up and converts them to
    // text.
    for (const ItemStat &item : statistics.stats.items)
        m_cells << StatisticsCells(item);
    endResetModel();
}

int ItemStatsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_cells.size());
}

int ItemStatsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(StatColumn::Count);
}

QVariant ItemStatsModel::data(const QModelIndex &index, int role) const
{
    // Only the row is checked here. The column is taken to be valid because columnCount reports
    // exactly the number of cells in a row.
    if (!index.isValid() || index.row() >= m_cells.size())
        return QVariant();
    const ItemStat &item = m_statistics.stats.items.at(index.row());
    const QVariant &cell = m_cells.at(index.row()).at(index.column());
    const auto column = StatColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return StatisticsCellText(cell);
    // The text columns keep their text. Any other text cell is a figure that cannot be told.
    case SortRole:
        // A figure that cannot be told sorts before every number.
        if (cell.typeId() == QMetaType::QString && column != StatColumn::Question
            && column != StatColumn::Flags)
            return -1e9;
        return cell;
    case NotInBaseRole:
        return !item.inBase;
    case Qt::TextAlignmentRole:
        if (column == StatColumn::Question || column == StatColumn::Flags)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ToolTipRole: {
        switch (column) {
        case StatColumn::Question:
            return item.inBase
                ? item.question
                : QStringLiteral("Вопроса с отпечатком %1 в базе %2 нет: его изменили или удалили "
                                 "после игр.").arg(item.digest, m_statistics.baseFile);
        case StatColumn::Lifelines: return Lifelines(item);
        case StatColumn::Wrong1:
        case StatColumn::Wrong2:
        case StatColumn::Wrong3: {
            // A question no longer in the base has no record, so its wrong answers get no hint.
            const auto row = m_statistics.baseRows.constFind(item.digest);
            if (row == m_statistics.baseRows.constEnd())
                return QVariant();
            // The column's offset from Wrong1 selects the wrong answer: offset 0 gives A2, 1 gives
            // A3, 2 gives A4.
            const int w = index.column() - int(StatColumn::Wrong1);
            return w == 0 ? row->A2 : w == 1 ? row->A3 : row->A4;
        }
        case StatColumn::Flags: {
            QStringList rules;
            for (const ItemFlag flag : item.flags) {
                const FlagRule &rule = FlagRules().at(int(flag));
                rules << rule.name + QStringLiteral(": ") + rule.explanation;
            }
            // A question with no flags returns a null QVariant, so it shows no hint rather than an
            // empty one.
            return rules.isEmpty() ? QVariant() : QVariant(rules.join(QLatin1Char('\n')));
        }
        default: return QVariant();
        }
    }
    default:
        return QVariant();
    }
}

QVariant ItemStatsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns are left to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= int(StatColumn::Count))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return StatisticsCaptions().at(section);
    if (role == Qt::ToolTipRole)
        return StatisticsColumnHint(StatColumn(section));
    return QVariant();
}
