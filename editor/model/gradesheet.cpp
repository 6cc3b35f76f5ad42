#include "gradesheet.h"

#include "answerlog.h"
#include "atomicfile.h"
#include "csvtext.h"
#include "filetools.h"
#include "qnerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString Ruler()
{
    return QString(65, QLatin1Char('_'));
}

SheetColour ColourOf(Grade grade)
{
    switch (grade) {
    case Grade::Excellent: return SheetColour::Red;
    case Grade::Good: return SheetColour::Blue;
    case Grade::Satisfactory: return SheetColour::Green;
    case Grade::Failed: return SheetColour::Black;
    }
    return SheetColour::Black;
}

// Adds lines that start from the format of the line above, as a rich-text view does.
class SheetWriter
{
public:
    SheetFormat format;
    QVector<SheetLine> lines;

    void add(const QString &text) { lines.append({QLatin1Char(' ') + text, format}); }
    void addIfValue(const QString &label, const QString &value)
    {
        if (!value.isEmpty())
            add(label + value);
    }
};

} // namespace

std::optional<Grade> GradeOf(const QString &grade)
{
    if (grade.isEmpty())
        return std::nullopt;
    switch (grade.front().unicode()) {
    case u'О': return Grade::Excellent;
    case u'Х': return Grade::Good;
    case u'У': return Grade::Satisfactory;
    case u'Н': return Grade::Failed;
    default: return std::nullopt;
    }
}

void CheckLessonHasResults(const QString &code, ClassStore &store)
{
    if (store.lessonResults(code).isEmpty())
        throw QnError(NoResultsMessage());
}

GradeSheet ReadGradeSheet(const QString &code, const QDate &date, ClassStore &store)
{
    GradeSheet sheet;
    sheet.records = store.lessonResults(code);
    if (sheet.records.isEmpty())
        throw QnError(NoResultsMessage());
    sheet.code = code;
    sheet.titles = store.lessonTitles(code);
    sheet.date = date;
    return sheet;
}

QString SheetRow(const QString &name, const QString &count, const QString &grade)
{
    return QStringLiteral(": ") + PadRight(name, 28) + QStringLiteral(" : ") + PadCenter(count, 7)
        + QStringLiteral(" : ") + PadRight(grade, 20) + QStringLiteral(" : ");
}

QVector<SheetLine> SheetLines(const GradeSheet &sheet)
{
    SheetWriter w;
    w.format = {SheetAlign::Centre, true, 0, SheetColour::Base};
    w.add(Ruler());
    w.format.pointSize = 15;
    w.add(QStringLiteral("ВЕДОМОСТЬ"));
    w.format.bold = false;
    w.add(QStringLiteral("оценки знаний"));
    w.add(QStringLiteral("(проведенная в игровой форме)"));
    w.format.align = SheetAlign::Left;
    w.add(QString());
    w.format.pointSize = 11;
    const Lesson &t = sheet.titles;
    w.addIfValue(QStringLiteral("   Факультет: "), t.faculty);
    w.addIfValue(QStringLiteral("        Курс: "), t.course);
    w.addIfValue(QStringLiteral("      Группа: "), t.group);
    w.addIfValue(QStringLiteral("  Дисциплина: "), t.discipline);
    w.addIfValue(QStringLiteral("        Тема: "), t.topic);
    w.add(QString());
    w.add(Ruler());
    w.add(SheetRow(QStringLiteral("Фамилия И.О."), QStringLiteral("Вопросы"),
                   QStringLiteral("Оценка")));
    w.add(Ruler());
    w.format.colour = SheetColour::Black;
    for (const ResultRecord &r : sheet.records) {
        if (const auto grade = GradeOf(r.grade))
            w.format.colour = ColourOf(*grade);
        w.add(SheetRow(r.name, r.count, r.grade));
    }
    w.format.colour = SheetColour::Black;
    w.add(Ruler());
    w.format.pointSize = 7;
    w.add(QString());
    w.format.pointSize = 11;
    w.add(QStringLiteral("Преподаватель: ________________(________________)"));
    w.add(sheet.date.toString(QStringLiteral("dd.MM.yyyy")));
    // The sheet opens with a line that holds nothing at all, in the format of the first line.
    w.lines.prepend({QString(), w.lines.front().format});
    return w.lines;
}

