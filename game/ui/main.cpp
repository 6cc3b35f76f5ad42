/*
 * Implements the game's main window: a frameless window sized to the screen, with a menu, a bar of
 * picture buttons and a status bar over a client area that holds the host picture, the explanation
 * browser, the prize ladder, the question, four answer buttons, the poll chart and the board. Menu
 * items and tool buttons reach the GameEngine given to SetEngine through Forward, which drops a
 * command while there is no engine, the engine is busy or input is blocked. The engine draws the
 * game back through the GameDisplay methods. The ladder, question, answers, poll and board are
 * made only after the first paint, or earlier by the first display call that needs them. They are
 * placed once FormCreate has read the layout.
 */
#include "main.h"

#include "aboutbox.h"
#include "authorlinks.h"
#include "balloonhint.h"
#include "blocking.h"
#include "datafolder.h"
#include "explanation.h"
#include "gameengine.h"
#include "globals.h"
#include "gradbtn.h"
#include "messagewindow.h"
#include "pictures.h"
#include "pollchart.h"
#include "helpwindow.h"
#include "messageboxes.h"
#include "soundplayer.h"
#include "filetools.h"
#include "qngradient.h"
#include "qnerror.h"
#include "registry.h"
#include "settings.h"
#include "telefon.h"
#include "wavfile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace {

// Pixel geometry of the fixed parts. The ladder holds 15 lines of 15 pixels from y = 2, ending at
// 2 + 15 * 15 = 227, inside its 229.
constexpr int kSpeedBarHeight = 38;
constexpr int kHostPictureTop = 55;
constexpr int kLadderTop = 45;
constexpr int kLadderHeight = 229;
constexpr int kLadderLineHeight = 15;
constexpr int kPollTop = 56;
constexpr int kQuestionHeight = 70;
constexpr int kAnswerHeight = 28;
constexpr int kBrowserOpenHeight = 240;

// The numbers of the tool buttons: "SL<n>" names the button and its pictures.
constexpr int kToolButtons[] = {1, 2, 3, 4, 6, 7, 8};

// The built-in pictures of the host, by HostPicture.
const char *const kHostPictures[] = {"game", "ways", "vedok"};

// Short form of ToQColor for the game's Colour values.
QColor Q(Colour c)
{
    return ToQColor(c);
}

// The board: its built-in background picture stretched over the whole panel.
class TBoard : public QWidget
{
public:
    // The picture is loaded once, when the board is made.
    explicit TBoard(QWidget *parent)
        : QWidget(parent), m_picture(BuiltInPicture(QStringLiteral("TABLO")))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // Without its picture the board is filled with dark blue.
        if (m_picture.isNull())
            p.fillRect(rect(), QColor(0, 0, 64));
        else
            p.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
};

} // namespace

// Copies every loose *.wav in the folder into its sound subfolder. That is an existing subfolder
// named "wav" in any letter case, or a new "WAV". The originals are recycled only after every copy
// has been tried.
void MoveLooseCues(const QString &folder)
{
    const QDir dir(folder);
    QString sound = QStringLiteral("WAV");
    // With several matching folders, the last one listed wins.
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
        // QFile::copy does not overwrite an existing file, so the old cue is removed first.
        QFile::remove(to);
        // A source is recycled only if its copy exists and has the same size, so a partial copy
        // never costs the original.
        if (QFile::copy(from, to) && QFileInfo(to).size() == QFileInfo(from).size())
            copied << from;
    }
    // Recycling stops at the first failure and leaves the remaining originals in place.
    for (const QString &path : copied)
        if (!RecycleFile(path))
            break;
}

// Data and assets come from the same program folder.
TForm1::TForm1(const QString &programFolder, QSize screenSize, QWidget *parent)
    : TForm1(programFolder, programFolder, screenSize, parent)
{
}

