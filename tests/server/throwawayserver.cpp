/*
 * Sets up and drives a PostgreSQL cluster for tests, all of it inside one temporary folder. The
 * constructor finds the server programs, prepares the folder and a password file, runs initdb,
 * starts the server, creates the owner role and the kvizor database, and then runs the setup
 * program. Every external program goes through tool(): initdb and pg_ctl run as the server user
 * when there is one, while psql and the setup run as the current user. Each connection string
 * points at the socket in the same folder. The destructor stops the server before the folder
 * itself is removed.
 */
#include "throwawayserver.h"

#include "serveraddress.h"

#include <QDir>
#include <QSqlError>
#include <QFile>
#include <QProcess>

#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Never returns, so callers such as PostgresBin() need no return after it. The thrown message is
// `what`, a colon and a newline, then the tool's output.
[[noreturn]] void Fail(const QString &what, const QString &output)
{
    throw std::runtime_error((what + QStringLiteral(":\n") + output).toStdString());
}

// Tries pg_config first and accepts its answer only if initdb really is in that folder. Otherwise
// it picks the highest-numbered installed version under /usr/lib/postgresql.
QString PostgresBin()
{
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    // A pg_config that is missing or hangs longer than 10 s falls through to the directory scan
    // instead of failing.
    if (config.waitForFinished(10000) && config.exitCode() == 0) {
        const QString bin = QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Sorts numerically in descending order, so "16" comes before "15" and "9". A folder name that
    // is not a number converts to 0 and is tried last.
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(v);
        if (QFile::exists(bin + QStringLiteral("/initdb")))
            return bin;
    }
    Fail(QStringLiteral("no PostgreSQL server programs (initdb, pg_ctl)"),
         QStringLiteral("install the Debian package postgresql (scripts/setup)"));
}

} // namespace

// dir_ is declared before bin_, so the folder exists before the binaries are searched for.
// QTemporaryDir replaces the XXXXXX with a unique suffix.
ThrowAwayServer::ThrowAwayServer()
    : dir_(QDir::tempPath() + QStringLiteral("/kvizor-pg-XXXXXX")), bin_(PostgresBin())
{
    // The folder's validity is checked only here, after PostgresBin() has already run in the
    // initializer list.
    if (!dir_.isValid())
        Fail(QStringLiteral("no temporary folder"), dir_.errorString());
    // When running as root, the folder is handed to the server user so that initdb and pg_ctl,
    // started through runuser, can write the data, the socket and the log there.
    if (geteuid() == 0) {
        const struct passwd *user = getpwnam("postgres");
        if (!user)
            user = getpwnam("nobody");
        if (!user)
            Fail(QStringLiteral("running as root, but there is no postgres or nobody user"), {});
        runAs_ = QString::fromLocal8Bit(user->pw_name);
        if (chown(QFile::encodeName(dir_.path()).constData(), user->pw_uid, user->pw_gid) != 0)
            Fail(QStringLiteral("cannot hand the folder to ") + runAs_, dir_.path());
    }
    // initdb reads the superuser password from this file. adminConnection() expects exactly the
    // same text without the newline.
    const QString pwfile = dir_.filePath(QStringLiteral("admin.pw"));
    {
        QFile f(pwfile);
        if (!f.open(QIODevice::WriteOnly) || f.write("admin-pw\n") < 0)
            Fail(QStringLiteral("cannot write"), pwfile);
    }
    // The password file is created by the current user, so under root it must also be chowned, or
    // the server user could not read it.
    if (!runAs_.isEmpty()) {
        const struct passwd *user = getpwnam(runAs_.toLocal8Bit().constData());
        if (chown(QFile::encodeName(pwfile).constData(), user->pw_uid, user->pw_gid) != 0)
            Fail(QStringLiteral("cannot hand the password file to ") + runAs_, pwfile);
    }
    // The superuser is kvizor_admin, and every login needs a SCRAM password. --no-sync and
    // --no-locale keep the cluster quick to make and independent of the host locale.
    const Run init = tool(bin_ + QStringLiteral("/initdb"),
                          {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                           QStringLiteral("-U"), QStringLiteral("kvizor_admin"),
                           QStringLiteral("--pwfile=") + pwfile,
                           QStringLiteral("-A"), QStringLiteral("scram-sha-256"),
                           QStringLiteral("-E"), QStringLiteral("UTF8"),
                           QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
                          true);
    if (init.exitCode != 0)
        Fail(QStringLiteral("initdb failed"), init.output);
    start();
    // The kvizor database does not exist yet, so the admin string is redirected to the built-in
    // postgres database. This works because Connection() writes dbname='kvizor' literally,
    // unquoted by QuotedConnectionValue.
    const QString maintenance =
        adminConnection().replace(QStringLiteral("dbname='kvizor'"), QStringLiteral("dbname='postgres'"));
    // CREATEROLE lets the owner later create teacher roles in addTeacher() and whatever roles the
    // setup makes.
    psql(maintenance, QStringLiteral("CREATE ROLE kvizor_owner LOGIN CREATEROLE PASSWORD 'owner-pw'"));
    psql(maintenance, QStringLiteral("CREATE DATABASE kvizor OWNER kvizor_owner"));
    // setup() appends the owner's connection, so the schema is built by kvizor_owner with the seat
    // password passed through.
    const Run made = setup({QStringLiteral("--seat-password"), SeatPassword()});
    if (made.exitCode != 0)
        Fail(QStringLiteral("kvizor-server-setup failed"), made.output);
}

// Runs before the members are destroyed, so the server is stopped while dir_ still exists.
// Immediate mode does not wait for clients. The result is ignored because tool() never throws and
// a destructor must not.
ThrowAwayServer::~ThrowAwayServer()
{
    tool(bin_ + QStringLiteral("/pg_ctl"),
         {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")), QStringLiteral("-m"),
          QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
         true);
}

// Runs one program and collects its merged output. It throws nothing: a start that takes over 10 s
// or a run that takes over 120 s leaves exitCode at -1 with the error text as output.
ThrowAwayServer::Run ThrowAwayServer::tool(const QString &program, const QStringList &arguments,
                                           bool asServerUser) const
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // runuser is used only when asServerUser is set and a server user was chosen, that is, when
    // running as root.
    if (asServerUser && !runAs_.isEmpty())
        p.start(QStringLiteral("runuser"),
                QStringList{QStringLiteral("-u"), runAs_, QStringLiteral("--"), program} + arguments);
    else
        p.start(program, arguments);
    Run run;
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000)) {
        run.output = program + QStringLiteral(": ") + p.errorString();
        // Kills a process that started but did not finish in time, so it does not outlive the
        // QProcess.
        p.kill();
        p.waitForFinished();
        return run;
    }
    // A crash counts as -1, so callers checking for 0 treat it as a failure.
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.output = QString::fromUtf8(p.readAll());
    return run;
}

