#pragma once
// What the fuzz targets share: a scratch folder for the files they feed to the readers, and a
// check that stops the run with a message when a property fails.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// A folder of its own for this process (with a trailing separator, as program folders are given),
// made on first use and kept for the run.
QString ScratchFolder();
// Writes the file whole (aborting the run when it cannot).
void WriteScratch(const QString &path, const QByteArray &bytes);
// Ends the run with `what` when `holds` is false; libFuzzer then saves the input.
void Expect(bool holds, const char *what);

#include "questionfile.h"

// The rows the editor reader finds in `bytes`, in the order the writer takes them: every level,
// ascending, file order within a level. Empty when the reader refuses the bytes.
QVector<QuestionRow> RowsForTheWriter(const QByteArray &bytes);
// A row as the writer stores it: every field without its trailing blanks.
QuestionRow Stored(QuestionRow row);
