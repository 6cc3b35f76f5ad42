/*
 * Writes, reads and prunes the answer log. AnswerLine checks a record and turns it into one
 * '|'-separated CP1251 line whose text fields are percent-escaped, and ParseLine reads such a line
 * back, checking the form and range of each field. Appends go through AppendToFile under the
 * file's lock. ClearLessonAnswers goes through RewriteFile and copies every line it keeps byte for
 * byte. Readers cut the bytes into lines with ForEachLine and share one TextCache per read, so
 * repeated field bytes are decoded once. ReadAnswerLogBytes first sorts out other lessons' lines
 * by the raw bytes of their first field.
 */
#include "answerlog.h"

#include "atomicfile.h"
#include "cp1251.h"
#include "qnerror.h"
#include "results.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstring>

namespace {

// A well-formed line therefore holds exactly seven bars. ReadAnswerLogBytes uses that count to
// decide whether a line may be judged by its first field alone.
constexpr int FieldCount = 8;
constexpr int MaxLevel = 15;
constexpr int MaxSeconds = 86400;
constexpr int DigestLength = 40;

// Indexed by AnswerChoice: Right (0) writes 'A' and Stopped (4) writes 'S'. ParseLine turns a
// letter back into the enum by its offset in this array.
const char ChoiceLetters[] = {'A', 'B', 'C', 'D', 'S'};

struct LifelineLetter
{
    Lifeline lifeline;
    char letter;
};
// The order here is the order the letters must take in a line; ParseLifelines relies on it to
// refuse repeats and reorderings.
const LifelineLetter LifelineLetters[] = {
    {FiftyFifty, 'F'},
    {AudiencePoll, 'A'},
    {PhoneAFriend, 'P'},
};

// Bytes from 0x80 up, such as CP1251 Cyrillic, pass unescaped; only control bytes, DEL, the escape
// sign and the separator are caught.
bool NeedsEscape(uchar b)
{
    return b < 0x20 || b == '%' || b == '|' || b == 0x7F;
}

// For example, "A|B" becomes "A%7CB" and a tab becomes "%09": two digits, upper-case hexadecimal.
QByteArray EscapeField(const QString &text)
{
    QByteArray out;
    for (const char c : ToCp1251(text)) {
        if (NeedsEscape(uchar(c)))
            out += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// A field without '%' only needs checking for raw bytes that should have been escaped. Otherwise
// each "%XX" becomes one byte, and lower-case hexadecimal is accepted as well.
std::optional<QString> UnescapeField(QByteArrayView field)
{
    if (!field.contains('%')) {
        for (const char c : field) {
            if (NeedsEscape(uchar(c)))
                return std::nullopt;
        }
        return FromCp1251(field.toByteArray());
    }
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '%') {
            if (NeedsEscape(uchar(c)))
                return std::nullopt;
            out += c;
            continue;
        }
        // A '%' without two hexadecimal digits after it, such as "%7" at the field's end, makes
        // the whole field unreadable.
        const int high = i + 1 < field.size() ? HexDigit(field.at(i + 1)) : -1;
        const int low = i + 2 < field.size() ? HexDigit(field.at(i + 2)) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return FromCp1251(out);
}

// Accepts "0" alone, or a non-empty, even-length run of upper-case hexadecimal digits. So "0A"
// passes while "0a" and "ABC" fail.
bool IsRegisterKey(QByteArrayView key)
{
    if (key == QByteArrayView("0"))
        return true;
    if (key.isEmpty() || key.size() % 2 != 0)
        return false;
    for (const char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    }
    return true;
}

// The form toHex gives a SHA-1 hash: 40 lower-case hexadecimal digits.
bool IsDigest(QByteArrayView digest)
{
    if (digest.size() != DigestLength)
        return false;
    for (const char c : digest) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A decimal number of at most six digits without sign, within 0..max.
std::optional<int> SmallNumber(QByteArrayView text, int max)
{
    // Six digits cap the value at 999999, so value * 10 cannot overflow int before the comparison
    // with max.
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > max)
        return std::nullopt;
    return value;
}

// For example, FiftyFifty|PhoneAFriend (5) gives "FP" and no flag gives "-". Bits other than the
// three lifelines are not written.
QByteArray LifelineField(unsigned lifelines)
{
    QByteArray out;
    for (const LifelineLetter &l : LifelineLetters) {
        if (lifelines & l.lifeline)
            out += l.letter;
    }
    return out.isEmpty() ? QByteArray("-") : out;
}

std::optional<unsigned> ParseLifelines(QByteArrayView field)
{
    if (field == QByteArrayView("-"))
        return NoLifeline;
    unsigned lifelines = NoLifeline;
    // Because the search starts after the last letter found, "FP" reads as 5, while "PF" and "FF"
    // are refused.
    int next = 0; // letters come in their fixed order, each at most once
    for (const char c : field) {
        int found = -1;
        for (int i = next; i < int(std::size(LifelineLetters)); ++i) {
            if (LifelineLetters[i].letter == c) {
                found = i;
                break;
            }
        }
        if (found < 0)
            return std::nullopt;
        lifelines |= LifelineLetters[found].lifeline;
        next = found + 1;
    }
    // An empty field ends here, because "-" is the only way to write no lifeline.
    if (lifelines == NoLifeline)
        return std::nullopt;
    return lifelines;
}

QString Normalised(const QString &text)
{
    // Collapsing and trimming blanks before upper-casing makes " what  is x " and "WHAT IS X" give
    // the same digest.
    return UpperCp1251(text.simplified());
}

// Cuts the lines of a log: each (a view into `bytes`) with its number and whether a line break
// ended it.
template <typename Visit>
void ForEachLine(const QByteArray &bytes, Visit visit)
{
    // The range passed to visit runs from the line's start to the next line's start and includes
    // the break, which ClearLessonAnswers copies as is. A trailing '\n' produces no extra empty
    // line, and empty bytes visit nothing.
    int number = 0;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        const bool ended = end >= 0;
        const qsizetype stop = ended ? end : bytes.size();
        QByteArrayView line(bytes.constData() + start, stop - start);
        if (ended && line.endsWith('\r'))
            line.chop(1);
        visit(++number, line, ended, start, ended ? end + 1 : stop);
        start = ended ? end + 1 : bytes.size();
    }
}

// The texts already made of the same bytes. A log repeats its lesson, file, students and questions
// on line after line; each is decoded once and then shared, which spares a reader of a long log
// most of its allocations. Bounded, so that a log of all different lines costs no more than
// decoding each.
class TextCache
{
public:
    template <typename Make>
    std::optional<QString> text(QByteArrayView bytes, Make make)
    {
        // The lookup key wraps the view's bytes without copying them. The stored key is a real
        // copy, because the view points into a buffer the cache does not own.
        const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
        const auto found = m_texts.constFind(key);
        if (found != m_texts.constEnd())
            return *found;
        std::optional<QString> made = make(bytes);
        // Only successful decodes are stored; a failing field is decoded again each time it
        // appears. Past 65536 entries, texts are still made but no longer stored.
        if (made && m_texts.size() < MaxTexts)
            m_texts.insert(bytes.toByteArray(), *made);
        return made;
    }

private:
    static constexpr qsizetype MaxTexts = 1 << 16;
    QHash<QByteArray, QString> m_texts;
};

// Used only for key and digest fields after their checks, which admit ASCII digits and letters
// alone.
QString Latin1(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.data(), bytes.size());
}

