#include "gamewindow.h"

#include "balloonhint.h"
#include "blocking.h"
#include "datafolder.h"
#include "explanationbrowser.h"
#include "gameengine.h"
#include "gametexts.h"
#include "gradientbackground.h"
#include "gradientbutton.h"
#include "messageboxes.h"
#include "messagewindow.h"
#include "phonedialog.h"
#include "pictures.h"
#include "pollchart.h"
#include "qnerror.h"
#include "soundplayer.h"
#include "spokenlabel.h"
#include "filetools.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QMenu>
#include <QMenuBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <utility>

namespace {

// The board: its built-in background picture stretched over the whole panel.
class PrizeBoard : public QWidget
{
public:
    explicit PrizeBoard(QWidget *parent)
        : QWidget(parent), m_picture(BuiltInPicture(QStringLiteral("TABLO")))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (m_picture.isNull())
            p.fillRect(rect(), QColor(0, 0, 64));
        else
            p.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

} // namespace

void MoveLooseCues(const QString &folder)
{
    const QDir dir(folder);
    QString sound = QStringLiteral("WAV");
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.compare(QLatin1String("wav"), Qt::CaseInsensitive) == 0)
            sound = name;
    MakeFolders(dir.filePath(sound));
    const QDir target(dir.filePath(sound));

    // Cues are found without regard to letter case, so a loose "GONG.wav" replaces the sound
    // folder's "gong.wav" under that file's name instead of lying beside it.
    const QStringList present = target.entryList(QDir::Files);
    const auto targetName = [&present](const QString &name) {
        for (const QString &p : present)
            if (p.compare(name, Qt::CaseInsensitive) == 0)
                return p;
        return name;
    };

    QStringList copied;
    // "*.wav" in any letter case, as the pattern matches on Windows.
    for (const QString &name : dir.entryList({QStringLiteral("*.wav")}, QDir::Files)) {
        const QString from = dir.filePath(name);
        const QString to = target.filePath(targetName(name));
        QFile::remove(to);
        if (QFile::copy(from, to) && QFileInfo(to).size() == QFileInfo(from).size())
            copied << from;
    }
    for (const QString &path : copied)
        if (!RecycleFile(path))
            break;
}

GameWindow::GameWindow(ClassStore &store, const QString &assetFolder, QSize screenSize,
                       QWidget *parent)
    : QMainWindow(parent, Qt::FramelessWindowHint),
      m_store(store),
      m_assets(assetFolder),
      m_screen(screenSize)
{
    setObjectName(QStringLiteral("gameWindow"));
    setWindowTitle(QStringLiteral("Kvizor"));
    if (!m_screen.isValid()) {
        const QScreen *s = QGuiApplication::primaryScreen();
        m_screen = s ? s->geometry().size() : QSize(1024, 768);
    }
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(16);
    f.setBold(true);
    setFont(f);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    m_gradient = new GradientBackground(m_client);
    m_gradient->setColorTop(Qt::black);
    m_gradient->setColorBottom(QColor(0, 0, 128));
    m_client->installEventFilter(this);

    createMenu();
    createToolBar();
    createControls();

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("statusBar"));
    m_statusBar->setSizeGripEnabled(false);
    auto *panel = new QLabel(QStringLiteral("Свернуть!"), m_statusBar);
    panel->setObjectName(QStringLiteral("minimizePanel"));
    panel->setAlignment(Qt::AlignCenter);
    // The panel is 50 pixels wide; its small sans-serif font shrinks until the text fits inside
    // the panel's frame (the substitutes of the original's font are wider).
    constexpr int kStatusPanelWidth = 50;
    QFont sf(QStringLiteral("Arial"));
    sf.setPixelSize(11);
    while (sf.pixelSize() > 8
           && QFontMetrics(sf).horizontalAdvance(panel->text()) > kStatusPanelWidth - 4)
        sf.setPixelSize(sf.pixelSize() - 1);
    panel->setFont(sf);
    panel->setFixedWidth(kStatusPanelWidth);
    m_statusBar->setStyleSheet(QStringLiteral(
        "QStatusBar { background: #000018; border-top: 1px solid #202850; }"
        "QStatusBar::item { border: none; }"
        "QLabel { color: #ffd860; border: 1px outset #4a5cb0; padding: 0; }"));
    m_statusBar->addWidget(panel);
    m_statusBar->installEventFilter(this);
    panel->installEventFilter(this);
    setStatusBar(m_statusBar);

    m_gameTimer = new QTimer(this);
    m_gameTimer->setObjectName(QStringLiteral("gameTimer"));
    connect(m_gameTimer, &QTimer::timeout, this, [this] { if (m_engine) m_engine->tick(); });

    qApp->installEventFilter(this); // the window sees every key first
    resize(m_screen);
}

