// A base made in the editor from a text file, or from a spreadsheet made by a real spreadsheet
// program, saved as the lesson's question file, and played through the game engine: the game
// asks the editor's questions, level by level.
#include "cp1251.h"
#include "gamefixture.h"
#include "questionbase.h"
#include "recordingeditordisplay.h"
#include "results.h"
#include "testsupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class TestEditorEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }
    void baseMadeInEditorIsPlayed();
    void spreadsheetImportedInEditorIsPlayed();

private:
    // Plays the lesson of `game` through all fifteen levels, checking that each level asks the
    // question `questionOf(level)`, and that the game ends graded "Отлично".
    void playsEveryLevel(GameFixture &game, const std::function<QString(int)> &questionOf);
};

void TestEditorEndToEnd::baseMadeInEditorIsPlayed()
{
    GameFixture game;
    const QString temp = game.folder + QStringLiteral("tmp/"); // made by the base on first use

    // Fifteen levels in reverse order, typed in small letters, with a level-0 draft among them.
    QByteArray text;
    for (int level = 15; level >= 1; --level)
        text += ToCp1251(QStringLiteral("%1|вопрос редактора %1?|верно %1|мимо %1а|мимо %1б|мимо %1в|\r\n")
                             .arg(level));
    text += ToCp1251(QStringLiteral("0|черновик|а|б|в|г|\r\n"));
    WriteBytes(game.folder + QStringLiteral("lesson.txt"), text);

    RecordingEditorDisplay display;
    QuestionBase base(display, game.folder, temp);
    QCOMPARE(base.newBase(), Outcome::Done);
    display.files = {game.folder + QStringLiteral("lesson.txt"), game.questionFile};
    QCOMPARE(base.importFile(), Outcome::Done);
    QCOMPARE(base.save(), Outcome::Done);
    QVERIFY(display.allScripted());

    playsEveryLevel(game, [](int level) { return QStringLiteral("Вопрос редактора %1?").arg(level); });
    QVERIFY(!game.display.calls.join('\n').contains(QStringLiteral("Черновик")));
}

// A bank typed as CSV, turned into .xlsx by LibreOffice, imported, saved and played.
void TestEditorEndToEnd::spreadsheetImportedInEditorIsPlayed()
{
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
               "LibreOffice (soffice) is not installed");
    GameFixture game;
    QTemporaryDir work;
    QTemporaryDir profile;
    QVERIFY(work.isValid() && profile.isValid());
    QString csv = QStringLiteral("Уровень;Вопрос;Правильный ответ;Неверный 1;Неверный 2;Неверный 3\n");
    for (int level = 15; level >= 1; --level)
        csv += QStringLiteral("%1;Вопрос из таблицы %1?;Верно %1;Мимо %1а;Мимо %1б;Мимо %1в\n").arg(level);
    const QString source = work.filePath(QStringLiteral("bank.csv"));
    WriteBytes(source, csv.toUtf8());
    const QString xlsx = ConvertWithLibreOffice(source, QStringLiteral("xlsx"), work.path(),
                                                profile.path(),
                                                QStringLiteral("CSV:59,34,76,1,,1049,false,true"));
    QVERIFY2(!xlsx.isEmpty(), "LibreOffice made no spreadsheet");

    RecordingEditorDisplay display;
    QuestionBase base(display, game.folder, game.folder + QStringLiteral("tmp/"));
    QCOMPARE(base.newBase(), Outcome::Done);
    display.files = {xlsx, game.questionFile};
    QCOMPARE(base.importFile(), Outcome::Done);
    QCOMPARE(display.reports.size(), 1);
    QVERIFY2(display.reports.front().summary.startsWith(
                 QStringLiteral("Из файла bank.xlsx добавлено вопросов: 15.")),
             qPrintable(display.reports.front().summary));
    QCOMPARE(base.save(), Outcome::Done);
    QVERIFY(display.allScripted());

    playsEveryLevel(game, [](int level) { return QStringLiteral("Вопрос из таблицы %1?").arg(level); });
}

void TestEditorEndToEnd::playsEveryLevel(GameFixture &game,
                                         const std::function<QString(int)> &questionOf)
{
    QVERIFY(game.start(QStringLiteral("Иванов И.И.")));
    for (int level = 1; level <= 15; ++level) {
        QCOMPARE(game.state().level, level);
        QVERIFY2(game.display.calls.contains(QStringLiteral("question ") + questionOf(level)),
                 qPrintable(QString::number(level)));
        game.answerRight();
    }
    const QVector<ResultRecord> results = ReadLessonResults(GameFixture::lesson(), game.folder);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).grade, QStringLiteral("Отлично"));
}

QTEST_GUILESS_MAIN(TestEditorEndToEnd)
#include "test_editor_endtoend.moc"