std::optional<AnswerRecord> ParseLine(QByteArrayView line, QString *why, TextCache *cache);

} // namespace

QString AnswerLogPath(const QString &folder)
{
    return folder + AnswerLogFileName();
}

QString QuestionDigest(const QString &question, const QString &rightAnswer)
{
    // simplified() turns any newline into a blank, so the '\n' marks the question's end
    // unambiguously: "a b" with "c" hashes differently from "a" with "b c".
    const QByteArray text = ToCp1251(Normalised(question)) + '\n' + ToCp1251(Normalised(rightAnswer));
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}

QByteArray AnswerLine(const AnswerRecord &record)
{
    const QByteArray key = record.studentKey.toLatin1();
    const QByteArray digest = record.digest.toLatin1();
    // The round trip through Latin-1 refuses any key that toLatin1 would have altered, rather than
    // writing the altered form.
    if (!IsRegisterKey(key) || QString::fromLatin1(key) != record.studentKey)
        throw QnError(QStringLiteral("Неверный ключ ученика в записи ответа: \"%1\".").arg(record.studentKey));
    if (!IsDigest(digest) || QString::fromLatin1(digest) != record.digest)
        throw QnError(QStringLiteral("Неверный отпечаток вопроса в записи ответа: \"%1\".").arg(record.digest));
    if (record.lesson.isEmpty() || record.questionFile.isEmpty())
        throw QnError(QStringLiteral("В записи ответа нет кода занятия или имени файла вопросов."));
    if (record.level < 0 || record.level > MaxLevel)
        throw QnError(QStringLiteral("Неверный уровень в записи ответа: %1.").arg(record.level));
    if (record.seconds < 0 || record.seconds > MaxSeconds)
        throw QnError(QStringLiteral("Неверное время в записи ответа: %1 с.").arg(record.seconds));
    // The lesson is written as given, not upper-cased. Level and seconds are written in plain
    // decimal, the form SmallNumber reads back.
    QByteArray line = EscapeField(record.lesson);
    line += '|' + key + '|' + EscapeField(record.questionFile) + '|' + digest + '|'
        + QByteArray::number(record.level) + '|' + ChoiceLetters[int(record.choice)] + '|'
        + LifelineField(record.lifelines) + '|' + QByteArray::number(record.seconds);
    return line;
}

