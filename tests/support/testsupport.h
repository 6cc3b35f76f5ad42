#pragma once
// Small helpers the tests share.

#include <QByteArray>
#include <QString>

// Writes bytes to a file, creating it; fails the test on error.
void WriteBytes(const QString &path, const QByteArray &bytes);
QByteArray ReadBytes(const QString &path);
