#pragma once
// A PostgreSQL server of the tests' own: a new cluster in a temporary folder, reached only
// through a Unix socket there, with the Kvizor schema set up by kvizor-server-setup. Run as root
// (as on CI), the server runs as the "postgres" system user (or "nobody"), since PostgreSQL
// refuses to run as root; run as anybody else, it runs as that user.
//
// Logins: the cluster's superuser, the database's owner (who runs the setup), the seats' login
// and teachers made with addTeacher(). Failures throw std::runtime_error with the tool's output.

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class ThrowAwayServer
{
public:
    // Makes the cluster, starts it and runs the setup.
    ThrowAwayServer();
    ~ThrowAwayServer();

    void stop();  // a fast shutdown: open connections are cut
    void start();
    // The connections the server takes from its next start (200 unless set).
    void setMaxConnections(int connections) { maxConnections_ = connections; }

    // Connection strings (key=value) for the logins.
    QString adminConnection() const;
    QString ownerConnection() const;
    QString seatConnection() const;
    QString teacherConnection(const QString &login) const;
    static QString SeatPassword() { return QStringLiteral("seat-Пароль'1"); }

    // A teacher's login (a member of kvizor_teacher) with the password "teacher".
    void addTeacher(const QString &login);
    // Runs SQL through psql on `connection`; returns psql's output, throws when it fails.
    QString psql(const QString &connection, const QString &sql) const;

    struct Run
    {
        int exitCode = -1;
        QString output; // standard output and error together
    };
    // Runs kvizor-server-setup with `arguments` (the owner's connection is added last).
    Run setup(const QStringList &arguments = {}) const;

    // A Qt SQL connection named `name` on `connection`, open; throws when it does not open.
    static QSqlDatabase Open(const QString &connection, const QString &name);

    QString socketFolder() const { return dir_.path(); }

private:
    Run tool(const QString &program, const QStringList &arguments, bool asServerUser) const;

    QTemporaryDir dir_;
    QString bin_;
    QString runAs_; // the system user the server runs as, empty for the current user
    int maxConnections_ = 200;
};
