#pragma once
// A teacher's own login on a school's server, asked of the teacher when the server will not let
// the program in by what libpq finds itself (the connection string's user and password,
// ~/.pgpass, a service file): for want of a password, or for a wrong one. The editor asks it in a
// dialog; the game never asks, its seats log in as the connection string says.
//
// The password stays in memory only: it goes into the connection made and is never written to a
// file, a setting or a log.

#include <QString>

#include <functional>

struct ServerLogin
{
    QString server;     // the server's address without a password, to show
    QString reason;     // libpq's or the server's reason for the last refusal
    bool refusedBefore = false; // a login given in this dialog was refused
    QString user;       // in: the login tried last; out: the login to try
    QString password;   // out: its password
};

// Fills `login` and returns true, or returns false when the teacher gives up.
using ServerLoginAsker = std::function<bool(ServerLogin &login)>;
