#pragma once
// "Check the base": what would make the game refuse the question base, play a question badly or
// miss its explanation, found before the base is saved.

#include "questionfile.h"

#include <QString>
#include <QVector>

struct BaseFinding
{
    int level = 0;  // the level the finding is about (for an empty level: that level)
    int row = -1;   // the record's row in level order (index into the rows given), -1 for a level
    QString text;   // what is wrong, in Russian, for the teacher
};

// Checks `rows`, given in level order as the grid shows them, and returns the findings ordered
// by row (level findings first). `programFolder` resolves explanation files as the game does.
// The checks:
// - each of the levels 1..15 holds at least one question (the game refuses the file otherwise);
// - a level outside 0..15 (saved in a section of its own, but the game never asks it);
// - no record has an empty question or answer;
// - no question stands twice (the same text, ignoring letter case, "ё"/"е" and blanks): each
//   copy names the rows of the others;
// - no record has two answers that read the same on the game's buttons;
// - the explanation file of a record exists (web addresses are not checked);
// - the question and the answers fit into the game's question box and answer buttons.
QVector<BaseFinding> CheckBase(const QVector<QuestionRow> &rows, const QString &programFolder);
