#pragma once
// A school server's connection string, as libpq reads it: a URI ("postgresql://host/db") or
// key=value pairs ("service=kvizor", "host=... dbname=... user=...").

#include <QString>

struct ServerAddress
{
    // Key=value pairs for Qt's QPSQL connect options, each value quoted, holding every option the
    // string gives (a connect timeout of 10 seconds added unless it names one).
    QString connectOptions;
    // The same without the string's user and password, for a login the teacher gives.
    QString loginlessOptions;
    // The string's user, empty when it names none (libpq then takes the system user's name).
    QString user;
    // The server for messages: user, host, port and database, or the service, never the password.
    QString display;
};

// Reads `connection` with libpq's own parser; throws QnError with libpq's reason when it is not a
// connection string. A value holding ";" is refused (Qt's driver would cut it there).
ServerAddress ParseServerAddress(const QString &connection);

// A value for a libpq key=value connection string, between single quotes with backslashes and
// quotes escaped, so that blanks and quotes in it stay part of the value.
QString QuotedConnectionValue(const QString &value);
