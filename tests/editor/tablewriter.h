#pragma once
// What the helper process tablewriter posts, for the tests that recover its table.

#include <QString>

// The question of the n-th record posted.
inline QString WrittenQuestion(int n)
{
    return QStringLiteral("Вопрос %1: «ёлка» — І і …").arg(n);
}
