// The editor's base check warns about questions and answers that the game cannot show whole. Its
// limits must be the game's own: this test lays out the real game window at the smallest usual
// screen and asks its question box and answer buttons, so that it fails when either side changes
// without the other.

#include "folderstore.h"
#include "basecheck.h"
#include "gradientbutton.h"
#include "gamewindow.h"

#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// One sound question for each of the levels 1..15; the test changes the first one.
QVector<QuestionRow> Base()
{
    QVector<QuestionRow> rows;
    for (int level = 1; level <= 15; ++level)
        rows.append({level, QStringLiteral("Вопрос %1?").arg(level), QStringLiteral("Верно"),
                     QStringLiteral("Неверно"), QStringLiteral("Нет"), QStringLiteral("Ни за что"), QString()});
    return rows;
}

QString Word(int length, char c)
{
    return QString(length, QLatin1Char(c));
}

} // namespace

class TestGameUiQuestionFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void questionWarningMatchesTheQuestionBox_data();
    void questionWarningMatchesTheQuestionBox();
    void answerWarningMatchesTheButton();

private:
    // True when the game's question box shows `text` whole: no line wider than the box and no
    // more lines than its height holds.
    bool BoxShowsWhole(const QString &text);
    bool CheckWarnsAboutQuestion(const QString &text);

    QTemporaryDir m_folder;
    std::unique_ptr<FolderStore> m_store;
    std::unique_ptr<GameWindow> m_form;
    QTextEdit *m_memo = nullptr;
    GradientButton *m_button = nullptr;
};

void TestGameUiQuestionFit::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_store = std::make_unique<FolderStore>(m_folder.path());
    m_form = std::make_unique<GameWindow>(*m_store, m_folder.path() + QLatin1Char('/'), QSize(1024, 768));
    m_form->open();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // The question box and the answers are made once the window has painted itself.
    QVERIFY(QTest::qWaitFor([this] { return m_form->findChild<GradientButton *>(QStringLiteral("answerButton2")); }));
    m_memo = m_form->findChild<QTextEdit *>(QStringLiteral("question"));
    m_button = m_form->findChild<GradientButton *>(QStringLiteral("answerButton2"));
    QVERIFY(m_memo && m_button);
    m_memo->show();
}

bool TestGameUiQuestionFit::BoxShowsWhole(const QString &text)
{
    m_form->showQuestion(text);
    QTextDocument *doc = m_memo->document();
    const QSizeF used = doc->documentLayout()->documentSize();
    const QSize room = m_memo->viewport()->size();
    // A word wider than the box makes the document wider than the box's text width.
    return used.height() <= room.height() && doc->idealWidth() <= doc->textWidth();
}

bool TestGameUiQuestionFit::CheckWarnsAboutQuestion(const QString &text)
{
    QVector<QuestionRow> rows = Base();
    rows[0].QQ = text;
    for (const BaseFinding &f : CheckBase(rows, m_folder.path() + QLatin1Char('/')))
        if (f.row == 0 && f.text.startsWith(QStringLiteral("Вопрос не поместится")))
            return true;
    return false;
}

void TestGameUiQuestionFit::questionWarningMatchesTheQuestionBox_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("fits"); // what a person sees in the game, for the reader of the test
    // The box holds two lines of 80 characters of the question font.
    QTest::newRow("two full lines") << Word(80, 'x') + QLatin1Char(' ') + Word(80, 'y') << true;
    QTest::newRow("a character more on the second line") << Word(80, 'x') + QLatin1Char(' ') + Word(81, 'y')
                                                         << false;
    QTest::newRow("three lines of shorter words")
        << QStringList{Word(60, 'a'), Word(60, 'b'), Word(60, 'c')}.join(QLatin1Char(' ')) << false;
    QTest::newRow("a word as wide as a line") << QStringLiteral("Что это? ") + Word(80, 'x') << true;
    QTest::newRow("a word wider than a line") << QStringLiteral("Что это? ") + Word(81, 'x') << false;
    QTest::newRow("a line may break after a hyphen") << Word(60, 'a') + QLatin1Char('-') + Word(60, 'b') << true;
    QTest::newRow("short") << QStringLiteral("Столица Франции?") << true;
}

void TestGameUiQuestionFit::questionWarningMatchesTheQuestionBox()
{
    QFETCH(QString, question);
    QFETCH(bool, fits);
    QCOMPARE(BoxShowsWhole(question), fits);
    QCOMPARE(CheckWarnsAboutQuestion(question), !fits);
}

// An answer is shown as "B. " and the answer; the button shrinks its font for a long one and cuts
// what does not fit even then. The longest
// answer the check lets pass must show whole, one character more must be cut and warned about.
void TestGameUiQuestionFit::answerWarningMatchesTheButton()
{
    const int room = m_button->width() - 20; // the button's text area
    // The button shrinks its font for a long caption, down to the layout's smallest.
    const auto showsWhole = [&](const QString &caption) {
        m_form->setAnswerCaption(2, caption);
        return QFontMetrics(m_button->font()).horizontalAdvance(caption) <= room;
    };
    int longest = 0;
    while (showsWhole(QStringLiteral("B. ") + Word(longest + 1, 'W')))
        ++longest;
    QVERIFY(longest > 0);

    QVector<QuestionRow> rows = Base();
    rows[0].A2 = Word(longest, 'W');
    rows[1].A2 = Word(longest + 1, 'W');
    QStringList warnings;
    for (const BaseFinding &f : CheckBase(rows, m_folder.path() + QLatin1Char('/')))
        warnings << QStringLiteral("%1: %2").arg(f.row).arg(f.text);
    QCOMPARE(warnings, QStringList{QStringLiteral("1: Ответ B в игре будет обрезан: длиннее %1 знаков").arg(longest)});
}

QTEST_MAIN(TestGameUiQuestionFit)
#include "test_gameui_questionfit.moc"
