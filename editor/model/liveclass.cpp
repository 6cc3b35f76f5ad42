/*
 * Turns lesson openings and live games into words and table cells for the teacher. Codes and
 * minutes are checked here before ClassStore opens a lesson. Games are marked by reducing each
 * seat address to a network prefix with NetworkOf, taking the most common prefix as the class's
 * network, and counting unfinished games per exact address. LiveGamesModel keeps games and marks
 * side by side, recomputing marks on each setGames, and serves them as cells, tooltips and
 * MarksRole.
 */
#include "liveclass.h"

#include "cp1251.h"
#include "qnerror.h"

#include <QHash>
#include <QStringList>

#include <initializer_list>
#include <utility>

QString OpeningStateText(const LessonOpening &opening, const QDateTime &now)
{
    if (!opening.open)
        return QStringLiteral("закрыто");
    if (!opening.until.isValid())
        return QStringLiteral("открыто");
    const QDateTime until = opening.until.toLocalTime();
    // Both sides are compared as local dates; only a closing on another day gets its date shown
    // before the time.
    const QString format = until.date() == now.toLocalTime().date() ? QStringLiteral("HH:mm")
                                                                     : QStringLiteral("dd.MM.yyyy HH:mm");
    return QStringLiteral("открыто до %1").arg(until.toString(format));
}

QString LessonCodeToOpen(const QString &typed)
{
    // Trimmed before upper-casing, so a code of only blanks becomes empty and is refused.
    const QString code = UpperCp1251(typed.trimmed());
    if (code.isEmpty())
        throw QnError(QStringLiteral("Введите шифр занятия, которое нужно открыть или закрыть."));
    return code;
}

void OpenLessonFor(ClassStore &store, const QString &code, int minutes)
{
    // The range is inclusive: 0 (open until closed) through MaxOpeningMinutes are passed on, e.g.
    // 1440 is accepted and 1441 refused.
    if (minutes < 0 || minutes > MaxOpeningMinutes)
        throw QnError(QStringLiteral("Занятие можно открыть на время от 1 до %1 минут или до "
                                     "закрытия, а не на %2 минут.")
                          .arg(MaxOpeningMinutes)
                          .arg(minutes));
    store.openLesson(code, minutes);
}

QString CloseLessonQuestion(const QString &code)
{
    return QStringLiteral("Закрыть занятие %1?\r\nНовые игры не начнутся, ответы больше не "
                          "принимаются. Незаконченные игры закончатся с оценкой за достигнутый "
                          "уровень.")
        .arg(code);
}

LiveCounts CountLiveGames(const QVector<LiveGame> &games)
{
    LiveCounts counts;
    for (const LiveGame &game : games)
        ++(game.finished ? counts.finished : counts.playing);
    return counts;
}

QString LiveCountsText(const LiveCounts &counts)
{
    return QStringLiteral("Играют: %1 · закончили: %2").arg(counts.playing).arg(counts.finished);
}

namespace {

// The eight groups of an IPv6 address in full, empty when it is none.
QStringList Ipv6Groups(const QString &address)
{
    // More than one "::" leaves three or more parts and is refused. For "fe80::1", head is [fe80],
    // tail is [1], and six zero groups go between.
    const QStringList halves = address.split(QStringLiteral("::"));
    if (halves.size() > 2)
        return {};
    const auto groups = [](const QString &part) {
        // An empty part, as before a leading "::" or after a trailing one, gives no groups rather
        // than one empty group.
        return part.isEmpty() ? QStringList() : part.split(QLatin1Char(':'));
    };
    QStringList head = groups(halves.at(0));
    const QStringList tail = halves.size() == 2 ? groups(halves.at(1)) : QStringList();
    const qsizetype missing = 8 - head.size() - tail.size();
    // Without "::" exactly eight groups are needed; more than eight groups is refused either way.
    if (missing < 0 || (halves.size() == 1 && missing != 0))
        return {};
    for (qsizetype i = 0; i < missing; ++i)
        head << QStringLiteral("0");
    head << tail;
    for (QString &group : head) {
        bool ok = false;
        const uint value = group.toUInt(&ok, 16);
        if (!ok || group.size() > 4)
            return {};
        // Rewriting each group in hex without leading zeros makes "0DB8" and "db8" compare equal.
        // An empty group fails toUInt and refuses the whole address.
        group = QString::number(value, 16);
    }
    return head;
}

} // namespace

