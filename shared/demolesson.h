#pragma once
// The demo lesson "ДЕМО" of a data folder: its question file "demo.faq" with the explanation
// pages beside it, its entry in the lesson registry and the first window layouts of the game.

#include <QString>
#include <QStringList>

// The lesson code of the demo.
QString DemoLessonCode();

// Registers the lesson "ДЕМО" with the folder's "demo.faq" in the folder's "vorbal.ini" unless a
// lesson of that code names a question file already, and adds every built-in layout section
// (1024x768, 1366x768, 1920x1080) that the file lacks. Values already there are never changed.
// Returns one line per thing done, for a log. Throws QnError when the folder is no folder or
// "Unable to write to %s" when the registry cannot be written.
QStringList RegisterDemoLesson(const QString &folder);

// Copies the demo lesson's files (the question file, its import text and its explanation pages)
// from `programFolder` into `dataFolder`, passing over every file that is there already, then
// registers the lesson there when its question file is there. Files missing from the program
// folder are passed over. Each file arrives whole or not at all. Throws as RegisterDemoLesson,
// and once all is done that could be, QnError with a line for each file that could not be read
// ("Cannot open file %s") or written ("Unable to write to %s").
void CopyDemoLesson(const QString &programFolder, const QString &dataFolder);
