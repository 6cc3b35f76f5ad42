/*
 * Supplies the game's random draws (an integer in a range, the answer order, the two buttons
 * fifty-fifty empties) and picks the next question record for a level. QuestionCursors keeps each
 * level's moved cursor in memory until save() writes them all in one settings write. LoadFaq reads
 * a level's cursor through it, draws the record there and moves the cursor one past it.
 */
#include "gamestate.h"

#include "qnerror.h"
#include "settings.h"

namespace {
// Passed as `missing` so LoadFaq can tell an absent cursor from a stored one.
constexpr int kNoCursor = 999;
}

int DrawInt(std::mt19937 &random, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(random);
}

QString DrawAnswerOrder(std::mt19937 &random)
{
    // Draws from 0..4 and keeps each digit 1..4 not yet taken.
    QString order;
    // Rejection loop: 0 and repeated digits are skipped, so it ends once all four are in; draws 2,
    // 0, 2, 4, 1, 3 give "2413".
    while (order.size() < 4) {
        const int drawn = DrawInt(random, 0, 4);
        const QChar digit(QLatin1Char(char('0' + drawn)));
        if (drawn >= 1 && !order.contains(digit))
            order += digit;
    }
    return order;
}

std::array<int, 2> DrawFiftyFifty(int correctButton, std::mt19937 &random)
{
    std::array<int, 2> emptied = {0, 0};
    int count = 0;
    while (count < 2) {
        const int button = DrawInt(random, 1, 4);
        // The second pick also skips the first, so the two buttons always differ; with correct
        // button 3, draws 3, 1, 1, 4 give {1, 4}.
        if (button == correctButton || (count == 1 && button == emptied[0]))
            continue;
        emptied[std::size_t(count++)] = button;
    }
    return emptied;
}

int QuestionCursors::read(int level, int missing) const
{
    // An unsaved move wins over the settings store.
    const auto moved = moved_.constFind(level);
    if (moved != moved_.constEnd())
        return *moved;
    return SettingReadNumber(KvizorSection(), QString::number(level), missing);
}

void QuestionCursors::save(const QVector<QPair<QString, int>> &with)
{
    QVector<QPair<QString, int>> values = with;
    for (auto it = moved_.constBegin(); it != moved_.constEnd(); ++it)
        values.append({QString::number(it.key()), it.value()});
    if (values.isEmpty())
        return;
    SettingWriteNumbers(KvizorSection(), values);
    // Cleared only after the write returns, so a throwing write leaves the moves for a later save.
    moved_.clear();
}

QString LoadFaq(const GameQuestionFile &questions, int level, std::mt19937 &random,
                QuestionCursors &cursors)
{
    const int records = questions.recordCount(level);
    // Random numbers are drawn only for a level with no cursor at all.
    int k = cursors.read(level, kNoCursor);
    if (k == kNoCursor) // missing: start at a random place; a stored 999 stays 999
        k = cursors.read(level, DrawInt(random, 0, 24));
    // With 10 records, a cursor of -1 or 12 restarts at 0.
    if (k < 0 || k >= records)
        k = 0;
    if (records == 0)
        throw QnError(QStringLiteral("List index out of bounds (%1)").arg(k));
    // May store one past the end: after k = 9 of 10 it stores 10, and the next draw restarts at 0.
    cursors.move(level, k + 1);
    return questions.record(level, k);
}

QList<int> EmptyLevels(const GameQuestionFile &questions)
{
    QList<int> empty;
    for (int level = 1; level <= 15; ++level) {
        if (questions.recordCount(level) == 0)
            empty.append(level);
    }
    return empty;
}
