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
    QVector<BankPage> pages;   // beside rows: the explanation page each brings, mostly empty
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

// Writes the explanation pages an import brings into the folder where the base's documents lie:
// "<stem>-<n>.html" with its pictures in "<stem>-<n>_files/" beside it, n counting up from 1 past
// every name taken by a page or a folder already there, so that nothing is overwritten. The stem
// is the bank file's name made safe (BankSafeName), "moodle" when nothing of it is left.
class BankPageWriter
{
public:
    BankPageWriter(const QString &folder, const QString &bankFileName);
    // Writes the page and its pictures and gives its name relative to the folder, for A5.
    // Throws QnError naming the file that could not be written (what this page wrote is
    // removed again).
    QString write(const BankPage &page);
    // Removes every page written so far with its folder (an import that adds nothing after all).
    void removeAll();

private:
    void remove(const QString &name);

    QString m_folder;
    QString m_stem;
    int m_next = 1;
    QStringList m_written;
};

// The pictures of a record's explanation document, for a bank that carries them: the document
// itself when it is a picture, the pictures a web page shows from files under its own folder
// when it is one (each once, in the page's order); none for anything else, for an address and for
// a document that is not there. `documentFolder` resolves names as the game does.
QVector<BankFile> ExplanationPictures(const QString &documentFolder, const QString &explanation);

// The formats a base is given out in, by the extension of the file chosen: .xlsx, .csv,
// .gift or .txt for GIFT, .xml for Moodle XML; Unknown for any other.
BankFormat BankExportFormat(const QString &fileName);
// The base's rows (in level order) as a file of `format`; `baseName` names the sheet and the
// categories. Moodle XML takes the pictures of each row's explanation from `documentFolder`.
// Throws QnError when the writer refuses.
QByteArray BankExportBytes(BankFormat format, const QVector<QuestionRow> &rows,
                           const QString &baseName, const QString &documentFolder = QString());
// The name of a base for the sheet and the categories: the question file's name without its
// folder and without ".faq" ("noname" for a new base).
QString BankBaseName(const QString &questionFileName);
