/*
 * Builds the benchmark's results register in memory as CP1251 text: one bracketed section per
 * lesson, each followed by keyed, scrambled student records.
 */
#pragma once
// The results register of the benchmarks: 50 lessons of 2,000 scrambled records, 100,000 in all.

#include "cp1251.h"
#include "results.h"
#include "scramble.h"

#include <QByteArray>
#include <QString>

namespace benchregister {

constexpr int Lessons = 50;
constexpr int PerLesson = 2000;

inline QString LessonCode(int i)
{
    return QStringLiteral("ЗАНЯТИЕ%1").arg(i);
}

inline QString Student(int i)
{
    return QStringLiteral("ПЕТРОВ-%1 А.Б.").arg(i);
}

inline QByteArray Register()
{
    QByteArray bytes;
    for (int lesson = 1; lesson <= Lessons; ++lesson) {
        bytes += "[" + ToCp1251(LessonCode(lesson)) + "]\r\n";
        for (int i = 0; i < PerLesson; ++i) {
            const QString name = Student(i);
            // Record fields are the name, i % 16 and i % 5 + 1; for example, i = 17 gives
            // "ПЕТРОВ-17 А.Б.|1|3". The same 2000 names repeat in every lesson.
            const QString record = name + QStringLiteral("|%1|%2").arg(i % 16).arg(i % 5 + 1);
            bytes += ToCp1251(RegisterKey(name)) + "=" + ScrambleBytes(ToCp1251(record)) + "\r\n";
        }
    }
    return bytes;
}

} // namespace benchregister
