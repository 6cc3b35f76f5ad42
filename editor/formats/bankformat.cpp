#include "bankformat.h"

#include "cp1251.h"
#include "qnerror.h"

#include <QStringDecoder>

#include <bitset>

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

// A character a field of the question file takes as it is. The letters of the Russian alphabet
// (Ё and ё aside) are most of a bank's text and are taken without a look into the code page.
static bool FitsField(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u != '\r' && u != '\n' && u != '\t' && u != '|';
    if (u >= 0x0410 && u <= 0x044F)
        return true;
    // The characters of the code page's upper half, looked up once.
    static const std::bitset<0x10000> upperHalf = [] {
        std::bitset<0x10000> set;
        QByteArray bytes;
        for (int b = 0x80; b <= 0xFF; ++b)
            bytes += char(b);
        for (const QChar ch : FromCp1251(bytes))
            if (IsCp1251(QString(ch)))
                set.set(ch.unicode());
        return set;
    }();
    return upperHalf.test(u);
}

QString FitBankField(const QString &text, bool *changed)
{
    int first = 0;
    while (first < text.size() && FitsField(text.at(first)))
        ++first;
    if (changed)
        *changed = first < text.size();
    if (first == text.size())
        return text;
    QString fitted = text.left(first);
    fitted.reserve(text.size());
    for (int i = first; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (FitsField(c)) {
            fitted += c;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            // CR LF is one break, and so one blank.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            fitted += QLatin1Char(' ');
        } else if (c == QLatin1Char('|')) {
            fitted += QLatin1Char('/');
        } else {
            // A character outside CP1251; a pair of surrogates is one character.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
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

QStringList BankTextLines(const QByteArray &bytes)
{
    return BankText(bytes).split(QLatin1Char('\n'));
}
