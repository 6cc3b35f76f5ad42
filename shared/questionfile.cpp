#include "questionfile.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "qnerror.h"
#include "scramble.h"

#include <QFile>

#include <cstring>

namespace {

const QChar Bar = QLatin1Char('|');

QString StripTrailingBlanks(const QString &field)
{
    int end = field.size();
    while (end > 0 && field.at(end - 1) == QLatin1Char(' '))
        --end;
    return field.left(end);
}

QByteArray SectionLine(int level)
{
    return '[' + QByteArray::number(level) + ']';
}

QString Describe(const QuestionRow &row)
{
    const QString text = StripTrailingBlanks(row.QQ);
    if (text.isEmpty())
        return QStringLiteral("Вопрос без текста (уровень %1)").arg(row.level);
    return QStringLiteral("Вопрос \"%1\" (уровень %2)").arg(text).arg(row.level);
}

QString NameOf(QChar c)
{
    if (c.unicode() < 0x20)
        return QStringLiteral("управляющим знаком");
    return QStringLiteral("знаком \"%1\"").arg(c);
}

[[noreturn]] void Refuse(const QuestionRow &row, const QString &reason)
{
    throw QnError(QStringLiteral("%1 нельзя записать в файл вопросов:\r%2")
                      .arg(Describe(row), reason));
}

// The scrambled record line of a row, or an error naming the question when one of the readers
// would not give the six fields back.
QByteArray RecordLine(const QuestionRow &row)
{
    const QString fields[] = {row.QQ, row.A1, row.A2, row.A3, row.A4, row.A5};
    QStringList parts;
    for (const QString &field : fields) {
        const QString text = StripTrailingBlanks(field);
        if (text.contains(Bar))
            Refuse(row, QStringLiteral("знак \"|\" в тексте вопроса, ответов и пояснения недопустим."));
        if (!IsCp1251(text))
            Refuse(row, QStringLiteral("текст содержит знаки, которых нет в кодировке Windows-1251."));
        parts << text;
    }
    const QString plain = parts.join(Bar);
    const QByteArray line = ScrambleBytes(ToCp1251(plain));

    if (line.size() <= 5)
        Refuse(row, QStringLiteral("у вопроса пусты все поля."));
    if (line.contains('\0') || line.contains('\r') || line.contains('\n'))
        Refuse(row, QStringLiteral("текст содержит управляющие знаки."));
    const uchar first = uchar(line.front());
    const uchar last = uchar(line.back());
    if (first <= 0x20 || first == '[')
        Refuse(row, QStringLiteral("вопрос не может начинаться %1.").arg(NameOf(plain.front())));
    if (last <= 0x20 || last == ']')
        Refuse(row, QStringLiteral("ссылка на пояснение не может кончаться %1.")
                        .arg(NameOf(plain.back())));
    return line;
}

// The editor's field splitter on an unscrambled record from `pos`: the text up to the next "|"
// with its first letter in capitals, `pos` moved past the "|"; with no "|" left, the first
// character of what remains, `pos` left where it is.
QString EditorField(const QByteArray &record, int &pos)
{
    const int bar = record.indexOf('|', pos);
    QByteArray field = record.mid(pos, bar >= 0 ? bar - pos : 1);
    if (bar >= 0)
        pos = bar + 1;
    if (!field.isEmpty())
        field[0] = UpperCp1251Byte(field.at(0));
    return FromCp1251(field);
}

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(path)));
    return file.readAll();
}

// Calls `visit(offset, length)` for each line of a question file's bytes: lines end at CR LF,
// lone CR and lone LF, a NUL ends the readable text, and an empty tail after a final break is no
// line. The bytes of a QByteArray end with a NUL, where strcspn stops too.
template <typename Visit>
void ForEachFileLine(const QByteArray &bytes, Visit visit)
{
    const char *const data = bytes.constData();
    const char *line = data;
    while (*line) {
        const char *end = line + std::strcspn(line, "\r\n");
        visit(int(line - data), int(end - line));
        if (*end == '\0')
            break;
        line = end + (end[0] == '\r' && end[1] == '\n' ? 2 : 1);
    }
}

} // namespace

QStringList SplitFileLines(const QByteArray &bytes)
{
    QStringList lines;
    ForEachFileLine(bytes, [&](int begin, int length) {
        lines << FromCp1251(QByteArray::fromRawData(bytes.constData() + begin, length));
    });
    return lines;
}

