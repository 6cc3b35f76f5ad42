// The painted parts of the game window on their own: the gradient background, the message
// window's size, the help window.

#include "blocking.h"
#include "messagewindow.h"
#include "helpwindow.h"
#include "gradientbackground.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

// Checks the painted parts of the game window one at a time. The gradient row colour is compared
// with worked values and with a grab of a painted widget. The message window is checked for its
// size formula, placement, painting, CR line breaks and the rule that only one is shown at a time.
// The blocking waits are checked to discard input, and the help window to jump to topics, the
// contents and search. KeyCounter counts the key and mouse presses that reach a widget, so a count
// of zero shows that the wait dropped them.
class KeyCounter : public QWidget
{
public:
    // Key and mouse presses handled so far; it stays 0 when a blocking wait has thrown the posted
    // events away.
    int inputs = 0;

protected:
    void keyPressEvent(QKeyEvent *) override { ++inputs; }
    void mousePressEvent(QMouseEvent *) override { ++inputs; }
};

class TestGameUiParts : public QObject
{
    Q_OBJECT
private slots:
    // Each row expects, per channel, top + (bottom − top) · y / height, rounded half to even: 128
    // · 384 / 768 = 64; row 3 of 4 gives 128 · 3 / 4 = 96, so the bottom colour itself is never
    // reached; 0.5 rounds to 0 and 1.5 to 2; 128 + 127 / 2 = 191.5 gives 192; 200 − 50 = 150, 100
    // − 25 = 75, 50 − 12.5 = 37.5 gives 38.
    void gradientRows_data()
    {
        QTest::addColumn<QColor>("top");
        QTest::addColumn<QColor>("bottom");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("height");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("first row is the top") << QColor(0, 0, 0) << QColor(0, 0, 128) << 0 << 768 << QColor(0, 0, 0);
        QTest::newRow("middle") << QColor(0, 0, 0) << QColor(0, 0, 128) << 384 << 768 << QColor(0, 0, 64);
        QTest::newRow("last row one step short") << QColor(0, 0, 0) << QColor(0, 0, 128) << 3 << 4 << QColor(0, 0, 96);
        QTest::newRow("half rounds to even, down") << QColor(0, 0, 0) << QColor(0, 0, 1) << 1 << 2 << QColor(0, 0, 0);
        QTest::newRow("half rounds to even, up") << QColor(0, 0, 0) << QColor(0, 0, 3) << 1 << 2 << QColor(0, 0, 2);
        QTest::newRow("falling channels") << QColor(0, 0, 128) << QColor(0, 0, 255) << 1 << 2 << QColor(0, 0, 192);
        QTest::newRow("all channels") << QColor(200, 100, 50) << QColor(0, 0, 0) << 1 << 4 << QColor(150, 75, 38);
    }
    void gradientRows()
    {
        QFETCH(QColor, top);
        QFETCH(QColor, bottom);
        QFETCH(int, y);
        QFETCH(int, height);
        QFETCH(QColor, expected);
        QCOMPARE(GradientRowColor(top, bottom, y, height), expected);
    }

    // The gradient is painted under the owner's own painting, row by row.
    void gradientPaintsTheOwner()
    {
        QWidget w;
        w.resize(40, 256);
        auto *g = new GradientBackground(&w);
        g->setColorTop(Qt::black);
        g->setColorBottom(QColor(0, 0, 128));
        // grab() renders the widget with its child without showing it, so the middle column of
        // each sampled row must hold the formula's colour for that row of a 256-row height.
        const QImage shot = w.grab().toImage();
        for (int y : {0, 100, 255})
            QCOMPARE(QColor(shot.pixel(20, y)), GradientRowColor(Qt::black, QColor(0, 0, 128), y, 256));
    }

    // Width: the larger of 128 and one and a half text widths (halved in whole pixels), plus 40;
    // height: five text heights.
    void messageWindowSize_data()
    {
        QTest::addColumn<int>("textWidth");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<QSize>("size");
        // Worked through: 85 · 1.5 = 127.5 halves down to 127, and 128 wins, giving 168; 86 gives
        // 129 + 40 = 169; 101 gives 151 + 40 = 191, with height 20 · 5 = 100; 600 gives 900 + 40 =
        // 940, with height 18 · 5 = 90.
        QTest::newRow("no text") << 0 << 17 << QSize(168, 85);
        QTest::newRow("short: the least width") << 85 << 17 << QSize(168, 85);
        QTest::newRow("just over the least") << 86 << 17 << QSize(169, 85);
        QTest::newRow("odd width halves down") << 101 << 20 << QSize(191, 100);
        QTest::newRow("long") << 600 << 18 << QSize(940, 90);
    }
    void messageWindowSize()
    {
        QFETCH(int, textWidth);
        QFETCH(int, textHeight);
        QFETCH(QSize, size);
        QCOMPARE(MessageWindow::sizeFor(textWidth, textHeight), size);
    }

