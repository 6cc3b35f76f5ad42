// Rows of a spreadsheet (xlsx, ods or csv alike) to bank items. The readers of the formats give
// each row as its cells' shown texts; here the columns get their meaning.

#include "bankformat.h"

#include <QLocale>

#include <cmath>

namespace {

// Columns in the order the teacher fills them: A level, B question, C right answer, D..F wrong
// answers, G explanation file.
enum Column { ColLevel, ColQuestion, ColRight, ColWrong1, ColWrong2, ColWrong3, ColExplanation,
              ColumnCount };

QString Cell(const SheetRow &row, int column)
{
    return column < row.cells.size() ? row.cells.at(column) : QString();
}

QString ColumnLetter(int column)
{
    return QString(QChar(QLatin1Char('A').unicode() + column));
}

bool IsEmptyRow(const SheetRow &row)
{
    for (const QString &cell : row.cells)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// A level as a spreadsheet shows it: "3", " 3 ", "3.0" or "3,0" (a number cell shown with
// decimals, in either locale). Sets `number` when the text is a number at all (whole or not).
bool ParseLevelText(const QString &text, double *number)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    *number = value;
    return true;
}

// The first filled row is a header when its level cell holds words rather than a number: the
// captions a teacher writes over the columns ("Уровень", "Level", "Вопрос"...).
bool LooksLikeHeader(const SheetRow &row)
{
    const QString level = Cell(row, ColLevel).trimmed();
    double number = 0;
    if (ParseLevelText(level, &number))
        return false;
    for (const QChar c : level)
        if (c.isLetter())
            return true;
    return false;
}

// Why `levelText` cannot be a level of the table, or an empty text when it can; `level` gets it.
QString CheckLevel(const QString &levelText, int *level)
{
    double number = 0;
    if (levelText.trimmed().isEmpty())
        return QStringLiteral("нет уровня в столбце A");
    if (!ParseLevelText(levelText, &number))
        return QStringLiteral("уровень «%1» в столбце A не число").arg(levelText.trimmed());
    if (number != std::floor(number))
        return QStringLiteral("уровень %1 в столбце A не целое число").arg(levelText.trimmed());
    // The table's level field holds two characters: -9..99.
    if (number < -9 || number > 99)
        return QStringLiteral("уровень %1 в столбце A вне пределов от -9 до 99")
            .arg(levelText.trimmed());
    *level = static_cast<int>(number);
    return QString();
}

// Names the first of question and four answers that the row lacks, or an empty text.
QString CheckTexts(const SheetRow &row)
{
    static const char *const what[] = {"вопроса", "правильного ответа", "неверного ответа",
                                       "неверного ответа", "неверного ответа"};
    for (int column = ColQuestion; column <= ColWrong3; ++column)
        if (Cell(row, column).trimmed().isEmpty())
            return QStringLiteral("нет %1 в столбце %2")
                .arg(QString::fromUtf8(what[column - ColQuestion]), ColumnLetter(column));
    return QString();
}

QuestionRow RowOf(const SheetRow &row, int level)
{
    return {level,
            Cell(row, ColQuestion),
            Cell(row, ColRight),
            Cell(row, ColWrong1),
            Cell(row, ColWrong2),
            Cell(row, ColWrong3),
            Cell(row, ColExplanation)};
}

bool HasCellsBeyondTable(const SheetRow &row)
{
    for (int column = ColumnCount; column < row.cells.size(); ++column)
        if (!row.cells.at(column).trimmed().isEmpty())
            return true;
    return false;
}

} // namespace

QStringList BankSheetCaptions()
{
    return {QStringLiteral("Уровень"), QStringLiteral("Вопрос"), QStringLiteral("Правильный ответ"),
            QStringLiteral("Неверный ответ 1"), QStringLiteral("Неверный ответ 2"),
            QStringLiteral("Неверный ответ 3"), QStringLiteral("Файл пояснения")};
}

BankRead ItemsFromSheetRows(const QVector<SheetRow> &rows)
{
    BankRead read;
    bool firstFilled = true;
    for (const SheetRow &row : rows) {
        if (IsEmptyRow(row))
            continue;
        const bool first = firstFilled;
        firstFilled = false;
        if (first && LooksLikeHeader(row)) {
            read.findings.append({BankFinding::Note, row.number,
                                  QStringLiteral("строка заголовков пропущена")});
            continue;
        }
        int level = 0;
        QString why = CheckLevel(Cell(row, ColLevel), &level);
        if (why.isEmpty())
            why = CheckTexts(row);
        if (!why.isEmpty()) {
            read.findings.append({BankFinding::Skipped, row.number, why});
            continue;
        }
        BankItem item;
        item.row = RowOf(row, level);
        item.hasLevel = true;
        item.line = row.number;
        FitBankItem(item, read.findings);
        read.items.append(item);
        if (HasCellsBeyondTable(row))
            read.findings.append({BankFinding::Changed, row.number,
                                  QStringLiteral("столбцы после G не прочитаны")});
    }
    return read;
}