QString NetworkOf(const QString &address)
{
    QString text = address.trimmed();
    // indexOf gives -1 when there is no '/', and left(-1) keeps the whole string, so only a
    // present suffix is cut.
    text = text.left(text.indexOf(QLatin1Char('/')));                       // "10.0.0.5/32"
    text = text.left(text.indexOf(QLatin1Char('%')));                       // "fe80::1%eth0"
    if (text.startsWith(QStringLiteral("::ffff:"), Qt::CaseInsensitive) && text.contains(QLatin1Char('.')))
        text = text.mid(7); // an IPv4 seat seen through an IPv6 socket
    const QStringList numbers = text.split(QLatin1Char('.'));
    if (numbers.size() == 4) {
        for (const QString &n : numbers) {
            bool ok = false;
            // An empty number, as in "10..0.5", fails toUInt and makes the address unreadable.
            if (n.toUInt(&ok) > 255 || !ok)
                return QString();
        }
        return numbers.mid(0, 3).join(QLatin1Char('.'));
    }
    // Lower-cased so hex letters compare without case: "FE80::1" gives "fe80:0:0:0::". An IPv4
    // text without four numbers also ends here and gives empty.
    const QStringList groups = Ipv6Groups(text.toLower());
    return groups.isEmpty() ? QString() : groups.mid(0, 4).join(QLatin1Char(':')) + QStringLiteral("::");
}

QVector<unsigned> MarkLiveGames(const QVector<LiveGame> &games)
{
    QVector<unsigned> marks(games.size(), NoLiveMark);
    // The class's network: the one most games come from; on a tie, the one of the earliest game.
    QHash<QString, int> byNetwork;
    QString classNetwork;
    for (const LiveGame &game : games) {
        const QString network = NetworkOf(game.seatAddress);
        if (network.isEmpty())
            continue;
        const int count = ++byNetwork[network];
        // The lead changes only on a strictly greater count, so the network that first reaches the
        // top count keeps it. For games from A, B, B, A the result is B.
        if (classNetwork.isEmpty() || count > byNetwork.value(classNetwork))
            classNetwork = network;
    }
    QHash<QString, int> playingAt;
    for (const LiveGame &game : games) {
        // Counted by exact address, not by network, and only for unfinished games. A finished game
        // and a new one from the same seat never count as shared.
        if (!game.finished && !game.seatAddress.isEmpty())
            ++playingAt[game.seatAddress];
    }
    for (qsizetype i = 0; i < games.size(); ++i) {
        const LiveGame &game = games.at(i);
        const QString network = NetworkOf(game.seatAddress);
        // Games with an empty or unreadable address never get OtherNetwork. When no address is
        // readable, classNetwork stays empty and none is flagged.
        if (!network.isEmpty() && network != classNetwork)
            marks[i] |= OtherNetwork;
        // Empty addresses were never counted, so their value is 0 and they are never flagged.
        if (!game.finished && playingAt.value(game.seatAddress) > 1)
            marks[i] |= SharedAddress;
    }
    return marks;
}

namespace {

// The words of the flags set in `flags`, in the order given.
QStringList FlagWords(unsigned flags, std::initializer_list<std::pair<unsigned, const char *>> words)
{
    QStringList set;
    // Words are appended in the list's order, not in the order of the flag bits.
    for (const auto &[flag, word] : words) {
        if (flags & flag)
            set << QString::fromUtf8(word);
    }
    return set;
}

} // namespace

QString LiveMarkText(unsigned marks)
{
    return FlagWords(marks, {{OtherNetwork, "другая сеть"}, {SharedAddress, "два имени с одного адреса"}})
        .join(QStringLiteral("; "));
}

