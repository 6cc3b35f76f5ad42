#pragma once
// Small helpers the tests share.

#include <QByteArray>
#include <QString>

#include <functional>

// Writes bytes to a file, creating it; fails the test on error.
void WriteBytes(const QString &path, const QByteArray &bytes);
QByteArray ReadBytes(const QString &path);

// The message of the QnError that `action` throws, or a null text when it throws none.
QString QnErrorText(const std::function<void()> &action);
