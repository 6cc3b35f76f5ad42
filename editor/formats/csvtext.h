#pragma once
// CSV as spreadsheets expect it, for every CSV the editor gives out (the grade sheet, a question
// bank): ";" between fields, CRLF after each line, a field quoted when it holds ";", a quote, a
// line break or blanks at its ends, quotes inside doubled.
//
// Formula-safe: a spreadsheet takes a cell that begins with "=", "+", "-", "@", a tab or a CR for
// a formula, so such a field is written with a leading apostrophe, which makes it plain text. A
// field that itself begins with an apostrophe before one of those (or before a second apostrophe)
// gets one too, so that CsvUnguard gives back exactly what was written.

#include <QString>
#include <QStringList>

QString CsvField(const QString &text);
QString CsvLine(const QStringList &fields);
// The text of a field as CsvField got it: the guarding apostrophe taken off.
QString CsvUnguard(const QString &field);
