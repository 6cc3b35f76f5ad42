// Moodle's Aiken text: a question, its options "A) ..." or "A. ...", then "ANSWER: X". The
// question file wants four answers with the right one first, so exactly four options are taken:
// the answered one becomes the right answer, the others the wrong ones in their order.

#include "bankformat.h"
#include "qnerror.h"

namespace {

// "A) text" or "A. text": the option's letter index (0 for A), or -1 when the line is no option.
int OptionLetter(QStringView line, QStringView *text)
{
    if (line.size() < 2 || line.at(0) < QLatin1Char('A') || line.at(0) > QLatin1Char('Z'))
        return -1;
    if (line.at(1) != QLatin1Char(')') && line.at(1) != QLatin1Char('.'))
        return -1;
    if (line.size() > 2 && !line.at(2).isSpace())
        return -1; // "A.S. Pushkin" begins a sentence, not an option
    *text = line.mid(2).trimmed();
    return line.at(0).unicode() - 'A';
}

bool IsAnswerLine(QStringView line)
{
    return line.startsWith(QLatin1String("ANSWER:"), Qt::CaseInsensitive);
}

class AikenReader
{
public:
    // `text` with its line breaks made LF, as BankText gives it.
    BankRead read(const QString &text)
    {
        ForEachBankLine(text, [this](QStringView line, int number) { take(line.trimmed(), number); });
        if (m_questionLine > 0)
            skip(QStringLiteral("нет строки «ANSWER:» после вариантов"));
        return m_read;
    }

private:
    void take(QStringView line, int number)
    {
        if (line.isEmpty())
            return;
        if (IsAnswerLine(line)) {
            finish(line.mid(7).trimmed(), number);
            return;
        }
        QStringView optionText;
        const int letter = OptionLetter(line, &optionText);
        if (letter >= 0 && letter == m_options.size() && m_questionLine > 0) {
            m_options.append(optionText.toString());
            return;
        }
        if (m_questionLine == 0)
            m_questionLine = number;
        // A line that is no option continues the question, or the last option after options.
        QString &into = m_options.isEmpty() ? m_question : m_options.last();
        if (!into.isEmpty())
            into += QLatin1Char(' ');
        into += line;
        if (into.size() > BankMaxCellChars)
            throw QnError(QStringLiteral("Вопрос в строке %1 файла длиннее %2 знаков")
                              .arg(m_questionLine).arg(BankMaxCellChars));
    }

    void finish(QStringView answer, int number)
    {
        // Every "ANSWER:" line ends a question, taken or not: passed-over ones count too, or a
        // file of stray lines would make millions of findings.
        if (++m_questions > BankMaxRows)
            throw QnError(QStringLiteral("В файле больше %1 вопросов (вместе с пропущенными)")
                              .arg(BankMaxRows));
        if (m_questionLine == 0) {
            m_read.findings.append({BankFinding::Skipped, number,
                                    QStringLiteral("строка «ANSWER:» без вопроса")});
            return;
        }
        const int right = answer.size() == 1 ? answer.at(0).toUpper().unicode() - 'A' : -1;
        if (m_options.size() != 4)
            return skip(QStringLiteral("вариантов ответа %1; берутся вопросы с четырьмя")
                            .arg(m_options.size()));
        for (int i = 0; i < m_options.size(); ++i)
            if (m_options.at(i).isEmpty())
                return skip(QStringLiteral("вариант %1 пуст").arg(QChar(QLatin1Char('A').unicode() + i)));
        if (right < 0 || right >= m_options.size())
            return skip(QStringLiteral("ответ «%1» не из вариантов A–D").arg(answer.toString()));
        BankItem item;
        item.line = m_questionLine;
        item.row.QQ = m_question;
        item.row.A1 = m_options.at(right);
        QString *wrongs[] = {&item.row.A2, &item.row.A3, &item.row.A4};
        int w = 0;
        for (int i = 0; i < m_options.size(); ++i)
            if (i != right)
                *wrongs[w++] = m_options.at(i);
        FitBankItem(item, m_read.findings);
        m_read.items.append(item);
        clear();
    }

    void skip(const QString &why)
    {
        m_read.findings.append({BankFinding::Skipped, m_questionLine, why});
        clear();
    }

    void clear()
    {
        m_question.clear();
        m_options.clear();
        m_questionLine = 0;
    }

    BankRead m_read;
    QString m_question;
    QStringList m_options;
    int m_questionLine = 0; // 0: no question begun
    int m_questions = 0;    // "ANSWER:" lines so far
};

} // namespace

BankRead ReadAikenBank(const QByteArray &bytes)
{
    return AikenReader().read(BankText(bytes));
}
