#pragma once
// The steps between a bank in another program's format and the working table: what of a bank
// read goes into the table and what the teacher is told about it, and the bytes the base is given
// out as. QuestionBase runs them; the formats themselves live in editor/formats.

#include "bankformat.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The most lines of details an import lists one by one.
constexpr int BankImportMaxDetails = 1000;

// What an import of a bank will add and what it has to say.
struct BankImportPlan
{
    QVector<QuestionRow> rows; // to append, in the bank's order
    QMap<int, int> perLevel;   // rows by level
    // One line per skipped, changed or cut item and per note on the file, in the order of the
    // file: "строка 12: пропущен - ..." ("лист, строка 5: ..." for the rows of a sheet). Past
    // BankImportMaxDetails lines, one last line tells how many more there were.
    QStringList details;
    int skipped = 0;
    int changed = 0;
    int cut = 0;            // items with a text longer than its field of the table
    int withoutLevel = 0;   // items the bank gave no level; they take usedLevel
    int usedLevel = 1;
    bool levelChosen = false; // usedLevel is the level chosen in the selector
};

// `chosenLevel` is the level marked in the level selector; one outside 1..15 (none marked, or
// the draft level 0) gives level 1. Items whose level does not fit the table's two positions are
// skipped and listed.
BankImportPlan PlanBankImport(const BankRead &read, BankFormat format, int chosenLevel);

// The text of the summary box: how many questions came in, per level, which level those
// without one took, and how many items were skipped, changed or cut.
QString BankImportSummary(const BankImportPlan &plan, const QString &fileName);

// The formats a base is given out in, by the extension of the file chosen: .xlsx, .csv, and
// .gift or .txt for GIFT; Unknown for any other.
BankFormat BankExportFormat(const QString &fileName);
// The base's rows (in level order) as a file of `format`; `baseName` names the sheet and the
// GIFT categories. Throws QnError when the writer refuses.
QByteArray BankExportBytes(BankFormat format, const QVector<QuestionRow> &rows,
                           const QString &baseName);
// The name of a base for the sheet and the categories: the question file's name without its
// folder and without ".faq" ("noname" for a new base).
QString BankBaseName(const QString &questionFileName);
