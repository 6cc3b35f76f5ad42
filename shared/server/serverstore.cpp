#include "serverstore.h"

#include "cp1251.h"
#include "servergame.h"
#include "explanationaddress.h"
#include "qnerror.h"
#include "questionfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <QSaveFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QScopedValueRollback>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <libpq-fe.h>

#include <atomic>
#include <type_traits>

namespace {

// How often a watching store looks whether its connection was lost (a look asks nothing of the
// server).
constexpr int kRewatchMs = 1000;

constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions PrivateFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString ShortHash(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

// Makes `folder` and the folders above it up to `top` (which it also makes) private to the user.
void MakePrivateFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        throw QnError(QStringLiteral("Не удалось создать папку %1")
                          .arg(QDir::toNativeSeparators(folder)));
    QFile::setPermissions(folder, PrivateFolder);
}

void WritePrivateFile(const QString &path, const QByteArray &bytes)
{
    MakePrivateFolder(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(PrivateFile)
        || out.write(bytes) != bytes.size() || !out.commit())
        throw QnError(QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(path)));
}

// A SHA-256 digest as the server writes it, safe to name a file with.
bool IsDigestName(const QString &digest)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{64}$"));
    return form.match(digest).hasMatch();
}

// Removes the older copies beside the one in use: every entry of `folder` but `keep` (a program
// that has an older copy open reads on; the system frees it when it closes it).
void RemoveOtherEntries(const QString &folder, const QString &keep)
{
    const QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.fileName() == keep)
            continue;
        // A copy being made by another program on this seat; one a crash left is old.
        if (entry.fileName().startsWith(QLatin1String(".part-"))
            && entry.lastModified().secsTo(QDateTime::currentDateTime()) < 3600)
            continue;
        if (entry.isDir())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

// A text as the server takes it: Qt binds a null QString as SQL NULL, an empty field is ''.
QVariant Text(const QString &text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

// A reason's first line without the severity ("ERROR:  ...").
QString FirstLineOfReason(const QString &reason)
{
    QString text = reason.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|ОШИБКА|ВАЖНО):\\s*"));
    return text.remove(severity);
}

// The server's or libpq's reason.
QString Reason(const QSqlError &error)
{
    const QString text = error.databaseText().trimmed();
    return FirstLineOfReason(text.isEmpty() ? error.text() : text);
}

// A relative path that stays inside the folder it is relative to.
bool IsInnerPath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    return !clean.isEmpty() && !QDir::isAbsolutePath(clean) && clean != QLatin1String("..")
        && !clean.startsWith(QLatin1String("../"));
}

struct DocumentUpload
{
    QString name;
    QByteArray bytes;
    QVector<QPair<QString, QByteArray>> files; // path relative to the document's folder, bytes
};

bool IsWebPage(const QFileInfo &info)
{
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html")
        || suffix == QLatin1String("xhtml") || suffix == QLatin1String("shtml");
}

// The explanation documents a question file names that are files in `documentFolder` (or at an
// absolute path), with the folder of a saved web page ("page_files" or "page.files"). Web
// addresses and documents that are not there are left out.
QVector<DocumentUpload> DocumentsOf(const QByteArray &base, const QString &documentFolder)
{
    QVector<QuestionRow> rows;
    try {
        ReadQuestionRows(SplitFileLines(base), rows);
    } catch (const QnError &) {
        // The rows before an unreadable section line still name their documents.
    }
    QVector<DocumentUpload> out;
    QSet<QString> seen;
    for (const QuestionRow &row : rows) {
        const QString name = row.A5.trimmed();
        if (name.isEmpty() || seen.contains(name))
            continue;
        seen.insert(name);
        const QUrl address = ExplanationAddress(documentFolder, name);
        if (!address.isLocalFile())
            continue;
        const QFileInfo info(address.toLocalFile());
        QFile file(info.absoluteFilePath());
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        DocumentUpload doc{name, file.readAll(), {}};
        if (IsWebPage(info)) {
            const QDir here = info.absoluteDir();
            for (const QString &suffix : {QStringLiteral("_files"), QStringLiteral(".files")}) {
                const QString folder = here.filePath(info.completeBaseName() + suffix);
                QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    const QString path = it.next();
                    QFile part(path);
                    if (part.open(QIODevice::ReadOnly))
                        doc.files.append({here.relativeFilePath(path), part.readAll()});
                }
            }
        }
        out << doc;
    }
    return out;
}

std::atomic<int> connectionCounter{0};

} // namespace

int ServerStore::KnownSchemaVersion()
{
    return KVIZOR_SCHEMA_VERSION;
}

