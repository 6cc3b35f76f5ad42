#pragma once
// The byte-wise XOR line scrambler of question files and the results register.

#include <QByteArray>
#include <QString>

// One key for every file and both programs. 0x06: only control characters scramble to NUL, LF
// and CR, and only ']', '[', '&' and control characters scramble to '[', ']' or to the blanks
// and control characters that readers trim from a line's ends.
constexpr quint8 ScrambleKey = 0x06;

// Byte i of the result is byte i of the text XOR key; the operation is its own inverse.
QByteArray ScrambleBytes(const QByteArray &bytes, quint8 key = ScrambleKey);
// The same on CP1251 text: encoded, scrambled, decoded (lossless for every byte).
QString ScrambleLine(const QString &text, quint8 key = ScrambleKey);
