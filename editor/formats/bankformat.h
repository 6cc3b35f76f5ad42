#pragma once
// Question banks in other programs' formats: spreadsheets (.xlsx, .ods, .csv), Moodle's GIFT and
// Aiken texts and its XML export. Every format is one reader (bytes in, items and findings out) and, where the bank
// can be given out in it, one writer (rows in, bytes out). No widgets and no table: QuestionBase
// puts the items into the working table and the windows show the findings.
//
// Texts in the items are Unicode as the file had them; the question file and the working table
// carry CP1251 only, so a reader replaces what cannot go there (line breaks inside a cell or a
// question become one blank, "|" becomes "/", a character outside CP1251 becomes "?") and says so
// in a finding. Cutting to the table's field widths is the table's business, not the reader's.

#include "questionfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A file an explanation page shows, by its name in the page's folder.
struct BankFile
{
    QString name;
    QByteArray bytes;

    bool operator==(const BankFile &o) const { return name == o.name && bytes == o.bytes; }
};

// An explanation page a question brings from its bank: the question's own text (never its
// feedback, which would give the answer away) and the pictures its text shows. Empty when the
// question shows no pictures.
struct BankPage
{
    QString title;             // the question's name in the bank
    QString text;              // the question as the page shows it, Unicode
    QVector<BankFile> pictures; // in the order the text shows them, names unique and safe

    bool isEmpty() const { return pictures.isEmpty(); }
};

// One question taken from a bank.
struct BankItem
{
    QuestionRow row;
    BankPage page;         // the explanation page to make for it; row.A5 is empty then
    bool hasLevel = false; // false: the bank gave no level; the import sets the chosen one
    int line = 0;          // line of a text, or row of a sheet, where the question begins (1-based)
};

// Something the teacher must be told about one item or about the file as a whole.
struct BankFinding
{
    enum Kind {
        Skipped, // the item was not taken (another kind of question, a row without answers...)
        Changed, // the item was taken with some of its text replaced or dropped (feedback, "|")
        Note     // about the file as a whole (a header row recognised, a category without level)
    };
    Kind kind = Note;
    int line = 0;  // as BankItem::line; 0 for the file as a whole
    QString text;  // what happened, in Russian, without the line number
};

struct BankRead
{
    QVector<BankItem> items;
    QVector<BankFinding> findings;
};

// The formats. Detect() looks at a file's name and first bytes.
enum class BankFormat { Unknown, BarText, Csv, Xlsx, Ods, Gift, Aiken, MoodleXml };

// Limits for outside input: a part or a file that unpacks to more, a sheet with more rows or a
// cell or a question longer than these is refused with a QnError naming the limit.
constexpr qint64 BankMaxUnpackedBytes = 200LL * 1024 * 1024;
constexpr int BankMaxRows = 100000;
constexpr int BankMaxCellChars = 64 * 1024;

// ---- Shared by the readers (bankformat.cpp) ----

// The text of a bank file: UTF-8 (with or without a byte-order mark) when the bytes are valid
// UTF-8, else CP1251.
QString DecodeBankText(const QByteArray &bytes);
// `text` made fit for one field of a question file: line breaks and tabs become one blank, "|"
// becomes "/", a character outside CP1251 becomes "?". `changed` (may be null) tells whether
// anything was replaced.
QString FitBankField(const QString &text, bool *changed = nullptr);
// Every text of the item made fit as above; when anything was replaced, a Changed finding at the
// item's line goes into `findings`.
void FitBankItem(BankItem &item, QVector<BankFinding> &findings);
// Throws QnError when a bank file is larger than the limit for outside input.
void CheckBankFileSize(const QByteArray &bytes);
// The text of a bank file (size checked, decoded as DecodeBankText does) with every line break
// (CR LF, a lone CR, a lone LF) made one LF.
QString BankText(const QByteArray &bytes);
// Calls `take(line, number)` for every line of `text` (its breaks made LF, as BankText gives
// them), without the break, numbered from 1. The lines are views into `text`, so a file of
// millions of empty lines costs no more memory than its own text.
template <typename Take>
void ForEachBankLine(const QString &text, Take take)
{
    int number = 0;
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), from);
        if (end < 0)
            end = text.size();
        take(QStringView(text.constData() + from, end - from), ++number);
        from = end + 1;
    }
}

