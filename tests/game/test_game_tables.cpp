// The game's own words and numbers, each stated once, literally: a slip in one of the tables
// shows here even where the other tests compare the engine with the table it uses.

#include "display.h"
#include "gametexts.h"

#include <QtTest>

#include <functional>

// Each `_data` slot fills a table of rows, and QtTest runs the slot of the same name without the
// suffix once per row, fetching its columns. Row names such as "praise 3" or "14" say which entry
// failed.
class TestGameTables : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void prizes_data();
    void prizes();
    void colours_data();
    void colours();
};

using TextOf = std::function<QString(int)>;
// Registering the std::function type lets QTest::addColumn and QFETCH carry a table function in a
// row, so one test slot serves every text table.
Q_DECLARE_METATYPE(TextOf)

void TestGameTables::texts_data()
{
    QTest::addColumn<TextOf>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // One text table. `texts` lists its entries in order and `first` is the index of the first, so
    // entry i is expected at table(first + i).
    const struct
    {
        const char *name;
        TextOf table;
        int first;
        // An empty string at either end checks that the index just outside the filled range yields
        // empty text; "host remark", for example, expects "" at 5 and at 16.
        QStringList texts;
    } tables[] = {
        {"praise", PraiseText, 1,
         {"П р а в и л ь н о !!!", "У г а д а л !!!", "Завидую Вашей уверенности!", "Вам опять повезло!",
          "Сегодня фортуна Вам улыбается!", "Можно только позавидовать Вашей эрудиции!",
          "Наверное ты ЗНАЛ!", "Отлично! Так держать!", "И это без сомнений правильный ответ!", ""}},
        {"praise cue", PraiseCue, 1, {"appl", "yes", "ugadal", "winner", ""}},
        {"consolation", ConsolationText, 1,
         {"Нужно ходить на лекции, вундеркинд!", "К сожалению пятерка Вам не светит!",
          "Вам нужно учиться, учиться, и еще раз...", "Сегодня фортуна не на Вашей стороне!", ""}},
        {"host remark", HostRemark, 5,
         {"", "А если хорошенько подумать?", "Возможно я ошибаюсь, но по-моему это не так!", "Вы уверены?",
          "Что-то Вы не то делаете!", "Ай!", "Ой! может другую кнопку нажмете?",
          "Возможно я ошибаюсь, но по-моему это не так!", "А может, не надо?",
          "А если хорошенько подумать?", "Ай!", ""}},
        {"grade message", GradeMessage, 4,
         {"", " ВАШИ ЗНАНИЯ ОЦЕНЕНЫ НА УДОВЛЕТВОРИТЕЛЬНО!", "", "", "", "",
          " ВЫ ЗАРАБОТАЛИ ОЦЕНКУ ХОРОШО!", ""}},
        {"grade", GradeText, 0,
         {"Неудовлетворительно", "Неудовлетворительно", "Неудовлетворительно", "Неудовлетворительно",
          "Неудовлетворительно", "Неудовлетворительно", "Удовлетворительно", "Удовлетворительно",
          "Удовлетворительно", "Удовлетворительно", "Удовлетворительно", "Хорошо", "Хорошо", "Хорошо",
          "Хорошо", "Хорошо", "Отлично"}},
    };
    // For example, "grade message", with first 4 and eight entries, adds rows "grade message 4" to
    // "grade message 11".
    for (const auto &t : tables) {
        for (int i = 0; i < t.texts.size(); ++i)
            QTest::addRow("%s %d", t.name, t.first + i) << t.table << t.first + i << t.texts.at(i);
    }
    // Texts without an index are wrapped in a lambda that ignores its argument so they fit the
    // same column, and the 0 passed is unused.
    QTest::newRow("final") << TextOf([](int) { return FinalMessage(); }) << 0
                           << "Это фантастика! Поздравляем! Вы получили ПЯТЕРКУ!";
    QTest::newRow("caption") << TextOf([](int) { return ProductName(); }) << 0 << "Kvizor";
}

void TestGameTables::texts()
{
    QFETCH(TextOf, table);
    QFETCH(int, index);
    QFETCH(QString, text);
    QCOMPARE(table(index), text);
}

void TestGameTables::prizes_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("prize");
    // Seventeen values for levels 0 through 16. Both ends expect 0, so only levels 1 to 15 carry a
    // prize, from 100 at level 1 up to 1000000 at level 15.
    const int prizes[] = {0, 100, 200, 300, 500, 1000, 2000, 4000, 8000, 16000, 32000, 64000,
                          125000, 250000, 500000, 1000000, 0};
    // The bound 16 is the last index of `prizes`.
    for (int level = 0; level <= 16; ++level)
        QTest::addRow("%d", level) << level << prizes[level];
}

void TestGameTables::prizes()
{
    QFETCH(int, level);
    QFETCH(int, prize);
    QCOMPARE(PrizeLadder(level), prize);
}

void TestGameTables::colours_data()
{
    // The colour travels as an int so the column needs no registered type; the test slot casts it
    // back to Colour.
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");
    QTest::newRow("black") << int(Colour::Black) << 0 << 0 << 0;
    QTest::newRow("white") << int(Colour::White) << 255 << 255 << 255;
    QTest::newRow("blue") << int(Colour::Blue) << 0 << 0 << 255;
    QTest::newRow("red") << int(Colour::Red) << 255 << 0 << 0;
    QTest::newRow("lime") << int(Colour::Lime) << 0 << 255 << 0;
    QTest::newRow("yellow") << int(Colour::Yellow) << 255 << 255 << 0;
    QTest::newRow("maroon") << int(Colour::Maroon) << 128 << 0 << 0;
    QTest::newRow("light blue") << int(Colour::LightBlue) << 128 << 128 << 255;
    QTest::newRow("orange") << int(Colour::Orange) << 255 << 104 << 32;
    QTest::newRow("ladder grade text") << int(Colour::LadderGradeText) << 255 << 255 << 151;
    QTest::newRow("ladder text") << int(Colour::LadderText) << 255 << 157 << 111;
    QTest::newRow("ladder current text") << int(Colour::LadderCurrentText) << 255 << 255 << 170;
}

void TestGameTables::colours()
{
    QFETCH(int, colour);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    // Each channel is compared on its own so a failing row shows which one differs.
    const Rgb rgb = ToRgb(Colour(colour));
    QCOMPARE(rgb.red, red);
    QCOMPARE(rgb.green, green);
    QCOMPARE(rgb.blue, blue);
}

// The tables need no widgets, so the test runs with a core application only.
QTEST_GUILESS_MAIN(TestGameTables)
#include "test_game_tables.moc"
