// The game window's menu and tool bar: the commands, their keys and buttons, and the commands
// that concern the program rather than the game (exit, about, home page, mail, help).

#include "gamewindow.h"

#include "aboutbox.h"
#include "authorlinks.h"
#include "gameengine.h"
#include "helpwindow.h"
#include "pictures.h"

#include <QAction>
#include <QMenuBar>
#include <QToolButton>

namespace {

// The pictures of the tool buttons ("<name>" and "<name>_disabled" among the built-in pictures).
const char *const kToolButtonPictures[] = {"SL1", "SL2", "SL3", "SL4", "SL6", "SL7", "SL8"};

} // namespace

QStringList GameWindow::firstWindowPictures()
{
    // These are the built-in pictures needed before the first window appears: two fixed names, the
    // Ways host picture, then each tool-button picture followed by its "_disabled" picture. That
    // makes 3 + 2 × 7 = 17 names, in that order.
    QStringList names{QStringLiteral("norm"), QStringLiteral("myhand"),
                      hostPictureName(HostPicture::Ways)};
    for (const char *picture : kToolButtonPictures)
        names << QLatin1String(picture) << QLatin1String(picture) + QStringLiteral("_disabled");
    return names;
}

void GameWindow::createMenu()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("mainMenu"));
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
    game->setObjectName(QStringLiteral("gameMenu"));
    // Every menu command is built through this helper. It names the action, and gives it a
    // window-wide shortcut that works while this window is active. It connects triggered with this
    // as context, so the connection ends with the window. handler is auto so each lambda keeps its
    // own type.
    const auto item = [this](QMenu *menu, const char *name, const QString &text,
                             const QKeySequence &key, auto handler) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Each game command is handed to forward as a function of GameEngine&, so the menu itself
    // holds no game logic.
    m_newGameItem = item(game, "newGameItem", QStringLiteral("Новая тест-игра"), Qt::Key_F2,
                         [this] { forward([](GameEngine &e) { e.newGame(); }); });
    game->addSeparator();
    m_audienceItem = item(game, "audienceItem", QStringLiteral("Помощь аудитории"), Qt::Key_F3,
                          [this] { forward([](GameEngine &e) { e.askTheAudience(); }); });
    m_phoneItem = item(game, "phoneItem", QStringLiteral("Звонок другу"), Qt::Key_F4,
                       [this] { forward([](GameEngine &e) { e.phoneAFriend(); }); });
    m_fiftyFiftyItem = item(game, "fiftyFiftyItem", QStringLiteral("50 х 50"), Qt::Key_F5,
                            [this] { forward([](GameEngine &e) { e.takeFiftyFifty(); }); });
    m_stopItem = item(game, "stopItem", QStringLiteral("Стоп, хватит и этого!"), Qt::Key_F6,
                      [this] { forward([](GameEngine &e) { e.stopAndKeep(); }); });
    game->addSeparator();
    // Exit is the only item in this menu that does not go through the engine. waitForStore
    // compares pressed keys against this item's shortcut.
    m_exitItem = item(game, "exitItem", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_X),
                      [this] { exitProgram(); });
    // The four helps start disabled. setCommandEnabled later switches them together with their
    // tool buttons.
    for (QAction *a : {m_audienceItem, m_phoneItem, m_fiftyFiftyItem, m_stopItem})
        a->setEnabled(false);

    QMenu *setup = bar->addMenu(QStringLiteral("Настройка"));
    setup->setObjectName(QStringLiteral("settingsMenu"));
    setup->setToolTipsVisible(true);
    m_soundItem = item(setup, "soundItem", QStringLiteral("Звук"), QKeySequence(),
                       [this] { forward([](GameEngine &e) { e.toggleSound(); }); });
    // Being checkable, the item has its check mark flipped by Qt on each click before triggered is
    // emitted. The switch itself is left to the engine.
    m_soundItem->setCheckable(true);
    m_soundItem->setChecked(true);
    m_soundItem->setToolTip(QStringLiteral("Включение/выключение звука"));
    // The check mark follows the switch, not the click.
    connect(m_soundItem, &QAction::triggered, this, [this] {
        if (m_engine)
            m_soundItem->setChecked(m_engine->soundOn());
    });

    QMenu *help = bar->addMenu(QStringLiteral("Помощь"));
    help->setObjectName(QStringLiteral("helpMenu"));
    item(help, "aboutItem", QStringLiteral("О программе"), QKeySequence(), [this] { showAbout(); });
    help->addSeparator();
    item(help, "homePageItem", QStringLiteral("Домашняя страница"), QKeySequence(),
         [this] { openHomePage(); });
    item(help, "mailItem", QStringLiteral("Напишите письмо"), QKeySequence(),
         [this] { writeMail(); });

    // F1 has no menu entry. The action is added to the window with addAction, because a shortcut
    // only fires for an action that belongs to a widget.
    auto *f1 = new QAction(this);
    f1->setObjectName(QStringLiteral("helpKey"));
    f1->setShortcut(Qt::Key_F1);
    f1->setShortcutContext(Qt::WindowShortcut);
    connect(f1, &QAction::triggered, this, [this] { showHelp(); });
    addAction(f1);
}

