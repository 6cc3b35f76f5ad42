#include "bankformat.h"

#include "cp1251.h"
#include "qnerror.h"

#include <QStringDecoder>

#include <vector>

QString DecodeBankText(const QByteArray &bytes)
{
    static const QByteArray Bom("\xEF\xBB\xBF");
    const bool bom = bytes.startsWith(Bom);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bom ? bytes.mid(Bom.size()) : bytes);
    // Plain ASCII reads the same either way; CP1251 letters are almost never valid UTF-8.
    if (bom || !utf8.hasError())
        return decoded;
    return FromCp1251(bytes);
}

// The characters a field of the question file takes as they are: those of CP1251 but line
// breaks, tabs and "|". Looked up in a table made once, as most of a bank's text goes through.
static const std::vector<bool> &FieldCharacters()
{
    static const std::vector<bool> fitting = [] {
        std::vector<bool> set(0x10000, false);
        QByteArray bytes;
        for (int b = 1; b <= 0xFF; ++b)
            bytes += char(b);
        for (const QChar ch : FromCp1251(bytes))
            if (IsCp1251(QString(ch)))
                set[ch.unicode()] = true;
        set[0] = true;
        for (const char ch : {'\r', '\n', '\t', '|'})
            set[uchar(ch)] = false;
        return set;
    }();
    return fitting;
}

QString FitBankField(const QString &text, bool *changed)
{
    const std::vector<bool> &fits = FieldCharacters();
    const char16_t *const chars = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype size = text.size();
    qsizetype first = 0;
    while (first < size && fits[chars[first]])
        ++first;
    if (changed)
        *changed = first < size;
    if (first == size)
        return text;
    QString fitted = text.left(first);
    fitted.reserve(size);
    for (qsizetype i = first; i < size; ++i) {
        const QChar c(chars[i]);
        if (fits[c.unicode()]) {
            fitted += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            // CR LF is one break, and so one blank.
            if (c == QLatin1Char('\r') && i + 1 < size && chars[i + 1] == u'\n')
                ++i;
            fitted += QLatin1Char(' ');
        } else if (c == QLatin1Char('|')) {
            fitted += QLatin1Char('/');
        } else {
            // A character outside CP1251; a pair of surrogates is one character.
            if (c.isHighSurrogate() && i + 1 < size && QChar(chars[i + 1]).isLowSurrogate())
                ++i;
            fitted += QLatin1Char('?');
        }
    }
    return fitted;
}

void FitBankItem(BankItem &item, QVector<BankFinding> &findings)
{
    bool changed = false;
    QuestionRow &r = item.row;
    for (QString *field : {&r.QQ, &r.A1, &r.A2, &r.A3, &r.A4, &r.A5}) {
        bool c = false;
        *field = FitBankField(*field, &c);
        changed = changed || c;
    }
    if (changed)
        findings.append({BankFinding::Changed, item.line,
                         QStringLiteral("переводы строк, табуляции, «|» или знаки вне кодировки "
                                        "Windows-1251 заменены")});
}

void CheckBankFileSize(const QByteArray &bytes)
{
    if (bytes.size() > BankMaxUnpackedBytes)
        throw QnError(QStringLiteral("Файл больше %1 МБ: такой банк вопросов не читается")
                          .arg(BankMaxUnpackedBytes / (1024 * 1024)));
}

QString BankText(const QByteArray &bytes)
{
    CheckBankFileSize(bytes);
    QString text = DecodeBankText(bytes);
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}