GameWindow::~GameWindow()
{
    qApp->removeEventFilter(this);
    CloseMessageWindow();
}

void GameWindow::setEngine(GameEngine *engine)
{
    m_engine = engine;
}

void GameWindow::createControls()
{
    m_browser = new ExplanationBrowser(m_client);

    // The controls stack in the order they are made, the last on top; the host picture lies
    // under all of them, the explanation browser under the ladder, the chart and the board.
    m_hostPicture = new QLabel(m_client);
    m_hostPicture->setObjectName(QStringLiteral("hostPicture"));
    m_hostPicture->lower();
}

void GameWindow::createGameParts()
{
    // Made in this order after the browser and the host picture, so that each lies over them
    // and the board over the rest.
    m_ladder = new QFrame(m_client);
    m_ladder->setObjectName(QStringLiteral("ladder"));
    static_cast<QFrame *>(m_ladder)->setFrameStyle(QFrame::Box | QFrame::Plain);
    static_cast<QFrame *>(m_ladder)->setLineWidth(1);
    m_ladder->setAutoFillBackground(true);
    QPalette lp = m_ladder->palette();
    lp.setColor(QPalette::Window, Qt::black);
    lp.setColor(QPalette::WindowText, QColor(128, 128, 128));
    m_ladder->setPalette(lp);
    QFont terminal(QStringLiteral("Terminal"));
    terminal.setStyleHint(QFont::TypeWriter);
    terminal.setFixedPitch(true);
    terminal.setPixelSize(12);
    terminal.setBold(true);
    for (int level = 1; level <= 15; ++level) {
        auto *e = new QLineEdit(LadderLineText(level), m_ladder);
        e->setObjectName(QStringLiteral("ladderLine%1").arg(level));
        e->setReadOnly(true);
        e->setFrame(false);
        e->setFocusPolicy(Qt::NoFocus);
        e->setTextMargins(0, 0, 0, 0);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setFont(terminal);
        e->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, Qt::white);
        e->setPalette(p);
        m_ladderLines[level] = e;
    }
    m_ladder->hide();

    m_pollChart = new PollChart(m_client);
    m_pollChart->hide();

    m_question = new QTextEdit(m_client);
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setReadOnly(true);
    m_question->setFrameStyle(QFrame::NoFrame);
    m_question->setFocusPolicy(Qt::NoFocus);
    m_question->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_question->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_question->setWordWrapMode(QTextOption::WordWrap);
    m_question->setContextMenuPolicy(Qt::NoContextMenu);
    m_question->setTextInteractionFlags(Qt::NoTextInteraction);
    m_question->viewport()->unsetCursor(); // no text cursor over a box that takes no input
    QPalette mp = m_question->palette();
    mp.setColor(QPalette::Base, Qt::black);
    mp.setColor(QPalette::Text, Qt::white);
    m_question->setPalette(mp);
    m_question->hide();

    const QCursor hand = BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor);
    for (int k = 1; k <= 4; ++k) {
        auto *b = new GradientButton(m_client);
        b->setObjectName(QStringLiteral("answerButton%1").arg(k));
        b->setProperty("tag", k);
        b->setTextAlignment(Qt::AlignLeft);
        b->setCursor(hand);
        b->setToolTip(AnswerKeysHint(k));
        b->setAccessibleDescription(b->toolTip());
        connect(b, &GradientButton::clicked, this,
                [this, k] { forward([k](GameEngine &e) { e.answer(k); }); });
        b->hide();
        m_answerButtons[k] = b;
    }

    m_board = new PrizeBoard(m_client);
    m_board->setObjectName(QStringLiteral("board"));
    m_boardLabel = new QLabel(m_board);
    m_boardLabel->setObjectName(QStringLiteral("boardText"));
    MakeSpokenLabel(m_boardLabel, QStringLiteral("Табло"));
    m_boardLabel->setAlignment(Qt::AlignCenter);
    QFont bf(QStringLiteral("Times New Roman"));
    bf.setPixelSize(32);
    bf.setBold(true);
    m_boardLabel->setFont(bf);
    m_boardLabel->setStyleSheet(QStringLiteral("color: rgb(0, 255, 0); background: transparent;"));
    m_board->hide();
}

