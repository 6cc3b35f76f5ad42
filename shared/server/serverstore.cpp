#include "serverstore.h"

#include "cp1251.h"
#include "explanationaddress.h"
#include "qnerror.h"
#include "questionfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QSaveFile>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <libpq-fe.h>

#include <atomic>
#include <type_traits>

namespace {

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
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    db.setConnectOptions(address_.connectOptions);
}

ServerStore::~ServerStore()
{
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
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.isValid())
        throw QnError(QStringLiteral("Для работы с сервером %1 нужен драйвер PostgreSQL для Qt "
                                     "(пакет libqt6sql6-psql), а он не установлен")
                          .arg(where()));
    if (db.isOpen() && !connectionLost())
        return;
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

QString ServerStore::cacheFile(const QString &kind, const QString &name,
                               const QString &fileName) const
{
    return cacheFolder_ + QLatin1Char('/') + kind + QLatin1Char('/') + ShortHash(name)
        + QLatin1Char('/') + fileName;
}

QString ServerStore::localBase(const QString &questionFile)
{
    const QString what = QStringLiteral("загрузка вопросника %1").arg(questionFile);
    const QByteArray bytes = inTransaction(what, [&] {
        QSqlQuery q = run(what, QStringLiteral("SELECT bytes FROM kvizor.bases WHERE name = ?"),
                          {questionFile});
        return q.next() ? q.value(0).toByteArray() : QByteArray();
    });
    if (bytes.isNull())
        return QString();
    MakePrivateFolder(cacheFolder_);
    const QString path = cacheFile(QStringLiteral("bases"), questionFile,
                                   QStringLiteral("base.faq"));
    WritePrivateFile(path, bytes);
    return path;
}

QString ServerStore::localDocument(const QString &document)
{
    const QString known = fetchedDocuments_.value(document);
    if (!known.isEmpty() && QFileInfo::exists(known))
        return known;
    const QString what = QStringLiteral("загрузка пояснения %1").arg(document);
    struct Fetched
    {
        bool found = false;
        QByteArray bytes;
        QVector<QPair<QString, QByteArray>> files;
    };
    const Fetched fetched = inTransaction(what, [&] {
        Fetched f;
        QSqlQuery q = run(what, QStringLiteral("SELECT bytes FROM kvizor.documents WHERE name = ?"),
                          {document});
        if (!q.next())
            return f;
        f.found = true;
        f.bytes = q.value(0).toByteArray();
        QSqlQuery parts = run(what,
                              QStringLiteral("SELECT path, bytes FROM kvizor.document_files "
                                             "WHERE document = ? ORDER BY path"),
                              {document});
        while (parts.next())
            f.files.append({parts.value(0).toString(), parts.value(1).toByteArray()});
        return f;
    });
    if (!fetched.found)
        return QString();
    MakePrivateFolder(cacheFolder_);
    QString fileName = QFileInfo(QString(document).replace(QLatin1Char('\\'), QLatin1Char('/')))
                           .fileName();
    if (fileName.isEmpty())
        fileName = QStringLiteral("document");
    const QString path = cacheFile(QStringLiteral("documents"), document, fileName);
    WritePrivateFile(path, fetched.bytes);
    const QDir folder = QFileInfo(path).absoluteDir();
    for (const auto &file : fetched.files)
        if (IsInnerPath(file.first))
            WritePrivateFile(folder.filePath(QDir::cleanPath(file.first)), file.second);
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
    return queue_.drain([this](const QueuedResult &result) {
        try {
            // Already played: the result got there before (its answer was lost), or the name
            // played elsewhere meanwhile; either way the server keeps one result.
            return send(result) == Sent::Unreachable ? ResultQueue::Delivery::Unreachable
                                                     : ResultQueue::Delivery::Delivered;
        } catch (const QnError &) {
            return ResultQueue::Delivery::Refused;
        }
    });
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

void ServerStore::recordAnswer(const AnswerRecord &)
{
    throw QnError(QStringLiteral("Сервер %1 пока не принимает ответы на вопросы.").arg(where()));
}

AnswerLog ServerStore::lessonAnswers(const QString &)
{
    throw QnError(QStringLiteral("Сервер %1 пока не хранит ответы на вопросы.").arg(where()));
}
