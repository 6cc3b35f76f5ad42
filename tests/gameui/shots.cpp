// gameui_shots: takes screenshots of the game window through one scripted game, for people to
// look at (scripts/screenshots runs it under Xvfb). Not a test and not part of the program.
//
//   gameui_shots <program folder> <output folder>
//   gameui_shots --layout <program folder> <output file>
//
// With --layout it takes one shot of the screen with everything a question can show at once:
// the question of the first level whose question has an explanation, the explanation open and
// the audience poll up (scripts/layout-shots takes it at every classroom screen size).
//
// The program folder must hold the demo lesson "ДЕМО" registered in its "vorbal.ini".

#include "folderjudge.h"
#include "folderstore.h"
#include "gamejudge.h"
#include "gameengine.h"
#include "gamewindow.h"
#include "messagewindow.h"
#include "phonecall.h"
#include "pictures.h"
#include "helpwindow.h"
#include "screenshots.h"
#include "settings.h"
#include "phonedialog.h"
#include "keypad.h"
#include "explanationbrowser.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

QString g_out;

// The class's data in a folder, but a server's kind of store that is away for the next few
// questions a game asks it: the game shows that it waits.
class AwayForAWhile : public FolderStore
{
public:
    using FolderStore::FolderStore;
    int away = 0;

    bool hasPlayed(const QString &lesson, const QString &name) override
    {
        if (away > 0) {
            --away;
            throw StoreUnreachable(QStringLiteral("Нет связи с сервером (снимок экрана)."));
        }
        return FolderStore::hasPlayed(lesson, name);
    }
};

void Shot(const QString &name)
{
    Shot(g_out, name);
}

int CorrectButton(GameEngine &engine)
{
    return engine.folderJudge()->rightButton();
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv); // the explanation browser shares the OpenGL contexts itself
    const bool layoutOnly = argc == 4 && QByteArray(argv[1]) == "--layout";
    if (layoutOnly) {
        --argc;
        ++argv;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: gameui_shots [--layout] <program folder> <output folder>\n");
        return 2;
    }
    QApplication::setWindowIcon(ProgramIcon());
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    g_out = QString::fromLocal8Bit(argv[2]);
    if (layoutOnly)
        g_out = QFileInfo(g_out).absolutePath();
    QDir().mkpath(g_out);
    QDir::setCurrent(folder);
    SettingWriteFlag(KvizorSection(), QStringLiteral("Звук вкл."), false);

    AwayForAWhile store(folder);
    GameWindow form(store, folder);
    form.findChild<ExplanationBrowser *>(QStringLiteral("explanationBrowser"))
        ->setPluginFile(QStringLiteral(KVIZOR_TEST_EXPLANATION_PLUGIN));
    GameEngine engine(form, store, folder, std::mt19937(5));
    form.setEngine(&engine);
    QStringList answers{QStringLiteral("демо"), QStringLiteral("Иванов И.И.")};
    form.promptHook = [&](const QString &, const QString &) -> std::optional<QString> {
        return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
    };
    form.errorHook = [](const QString &text) {
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
    };
    bool gradeTaken = false;
    bool boardTaken = false;
    form.waitHook = [&](int ms) {
        Settle(qMin(ms, 200));
        if (layoutOnly)
            return;
        const MessageWindow *w = CurrentMessageWindow();
        if (!gradeTaken && w && w->text().startsWith(QStringLiteral(" ВАШИ"))) {
            gradeTaken = true;
            Shot(QStringLiteral("05-grade-message"));
        }
        const auto *board = form.findChild<QWidget *>(QStringLiteral("board"));
        if (!boardTaken && ms == 3000 && board->isVisible()) {
            boardTaken = true;
            Shot(QStringLiteral("07-final-board"));
        }
        if (w && w->text().startsWith(QStringLiteral("Нет связи")))
            Shot(QStringLiteral("12-waiting-for-server"));
    };

    form.showFullScreen();
    form.open();
    QCoreApplication::processEvents();
    std::printf("window open after %lld ms, web engine views: %d\n",
                static_cast<long long>(sinceStart.elapsed()),
                int(form.findChildren<QWidget *>(QStringLiteral("explanationView")).size()));
    if (layoutOnly) {
        engine.newGame();
        const auto *browser = form.findChild<QWidget *>(QStringLiteral("explanationBrowser"));
        while (browser->height() <= 1 && engine.state().level >= 1 && engine.state().level < 15)
            engine.answer(CorrectButton(engine));
        engine.askTheAudience();
        Settle(3000); // the page loads
        Shot(QFileInfo(QString::fromLocal8Bit(argv[2])).completeBaseName());
        form.setEngine(nullptr);
        return 0;
    }
    Shot(QStringLiteral("01-idle"));

    engine.newGame();
    Settle(2500); // the explanation page, if any, loads
    Shot(QStringLiteral("02-question"));

    engine.askTheAudience();
    Shot(QStringLiteral("03-poll"));

    PhoneDialog *tel = form.phoneDialog();
    QTimer::singleShot(300, tel, [&] {
        auto *label = tel->findChild<QLabel *>(QStringLiteral("callText"));
        const QString number = label->text().right(7);
        QTest::keyClicks(tel, number.left(4));
        Shot(QStringLiteral("04-phone-dialling"));
        QTest::keyClicks(tel, number.mid(4));
        Shot(QStringLiteral("06-phone-connected"));
        QTest::keyClick(tel, Qt::Key_Return);
    });
    engine.phoneAFriend();

    bool explanationTaken = false;
    while (engine.state().level >= 1 && engine.state().level < 7) {
        engine.answer(CorrectButton(engine));
        const auto *browser = form.findChild<QWidget *>(QStringLiteral("explanationBrowser"));
        if (!explanationTaken && browser->height() > 1) {
            explanationTaken = true;
            Settle(3000); // the page loads
            Shot(QStringLiteral("02b-explanation"));
        }
    }
    engine.answer(CorrectButton(engine) % 4 + 1);
    Settle(300);
    Shot(QStringLiteral("08-after-game"));

    // The windows of the help menu and an error box.
    const auto modalShot = [](const QString &name) {
        QTimer::singleShot(500, [name] {
            Shot(name);
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
    };
    modalShot(QStringLiteral("09-about"));
    form.findChild<QAction *>(QStringLiteral("aboutItem"))->trigger();
    form.findChild<QAction *>(QStringLiteral("helpKey"))->trigger();
    Shot(QStringLiteral("10-help"));
    if (QWidget *help = CurrentHelpWindow())
        help->close();
    form.errorHook = nullptr;
    form.promptHook = [](const QString &, const QString &) -> std::optional<QString> {
        return QStringLiteral("НЕТ-ТАКОГО");
    };
    modalShot(QStringLiteral("11-error"));
    engine.newGame();

    // A game whose server is away when it starts: it waits, then begins.
    answers = QStringList{QStringLiteral("демо"), QStringLiteral("Петров П.П.")};
    form.promptHook = [&](const QString &, const QString &) -> std::optional<QString> {
        return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
    };
    store.away = 2;
    engine.newGame();
    Settle(300);
    Shot(QStringLiteral("13-after-the-wait"));
    form.setEngine(nullptr);
    return 0;
}
