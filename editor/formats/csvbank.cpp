// Question banks as CSV text: the reader detects the separator and reads quoted fields as
// spreadsheets write them; the writer gives the layout spreadsheets open without asking.

#include "bankformat.h"
#include "csvtext.h"
#include "qnerror.h"
#include "sheetzip.h"

#include <array>

namespace {

// How many records the separator is guessed from.
constexpr int SampleRecords = 20;

// Splits CSV text into records of fields. Quoted fields may hold the separator, doubled quotes
// and line breaks; a record ends at CR LF, a lone LF or a lone CR outside quotes; a last record
// without a break is still one. Fields right of SheetMaxColumns are dropped, as a sheet's are.
// Stops after `maxRecords` records (0: reads all). Throws QnError on a quote left open and on
// the limits for outside input.
class CsvSplitter
{
public:
    // `sampling`: a quote left open ends the text instead of refusing it, so that a guess of the
    // separator still sees the records before it.
    CsvSplitter(const QString &text, QChar separator, bool sampling = false)
        : m_text(text), m_separator(separator), m_sampling(sampling)
    {
    }

    QVector<QStringList> split(int maxRecords)
    {
        QVector<QStringList> records;
        QStringList fields;
        QString field;
        bool recordOpen = false; // something of the record was read
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('"') && field.isEmpty() && !m_fieldQuoted) {
                readQuoted(field);
                recordOpen = true;
            } else if (c == m_separator) {
                endField(fields, field, records.size());
                m_fieldQuoted = false;
                recordOpen = true;
                ++m_pos;
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                skipBreak();
                endField(fields, field, records.size());
                m_fieldQuoted = false;
                recordOpen = false;
                addRecord(records, fields);
                if (records.size() == maxRecords)
                    return records;
            } else {
                field += c;
                checkCell(field);
                recordOpen = true;
                ++m_pos;
            }
        }
        if (recordOpen) {
            endField(fields, field, records.size());
            addRecord(records, fields);
        }
        return records;
    }

    // The first record (1-based) with a filled field right of SheetMaxColumns, or 0.
    int firstWideRecord() const { return m_firstWideRecord; }

private:
    // Puts `field` into the record, or drops it when the record has all the fields it may
    // hold: a line of nothing but separators is not a record of millions of fields.
    void endField(QStringList &fields, QString &field, qsizetype recordsBefore)
    {
        if (fields.size() < SheetMaxColumns)
            fields << field;
        else if (m_firstWideRecord == 0 && !field.trimmed().isEmpty())
            m_firstWideRecord = int(recordsBefore + 1);
        field.clear();
    }

    // The text from the opening quote to the closing one; what follows it up to the separator
    // is kept too, as spreadsheets do.
    void readQuoted(QString &field)
    {
        const int openedOn = m_line;
        m_fieldQuoted = true;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size() && m_sampling)
                return;
            if (m_pos >= m_text.size())
                throw QnError(QStringLiteral("Кавычка, открытая в строке %1 файла, не закрыта до его "
                                             "конца").arg(openedOn));
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('"')) {
                if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('"')) {
                    field += c;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return;
            }
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                const int from = m_pos;
                skipBreak();
                field += m_text.mid(from, m_pos - from);
            } else {
                field += c;
                ++m_pos;
            }
            checkCell(field);
        }
    }

    void skipBreak()
    {
        if (m_text.at(m_pos) == QLatin1Char('\r') && m_pos + 1 < m_text.size()
            && m_text.at(m_pos + 1) == QLatin1Char('\n'))
            ++m_pos;
        ++m_pos;
        ++m_line;
    }

    void checkCell(const QString &field) const
    {
        if (field.size() > BankMaxCellChars)
            throw QnError(QStringLiteral("Поле в строке %1 файла длиннее %2 знаков")
                              .arg(m_line).arg(BankMaxCellChars));
    }

    static void addRecord(QVector<QStringList> &records, QStringList &fields)
    {
        if (records.size() == BankMaxRows)
            throw QnError(QStringLiteral("В файле больше %1 строк").arg(BankMaxRows));
        records.append(fields);
        fields.clear();
    }

    const QString &m_text;
    const QChar m_separator;
    const bool m_sampling;
    int m_pos = 0;
    int m_line = 1;
    bool m_fieldQuoted = false; // the field being read began with a quote
    int m_firstWideRecord = 0;
};

// Fields of a record up to its last filled one.
int FilledWidth(const QStringList &fields)
{
    int width = fields.size();
    while (width > 0 && fields.at(width - 1).trimmed().isEmpty())
        --width;
    return width;
}

// The separator that reads the first records as a bank: the most records of 6 or 7 filled
// columns (level, question, four answers and maybe the explanation file), then the most fields;
// ";" first on a tie, as spreadsheets in a Russian locale write it.
QChar DetectSeparator(const QString &text)
{
    const std::array<QChar, 3> candidates{QLatin1Char(';'), QLatin1Char(','), QLatin1Char('\t')};
    QChar best = candidates.front();
    std::pair<int, int> bestScore{-1, -1};
    for (const QChar separator : candidates) {
        std::pair<int, int> score{0, 0};
        try {
            for (const QStringList &fields : CsvSplitter(text, separator, true).split(SampleRecords)) {
                const int width = FilledWidth(fields);
                score.first += width == 6 || width == 7;
                score.second += width;
            }
        } catch (const QnError &) {
            continue; // a cell past the limit: the reading proper says where
        }
        if (score > bestScore) {
            bestScore = score;
            best = separator;
        }
    }
    return best;
}

SheetRead ReadCsvSheet(const QByteArray &bytes)
{
    CheckBankFileSize(bytes);
    const QString text = DecodeBankText(bytes);
    CsvSplitter splitter(text, DetectSeparator(text));
    const QVector<QStringList> records = splitter.split(0);
    SheetRead read;
    read.rows.reserve(records.size());
    for (int i = 0; i < records.size(); ++i) {
        SheetRow row;
        row.number = i + 1;
        for (const QString &field : records.at(i))
            row.cells << CsvUnguard(field);
        read.rows.append(row);
    }
    if (splitter.firstWideRecord() > 0)
        read.findings.append(SheetWideNote(splitter.firstWideRecord()));
    return read;
}

} // namespace

QVector<SheetRow> ReadCsvRows(const QByteArray &bytes)
{
    return ReadCsvSheet(bytes).rows;
}

BankRead ReadCsvBank(const QByteArray &bytes)
{
    return BankFromSheet(ReadCsvSheet(bytes));
}

QByteArray WriteCsvBank(const QVector<QuestionRow> &rows)
{
    QString text = CsvLine(BankSheetCaptions());
    for (const QuestionRow &r : rows)
        text += CsvLine({QString::number(r.level), r.QQ, r.A1, r.A2, r.A3, r.A4, r.A5});
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