ServerStore::ServerStore(const QString &connection, const QString &queueFile,
                         const QString &cacheFolder)
    : address_(ParseServerAddress(connection)),
      connectionName_(QStringLiteral("kvizor-server-%1").arg(++connectionCounter)),
      cacheFolder_(!cacheFolder.isEmpty()
                       ? cacheFolder
                       : QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                             + QStringLiteral("/Tarnel/Kvizor/server-") + ShortHash(where())),
      queue_(!queueFile.isEmpty()
                 ? queueFile
                 : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                       + QStringLiteral("/Tarnel/Kvizor/queue/") + ShortHash(where())
                       + QStringLiteral(".queue")),
      seat_(QSysInfo::machineHostName())
{
    // The driver (and libpq with what it needs) is loaded at the first command, not here, so that
    // a program's start with a server chosen costs what a start with the folder costs.
}

ServerStore::~ServerStore()
{
    if (!QSqlDatabase::contains(connectionName_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

bool ServerStore::connectionLost() const
{
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isOpen())
        return true;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    PGconn *conn = *static_cast<PGconn *const *>(handle.constData());
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

void ServerStore::fail(const QString &what, const QString &reason)
{
    const QString message =
        QStringLiteral("Сервер %1 не выполнил команду «%2»: %3").arg(where(), what, reason);
    if (connectionLost())
        throw ServerUnreachable(message);
    throw QnError(message);
}

void ServerStore::connect()
{
    if (!QSqlDatabase::contains(connectionName_))
        QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_)
            .setConnectOptions(address_.connectOptions);
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isValid())
        throw QnError(QStringLiteral("Для работы с сервером %1 нужен драйвер PostgreSQL для Qt "
                                     "(пакет libqt6sql6-psql), а он не установлен")
                          .arg(where()));
    if (db.isOpen() && !connectionLost())
        return;
    // A login asked for waits in a dialog, where the watch's timer still runs.
    const QScopedValueRollback<bool> connecting(connecting_, true);
    db.close();
    if (loginAsker_)
        logIn(db);
    if (!db.open())
        throw ServerUnreachable(QStringLiteral("Нет связи с сервером %1: %2")
                                    .arg(where(), Reason(db.lastError())));

    QSqlQuery q(db);
    int version = 0;
    if (!q.exec(QStringLiteral("SELECT to_regclass('kvizor.schema_version') IS NOT NULL")) || !q.next())
        fail(QStringLiteral("проверка схемы"), Reason(q.lastError()));
    if (q.value(0).toBool()) {
        if (!q.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM kvizor.schema_version"))
            || !q.next())
            fail(QStringLiteral("проверка схемы"), Reason(q.lastError()));
        version = q.value(0).toInt();
    }
    q.finish();
    const int known = KnownSchemaVersion();
    QString problem;
    if (version == 0)
        problem = QStringLiteral("На сервере %1 нет схемы Kvizor: администратор создаёт её "
                                 "командой kvizor-server-setup")
                      .arg(where());
    else if (version > known)
        problem = QStringLiteral("Схема Kvizor на сервере %1 версии %2 новее, чем знает эта "
                                 "программа (версия %3): обновите программу")
                      .arg(where())
                      .arg(version)
                      .arg(known);
    else if (version < known)
        problem = QStringLiteral("Схема Kvizor на сервере %1 версии %2 старше, чем нужна этой "
                                 "программе (версия %3): администратору нужно запустить "
                                 "kvizor-server-setup")
                      .arg(where())
                      .arg(version)
                      .arg(known);
    if (!problem.isEmpty()) {
        db.close();
        throw QnError(problem);
    }
    connectedOnce_ = true;
    if (watcher_) {
        listen();
        if (rewatch_ && !rewatch_->isActive())
            rewatch_->start();
    }
    // What an earlier run of the program on this seat could not send goes first, unless this
    // connection is being made to send the queue already: the queue's lock is held then, and a
    // second drain would wait on it for ever.
    if (!queueTried_) {
        queueTried_ = true;
        if (sendingQueue_)
            return;
        try {
            sendQueued();
        } catch (const QnError &) {
            // The queue stays for the next result; the command goes on.
        }
    }
}

void ServerStore::logIn(QSqlDatabase &db)
{
    ServerLogin login;
    login.server = where();
    login.user = db.userName().isEmpty() ? address_.user : db.userName();
    QString password = db.password();
    bool given = !db.userName().isEmpty();
    for (;;) {
        // libpq alone first: the connection string's login, ~/.pgpass and service files as libpq
        // uses them, or the login the teacher gave. Whether the server asked for a password at all
        // tells a refused login from a server that is away or refuses for another reason.
        QString options = address_.connectOptions;
        if (given) {
            options = address_.loginlessOptions + QStringLiteral(" user=")
                + QuotedConnectionValue(login.user);
            if (!password.isEmpty())
                options += QStringLiteral(" password=") + QuotedConnectionValue(password);
        }
        PGconn *probe = PQconnectdb(options.toUtf8().constData());
        const bool in = PQstatus(probe) == CONNECTION_OK;
        const bool passwordAsked = PQconnectionUsedPassword(probe) != 0;
        const QString reason = QString::fromUtf8(PQerrorMessage(probe));
        PQfinish(probe);
        if (!in && !passwordAsked)
            throw ServerUnreachable(QStringLiteral("Нет связи с сервером %1: %2")
                                        .arg(where(), FirstLineOfReason(reason)));
        if (in) {
            if (given) {
                db.setConnectOptions(address_.loginlessOptions);
                db.setUserName(login.user);
                db.setPassword(password);
            }
            return;
        }
        // The dialog shows the server already: libpq's "connection to server ... failed: " goes.
        login.reason = FirstLineOfReason(reason);
        const int failed = login.reason.indexOf(QLatin1String("failed: "));
        if (failed >= 0)
            login.reason = FirstLineOfReason(login.reason.mid(failed + 8));
        login.refusedBefore = given;
        login.password.clear();
        ++loginsAsked_;
        if (!loginAsker_(login))
            throw ServerUnreachable(QStringLiteral("Вход на сервер %1 отменён: данные сервера "
                                                   "недоступны, пока учитель не войдёт под своим "
                                                   "именем")
                                        .arg(where()));
        given = true;
        password = login.password;
    }
}

QSqlQuery ServerStore::run(const QString &what, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(what, Reason(q.lastError()));
    for (const QVariant &value : values)
        q.addBindValue(value);
    if (!q.exec()) {
        // Rolled back here, while the statement still lives: Qt frees it on the server when the
        // query goes, which an aborted transaction would refuse.
        const QString reason = Reason(q.lastError());
        if (transactionOpen_) {
            transactionOpen_ = false;
            QSqlDatabase::database(connectionName_, false).rollback();
        }
        // The game's refusals (SQLSTATE class "KV") carry the text the game shows.
        const QString state = q.lastError().nativeErrorCode();
        if (state.startsWith(QLatin1String("KV")))
            throw QnError(reason);
        // The server shutting down or the connection broken: the server is away.
        if (state.startsWith(QLatin1String("57P")) || state.startsWith(QLatin1String("08")))
            throw ServerUnreachable(QStringLiteral("Нет связи с сервером %1: %2").arg(where(), reason));
        fail(what, reason);
    }
    return q;
}

template <typename Work>
auto ServerStore::inTransaction(const QString &what, Work work) -> decltype(work())
{
    // A connection that died since the last command (the server restarted) shows only when it is
    // used: the first try that finds it dead, before anything was committed, is tried once more
    // on a new connection.
    for (int attempt = 0;; ++attempt) {
        bool committing = false;
        const bool wasOpen = QSqlDatabase::database(connectionName_, false).isOpen();
        try {
            connect();
            QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
            if (!db.transaction())
                fail(what, Reason(db.lastError()));
            transactionOpen_ = true;
            try {
                if constexpr (std::is_void_v<decltype(work())>) {
                    work();
                    committing = true;
                    transactionOpen_ = false;
                    if (!db.commit())
                        fail(what, Reason(db.lastError()));
                    return;
                } else {
                    auto result = work();
                    committing = true;
                    transactionOpen_ = false;
                    if (!db.commit())
                        fail(what, Reason(db.lastError()));
                    return result;
                }
            } catch (...) {
                if (transactionOpen_) {
                    transactionOpen_ = false;
                    db.rollback();
                }
                throw;
            }
        } catch (const ServerUnreachable &) {
            if (attempt > 0 || committing || !wasOpen)
                throw;
            QSqlDatabase::database(connectionName_, false).close();
        }
    }
}

Lesson ServerStore::loadLesson(const QString &code, const Lesson &current)
{
    return inTransaction(QStringLiteral("чтение занятия"), [&] {
        QSqlQuery q = run(QStringLiteral("чтение занятия"),
                          QStringLiteral("SELECT faculty, course, grp, discipline, topic, "
                                         "question_file FROM kvizor.lessons WHERE code = ?"),
                          {Text(UpperCp1251(code))});
        if (!q.next())
            return current;
        return Lesson{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                      q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    });
}

Lesson ServerStore::lessonTitles(const QString &code)
{
    Lesson titles = loadLesson(code, Lesson());
    titles.questionFile.clear();
    return titles;
}

QString ServerStore::questionFileOf(const QString &code)
{
    return loadLesson(code, Lesson()).questionFile;
}

void ServerStore::saveLesson(const QString &code, const Lesson &lesson)
{
    const QString what = QStringLiteral("запись занятия %1").arg(UpperCp1251(code));
    inTransaction(what, [&] {
        run(what,
            QStringLiteral("INSERT INTO kvizor.lessons (code, faculty, course, grp, discipline, "
                           "topic, question_file) VALUES (?, ?, ?, ?, ?, ?, ?) "
                           "ON CONFLICT (code) DO UPDATE SET faculty = EXCLUDED.faculty, "
                           "course = EXCLUDED.course, grp = EXCLUDED.grp, "
                           "discipline = EXCLUDED.discipline, topic = EXCLUDED.topic, "
                           "question_file = EXCLUDED.question_file, saved_at = now(), "
                           "saved_by = current_user"),
            {Text(UpperCp1251(code)), Text(lesson.faculty), Text(lesson.course),
             Text(lesson.group), Text(lesson.discipline), Text(lesson.topic),
             Text(lesson.questionFile)});
    });
}

Layout ServerStore::layout(int width, int height)
{
    const QString what = QStringLiteral("чтение раскладки %1x%2").arg(width).arg(height);
    return inTransaction(what, [&] {
        QSqlQuery q = run(what,
                          QStringLiteral("SELECT answer_font, ladder_width, ladder_left, "
                                         "question_font, question_top, ladder_indent, "
                                         "board_height FROM kvizor.layouts "
                                         "WHERE width = ? AND height = ?"),
                          {width, height});
        Layout layout;
        if (!q.next())
            return layout;
        layout.registered = true;
        int *fields[] = {&layout.answerFont,  &layout.ladderWidth,  &layout.ladderLeft,
                         &layout.questionFont, &layout.questionTop, &layout.ladderIndent,
                         &layout.boardHeight};
        for (int i = 0; i < 7; ++i)
            if (!q.isNull(i))
                *fields[i] = q.value(i).toInt();
        return layout;
    });
}

QString ServerStore::hostPicture()
{
    const QString what = QStringLiteral("чтение настроек");
    return inTransaction(what, [&] {
        QSqlQuery q = run(what,
                          QStringLiteral("SELECT value FROM kvizor.settings WHERE name = ?"),
                          {QStringLiteral("Ведущий")});
        return q.next() ? q.value(0).toString() : QString();
    });
}

// A base is cached as "<digest>.faq" in a folder of its name: the server's digest of the bytes
// names the copy, and the copy appears under that name only whole (written beside and renamed),
// so a copy that exists is the base the digest names, and a crash mid-download leaves at most a
// temporary file that is never taken.
QString ServerStore::localBase(const QString &questionFile)
{
    const QString what = QStringLiteral("загрузка вопросника %1").arg(questionFile);
    const QString folder = cacheFolder_ + QStringLiteral("/bases/") + ShortHash(questionFile);
    QString path;
    // The digest first; the bytes only when this seat has no copy of them.
    const bool found = inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT digest FROM kvizor.bases WHERE name = ?"),
                          {questionFile});
        if (!q.next())
            return false;
        const QString digest = q.value(0).toString();
        if (!IsDigestName(digest))
            fail(what, QStringLiteral("неверный отпечаток «%1»").arg(digest));
        path = folder + QLatin1Char('/') + digest + QStringLiteral(".faq");
        if (QFileInfo::exists(path))
            return true;
        QSqlQuery bytes = run(what, QStringLiteral("SELECT bytes FROM kvizor.bases WHERE name = ?"),
                              {questionFile});
        if (!bytes.next())
            return false;
        MakePrivateFolder(cacheFolder_);
        WritePrivateFile(path, bytes.value(0).toByteArray());
        return true;
    });
    if (!found)
        return QString();
    RemoveOtherEntries(folder, QFileInfo(path).fileName());
    return path;
}