TForm1::TForm1(const QString &dataFolder, const QString &assetFolder, QSize screenSize,
               QWidget *parent)
    : QMainWindow(parent, Qt::FramelessWindowHint),
      m_folder(dataFolder),
      m_assets(assetFolder),
      m_screen(screenSize)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kvizor"));
    // An invalid size, such as a default QSize, falls back to the primary screen, or to 1024 x 768
    // when there is none.
    if (!m_screen.isValid()) {
        const QScreen *s = QGuiApplication::primaryScreen();
        m_screen = s ? s->geometry().size() : QSize(1024, 768);
    }
    QFont f(QStringLiteral("Times New Roman"));
    f.setPixelSize(16);
    f.setBold(true);
    setFont(f);

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(m_client);
    m_gradient = new TQnGradient(m_client);
    m_gradient->SetColorTop(Qt::black);
    m_gradient->SetColorBottom(QColor(0, 0, 128));
    // The filter on the client area places the board on each resize and catches the first paint.
    m_client->installEventFilter(this);

    // The menu must come first: the speed bar's buttons trigger the menu's actions and would
    // otherwise get null pointers.
    CreateMenu();
    CreateSpeedBar();
    CreateControls();

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    auto *panel = new QLabel(QStringLiteral("Свернуть!"), m_status);
    panel->setObjectName(QStringLiteral("StatusPanel"));
    panel->setAlignment(Qt::AlignCenter);
    // The panel is 50 pixels wide; its small sans-serif font shrinks until the text fits inside
    // the panel's frame (the substitutes of the original's font are wider).
    constexpr int kStatusPanelWidth = 50;
    QFont sf(QStringLiteral("Arial"));
    sf.setPixelSize(11);
    // Shrinking stops at 8 pixels even when the text is still too wide.
    while (sf.pixelSize() > 8
           && QFontMetrics(sf).horizontalAdvance(panel->text()) > kStatusPanelWidth - 4)
        sf.setPixelSize(sf.pixelSize() - 1);
    panel->setFont(sf);
    panel->setFixedWidth(kStatusPanelWidth);
    m_status->setStyleSheet(QStringLiteral(
        "QStatusBar { background: #000018; border-top: 1px solid #202850; }"
        "QStatusBar::item { border: none; }"
        "QLabel { color: #ffd860; border: 1px outset #4a5cb0; padding: 0; }"));
    m_status->addWidget(panel);
    m_status->installEventFilter(this);
    panel->installEventFilter(this);
    setStatusBar(m_status);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer2"));
    // The timer calls the engine directly, not through Forward, so it ticks even while the engine
    // is busy or input is blocked.
    connect(m_timer, &QTimer::timeout, this, [this] { if (m_engine) m_engine->Timer2Timer(); });

    // Installed on the application, so the filter sees each key before its target and the Show
    // event of every window.
    qApp->installEventFilter(this); // the window sees every key first
    resize(m_screen);
}

TForm1::~TForm1()
{
    // Removed first, so the application no longer calls into a window being destroyed.
    qApp->removeEventFilter(this);
    CloseMessageWindow();
}

// Lists the pictures the first window shows: the two cursors, the Ways host picture, and both
// states of each of the 7 tool buttons, 17 names in all.
QStringList TForm1::FirstWindowPictures()
{
    QStringList names{QStringLiteral("norm"), QStringLiteral("myhand"),
                      QLatin1String(kHostPictures[int(HostPicture::Ways)])};
    for (int n : kToolButtons)
        names << QStringLiteral("SL%1").arg(n) << QStringLiteral("SL%1_disabled").arg(n);
    return names;
}

void TForm1::SetEngine(GameEngine *engine)
{
    m_engine = engine;
}

