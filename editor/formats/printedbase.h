#pragma once
// The printed base for review: the whole question base as one HTML text that QTextDocument lays
// out, with a header (base name, date, questions per level and in all) and the questions grouped
// by level in ascending order, each with its right answer marked, its wrong answers and the
// explanation file it names. Every text from the base is escaped, so "<b>" in a question prints
// as typed.

#include "questionfile.h"

#include <QDate>
#include <QString>
#include <QVector>

// `rightMark` goes before the right answer, which is also set in bold: "✓" where the printing
// font has that sign, else a plain mark such as "+". Rows may come in any order; within a level
// they keep theirs.
QString PrintedBaseHtml(const QVector<QuestionRow> &rows, const QString &baseName,
                        const QDate &date, const QString &rightMark);
