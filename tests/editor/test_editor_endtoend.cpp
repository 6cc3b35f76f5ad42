// A base made in the editor from a text file, saved as the lesson's question file, and played
// through the game engine: the game asks the editor's questions, level by level.
#include "cp1251.h"
#include "gamefixture.h"
#include "questionbase.h"
#include "recordingeditordisplay.h"
#include "results.h"
#include "testsupport.h"

#include <QDir>
#include <QStandardPaths>
#include <QtTest>

class TestEditorEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { ClearGameSettings(); }
    void baseMadeInEditorIsPlayed();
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
    QCOMPARE(base.New(), Outcome::Done);
    display.files = {game.folder + QStringLiteral("lesson.txt"), game.questionFile};
    QCOMPARE(base.Import(), Outcome::Done);
    QCOMPARE(base.Save(), Outcome::Done);
    QVERIFY(display.allScripted());

    QVERIFY(game.start(QStringLiteral("Иванов И.И.")));
    for (int level = 1; level <= 15; ++level) {
        QCOMPARE(game.state().level, level);
        QVERIFY2(game.display.calls.contains(QStringLiteral("question Вопрос редактора %1?").arg(level)),
                 qPrintable(QString::number(level)));
        game.answerRight();
    }
    QVERIFY(!game.display.calls.join('\n').contains(QStringLiteral("Черновик")));
    const QVector<ResultRecord> results = ReadLessonResults(GameFixture::lesson(), game.folder);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).grade, QStringLiteral("Отлично"));
}

QTEST_GUILESS_MAIN(TestEditorEndToEnd)
#include "test_editor_endtoend.moc"
