#pragma once
// CP1251 and CP866 text, one byte per character, and locale-aware upper-casing of CP1251 text.
// Conversion is lossless for every byte value: bytes -> QString -> bytes gives the same bytes
// (the one byte CP1251 leaves unassigned, 0x98, maps to U+0098 and back).

#include <QByteArray>
#include <QString>

QString FromCp1251(const QByteArray &bytes);
// Characters that CP1251 cannot hold become '?'.
QByteArray ToCp1251(const QString &text);
bool IsCp1251(const QString &text);

QString FromCp866(const QByteArray &bytes);
QByteArray ToCp866(const QString &text);

// Upper case of a CP1251 text: each character whose Unicode upper case is a CP1251 character
// becomes that character; all others stay as they are (so the result is still CP1251 text).
QString UpperCp1251(const QString &text);
QByteArray UpperCp1251Bytes(const QByteArray &bytes);
// The same for one byte.
char UpperCp1251Byte(char byte);
// Upper case of one character the same way (used for the first letter of the editor's fields).
QChar UpperCp1251Char(QChar c);
