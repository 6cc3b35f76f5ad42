#pragma once
// The class's data kept in the data folder, as the programs have always kept them: the lesson
// registry "vorbal.ini" (lessons, layouts, the host's picture), the question files "*.faq" and the
// explanation documents beside them, and the results register "vorbal.rez". Every write goes whole
// or not at all, under the lock file that serialises the writers of all seats.

#include "classstore.h"

#include <memory>

class RegisterWatch;

class FolderStore : public ClassStore
{
public:
    // `folder` is the data folder, with or without a trailing separator.
    explicit FolderStore(const QString &folder);
    ~FolderStore() override;

    QString where() const override;
    bool isServer() const override { return false; }
    QString registerFile() const override;

    Lesson loadLesson(const QString &code, const Lesson &current) override;
    Lesson lessonTitles(const QString &code) override;
    QString questionFileOf(const QString &code) override;
    void saveLesson(const QString &code, const Lesson &lesson) override;
    Layout layout(int width, int height) override;
    QString hostPicture() override;

    // The file of that name in the folder (a relative name is taken from the folder), empty
    // when it is no file there.
    QString localBase(const QString &questionFile) override;
    // The document's file as the explanation names it (a relative name from the folder), also
    // when it is missing: the page view then says so, as it always has. Empty for a web address.
    QString localDocument(const QString &document) override;
    // Writes the bytes into the folder's file atomically, then copies each explanation document
    // the base names by a relative name from `documentFolder` when the folder lacks it.
    void storeBase(const QString &questionFile, const QByteArray &bytes,
                   const QString &documentFolder) override;
    // The "*.faq" files of the folder, sorted by name.
    QStringList bases() override;

    bool hasPlayed(const QString &lesson, const QString &name) override;
    // Checks and then writes, as the seats have always done: two seats that record the same name
    // at the very same moment may both store it, the later record replacing the earlier.
    RecordOutcome recordResult(const QString &lesson, const QString &name, int count,
                               const QString &grade) override;
    // Throws "Cannot open file %s" when the folder has no register at all.
    QVector<ResultRecord> lessonResults(const QString &lesson) override;
    // Erases the lesson's section; `keepCopy` runs under the register's lock first, and not at
    // all when there is nothing to erase (the result is empty then).
    QString clearLesson(const QString &lesson,
                        const std::function<QString()> &keepCopy = {}) override;
    // The folder's copy of a cleared register is the teacher's to restore: throws QnError.
    int bringBack(const QString &lesson) override;

    // Appends to the answer log "vorbal.ans" (AppendAnswer).
    void recordAnswer(const AnswerRecord &answer) override;
    // All in one append to the log (AppendAnswers): all of them or none.
    void recordAnswers(const QVector<AnswerRecord> &answers) override;
    // The lesson's lines of the answer log (ReadAnswerLog); a missing log is an empty one.
    AnswerLog lessonAnswers(const QString &lesson) override;

    // Calls `changed("")` when the results register is written, removed or made, by any
    // program: the register file and the folder are watched (a write replaces the file by a
    // rename, and a folder where nobody played yet has none), and a burst of changes within
    // RegisterSettleMs brings one call, once the register's size or times differ from those of
    // the last call. An empty `changed` stops watching.
    bool watchResults(std::function<void(const QString &lesson)> changed) override;
    static constexpr int RegisterSettleMs = 150;

private:
    QString folder_; // with a trailing separator
    std::unique_ptr<RegisterWatch> watch_;
};