namespace {

std::optional<AnswerRecord> ParseLine(QByteArrayView line, QString *why, TextCache *cache)
{
    const auto fail = [why](const QString &reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The fields as views into the line, without copies.
    QByteArrayView fields[FieldCount];
    int count = 0;
    qsizetype start = 0;
    // Fields past the eighth are still counted, so the error can name the real count. For example,
    // "a|b" reports 2, and an empty line reports 1.
    for (;;) {
        const char *bar = start < line.size()
            ? static_cast<const char *>(memchr(line.data() + start, '|', size_t(line.size() - start)))
            : nullptr;
        const qsizetype stop = bar ? bar - line.data() : line.size();
        if (count < FieldCount)
            fields[count] = line.sliced(start, stop - start);
        ++count;
        if (!bar)
            break;
        start = stop + 1;
    }
    if (count != FieldCount)
        return fail(QStringLiteral("полей %1 вместо %2").arg(count).arg(FieldCount));
    AnswerRecord record;
    const auto lesson = cache->text(fields[0], UnescapeField);
    if (!lesson || lesson->isEmpty())
        return fail(QStringLiteral("неверный код занятия"));
    record.lesson = *lesson;
    if (!IsRegisterKey(fields[1]))
        return fail(QStringLiteral("неверный ключ ученика"));
    // Dereferencing is sound here: Latin1 never fails, and the key's form was checked first.
    record.studentKey = *cache->text(fields[1], Latin1);
    const auto file = cache->text(fields[2], UnescapeField);
    if (!file || file->isEmpty())
        return fail(QStringLiteral("неверное имя файла вопросов"));
    record.questionFile = *file;
    if (!IsDigest(fields[3]))
        return fail(QStringLiteral("неверный отпечаток вопроса"));
    record.digest = *cache->text(fields[3], Latin1);
    const auto level = SmallNumber(fields[4], MaxLevel);
    if (!level)
        return fail(QStringLiteral("неверный уровень"));
    record.level = *level;
    const QByteArrayView choice = fields[5];
    // The letter's offset gives the enum value; for example, 'C' is at offset 2, which is Third.
    const char *letter = choice.size() == 1
        ? static_cast<const char *>(memchr(ChoiceLetters, choice.at(0), sizeof ChoiceLetters))
        : nullptr;
    if (!letter)
        return fail(QStringLiteral("неверный ответ"));
    record.choice = AnswerChoice(letter - ChoiceLetters);
    const auto lifelines = ParseLifelines(fields[6]);
    if (!lifelines)
        return fail(QStringLiteral("неверные подсказки"));
    record.lifelines = *lifelines;
    const auto seconds = SmallNumber(fields[7], MaxSeconds);
    if (!seconds)
        return fail(QStringLiteral("неверное время"));
    record.seconds = *seconds;
    return record;
}

} // namespace

std::optional<AnswerRecord> ParseAnswerLine(const QByteArray &line, QString *why)
{
    // A fresh cache for each call, so nothing carries over between calls.
    TextCache cache;
    return ParseLine(line, why, &cache);
}

void AppendAnswer(const AnswerRecord &record, const QString &folder)
{
    AppendToFile(AnswerLogPath(folder), AnswerLine(record) + "\r\n");
}

void AppendAnswers(const QVector<AnswerRecord> &records, const QString &folder)
{
    // An empty list takes no lock and touches no file.
    if (records.isEmpty())
        return;
    QByteArray lines;
    // Every record is formatted before anything is written, so one bad record throws and leaves
    // the log as it was.
    for (const AnswerRecord &record : records)
        lines += AnswerLine(record) + "\r\n";
    AppendToFile(AnswerLogPath(folder), lines);
}

AnswerRecord MakeAnswerRecord(const QString &lesson, const QString &studentName,
                              const QString &questionFile, const QString &question,
                              const QString &rightAnswer, int level, AnswerChoice choice,
                              unsigned lifelines, int seconds)
{
    AnswerRecord record;
    record.lesson = UpperCp1251(lesson);
    record.studentKey = RegisterKey(studentName);
    // Only the file name is kept, and seconds are clamped (-3 becomes 0, 90000 becomes 86400). The
    // level is not clamped, so AnswerLine may still throw on it.
    record.questionFile = QFileInfo(questionFile).fileName();
    record.digest = QuestionDigest(question, rightAnswer);
    record.level = level;
    record.choice = choice;
    record.lifelines = lifelines;
    record.seconds = qBound(0, seconds, MaxSeconds);
    return record;
}

void RecordAnswer(const QString &lesson, const QString &studentName, const QString &questionFile,
                  const QString &question, const QString &rightAnswer, int level,
                  AnswerChoice choice, unsigned lifelines, int seconds, const QString &folder)
{
    AppendAnswer(MakeAnswerRecord(lesson, studentName, questionFile, question, rightAnswer, level,
                                  choice, lifelines, seconds),
                 folder);
}

QString AnswerLog::skippedMessage(const QString &path) const
{
    if (skipped.isEmpty())
        return QString();
    QStringList lines;
    for (const SkippedLine &s : skipped)
        lines << QStringLiteral("строка %1: %2").arg(s.number).arg(s.reason);
    return QStringLiteral("В журнале ответов %1 не прочитано строк: %2 (%3).")
        .arg(DisplayPath(path))
        .arg(skipped.size())
        .arg(lines.join(QStringLiteral("; ")));
}

AnswerLog ReadAnswerLogBytes(const QByteArray &bytes, const QString &lesson)
{
    AnswerLog log;
    const QString wanted = UpperCp1251(lesson);
    // Lines of other lessons are told by their first field's bytes, without being read whole; a
    // line that does not look like an answer at all is read, to be named.
    const QByteArray wantedField = EscapeField(wanted) + '|';
    TextCache cache;
    // The number of line breaks is an upper bound on the number of answers.
    log.answers.reserve(bytes.count('\n'));
    // Whether a first field is the wanted lesson's, remembered for the next line with the same.
    QByteArrayView lastFirst;
    bool lastIsWanted = false;
    ForEachLine(bytes, [&](int number, QByteArrayView line, bool ended, qsizetype, qsizetype) {
        // Only the last line can lack a break. It is listed as skipped and marks the log torn,
        // whatever its lesson.
        if (!ended) {
            log.tornTail = true;
            log.skipped.append({number, QStringLiteral("оборвана (запись прервалась)")});
            return;
        }
        if (line.isEmpty())
            return;
        // Lines with any other number of bars skip the shortcut and go to ParseLine, so they are
        // listed as unreadable.
        if (!wanted.isEmpty() && line.count('|') == FieldCount - 1) {
            const QByteArrayView first = line.first(line.indexOf('|') + 1);
            if (first != lastFirst) {
                lastFirst = first;
                lastIsWanted = UpperCp1251Bytes(first.toByteArray()).startsWith(wantedField);
            }
            if (!lastIsWanted)
                return;
        }
        QString why;
        const auto record = ParseLine(line, &why, &cache);
        if (!record) {
            log.skipped.append({number, why});
            return;
        }
        // Lines that passed the shortcut are still compared after decoding. With no lesson, every
        // readable line is kept.
        if (wanted.isEmpty() || UpperCp1251(record->lesson) == wanted)
            log.answers.append(*record);
    });
    return log;
}

AnswerLog ReadAnswerLog(const QString &lesson, const QString &folder)
{
    QFile file(AnswerLogPath(folder));
    // A missing log is an empty log, not an error.
    if (!file.exists())
        return AnswerLog();
    if (!file.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Cannot open file %1").arg(DisplayPath(file.fileName())));
    return ReadAnswerLogBytes(file.readAll(), lesson);
}

int ClearLessonAnswers(const QString &lesson, const QString &folder,
                       const std::function<void()> &keepCopy)
{
    // A folder whose seats never logged answers has no log, and nothing to clear.
    if (!QFile::exists(AnswerLogPath(folder)))
        return 0;
    // ParseLine refuses an empty lesson, so an empty `lesson` never matches and nothing is
    // removed.
    const QString wanted = UpperCp1251(lesson);
    int removed = 0;
    RewriteFile(AnswerLogPath(folder), [&](const QByteArray &bytes, bool) -> std::optional<QByteArray> {
        QByteArray kept;
        kept.reserve(bytes.size());
        TextCache cache;
        ForEachLine(bytes, [&](int, QByteArrayView line, bool ended, qsizetype begin, qsizetype end) {
            // A torn last line is never parsed, so it is always kept.
            const auto record = ended ? ParseLine(line, nullptr, &cache) : std::nullopt;
            if (record && UpperCp1251(record->lesson) == wanted)
                ++removed;
            else
                kept += bytes.mid(begin, end - begin);
        });
        // Returning nothing leaves the file unrewritten and skips keepCopy when no line matched.
        if (removed == 0)
            return std::nullopt;
        if (keepCopy)
            keepCopy();
        return kept;
    });
    return removed;
}