void GameWindow::ensureGameParts()
{
    if (m_ladder)
        return;
    createGameParts();
    if (m_placed)
        placeGameParts();
}

void GameWindow::afterFirstPaint()
{
    // The window is on the screen: the cue that waited for it starts, and the parts it does not
    // show yet are made, unless a game command needed them already.
    if (!m_cueAfterPaint.isEmpty())
        PlaySoundFile(std::exchange(m_cueAfterPaint, QString()), true, false);
    ensureGameParts();
    if (m_store.isServer())
        readServerLayout();
}

// A school's server is asked for the screen's layout once the window is on the screen, so that
// the start does not wait for the network; until then the window stands at the layout computed
// for the screen. A server that does not answer is named with its reason; the game's commands
// then say the same when they need it, and no game starts that could not be recorded.
void GameWindow::readServerLayout()
{
    try {
        const Layout layout = m_store.layout(m_screen.width(), m_screen.height());
        if (layout.registered) {
            m_layout = layout;
            placeControls();
        }
    } catch (const QnError &error) {
        // The help's topic on the server's messages says what to do.
        ErrorBox(error.message()
                 + QStringLiteral("\r\rЧто делать, сказано в справке (F1), в разделе "
                                  "«Сообщения сервера школы»."));
    }
}

void GameWindow::open()
{
    // Cursors: the arrow of the whole program (this window, the phone dialog when it is made,
    // every other window as it is shown) and the hand of the status bar.
    m_arrow = BuiltInCursor(QStringLiteral("norm"), Qt::ArrowCursor);
    m_arrowInstalled = true;
    setCursor(m_arrow);
    if (m_phoneDialog)
        m_phoneDialog->setCursor(m_arrow);
    m_statusBar->setCursor(BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor));

    placeControls();
    if (!IsPackaged(m_assets))
        MoveLooseCues(m_assets);
    InstallBalloonHints();
    if (m_engine)
        m_engine->open();
}

void GameWindow::placeControls()
{
    if (!m_store.isServer())
        m_layout = m_store.layout(m_screen.width(), m_screen.height());
    // The menu's words grow with the screen too, never smaller than the window's 16 pixels.
    const int menuPixels = qRound(16 * ScreenScale(m_screen));
    if (menuPixels > 16) {
        QFont menuFont = font();
        menuFont.setPixelSize(menuPixels);
        menuBar()->setFont(menuFont);
        for (QMenu *menu : menuBar()->findChildren<QMenu *>())
            menu->setFont(menuFont);
    }
    m_geometry = ComputeScreenLayout(m_screen, menuBar()->sizeHint().height(),
                                     m_statusBar->sizeHint().height(), m_layout);
    m_placed = true;

    placeToolBar();
    m_browser->setGeometry(0, m_toolBar->height(), m_screen.width(), 1);
    if (m_ladder)
        placeGameParts();
}

void GameWindow::placeGameParts()
{
    const ScreenLayout &g = m_geometry;
    m_ladder->setGeometry(g.ladder);
    QFont terminal = m_ladderLines[1]->font();
    terminal.setPixelSize(g.ladderFontPixels);
    for (int level = 1; level <= 15; ++level) {
        m_ladderLines[level]->setFont(terminal);
        m_ladderLines[level]->setGeometry(
            g.ladderIndent, 2 + (15 - level) * g.ladderLineHeight,
            qMax(0, g.ladder.width() - g.ladderIndent - 2), g.ladderLineHeight);
    }

    m_question->setGeometry(g.question);
    fitQuestion();

    QFont af(QStringLiteral("Courier New"));
    af.setStyleHint(QFont::TypeWriter);
    af.setPointSizeF(g.answerFont);
    af.setBold(true);
    for (int k = 1; k <= 4; ++k) {
        m_answerButtons[k]->setFont(af);
        m_answerButtons[k]->setGeometry(g.answers[k - 1]);
        fitAnswer(k);
    }

    QFont bf = m_boardLabel->font();
    bf.setPixelSize(g.boardFontPixels);
    m_boardLabel->setFont(bf);
    m_board->setFixedHeight(g.boardHeight);
    placeBoard();

    m_pollChart->setScale(g.scale);
}