namespace {

QString LifelinesText(unsigned lifelines)
{
    const QStringList used = FlagWords(
        lifelines, {{FiftyFifty, "50:50"}, {AudiencePoll, "помощь зала"}, {PhoneAFriend, "звонок другу"}});
    // "нет" when the game has used no lifeline.
    return used.isEmpty() ? QStringLiteral("нет") : used.join(QStringLiteral(", "));
}

QString LevelText(int level)
{
    // After the fifteenth answer there is no question on screen any more.
    return level > 15 ? QStringLiteral("все 15") : QString::number(level);
}

QString MarkHint(unsigned marks)
{
    QStringList hints;
    if (marks & OtherNetwork)
        hints << QStringLiteral("Адрес не из той сети, из которой играет большинство занятия: "
                                "компьютер может быть вне класса.");
    if (marks & SharedAddress)
        hints << QStringLiteral("С этого адреса сейчас идёт ещё одна игра занятия под другим именем.");
    // One hint per line, for the tooltip.
    return hints.join(QLatin1Char('\n'));
}

} // namespace

void LiveGamesModel::setGames(const QVector<LiveGame> &games, const QDate &today)
{
    // A full reset makes views requery every row. Marks are recomputed together with the games, so
    // m_marks always has one entry per game.
    beginResetModel();
    m_games = games;
    m_marks = MarkLiveGames(games);
    // Read by timeText to decide whether a time shows its date.
    m_today = today;
    endResetModel();
}

int LiveGamesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_games.size());
}

int LiveGamesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString LiveGamesModel::timeText(const QDateTime &time) const
{
    if (!time.isValid())
        return QString();
    const QDateTime local = time.toLocalTime();
    // A time on m_today shows only hours, minutes and seconds; any other day adds day and month.
    return local.toString(local.date() == m_today ? QStringLiteral("HH:mm:ss")
                                                  : QStringLiteral("dd.MM HH:mm:ss"));
}

QVariant LiveGamesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_games.size())
        return {};
    const LiveGame &game = m_games.at(index.row());
    const unsigned marks = m_marks.at(index.row());
    // Answered before every other role, for any column of the row.
    if (role == MarksRole)
        return marks;
    // The reason is at hand on every cell of a marked row, also where its column is scrolled away.
    if (role == Qt::ToolTipRole && marks != NoLiveMark)
        return MarkHint(marks);
    if (role == Qt::TextAlignmentRole && (index.column() == Level || index.column() == Started
                                          || index.column() == LastAnswer))
        return int(Qt::AlignCenter);
    // Roles other than those handled above get no value.
    if (role != Qt::DisplayRole)
        return {};
    switch (Column(index.column())) {
    case Name: return game.name;
    case Host: return game.seatHost;
    case Address: return game.seatAddress;
    case Level: return LevelText(game.level);
    case Lifelines: return LifelinesText(game.lifelines);
    case Started: return timeText(game.startedAt);
    case LastAnswer: return timeText(game.lastAnswerAt);
    // The grade is shown only once the game has finished.
    case Grade: return game.finished ? game.grade : QStringLiteral("играет");
    case Mark: return LiveMarkText(marks);
    // ColumnCount is no real column; it is listed so that the switch covers every enumerator.
    case ColumnCount: break;
    }
    return {};
}

QVariant LiveGamesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles get the base class's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (Column(section)) {
    case Name: return QStringLiteral("Фамилия И.О.");
    case Host: return QStringLiteral("Компьютер");
    case Address: return QStringLiteral("Адрес");
    case Level: return QStringLiteral("Вопрос");
    case Lifelines: return QStringLiteral("Подсказки");
    case Started: return QStringLiteral("Начало");
    case LastAnswer: return QStringLiteral("Последний ответ");
    case Grade: return QStringLiteral("Оценка");
    case Mark: return QStringLiteral("Внимание");
    case ColumnCount: break;
    }
    return {};
}
