#pragma once
// The question file "*.faq": the editor's writer and reader and the game's reader.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct QuestionRow
{
    int level = 0;
    QString QQ; // question
    QString A1; // correct answer
    QString A2; // wrong answers
    QString A3;
    QString A4;
    QString A5; // explanation document, empty when none

    bool operator==(const QuestionRow &o) const
    {
        return level == o.level && QQ == o.QQ && A1 == o.A1 && A2 == o.A2 && A3 == o.A3
            && A4 == o.A4 && A5 == o.A5;
    }
};

// Splits CP1251 bytes into lines at CR LF, lone CR and lone LF; a NUL ends the readable text;
// a last line without a break is still a line (an empty tail after a final break is not).
QStringList SplitFileLines(const QByteArray &bytes);

// Writer. Rows must come in ascending order of level, levels -9..99 (else QnError). Fields are
// written without trailing blanks. Throws QnError naming the question when a record would not
// read back with the same six fields on both readers (apart from the editor's capital first
// letters): a "|" or a character outside CP1251 in a field, a byte that scrambles to CR, LF or
// NUL, a scrambled line that would begin with "[" or a blank or control character, or end with
// "]" or one, and a record whose fields are all empty. Throws "Unable to write to %s" when the
// file cannot be written. The file is replaced atomically under a lock file, so on any failure
// the old file stays as it was.
void WriteQuestionFile(const QString &path, const QVector<QuestionRow> &rows);
QByteArray QuestionFileBytes(const QVector<QuestionRow> &rows); // what the writer writes

// Editor reader on lines. Appends the rows it reads to `rows`; a bad section line throws
// "'%s' is not a valid integer value" after the rows before it were appended.
void ReadQuestionRows(const QStringList &lines, QVector<QuestionRow> &rows);
// Editor reader on a file: "Cannot open file %s" when it cannot be read, else as above.
void ReadQuestionFile(const QString &path, QVector<QuestionRow> &rows);

// The game's reader: the bytes of a question file and where the records of each level 0..15 lie,
// found in one pass; a record is decoded and unscrambled only when it is asked for. Lines end at
// CR LF, lone CR and lone LF, and a NUL ends the readable text, as SplitFileLines has it. The
// records of level L are the lines after the first line "[L]" up to the next line that begins
// with "[" and ends with "]"; lines in between that begin with "[" or end with "]" are no records.
class GameQuestionFile
{
public:
    explicit GameQuestionFile(const QByteArray &bytes = QByteArray());

    // Records of `level`; 0 for a level outside 0..15.
    int recordCount(int level) const;
    // Record `index` (0 <= index < recordCount(level)) unscrambled, its fields still joined by "|".
    QString record(int level, int index) const;

private:
    struct Line
    {
        int begin;
        int length;
    };
    QByteArray bytes_;
    QVector<Line> records_[16];
};

// The game's read of a question file ("Cannot open file %s" when it cannot be read).
GameQuestionFile ReadGameQuestions(const QString &path);
// Game field splitting: returns the text up to the next "|" and cuts `rest` after it; with no
// "|" left returns the whole of `rest` and leaves it as it is.
QString NextField(QString &rest);