    void messageWindowSizeFollowsText()
    {
        ShowMessageWindow(QStringLiteral("Kvizor"), QStringLiteral("Вы уверены?"), Qt::blue, Qt::yellow);
        MessageWindow *w = CurrentMessageWindow();
        QVERIFY(w);
        // The window's own metrics, so the expected size is measured in the same 11-point font the
        // window uses.
        const QFontMetrics fm = w->fontMetrics();
        const int tw = fm.horizontalAdvance(QStringLiteral("Вы уверены?"));
        QCOMPARE(w->size(), MessageWindow::sizeFor(tw, fm.height()));
        QCOMPARE(w->windowTitle(), QStringLiteral("Kvizor"));
        QCOMPARE(w->font().pointSize(), 11);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // Centred on the primary screen, with each spare half cut to whole pixels by integer
        // division.
        QCOMPARE(w->pos(), QPoint(screen.x() + (screen.width() - w->width()) / 2,
                                  screen.y() + (screen.height() - w->height()) / 2));
        // The text in its colour on the background, one text height below the top.
        const QImage shot = w->grab().toImage();
        // Counts the rows that hold a yellow pixel; each must lie in the second text-height band,
        // e.g. rows 17 to 33 for a 17-pixel text height.
        int textRows = 0;
        for (int y = 0; y < shot.height(); ++y) {
            bool text = false;
            for (int x = 0; x < shot.width(); ++x) {
                text = text || shot.pixelColor(x, y) == QColor(Qt::yellow);
            }
            if (text) {
                QVERIFY2(y >= fm.height() && y < 2 * fm.height(), qPrintable(QString::number(y)));
                ++textRows;
            }
        }
        QVERIFY(textRows > 0);
        // The bottom right corner is background, in the window's background colour.
        QCOMPARE(shot.pixelColor(shot.width() - 1, shot.height() - 1), QColor(Qt::blue));
        // A short text still gets the least width.
        QCOMPARE(MessageWindow::sizeFor(fm, QStringLiteral("Ай")).width(), 168);
        // A CR starts a line: the window is as wide as its widest line, one text height taller
        // for each further one, and the lines are painted one below the other.
        const QString twoLines = QStringLiteral("Ай\rВы уверены?");
        // "Ай" is narrower than "Вы уверены?", so the width is that of the one-line text; only the
        // height grows, by one text height.
        QCOMPARE(MessageWindow::sizeFor(fm, twoLines),
                 MessageWindow::sizeFor(tw, fm.height()) + QSize(0, fm.height()));
        ShowMessageWindow(QStringLiteral("Kvizor"), twoLines, Qt::blue, Qt::yellow);
        const QImage two = CurrentMessageWindow()->grab().toImage();
        // Collects the text-height band of each row with text, stopping at its first yellow pixel;
        // bands {1, 2} mean the first line sits one text height down and the second right below
        // it.
        QSet<int> lines;
        for (int y = 0; y < two.height(); ++y) {
            for (int x = 0; x < two.width(); ++x) {
                if (two.pixelColor(x, y) == QColor(Qt::yellow)) {
                    lines.insert(y / fm.height());
                    break;
                }
            }
        }
        QCOMPARE(lines, (QSet<int>{1, 2}));
        // Only one at a time.
        ShowMessageWindow(QStringLiteral("Kvizor"), QStringLiteral("Ай!"), Qt::blue, Qt::yellow);
        // A third show replaces the window shown before, so the current one carries the newest
        // text.
        QVERIFY(CurrentMessageWindow() != nullptr);
        QCOMPARE(CurrentMessageWindow()->text(), QStringLiteral("Ай!"));
        CloseMessageWindow();
        QVERIFY(!CurrentMessageWindow());
        CloseMessageWindow(); // closing twice is harmless
    }

    // Input that arrives during a blocking wait is thrown away, not handled afterwards.
    void blockingWaitDiscardsInput()
    {
        KeyCounter w;
        w.show();
        const auto post = [&w] {
            QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1")));
            QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        };
        // Posted before the wait, so they are already queued while BlockingWait runs.
        post();
        QElapsedTimer waited;
        waited.start();
        BlockingWait(30);
        QVERIFY(waited.elapsed() >= 30);
        // Anything the wait had kept back would be delivered here.
        QCoreApplication::processEvents();
        QCOMPARE(w.inputs, 0);
        QVERIFY(!InputBlocker::active());
        // The same two events posted after the wait both arrive, so the earlier 0 comes from the
        // wait, not from the widget.
        post();
        QCoreApplication::processEvents();
        QCOMPARE(w.inputs, 2);
    }

