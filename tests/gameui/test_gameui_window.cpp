// The game window as it opens: caption, layout by screen size, menu and tool bar states, the
// sound switch, the idle exit, the help and about commands, and the sound folder tidy-up.
#include "uifixture.h"

#include "aboutbox.h"
#include "urlcatcher.h"
#include "balloonhint.h"
#include "cp1251.h"
#include "explanationbrowser.h"
#include "folderstore.h"
#include "gamefixture.h"
#include "gradientbutton.h"
#include "messagewindow.h"
#include "pictures.h"
#include "soundplayer.h"
#include "helpwindow.h"
#include "settings.h"
#include "phonedialog.h"
#include "qnerror.h"
#include "testsupport.h"

#include <QAction>
#include <QSettings>
#include <QUrlQuery>
#include <QApplication>
#include <QFile>
#include <QHelpEvent>
#include <QInputDialog>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

// A sound device that takes every file at once and counts what it was asked to play.
class RecordingBackend : public SoundBackend
{
public:
    QStringList loaded;
    int plays = 0;

    bool hasDevice() const override { return true; }
    void load(const QString &path) override { loaded << path; }
    Status status() const override { return Status::Ready; }
    void play() override { ++plays; }
    void stop() override {}
    bool isPlaying() const override { return false; }
};

// A school's server that does not answer: the folder's data, but asking for a layout fails.
class SilentServer : public FolderStore
{
public:
    using FolderStore::FolderStore;
    int layoutAsked = 0;

    bool isServer() const override { return true; }
    Layout layout(int, int) override
    {
        ++layoutAsked;
        throw QnError(QStringLiteral("Нет связи с сервером kvizor.school.lan/kvizor: timeout expired"));
    }
};

class TestGameUiWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void opensIdleWithoutWebEngine()
    {
        UiGame g(QuestionRows(1));
        GameWindow &f = *g.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Kvizor"));
        QVERIFY(f.windowFlags() & Qt::FramelessWindowHint);
        // The page view is made only for the first explanation, from a plugin: the window opens
        // without the browser engine's libraries in the process.
        QVERIFY(!g.find<ExplanationBrowser>(QStringLiteral("explanationBrowser"))->view());
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (maps.open(QIODevice::ReadOnly))
            QVERIFY(!maps.readAll().contains("WebEngine"));
        QCOMPARE(g.find<QWidget>(QStringLiteral("explanationBrowser"))->height(), 1);

        // The parts that a game shows are made once the window is on the screen, and stay
        // hidden.
        const char *const hiddenParts[] = {"ladder", "pollChart", "question", "answerButton1", "answerButton4",
                                           "board"};
        for (const char *hidden : hiddenParts)
            QVERIFY2(!g.find<QWidget>(QLatin1String(hidden)), hidden);
        QVERIFY(g.waitForHiddenParts());
        for (const char *hidden : hiddenParts)
            QVERIFY2(!g.find<QWidget>(QLatin1String(hidden))->isVisible(), hidden);
        const auto *image = g.find<QLabel>(QStringLiteral("hostPicture"));
        QVERIFY(!image->pixmap().isNull());
        QCOMPARE(image->y(), 55);
        QCOMPARE(image->x(), (1024 - image->width()) / 2);

        auto *timer = g.find<QTimer>(QStringLiteral("gameTimer"));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 300000);

        const auto *status = g.find<QStatusBar>(QStringLiteral("statusBar"));
        const auto *panel = g.find<QLabel>(QStringLiteral("minimizePanel"));
        QCOMPARE(panel->text(), QStringLiteral("Свернуть!"));
        QCOMPARE(panel->width(), 50);
        QVERIFY(panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->contentsRect().width());
        QVERIFY(status->isVisible());
        // The built-in cursors replace the arrow and the hand.
        QCOMPARE(f.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(g.tool("newGameButton")->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(g.find<QTextEdit>(QStringLiteral("question"))->viewport()->cursor().shape(), Qt::BitmapCursor);
        // ... in the other windows of the program too.
        QCOMPARE(f.phoneDialog()->cursor().shape(), Qt::BitmapCursor);
        f.showMessageWindow(QStringLiteral("Kvizor"), QStringLiteral("Ай!"), Colour::Blue, Colour::Yellow);
        QVERIFY(CurrentMessageWindow());
        QCOMPARE(CurrentMessageWindow()->cursor().shape(), Qt::BitmapCursor);
        f.closeMessageWindow();
    }

    void menuAndToolBar_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("new game") << "newGameItem" << "Новая тест-игра" << QKeySequence(Qt::Key_F2) << true;
        QTest::newRow("poll") << "audienceItem" << "Помощь аудитории" << QKeySequence(Qt::Key_F3) << false;
        QTest::newRow("phone") << "phoneItem" << "Звонок другу" << QKeySequence(Qt::Key_F4) << false;
        QTest::newRow("fifty") << "fiftyFiftyItem" << "50 х 50" << QKeySequence(Qt::Key_F5) << false;
        QTest::newRow("stop") << "stopItem" << "Стоп, хватит и этого!" << QKeySequence(Qt::Key_F6) << false;
        QTest::newRow("exit") << "exitItem" << "Выход" << QKeySequence(Qt::ALT | Qt::Key_X) << true;
        QTest::newRow("sound") << "soundItem" << "Звук" << QKeySequence() << true;
        QTest::newRow("about") << "aboutItem" << "О программе" << QKeySequence() << true;
        QTest::newRow("home") << "homePageItem" << "Домашняя страница" << QKeySequence() << true;
        QTest::newRow("mail") << "mailItem" << "Напишите письмо" << QKeySequence() << true;
    }
    void menuAndToolBar()
    {
        QFETCH(QString, item);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, enabled);
        UiGame g(QuestionRows(1));
        QAction *a = g.find<QAction>(item);
        QVERIFY(a);
        QCOMPARE(a->text(), text);
        QCOMPARE(a->shortcut(), shortcut);
        QCOMPARE(a->isEnabled(), enabled);
    }

    // Hints, places and states of the tool buttons on a 1024 x 768 screen.
    void toolButtons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("newGameButton") << "newGameButton" << "SL7" << "Новая тест-игра" << 3 << true;
        QTest::newRow("exitButton") << "exitButton" << "SL8" << "Выход" << 61 << true;
        QTest::newRow("soundButton") << "soundButton" << "SL6" << "Включить звук!" << 206 << true; // the fixture starts silent
        QTest::newRow("stopButton") << "stopButton" << "SL4" << "Стоп, хватит мне и этой оценки!" << 782 << false;
        QTest::newRow("fiftyFiftyButton") << "fiftyFiftyButton" << "SL1" << "Пятьдесят на пятдесят" << 850 << false;
        QTest::newRow("phoneButton") << "phoneButton" << "SL2" << "Звонок другу" << 908 << false;
        QTest::newRow("audienceButton") << "audienceButton" << "SL3" << "Помощь аудитории" << 966 << false;
    }
    void toolButtons()
    {
        QFETCH(QString, name);
        QFETCH(QString, picture);
        QFETCH(QString, hint);
        QFETCH(int, left);
        QFETCH(bool, enabled);
        UiGame g(QuestionRows(1));
        auto *b = qobject_cast<QToolButton *>(g.tool(name.toLatin1().constData()));
        QVERIFY(b);
        QCOMPARE(b->toolTip(), hint);
        QCOMPARE(b->accessibleName(), hint);
        QCOMPARE(b->x(), left);
        QCOMPARE(b->size(), QSize(58, 32));
        QCOMPARE(b->isEnabled(), enabled);
        // The button's own picture when enabled and its grey twin "..._disabled" when disabled.
        const auto image = [](const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); };
        const QPixmap normal = BuiltInPicture(picture);
        const QPixmap disabled = BuiltInPicture(picture + QStringLiteral("_disabled"));
        QVERIFY(!normal.isNull() && !disabled.isNull());
        QVERIFY(image(normal) != image(disabled));
        const QIcon icon = b->icon();
        QCOMPARE(image(icon.pixmap(normal.size(), QIcon::Normal)), image(normal));
        QCOMPARE(image(icon.pixmap(disabled.size(), QIcon::Disabled)), image(disabled));
        QCOMPARE(g.find<QWidget>(QStringLiteral("toolBar"))->height(), 38);
    }

    void hintsAreYellowBalloons()
    {
        UiGame g(QuestionRows(1));
        QWidget *stop = g.tool("stopButton");
        QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), stop->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(stop, &help);
        BalloonHint *hint = CurrentHint();
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Стоп, хватит мне и этой оценки!"));
        // Yellow inside the balloon, transparent outside its ellipse.
        const QImage shot = hint->grab().toImage();
        QCOMPARE(QColor(shot.pixel(shot.width() / 2, 12 + 4)), QColor(Qt::yellow)); // above the text
        QCOMPARE(qAlpha(shot.pixel(0, shot.height() - 1)), 0);
        QTest::mouseClick(stop, Qt::LeftButton);
        QVERIFY(!hint->isVisible());
    }

    // The window places its parts where the screen's layout says: a section for the screen
    // keeps its values as written (a bad number its default), another screen's section changes
    // nothing, and a screen without a section gets the layout worked out for it.
    void layoutBySize_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("registered");
        QTest::newRow("1024x768 without a section") << QSize(1024, 768) << QByteArray() << false;
        QTest::newRow("800x600 section on 1024x768") << QSize(1024, 768)
            << QByteArray("\r\n[800x600]\r\nОтвет=9\r\nУровень-Слева=500\r\n") << false;
        QTest::newRow("1920x1080 section") << QSize(1920, 1080)
            << QByteArray("\r\n[1920x1080]\r\nОтвет=18\r\nУровень-Ширина=200\r\nУровень-Слева=1600\r\n"
                          "Вопрос-шрифт=22\r\nВопрос-сверху=xx\r\nУровень-отступ=30\r\nТабло-высота=70\r\n")
            << true;
        QTest::newRow("1366x768 without a section") << QSize(1366, 768) << QByteArray() << false;
    }
    void layoutBySize()
    {
        QFETCH(QSize, screen);
        QFETCH(QByteArray, ini);
        QFETCH(bool, registered);
        // CP1251 keys: the INI store reads the file as CP1251.
        UiGame g(QuestionRows(1), screen, ToCp1251(QString::fromUtf8(ini)));
        QVERIFY(g.waitForHiddenParts());
        const ScreenLayout &l = g.form->screenLayout();
        const QWidget *client = g.find<QWidget>(QStringLiteral("client"));
        // The layout was worked out for the client area the window really has.
        QCOMPARE(l.client, client->size());
        QCOMPARE(l.section.registered, registered);
        if (registered) {
            QCOMPARE(l.section.answerFont, 18);
            QCOMPARE(l.ladder.left(), 1600);
            QCOMPARE(l.ladder.width(), 200);
            QCOMPARE(l.ladderIndent, 30);
            QCOMPARE(l.question.top(), 480);
            QCOMPARE(l.section.questionFont, 22);
            QCOMPARE(l.boardHeight, 70);
        } else {
            const ScreenLayout computed = ComputeScreenLayout(
                screen, g.form->menuBar()->height(), g.find<QWidget>(QStringLiteral("statusBar"))->height(), Layout());
            QCOMPARE(l.answers, computed.answers);
            QCOMPARE(l.ladder, computed.ladder);
            QCOMPARE(l.question, computed.question);
        }
        for (int k = 1; k <= 4; ++k) {
            QCOMPARE(g.faq(k)->geometry(), l.answers[k - 1]);
            QCOMPARE(g.faq(k)->font().pointSizeF(), l.answerFont);
        }
        QCOMPARE(g.find<QWidget>(QStringLiteral("ladder"))->geometry(), l.ladder);
        for (int level = 1; level <= 15; ++level)
            QCOMPARE(g.ladder(level)->x(), l.ladderIndent);
        auto *memo = g.find<QTextEdit>(QStringLiteral("question"));
        QCOMPARE(memo->geometry(), l.question);
        QCOMPARE(memo->font().pointSizeF(), l.questionFont);
        auto *prizeBoard = g.find<QWidget>(QStringLiteral("board"));
        QCOMPARE(prizeBoard->height(), l.boardHeight);
        QCOMPARE(prizeBoard->width(), screen.width());
        // The board lies at the bottom of the client area, on top of the status bar.
        QCOMPARE(prizeBoard->geometry().bottom(), client->height() - 1);
    }

    // Every screen of a classroom, at scale 1 and 2 (as the game sees a screen at scale 2: half
    // as wide and high in logical pixels), without a section and with the sections Kvizor
    // ships: in the middle of a game with an explanation open and the audience poll up, every
    // part lies inside the window, no two parts shown together lie over each other, and the
    // texts are at their shares of the screen's height.
    void partsOnEveryScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("shipped");
        const QList<QSize> screens = {{1024, 768},  {1280, 1024}, {1366, 768},  {1440, 900},
                                      {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200},
                                      {2560, 1440}, {3840, 2160}, {1080, 1920}};
        for (int scale : {1, 2})
            for (const QSize &physical : screens) {
                const QString name = QStringLiteral("%1x%2 at %3")
                                         .arg(physical.width()).arg(physical.height()).arg(scale);
                QTest::newRow(qPrintable(name)) << physical / scale << false;
                if (scale == 1 && (physical == QSize(1024, 768) || physical == QSize(1366, 768)
                                   || physical == QSize(1920, 1080)))
                    QTest::newRow(qPrintable(name + QStringLiteral(", shipped section")))
                        << physical << true;
            }
    }
    void partsOnEveryScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, shipped);
        QByteArray ini;
        if (shipped) {
            QFile layouts(QStringLiteral(":/demo/layouts.ini"));
            QVERIFY(layouts.open(QIODevice::ReadOnly));
            for (const QByteArray &line : layouts.readAll().split('\n'))
                if (!line.startsWith(';'))
                    ini += line.trimmed() + "\r\n";
        }
        UiGame g(QuestionRows(1, QStringLiteral("expl.html")), screen,
                 ToCp1251(QString::fromUtf8(ini)));
        QCOMPARE(g.form->screenLayout().section.registered, shipped);
        // No page view: the browser shows its message in the place of the page.
        g.find<ExplanationBrowser>(QStringLiteral("explanationBrowser"))
            ->setPluginFile(g.folder + QStringLiteral("none.so"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("expl.html")));
        g.start(QStringLiteral("Морозов"));
        QCOMPARE(g.level(), 1);
        g.action("audienceItem")->trigger();

        const QWidget *client = g.find<QWidget>(QStringLiteral("client"));
        const QRect inside = client->rect();
        QStringList names = {QStringLiteral("toolBar"), QStringLiteral("hostPicture"),
                             QStringLiteral("explanationBrowser"), QStringLiteral("ladder"),
                             QStringLiteral("question")};
        for (int k = 1; k <= 4; ++k)
            names << QStringLiteral("answerButton%1").arg(k);
        QList<QRect> rects;
        for (const QString &name : names) {
            const QWidget *w = g.find<QWidget>(name);
            QVERIFY2(w && w->isVisible(), qPrintable(name));
            QVERIFY2(inside.contains(w->geometry()), qPrintable(name));
            rects << w->geometry();
        }
        QStringList overlaps;
        for (int i = 0; i < names.size(); ++i)
            for (int j = i + 1; j < names.size(); ++j)
                if (rects[i].intersects(rects[j]))
                    overlaps << names[i] + QLatin1Char('/') + names[j];
        // The poll chart comes over the host's place, never over what the examinee reads.
        const QWidget *chart = g.find<QWidget>(QStringLiteral("pollChart"));
        QVERIFY(chart->isVisible() && inside.contains(chart->geometry()));
        for (int i = 3; i < names.size(); ++i)
            if (chart->geometry().intersects(rects[i]))
                overlaps << QStringLiteral("pollChart/") + names[i];
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral(", "))));
        for (QToolButton *b : g.find<QWidget>(QStringLiteral("toolBar"))->findChildren<QToolButton *>())
            QVERIFY2(QRect(QPoint(), b->parentWidget()->size()).contains(b->geometry()), qPrintable(b->objectName()));

        // The texts at their shares of the screen's height; a ladder line and the question whole.
        const int sh = screen.height();
        auto *memo = g.find<QTextEdit>(QStringLiteral("question"));
        QVERIFY(QFontInfo(memo->font()).pixelSize() >= 0.03 * sh);
        QVERIFY(memo->document()->size().height() <= memo->height());
        QVERIFY(QFontInfo(g.faq(1)->font()).pixelSize() >= 0.025 * sh);
        QVERIFY(QFontMetrics(g.faq(1)->font()).height() <= g.faq(1)->height());
        QLineEdit *top = g.ladder(15);
        QVERIFY(QFontInfo(top->font()).pixelSize() >= 0.02 * sh);
        QVERIFY2(QFontMetrics(top->font()).horizontalAdvance(top->text()) <= top->width(),
                 qPrintable(top->text()));
        QVERIFY(QFontMetrics(top->font()).height() <= top->height());
    }

    // A cue that starts before the window has painted itself waits for that paint, so that the
    // sound back end does not hold the window back; the newest such cue is the one heard.
    void cueBeforeFirstPaintWaitsForIt()
    {
        QTemporaryDir dir;
        const QString begin = dir.filePath(QStringLiteral("begin.wav"));
        const QString gong = dir.filePath(QStringLiteral("gong.wav"));
        WriteBytes(begin, SilentWav(800));
        WriteBytes(gong, SilentWav(800));
        auto *device = new RecordingBackend;
        SetSoundBackend(device);
        const std::unique_ptr<QObject, void (*)(QObject *)> restore(
            device, [](QObject *) { SetSoundBackend(nullptr); });

        FolderStore store(dir.path());
        GameWindow form(store, dir.path() + QLatin1Char('/'), QSize(1024, 768));
        form.show();
        QVERIFY(!form.playCue(dir.filePath(QStringLiteral("missing.wav")), CueMode::Async));
        QVERIFY(form.playCue(begin, CueMode::Async));
        QVERIFY(form.playCue(gong, CueMode::Async));
        QVERIFY(device->loaded.isEmpty());

        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(device->loaded, QStringList{gong});
        QCOMPARE(device->plays, 1);
        // Once the window is up, a cue goes to the device at once.
        QVERIFY(form.playCue(begin, CueMode::Async));
        QCOMPARE(device->loaded.last(), begin);
        QCOMPARE(device->plays, 2);
    }

    // A server is asked for the layout only once the window is on the screen; one that does not
    // answer is named in an error box over the window, which stands at the computed layout.
    void serverAskedAfterTheFirstPaint()
    {
        QTemporaryDir dir;
        SilentServer server(dir.path());
        GameWindow form(server, dir.path() + QLatin1Char('/'), QSize(1024, 768));
        form.open(); // as the program does, before the window shows
        QCOMPARE(server.layoutAsked, 0);
        QString seen;
        AnswerNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            seen = box ? box->text() : QString::fromLatin1(modal->metaObject()->className());
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->accept();
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_COMPARE(seen, QStringLiteral("Нет связи с сервером kvizor.school.lan/kvizor: timeout "
                                          "expired\n\nЧто делать, сказано в справке (F1), в "
                                          "разделе «Сообщения сервера школы»."));
        QCOMPARE(server.layoutAsked, 1);
    }

    void soundSwitchCommand()
    {
        UiGame g(QuestionRows(1));
        QAction *sound = g.action("soundItem");
        QVERIFY(!sound->isChecked()); // the fixture stores "Звук вкл." off
        g.tool("soundButton")->click();
        QVERIFY(sound->isChecked());
        QCOMPARE(g.tool("soundButton")->toolTip(), QStringLiteral("Выключить звук!"));
        QCOMPARE(SettingReadFlag(KvizorSection(), QStringLiteral("Звук вкл."), false), true);
        sound->trigger();
        QVERIFY(!sound->isChecked());
        QCOMPARE(g.tool("soundButton")->toolTip(), QStringLiteral("Включить звук!"));
        QCOMPARE(SettingReadFlag(KvizorSection(), QStringLiteral("Звук вкл."), true), false);
    }

    void idleExitAndExitCommand()
    {
        UiGame g(QuestionRows(1));
        QSignalSpy end(g.form.get(), &GameWindow::exitRequested);
        auto *timer = g.find<QTimer>(QStringLiteral("gameTimer"));
        timer->setInterval(5); // the five minutes, shortened
        QTRY_VERIFY(end.count() >= 1);
        timer->stop();

        UiGame h(QuestionRows(1));
        QSignalSpy end2(h.form.get(), &GameWindow::exitRequested);
        h.start(QStringLiteral("Иванов"));
        h.tool("exitButton")->click();
        QCOMPARE(end2.count(), 1);
        QVERIFY(h.result(QStringLiteral("ИВАНОВ")).isEmpty());
    }

    void statusBarMinimises()
    {
        UiGame g(QuestionRows(1));
        QTest::mouseClick(g.find<QWidget>(QStringLiteral("minimizePanel")), Qt::LeftButton);
        QTRY_VERIFY(g.form->windowState() & Qt::WindowMinimized);
    }

    void aboutBox()
    {
        const VersionInfo info = GameVersionInfo();
        AboutBox box(QStringLiteral("Kvizor"), &info);
        QCOMPARE(box.windowTitle(), QStringLiteral("Kvizor"));
        QCOMPARE(box.size(), QSize(349, 279));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("aboutProduct"))->text(),
                 QStringLiteral("\"Kvizor\""));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("aboutVersion"))->text(),
                 QStringLiteral("Версия: 1.0.0.0"));
        // The places of the box's parts.
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("aboutIcon"))->pos(), QPoint(15, 16));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("aboutProduct"))->pos(), QPoint(70, 20));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("aboutVersion"))->pos(), QPoint(230, 5));
        QCOMPARE(box.findChild<QLabel *>(QStringLiteral("aboutText"))->pos(), QPoint(70, 55));
        QCOMPARE(box.findChild<QWidget *>(QStringLiteral("aboutOk"))->geometry(), QRect(170, 215, 77, 24));
        const QStringList lines = box.textLines();
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.first(), QStringLiteral("Игровой экзаменатор!"));
        const qint64 kb = MemTotalFromProc();
        QVERIFY2(kb > 1024, "no MemTotal in /proc/meminfo");
        QCOMPARE(lines.last(), QStringLiteral("Доступная физическая память: %1 kb").arg(kb));

        // Without version information only the icon and the memory line remain.
        AboutBox bare(QStringLiteral("Kvizor"), nullptr);
        QCOMPARE(bare.textLines(), QStringList{lines.last()});
        QVERIFY(!bare.findChild<QLabel *>(QStringLiteral("aboutProduct")));
    }

    // The web page and the mail link go to the desktop's handlers; both addresses are settings.
    void homePageAndMail()
    {
        UrlCatcher catcher;
        {
            UiGame g(QuestionRows(1));
            g.action("homePageItem")->trigger();
            g.action("mailItem")->trigger();
        }
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(catcher.urls[0].scheme(), QStringLiteral("https"));
        QCOMPARE(catcher.urls[1].scheme(), QStringLiteral("mailto"));
        QCOMPARE(QUrlQuery(catcher.urls[1]).queryItemValue(QStringLiteral("subject")), QStringLiteral("Kvizor"));

        UiGame g(QuestionRows(1)); // clears the settings first
        QSettings store(QStringLiteral("Tarnel"), QStringLiteral("Kvizor"));
        store.setValue(QStringLiteral("HomePage"), QStringLiteral("https://school.example/kvizor"));
        store.sync();
        g.action("homePageItem")->trigger();
        QCOMPARE(catcher.urls.last(), QUrl(QStringLiteral("https://school.example/kvizor")));
    }

    // Without the test hooks the prompt is an input box and the error a message box.
    void promptAndErrorBoxAreDialogs()
    {
        UiGame g(QuestionRows(1));
        g.form->promptHook = nullptr;
        g.form->errorHook = nullptr;
        QString seen;
        // Whatever is up and is not the expected kind of window is closed, so the call returns.
        const auto reject = [](QWidget *modal) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        };
        AnswerNextModal([&](QWidget *modal) {
            auto *dlg = qobject_cast<QInputDialog *>(modal);
            if (!dlg)
                return reject(modal);
            seen = dlg->windowTitle() + QLatin1Char('|') + dlg->labelText() + QLatin1Char('|') + dlg->textValue();
            dlg->setTextValue(QStringLiteral("инф-1"));
            dlg->accept();
        });
        QCOMPARE(g.form->prompt(QStringLiteral("Тест-игра"), QStringLiteral("Введите код занятия:")),
                 std::optional<QString>(QStringLiteral("инф-1")));
        QCOMPARE(seen, QStringLiteral("Тест-игра|Введите код занятия:|"));
        AnswerNextModal([&](QWidget *modal) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            reject(modal);
        });
        QCOMPARE(g.form->prompt(QStringLiteral("Представьтесь"), QStringLiteral("Фамилия:")), std::nullopt);
        QCOMPARE(seen, QStringLiteral("QInputDialog"));

        AnswerNextModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            seen = box ? box->windowTitle() + QLatin1Char('|') + box->text() : QString();
            if (box)
                box->accept();
            else
                reject(modal);
        });
        g.form->errorBox(QStringLiteral("Нельзя дважды отвечать на вопросы теста!"));
        QCOMPARE(seen, QStringLiteral("Ошибка|Нельзя дважды отвечать на вопросы теста!"));
    }

    void f1OpensHelpAtContext10()
    {
        UiGame g(QuestionRows(1));
        WriteBytes(g.folder + QStringLiteral("vorbal.hlp"),
                   "<html><head><meta charset=\"utf-8\"></head><body>"
                   "<h1 id=\"contents\">Содержание</h1>"
                   + QByteArray(40, '\n').replace("\n", "<p>.</p>")
                   + "<h2 id=\"ctx10\">Игра</h2><p>Текст игры</p>"
                   + QByteArray(60, '\n').replace("\n", "<p>.</p>") + "</body></html>");
        g.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(g.form.get()));
        QTest::keyClick(g.form.get(), Qt::Key_F1);
        HelpWindow *help = CurrentHelpWindow();
        QVERIFY(help);
        QCOMPARE(help->loadedFile(), g.folder + QStringLiteral("vorbal.hlp"));
        QVERIFY(help->browser()->verticalScrollBar()->value() > 0); // scrolled to the topic
        help->close();
    }

    // Loose cue files of the program folder go into the sound folder, and into the trash.
    void looseCuesMoveIntoSoundFolder()
    {
        QTemporaryDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/cuesXXXXXX"));
        const QString folder = dir.path() + QLatin1Char('/');
        QDir(folder).mkdir(QStringLiteral("wav"));
        WriteBytes(folder + QStringLiteral("wav/gong.wav"), "old");
        WriteBytes(folder + QStringLiteral("gong.wav"), "new gong");
        WriteBytes(folder + QStringLiteral("zal.WAV"), "zal");
        WriteBytes(folder + QStringLiteral("wav/ring.wav"), "old ring");
        WriteBytes(folder + QStringLiteral("RING.WAV"), "new ring");
        WriteBytes(folder + QStringLiteral("notes.txt"), "stays");
        FolderStore store(folder);
        GameWindow form(store, folder, QSize(1024, 768)); // at window creation, before the engine's part
        form.open();
        QCOMPARE(ReadBytes(folder + QStringLiteral("wav/gong.wav")), QByteArray("new gong"));
        QCOMPARE(ReadBytes(folder + QStringLiteral("wav/zal.WAV")), QByteArray("zal"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("gong.wav")));
        QVERIFY(!QFile::exists(folder + QStringLiteral("zal.WAV")));
        // A cue of the same name in another letter case is replaced, not doubled.
        QCOMPARE(QDir(folder + QStringLiteral("wav")).entryList({QStringLiteral("ring.wav")}, QDir::Files),
                 QStringList{QStringLiteral("ring.wav")});
        QCOMPARE(ReadBytes(folder + QStringLiteral("wav/ring.wav")), QByteArray("new ring"));
        QVERIFY(!QFile::exists(folder + QStringLiteral("RING.WAV")));
        QVERIFY(QFile::exists(folder + QStringLiteral("notes.txt")));
        QVERIFY(!QDir(folder + QStringLiteral("WAV")).exists()); // the existing "wav" is used

        // Without a sound folder a new "WAV" is made.
        QTemporaryDir dir2(QCoreApplication::applicationDirPath() + QStringLiteral("/cuesXXXXXX"));
        WriteBytes(dir2.path() + QStringLiteral("/begin.wav"), "begin");
        MoveLooseCues(dir2.path() + QLatin1Char('/'));
        QCOMPARE(ReadBytes(dir2.path() + QStringLiteral("/WAV/begin.wav")), QByteArray("begin"));
    }
};

QTEST_MAIN(TestGameUiWindow)
#include "test_gameui_window.moc"
