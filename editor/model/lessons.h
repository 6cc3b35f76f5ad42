#pragma once
// The lessons page's logic without widgets: the reference lists of faculties ("VORB1.SPR") and
// disciplines ("VORB2.SPR"), the topic map in "dremix.ini" (section "Тема": topic = question
// file), and the checks that keep out of the store what the lesson registry cannot carry.
//
// With the data folder's store, the reference lists are addressed by their bare names, that is in
// the current directory (the data folder while the editor runs), and "dremix.ini" lives in the
// folder given; with a school's server, all three live in the teacher's own folder for that server
// (EditorFilesFolder). The lessons are in the class's store.

#include "classstore.h"
#include "programfolder.h"

#include <QString>
#include <QStringList>

inline QString FacultyListName() { return QStringLiteral("VORB1.SPR"); }
inline QString DisciplineListName() { return QStringLiteral("VORB2.SPR"); }
inline QString TopicMapFileName() { return QStringLiteral("dremix.ini"); }
inline QString TopicSection() { return QStringLiteral("Тема"); }
QString TopicMapPath(const QString &folder = DataFolder());

// Where the editor keeps its own files (the topic map and the reference lists, same formats) when
// `store` is a school's server: a folder of the user's own data folder, one per server (by its
// address), so that nothing of the editor's goes into the data folder then; made when missing
// (when it cannot be, writing a file there fails naming it). Empty for the data folder's store:
// the files stay there.
QString EditorFilesFolder(const ClassStore &store);

// The entries of a reference list, one per line, empty lines kept; empty when the file is missing.
QStringList LoadReferenceList(const QString &listFile);
// The topics of the map in file order; empty when file or section are missing.
QStringList LoadTopics(const QString &folder = DataFolder());
// The question file remembered for the topic, empty when the topic is not in the map.
QString TopicQuestionFile(const QString &topic, const QString &folder = DataFolder());

// Confirms the text of a faculty or discipline box. A text that is blank after trimming changes
// nothing. Otherwise `text` is upper-cased in place (blanks at its ends kept); when no
// item of `items` equals it exactly, it is appended to `listFile` (CR LF before it when the file
// is not empty) and then to `items`. Returns true when it was added.
// Throws QnError, changing nothing, for a text that cannot stand as one line of the CP1251 list
// (a line break, a character outside CP1251); throws the file error of AppendText when the list
// cannot be written, with `text` upper-cased and `items` unchanged.
bool SaveReferenceEntry(QString &text, QStringList &items, const QString &listFile);

// A path without the double quotes the file field puts around a path holding a blank.
QString UnquotedPath(const QString &path);

// Saves the lesson as the page does: the lesson into the store under `code` (whole or not at
// all), then the topic's question file into the map in `folder`. On a school's server the
// question file the lesson names goes up first, under the name the lesson gives it, with the
// explanation documents it names from the data folder, when it is a file here (a name the server alone knows is
// left as it is there). A topic that is blank after
// trimming is not put into the map (an INI key cannot be empty). Throws QnError before writing
// anything when the code, the topic or a value cannot be stored so that it reads back as it is
// (see CheckStorableLesson); a failing write throws the store's message ("Unable to write to
// %s") and leaves what was written before.
void SaveLessonPage(const QString &code, const Lesson &lesson, ClassStore &store,
                    const QString &folder = DataFolder());
// The names among `serverBases` (the bases a school's server holds, each named as a lesson names
// it) that name the question file `path`: a name without the quotes and blanks around it, taken
// from `dataFolder` unless it is a full path, that is the same file as `path`.
QStringList ServerNamesOf(const QString &path, const QStringList &serverBases,
                          const QString &dataFolder);

// After the question file `path` has been written whole: on a school's server, its bytes as
// written go up under every name by which the server holds it, with the explanation documents
// it names from `dataFolder`, so that the lessons playing it play the saved base. A file the
// server does not hold yet stays local (registering a lesson that names it sends it), and the
// data folder's store has nothing to do. Returns the message for the teacher when the server
// refused or did not answer (the local file is saved all the same), else the empty text.
QString SendSavedBase(ClassStore &store, const QString &path, const QString &dataFolder);

// The refusal message for a lesson that the INI files cannot carry, or the empty text when it
// can be stored: an empty code; a code with "]", a line break or a character outside CP1251; a
// topic with "=", beginning with "[" or ";", with a line break or outside CP1251; a value with a
// line break or a character outside CP1251.
QString CheckStorableLesson(const QString &code, const Lesson &lesson);