    // The wait for a store that does not answer: its leaving key or the window's close end it at
    // once; any other input is thrown away as in every blocking wait.
    void waitUnlessLeft_data()
    {
        QTest::addColumn<QString>("during");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("nothing happens") << "" << true;
        QTest::newRow("another key") << "key 1" << true;
        QTest::newRow("the leaving key") << "Esc" << false;
        QTest::newRow("the window closed") << "close" << false;
    }
    void waitUnlessLeft()
    {
        QFETCH(QString, during);
        QFETCH(bool, timedOut);
        KeyCounter w;
        w.show();
        // Fires 10 ms into the wait, from inside the wait's own event handling.
        QTimer::singleShot(10, &w, [&] {
            if (during == QLatin1String("close"))
                w.close();
            else if (!during.isEmpty())
                QCoreApplication::postEvent(
                    &w, new QKeyEvent(QEvent::KeyPress,
                                      during == QLatin1String("Esc") ? Qt::Key_Escape : Qt::Key_1,
                                      Qt::NoModifier));
        });
        // The ending rows get 20000 ms, so returning in under 5000 ms can only come from Esc or
        // the close ending the wait.
        const int ms = timedOut ? 150 : 20000;
        QElapsedTimer waited;
        waited.start();
        // The predicate names the leaving key; a true result means the whole time ran out.
        const bool result = BlockingWaitUnlessLeft(
            ms, &w, [](const QKeyEvent &key) { return key.key() == Qt::Key_Escape; });
        QCOMPARE(result, timedOut);
        if (timedOut)
            QVERIFY(waited.elapsed() >= ms);
        else
            QVERIFY2(waited.elapsed() < 5000, qPrintable(QString::number(waited.elapsed())));
        QCoreApplication::processEvents();
        // Even the leaving key is taken by the wait and never reaches the widget.
        QCOMPARE(w.inputs, 0);
        QVERIFY(!InputBlocker::active());
    }

    void helpWindow()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // 80 paragraphs before and after the topic make the page long enough to scroll.
        QByteArray filler;
        for (int i = 0; i < 80; ++i)
            filler += "<p>...</p>";
        WriteBytes(folder + QStringLiteral("vorbal.hlp"),
                   "<html><head><meta charset=\"utf-8\"></head><body><h1 id=\"contents\">Содержание</h1>"
                   + filler + "<h2 id=\"ctx40\">Редактор</h2><p>Сохранение вопросника</p>" + filler
                   + "</body></html>");
        // Context 40 leads to the heading marked ctx40, far enough down that the view scrolls.
        ShowHelpContext(40, nullptr, folder);
        HelpWindow *help = CurrentHelpWindow();
        QVERIFY(help);
        QScrollBar *bar = help->browser()->verticalScrollBar();
        QVERIFY(bar->value() > 0);
        // The contents heading is at the very top of this file.
        help->showContents();
        QCOMPARE(bar->value(), 0);
        // A found word is left selected in the browser.
        QVERIFY(help->search(QStringLiteral("вопросника")));
        QCOMPARE(help->browser()->textCursor().selectedText(), QStringLiteral("вопросника"));
        QVERIFY(!help->search(QStringLiteral("нет такого слова")));
        // A context without a topic shows the contents.
        ShowHelpContext(99, nullptr, folder);
        QCOMPARE(bar->value(), 0);
        help->close();

        QTemporaryDir empty;
        // This folder has no help file yet, so the window shows the not-found text instead.
        ShowHelpMacro(QStringLiteral("Search()"), nullptr, empty.path() + QLatin1Char('/'));
        QVERIFY(CurrentHelpWindow()->browser()->toPlainText().contains(QStringLiteral("Файл справки не найден")));
        // The file put in place afterwards is read at the next use; its contents, below an
        // introduction, are where the contents command goes.
        WriteBytes(empty.path() + QStringLiteral("/vorbal.hlp"),
                   "<html><head><meta charset=\"utf-8\"></head><body><p>Введение</p>" + filler
                   + "<h2 id=\"contents\">Содержание</h2>" + filler
                   + "<h2 id=\"ctx10\">Игра</h2>" + filler + filler + "</body></html>");
        // The contents heading sits after one filler block and the topic after two, so the
        // contents position lies between the top and the topic's.
        ShowHelpContext(10, nullptr, empty.path() + QLatin1Char('/'));
        help = CurrentHelpWindow();
        QVERIFY(help->browser()->toPlainText().contains(QStringLiteral("Игра")));
        bar = help->browser()->verticalScrollBar();
        // The scroll position of the topic, recorded to compare against the contents.
        const int topic = bar->value();
        help->showContents();
        QVERIFY(bar->value() > 0);
        QVERIFY(bar->value() < topic);
        help->close();
    }
};

QTEST_MAIN(TestGameUiParts)
#include "test_gameui_parts.moc"
