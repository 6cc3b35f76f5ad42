/*
 * Holds the game's fixed texts, cue names and prizes in tables indexed from 1, with one lookup per
 * table. Entry does each table lookup and turns an out-of-range index into the empty text. Grade
 * texts are chosen from level thresholds. The answer key hints are built from one key table. The
 * start-of-game and result messages are fixed strings.
 */
#include "gametexts.h"

#include <array>

namespace {

// Index 1 reads table[0]; below 1 or above N gives an empty QString, so a rotation of 0 shows
// nothing. The tables hold UTF-8 literals, hence fromUtf8.
template <std::size_t N>
QString Entry(const std::array<const char *, N> &table, int index)
{
    if (index < 1 || index > int(N))
        return QString();
    return QString::fromUtf8(table[std::size_t(index - 1)]);
}

// Level n's prize is kPrizes[n - 1]: level 5 gives 1000, level 10 gives 32000.
constexpr std::array<int, 15> kPrizes = {100,   200,   300,    500,    1000,   2000,   4000,   8000,
                                         16000, 32000, 64000, 125000, 250000, 500000, 1000000};

// Each line shows the level and its prize with dots grouping thousands. At levels 5, 10 and 15 a
// trailing digit gives the grade that GradeMessage and FinalMessage announce there.
constexpr std::array<const char *, 15> kLadderLines = {
    "  1 -       100",    "  2 -       200",   "  3 -       300",   "  4 -       500",
    "  5 -     1.000 - 3", "  6 -     2.000",  "  7 -     4.000",   "  8 -     8.000",
    "  9 -    16.000",    " 10 -    32.000 - 4", " 11 -    64.000", " 12 -   125.000",
    " 13 -   250.000",    " 14 -   500.000",   " 15 - 1.000.000 - 5",
};

// Nine praises for answerRotation 1..9.
constexpr std::array<const char *, 9> kPraiseTexts = {
    "П р а в и л ь н о !!!",
    "У г а д а л !!!",
    "Завидую Вашей уверенности!",
    "Вам опять повезло!",
    "Сегодня фортуна Вам улыбается!",
    "Можно только позавидовать Вашей эрудиции!",
    "Наверное ты ЗНАЛ!",
    "Отлично! Так держать!",
    "И это без сомнений правильный ответ!",
};

// The same soundRotation 1..4 also picks the consolation text, so a cue and a consolation come in
// pairs.
constexpr std::array<const char *, 4> kPraiseCues = {"appl", "yes", "ugadal", "winner"};

constexpr std::array<const char *, 4> kConsolationTexts = {
    "Нужно ходить на лекции, вундеркинд!",
    "К сожалению пятерка Вам не светит!",
    "Вам нужно учиться, учиться, и еще раз...",
    "Сегодня фортуна не на Вашей стороне!",
};

// Levels 6..15.
constexpr std::array<const char *, 10> kHostRemarks = {
    "А если хорошенько подумать?",
    "Возможно я ошибаюсь, но по-моему это не так!",
    "Вы уверены?",
    "Что-то Вы не то делаете!",
    "Ай!",
    "Ой! может другую кнопку нажмете?",
    "Возможно я ошибаюсь, но по-моему это не так!",
    "А может, не надо?",
    "А если хорошенько подумать?",
    "Ай!",
};

// Invented callers, each with a title or an office.
constexpr std::array<const char *, 14> kFriendNames = {
    "Профессор Аркадий Пыжиков:",
    "Академик Евлампий Скворцов:",
    "Капитан дальнего плавания Фрол Бурунов:",
    "Библиотекарь Серафима Тихонова:",
    "Доцент Ипполит Закорючкин:",
    "Главный агроном Пантелей Огурцов:",
    "Гроссмейстер Лука Ферзев:",
    "Староста группы Варвара Прилежная:",
    "Судья Аристарх Весов:",
    "Лесничий Мирон Дубравин:",
    "Мэр Крутогорска Савва Громов:",
    "Инженер-конструктор Ефим Шестеренкин:",
    "Доктор наук Агата Формулова:",
    "Смотритель маяка Трофим Огоньков:",
};

// Every phrase but the fourth holds one "%s" for the named answer; CR breaks lines.
constexpr std::array<const char *, 9> kFriendPhrases = {
    "Я думаю, \rчто правильный ответ:\r\"%s\"!",
    "Правильный ответ: \r  \"%s\",\r    Я это точно знаю!",
    "Мне больше нравится, \r   ответ \"%s\"!",
    "Зря ты мне позвонил,\r       Я ответа не знаю!",
    "Я не уверен, \rно думаю что это\r\"%s\"!",
    "Возможно я ошибаюсь,\rно по-моему это\r\"%s\"!",
    "Может это и неправильно,\r но я бы рискнул и ответил \r\"%s\"!",
    "Я больше склоняюсь \rк ответу \"%s\"!",
    "На мой взгляд, \rправильно было бы ответить \r\"%s\"!",
};

} // namespace

