#pragma once
// The results register "vorbal.rez": per lesson code one scrambled record name|count|grade per
// examinee, under the examinee's key `RegisterKey`.

#include "programfolder.h"

#include <QString>
#include <QVector>

#include <functional>

inline QString ResultsFileName() { return QStringLiteral("vorbal.rez"); }
QString ResultsPath(const QString &folder = DataFolder());

// The register key of a name: unique for every distinct upper-cased name, made only of
// characters an INI key carries safely; the same name in other letter case gives the same key.
// It is the upper-cased name's CP1251 bytes in hexadecimal ("C0C1C2" for АБВ), "0" for the empty
// name; characters outside CP1251 count as '?', as they are stored.
QString RegisterKey(const QString &name);

// Writes name (upper-cased)|count|grade, scrambled, replacing an earlier record of the name.
// The lesson code is upper-cased here too. A scrambled record that the INI reader would give back
// altered is stored in a form that it gives back whole: between double quotes when blanks,
// control characters or a pair of quotes stand at its ends; as "~" + the record with CR, LF, NUL,
// blanks, '%', quotes and DEL written as "%XX" when it holds a byte no INI line can carry.
// ReadResult and ReadLessonResults undo both forms and apply no length limit.
void WriteResult(const QString &lesson, const QString &name, int count, const QString &grade,
                 const QString &folder = DataFolder());
// The stored (scrambled) value, or the empty text.
QString ReadResult(const QString &lesson, const QString &name,
                   const QString &folder = DataFolder());
// Lines of the section "[LESSON]" (exact, case-sensitive); "Cannot open file %s" when missing.
int CountLessonLines(const QString &lesson, const QString &folder = DataFolder());

struct ResultRecord
{
    QString name;
    QString count;
    QString grade;
};
// The lesson's records in file order, unscrambled and split; reads the register once and lists
// every key. The last two "|" of a record end the name, so a name holding "|" comes back whole;
// a record with one "|" gives name and grade, one without any gives only the grade.
QVector<ResultRecord> ReadLessonResults(const QString &lesson,
                                        const QString &folder = DataFolder());
// Erases the lesson's section; `beforeErase` runs under the register's lock first (IniEraseSection).
void EraseLesson(const QString &lesson, const QString &folder = DataFolder(),
                 const std::function<void()> &beforeErase = {});