QByteArray QuestionFileBytes(const QVector<QuestionRow> &rows)
{
    QByteArray bytes;
    bool first = true;
    int previous = 0;
    for (const QuestionRow &row : rows) {
        // A section line carries at most two characters between its brackets, so the editor
        // reads back exactly the levels -9..99 (those its working table holds). The game asks
        // only 1..15; the others are kept for the teacher in sections of their own.
        if (row.level < -9 || row.level > 99)
            Refuse(row, QStringLiteral("уровень должен быть от -9 до 99."));
        if (!first && row.level < previous)
            throw QnError(QStringLiteral("Вопросы должны идти по возрастанию уровня."));
        if (first || row.level != previous)
            bytes += SectionLine(row.level) + "\r\n";
        bytes += RecordLine(row) + "\r\n";
        previous = row.level;
        first = false;
    }
    return bytes + "[End]\r\n";
}

void WriteQuestionFile(const QString &path, const QVector<QuestionRow> &rows)
{
    ReplaceFile(path, QuestionFileBytes(rows));
}

void ReadQuestionRows(const QStringList &lines, QVector<QuestionRow> &rows)
{
    int level = 0;
    for (const QString &raw : lines) {
        const QString line = TrimControls(raw);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))
            && line.size() >= 2) {
            const QString inner = line.mid(1, line.size() - 2);
            // Blanks before the number are allowed, as the editor's number conversion allows them.
            int digits = 0;
            while (digits < inner.size() && inner.at(digits) == QLatin1Char(' '))
                ++digits;
            if (inner.size() <= 2 && !ParseDecimal(inner.mid(digits), level))
                throw QnError(QStringLiteral("'%1' is not a valid integer value").arg(inner));
        }
        if (line.size() <= 5)
            continue;
        const QByteArray record = ScrambleBytes(ToCp1251(line));
        int pos = 0;
        QuestionRow row;
        row.level = level;
        row.QQ = EditorField(record, pos);
        row.A1 = EditorField(record, pos);
        row.A2 = EditorField(record, pos);
        row.A3 = EditorField(record, pos);
        row.A4 = EditorField(record, pos);
        row.A5 = FromCp1251(record.mid(pos));
        rows << row;
    }
}

void ReadQuestionFile(const QString &path, QVector<QuestionRow> &rows)
{
    ReadQuestionRows(SplitFileLines(ReadWholeFile(path)), rows);
}

namespace {

// "[L]" as the game's section line of level L: the decimal level without sign or leading zero.
int SectionLevel(const char *line, int length)
{
    if (length == 3 && line[1] >= '0' && line[1] <= '9')
        return line[1] - '0';
    if (length == 4 && line[1] == '1' && line[2] >= '0' && line[2] <= '5')
        return 10 + line[2] - '0';
    return -1;
}

} // namespace

GameQuestionFile::GameQuestionFile(const QByteArray &bytes) : bytes_(bytes)
{
    bool seen[16] = {};
    int level = -1; // the level whose records follow, -1 outside a wanted section
    ForEachFileLine(bytes_, [&](int begin, int length) {
        const char *line = bytes_.constData() + begin;
        const bool opens = length > 0 && line[0] == '[';
        const bool closes = length > 0 && line[length - 1] == ']';
        if (opens && closes) {
            const int found = SectionLevel(line, length);
            level = found >= 0 && !seen[found] ? found : -1;
            if (level >= 0)
                seen[level] = true;
        } else if (level >= 0 && !opens && !closes) {
            records_[level].append({begin, length});
        }
    });
}

int GameQuestionFile::recordCount(int level) const
{
    return level >= 0 && level <= 15 ? int(records_[level].size()) : 0;
}

QString GameQuestionFile::record(int level, int index) const
{
    const Line line = records_[level].at(index);
    return FromCp1251(ScrambleBytes(bytes_.mid(line.begin, line.length)));
}

GameQuestionFile ReadGameQuestions(const QString &path)
{
    return GameQuestionFile(ReadWholeFile(path));
}

QString NextField(QString &rest)
{
    const int bar = rest.indexOf(Bar);
    if (bar < 0)
        return rest;
    const QString field = rest.left(bar);
    rest = rest.mid(bar + 1);
    return field;
}
