// Moodle's GIFT text: questions separated by blank lines, answers in braces ("=" right, "~"
// wrong), "//" comment lines, "$CATEGORY:" lines and backslash escapes. Only multiple-choice
// questions with one right and three wrong answers fit the question file; every other kind is
// named with its line and passed over.

#include "bankformat.h"
#include "qnerror.h"

#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>

namespace {

// ---- Escapes ----

// The characters GIFT gives a meaning to; a backslash before one makes it plain text.
bool IsSpecial(QChar c)
{
    switch (c.unicode()) {
    case '~': case '=': case '#': case '{': case '}': case ':': case '\\': return true;
    default: return false;
    }
}

// Escaped only where they would mean something: "%" opening an answer (a weight) and ">" after
// "-" (a matching pair). Read back either way.
bool IsPlaceSpecial(QChar c)
{
    return c == QLatin1Char('%') || c == QLatin1Char('>');
}

// Whether the character at `pos` is escaped: an odd run of backslashes stands before it.
bool IsEscaped(QStringView text, qsizetype pos)
{
    qsizetype slashes = 0;
    while (pos - slashes > 0 && text.at(pos - slashes - 1) == QLatin1Char('\\'))
        ++slashes;
    return slashes % 2 == 1;
}

// Index of the first `what` (a character or a text) at or after `from` that no backslash
// escapes, or -1.
template <typename Needle>
int FindPlain(QStringView text, Needle what, int from = 0)
{
    for (qsizetype pos = text.indexOf(what, from); pos >= 0; pos = text.indexOf(what, pos + 1))
        if (!IsEscaped(text, pos))
            return int(pos);
    return -1;
}

QString Escape(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool weightSign = i == 0 && c == QLatin1Char('%');
        const bool arrowHead = i > 0 && c == QLatin1Char('>') && text.at(i - 1) == QLatin1Char('-');
        if (IsSpecial(c) || weightSign || arrowHead) {
            escaped += QLatin1Char('\\');
            escaped += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            escaped += QStringLiteral("\\n");
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// ---- One question ----

enum class TextFormat { Plain, Html };

// A blank of GIFT's layout: dropped at the ends of lines.
bool IsLayoutBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\v') || c == QLatin1Char('\f');
}

// A piece of GIFT text as it reads: its lines trimmed and joined with one blank (a line break in
// GIFT is the writer's layout, not part of the question), escapes undone, HTML made text. One
// pass, as every text of a bank goes through here.
QString TextOf(QStringView raw, TextFormat format)
{
    QString text(raw.size(), Qt::Uninitialized);
    QChar *const begin = text.data();
    QChar *out = begin;
    QChar *kept = begin; // the end of the text without the blanks that close its last line
    bool join = false;   // a line break stands between the text so far and what follows
    const QChar *const end = raw.data() + raw.size();
    for (const QChar *p = raw.data(); p < end; ++p) {
        QChar c = *p;
        if (c == QLatin1Char('\n')) {
            out = kept;
            join = out > begin;
            continue;
        }
        if (IsLayoutBlank(c)) {
            if (out > begin && !join)
                *out++ = c; // a blank inside a line; the blanks that begin one are dropped
            continue;
        }
        if (join) {
            *out++ = QLatin1Char(' ');
            join = false;
        }
        if (c == QLatin1Char('\\') && p + 1 < end) {
            const QChar next = p[1];
            if (IsSpecial(next) || IsPlaceSpecial(next)) {
                c = next;
                ++p;
            } else if (next == QLatin1Char('n')) {
                c = QLatin1Char('\n');
                ++p;
            }
        }
        *out++ = c;
        kept = out;
    }
    text.truncate(kept - begin);
    // No blank begins or ends a text: not an escaped line break, nor a no-break space (which
    // HTML's "&nbsp;" gives and which the file's own layout already drops next to a title, a
    // "~" or a "}"), so that a text reads back the same once written out.
    if (format == TextFormat::Html)
        return BankHtmlText(text).trimmed();
    return text.trimmed();
}

struct Answer
{
    bool right = false;
    QStringView text;   // raw, before escapes are undone
    QString weight;     // the "%50%" weight, empty when none
    bool hasFeedback = false;
};

// Why a question is passed over, or an empty text when it is taken.
struct Verdict
{
    QString skipped;
    bool changed = false;
};

QStringView FeedbackCut(QStringView answer, bool *hasFeedback)
{
    const int hash = FindPlain(answer, QLatin1Char('#'));
    if (hash < 0)
        return answer;
    *hasFeedback = !answer.mid(hash + 1).trimmed().isEmpty();
    return answer.left(hash);
}

// What stands between the braces, read in one pass.
struct AnswerBlock
{
    QVarLengthArray<Answer, 6> answers; // split at "=" and "~"
    QStringView lead;                   // what stands before the first of them
    QStringView general;                // the general feedback after "####"
    bool pairs = false;                 // a "->" of a matching question
};

AnswerBlock SplitAnswers(QStringView block)
{
    AnswerBlock split;
    int start = -1;
    auto close = [&](int end) {
        if (start < 0) {
            split.lead = block.left(end);
            return;
        }
        Answer a;
        a.right = block.at(start) == QLatin1Char('=');
        QStringView body = block.mid(start + 1, end - start - 1).trimmed();
        if (body.startsWith(QLatin1Char('%'))) {
            const int second = body.indexOf(QLatin1Char('%'), 1);
            if (second > 0) {
                a.weight = body.mid(1, second - 1).toString();
                body = body.mid(second + 1);
            }
        }
        // Blanks next to a weight or a feedback go as those next to "~" and "}" do ("~%0% b
        // #no" is "b"), so that a text reads back the same once written out.
        a.text = FeedbackCut(body, &a.hasFeedback).trimmed();
        split.answers.append(a);
    };
    int end = block.size();
    for (int i = 0; i < block.size(); ++i) {
        const QChar c = block.at(i);
        if (c == QLatin1Char('\\')) {
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('~')) {
            close(i);
            start = i;
        } else if (c == QLatin1Char('-') && block.mid(i + 1).startsWith(QLatin1Char('>'))) {
            split.pairs = true;
        } else if (c == QLatin1Char('#') && block.mid(i).startsWith(QLatin1String("####"))) {
            split.general = block.mid(i + 4);
            end = i;
            break;
        }
    }
    close(end);
    return split;
}

// The kind of question an answer block makes when it is not a plain multiple choice, or empty.
QString OtherKind(QStringView block)
{
    const QStringView t = block.trimmed();
    if (t.isEmpty())
        return QStringLiteral("эссе (пустые фигурные скобки)");
    if (t.startsWith(QLatin1Char('#')))
        return QStringLiteral("числовой вопрос");
    // "{T}", "{FALSE#feedback}": a word of letters, then nothing or the feedback.
    qsizetype letters = 0;
    while (letters < t.size() && letters < 6 && t.at(letters).isLetter())
        ++letters;
    const QStringView after = t.mid(letters).trimmed();
    if (after.isEmpty() || after.startsWith(QLatin1Char('#'))) {
        for (const char *word : {"T", "F", "TRUE", "FALSE"})
            if (t.left(letters).compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return QStringLiteral("вопрос «верно или неверно»");
    }
    return QString();
}

// A weight a wrong answer may carry without changing what it is: none, zero or a penalty.
bool IsWrongAnswerWeight(const QString &weight)
{
    bool ok = false;
    const double w = QLocale::c().toDouble(weight.trimmed(), &ok);
    return ok && w <= 0;
}

Verdict CheckAnswers(const AnswerBlock &block)
{
    Verdict v;
    if (block.pairs)
        return {QStringLiteral("вопрос на соответствие")};
    if (!block.lead.trimmed().isEmpty())
        return {QStringLiteral("текст «%1» перед ответами не начинается с «=» или «~»")
                    .arg(block.lead.trimmed().left(40))};
    int right = 0;
    int wrong = 0;
    for (const Answer &a : block.answers) {
        if (a.right) {
            ++right;
            if (!a.weight.isEmpty() && a.weight.trimmed() != QLatin1String("100"))
                return {QStringLiteral("ответы с весами (%1%)").arg(a.weight)};
        } else {
            ++wrong;
            if (!a.weight.isEmpty() && !IsWrongAnswerWeight(a.weight))
                return {QStringLiteral("ответы с весами (%1%)").arg(a.weight)};
        }
        v.changed = v.changed || !a.weight.isEmpty() || a.hasFeedback;
    }
    if (wrong == 0)
        return {QStringLiteral("вопрос с кратким ответом (нет неверных ответов «~»)")};
    if (right != 1 || wrong != 3)
        return {QStringLiteral("правильных ответов %1, неверных %2; берутся вопросы с одним "
                               "правильным и тремя неверными").arg(right).arg(wrong)};
    return v;
}

// A question block: title, format marker, text, answers in braces, general feedback after "####".
struct GiftQuestion
{
    QuestionRow row;
    QString skipped;
    bool changed = false;
};

GiftQuestion ParseQuestion(QStringView block)
{
    GiftQuestion q;
    QStringView rest = block.trimmed();
    if (rest.startsWith(QLatin1String("::"))) {
        const int end = FindPlain(rest, QLatin1String("::"), 2);
        if (end < 0)
            return {{}, QStringLiteral("название «::» не закрыто"), false};
        rest = rest.mid(end + 2).trimmed();
    }
    TextFormat format = TextFormat::Plain;
    for (const char *marker : {"[html]", "[moodle]", "[plain]", "[markdown]"}) {
        if (rest.startsWith(QLatin1String(marker))) {
            format = qstrcmp(marker, "[html]") == 0 ? TextFormat::Html : TextFormat::Plain;
            rest = rest.mid(int(qstrlen(marker)));
            break;
        }
    }
    const int open = FindPlain(rest, QLatin1Char('{'));
    if (open < 0)
        return {{}, QStringLiteral("текст без ответов в фигурных скобках"), false};
    const int close = FindPlain(rest, QLatin1Char('}'), open + 1);
    if (close < 0)
        return {{}, QStringLiteral("фигурная скобка не закрыта"), false};
    if (!rest.mid(close + 1).trimmed().isEmpty())
        return {{}, QStringLiteral("вопрос с пропущенным словом (текст после ответов)"), false};
    QStringView answerBlock = rest.mid(open + 1, close - open - 1);
    if (const QString kind = OtherKind(answerBlock); !kind.isEmpty())
        return {{}, kind, false};
    const AnswerBlock answers = SplitAnswers(answerBlock);
    const Verdict verdict = CheckAnswers(answers);
    if (!verdict.skipped.isEmpty())
        return {{}, verdict.skipped, false};
    q.row.QQ = TextOf(rest.left(open), format);
    if (q.row.QQ.isEmpty())
        return {{}, QStringLiteral("нет текста вопроса"), false};
    QString *wrongs[] = {&q.row.A2, &q.row.A3, &q.row.A4};
    int w = 0;
    for (const Answer &a : answers.answers) {
        QString &answer = a.right ? q.row.A1 : *wrongs[w++];
        answer = TextOf(a.text, format);
        if (answer.isEmpty())
            return {{}, QStringLiteral("пустой ответ"), false};
    }
    q.row.A5 = TextOf(answers.general, format);
    q.changed = verdict.changed;
    return q;
}

// ---- The file ----

class GiftReader
{
public:
    // `text` with its line breaks made LF, as BankText gives it.
    BankRead read(const QString &text)
    {
        ForEachBankLine(text, [this](QStringView line, int number) {
            const QStringView t = line.trimmed();
            if (t.startsWith(QLatin1String("//"))) {
                m_blockWhole = m_blockWhole && m_blockLines.isEmpty();
            } else if (t.isEmpty()) {
                finishBlock();
            } else if (t.startsWith(QLatin1String("$CATEGORY:"))) {
                finishBlock();
                setCategory(t.mid(10).trimmed().toString(), number);
            } else {
                if (m_blockLines.isEmpty())
                    m_blockLine = number;
                m_blockLines.append(line);
                if (line.data() + line.size() - m_blockLines.front().data() > BankMaxCellChars)
                    throw QnError(QStringLiteral("Вопрос в строке %1 файла длиннее %2 знаков")
                                      .arg(m_blockLine).arg(BankMaxCellChars));
            }
        });
        finishBlock();
        return m_read;
    }

private:
    void setCategory(const QString &path, int line)
    {
        m_level = BankCategoryLevel(path);
        m_category = path;
        m_categoryLine = line;
        m_categoryNoted = false;
    }

    // The block's text: a view of the file, or its lines put together when comment lines stood
    // between them.
    QStringView blockText()
    {
        const QStringView first = m_blockLines.front();
        const QStringView last = m_blockLines.back();
        if (m_blockWhole)
            return QStringView(first.data(), last.data() + last.size() - first.data());
        m_joined.clear();
        for (const QStringView line : m_blockLines) {
            if (!m_joined.isEmpty())
                m_joined += QLatin1Char('\n');
            m_joined += line;
        }
        return m_joined;
    }

    void finishBlock()
    {
        if (m_blockLines.isEmpty()) {
            m_blockWhole = true;
            return;
        }
        // Passed-over blocks count too, or a file of them would make millions of findings.
        if (++m_blocks > BankMaxRows)
            throw QnError(QStringLiteral("В файле больше %1 вопросов (вместе с пропущенными)")
                              .arg(BankMaxRows));
        const GiftQuestion q = ParseQuestion(blockText());
        const int line = m_blockLine;
        m_blockLines.clear();
        m_blockWhole = true;
        if (!q.skipped.isEmpty()) {
            m_read.findings.append({BankFinding::Skipped, line, q.skipped});
            return;
        }
        if (m_level < 0 && !m_category.isEmpty() && !m_categoryNoted) {
            m_read.findings.append({BankFinding::Note, m_categoryLine,
                                    QStringLiteral("категория «%1» не задаёт уровень (нужно "
                                                   "число от 1 до 15 в конце)").arg(m_category)});
            m_categoryNoted = true;
        }
        BankItem item;
        item.row = q.row;
        item.hasLevel = m_level >= 0;
        item.row.level = item.hasLevel ? m_level : 0;
        item.line = line;
        if (q.changed)
            m_read.findings.append({BankFinding::Changed, line,
                                    QStringLiteral("отзывы или веса ответов отброшены")});
        FitBankItem(item, m_read.findings);
        m_read.items.append(item);
    }

    BankRead m_read;
    QVarLengthArray<QStringView, 16> m_blockLines; // the question's lines, comments left out
    bool m_blockWhole = true; // no comment line between them
    QString m_joined;
    int m_blockLine = 0;
    int m_blocks = 0; // question blocks so far, taken or not
    int m_level = -1;
    QString m_category;
    int m_categoryLine = 0;
    bool m_categoryNoted = false;
};

} // namespace

BankRead ReadGiftBank(const QByteArray &bytes)
{
    return GiftReader().read(BankText(bytes));
}

QByteArray WriteGiftBank(const QVector<QuestionRow> &rows, const QString &baseName)
{
    QVector<QuestionRow> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    // A category path parts at "/": the base's own name keeps its slashes doubled.
    QString base = baseName.simplified();
    base.replace(QLatin1Char('/'), QStringLiteral("//"));
    QString text;
    int level = 0;
    int number = 0;
    for (int i = 0; i < sorted.size(); ++i) {
        const QuestionRow &r = sorted.at(i);
        if (i == 0 || r.level != level) {
            level = r.level;
            number = 0;
            text += QStringLiteral("$CATEGORY: %1/%2\n\n").arg(base, QString::number(level));
        }
        // A text that begins with "[" would be taken for a format marker.
        const QString marker = r.QQ.trimmed().startsWith(QLatin1Char('[')) ? QStringLiteral("[plain]") : QString();
        text += QStringLiteral("::Уровень %1, вопрос %2::%3%4 {\n").arg(level).arg(++number).arg(marker, Escape(r.QQ));
        text += QStringLiteral("\t=%1\n").arg(Escape(r.A1));
        for (const QString *wrong : {&r.A2, &r.A3, &r.A4})
            text += QStringLiteral("\t~%1\n").arg(Escape(*wrong));
        if (!r.A5.isEmpty())
            text += QStringLiteral("\t####%1\n").arg(Escape(r.A5));
        text += QStringLiteral("}\n\n");
    }
    return text.toUtf8();
}
