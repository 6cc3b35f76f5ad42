#pragma once
// The lesson registry "vorbal.ini": lesson sections, the game's layout sections and the settings
// section "настройки".

#include "programfolder.h"

#include <QString>

inline QString RegistryFileName() { return QStringLiteral("vorbal.ini"); }
QString RegistryPath(const QString &folder = DataFolder());

struct Lesson
{
    QString faculty;      // "Факультет"
    QString course;       // "Курс"
    QString group;        // "Группа"
    QString discipline;   // "Урок"
    QString topic;        // "Тема"
    QString questionFile; // "Вопросник"
};

// Writes the six keys in the order Факультет, Курс, Группа, Урок, Тема, Вопросник, in one rewrite
// of the file: a failing write throws "Unable to write to %s" and leaves the lesson as it was.
void SaveLesson(const QString &code, const Lesson &lesson, const QString &folder = DataFolder());
// Reads the six keys with the fields of `current` as defaults.
Lesson LoadLesson(const QString &code, const Lesson &current,
                  const QString &folder = DataFolder());
// Reads the five title keys with the empty default (questionFile stays empty).
Lesson ReadLessonTitles(const QString &code, const QString &folder = DataFolder());
// "Вопросник" of the lesson, empty when missing.
QString FindQuestionFile(const QString &code, const QString &folder = DataFolder());

struct Layout
{
    int answerFont = 13;   // "Ответ"
    int ladderWidth = 160; // "Уровень-Ширина"
    int ladderLeft = 635;  // "Уровень-Слева"
    int questionFont = 16; // "Вопрос-шрифт"
    int questionTop = 480; // "Вопрос-сверху"
    int ladderIndent = 26; // "Уровень-отступ"
    int boardHeight = 50;  // "Табло-высота"
    bool registered = false; // the file has the section with a key in it (any key may be bad)
};
// The layout section named "<width>x<height>", each missing or bad key at its default.
Layout ReadLayout(int width, int height, const QString &folder = DataFolder());

// "Ведущий" of "настройки", empty when missing.
QString ReadHostPicture(const QString &folder = DataFolder());
