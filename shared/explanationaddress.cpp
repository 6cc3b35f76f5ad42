#include "explanationaddress.h"

#include "filetools.h"

namespace {

// A URI scheme: a letter, then letters, digits, "+", "-" or ".".
int SchemeLength(const QString &text)
{
    const auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    if (text.isEmpty() || !isLetter(text.at(0)))
        return 0;
    int i = 1;
    while (i < text.size()
           && (isLetter(text.at(i)) || (text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'))
               || text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')
               || text.at(i) == QLatin1Char('.')))
        ++i;
    return i;
}

} // namespace

QUrl ExplanationAddress(const QString &programFolder, const QString &explanation)
{
    const int scheme = SchemeLength(explanation);
    if (scheme > 0 && scheme < explanation.size() && explanation.at(scheme) == QLatin1Char(':')) {
        if (scheme == 1) // a drive letter
            return QUrl::fromLocalFile(explanation);
        return QUrl(explanation);
    }
    if (explanation.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(explanation);
    return QUrl::fromLocalFile(WithSeparator(programFolder) + explanation);
}