QByteArray SheetCsv(const GradeSheet &sheet)
{
    QString text = CsvLine({QStringLiteral("№"), QStringLiteral("Фамилия И.О."),
                            QStringLiteral("Вопросы"), QStringLiteral("Оценка")});
    int number = 0;
    for (const ResultRecord &r : sheet.records)
        text += CsvLine({QString::number(++number), r.name, r.count, r.grade});
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

SheetCounts CountSheet(const GradeSheet &sheet)
{
    SheetCounts counts;
    for (const ResultRecord &r : sheet.records) {
        bool ok = false;
        const int level = r.count.toInt(&ok);
        if (ok && level >= 0 && level <= 15 && r.count == QString::number(level))
            ++counts.levels[level];
        if (const auto grade = GradeOf(r.grade))
            ++counts.grades[int(*grade)];
    }
    return counts;
}

namespace {

QString DatedBackupName(const QString &fileName, const QDateTime &when, int number)
{
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    const QString numbered = number > 1 ? stamp + QLatin1Char('-') + QString::number(number) : stamp;
    return fileName + QLatin1Char('.') + numbered + QStringLiteral(".bak");
}

// A copy of the whole file before a lesson's part of it is cleared: to the trash, else a dated file
// beside it. `ofWhat` names the file in the message ("файла результатов"), `what` what stays
// ("Результаты").
RegisterCopy KeepCopyBeforeClear(const QString &path, const QDateTime &now, const QString &ofWhat,
                                 const QString &what)
{
    RegisterCopy copy;
    copy.path = TrashCopy(path);
    copy.inTrash = !copy.path.isEmpty();
    // No usable trash: a dated copy beside the file. QFile::copy never replaces a file, so an
    // earlier copy of the same minute keeps its name and this one takes the next number.
    const QFileInfo file(path);
    for (int n = 1; copy.path.isEmpty() && n <= 100; ++n) {
        const QString backup = file.dir().filePath(DatedBackupName(file.fileName(), now, n));
        if (QFile::copy(path, backup))
            copy.path = backup;
        else if (!QFile::exists(backup))
            break;
    }
    if (copy.path.isEmpty())
        throw QnError(QStringLiteral("Не удалось сохранить копию %1 %2:\r"
                                     "ни в корзину, ни рядом с ним.\r"
                                     "%3 занятия не удалены.")
                          .arg(ofWhat, DisplayPath(path), what));
    return copy;
}

} // namespace

QString RegisterBackupName(const QDateTime &when, int number)
{
    return DatedBackupName(ResultsFileName(), when, number);
}

RegisterCopy ClearLessonResults(const QString &code, ClassStore &store, const QDateTime &now)
{
    const QString registerPath = store.registerFile();
    RegisterCopy copy;
    if (registerPath.isEmpty()) {
        copy.path = store.clearLesson(code);
        return copy;
    }
    // The copy is taken under the register's lock, right before the erase, so that a result a
    // seat writes meanwhile is in the copy or waits until the erase is done.
    store.clearLesson(code, [&] {
        copy = KeepCopyBeforeClear(registerPath, now, QStringLiteral("файла результатов"),
                                   QStringLiteral("Результаты"));
        return copy.path;
    });
    // The answers after the results: a failure here leaves answers without grades, which the
    // statistics name, never grades lost.
    const QString folder = QFileInfo(registerPath).absolutePath() + QLatin1Char('/');
    try {
        copy.answerLogCopy = ClearLessonAnswerLog(code, folder, now).path;
    } catch (const QnError &e) {
        const QString where = copy.path.isEmpty()
            ? QString()
            : QStringLiteral(" Копия файла результатов до очистки: %1.").arg(DisplayPath(copy.path));
        throw QnError(QStringLiteral("Результаты занятия удалены.%1\r").arg(where) + e.message());
    }
    return copy;
}

RegisterCopy ClearLessonAnswerLog(const QString &code, const QString &folder, const QDateTime &now)
{
    RegisterCopy copy;
    ClearLessonAnswers(code, folder, [&] {
        copy = KeepCopyBeforeClear(AnswerLogPath(folder), now,
                                   QStringLiteral("журнала ответов"),
                                   QStringLiteral("Ответы"));
    });
    return copy;
}