// A document is cached in a folder named by the digests of its bytes and of the files it needs
// (a saved web page's pictures), made whole beside and renamed into place, so a folder that
// exists holds the document as the server has it.
QString ServerStore::localDocument(const QString &document)
{
    const QString known = fetchedDocuments_.value(document);
    if (!known.isEmpty() && QFileInfo::exists(known))
        return known;
    const QString what = QStringLiteral("загрузка пояснения %1").arg(document);
    QString fileName = QFileInfo(QString(document).replace(QLatin1Char('\\'), QLatin1Char('/')))
                           .fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("document");
    const QString folder = cacheFolder_ + QStringLiteral("/documents/") + ShortHash(document);
    QString version;
    const bool found = inTransaction(what, [&] {
        QSqlQuery q = run(what,
                          QStringLiteral("SELECT d.digest, coalesce((SELECT string_agg(f.path || "
                                         "' ' || f.digest, E'\\n' ORDER BY f.path) FROM "
                                         "kvizor.document_files f WHERE f.document = d.name), '') "
                                         "FROM kvizor.documents d WHERE d.name = ?"),
                          {document});
        if (!q.next())
            return false;
        version = QString::fromLatin1(
            QCryptographicHash::hash((q.value(0).toString() + QLatin1Char('\n')
                                      + q.value(1).toString()).toUtf8(),
                                     QCryptographicHash::Sha256)
                .toHex());
        const QString target = folder + QLatin1Char('/') + version;
        if (QFileInfo::exists(target + QLatin1Char('/') + fileName))
            return true;
        QSqlQuery main = run(what, QStringLiteral("SELECT bytes FROM kvizor.documents WHERE name = ?"),
                             {document});
        if (!main.next())
            return false;
        MakePrivateFolder(cacheFolder_);
        MakePrivateFolder(folder);
        QTemporaryDir part(folder + QStringLiteral("/.part-XXXXXX"));
        if (!part.isValid())
            throw QnError(QStringLiteral("Unable to write to %1")
                              .arg(QDir::toNativeSeparators(folder)));
        QFile::setPermissions(part.path(), PrivateFolder);
        const QDir partDir(part.path());
        WritePrivateFile(partDir.filePath(fileName), main.value(0).toByteArray());
        QSqlQuery parts = run(what,
                              QStringLiteral("SELECT path, bytes FROM kvizor.document_files "
                                             "WHERE document = ? ORDER BY path"),
                              {document});
        while (parts.next()) {
            const QString inner = parts.value(0).toString();
            if (IsInnerPath(inner))
                WritePrivateFile(partDir.filePath(QDir::cleanPath(inner)),
                                 parts.value(1).toByteArray());
        }
        // Another program on this seat may have put the same version in place meanwhile.
        if (!QDir().rename(part.path(), target) && !QFileInfo::exists(target + QLatin1Char('/') + fileName))
            throw QnError(QStringLiteral("Unable to write to %1")
                              .arg(QDir::toNativeSeparators(target)));
        return true;
    });
    if (!found)
        return QString();
    RemoveOtherEntries(folder, version);
    const QString path = folder + QLatin1Char('/') + version + QLatin1Char('/') + fileName;
    fetchedDocuments_.insert(document, path);
    return path;
}

