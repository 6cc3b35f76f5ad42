#pragma once
// The game window over the real engine in a temporary program folder with one lesson
// (see GameFixture), driven like an examinee drives it: prompts are answered from a queue, error
// boxes are collected, and every blocking wait takes no time but records what was on screen.


#include "folderstore.h"
#include "gameengine.h"
#include "gamewindow.h"
#include "questionfile.h"

#include <QColor>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QLineEdit;
class GradientButton;

// What the examinee saw during one blocking wait.
struct Seen
{
    int ms = 0;
    QString message;           // the message window's text, empty when none was open
    QColor messageBackground;
    QColor messageText;
    QString messageCaption;
    bool boardShown = false;
    QString board;             // the board's text
    QColor begin[5];           // begin colours of answer buttons 1..4
    QRect hostPicture;
};

// Hands the next modal window to `answer` once it is up, trying for up to five seconds. When none
// comes up, rejects any dialog still shown, so that a call waiting on it returns and the test
// fails on what it checks instead of hanging until it is killed.
void AnswerNextModal(const std::function<void(QWidget *modal)> &answer);

class UiGame
{
public:
    static QString lesson() { return QStringLiteral("ИНФ-1"); }

    // `layoutIni`: extra text appended to "vorbal.ini" (layout sections).
    explicit UiGame(const QVector<QuestionRow> &rows, QSize screen = QSize(1024, 768),
                    const QByteArray &layoutIni = QByteArray(), quint32 seed = 7);
    ~UiGame();

    QTemporaryDir dir;
    QString folder;
    std::unique_ptr<FolderStore> store;
    std::unique_ptr<GameWindow> form;
    std::unique_ptr<GameEngine> engine;
    QStringList answers; // prompt answers, taken from the front; Cancel when empty
    QStringList prompts; // "caption|label" of each prompt shown
    QStringList errors;  // texts of the error boxes shown
    QVector<Seen> seen;  // one entry per blocking wait

    template <typename T> T *find(const QString &name) const
    {
        return form->findChild<T *>(name);
    }
    GradientButton *faq(int k) const;
    QLineEdit *ladder(int level) const;
    QAction *action(const char *name) const;
    QAbstractButton *tool(const char *name) const; // a tool button by its object name
    // Lets the window paint itself for the first time and waits until it has made the parts it
    // keeps hidden until a game (the ladder, the chart, the question, the answers, the board).
    bool waitForHiddenParts() const;

    // Menu "Новая тест-игра" with the lesson code in small letters and `name`.
    void start(const QString &name);
    // The button that shows the correct ("Верно") answer, from the captions on screen; 0 if none.
    int correctOnScreen() const;
    int level() const { return engine->state().level; }
    // Clicks the answer with the mouse, once more when the host turns the click away.
    void click(int button);
    void answerRight() { click(correctOnScreen()); }
    void answerWrong() { click(correctOnScreen() % 4 + 1); }
    // The stored result of `name` for the lesson, unscrambled, or empty.
    QString result(const QString &name) const;
};
