#pragma once
// The program folder and the data folder.
//
// The program folder is the folder of the running executable: it holds the read-only assets (the
// sound folder "wav", the picture folder "FOTO", the help file, the demo lesson's originals). The
// data folder holds the class's files: the lesson registry, the results register, the question
// files and the editor's own files. A portable program folder is its own data folder; an
// installed one is never written to (datafolder.h chooses the data folder at start).
//
// Every operation that names a file of either folder also takes another folder, so that tests
// run in temporary folders. Both folders are given with a trailing separator.

#include <QString>

QString ProgramFolder();

// The data folder the program runs on: the one given to SetDataFolder, the program folder
// before that.
QString DataFolder();
// Makes `folder` the data folder and the current directory, so that bare names resolve there.
// The folder is not checked here (see EnterDataFolder in datafolder.h).
void SetDataFolder(const QString &folder);