void ServerStore::storeBase(const QString &questionFile, const QByteArray &bytes,
                            const QString &documentFolder)
{
    const QVector<DocumentUpload> documents = DocumentsOf(bytes, documentFolder);
    const QString what = QStringLiteral("запись вопросника %1").arg(questionFile);
    inTransaction(what, [&] {
        run(what,
            QStringLiteral("INSERT INTO kvizor.bases (name, bytes) VALUES (?, ?) "
                           "ON CONFLICT (name) DO UPDATE SET bytes = EXCLUDED.bytes, "
                           "uploaded_at = now(), uploaded_by = current_user"),
            {questionFile, bytes});
        writeQuestionRows(what, questionFile, bytes);
        for (const DocumentUpload &doc : documents) {
            QSqlQuery q = run(what,
                              QStringLiteral("INSERT INTO kvizor.documents (name, base, bytes) "
                                             "VALUES (?, ?, ?) ON CONFLICT (name) DO NOTHING "
                                             "RETURNING name"),
                              {doc.name, questionFile, doc.bytes});
            if (!q.next())
                continue; // in the store already
            for (const auto &file : doc.files)
                run(what,
                    QStringLiteral("INSERT INTO kvizor.document_files (document, path, bytes) "
                                   "VALUES (?, ?, ?)"),
                    {doc.name, file.first, file.second});
        }
    });
}

