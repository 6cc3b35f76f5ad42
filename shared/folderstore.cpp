/*
 * Keeps the class's data in one data folder by passing the folder path to the shared file helpers.
 * Each FolderStore method is a thin wrapper around one of them; the only state is the folder path
 * and an optional watch. RegisterWatch follows the results register: a QFileSystemWatcher on the
 * file and its folder restarts a single-shot timer, and only when the timer fires is the file's
 * signature compared with the last one seen. The watch is owned by FolderStore and replaced on
 * each watchResults call.
 */
#include "folderstore.h"

#include "atomicfile.h"
#include "explanationaddress.h"
#include "filetools.h"
#include "qnerror.h"
#include "questionfile.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

// Watches the results register for FolderStore::watchResults.
class RegisterWatch
{
public:
    // seen_ is taken at construction, so the first callback needs a real change after the watch
    // starts. file_ is declared before seen_, so signature() already has it.
    RegisterWatch(const QString &file, std::function<void(const QString &)> changed)
        : file_(file), changed_(std::move(changed)), seen_(signature())
    {
        // Every file or folder event restarts this timer. A burst of events closer together than
        // RegisterSettleMs ends in one settled() call.
        settle_.setSingleShot(true);
        settle_.setInterval(FolderStore::RegisterSettleMs);
        QObject::connect(&settle_, &QTimer::timeout, [this] { settled(); });
        const auto wake = [this] { settle_.start(); };
        QObject::connect(&watcher_, &QFileSystemWatcher::fileChanged, wake);
        QObject::connect(&watcher_, &QFileSystemWatcher::directoryChanged, wake);
        // The folder is watched so that a register that appears later, or is replaced by a rename,
        // still raises an event.
        watcher_.addPath(QFileInfo(file_).absolutePath());
        follow();
    }

private:
    // What tells one state of the register from another: a rename over it changes the change
    // time even when the size and the modification time happen to match.
    QString signature() const
    {
        const QFileInfo info(file_);
        // A missing register gives an empty signature. Removing an existing register is therefore
        // a change, while folder events with the register still missing are not.
        if (!info.exists())
            return QString();
        return QStringLiteral("%1 %2 %3")
            .arg(info.size())
            .arg(info.lastModified().toMSecsSinceEpoch())
            .arg(info.metadataChangeTime().toMSecsSinceEpoch());
    }
    // The file is watched again once it is (back) in place: a rename over it ends its watch.
    void follow()
    {
        // The file is added only when it exists and is not yet watched, so repeated calls add
        // nothing twice.
        if (!watcher_.files().contains(file_) && QFileInfo::exists(file_))
            watcher_.addPath(file_);
    }
    void settled()
    {
        follow();
        const QString now = signature();
        // For example, a change to another file in the folder wakes the timer but leaves the
        // signature equal, so no call is made.
        if (now == seen_)
            return;
        seen_ = now;
        // The call may replace this watch: nothing of it is touched after.
        const auto call = changed_;
        call(QString());
    }

    QString file_;
    std::function<void(const QString &)> changed_;
    QString seen_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
};

FolderStore::FolderStore(const QString &folder) : folder_(WithSeparator(folder)) {}

FolderStore::~FolderStore() = default;

QString FolderStore::where() const
{
    return DisplayPath(folder_);
}

QString FolderStore::registerFile() const
{
    return ResultsPath(folder_);
}

Lesson FolderStore::loadLesson(const QString &code, const Lesson &current)
{
    return LoadLesson(code, current, folder_);
}

Lesson FolderStore::lessonTitles(const QString &code)
{
    return ReadLessonTitles(code, folder_);
}

QString FolderStore::questionFileOf(const QString &code)
{
    return FindQuestionFile(code, folder_);
}

void FolderStore::saveLesson(const QString &code, const Lesson &lesson)
{
    SaveLesson(code, lesson, folder_);
}

Layout FolderStore::layout(int width, int height)
{
    return ReadLayout(width, height, folder_);
}

