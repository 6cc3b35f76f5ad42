#include "questionfind.h"

#include "worktable.h"

#include <algorithm>

namespace {

constexpr QChar kEnd = QLatin1Char('\n'); // ends each text of a prepared record

} // namespace

QString FoldForFind(const QString &text)
{
    QString folded = text.toCaseFolded();
    folded.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    folded.replace(QChar(0x0451), QChar(0x0435)); // ё -> е (Ё is folded to ё above)
    return folded;
}

QuestionFindIndex::Prepared QuestionFindIndex::Prepare(const QuestionRow &record)
{
    Prepared p;
    p.level = record.level;
    for (int column = FirstColumn; column < FirstColumn + ColumnCount; ++column) {
        p.texts += FoldForFind(WorkTable::FieldText(record, column));
        p.texts += kEnd;
    }
    return p;
}

void QuestionFindIndex::reset(const QVector<QuestionRow> &rows)
{
    m_rows.clear();
    m_rows.reserve(rows.size());
    for (const QuestionRow &record : rows)
        m_rows.append(Prepare(record));
    m_joinedStale = true;
}

void QuestionFindIndex::update(int row, const QuestionRow &record)
{
    if (row < 0)
        return;
    if (row >= m_rows.size())
        m_rows.resize(row + 1);
    m_rows[row] = Prepare(record);
    m_joinedStale = true;
}

void QuestionFindIndex::join() const
{
    if (!m_joinedStale)
        return;
    qsizetype size = 0;
    for (const Prepared &p : m_rows)
        size += p.texts.size();
    m_joined.clear();
    m_joined.reserve(size);
    m_starts.clear();
    m_starts.reserve(m_rows.size());
    for (const Prepared &p : m_rows) {
        m_starts.append(m_joined.size());
        m_joined += p.texts;
    }
    m_joinedStale = false;
}

int QuestionFindIndex::rowAt(qsizetype at) const
{
    return int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), at) - m_starts.cbegin()) - 1;
}

QVector<int> QuestionFindIndex::matches(const QString &needle, int level) const
{
    QVector<int> found;
    const QString folded = FoldForFind(needle);
    if (folded.isEmpty())
        return found;
    join();
    // A match lies inside one text of one row (the needle holds no '\n'); after it the search
    // goes on at the next row's start.
    const QStringView all(m_joined);
    for (qsizetype at = all.indexOf(folded); at >= 0;) {
        const int row = rowAt(at);
        if (level < 0 || m_rows.at(row).level == level)
            found.append(row);
        if (row + 1 >= m_starts.size())
            break;
        at = all.indexOf(folded, m_starts.at(row + 1));
    }
    return found;
}

int QuestionFindIndex::matchColumn(int row, const QString &needle) const
{
    const QString folded = FoldForFind(needle);
    if (row < 0 || row >= m_rows.size() || folded.isEmpty())
        return -1;
    const QString &texts = m_rows.at(row).texts;
    const qsizetype at = texts.indexOf(folded);
    if (at < 0)
        return -1;
    // The needle holds no kEnd, so a match lies inside one text: the ends before it count it.
    return FirstColumn + int(QStringView(texts).left(at).count(kEnd));
}

bool QuestionFindIndex::isOfLevel(int row, int level) const
{
    return level < 0 || (row >= 0 && row < m_rows.size() && m_rows.at(row).level == level);
}