void GameWindow::fitQuestion()
{
    // A long question wraps first; only when its lines do not fit the box does its font
    // shrink, in half points, down to the layout's smallest.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    QTextDocument *document = m_question->document();
    const QRect box = m_question->geometry();
    for (double points = m_geometry.questionFont;; points -= 0.5) {
        const bool smallest = points - 0.5 < m_geometry.questionMinFont;
        font.setPointSizeF(smallest ? m_geometry.questionMinFont : points);
        m_question->setFont(font);
        document->setTextWidth(box.width());
        if (smallest || (document->size().height() <= box.height()
                         && document->idealWidth() <= box.width()))
            break;
    }
}

void GameWindow::fitAnswer(int button)
{
    GradientButton *b = m_answerButtons[button];
    QFont font = b->font();
    const int room = b->width() - 20; // the button's text area
    for (double points = m_geometry.answerFont;; points -= 0.5) {
        const bool smallest = points - 0.5 < m_geometry.answerMinFont;
        font.setPointSizeF(smallest ? m_geometry.answerMinFont : points);
        if (smallest || QFontMetrics(font).horizontalAdvance(b->text()) <= room)
            break;
    }
    b->setFont(font);
}

void GameWindow::placeBoard()
{
    m_board->setGeometry(0, m_client->height() - m_board->height(), m_screen.width(),
                         m_board->height());
    m_boardLabel->setGeometry(m_board->rect());
}

bool GameWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        if (m_board)
            placeBoard();
        return false;
    }
    if (watched == m_client && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, [this] { afterFirstPaint(); });
        return false;
    }
    if (event->type() == QEvent::Show && m_arrowInstalled && watched->isWidgetType()) {
        // A window that shows without a cursor of its own gets the program's arrow.
        auto *w = static_cast<QWidget *>(watched);
        if (w->isWindow() && !w->testAttribute(Qt::WA_SetCursor))
            w->setCursor(m_arrow);
        return false;
    }
    if (event->type() == QEvent::Hide && watched != this && watched->isWidgetType()) {
        const auto *w = static_cast<QWidget *>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && type != Qt::ToolTip && type != Qt::Popup)
            QTimer::singleShot(0, this, [this] { takeKeyboardBack(); });
        return false;
    }
    if ((watched == m_statusBar || watched->parent() == m_statusBar)
        && event->type() == QEvent::MouseButtonPress) {
        minimize();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Key preview: the first delivery of a key to a widget of this window.
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        const bool first = focus ? w == focus : w == this;
        if (first && w->window() == this) {
            const auto *keyEvent = static_cast<QKeyEvent *>(event);
            const int button =
                AnswerButtonOfKey(keyEvent->key(), keyEvent->modifiers(), keyEvent->text());
            if (button != 0) {
                // A key held down answers once, not the next question too.
                if (!keyEvent->isAutoRepeat())
                    forward([button](GameEngine &e) { e.answer(button); });
                return true; // the answer keys mean nothing to the controls
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void GameWindow::forward(const std::function<void(GameEngine &)> &handler)
{
    if (!m_engine || m_engine->busy() || InputBlocker::active())
        return;
    handler(*m_engine);
}

void GameWindow::minimize()
{
    if (InputBlocker::active())
        return;
    showMinimized();
    forward([](GameEngine &e) { e.minimize(); });
}

void GameWindow::takeKeyboardBack()
{
    if (!isVisible() || isMinimized() || QApplication::activeModalWidget()
        || QApplication::activePopupWidget())
        return;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != this && w->isVisible() && type != Qt::ToolTip && type != Qt::Popup
            && !w->testAttribute(Qt::WA_ShowWithoutActivating))
            return; // the help window, say: it keeps the keyboard while it is open
    }
    activateWindow();
}

PhoneDialog *GameWindow::phoneDialog()
{
    if (!m_phoneDialog) {
        m_phoneDialog = new PhoneDialog(this);
        if (m_arrowInstalled)
            m_phoneDialog->setCursor(m_arrow);
    }
    return m_phoneDialog;
}

QUrl GameWindow::explanationUrl() const
{
    return m_browser->address();
}
