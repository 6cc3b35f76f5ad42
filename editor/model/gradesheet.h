#pragma once
// The grade sheet of one lesson without widgets: the results of the register "vorbal.rez" with
// the titles of the registry "vorbal.ini", turned into the formatted lines the page shows and
// prints, the CSV text of the table, and the counts that the page charts.

#include "classstore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <array>
#include <optional>

// The four grades, best first, by the first letter of the grade word.
enum class Grade { Excellent, Good, Satisfactory, Failed };
// "Отлично" О, "Хорошо" Х, "Удовлетворительно" У, "Неудовлетворительно" Н (capital letters);
// nullopt for any other first letter and for an empty grade.
std::optional<Grade> GradeOf(const QString &grade);

enum class SheetAlign { Left, Centre };
// Base is the view's own text colour; the rest are fixed: Black 0,0,0, Red 255,0,0 ("Отлично"),
// Blue 0,0,255 ("Хорошо"), Green 0,128,0 ("Удовлетворительно").
enum class SheetColour { Base, Black, Red, Blue, Green };

struct SheetFormat
{
    SheetAlign align = SheetAlign::Left;
    bool bold = false;
    int pointSize = 0; // 0: the view's base size (15 pixels)
    SheetColour colour = SheetColour::Base;

    bool operator==(const SheetFormat &o) const
    {
        return align == o.align && bold == o.bold && pointSize == o.pointSize && colour == o.colour;
    }
};

struct SheetLine
{
    QString text;
    SheetFormat format;
};

// One lesson's results and titles as read at one moment.
struct GradeSheet
{
    QString code;
    Lesson titles; // questionFile unused
    QVector<ResultRecord> records;
    QDate date;
};

inline QString NoResultsMessage() { return QStringLiteral("По этому занятию данных нет!"); }

// Throws the store's error when it cannot be read (the folder: "Cannot open file %s" without a
// register) and NoResultsMessage() when the lesson has no results.
void CheckLessonHasResults(const QString &code, ClassStore &store);

// Reads the lesson's results and titles from the store, refusing as CheckLessonHasResults.
// `code` is used as given (the page upper-cases the prompt's answer).
GradeSheet ReadGradeSheet(const QString &code, const QDate &date, ClassStore &store);

// A table row: ": " name (28, left) " : " count (7, centred) " : " grade (20, left) " : ";
// longer texts are not cut and push the rest of the row to the right.
QString SheetRow(const QString &name, const QString &count, const QString &grade);

// The sheet's lines in order: the first line empty, then every line with its leading blank.
QVector<SheetLine> SheetLines(const GradeSheet &sheet);

// The table as CSV for spreadsheets: UTF-8 with a byte-order mark, ";" between fields, CR LF
// after every line; a header line "№;Фамилия И.О.;Вопросы;Оценка", then number (from 1), name,
// count and grade per record in file order. A field with ";", a quotation mark, a line break or
// blanks at its ends is enclosed in quotation marks, its own marks doubled. A field that begins
// with "=", "+", "-", "@", a tab or a carriage return gets an apostrophe in front, so that a
// spreadsheet shows it as text instead of running it as a formula.
QByteArray SheetCsv(const GradeSheet &sheet);

struct SheetCounts
{
    std::array<int, 16> levels{}; // records by answered count 0..15; other counts are not counted
    std::array<int, 4> grades{};  // records by Grade; other grades are not counted
};
SheetCounts CountSheet(const GradeSheet &sheet);

// Where the copy of the register went before a lesson's results were cleared.
struct RegisterCopy
{
    bool inTrash = false; // true: the user's home trash; false: a dated file beside the register
    QString path;         // the copy's full path
    // The copy of the answer log taken when the lesson's answers went with its results, by the
    // same rules (empty when the lesson had no answers in the log).
    QString answerLogCopy;
};

// The dated file beside the register that keeps a copy when there is no usable trash:
// "vorbal.rez.2026-12-16-1412.bak" for 14:12 on 16 December 2026, a number after the minute
// ("vorbal.rez.2026-12-16-1412-2.bak") when that name is taken; numbers go up to 100.
QString RegisterBackupName(const QDateTime &when, int number = 1);

// Clears the lesson's results (ClassStore::clearLesson). A store that keeps cleared results
// itself (a server) keeps the copy; otherwise never without a copy of the whole register first:
// the copy goes to the user's home trash under the name "vorbal.rez" (restored from there, it goes back to the
// register's place), or, when there is no usable trash, into a dated file beside the register
// (RegisterBackupName, never replacing an earlier one). Then the lesson's section is erased. The
// copy is taken under the register's lock right before the erase, so a result that a seat writes
// at that moment is either in the copy or written after the erase. Returns where the copy went;
// a lesson without results erases nothing and copies nothing (the path is empty then). When no copy can be made, throws QnError naming the register and
// erases nothing; a failing erase throws "Unable to write to %s".
// The lesson's answers go with its results: the store that keeps cleared results itself clears
// them inside clearLesson; beside a register file, the answer log of the register's folder is
// cleared after the results (ClearLessonAnswerLog). When that fails, the results stay cleared
// and the QnError says so, where their copy is, and why the answers were kept.
RegisterCopy ClearLessonResults(const QString &code, ClassStore &store,
                                const QDateTime &now = QDateTime::currentDateTime());

// The same for the lesson's lines of the answer log "vorbal.ans" (ClearLessonAnswers): a copy of
// the whole log to the trash under the name "vorbal.ans", or "vorbal.ans.<date>.bak" beside it,
// taken under the log's lock; then the lesson's lines go. A folder without a log, or a log without
// the lesson's lines, copies and changes nothing (the path is empty then). When no copy can be
// made, throws QnError naming the log and removes nothing.
RegisterCopy ClearLessonAnswerLog(const QString &code, const QString &folder = DataFolder(),
                                  const QDateTime &now = QDateTime::currentDateTime());
