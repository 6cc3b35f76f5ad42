/*
 * Builds the printed base as a QTextDocument from the HTML of PrintedBaseHtml, set in one fixed
 * sans font, and prints that document. The font is made first because the right-answer mark
 * depends on whether that font has the check sign.
 */
#include "baseprint.h"

#include "printedbase.h"

#include <QFont>
#include <QFontMetrics>
#include <QPrinter>
#include <QTextDocument>

QFont PrintedBaseFont()
{
    // Point sizes, not pixels: the printer then sets the text in the same size on paper
    // whatever its resolution.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(10);
    return font;
}

QString RightAnswerMark(const QFont &font)
{
    const QChar check(0x2713);
    return QFontMetrics(font).inFont(check) ? QString(check) : QStringLiteral("+");
}

std::unique_ptr<QTextDocument> PrintedBaseDocument(const QVector<QuestionRow> &rows,
                                                   const QString &baseName, const QDate &date)
{
    auto document = std::make_unique<QTextDocument>();
    const QFont font = PrintedBaseFont();
    document->setDefaultFont(font);
    document->setHtml(PrintedBaseHtml(rows, baseName, date, RightAnswerMark(font)));
    return document;
}

void PrintBase(QPrinter *printer, const QVector<QuestionRow> &rows, const QString &baseName,
               const QDate &date)
{
    // The document is a temporary that lives only until print returns.
    PrintedBaseDocument(rows, baseName, date)->print(printer);
}
