#pragma once
// The record splitter of the question base: one record line (question file or text import)
// into the six text fields of a record.

#include <QString>

// Splits the next field off `workLine`: the text before the first "|" (and `workLine` becomes the
// text after it); with no "|" left, the first character alone, and `workLine` stays as it is.
// A field that is not empty gets its first character upper-cased (CP1251, Cyrillic included).
QString SplitOffField(QString &workLine);
