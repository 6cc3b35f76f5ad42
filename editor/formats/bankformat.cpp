#include "bankformat.h"

#include "cp1251.h"
#include "qnerror.h"

#include <QStringDecoder>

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

QString FitBankField(const QString &text, bool *changed)
{
    QString fitted;
    fitted.reserve(text.size());
    bool replaced = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            // CR LF is one break, and so one blank.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            fitted += QLatin1Char(' ');
            replaced = true;
        } else if (c == QLatin1Char('|')) {
            fitted += QLatin1Char('/');
            replaced = true;
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            fitted += QLatin1Char('?');
            ++i;
            replaced = true;
        } else if (!IsCp1251(QString(c))) {
            fitted += QLatin1Char('?');
            replaced = true;
        } else {
            fitted += c;
        }
    }
    if (changed)
        *changed = replaced;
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

QStringList BankTextLines(const QByteArray &bytes)
{
    CheckBankFileSize(bytes);
    QString text = DecodeBankText(bytes);
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text.split(QLatin1Char('\n'));
}