// -w makes pg_ctl wait until the server accepts connections. -k puts the socket in the temporary
// folder, and the empty listen_addresses disables TCP. maxConnections_ is read here, so a new
// limit applies only from the next start.
void ThrowAwayServer::start()
{
    const Run run = tool(bin_ + QStringLiteral("/pg_ctl"),
                         {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                          QStringLiteral("-l"), dir_.filePath(QStringLiteral("server.log")),
                          QStringLiteral("-w"), QStringLiteral("-o"),
                          QStringLiteral("-k %1 -c listen_addresses='' -c max_connections=%2 "
                                         "-c fsync=off -c synchronous_commit=off")
                              .arg(dir_.path())
                              .arg(maxConnections_),
                          QStringLiteral("start")},
                         true);
    // pg_ctl's own output rarely says why a start failed, so the server log is appended to the
    // message.
    if (run.exitCode != 0) {
        QFile log(dir_.filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        Fail(QStringLiteral("the server did not start"), run.output + QString::fromUtf8(log.readAll()));
    }
}

// Fast mode cuts the open sessions, so tests can stop the server under live connections. Unlike
// the destructor, a failed stop throws.
void ThrowAwayServer::stop()
{
    const Run run = tool(bin_ + QStringLiteral("/pg_ctl"),
                         {QStringLiteral("-D"), dir_.filePath(QStringLiteral("data")),
                          QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                          QStringLiteral("stop")},
                         true);
    if (run.exitCode != 0)
        Fail(QStringLiteral("the server did not stop"), run.output);
}

// Only host, user and password go through QuotedConnectionValue; dbname stays the fixed text that
// the constructor's replace() relies on.
static QString Connection(const QString &socket, const QString &user, const QString &password)
{
    return QStringLiteral("host=%1 dbname='kvizor' user=%2 password=%3")
        .arg(QuotedConnectionValue(socket), QuotedConnectionValue(user),
             QuotedConnectionValue(password));
}

// Here host is the socket folder, for example /tmp/kvizor-pg-abc123, so libpq connects through the
// Unix socket.
QString ThrowAwayServer::adminConnection() const
{
    return Connection(dir_.path(), QStringLiteral("kvizor_admin"), QStringLiteral("admin-pw"));
}

QString ThrowAwayServer::ownerConnection() const
{
    return Connection(dir_.path(), QStringLiteral("kvizor_owner"), QStringLiteral("owner-pw"));
}

QString ThrowAwayServer::seatConnection() const
{
    return Connection(dir_.path(), QStringLiteral("kvizor_seat"), SeatPassword());
}

QString ThrowAwayServer::teacherConnection(const QString &login) const
{
    return Connection(dir_.path(), login, QStringLiteral("teacher"));
}

// Runs as the owner, whose CREATEROLE allows this. It needs a kvizor_teacher role to exist when it
// runs, and the login is placed between double quotes so that its case is kept.
void ThrowAwayServer::addTeacher(const QString &login)
{
    psql(ownerConnection(),
         QStringLiteral("CREATE ROLE \"%1\" LOGIN PASSWORD 'teacher' IN ROLE kvizor_teacher;")
             .arg(login));
}

// -X skips any psqlrc and -tA prints bare unaligned rows, so SELECT count(*) returns "2\n", which
// trimming turns into "2". ON_ERROR_STOP makes any failing statement give a nonzero exit.
QString ThrowAwayServer::psql(const QString &connection, const QString &sql) const
{
    const Run run = tool(QStringLiteral("psql"),
                         {connection, QStringLiteral("-X"), QStringLiteral("-q"),
                          QStringLiteral("-tA"), QStringLiteral("-v"),
                          QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql},
                         false);
    // The failing SQL goes into the message so that tests can tell which statement broke.
    if (run.exitCode != 0)
        Fail(QStringLiteral("psql failed on ") + sql, run.output);
    return run.output.trimmed();
}

// KVIZOR_PROGRAM_DIR is joined to the literal at compile time. The owner connection is always the
// last argument.
ThrowAwayServer::Run ThrowAwayServer::setup(const QStringList &arguments) const
{
    return tool(QStringLiteral(KVIZOR_PROGRAM_DIR "/kvizor-server-setup"),
                arguments + QStringList{ownerConnection()}, false);
}

// The named connection can be opened alongside others. Its options come from parsing the same
// key=value string the psql calls use.
QSqlDatabase ThrowAwayServer::Open(const QString &connection, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setConnectOptions(ParseServerAddress(connection).connectOptions);
    if (!db.open())
        Fail(QStringLiteral("cannot connect as ") + name, db.lastError().text());
    return db;
}