QStringList ServerStore::bases()
{
    const QString what = QStringLiteral("список вопросников");
    return inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT name FROM kvizor.bases ORDER BY name"), {});
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    });
}

bool ServerStore::hasPlayed(const QString &lesson, const QString &name)
{
    const QString what = QStringLiteral("проверка результата");
    return inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT kvizor.has_played(?, ?)"), {Text(lesson), Text(name)});
        return q.next() && q.value(0).toBool();
    });
}

ServerStore::Sent ServerStore::send(const QueuedResult &result)
{
    const QString seat = seat_;
    seat_ = result.seat;
    try {
        const RecordOutcome outcome = recordNow(result.lesson, result.name, result.count, result.grade);
        seat_ = seat;
        return outcome == RecordOutcome::Stored ? Sent::Stored : Sent::AlreadyPlayed;
    } catch (const ServerUnreachable &) {
        seat_ = seat;
        return Sent::Unreachable;
    } catch (...) {
        seat_ = seat;
        throw;
    }
}

int ServerStore::sendQueued()
{
    struct Sending
    {
        bool &flag;
        explicit Sending(bool &f) : flag(f) { flag = true; }
        ~Sending() { flag = false; }
    } sending(sendingQueue_);
    // Refused: the server will never take it, so it leaves the queue. Already played or already
    // recorded: it got there before (its acknowledgement was lost), or the name played elsewhere
    // meanwhile; either way the server keeps one.
    const auto delivery = [](const auto &sendIt) {
        try {
            return sendIt() == Sent::Unreachable ? ResultQueue::Delivery::Unreachable
                                                 : ResultQueue::Delivery::Delivered;
        } catch (const QnError &) {
            return ResultQueue::Delivery::Refused;
        }
    };
    return queue_.drain(
        [&](const QueuedResult &result) { return delivery([&] { return send(result); }); },
        [&](const QueuedAnswer &answer) { return delivery([&] { return sendAnswer(answer); }); });
}

