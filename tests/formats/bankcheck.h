#pragma once
// Compact descriptions of what a bank reader gave, so that a table of cases can state the
// expected items and findings as short texts.

#include "bankformat.h"

#include <QStringList>

// One text per item: "<level or ->:<line> QQ|A1|A2|A3|A4|A5"; the level is "-" when the bank
// gave none.
QStringList DescribeItems(const BankRead &read);

// Checks the findings against patterns "<kind><line>" or "<kind><line>:<fragment>", kind S
// (skipped), C (changed) or N (note), the fragment a piece of the finding's text. Order counts.
// Returns an empty text when they match, else what differs.
QString MismatchOfFindings(const BankRead &read, const QStringList &patterns);

// Both checks at once: the items described as DescribeItems does, then the findings. Returns an
// empty text when both match, else what differs.
QString MismatchOfRead(const BankRead &read, const QStringList &items, const QStringList &findings);

// Empty when `reader` refuses `bytes` with a message that holds `fragment`, else what it did.
QString MismatchOfRefusal(BankRead (*reader)(const QByteArray &), const QByteArray &bytes,
                          const QString &fragment);

// A bank's rows as one QuestionRow each: "level|QQ|A1|A2|A3|A4|A5".
QVector<QuestionRow> RowsFromTexts(const QStringList &texts);
