#pragma once
// Lessons opened and closed for play, and a lesson's games as the teacher watches them while the
// class plays, without widgets: the words that say whether a lesson is open, the checks before
// a lesson is opened or closed, and the table of the games with the ones to look at marked.

#include "classstore.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>
#include <QVector>

// The longest opening a teacher may set: a school day and night.
constexpr int MaxOpeningMinutes = 24 * 60;

// Whether the lesson may be played, in words: "открыто до 14:35" (the date before the time when
// it closes on another day than `now`), "открыто" (until it is closed), "закрыто".
QString OpeningStateText(const LessonOpening &opening, const QDateTime &now);

// The code typed for a lesson to open or close: without blanks at its ends, upper-cased. Throws
// QnError asking for it when nothing is typed.
QString LessonCodeToOpen(const QString &typed);

// Opens the lesson now for `minutes` (0: until it is closed). Throws QnError when the minutes lie
// outside 0..MaxOpeningMinutes, and the store's error when it cannot open it.
void OpenLessonFor(ClassStore &store, const QString &code, int minutes);

// The question asked before a lesson is closed: what becomes of the games being played.
QString CloseLessonQuestion(const QString &code);

// How many of a lesson's games are being played and how many ended.
struct LiveCounts
{
    int playing = 0;
    int finished = 0;
};
LiveCounts CountLiveGames(const QVector<LiveGame> &games);
// "Играют: 3 · закончили: 12".
QString LiveCountsText(const LiveCounts &counts);

// What makes a game worth a look, as flags.
enum LiveMark : unsigned {
    NoLiveMark = 0,
    // Its address lies outside the network most of the lesson's games come from (IPv4: the
    // first three numbers; IPv6: the first four groups): a seat outside the class's room.
    OtherNetwork = 1,
    // Another unfinished game of the lesson is played from the same address at the same time:
    // one seat playing for two names.
    SharedAddress = 2,
};
// The network part of an address as above, for comparing; empty for an empty or unreadable one.
QString NetworkOf(const QString &address);
// The marks of each game, in the games' order. Games without an address are never marked.
QVector<unsigned> MarkLiveGames(const QVector<LiveGame> &games);
// The marks in words ("другая сеть; два имени с одного адреса"), empty for none.
QString LiveMarkText(unsigned marks);

// The games of one lesson, a row each in the order they started.
class LiveGamesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Host, Address, Level, Lifelines, Started, LastAnswer, Grade, Mark, ColumnCount };
    // The row's LiveMark flags (unsigned), for the view to colour the rows to look at.
    static constexpr int MarksRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    // The games shown; times of `today` show without their date.
    void setGames(const QVector<LiveGame> &games, const QDate &today = QDate::currentDate());
    const QVector<LiveGame> &games() const { return m_games; }
    const QVector<unsigned> &marks() const { return m_marks; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString timeText(const QDateTime &time) const;

    QVector<LiveGame> m_games;
    QVector<unsigned> m_marks;
    QDate m_today;
};