// The text an HTML fragment shows: tags taken out (a tag that breaks a line leaves a blank),
// runs of HTML's blanks (space, tab, line breaks, form feed; a no-break space is no such blank)
// made one, entities decoded after that.
QString BankHtmlText(const QString &html);
// Space, tab, line breaks and form feed: the blanks HTML runs together.
bool IsBankHtmlBlank(QChar c);
// `text` with every run of those blanks made one space, and none at the ends.
QString BankCollapsedBlanks(const QString &text);
// The "src" of every <img> tag of an HTML fragment, entities decoded, in order.
QStringList BankHtmlPictures(const QString &html);
// A name fit for a file that a page or a question file names: letters and digits of Windows-1251,
// "-" and "_" kept, every run of anything else made one "_", none of "_" or "-" at the start nor
// "_" at the end. Empty when nothing is left.
QString BankSafeName(const QString &name);
// Whether a file name ends as a picture a page can show (.png, .jpg, .jpeg, .gif, .bmp, .webp,
// .svg; letter case aside).
bool IsBankPictureName(const QString &name);
// The level a category path ("$course$/top/База/7") gives by its last part, or -1 when it gives
// none; a doubled slash is part of a name. Levels 0..15 are the ones the editor offers, so a
// base written out with level 0 reads back the same.
int BankCategoryLevel(const QString &path);
// The page as a UTF-8 HTML document: its title, its text as a paragraph, then each picture as an
// image in `folder` (a folder beside the page, named by the caller).
QByteArray BankPageHtml(const BankPage &page, const QString &folder);

// ---- Spreadsheets: one row of the first sheet, as its cells' shown texts ----
struct SheetRow
{
    int number = 0;    // the sheet's own row number (1-based), also for rows after empty ones
    QStringList cells; // column A first; an empty cell between filled ones is an empty text
};
// Rows of a sheet to items: columns level, question, right answer, three wrong answers,
// explanation file (may be missing). The first filled row is a header, noted and skipped, when
// its level cell holds words; empty rows are passed over. A level is a number cell's text or a
// typed one (" 3 ", "3.0", "3,0"); a row without a whole-number level in -9..99 (what the table
// holds), or without a question and four answers, is skipped with a finding that names why;
// filled cells past column G are noted. Texts are made fit (FitBankField) but not trimmed.
// (sheetbank.cpp)
BankRead ItemsFromSheetRows(const QVector<SheetRow> &rows);
// The captions of the header row the writers put over those columns (read back as a header).
QStringList BankSheetCaptions();

// ---- The formats ----
// CSV: UTF-8 with or without a byte-order mark, or CP1251; separator ";", "," or tab, the one
// that reads most of the first 20 records as 6 or 7 filled columns (";" on a tie); quoted fields
// with doubled quotes and line breaks inside. A row is a record, as a spreadsheet numbers it (a
// record over two lines is one row). The writer's formula guard is taken off again (CsvUnguard).
// Throws QnError on a quote left open (naming its line) and on the limits. (csvbank.cpp)
QVector<SheetRow> ReadCsvRows(const QByteArray &bytes);
BankRead ReadCsvBank(const QByteArray &bytes);
// UTF-8 with a byte-order mark, ";" between fields, CRLF after each row, a header row, quoted as
// spreadsheets expect and formula-safe as the grade sheet's CSV.
QByteArray WriteCsvBank(const QVector<QuestionRow> &rows);

// Moodle GIFT. A "$CATEGORY:" whose last part is a number 0..15 gives the level of the questions
// under it (0 too, so that a base given out with questions of level 0 reads back the same); other
// questions have no level. Per-answer feedback and weights of wrong answers (0 or a penalty) are
// dropped with a Changed finding; the general feedback ("####") is the explanation file. Every
// other kind of question is skipped with its line. Throws QnError on the limits. (giftbank.cpp)
BankRead ReadGiftBank(const QByteArray &bytes);
// One "$CATEGORY: <baseName>/<level>" per level, levels ascending, the rows' order kept within
// one; each question titled "Уровень L, вопрос N", the explanation file as general feedback,
// every special character escaped ("%" opening a text and ">" after "-" too), UTF-8 without a
// byte-order mark. A question text that begins with "[" gets the "[plain]" marker.
QByteArray WriteGiftBank(const QVector<QuestionRow> &rows, const QString &baseName);

