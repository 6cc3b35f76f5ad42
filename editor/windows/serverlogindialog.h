#pragma once
// The teacher's login on a school's server: the server's address, why it refused, the login and
// the password. Asked when the server will not let the editor in by what libpq finds itself.

#include "serverlogin.h"

#include <QDialog>

class QLabel;
class QLineEdit;

class ServerLoginDialog : public QDialog
{
    Q_OBJECT
public:
    // Shows `login`'s server and reason, the login filled in; the password field is empty.
    explicit ServerLoginDialog(const ServerLogin &login, QWidget *parent = nullptr);

    QString user() const;
    QString password() const;

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
};

// Asks `login` in a ServerLoginDialog, window-modal over `parent` (application-modal without
// one); fills in the login and password and returns true on "Войти", false on "Отмена".
bool AskServerLogin(ServerLogin &login, QWidget *parent);