void TForm1::CreateMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    // Raised-button style on the night colours of the window.
    bar->setStyleSheet(QStringLiteral(
        "QMenuBar { background: #000018; color: white; border-bottom: 1px solid #202850; }"
        "QMenuBar::item { padding: 3px 10px; background: transparent;"
        " border: 1px solid transparent; }"
        "QMenuBar::item:selected { background: #1c2a70; border: 1px outset #5a70d0; }"
        "QMenuBar::item:pressed { background: #101a50; border: 1px inset #5a70d0; }"
        "QMenu { background: #0c1240; color: white; border: 1px solid #4a5cb0; }"
        "QMenu::item { padding: 4px 24px 4px 24px; border: 1px solid transparent; }"
        "QMenu::item:selected { background: #24389a; border: 1px outset #6a80e0; }"
        "QMenu::item:disabled { color: #6a7098; }"
        "QMenu::separator { height: 1px; background: #34408a; margin: 3px 6px; }"));

    QMenu *game = bar->addMenu(QStringLiteral("Тест-Игра"));
    game->setObjectName(QStringLiteral("N1"));
    // Window-wide shortcuts fire whichever widget of this window has focus.
    const auto item = [this](QMenu *menu, const char *name, const QString &text,
                             const QKeySequence &key, auto handler) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    m_newGame = item(game, "N2", QStringLiteral("Новая тест-игра"), Qt::Key_F2,
                     [this] { Forward([](GameEngine &e) { e.NewGame(); }); });
    game->addSeparator();
    m_poll3 = item(game, "N4", QStringLiteral("Помощь аудитории"), Qt::Key_F3,
                   [this] { Forward([](GameEngine &e) { e.N4Click(); }); });
    m_phone = item(game, "N5", QStringLiteral("Звонок другу"), Qt::Key_F4,
                   [this] { Forward([](GameEngine &e) { e.N5Click(); }); });
    m_fifty = item(game, "N50501", QStringLiteral("50 х 50"), Qt::Key_F5,
                   [this] { Forward([](GameEngine &e) { e.N50501Click(); }); });
    m_stop = item(game, "N6", QStringLiteral("Стоп, хватит и этого!"), Qt::Key_F6,
                  [this] { Forward([](GameEngine &e) { e.N6Click(); }); });
    game->addSeparator();
    m_exit = item(game, "SpeedItem1", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_X),
                  [this] { SpeedItem1Click(); });
    // The lifelines and stop start disabled until the engine turns them on through
    // setCommandEnabled.
    for (QAction *a : {m_poll3, m_phone, m_fifty, m_stop})
        a->setEnabled(false);

    QMenu *setup = bar->addMenu(QStringLiteral("Настройка"));
    setup->setObjectName(QStringLiteral("N7"));
    setup->setToolTipsVisible(true);
    m_sound = item(setup, "MMZwuk", QStringLiteral("Звук"), QKeySequence(),
                   [this] { Forward([](GameEngine &e) { e.MMZwukClick(); }); });
    m_sound->setCheckable(true);
    m_sound->setChecked(true);
    m_sound->setToolTip(QStringLiteral("Включение/выключение звука"));
    // The check mark follows the switch, not the click.
    connect(m_sound, &QAction::triggered, this, [this] {
        if (m_engine)
            m_sound->setChecked(m_engine->soundOn());
    });

    QMenu *help = bar->addMenu(QStringLiteral("Помощь"));
    help->setObjectName(QStringLiteral("N9"));
    item(help, "N10", QStringLiteral("О программе"), QKeySequence(), [this] { N10Click(); });
    help->addSeparator();
    item(help, "N18", QStringLiteral("Домашняя страница"), QKeySequence(), [this] { N18Click(); });
    item(help, "N19", QStringLiteral("Напишите письмо"), QKeySequence(), [this] { N19Click(); });

    // F1 has no menu item; it is an action of the window itself.
    auto *f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("HelpF1"));
    f1->setShortcut(Qt::Key_F1);
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this, [this] { HelpF1(); });
    addAction(f1);
}

void TForm1::CreateSpeedBar()
{
    m_speedBar = new QWidget(m_client);
    m_speedBar->setObjectName(QStringLiteral("SpeedBar1"));
    m_speedBar->setAutoFillBackground(true);
    QPalette pal = m_speedBar->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_speedBar->setPalette(pal);

    // Each button carries out the menu item of its command.
    struct ToolButton
    {
        int number;
        const char *hint;
        QAction *item;
    };
    // The number gives the button's name, its pictures and its slot in m_sl; the left positions
    // come later, in PlaceControls.
    const ToolButton buttons[] = {
        {7, "Новая тест-игра", m_newGame},
        {8, "Выход", m_exit},
        {6, "Выключить звук!", m_sound},
        {4, "Стоп, хватит мне и этой оценки!", m_stop},
        {1, "Пятьдесят на пятдесят", m_fifty},
        {2, "Звонок другу", m_phone},
        {3, "Помощь аудитории", m_poll3},
    };
    // One style sheet for all the buttons, parsed once.
    m_speedBar->setStyleSheet(QStringLiteral(
        "QToolButton { background: transparent; border: none; color: white; }"
        "QToolButton:hover { border: 1px solid #4060c0; border-radius: 3px; }"
        "QToolButton:pressed { background: #202050; }"));
    const QCursor hand = BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor);
    for (const ToolButton &s : buttons) {
        auto *b = new QToolButton(m_speedBar);
        const QString name = QStringLiteral("SL%1").arg(s.number);
        b->setObjectName(name);
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setAccessibleName(b->toolTip()); // a picture alone says nothing to a screen reader
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(58, 32);
        b->setIconSize(QSize(48, 28));
        b->setCursor(hand);
        QIcon icon;
        const QPixmap on = BuiltInPicture(name);
        const QPixmap off = BuiltInPicture(name + QStringLiteral("_disabled"));
        if (!on.isNull())
            icon.addPixmap(on, QIcon::Normal);
        if (!off.isNull())
            icon.addPixmap(off, QIcon::Disabled);
        // With neither picture found, the button shows its name as text.
        if (icon.isNull())
            b->setText(name);
        b->setIcon(icon);
        // A click triggers the menu action, so the button and its item run one handler.
        connect(b, &QToolButton::clicked, s.item, &QAction::trigger);
        m_sl[s.number] = b;
    }
    // SL1..SL4 are the fifty-fifty, phone, poll and stop buttons; they start disabled like their
    // items.
    for (int n : {1, 2, 3, 4})
        m_sl[n]->setEnabled(false);
}

