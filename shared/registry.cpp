/*
 * Keeps lessons in the registry INI file of a given folder: each lesson is a section named by its
 * code, with one key for each Lesson field. Screen layouts use sections named by size, and one
 * settings section names the host picture. Every function reopens the file through the INI store,
 * and missing keys fall back to the caller's defaults or to empty text.
 */
#include "registry.h"

#include "inifile.h"

namespace {

const QString Faculty = QStringLiteral("Факультет");
const QString Course = QStringLiteral("Курс");
const QString Group = QStringLiteral("Группа");
const QString Discipline = QStringLiteral("Урок");
const QString Topic = QStringLiteral("Тема");
const QString QuestionFileKey = QStringLiteral("Вопросник");

} // namespace

QString RegistryPath(const QString &folder)
{
    return folder + RegistryFileName();
}

void SaveLesson(const QString &code, const Lesson &lesson, const QString &folder)
{
    // All six keys go in one rewrite, so a failed write leaves no lesson half saved.
    IniWriteEntries(RegistryPath(folder), code,
                    {{Faculty, lesson.faculty},
                     {Course, lesson.course},
                     {Group, lesson.group},
                     {Discipline, lesson.discipline},
                     {Topic, lesson.topic},
                     {QuestionFileKey, lesson.questionFile}});
}

// Each field the registry lacks keeps its value from `current`, so a lesson missing from the file
// comes back equal to `current`.
Lesson LoadLesson(const QString &code, const Lesson &current, const QString &folder)
{
    const QString file = RegistryPath(folder);
    Lesson lesson;
    lesson.faculty = IniReadText(file, code, Faculty, current.faculty);
    lesson.discipline = IniReadText(file, code, Discipline, current.discipline);
    lesson.course = IniReadText(file, code, Course, current.course);
    lesson.group = IniReadText(file, code, Group, current.group);
    lesson.topic = IniReadText(file, code, Topic, current.topic);
    lesson.questionFile = IniReadText(file, code, QuestionFileKey, current.questionFile);
    return lesson;
}

Lesson ReadLessonTitles(const QString &code, const QString &folder)
{
    // Reads the five title keys only; questionFile stays empty.
    const QString file = RegistryPath(folder);
    Lesson lesson;
    lesson.faculty = IniReadText(file, code, Faculty, QString());
    lesson.course = IniReadText(file, code, Course, QString());
    lesson.group = IniReadText(file, code, Group, QString());
    lesson.discipline = IniReadText(file, code, Discipline, QString());
    lesson.topic = IniReadText(file, code, Topic, QString());
    return lesson;
}

QString FindQuestionFile(const QString &code, const QString &folder)
{
    return IniReadText(RegistryPath(folder), code, QuestionFileKey, QString());
}

Layout ReadLayout(int width, int height, const QString &folder)
{
    const QString file = RegistryPath(folder);
    // The section is named width x height in decimal: 1024 and 768 give "1024x768".
    const QString section = QStringLiteral("%1x%2").arg(width).arg(height);
    Layout layout;
    QStringList keys; // the section's own keys: the list of all sections may be cut short
    IniListSection(file, section, keys);
    // registered is true when IniListSection gives at least one key of the section.
    layout.registered = !keys.isEmpty();
    // Passes the field's present value as the default, so a missing or non-numeric key leaves the
    // field as it was.
    const auto read = [&](const char *key, int &value) {
        value = IniReadNumber(file, section, QString::fromUtf8(key), value);
    };
    read("Ответ", layout.answerFont);
    read("Уровень-Ширина", layout.ladderWidth);
    read("Уровень-Слева", layout.ladderLeft);
    read("Вопрос-шрифт", layout.questionFont);
    read("Вопрос-сверху", layout.questionTop);
    read("Уровень-отступ", layout.ladderIndent);
    read("Табло-высота", layout.boardHeight);
    return layout;
}

QString ReadHostPicture(const QString &folder)
{
    return IniReadText(RegistryPath(folder), QStringLiteral("настройки"),
                       QStringLiteral("Ведущий"), QString());
}