QString ProductName()
{
    return QStringLiteral("Kvizor");
}

int PrizeLadder(int level)
{
    // Any level outside 1..15 gives 0, including 16 after the last answer.
    return level >= 1 && level <= 15 ? kPrizes[std::size_t(level - 1)] : 0;
}

QString LadderLineText(int level)
{
    return Entry(kLadderLines, level);
}

QString GradeText(int level)
{
    // 16 and above give "Отлично", 11..15 "Хорошо", 6..10 "Удовлетворительно", anything lower
    // "Неудовлетворительно"; a game ended at level 11 gets "Хорошо".
    if (level > 15)
        return QStringLiteral("Отлично");
    if (level > 10)
        return QStringLiteral("Хорошо");
    if (level > 5)
        return QStringLiteral("Удовлетворительно");
    return QStringLiteral("Неудовлетворительно");
}

QString PraiseText(int answerRotation)
{
    return Entry(kPraiseTexts, answerRotation);
}

QString PraiseCue(int soundRotation)
{
    return Entry(kPraiseCues, soundRotation);
}

QString ConsolationText(int soundRotation)
{
    return Entry(kConsolationTexts, soundRotation);
}

QString HostRemark(int level)
{
    // Shifted by 5: level 6 reads the first remark and level 15 the tenth; levels up to 5 give the
    // empty text.
    return Entry(kHostRemarks, level - 5);
}

QString GradeMessage(int level)
{
    // Every level but 5 and 10 gives the empty text, so a caller can test for it.
    if (level == 5)
        return QStringLiteral(" ВАШИ ЗНАНИЯ ОЦЕНЕНЫ НА УДОВЛЕТВОРИТЕЛЬНО!");
    if (level == 10)
        return QStringLiteral(" ВЫ ЗАРАБОТАЛИ ОЦЕНКУ ХОРОШО!");
    return QString();
}

QString FinalMessage()
{
    return QStringLiteral("Это фантастика! Поздравляем! Вы получили ПЯТЕРКУ!");
}

QString FriendName(int friendNumber)
{
    return Entry(kFriendNames, friendNumber);
}

QString FriendPhrase(int phrase)
{
    return Entry(kFriendPhrases, phrase);
}

AnswerKeys KeysOfAnswer(int button)
{
    // Row button - 1 holds the Latin letter, the Cyrillic letter on the same key and the digit.
    static const AnswerKeys keys[] = {
        {QLatin1Char('A'), QChar(0x0424), QLatin1Char('1')}, // Ф
        {QLatin1Char('B'), QChar(0x0418), QLatin1Char('2')}, // И
        {QLatin1Char('C'), QChar(0x0421), QLatin1Char('3')}, // С
        {QLatin1Char('D'), QChar(0x0412), QLatin1Char('4')}, // В
    };
    // A default AnswerKeys has null characters, which AnswerKeysHint tests to return the empty
    // text.
    if (button < 1 || button > 4)
        return {};
    return keys[button - 1];
}

QString AnswerKeysHint(int button)
{
    const AnswerKeys k = KeysOfAnswer(button);
    if (k.letter.isNull())
        return QString();
    // %1 appears twice and both take the letter: button 2 gives "Ответ B: клавиша B (И) или 2".
    return QStringLiteral("Ответ %1: клавиша %1 (%2) или %3").arg(k.letter, k.russianLetter, k.digit);
}

namespace GameTexts {

QString NoQuestions()
{
    return QStringLiteral("Код занятия не содержит вопросов!");
}

QString EmptyLevels(const QString &levels)
{
    // `levels` is inserted as the caller formatted it.
    return QStringLiteral("Вопросник не содержит вопросов уровней: %1!").arg(levels);
}

QString NameRequired()
{
    return QStringLiteral("Фамилия и инициалы студента обязательны для заполнения!");
}

QString NameWithBar()
{
    return QStringLiteral("Фамилия и инициалы студента не должны содержать знак \"|\"!");
}

QString SecondAttempt()
{
    return QStringLiteral("Нельзя дважды отвечать на вопросы теста!");
}

QString ResultQueued()
{
    return QStringLiteral("Сервер сейчас не отвечает.\rВаш результат сохранён на этом компьютере "
                          "и будет отправлен на сервер, как только он ответит.");
}

QString AnswersNotRecorded(const QString &why)
{
    return QStringLiteral("Ответы этой игры записаны не все (на оценку это не влияет).\n")
        + why;
}

QString WaitingForServer()
{
    return QStringLiteral("Нет связи с сервером. Игра продолжится, как только он ответит…\r"
                          "Esc — выйти: игра не потеряется и продолжится с этого вопроса.");
}

} // namespace GameTexts
