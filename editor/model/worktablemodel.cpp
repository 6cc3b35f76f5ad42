/*
 * Provides the question grid's model over the working table, plus the field-text checks that its
 * cell editors share. Reads go straight to WorkTable::row, so the record being edited shows its
 * edit buffer. The table's tableReset becomes a full model reset, and rowChanged becomes a
 * dataChanged over the whole row. A write is checked by FieldTextProblem first, then moves the
 * table to the cell's row, and only then sets the level or text.
 */
#include "worktablemodel.h"

const GridColumn GridColumns[WorkTable::FieldCount] = {
    {"№", 20},
    {"Вопрос", 450},
    {"Правильный ответ", 150},
    {"Ложный ответ", 150},
    {"Ложный ответ", 150},
    {"Ложный ответ", 150},
    {"Файл пояснений", 250},
};

namespace {

bool IsForbidden(QChar c)
{
    // The characters refused are "|", every code below 0x20, and 0x7F; any other character passes.
    return c == QLatin1Char('|') || c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// The level column and any out-of-range column give an empty text, because data answers the NN
// column itself.
QString FieldText(const QuestionRow &row, int column)
{
    switch (column) {
    case WorkTable::QQ: return row.QQ;
    case WorkTable::A1: return row.A1;
    case WorkTable::A2: return row.A2;
    case WorkTable::A3: return row.A3;
    case WorkTable::A4: return row.A4;
    case WorkTable::A5: return row.A5;
    default: return QString();
    }
}

} // namespace

int FieldWidth(int column)
{
    return WorkTable::FieldWidth(column);
}

QString CleanFieldText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (QChar c : text) {
        if (!IsForbidden(c))
            clean += c;
    }
    return clean;
}

QString FieldTextProblem(int column, const QString &text)
{
    if (column < 0 || column >= WorkTable::FieldCount)
        return QStringLiteral("Нет такого поля");
    if (column == WorkTable::NN) {
        bool ok = false;
        const int level = text.trimmed().toInt(&ok);
        // A blank level is accepted, and setData stores it as 0. " 7 " passes after trimming,
        // while "100" or "1a" is refused.
        if (!text.trimmed().isEmpty() && (!ok || !WorkTable::LevelFits(level)))
            return QStringLiteral("Уровень вопроса - целое число от -9 до 99 (игра задаёт 1-15)");
        return QString();
    }
    for (QChar c : text) {
        if (IsForbidden(c))
            return c == QLatin1Char('|')
                ? QStringLiteral("Знак \"|\" в тексте вопроса, ответов и пояснения недопустим")
                : QStringLiteral("Управляющие знаки в тексте недопустимы");
    }
    // Width counts QChar units. For example, a 121-character question yields "Текст длиннее 120
    // знаков".
    const int width = FieldWidth(column);
    if (text.size() <= width)
        return QString();
    // An over-long explanation path gets its own message naming the width and the actual length,
    // e.g. 200 and 205.
    if (column == WorkTable::A5)
        return QStringLiteral("Путь к файлу пояснений длиннее %1 знаков (%2): игра не найдёт "
                              "обрезанный путь. Перенесите файл в папку с более коротким путём.")
            .arg(width)
            .arg(text.size());
    return QStringLiteral("Текст длиннее %1 знаков").arg(width);
}

WorkTableModel::WorkTableModel(WorkTable &table, QObject *parent)
    : QAbstractTableModel(parent), m_table(table)
{
    connect(&table, &WorkTable::tableReset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(&table, &WorkTable::rowChanged, this, [this](int row) {
        // Rows outside the model's current count are ignored, so no invalid index reaches
        // dataChanged.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

int WorkTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int WorkTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : WorkTable::FieldCount;
}

QVariant WorkTableModel::data(const QModelIndex &index, int role) const
{
    // Both roles give the same value: an int level for NN and the text for the other columns.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QuestionRow row = m_table.row(index.row());
    if (index.column() == WorkTable::NN)
        return row.level;
    return FieldText(row, index.column());
}

QVariant WorkTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= WorkTable::FieldCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(GridColumns[section].title);
    return QVariant();
}

Qt::ItemFlags WorkTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool WorkTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // Validation comes before the move, so a refused text never prompts for, or settles, the
    // record being left.
    if (!IsFieldTextAllowed(index.column(), text))
        return false;
    // If the teacher cancels the save prompt on leaving the record, this returns false and nothing
    // is set.
    if (!setCurrentRow(index.row()))
        return false;
    const auto field = WorkTable::Field(index.column());
    if (field == WorkTable::NN)
        m_table.setLevel(text.trimmed().isEmpty() ? 0 : text.trimmed().toInt());
    else
        m_table.setText(field, text);
    return true;
}

bool WorkTableModel::setCurrentRow(int row)
{
    // moveTo settles the record being left first; setText and setLevel then put the new current
    // record into editing themselves.
    return m_table.moveTo(row);
}
