#pragma once
// A school server's store as the teacher's pages see it, over a data folder for the lessons and
// results: it keeps when lessons are opened and closed, records each opening and closing, hands
// out the games a test sets, and keeps the watcher of results that the test fires by hand.

#include "folderstore.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <functional>

class FakeLiveStore : public FolderStore
{
public:
    using FolderStore::FolderStore;

    QString where() const override { return QStringLiteral("host=fake dbname=class"); }
    bool isServer() const override { return true; }
    bool keepsLessonOpenings() const override { return true; }
    LessonOpening lessonOpening(const QString &code) override
    {
        ++openingReads;
        return openings.value(code);
    }
    // Opened until now + minutes by the local clock; "open CODE MINUTES" is recorded.
    void openLesson(const QString &code, int minutes) override
    {
        calls << QStringLiteral("open %1 %2").arg(code).arg(minutes);
        LessonOpening opening;
        if (minutes > 0)
            opening.until = QDateTime::currentDateTime().addSecs(minutes * 60);
        openings[code] = opening;
    }
    // "close CODE" is recorded.
    void closeLesson(const QString &code) override
    {
        calls << QStringLiteral("close %1").arg(code);
        openings[code] = LessonOpening{false, {}};
    }
    QVector<LiveGame> lessonGames(const QString &lesson) override
    {
        ++gameReads;
        return games.value(lesson);
    }
    bool watchResults(std::function<void(const QString &)> changed) override
    {
        watcher = std::move(changed);
        return true;
    }
    // What the server's notification does: calls the watcher with the lesson.
    void fire(const QString &lesson) const
    {
        if (watcher)
            watcher(lesson);
    }

    QStringList calls;
    QHash<QString, LessonOpening> openings;
    QHash<QString, QVector<LiveGame>> games;
    int openingReads = 0;
    int gameReads = 0;
    std::function<void(const QString &)> watcher;
};
