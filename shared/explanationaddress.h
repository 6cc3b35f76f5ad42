#pragma once
// Where a question's explanation document is: the game opens it there, the editor checks it.

#include <QString>
#include <QUrl>

// The address of a record's explanation: an explanation that begins with a URI scheme and ":"
// ("https:", "file:", ...) is used unchanged, as is a path that begins with a drive letter and
// ":" or with "/"; anything else names a file in the program folder. `programFolder` ends with a
// separator (one is added when it does not).
QUrl ExplanationAddress(const QString &programFolder, const QString &explanation);

// Whether the explanation names a document kept with the question bases, by a name relative to
// where they lie: neither an address with a scheme nor a drive letter nor an absolute path.
bool NamesStoredDocument(const QString &explanation);
