#pragma once
// What the seats of a test classroom write (the helper process seatwriter and the tests that
// check its files share these). Folders are program folders: with a trailing separator.

#include "questionfile.h"
#include "registry.h"
#include "results.h"

#include <QString>
#include <QVector>

// How long a lock left by a dead writer may stand in the way of the next one (atomicfile.cpp).
constexpr int StaleLockMs = 20000;

inline QString ClassLesson() { return QStringLiteral("ИНФ-1"); }
inline QString SeatName(int seat, int i) { return QStringLiteral("УЧЕНИК %1-%2").arg(seat).arg(i); }
inline QString SeatGrade(int i)
{
    static const char *const grades[] = {"Неудовлетворительно", "Удовлетворительно", "Хорошо", "Отлично"};
    return QString::fromUtf8(grades[i % 4]);
}
inline QString LessonCode(int i) { return QStringLiteral("УРОК-%1").arg(i); }
inline Lesson SeatLesson(int i)
{
    return {QStringLiteral("Физмат"), QString::number(1 + i % 5), QStringLiteral("Группа %1").arg(i),
            QStringLiteral("Информатика"), QStringLiteral("Тема %1 ").arg(i) + QString(200, QChar(0x0416)),
            QStringLiteral("inf%1.faq").arg(i)};
}
// A question file whose every record names the round it was written in, with enough records that
// writing it takes a while.
inline QVector<QuestionRow> SeatQuestions(int round)
{
    QVector<QuestionRow> rows;
    for (int level = 1; level <= 15; ++level) {
        for (int i = 0; i < 40; ++i) {
            rows.append({level, QStringLiteral("Вопрос %1 раунда %2").arg(i).arg(round),
                         QStringLiteral("Верно"), QStringLiteral("Мимо"), QStringLiteral("Мимо"),
                         QStringLiteral("Мимо"), QString()});
        }
    }
    return rows;
}

// The file a seat's write of `what` replaces: "results" the register, "questions" the question
// file "seat.faq", "lessons" the lesson registry.
inline QString SeatFile(const QString &folder, const QString &what)
{
    if (what == QLatin1String("results"))
        return ResultsPath(folder);
    if (what == QLatin1String("questions"))
        return folder + QStringLiteral("seat.faq");
    return RegistryPath(folder);
}

// One write of a seat in round `round`.
inline void SeatWrite(const QString &folder, const QString &what, int round)
{
    if (what == QLatin1String("results"))
        WriteResult(ClassLesson(), SeatName(0, round % 50), round, SeatGrade(round), folder);
    else if (what == QLatin1String("questions"))
        WriteQuestionFile(SeatFile(folder, what), SeatQuestions(round));
    else
        SaveLesson(LessonCode(round % 20), SeatLesson(round), folder);
}