int ServerStore::queuedCount() const
{
    return queue_.entries().size();
}

RecordOutcome ServerStore::recordResult(const QString &lesson, const QString &name, int count,
                                        const QString &grade)
{
    const QueuedResult result{lesson, name, count, grade, seat_,
                              QDateTime::currentDateTimeUtc()};
    if (sendQueued() > 0) {
        queue_.append(result);
        return RecordOutcome::Queued;
    }
    switch (send(result)) {
    case Sent::Stored:
        return RecordOutcome::Stored;
    case Sent::AlreadyPlayed:
        return RecordOutcome::AlreadyPlayed;
    case Sent::Unreachable:
        break;
    }
    queue_.append(result);
    return RecordOutcome::Queued;
}

QVector<ResultRecord> ServerStore::lessonResults(const QString &lesson)
{
    const QString what = QStringLiteral("чтение результатов %1").arg(UpperCp1251(lesson));
    return inTransaction(what, [&] {
        settle(what, lesson);
        QSqlQuery q = run(what,
                          QStringLiteral("SELECT name, count, grade FROM kvizor.results "
                                         "WHERE lesson = ? ORDER BY id"),
                          {Text(UpperCp1251(lesson))});
        QVector<ResultRecord> records;
        while (q.next())
            records.append({UpperCp1251(q.value(0).toString()), q.value(1).toString(),
                            q.value(2).toString()});
        return records;
    });
}

QString ServerStore::clearLesson(const QString &lesson, const std::function<QString()> &)
{
    const QString what = QStringLiteral("очистка результатов %1").arg(UpperCp1251(lesson));
    const QVariant batch = inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT kvizor.clear_lesson(?)"),
                          {Text(UpperCp1251(lesson))});
        return q.next() ? q.value(0) : QVariant();
    });
    if (batch.isNull())
        return QString();
    return QStringLiteral("на сервере %1, среди очищенных результатов (очистка %2)")
        .arg(where(), batch.toString());
}

int ServerStore::bringBack(const QString &lesson)
{
    const QString what = QStringLiteral("возврат результатов %1").arg(UpperCp1251(lesson));
    return inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT kvizor.bring_back(?)"),
                          {Text(UpperCp1251(lesson))});
        return q.next() ? q.value(0).toInt() : 0;
    });
}

RecordOutcome ServerStore::recordNow(const QString &lesson, const QString &name, int count,
                                     const QString &grade)
{
    const QString what = QStringLiteral("запись результата");
    const QString outcome = inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT kvizor.record_result(?, ?, ?, ?, ?)"),
                          {Text(lesson), Text(name), count, Text(grade), Text(seat_)});
        return q.next() ? q.value(0).toString() : QString();
    });
    return outcome == QLatin1String("stored") ? RecordOutcome::Stored : RecordOutcome::AlreadyPlayed;
}

QStringList ServerStore::lessonCodes()
{
    const QString what = QStringLiteral("список занятий");
    return inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT code FROM kvizor.lessons ORDER BY code"), {});
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        return codes;
    });
}

ServerStore::Sent ServerStore::sendAnswer(const QueuedAnswer &queued)
{
    // The fields as the answer log writes them: the server checks them as the log's reader does.
    const QList<QByteArray> fields = AnswerLine(queued.answer).split('|');
    const AnswerRecord &a = queued.answer;
    const QString what = QStringLiteral("запись ответа");
    try {
        const QString outcome = inTransaction(what, [&] {
            QSqlQuery q = run(what,
                              QStringLiteral("SELECT kvizor.record_answer(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                              {queued.id, Text(a.lesson), QString::fromLatin1(fields.at(1)),
                               Text(a.questionFile), QString::fromLatin1(fields.at(3)), a.level,
                               QString::fromLatin1(fields.at(5)), QString::fromLatin1(fields.at(6)),
                               a.seconds, Text(queued.seat)});
            return q.next() ? q.value(0).toString() : QString();
        });
        return outcome == QLatin1String("stored") ? Sent::Stored : Sent::AlreadyPlayed;
    } catch (const ServerUnreachable &) {
        return Sent::Unreachable;
    }
}

