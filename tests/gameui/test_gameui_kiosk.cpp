// The game on a kiosk seat: a real X server (Xvfb) with no window manager. Nobody but the game
// gives the keyboard back when one of its dialogs closes, so the test asks the server which window
// has the input focus, and types real keys through the server, in the Latin and the Russian
// layout, as a student at such a seat does. CTest runs it twice: without a window manager, and
// with one (KV_WINDOW_MANAGER set, withwm.sh) as on a desktop seat.

#include "gamefixture.h"
#include "gametexts.h"
#include "gradientbutton.h"
#include "uifixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// The window that has the keyboard, as the X server says.
xcb_window_t InputFocus()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    xcb_get_input_focus_reply_t *reply =
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply ? reply->focus : XCB_NONE;
    std::free(reply);
    return focus;
}

// Whether a window manager that follows the desktop conventions manages the screen.
bool WindowManagerRunning()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    static const char name[] = "_NET_SUPPORTING_WM_CHECK";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t *property = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
    const bool running = atom->atom != XCB_NONE && property && property->value_len > 0;
    std::free(property);
    std::free(atom);
    return running;
}

bool HasKeyboard(const QWidget *w)
{
    return InputFocus() == xcb_window_t(w->winId());
}

bool Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Types one key through the X server (XTEST), by its key symbol: it goes to whatever window the
// server gives the keyboard to.
bool TypeKey(const QString &keysym)
{
    return Run(QStringLiteral("xdotool"), {QStringLiteral("key"), keysym});
}

bool SetLayout(const QString &layout)
{
    if (!Run(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layout}))
        return false;
    QTest::qWait(200); // the new key map reaches the program
    return true;
}

} // namespace

class TestGameUiKiosk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("needs an X server (the test runs under xvfb-run)");
            QSKIP("needs an X server (the test runs under xvfb-run)");
        }
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
                 "xdotool types the keys");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty(),
                 "setxkbmap switches the layout");
        QVERIFY(SetLayout(QStringLiteral("us")));
        QCOMPARE(WindowManagerRunning(), qEnvironmentVariableIsSet("KV_WINDOW_MANAGER"));
    }
    void cleanup() { SetLayout(QStringLiteral("us")); }

    // Each kind of window the game opens over itself takes the keyboard while it is up, and the
    // game's window has it again once it has closed.
    void keyboardComesBackAfterEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *w : {"prompt", "error box", "about box", "phone dialog", "message window"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void keyboardComesBackAfterEachWindow()
    {
        QFETCH(QString, window);
        UiGame g(QuestionRows(1));
        QVERIFY(QTest::qWaitForWindowExposed(g.form.get()));
        if (window == QLatin1String("phone dialog"))
            g.start(QStringLiteral("Фёдоров"));
        g.form->promptHook = nullptr;
        g.form->errorHook = nullptr;

        bool dialogHadKeyboard = false;
        // Waits until the server gave the dialog the keyboard, then closes it as its user would.
        const auto close = [&](QWidget *modal) {
            dialogHadKeyboard = QTest::qWaitFor([modal] { return HasKeyboard(modal); }, 5000);
            if (auto *hangUp = modal->findChild<GradientButton *>(QStringLiteral("hangUpButton")))
                hangUp->click();
            else if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        };
        if (window == QLatin1String("prompt")) {
            AnswerNextModal(close);
            QCOMPARE(g.form->prompt(QStringLiteral("Тест-игра"), QStringLiteral("Введите код занятия:")),
                     std::nullopt);
        } else if (window == QLatin1String("error box")) {
            AnswerNextModal(close);
            g.form->errorBox(GameTexts::NoQuestions());
        } else if (window == QLatin1String("about box")) {
            AnswerNextModal(close);
            g.action("aboutItem")->trigger();
        } else if (window == QLatin1String("phone dialog")) {
            AnswerNextModal(close);
            g.action("phoneItem")->trigger();
            QVERIFY(!g.find<QDialog>(QStringLiteral("phoneDialog"))->isVisible());
        } else {
            // The message window takes no keyboard; the game's window keeps it meanwhile.
            g.form->activateWindow();
            QTRY_VERIFY(HasKeyboard(g.form.get()));
            g.form->showMessageWindow(QStringLiteral("Kvizor"), QStringLiteral("Вы уверены?"),
                                      Colour::Blue, Colour::Yellow);
            QTest::qWait(100);
            QVERIFY(HasKeyboard(g.form.get()));
            g.form->closeMessageWindow();
            dialogHadKeyboard = true;
        }
        QVERIFY2(dialogHadKeyboard, "the window never had the keyboard");
        QTRY_VERIFY2(HasKeyboard(g.form.get()), "the keyboard stayed elsewhere");
    }

    // After a dialog, a real key of either layout answers the question: the digits, the keypad
    // (Num Lock off here, as a seat starts), the letters, and their Russian letters on the same
    // keys.
    void realKeysAnswerAfterADialog_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("keysym");
        QTest::addColumn<int>("button");
        QTest::newRow("us 2") << "us" << "2" << 2;
        QTest::newRow("us keypad 3") << "us" << "KP_3" << 3;
        QTest::newRow("us keypad End (1)") << "us" << "KP_End" << 1;
        QTest::newRow("us a") << "us" << "a" << 1;
        QTest::newRow("us d") << "us" << "d" << 4;
        QTest::newRow("ru ф (A)") << "ru" << "Cyrillic_ef" << 1;
        QTest::newRow("ru и (B)") << "ru" << "Cyrillic_i" << 2;
        QTest::newRow("ru с (C)") << "ru" << "Cyrillic_es" << 3;
        QTest::newRow("ru в (D)") << "ru" << "Cyrillic_ve" << 4;
        QTest::newRow("ru 4") << "ru" << "4" << 4;
    }
    void realKeysAnswerAfterADialog()
    {
        QFETCH(QString, layout);
        QFETCH(QString, keysym);
        QFETCH(int, button);
        UiGame g(QuestionRows(1));
        QVERIFY(QTest::qWaitForWindowExposed(g.form.get()));
        g.start(QStringLiteral("Андреев"));
        QCOMPARE(g.level(), 1);
        QVERIFY(SetLayout(layout));

        g.form->errorHook = nullptr;
        AnswerNextModal([](QWidget *modal) {
            // Closed once it has the keyboard; the checks below tell if it never got it.
            (void)QTest::qWaitFor([modal] { return HasKeyboard(modal); }, 5000);
            static_cast<QDialog *>(modal)->accept();
        });
        g.form->errorBox(QStringLiteral("Проверка"));
        QTRY_VERIFY(HasKeyboard(g.form.get()));

        QVERIFY(TypeKey(keysym));
        QTRY_VERIFY(!g.seen.isEmpty()); // the answer's reveal began
        QCOMPARE(g.seen.first().begin[button], QColor(255, 0, 0));
    }
};

QTEST_MAIN(TestGameUiKiosk)
#include "test_gameui_kiosk.moc"
