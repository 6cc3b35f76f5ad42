#pragma once
// The program folder: the folder of the running executable, with a trailing separator.
// Every operation that names a file of the program folder also takes another folder, so that
// tests run in temporary folders.

#include <QString>

QString ProgramFolder();
// Makes the program folder the current directory, so that bare names resolve there.
void EnterProgramFolder();