bool ServerStore::recordAnswerNow(const AnswerRecord &answer, const QString &id)
{
    switch (sendAnswer({id, answer, seat_})) {
    case Sent::Stored:
        return true;
    case Sent::AlreadyPlayed:
        return false;
    case Sent::Unreachable:
        break;
    }
    throw ServerUnreachable(QStringLiteral("Нет связи с сервером %1").arg(where()));
}

void ServerStore::recordAnswer(const AnswerRecord &answer)
{
    AnswerLine(answer); // what the log could not hold is refused here, before it is queued
    const QueuedAnswer queued{QUuid::createUuid().toString(QUuid::WithoutBraces), answer, seat_};
    if (sendQueued() > 0 || sendAnswer(queued) == Sent::Unreachable)
        queue_.append(queued);
}

AnswerLog ServerStore::lessonAnswers(const QString &lesson)
{
    const QString what = QStringLiteral("чтение ответов %1").arg(UpperCp1251(lesson));
    return inTransaction(what, [&] {
        settle(what, lesson);
        QSqlQuery q = run(what,
                          QStringLiteral("SELECT lesson, question_file, student_key || '|' || "
                                         "digest || '|' || level || '|' || choice || '|' || "
                                         "lifelines || '|' || seconds FROM kvizor.answers "
                                         "WHERE lesson = ? ORDER BY id"),
                          {Text(UpperCp1251(lesson))});
        AnswerLog log;
        int number = 0;
        while (q.next()) {
            ++number;
            // The row's fixed fields read as a log line's; the lesson and the file as stored.
            QString why;
            const QByteArray fixed = q.value(2).toString().toLatin1();
            const qsizetype afterKey = fixed.indexOf('|');
            std::optional<AnswerRecord> record =
                ParseAnswerLine("L|" + fixed.left(afterKey) + "|F" + fixed.mid(afterKey), &why);
            if (!record) {
                log.skipped.append({number, why});
                continue;
            }
            record->lesson = q.value(0).toString();
            record->questionFile = q.value(1).toString();
            log.answers.append(*record);
        }
        return log;
    });
}

// The base's records of levels 0..15 as the game reads the file, one row each, replacing the rows
// the base had: the fields split as the game splits them, the digest as the answers name the
// question.
void ServerStore::writeQuestionRows(const QString &what, const QString &questionFile,
                                    const QByteArray &bytes)
{
    const GameQuestionFile questions(bytes);
    QJsonArray rows;
    for (int level = 0; level <= 15; ++level) {
        for (int position = 0; position < questions.recordCount(level); ++position) {
            QString rest = questions.record(level, position);
            QJsonArray fields;
            fields << level << position;
            for (int field = 0; field < 6; ++field)
                fields << NextField(rest);
            fields << QuestionDigest(fields.at(2).toString(), fields.at(3).toString());
            rows.append(fields);
        }
    }
    run(what, QStringLiteral("DELETE FROM kvizor.questions WHERE base = ?"), {questionFile});
    run(what,
        QStringLiteral("INSERT INTO kvizor.questions (base, level, position, question, "
                       "right_answer, wrong1, wrong2, wrong3, explanation, digest) "
                       "SELECT ?, (r->>0)::integer, (r->>1)::integer, r->>2, r->>3, r->>4, "
                       "r->>5, r->>6, r->>7, r->>8 FROM jsonb_array_elements(?::jsonb) r"),
        {questionFile, QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))});
}

int ServerStore::fillQuestionRows()
{
    const QString what = QStringLiteral("разбор вопросников на вопросы");
    return inTransaction(what, [&] {
        QSqlQuery q = run(what,
                          QStringLiteral("SELECT name, bytes FROM kvizor.bases b WHERE NOT EXISTS "
                                         "(SELECT 1 FROM kvizor.questions q WHERE q.base = b.name) "
                                         "ORDER BY name"),
                          {});
        QVector<QPair<QString, QByteArray>> bases;
        while (q.next())
            bases.append({q.value(0).toString(), q.value(1).toByteArray()});
        q.finish();
        for (const auto &base : bases)
            writeQuestionRows(what, base.first, base.second);
        return int(bases.size());
    });
}

// A lesson whose time is over has its unfinished games ended before its games, results or answers
// are read.
void ServerStore::settle(const QString &what, const QString &lesson)
{
    run(what, QStringLiteral("SELECT kvizor.settle_lesson(?)"), {Text(UpperCp1251(lesson))});
}

std::unique_ptr<GameJudge> ServerStore::gameJudge()
{
    return std::make_unique<ServerGame>(*this);
}

QJsonObject ServerStore::callGame(const QString &what, const QString &sql,
                                  const QVariantList &values)
{
    const QString answer = inTransaction(what, [&] {
        QSqlQuery q = run(what, sql, values);
        return q.next() ? q.value(0).toString() : QString();
    });
    const QJsonDocument json = QJsonDocument::fromJson(answer.toUtf8());
    if (!json.isObject())
        throw QnError(QStringLiteral("Сервер %1 ответил на команду «%2» непонятно: %3")
                          .arg(where(), what, answer.left(200)));
    return json.object();
}

