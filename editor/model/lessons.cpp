/*
 * Checks and stores what the lessons page edits: the reference lists, the topic map and the
 * lessons, plus uploading question files to a school's server. LineProblem enforces the rule that
 * every stored text must fit on one CP1251 line. TopicProblem, CheckStorableLesson and
 * SaveReferenceEntry build on it. SaveLessonPage checks everything before it writes, uploads the
 * base, then saves the lesson and then the topic. SendSavedBase reuses ServerNamesOf and
 * QuestionFileBytes to re-send a base that has just been saved, and turns the store's error into a
 * message instead of throwing it.
 */
#include "lessons.h"

#include "cp1251.h"
#include "inifile.h"
#include "filetools.h"
#include "qnerror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// What keeps a text from standing as one line of a CP1251 file, or the empty text.
QString LineProblem(const QString &text)
{
    // CR, LF and NUL all give the same "line break" refusal, because any of them would split or
    // cut the line.
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
        || text.contains(QChar(0)))
        return QStringLiteral("содержит перенос строки");
    // Each code point is tested on its own, so the message can name the first character that
    // CP1251 cannot hold.
    for (const uint code : text.toUcs4()) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        if (!IsCp1251(one))
            return QStringLiteral("содержит знак «%1», которого нет в кодировке Windows-1251")
                .arg(one);
    }
    return QString();
}

// A topic is a key of the map: besides one line of CP1251 it must not hold "=" (the key would
// end there) nor begin with "[" (a section header) or ";" (a comment).
QString TopicProblem(const QString &topic)
{
    const QString problem = LineProblem(topic);
    if (!problem.isEmpty())
        return problem;
    // "=" is refused anywhere in the topic, but "[" and ";" only at the start after trimming,
    // because the INI reader would see the trimmed key.
    if (topic.contains(QLatin1Char('=')))
        return QStringLiteral("содержит знак «=»");
    const QString trimmed = topic.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) || trimmed.startsWith(QLatin1Char(';')))
        return QStringLiteral("начинается со знака «%1»").arg(trimmed.front());
    return QString();
}

