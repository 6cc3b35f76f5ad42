#pragma once
// The game's full-screen main window. It lays out the game's controls for the screen, implements
// the display operations the engine asks for (gamewindowdisplay.cpp), and forwards the menu and
// the tool bar (gamewindowmenu.cpp), the answer buttons, the keys and the game timer to the engine.

#include "display.h"
#include "classstore.h"
#include "screenlayout.h"

#include <QCursor>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

class GameEngine;
class QAction;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTextEdit;
class QTimer;
class QToolButton;
class ExplanationBrowser;
class GradientButton;
class PollChart;
class GradientBackground;
class PhoneDialog;

// Moves the loose "*.wav" files of `folder` into its sound folder (an existing folder named "wav"
// in any letter case, else a new "WAV"): each is copied over a file of the same name, then the
// copied files go to the trash, stopping at the first that cannot be moved there. A file whose
// copy failed stays. Nothing is reported.
void MoveLooseCues(const QString &folder);

class GameWindow : public QMainWindow, public GameDisplay
{
    Q_OBJECT
public:
    // `store` gives the layout for the screen (it must outlive the window); `assetFolder`, the
    // program folder, holds the sound folder and the help file; `screenSize` is the screen the
    // window covers (the primary screen when empty). The loose cues of an installed program
    // folder are left where they are: it is never written to.
    GameWindow(ClassStore &store, const QString &assetFolder, QSize screenSize = QSize(),
               QWidget *parent = nullptr);
    ~GameWindow() override;

    // The built-in pictures the window shows when it opens (PreloadBuiltInPictures).
    static QStringList firstWindowPictures();

    // Connects the engine that receives the window's commands. Must be called before open().
    void setEngine(GameEngine *engine);
    // Window creation: cursors, layout from "vorbal.ini", the sound folder, then the engine's
    // part (sound switch, "begin", idle timer, idle picture).
    void open();

    // Test hooks: when set, prompts and error boxes go to them instead of modal dialogs.
    std::function<std::optional<QString>(const QString &caption, const QString &label)> promptHook;
    std::function<void(const QString &text)> errorHook;
    // When set, each blocking wait calls it in place of waiting (the window's state at that
    // moment is what the examinee sees for the length of the wait).
    std::function<void(int ms)> waitHook;

    QSize screenSize() const { return m_screen; }
    // Where the parts go on this screen (placed by open()).
    const ScreenLayout &screenLayout() const { return m_geometry; }
    // The address the explanation browser was last asked to open.
    QUrl explanationUrl() const;
    // The phone-a-friend dialog, made at the first call for it.
    PhoneDialog *phoneDialog();

    // --- GameDisplay ---
    std::optional<QString> prompt(const QString &caption, const QString &label) override;
    void errorBox(const QString &text) override;
    void showQuestion(const QString &text) override;
    void setAnswerCaption(int button, const QString &caption) override;
    void resetAnswerColours() override;
    void markButton(int button, Colour colour) override;
    void markLadderLine(int level, Colour text, Colour background, QChar marker) override;
    void setBoardText(const QString &text) override;
    void setPartVisible(GamePart part, bool visible) override;
    void setCommandEnabled(GameCommand command, bool enabled) override;
    void repaintNow() override;
    void showHostPicture(HostPicture picture, const QString &pictureFile) override;
    void showMessageWindow(const QString &caption, const QString &text, Colour background,
                           Colour textColour) override;
    void closeMessageWindow() override;
    void openExplanation(const QUrl &address) override;
    void collapseExplanation() override;
    void showPollChart(const QVector<PollBar> &bars) override;
    void hidePollChart() override;
    void runPhoneDialog(PhoneCall &call) override;
    void wait(int ms) override;
    // Esc, the exit command's key (Alt+X) or the window's close end the wait; the waitHook,
    // when set, stands for the whole wait.
    bool waitForStore(int ms) override;
    bool playCue(const QString &path, CueMode mode) override;
    void showSoundSwitch(bool on) override;
    void setTimerInterval(int ms) override;
    void setTimerEnabled(bool on) override;
    void switchKeyboardToRussian() override;
    void closeProgram() override;

signals:
    // The idle exit asked the program to end.
    void exitRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenu();
    void createToolBar();
    void placeToolBar();
    // The browser and the host picture, which the first window shows.
    void createControls();
    // The ladder, the poll chart, the question, the answer buttons and the board: hidden until
    // a game shows them, so made after the first paint or at their first use, whichever is first.
    void createGameParts();
    void ensureGameParts();
    // Runs once, right after the window's first paint.
    void afterFirstPaint();
    void placeControls();
    void readServerLayout();
    void placeGameParts();
    void placeBoard();
    // The question's font: the layout's, smaller when the question would not fit its box.
    void fitQuestion();
    // An answer button's font: the layout's, smaller when its caption would be cut.
    void fitAnswer(int button);
    void minimize();
    // Gives the keyboard back to this window once a dialog or message window of the program has
    // closed, unless another of its windows is still open (or the window is minimised). Without
    // a window manager nobody else does: the keyboard would stay with the root window.
    void takeKeyboardBack();
    void exitProgram();
    void showAbout();
    void openHomePage();
    void writeMail();
    void showHelp();
    static QString hostPictureName(HostPicture picture);
    // Runs an engine handler unless the engine is already inside one.
    void forward(const std::function<void(GameEngine &)> &handler);

    ClassStore &m_store;
    QString m_assets; // the program folder
    QSize m_screen;
    GameEngine *m_engine = nullptr;
    QCursor m_arrow;              // the built-in "norm", installed by open()
    bool m_arrowInstalled = false;

    Layout m_layout;       // read by placeControls
    ScreenLayout m_geometry; // worked out by placeControls
    bool m_placed = false; // placeControls has run
    bool m_painted = false;  // the client area has had its first paint
    QString m_cueAfterPaint; // an asynchronous cue asked for before that paint

    QWidget *m_client = nullptr;
    GradientBackground *m_gradient = nullptr;
    QWidget *m_toolBar = nullptr;
    QToolButton *m_newGameButton = nullptr;
    QToolButton *m_exitButton = nullptr;
    QToolButton *m_soundButton = nullptr;
    QToolButton *m_stopButton = nullptr;
    QToolButton *m_fiftyFiftyButton = nullptr;
    QToolButton *m_phoneButton = nullptr;
    QToolButton *m_audienceButton = nullptr;
    ExplanationBrowser *m_browser = nullptr;
    QLabel *m_hostPicture = nullptr;
    QWidget *m_ladder = nullptr;
    QLineEdit *m_ladderLines[16] = {}; // by level, 1..15
    PollChart *m_pollChart = nullptr;
    QTextEdit *m_question = nullptr;
    GradientButton *m_answerButtons[5] = {}; // by button, 1..4
    QWidget *m_board = nullptr;
    QLabel *m_boardLabel = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QTimer *m_gameTimer = nullptr;
    PhoneDialog *m_phoneDialog = nullptr;

    QAction *m_newGameItem = nullptr;
    QAction *m_audienceItem = nullptr;
    QAction *m_phoneItem = nullptr;
    QAction *m_fiftyFiftyItem = nullptr;
    QAction *m_stopItem = nullptr;
    QAction *m_exitItem = nullptr;
    QAction *m_soundItem = nullptr;
};
