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

// The length of the scheme or drive letter before ":", 0 when the text begins with none.
int PrefixBeforeColon(const QString &text)
{
    const int scheme = SchemeLength(text);
    return scheme > 0 && scheme < text.size() && text.at(scheme) == QLatin1Char(':') ? scheme : 0;
}

} // namespace

bool NamesStoredDocument(const QString &explanation)
{
    return PrefixBeforeColon(explanation) == 0 && !explanation.startsWith(QLatin1Char('/'));
}

QUrl ExplanationAddress(const QString &programFolder, const QString &explanation)
{
    const int scheme = PrefixBeforeColon(explanation);
    if (scheme > 0) {
        // A one-letter scheme is treated as a drive letter, never as a URI.
        if (scheme == 1) // a drive letter
            return QUrl::fromLocalFile(explanation);
        return QUrl(explanation);
    }
    if (explanation.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(explanation);
    // WithSeparator adds "/" only when it is missing. An empty programFolder leaves the
    // explanation as a relative path.
    return QUrl::fromLocalFile(WithSeparator(programFolder) + explanation);
}