void TForm1::CreateControls()
{
    // Made first, so every later control lies over the browser.
    m_browser = new TExplanationBrowser(m_client);

    // The controls stack in the order they are made, the last on top; the host picture lies
    // under all of them, the explanation browser under the ladder, the chart and the board.
    m_image = new QLabel(m_client);
    m_image->setObjectName(QStringLiteral("Image1"));
    // Lowered to the bottom of the stack, even under the browser.
    m_image->lower();
}

// Makes the ladder, poll chart, question box, answer buttons and board, all hidden until the
// engine shows them.
void TForm1::CreateGameParts()
{
    // Made in this order after the browser and the host picture, so that each lies over them
    // and the board over the rest.
    m_ladder = new QFrame(m_client);
    m_ladder->setObjectName(QStringLiteral("Panel3"));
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
    // Edit1 is the lowest prize. Line y is 2 + (15 - level) * 15, so level 15 sits at 2 and level
    // 1 at 212.
    for (int level = 1; level <= 15; ++level) {
        auto *e = new QLineEdit(LadderLineText(level), m_ladder);
        e->setObjectName(QStringLiteral("Edit%1").arg(level));
        e->setReadOnly(true);
        e->setFrame(false);
        e->setFocusPolicy(Qt::NoFocus);
        e->setTextMargins(0, 0, 0, 0);
        e->setContextMenuPolicy(Qt::NoContextMenu);
        e->setFont(terminal);
        // Clicks on a ladder line fall through to the ladder panel.
        e->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, Qt::white);
        e->setPalette(p);
        m_edits[level] = e;
    }
    m_ladder->hide();

    m_poll = new TPollPanel(m_client);
    m_poll->hide();

    m_memo = new QTextEdit(m_client);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setFrameStyle(QFrame::NoFrame);
    m_memo->setFocusPolicy(Qt::NoFocus);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setWordWrapMode(QTextOption::WordWrap);
    m_memo->setContextMenuPolicy(Qt::NoContextMenu);
    m_memo->setTextInteractionFlags(Qt::NoTextInteraction);
    m_memo->viewport()->unsetCursor(); // no text cursor over a box that takes no input
    QPalette mp = m_memo->palette();
    mp.setColor(QPalette::Base, Qt::black);
    mp.setColor(QPalette::Text, Qt::white);
    m_memo->setPalette(mp);
    m_memo->hide();

    const QCursor hand = BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor);
    // The buttons are numbered 1..4, matching the answer keys; a click forwards its number to
    // FaqBtn1Click.
    for (int k = 1; k <= 4; ++k) {
        auto *b = new TGradBtn(m_client);
        b->setObjectName(QStringLiteral("FaqBtn%1").arg(k));
        b->setProperty("tag", k);
        b->SetTextAlignment(Qt::AlignLeft);
        b->setCursor(hand);
        connect(b, &TGradBtn::clicked, this,
                [this, k] { Forward([k](GameEngine &e) { e.FaqBtn1Click(k); }); });
        b->hide();
        m_faq[k] = b;
    }

    // Made last, so the board lies over all the other game parts; its label fills it.
    m_tablo = new TBoard(m_client);
    m_tablo->setObjectName(QStringLiteral("Tablo"));
    m_boardLabel = new QLabel(m_tablo);
    m_boardLabel->setObjectName(QStringLiteral("Label1"));
    m_boardLabel->setAlignment(Qt::AlignCenter);
    QFont bf(QStringLiteral("Times New Roman"));
    bf.setPixelSize(32);
    bf.setBold(true);
    m_boardLabel->setFont(bf);
    m_boardLabel->setStyleSheet(QStringLiteral("color: rgb(0, 255, 0); background: transparent;"));
    m_tablo->hide();
}