LessonOpening ServerStore::lessonOpening(const QString &code)
{
    const QString what = QStringLiteral("чтение срока занятия %1").arg(UpperCp1251(code));
    return inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT open, until FROM kvizor.lesson_opening(?)"),
                          {Text(code)});
        LessonOpening opening;
        if (q.next()) {
            opening.open = q.value(0).toBool();
            if (!q.value(1).isNull())
                opening.until = q.value(1).toDateTime();
        }
        return opening;
    });
}

void ServerStore::openLesson(const QString &code, int minutes)
{
    const QString what = QStringLiteral("открытие занятия %1").arg(UpperCp1251(code));
    inTransaction(what, [&] {
        run(what, QStringLiteral("SELECT kvizor.open_lesson(?, ?)"), {Text(code), qMax(0, minutes)});
    });
}

void ServerStore::closeLesson(const QString &code)
{
    const QString what = QStringLiteral("закрытие занятия %1").arg(UpperCp1251(code));
    inTransaction(what, [&] {
        run(what, QStringLiteral("SELECT kvizor.close_lesson(?)"), {Text(code)});
    });
}

QVector<LiveGame> ServerStore::lessonGames(const QString &lesson)
{
    const QString code = UpperCp1251(lesson);
    const QString what = QStringLiteral("чтение игр занятия %1").arg(code);
    return inTransaction(what, [&] {
        settle(what, code);
        QSqlQuery q = run(what,
                          QStringLiteral("SELECT name, seat_host, coalesce(host(seat_address), ''), "
                                         "level, lifelines, started_at, last_answer_at, finished, "
                                         "coalesce(grade, '') FROM kvizor.games WHERE lesson = ? "
                                         "ORDER BY started_at, id"),
                          {Text(code)});
        QVector<LiveGame> games;
        while (q.next()) {
            LiveGame game;
            game.name = q.value(0).toString();
            game.seatHost = q.value(1).toString();
            game.seatAddress = q.value(2).toString();
            game.level = q.value(3).toInt();
            game.lifelines = q.value(4).toUInt();
            game.startedAt = q.value(5).toDateTime();
            if (!q.value(6).isNull())
                game.lastAnswerAt = q.value(6).toDateTime();
            game.finished = q.value(7).toBool();
            game.grade = q.value(8).toString();
            games.append(game);
        }
        return games;
    });
}

bool ServerStore::listen()
{
    QSqlDriver *driver = QSqlDatabase::database(connectionName_, false).driver();
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return false;
    const QString channel = QStringLiteral("kvizor_games");
    if (!driver->subscribedToNotifications().contains(channel)
        && !driver->subscribeToNotification(channel))
        return false;
    if (!watching_)
        watching_ = QObject::connect(
            driver, &QSqlDriver::notification, driver,
            [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &payload) {
                if (name == QLatin1String("kvizor_games") && watcher_)
                    watcher_(payload.toString());
            });
    return true;
}

// A server that restarts ends the connection the notifications came on, and a teacher who only
// watches sends no command that would connect again. Whether it was lost is known without asking
// the server (the driver reads the connection's end as it waits for notifications), so it is
// looked at often; once the server answers again the store listens again and tells the watcher
// that anything may have changed meanwhile. A store never connected is left alone: its login is
// asked for when the teacher next needs the server, not by a timer.
void ServerStore::listenAgainIfLost()
{
    if (!watcher_ || !connectedOnce_ || connecting_ || !connectionLost())
        return;
    const int asked = loginsAsked_;
    try {
        connect();
    } catch (const ServerUnreachable &) {
        // Still away: tried again at the next look. A login the teacher was asked for and did
        // not give is not asked for again by the watch, only by the teacher's next command.
        if (loginsAsked_ != asked)
            rewatch_->stop();
        return;
    } catch (const QnError &) {
        // Refused (the schema): said when the teacher next needs the server, whose connection
        // listens again then.
        rewatch_->stop();
        return;
    }
    watcher_(QString());
}

bool ServerStore::watchResults(std::function<void(const QString &lesson)> changed)
{
    watcher_ = std::move(changed);
    if (!watcher_)
        return false;
    if (!rewatch_) {
        rewatch_ = std::make_unique<QTimer>();
        rewatch_->setInterval(kRewatchMs);
        QObject::connect(rewatch_.get(), &QTimer::timeout, rewatch_.get(),
                         [this] { listenAgainIfLost(); });
        rewatch_->start();
    }
    try {
        connect();
    } catch (const QnError &) {
        return false; // listened to when a later command connects
    }
    return listen();
}