QByteArray QuestionFileBytes(const QString &path)
{
    QFile file(path);
    // The failure is thrown as QnError, so SendSavedBase can catch it and report it alongside the
    // store's own errors.
    if (!file.open(QIODevice::ReadOnly))
        throw QnError(QStringLiteral("Не удалось прочитать файл вопросов %1: %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
    return file.readAll();
}

} // namespace

QString TopicMapPath(const QString &folder)
{
    return folder + TopicMapFileName();
}

QString EditorFilesFolder(const ClassStore &store)
{
    if (!store.isServer())
        return QString();
    // The server's address is hashed with SHA-1 and cut to its first 16 hex digits. Each server
    // therefore gets its own folder under the user's writable data location, with a name that is
    // safe as a path.
    const QString server = QString::fromLatin1(
        QCryptographicHash::hash(store.where().toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Tarnel/Dremix/server-") + server + QLatin1Char('/');
    // A failure of mkpath is ignored here; a later write into the folder is what reports it.
    QDir().mkpath(folder);
    return folder;
}

QString UnquotedPath(const QString &path)
{
    // The length of at least two keeps a lone quote from being treated as both the opening and the
    // closing quote.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        return path.mid(1, path.size() - 2);
    return path;
}

QStringList LoadReferenceList(const QString &listFile)
{
    if (!QFile::exists(listFile))
        return {};
    LineBuffer lines;
    lines.loadFromFile(listFile);
    return lines.lines;
}

QStringList LoadTopics(const QString &folder)
{
    QStringList topics;
    IniListSection(TopicMapPath(folder), TopicSection(), topics);
    return topics;
}

QString TopicQuestionFile(const QString &topic, const QString &folder)
{
    return IniReadText(TopicMapPath(folder), TopicSection(), topic, QString());
}

bool SaveReferenceEntry(QString &text, QStringList &items, const QString &listFile)
{
    // A blank text returns false before any check, so it never throws.
    if (text.trimmed().isEmpty())
        return false;
    const QString problem = LineProblem(text);
    if (!problem.isEmpty())
        throw QnError(QStringLiteral("Название «%1» %2.\rЕго нельзя внести в список %3.")
                          .arg(text, problem, listFile));
    // The duplicate test runs on the upper-cased text and is case-sensitive, so "abc" matches an
    // existing "ABC".
    text = UpperCp1251(text);
    if (items.contains(text, Qt::CaseSensitive))
        return false;
    // The file is written before `items`, so a throwing AppendText leaves `items` unchanged.
    AppendText(text, listFile, true);
    items.append(text);
    return true;
}

QString CheckStorableLesson(const QString &code, const Lesson &lesson)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("Не задан шифр занятия!");
    QString problem = LineProblem(code);
    // The "]" check runs only when the line itself is fine, so only one problem is reported.
    if (problem.isEmpty() && code.contains(QLatin1Char(']')))
        problem = QStringLiteral("содержит знак «]»");
    if (!problem.isEmpty())
        return QStringLiteral("Шифр занятия «%1» %2.\rТакой шифр нельзя записать в файл занятий.")
            .arg(code, problem);
    problem = TopicProblem(lesson.topic);
    if (!problem.isEmpty())
        return QStringLiteral("Тема «%1» %2.\rТакую тему нельзя записать в список тем.")
            .arg(lesson.topic, problem);
    // The fields hold references to the lesson's own strings, so no text is copied. Each label is
    // UTF-8 and decoded only for the message.
    const struct
    {
        const char *label;
        const QString &value;
    } fields[] = {{"Факультет", lesson.faculty},    {"Курс", lesson.course},
                  {"Группа", lesson.group},         {"Дисциплина", lesson.discipline},
                  {"Вопросы", lesson.questionFile}};
    for (const auto &field : fields) {
        problem = LineProblem(field.value);
        if (!problem.isEmpty())
            return QStringLiteral("Поле «%1» %2.\rТакой текст нельзя записать в файл занятий.")
                .arg(QString::fromUtf8(field.label), problem);
    }
    return QString();
}

void SaveLessonPage(const QString &code, const Lesson &lesson, ClassStore &store,
                    const QString &folder)
{
    // Every check runs before the first write, so a refused lesson leaves the server, the store
    // and the map untouched.
    const QString refusal = CheckStorableLesson(code, lesson);
    if (!refusal.isEmpty())
        throw QnError(refusal);
    if (store.isServer() && !lesson.questionFile.trimmed().isEmpty()) {
        const QFileInfo base(UnquotedPath(lesson.questionFile.trimmed()));
        // A name that is not a file here is skipped, so a base that only the server knows is left
        // as it is there.
        if (base.isFile()) {
            // Explanation documents are named as the game finds them from the data folder.
            store.storeBase(lesson.questionFile, QuestionFileBytes(base.absoluteFilePath()),
                            DataFolder());
        }
    }
    store.saveLesson(code, lesson);
    // The topic is written only after the lesson has been saved; a failing save throws first and
    // leaves the map unchanged.
    if (!lesson.topic.trimmed().isEmpty())
        IniWriteText(TopicMapPath(folder), TopicSection(), lesson.topic, lesson.questionFile);
}

QStringList ServerNamesOf(const QString &path, const QStringList &serverBases,
                          const QString &dataFolder)
{
    // Canonical paths let a relative, quoted or linked name match the same file. A path that does
    // not exist gives an empty result, and then no name can match.
    const QString saved = QFileInfo(path).canonicalFilePath();
    if (saved.isEmpty())
        return {};
    QStringList names;
    for (const QString &name : serverBases) {
        const QString file = UnquotedPath(name.trimmed());
        // QDir::filePath returns an absolute name unchanged, so full paths among the server's
        // names are compared as they are.
        if (!file.isEmpty() && QFileInfo(QDir(dataFolder).filePath(file)).canonicalFilePath() == saved)
            names << name;
    }
    return names;
}

QString SendSavedBase(ClassStore &store, const QString &path, const QString &dataFolder)
{
    if (!store.isServer())
        return QString();
    try {
        const QStringList names = ServerNamesOf(path, store.bases(), dataFolder);
        if (names.isEmpty())
            return QString();
        // The file is read once, and the same bytes go up under every name the server holds it by.
        const QByteArray bytes = QuestionFileBytes(path);
        for (const QString &name : names)
            store.storeBase(name, bytes, dataFolder);
        return QString();
    } catch (const QnError &e) {
        // Any QnError from reading the file or from the store becomes this message. The local file
        // stays saved.
        return QStringLiteral("Файл вопросов %1 сохранён, но на сервер %2 не отправлен.\r%3\r"
                              "На сервере остался прежний вопросник: занятия играют его. Чтобы "
                              "отправить исправленный, сохраните вопросник ещё раз (Ctrl+S), "
                              "когда сервер ответит.")
            .arg(QDir::toNativeSeparators(path), store.where(), e.message());
    }
}
