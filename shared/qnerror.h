#pragma once
// The error that stops a command: it carries the message text the user sees in the error box.

#include <QByteArray>
#include <QString>
#include <exception>

class QnError : public std::exception
{
public:
    explicit QnError(const QString &message)
        : m_message(message), m_utf8(message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