void GameWindow::createToolBar()
{
    // This must run after createMenu, because the table below reads the item pointers that
    // createMenu stores.
    m_toolBar = new QWidget(m_client);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setAutoFillBackground(true);
    QPalette pal = m_toolBar->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_toolBar->setPalette(pal);

    // Each button carries out the menu item of its command.
    struct ToolButton
    {
        const char *name;
        const char *picture;
        const char *hint;
        QAction *item;
        QToolButton **button;
    };
    // The order matches the array in placeToolBar, whose index i picks the position
    // toolButtonLeft[i].
    const ToolButton buttons[] = {
        {"newGameButton", "SL7", "Новая тест-игра", m_newGameItem, &m_newGameButton},
        {"exitButton", "SL8", "Выход", m_exitItem, &m_exitButton},
        {"soundButton", "SL6", "Выключить звук!", m_soundItem, &m_soundButton},
        {"stopButton", "SL4", "Стоп, хватит мне и этой оценки!", m_stopItem, &m_stopButton},
        {"fiftyFiftyButton", "SL1", "Пятьдесят на пятдесят", m_fiftyFiftyItem,
         &m_fiftyFiftyButton},
        {"phoneButton", "SL2", "Звонок другу", m_phoneItem, &m_phoneButton},
        {"audienceButton", "SL3", "Помощь аудитории", m_audienceItem, &m_audienceButton},
    };
    // One style sheet for all the buttons, parsed once.
    m_toolBar->setStyleSheet(QStringLiteral(
        "QToolButton { background: transparent; border: none; color: white; }"
        "QToolButton:hover { border: 1px solid #4060c0; border-radius: 3px; }"
        "QToolButton:pressed { background: #202050; }"));
    const QCursor hand = BuiltInCursor(QStringLiteral("myhand"), Qt::PointingHandCursor);
    for (const ToolButton &s : buttons) {
        auto *b = new QToolButton(m_toolBar);
        b->setObjectName(QLatin1String(s.name));
        const QString picture = QLatin1String(s.picture);
        b->setToolTip(QString::fromUtf8(s.hint));
        b->setAccessibleName(b->toolTip()); // a picture alone says nothing to a screen reader
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(58, 32);
        b->setIconSize(QSize(48, 28));
        b->setCursor(hand);
        // The picture name is stored on the button so placeToolBar can reload larger pictures for
        // it later.
        b->setProperty("picture", picture);
        QIcon icon;
        const QPixmap on = BuiltInPicture(picture);
        const QPixmap off = BuiltInPicture(picture + QStringLiteral("_disabled"));
        // A missing enabled or disabled picture is skipped. If both are missing, the button shows
        // the picture's name as text.
        if (!on.isNull())
            icon.addPixmap(on, QIcon::Normal);
        if (!off.isNull())
            icon.addPixmap(off, QIcon::Disabled);
        if (icon.isNull())
            b->setText(picture);
        b->setIcon(icon);
        // A click triggers the menu action, so the button and the item share one handler and its
        // enabled state. For the checkable sound item, trigger also flips the check mark, just as
        // a menu click does.
        connect(b, &QToolButton::clicked, s.item, &QAction::trigger);
        *s.button = b;
    }
    // The help buttons start disabled, like their menu items.
    for (QToolButton *b : {m_fiftyFiftyButton, m_phoneButton, m_audienceButton, m_stopButton})
        b->setEnabled(false);
}

void GameWindow::placeToolBar()
{
    const ScreenLayout &g = m_geometry;
    m_toolBar->setGeometry(0, 0, m_screen.width(), g.toolBarHeight);
    // The buttons are centred vertically. Example: a 40-pixel bar with 32-pixel buttons gives top
    // = 4.
    const int top = (g.toolBarHeight - g.toolButton.height()) / 2;
    QToolButton *const buttons[] = {m_newGameButton, m_exitButton,      m_soundButton,
                                    m_stopButton,    m_fiftyFiftyButton, m_phoneButton,
                                    m_audienceButton};
    // toolButtonLeft needs at least seven entries, one per button in this order.
    for (int i = 0; i < 7; ++i) {
        QToolButton *b = buttons[i];
        b->setFixedSize(g.toolButton);
        b->setIconSize(g.toolIcon);
        b->move(g.toolButtonLeft[i], top);
        // An icon does not grow beyond its pictures: larger ones for a larger tool bar.
        const QString picture = b->property("picture").toString();
        const QPixmap on = BuiltInPicture(picture);
        // At scale 1 or below, the icons from createToolBar stay. Above it, each picture is
        // smoothly scaled to toolIcon with its aspect kept. If the enabled picture is missing, the
        // icon is left as it is even when a disabled one exists.
        if (g.scale > 1 && !on.isNull()) {
            QIcon icon;
            const auto grown = [&](const QPixmap &pm) {
                return pm.scaled(g.toolIcon, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            };
            icon.addPixmap(grown(on), QIcon::Normal);
            const QPixmap off = BuiltInPicture(picture + QStringLiteral("_disabled"));
            if (!off.isNull())
                icon.addPixmap(grown(off), QIcon::Disabled);
            b->setIcon(icon);
        }
    }
}

void GameWindow::exitProgram()
{
    // Ends the program at once: no question, nothing written.
    closeProgram();
}

void GameWindow::showAbout()
{
    const VersionInfo info = GameVersionInfo();
    // info lives on the stack until exec returns, so its address stays valid for the modal box's
    // whole life.
    AboutBox box(QStringLiteral("Kvizor"), &info, this);
    box.exec();
}

void GameWindow::openHomePage()
{
    OpenWithDesktop(AuthorHomePage(this));
}

void GameWindow::writeMail()
{
    OpenWithDesktop(AuthorMailLink(this));
}

void GameWindow::showHelp()
{
    ShowHelpContext(10, this, m_assets);
}