// Moodle Aiken: no levels. Options "A)" or "A." with letters in order; exactly four are taken,
// the answered one as the right answer, the others in their order. A line that is no option
// continues the question (or, after the options, the last option). Throws QnError on the limits.
// (aikenbank.cpp)
BankRead ReadAikenBank(const QByteArray &bytes);

// Moodle XML: a <quiz> of <question> elements as Moodle exports them. A DOCTYPE is refused (no
// entities of any kind are taken from outside the file), as is a root other than <quiz> or XML
// that is not well formed (naming its line). A "category" question sets the level of the questions
// after it as GIFT's "$CATEGORY:" does. A "multichoice" with <single> true, one answer of fraction
// 100 and the others 0 or less is taken: the first three wrong answers, the others named in a
// Changed finding; fewer than three wrong answers, a partial fraction, several right answers and
// every other type are skipped with their <name> and type. Texts in "html" or
// "moodle_auto_format" are made plain as BankHtmlText does, "plain_text" and "markdown" have
// their blanks run together. Pictures the question text shows through "@@PLUGINFILE@@/..." are
// taken from the <file> elements beside it into the item's page; a reference without its file or
// base64 that does not decode is named and left out. Feedback never goes anywhere and is noted;
// pictures in answers are noted and left out. A question text or answer longer than
// BankMaxCellChars is skipped. Throws QnError on the limits of the file and of BankMaxRows.
// (moodlebank.cpp)
BankRead ReadMoodleBank(const QByteArray &bytes);
// UTF-8 Moodle XML: one "category" question "$course$/<baseName>/<level>" per level, levels
// ascending, the rows' order kept within one; each row a "multichoice" titled "Уровень L, вопрос N"
// with <single> and <shuffleanswers> true, the right answer at fraction 100 and the wrong ones at
// 0, the texts HTML-escaped in "html" format (blanks HTML would run together kept as "&#32;").
// `pictures`, when not empty, holds beside each row the pictures of its explanation document: they
// become <file> elements of its question text, shown below the question. A row's explanation itself
// has no place in Moodle and is not written.
QByteArray WriteMoodleBank(const QVector<QuestionRow> &rows, const QString &baseName,
                           const QVector<QVector<BankFile>> &pictures = {});

// Zipped spreadsheets: the first sheet. Throw QnError on a damaged zip, an XML part that is not
// well formed, or a limit passed. (xlsxbank.cpp, odsbank.cpp)
QVector<SheetRow> ReadXlsxRows(const QByteArray &bytes);
QVector<SheetRow> ReadOdsRows(const QByteArray &bytes);
BankRead ReadXlsxBank(const QByteArray &bytes);
BankRead ReadOdsBank(const QByteArray &bytes);
// A header row, the level as a number, the texts as strings, column widths that fit, the header
// frozen. Throws QnError when it cannot be made.
QByteArray WriteXlsxBank(const QVector<QuestionRow> &rows, const QString &baseName);
// Any table as a one-sheet workbook in the same style: the header in bold and frozen, a cell that
// holds an int or a double written as a number, every other one as text (an empty text leaves the
// cell empty). `sheetName` is fitted to what a sheet's name may be. Throws as WriteXlsxBank.
QByteArray WriteXlsxTable(const QString &sheetName, const QStringList &header,
                          const QVector<QVariantList> &rows);

// ---- Choosing the format (bankdetect.cpp) ----
// By the file's extension and its first bytes: a zip that is not a spreadsheet of the kind its
// extension says, or a text where a zip is expected, is Unknown. A ".txt" is GIFT or Aiken when
// its text plainly is one, else the bar-separated text of the editor's own import.
BankFormat DetectBankFormat(const QString &fileName, const QByteArray &bytes);
// Reads a bank of a detected format other than BarText (QnError for Unknown).
BankRead ReadBank(BankFormat format, const QByteArray &bytes);
