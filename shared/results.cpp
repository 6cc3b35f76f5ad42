#include "results.h"

#include "cp1251.h"
#include "inifile.h"
#include "scramble.h"

// A record goes into the register exactly as scrambled whenever the INI reader gives it back
// unchanged. Otherwise it is stored in one of two forms that the reader undoes:
// - enclosed in double quotes, when it has blanks or control characters at its ends or is itself
//   enclosed in a pair of quotes (the reader takes off blanks first, then one pair of quotes);
// - "~" followed by the record with every byte up to the blank, '%', '"', '\'' and DEL written as
//   "%XX", when it holds CR, LF or NUL, which no INI line can carry, or begins with "~" itself.
//   A scrambled record of an upper-cased name never begins with "~" (that comes from 'x').

namespace {

const char EscapeMark = '~';

bool NeedsEscape(uchar b)
{
    return b <= 0x20 || b == '%' || b == '"' || b == '\'' || b == 0x7F;
}

QByteArray EncodeValue(const QByteArray &record)
{
    if (record.isEmpty())
        return record;
    if (record.contains('\r') || record.contains('\n') || record.contains('\0')
        || record.front() == EscapeMark) {
        QByteArray out(1, EscapeMark);
        for (char c : record) {
            if (NeedsEscape(uchar(c)))
                out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
            else
                out += c;
        }
        return out;
    }
    const uchar first = uchar(record.front());
    const uchar last = uchar(record.back());
    const bool quoted = record.size() >= 2 && (first == '"' || first == '\'') && last == first;
    if (first <= 0x20 || last <= 0x20 || quoted)
        return '"' + record + '"';
    return record;
}

QByteArray DecodeValue(const QByteArray &stored)
{
    if (!stored.startsWith(EscapeMark))
        return stored;
    QByteArray out;
    for (int i = 1; i < stored.size(); ++i) {
        bool ok = false;
        const int byte = stored.mid(i + 1, 2).toInt(&ok, 16);
        if (stored.at(i) == '%' && i + 2 < stored.size() && ok) {
            out += char(byte);
            i += 2;
        } else {
            out += stored.at(i);
        }
    }
    return out;
}


// The text before the next "|", cutting `rest` after it; with no "|" left the empty text, and
// `rest` passes on whole.
QString TakeField(QString &rest)
{
    const int bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return QString();
    const QString field = rest.left(bar);
    rest = rest.mid(bar + 1);
    return field;
}

// name|count|grade. Count and grade never hold a "|", so the last two bars end the name and a
// name with bars of its own comes back whole. With fewer than two bars each missing field in
// front of a bar is empty and the remaining text passes on: no bar at all gives only a grade.
ResultRecord SplitRecord(QString rest)
{
    ResultRecord record;
    const int last = rest.lastIndexOf(QLatin1Char('|'));
    const int before = last > 0 ? rest.lastIndexOf(QLatin1Char('|'), last - 1) : -1;
    if (before >= 0) {
        record.name = rest.left(before);
        record.count = rest.mid(before + 1, last - before - 1);
        record.grade = rest.mid(last + 1);
        return record;
    }
    record.name = TakeField(rest);
    record.count = TakeField(rest);
    record.grade = rest;
    return record;
}

} // namespace

QString ResultsPath(const QString &folder)
{
    return folder + ResultsFileName();
}

QString RegisterKey(const QString &name)
{
    const QByteArray bytes = UpperCp1251Bytes(ToCp1251(name));
    if (bytes.isEmpty())
        return QStringLiteral("0");
    return QString::fromLatin1(bytes.toHex().toUpper());
}

void WriteResult(const QString &lesson, const QString &name, int count, const QString &grade,
                 const QString &folder)
{
    const QString record = UpperCp1251(name) + QLatin1Char('|') + QString::number(count)
        + QLatin1Char('|') + grade;
    const QByteArray value = EncodeValue(ScrambleBytes(ToCp1251(record)));
    IniWriteText(ResultsPath(folder), UpperCp1251(lesson), RegisterKey(name), FromCp1251(value));
}

QString ReadResult(const QString &lesson, const QString &name, const QString &folder)
{
    // Through the whole section rather than IniReadText, so that no length limit cuts the record.
    const QByteArray key = ToCp1251(RegisterKey(name));
    for (const IniRawEntry &entry : IniReadSectionBytes(ResultsPath(folder), UpperCp1251(lesson))) {
        if (UpperCp1251Bytes(entry.key) == key)
            return FromCp1251(DecodeValue(entry.value));
    }
    return QString();
}

int CountLessonLines(const QString &lesson, const QString &folder)
{
    return IniCountSectionLines(ResultsPath(folder), UpperCp1251(lesson));
}

QVector<ResultRecord> ReadLessonResults(const QString &lesson, const QString &folder)
{
    QVector<ResultRecord> records;
    const QVector<IniRawEntry> entries = IniReadSectionBytes(ResultsPath(folder), UpperCp1251(lesson));
    records.reserve(entries.size());
    for (const IniRawEntry &entry : entries)
        records << SplitRecord(FromCp1251(ScrambleBytes(DecodeValue(entry.value))));
    return records;
}

void EraseLesson(const QString &lesson, const QString &folder,
                 const std::function<void()> &beforeErase)
{
    IniEraseSection(ResultsPath(folder), UpperCp1251(lesson), beforeErase);
}
