/*
 * XORs each byte with the key; the line form wraps that in CP1251 encoding and decoding.
 */
#include "scramble.h"

#include "cp1251.h"

QByteArray ScrambleBytes(const QByteArray &bytes, quint8 key)
{
    QByteArray out = bytes;
    for (char &b : out)
        b = char(uchar(b) ^ key);
    return out;
}

QString ScrambleLine(const QString &text, quint8 key)
{
    return FromCp1251(ScrambleBytes(ToCp1251(text), key));
}
