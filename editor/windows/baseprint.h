#pragma once
// The printed base for review, laid out for a printer or a preview: the questions grouped by
// level with their answers (PrintedBaseHtml) in a document whose page numbers QTextDocument::print
// draws at the foot of every page, since the document is given no page size of its own.

#include "questionfile.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

class QFont;
class QPrinter;
class QTextDocument;

// The font the printed base is set in.
QFont PrintedBaseFont();
// "✓" when `font` has that sign, else "+": a mark no printer can drop.
QString RightAnswerMark(const QFont &font);
// The document of the printed base in PrintedBaseFont.
std::unique_ptr<QTextDocument> PrintedBaseDocument(const QVector<QuestionRow> &rows,
                                                   const QString &baseName, const QDate &date);
// Prints the base on `printer`, page numbers included.
void PrintBase(QPrinter *printer, const QVector<QuestionRow> &rows, const QString &baseName,
               const QDate &date);