// m_ladder marks that the parts exist. They are placed here only if PlaceControls has already read
// the layout; otherwise PlaceControls places them when it runs.
void TForm1::EnsureGameParts()
{
    if (m_ladder)
        return;
    CreateGameParts();
    if (m_placed)
        PlaceGameParts();
}

// Reached once, from a zero-delay timer set by the first paint of the client area.
void TForm1::AfterFirstPaint()
{
    // The window is on the screen: the cue that waited for it starts, and the parts it does not
    // show yet are made, unless a game command needed them already.
    if (!m_cueAfterPaint.isEmpty())
        PlaySoundFile(std::exchange(m_cueAfterPaint, QString()), true, false);
    // std::exchange clears the pending cue before it plays, so it cannot start twice.
    EnsureGameParts();
}

// The engine's FormCreate runs last, so it finds the cursors set and the window's controls placed.
void TForm1::FormCreate()
{
    // Cursors: the arrow of the whole program (this window, the phone dialog when it is made,
    // every other window as it is shown) and the hand of the status bar.
    m_arrow = BuiltInCursor(QStringLiteral("norm"), Qt::ArrowCursor);
    // From here on, eventFilter and Telform give new windows the arrow.
    m_arrowInstalled = true;
    setCursor(m_arrow);
    if (m_telform)
        m_telform->setCursor(m_arrow);
    m_status->setCursor(BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor));

    PlaceControls();
    if (!IsPackaged(m_assets))
        MoveLooseCues(m_assets);
    InstallBalloonHints();
    if (m_engine)
        m_engine->FormCreate();
}

// Reads the layout for the screen size and data folder, then places the speed bar and the browser,
// and the game parts if they already exist.
void TForm1::PlaceControls()
{
    const int sw = m_screen.width();
    const int sh = m_screen.height();
    m_layout = ReadLayout(sw, sh, m_folder);
    m_placed = true;

    m_speedBar->setGeometry(0, 0, sw, kSpeedBarHeight);
    // Left edges indexed by button number; indices 0 and 5 are unused. On a 1024-wide screen, SL3
    // sits at 966 and ends at the edge, SL2 at 908, SL1 at 850 and SL4 at 782. SL7, SL8 and SL6
    // sit at 3, 61 and 206. Each is (38 - 32) / 2 = 3 from the top.
    const int left[9] = {0, sw - 174, sw - 116, sw - 58, sw - 242, 0, 206, 3, 61};
    for (int n = 1; n <= 8; ++n)
        if (m_sl[n])
            m_sl[n]->move(left[n], (kSpeedBarHeight - 32) / 2);

    // A height of 1 is the collapsed browser; openExplanation raises it.
    m_browser->setGeometry(0, kSpeedBarHeight, sw, 1);
    if (m_ladder)
        PlaceGameParts();
}

void TForm1::PlaceGameParts()
{
    const int sw = m_screen.width();
    const int sh = m_screen.height();
    const Layout &layout = m_layout;
    m_ladder->setGeometry(layout.ladderLeft, kLadderTop, layout.ladderWidth, kLadderHeight);
    // Lines are indented by the layout and never get a negative width.
    for (int level = 1; level <= 15; ++level)
        m_edits[level]->setGeometry(layout.ladderIndent, 2 + (15 - level) * kLadderLineHeight,
                                    qMax(0, layout.ladderWidth - layout.ladderIndent - 2),
                                    kLadderLineHeight);

    QFont mf(QStringLiteral("Courier New"));
    mf.setStyleHint(QFont::TypeWriter);
    mf.setPointSize(layout.questionFont);
    mf.setBold(true);
    m_memo->setFont(mf);
    m_memo->setGeometry(0, layout.questionTop, sw, kQuestionHeight);

    QFont af(QStringLiteral("Courier New"));
    af.setStyleHint(QFont::TypeWriter);
    af.setPointSize(layout.answerFont);
    af.setBold(true);
    const int half = sw / 2;
    // Two rows of two, indexed by button number. With sw = 1024, half = 512: buttons 1 and 3 start
    // at x 5 and buttons 2 and 4 at 517, each 502 wide. The rows start at sh - 112 and sh - 80,
    // leaving 4 pixels between them.
    const QRect answers[5] = {QRect(),
                              QRect(5, sh - 112, half - 10, kAnswerHeight),
                              QRect(half + 5, sh - 112, half - 10, kAnswerHeight),
                              QRect(5, sh - 80, half - 10, kAnswerHeight),
                              QRect(half + 5, sh - 80, half - 10, kAnswerHeight)};
    for (int k = 1; k <= 4; ++k) {
        m_faq[k]->setFont(af);
        m_faq[k]->setGeometry(answers[k]);
    }

    // The height is fixed here; PlaceBoard then anchors the board to the bottom of the client
    // area.
    m_tablo->setFixedHeight(layout.boardHeight);
    PlaceBoard();
}

