#pragma once
// What the fuzz targets of the bank readers check alike.

#include "bankformat.h"

// Every item the readers give is a question the table can take: a question and four answers,
// texts in CP1251 without line breaks, tabs or "|", the line within the file.
void ExpectTakeable(const BankRead &read);
// The rows of the items, in their order.
QVector<QuestionRow> RowsOf(const BankRead &read);
// Runs a reader and gives what it read, or nothing when it refused the bytes with a QnError.
bool ReadOrRefuse(BankRead (*reader)(const QByteArray &), const QByteArray &bytes, BankRead *read);