QString FolderStore::hostPicture()
{
    return ReadHostPicture(folder_);
}

QString FolderStore::localBase(const QString &questionFile)
{
    // An empty name returns at once. An absolute name is taken as it is by QDir::filePath.
    if (questionFile.isEmpty())
        return QString();
    const QString path = QDir(folder_).filePath(questionFile);
    return QFileInfo(path).isFile() ? path : QString();
}

QString FolderStore::localDocument(const QString &document)
{
    return ExplanationAddress(folder_, document).toLocalFile();
}

void FolderStore::storeBase(const QString &questionFile, const QByteArray &bytes,
                            const QString &documentFolder)
{
    // The base is replaced even when no documents are to be copied.
    ReplaceFile(QDir(folder_).filePath(questionFile), bytes);
    if (documentFolder.isEmpty())
        return;
    QVector<QuestionRow> rows;
    ReadQuestionRows(SplitFileLines(bytes), rows);
    for (const QuestionRow &row : rows) {
        // Rows without a document name, or whose name NamesStoredDocument rejects, are skipped.
        if (row.A5.isEmpty() || !NamesStoredDocument(row.A5))
            continue;
        const QString target = QDir(folder_).filePath(row.A5);
        // A document the folder already has is left as it is, never overwritten.
        if (QFileInfo::exists(target))
            continue;
        MakeFolders(QFileInfo(target).path());
        CopyOneFile(QDir(documentFolder).filePath(row.A5), target);
    }
}

QStringList FolderStore::bases()
{
    return QDir(folder_).entryList({QStringLiteral("*.faq")}, QDir::Files, QDir::Name);
}

bool FolderStore::hasPlayed(const QString &lesson, const QString &name)
{
    return !ReadResult(lesson, name, folder_).isEmpty();
}

RecordOutcome FolderStore::recordResult(const QString &lesson, const QString &name, int count,
                                        const QString &grade)
{
    // An existing result is left untouched; only a name with no result is written.
    if (hasPlayed(lesson, name))
        return RecordOutcome::AlreadyPlayed;
    WriteResult(lesson, name, count, grade, folder_);
    return RecordOutcome::Stored;
}

QVector<ResultRecord> FolderStore::lessonResults(const QString &lesson)
{
    // Counting first keeps the grade sheet's old refusals: "Cannot open file" without a register,
    // nothing for a section that has no lines.
    if (CountLessonLines(lesson, folder_) == 0)
        return {};
    return ReadLessonResults(lesson, folder_);
}

QString FolderStore::clearLesson(const QString &lesson, const std::function<QString()> &keepCopy)
{
    QString copy;
    // The copy's name is captured by reference. It stays empty when EraseLesson does not run the
    // lambda.
    EraseLesson(lesson, folder_, [&] {
        if (keepCopy)
            copy = keepCopy();
    });
    return copy;
}

int FolderStore::bringBack(const QString &)
{
    // This method always throws, and the message names the register's path.
    throw QnError(QStringLiteral("Очищенные результаты занятия лежат в копии файла результатов, "
                                 "сделанной при очистке (в корзине или рядом с файлом %1).\r"
                                 "Папка данных не возвращает их сама: верните копию оттуда.")
                      .arg(DisplayPath(registerFile())));
}

void FolderStore::recordAnswer(const AnswerRecord &answer)
{
    AppendAnswer(answer, folder_);
}

void FolderStore::recordAnswers(const QVector<AnswerRecord> &answers)
{
    AppendAnswers(answers, folder_);
}

AnswerLog FolderStore::lessonAnswers(const QString &lesson)
{
    return ReadAnswerLog(lesson, folder_);
}

bool FolderStore::watchResults(std::function<void(const QString &lesson)> changed)
{
    // The old watch is destroyed first, so at most one watch exists. The method returns true in
    // every case.
    watch_.reset();
    if (changed)
        watch_ = std::make_unique<RegisterWatch>(registerFile(), std::move(changed));
    return true;
}