void TForm1::PlaceBoard()
{
    // Depends on the client area's current height, so it runs again on every resize of the client
    // area.
    m_tablo->setGeometry(0, m_client->height() - m_tablo->height(), m_screen.width(),
                         m_tablo->height());
    m_boardLabel->setGeometry(m_tablo->rect());
}

// Most branches let the event go on; only status-bar presses and the answer keys 1 to 4 are
// consumed.
bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        if (m_tablo)
            PlaceBoard();
        return false;
    }
    // m_painted makes this happen once. The zero-delay timer runs AfterFirstPaint after the paint
    // has finished, not inside it.
    if (watched == m_client && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, [this] { AfterFirstPaint(); });
        return false;
    }
    if (event->type() == QEvent::Show && m_arrowInstalled && watched->isWidgetType()) {
        // A window that shows without a cursor of its own gets the program's arrow.
        auto *w = static_cast<QWidget *>(watched);
        // Windows that set a cursor of their own keep it.
        if (w->isWindow() && !w->testAttribute(Qt::WA_SetCursor))
            w->setCursor(m_arrow);
        return false;
    }
    // A press on the status bar or any direct child minimizes the window.
    if ((watched == m_status || watched->parent() == m_status)
        && event->type() == QEvent::MouseButtonPress) {
        StatusBar1Click();
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // Key preview: the first delivery of a key to a widget of this window.
        auto *w = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // An ignored key travels up to parents, and the application-wide filter sees each step.
        // Only the delivery to the focus widget, or to this window when nothing has focus, counts,
        // so a key is handled once.
        const bool first = focus ? w == focus : w == this;
        if (first && w->window() == this) {
            const auto *keyEvent = static_cast<QKeyEvent *>(event);
            const QString text = keyEvent->text();
            if (text.size() == 1 && text.at(0) >= QLatin1Char('1')
                && text.at(0) <= QLatin1Char('4')) {
                // A key held down answers once, not the next question too.
                const QChar key = text.at(0);
                // Auto-repeat is swallowed without forwarding.
                if (!keyEvent->isAutoRepeat())
                    Forward([key](GameEngine &e) { e.FormKeyPress(key); });
                return true; // the answer keys mean nothing to the controls
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Commands arriving while no engine is set, the engine is busy or an InputBlocker is alive are
// dropped silently.
void TForm1::Forward(const std::function<void(GameEngine &)> &handler)
{
    if (!m_engine || m_engine->busy() || InputBlocker::Active())
        return;
    handler(*m_engine);
}

void TForm1::StatusBar1Click()
{
    // Minimizing still works while the engine is busy; the engine hears of it only through
    // Forward.
    if (InputBlocker::Active())
        return;
    showMinimized();
    Forward([](GameEngine &e) { e.StatusBar1Click(); });
}

void TForm1::SpeedItem1Click()
{
    // Ends the program at once: no question, nothing written.
    closeProgram();
}

void TForm1::N10Click()
{
    const VersionInfo info = GameVersionInfo();
    // The box runs modally until it is closed.
    AboutBox box(QStringLiteral("Kvizor"), &info, this);
    box.exec();
}

void TForm1::N18Click()
{
    OpenWithDesktop(AuthorHomePage(this));
}

void TForm1::N19Click()
{
    OpenWithDesktop(AuthorMailLink(this));
}

void TForm1::HelpF1()
{
    // Opens help at context 10, looked up from the asset folder.
    ShowHelpContext(10, this, m_assets);
}

// The phone dialog is made on first use; if the arrow cursor is already set it gets it now,
// otherwise FormCreate gives it later.
TTelform *TForm1::Telform()
{
    if (!m_telform) {
        m_telform = new TTelform(this);
        if (m_arrowInstalled)
            m_telform->setCursor(m_arrow);
    }
    return m_telform;
}

QUrl TForm1::ExplanationUrl() const
{
    return m_browser->Address();
}

// --- GameDisplay ---

std::optional<QString> TForm1::prompt(const QString &caption, const QString &label)
{
    // The hook, when set, replaces the dialog entirely. Cancel gives nullopt; OK gives the text,
    // which starts empty.
    if (promptHook)
        return promptHook(caption, label);
    QInputDialog dlg(this);
    dlg.setObjectName(QStringLiteral("Prompt"));
    dlg.setWindowTitle(caption);
    dlg.setLabelText(label);
    dlg.setTextValue(QString());
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Отмена"));
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.textValue();
}

void TForm1::errorBox(const QString &text)
{
    // A set errorHook takes the message instead of the box.
    if (errorHook) {
        errorHook(text);
        return;
    }
    ErrorBox(text, this);
}

// The text is set first and then every block is centred, so each line of a multi-line question is
// centred.
void TForm1::showQuestion(const QString &text)
{
    EnsureGameParts();
    m_memo->clear();
    m_memo->setPlainText(text);
    QTextCursor c(m_memo->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.mergeBlockFormat(centred);
}

void TForm1::setAnswerCaption(int button, const QString &caption)
{
    EnsureGameParts();
    // A button number outside 1..4 is ignored.
    if (button >= 1 && button <= 4)
        m_faq[button]->setText(caption);
}

void TForm1::resetAnswerColours()
{
    EnsureGameParts();
    for (int k = 1; k <= 4; ++k) {
        m_faq[k]->SetBeginColor(Q(Colour::Blue));
        m_faq[k]->SetEndColor(Q(Colour::Black));
    }
}

// Every button's end colour goes back to black. Only the chosen button gets the new start colour;
// the other start colours stay as they were.
void TForm1::markButton(int button, Colour colour)
{
    EnsureGameParts();
    for (int k = 1; k <= 4; ++k)
        m_faq[k]->SetEndColor(Q(Colour::Black));
    if (button >= 1 && button <= 4) {
        m_faq[button]->SetBeginColor(Q(colour));
        // repaint paints at once, before the engine's next wait returns control to the event loop.
        m_faq[button]->repaint();
    }
}

void TForm1::markLadderLine(int level, Colour text, Colour background, QChar marker)
{
    EnsureGameParts();
    // Levels outside 1..15 change nothing.
    if (level < 1 || level > 15)
        return;
    QLineEdit *e = m_edits[level];
    QPalette p = e->palette();
    p.setColor(QPalette::Text, Q(text));
    p.setColor(QPalette::Base, Q(background));
    e->setPalette(p);
    QString t = e->text();
    // The marker replaces the fifth character; shorter lines keep their text and get only the
    // colours.
    if (t.size() >= 5)
        t[4] = marker;
    e->setText(t);
}

void TForm1::setBoardText(const QString &text)
{
    EnsureGameParts();
    m_boardLabel->setText(text);
}

void TForm1::setPartVisible(GamePart part, bool visible)
{
    EnsureGameParts();
    switch (part) {
    case GamePart::Ladder:
        m_ladder->setVisible(visible);
        break;
    case GamePart::Question:
        m_memo->setVisible(visible);
        for (int k = 1; k <= 4; ++k)
            m_faq[k]->setVisible(visible);
        break;
    case GamePart::Board:
        m_tablo->setVisible(visible);
        // Raised when shown, so the board lies over a poll chart made or raised since.
        if (visible)
            m_tablo->raise();
        break;
    }
}

void TForm1::setCommandEnabled(GameCommand command, bool enabled)
{
    // In the order of GameCommand; the tool buttons are SL1..SL4 in the same order.
    QAction *const items[] = {m_fifty, m_phone, m_poll3, m_stop};
    // The command's index picks both the item and the button: index 1 is m_phone and SL2, matching
    // the speed-bar table.
    const int i = int(command);
    items[i]->setEnabled(enabled);
    m_sl[i + 1]->setEnabled(enabled);
}

void TForm1::repaintNow()
{
    repaint();
}

// A file that is missing or fails to load falls back to the built-in picture for the enum value.
void TForm1::showHostPicture(HostPicture picture, const QString &pictureFile)
{
    QPixmap pm;
    if (!pictureFile.isEmpty())
        pm.load(pictureFile);
    if (pm.isNull()) {
        pm = BuiltInPicture(QLatin1String(kHostPictures[int(picture)]));
    }
    m_image->setPixmap(pm);
    m_image->resize(pm.size());
    // Centred across the screen 55 pixels down; a 400-wide picture on a 1024 screen goes to x 312.
    m_image->move((m_screen.width() - pm.width()) / 2, kHostPictureTop);
    m_image->repaint();
}

void TForm1::showMessageWindow(const QString &caption, const QString &text, Colour background,
                               Colour textColour)
{
    ShowMessageWindow(caption, text, Q(background), Q(textColour), this);
}

void TForm1::closeMessageWindow()
{
    CloseMessageWindow();
}

void TForm1::openExplanation(const QUrl &address)
{
    // The browser opens 240 pixels tall; collapseExplanation returns it to 1.
    m_browser->setFixedHeight(kBrowserOpenHeight);
    m_browser->Open(address);
}

void TForm1::collapseExplanation()
{
    m_browser->setFixedHeight(1);
}

void TForm1::showPollChart(const QVector<PollBar> &bars)
{
    EnsureGameParts();
    m_poll->SetBars(bars);
    // Centred across the screen and raised over the other parts.
    m_poll->move((m_screen.width() - m_poll->width()) / 2, kPollTop);
    m_poll->show();
    m_poll->raise();
}

void TForm1::hidePollChart()
{
    // May run before the game parts exist, so the poll chart is checked for null.
    if (m_poll)
        m_poll->hide();
}

void TForm1::runPhoneDialog(PhoneCall &call)
{
    Telform()->Run(call);
}

void TForm1::wait(int ms)
{
    // While the hook runs, the blocker makes Forward drop user commands, as BlockingWait does on
    // its own.
    if (waitHook) {
        InputBlocker block;
        waitHook(ms);
        return;
    }
    BlockingWait(ms);
}

bool TForm1::playCue(const QString &path, CueMode mode)
{
    // A cue may be queued before the first paint: it waits and returns whether the file's length
    // could be read. Any cue given later clears the waiting one, so the newest cue wins.
    if (mode == CueMode::Async && !m_painted) {
        // Before the window is on the screen: the cue starts right after its first paint, so
        // that starting the sound back end does not hold the window back. On the one channel
        // the newest cue is the one that sounds.
        StopSound();
        m_cueAfterPaint = path;
        return WavDurationMs(path) >= 0;
    }
    m_cueAfterPaint.clear();
    if (mode == CueMode::Sync) {
        // Input is blocked for the whole synchronous play, so clicks and keys during it are
        // dropped by Forward.
        InputBlocker block;
        const bool played = PlaySoundFile(path, true, true);
        // The player's wait holds user input back; let it arrive now, while it is discarded.
        QCoreApplication::processEvents();
        return played;
    }
    // Asynchronous play after the first paint starts at once and does not wait.
    return PlaySoundFile(path, true, false);
}

void TForm1::showSoundSwitch(bool on)
{
    // Keeps the menu check mark and the tool button's hint in step with the engine's switch.
    m_sound->setChecked(on);
    m_sl[6]->setToolTip(on ? QStringLiteral("Выключить звук!") : QStringLiteral("Включить звук!"));
    m_sl[6]->setAccessibleName(m_sl[6]->toolTip());
}

void TForm1::setTimerInterval(int ms)
{
    m_timer->setInterval(ms);
}

void TForm1::setTimerEnabled(bool on)
{
    // Starting the timer uses the interval last set through setTimerInterval.
    if (on)
        m_timer->start();
    else
        m_timer->stop();
}

void TForm1::switchKeyboardToRussian()
{
    SwitchKeyboardToRussian();
}

// Clears the pending cue so a late first paint cannot start it. ProgramEnd leaves the actual
// shutdown to whatever receives it.
void TForm1::closeProgram()
{
    m_cueAfterPaint.clear();
    StopSound();
    CloseMessageWindow();
    emit ProgramEnd();
}
