#include "questionfind.h"

#include "cp1251.h"
#include "worktable.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr QChar kEnd = QLatin1Char('\n'); // ends each text of a prepared record
// Stands for a character CP1251 lacks (one still being typed into a record): the byte CP1251
// leaves unassigned, which no folded needle holds, so such a character is never found.
constexpr char kNoCp1251 = char(0x98);

// Finds a run of bytes: glibc's memmem where there is one (it compares many bytes at once),
// else the standard Boyer-Moore-Horspool search.
class ByteSearch
{
public:
    explicit ByteSearch(const QByteArray &needle)
        : m_needle(needle)
#ifndef __GLIBC__
        , m_search(m_needle.cbegin(), m_needle.cend())
#endif
    {
    }
    // Where the needle first stands in bytes[from, size), -1 when nowhere.
    qsizetype in(const char *bytes, qsizetype from, qsizetype size) const
    {
#ifdef __GLIBC__
        const void *at = memmem(bytes + from, size_t(size - from), m_needle.constData(),
                                size_t(m_needle.size()));
        return at ? static_cast<const char *>(at) - bytes : -1;
#else
        const char *at = m_search(bytes + from, bytes + size).first;
        return at == bytes + size ? -1 : at - bytes;
#endif
    }

private:
    const QByteArray m_needle;
#ifndef __GLIBC__
    std::boyer_moore_horspool_searcher<const char *> m_search;
#endif
};

// The folded text in CP1251, a byte for each character.
QByteArray FoldedBytes(const QString &folded)
{
    QByteArray bytes = ToCp1251(folded);
    if (bytes.size() == folded.size() && FromCp1251(bytes) == folded)
        return bytes;
    bytes.clear();
    for (QChar c : folded)
        bytes += IsCp1251(QString(c)) ? ToCp1251(QString(c)) : QByteArray(1, kNoCp1251);
    return bytes;
}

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
        m_joined += FoldedBytes(p.texts);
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
    if (!IsCp1251(folded))
        return found; // the table holds no other characters
    join();
    // A match lies inside one text of one row (the needle holds no '\n'); after it the search
    // goes on at the next row's start.
    const QByteArray bytes = ToCp1251(folded);
    const ByteSearch search(bytes);
    const char *const all = m_joined.constData();
    for (qsizetype at = 0;;) {
        at = search.in(all, at, m_joined.size());
        if (at < 0)
            break;
        const int row = rowAt(at);
        if (level < 0 || m_rows.at(row).level == level)
            found.append(row);
        if (row + 1 >= m_starts.size())
            break;
        at = m_starts.at(row + 1);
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
