#include "aboutbox.h"
#include "programstart.h"
#include "basecheckdialog.h"
#include "helpcommands.h"
#include "helpwindow.h"
#include "testsupport.h"
#include "urlcatcher.h"
#include "waitwindow.h"

#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <QUrlQuery>
#include <QWindow>

#include <algorithm>

namespace {

// Pixels in `band` that stand out from the window's background: drawn text or lines.
int Ink(const QImage &image, const QRect &band)
{
    const QColor background = image.pixelColor(image.width() - 2, image.height() - 2);
    int n = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            if (qAbs(qGray(image.pixel(x, y)) - background.lightness()) > 60)
                ++n;
    return n;
}

// The rightmost column of `band` with ink, -1 when there is none.
int RightmostInk(const QImage &image, const QRect &band)
{
    for (int x = band.right(); x >= band.left(); --x)
        if (Ink(image, QRect(x, band.top(), 1, band.height())) > 0)
            return x;
    return -1;
}

SystemFacts Facts()
{
    SystemFacts f;
    f.owner = QStringLiteral("Иванова Мария Петровна");
    f.productId = QStringLiteral("0f3a9c1e5b7d4e21a8c6f0e9d2b4a731");
    f.osVersion = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
    f.memoryKb = 16318480;
    return f;
}

VersionInfo WithoutTrademarks()
{
    VersionInfo v = EditorVersionInfo();
    v.legalTrademarks.reset();
    return v;
}

const QString kMemoryLine = QStringLiteral("Доступная физическая память: %1 kb");

} // namespace

Q_DECLARE_METATYPE(std::optional<VersionInfo>)

class TestEditorUiAux : public QObject
{
    Q_OBJECT
private slots:
    void aboutWindowLines_data();
    void aboutWindowLines();
    void aboutWindowIsModalAndPlaced();
    void waitWindowAtMostOne();
    void waitWindowDrawing();
    void waitWindowLeavesOutMissingItems();
    void checkDialogGoesToRecord();
    void pageHelpTopics_data();
    void pageHelpTopics();
    void helpContentsThenSearch();
    void webPageAndMail();
    void helpNamesTheSummaryButtonAsShown(); // last: it loads Qt's Russian texts for good
};

void TestEditorUiAux::aboutWindowLines_data()
{
    QTest::addColumn<std::optional<VersionInfo>>("info");
    QTest::addColumn<QStringList>("lines"); // before the memory line
    QTest::addColumn<QString>("version");   // the version label, empty when there is none

    const VersionInfo full = EditorVersionInfo();
    QTest::newRow("editor's fields")
        << std::optional<VersionInfo>(full)
        << QStringList{"Модуль преподавателя", "© Tarnel, все права защищены", "Kvizor - учебная тест-игра", "Tarnel"}
        << QStringLiteral("Версия: 1.0.0.0");
    // The company line moves up into the place of the missing trademarks.
    QTest::newRow("no trademarks") << std::optional<VersionInfo>(WithoutTrademarks())
                                   << QStringList{"Модуль преподавателя", "© Tarnel, все права защищены", "Tarnel"}
                                   << QStringLiteral("Версия: 1.0.0.0");
    VersionInfo empty = full;
    empty.legalTrademarks = QString();
    empty.fileVersion = QString();
    QTest::newRow("empty fields give empty lines, an empty version no label")
        << std::optional<VersionInfo>(empty)
        << QStringList{"Модуль преподавателя", "© Tarnel, все права защищены", "", "Tarnel"} << QString();
    QTest::newRow("no version fields at all") << std::optional<VersionInfo>() << QStringList() << QString();
}

void TestEditorUiAux::aboutWindowLines()
{
    QFETCH(std::optional<VersionInfo>, info);
    QFETCH(QStringList, lines);
    QFETCH(QString, version);
    AboutBox box(EditorTitle(), info ? &*info : nullptr);
    const qint64 memory = MemTotalFromProc();
    QVERIFY2(memory > 0, "no MemTotal in /proc/meminfo");
    QCOMPARE(box.textLines(), lines << kMemoryLine.arg(memory));
    QVERIFY(box.textLines().last().contains(QRegularExpression(QStringLiteral(": \\d+ kb$"))));
    auto *label = box.findChild<QLabel *>(QStringLiteral("aboutVersion"));
    QCOMPARE(label ? label->text() : QString(), version);
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("aboutText"))->text(), box.textLines().join(QLatin1Char('\n')));
}

// The command shows the editor's box modally; OK closes it.
void TestEditorUiAux::aboutWindowIsModalAndPlaced()
{
    QPointer<AboutBox> box;
    QString title;
    Qt::WindowFlags flags;
    QRect geometry, screen;
    QTimer::singleShot(0, this, [&] {
        box = qobject_cast<AboutBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        flags = box->windowFlags();
        geometry = box->geometry();
        screen = box->screen()->geometry();
        const auto label = [&](const char *name) { return box->findChild<QLabel *>(QLatin1String(name)); };
        QCOMPARE(label("aboutProduct")->text(), QStringLiteral("Kvizor"));
        QCOMPARE(label("aboutProduct")->pos(), QPoint(70, 20));
        QCOMPARE(label("aboutProduct")->font().pointSize(), 18);
        QCOMPARE(label("aboutVersion")->pos(), QPoint(230, 5));
        QCOMPARE(label("aboutText")->pos(), QPoint(70, 55));
        QCOMPARE(label("aboutIcon")->pos(), QPoint(15, 16));
        auto *ok = box->findChild<QPushButton *>(QStringLiteral("aboutOk"));
        QCOMPARE(ok->geometry(), QRect(170, 215, 77, 24));
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        ok->click();
    });
    QTimer::singleShot(5000, this, [] { // a failed check above leaves the box open
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    ShowEditorAbout();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!box); // destroyed when it closed
    QCOMPARE(title, QStringLiteral("Kvizor Модуль преподавателя."));
    QCOMPARE(geometry.size(), QSize(349, 279));
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
    // Centred, give or take the frame the platform puts around it.
    QVERIFY(qAbs(geometry.center().x() - screen.center().x()) <= 4);
    QVERIFY(qAbs(geometry.center().y() - screen.center().y()) <= 4);
}

void TestEditorUiAux::waitWindowAtMostOne()
{
    ShowWaitWindow(QStringLiteral("Ждите, идет загрузка базы вопросов"));
    QPointer<WaitWindow> first = CurrentWaitWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // On screen when the call returns: the command that follows blocks all painting.
    QVERIFY(first->windowHandle() && first->windowHandle()->isExposed());
    QCOMPARE(first->windowTitle(), QStringLiteral("Ждите, идет загрузка базы вопросов"));
    QCOMPARE(first->size(), QSize(349, 279));
    QCOMPARE(first->cursor().shape(), Qt::WaitCursor);
    QVERIFY(!first->isModal());
    QVERIFY(first->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(first->windowFlags() & Qt::WindowCloseButtonHint));

    ShowWaitWindow(QStringLiteral("Ждите, идет выгрузка базы вопросов"));
    QVERIFY(!first); // replaced, not a second one
    QCOMPARE(CurrentWaitWindow()->windowTitle(), QStringLiteral("Ждите, идет выгрузка базы вопросов"));
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<WaitWindow *>(w) != nullptr; }),
             1);

    CloseWaitWindow();
    QVERIFY(!CurrentWaitWindow());
    CloseWaitWindow(); // closing again does nothing
    QVERIFY(!CurrentWaitWindow());
}

// The drawn content as the window shows it: the rule, the owner lines, the system version, the
// memory line with its figure at the right edge, and the red product name.
void TestEditorUiAux::waitWindowDrawing()
{
    WaitWindow w(QStringLiteral("Ждите, идет загрузка базы вопросов"), Facts(), EditorVersionInfo());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage image = w.grab().toImage();
    QCOMPARE(w.lineStep(), 16);

    QVERIFY(Ink(image, QRect(80, 168, 250, 1)) >= 240);             // the rule
    QCOMPARE(Ink(image, QRect(80, 162, 250, 4)), 0);
    QVERIFY(Ink(image, QRect(80, 112, 200, 12)) > 0);              // owner, at 176 - 4h
    QVERIFY(Ink(image, QRect(80, 128, 200, 12)) > 0);              // product id (no organisation)
    QCOMPARE(Ink(image, QRect(80, 144, 249, 12)), 0);              // nothing in a third line
    QVERIFY(Ink(image, QRect(80, 176, 200, 12)) > 0);              // system version
    const QRect memory(80, 192, 260, 12);
    QVERIFY(Ink(image, memory) > 0);
    const int right = RightmostInk(image, memory);
    QVERIFY2(right >= 322 && right <= 329, qPrintable(QString::number(right))); // right-aligned
    QVERIFY(Ink(image, QRect(16, 16, 32, 32)) > 0);                // the icon

    int red = 0;
    for (int y = 16; y < 44; ++y)
        for (int x = 80; x < 220; ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
        }
    QVERIFY(red > 20); // the product name
    QVERIFY(Ink(image, QRect(230, 5, 110, 12)) > 0); // "Версия: 1.0.0.0"
}

// Version fields that are missing leave their lines out: the trademarks line, and with no fields
// at all everything above the owner lines but the icon.
void TestEditorUiAux::waitWindowLeavesOutMissingItems()
{
    const int h = 16;
    const QRect trademarks(80, 28 + 4 * h, 240, 12); // description, notice, company, trademarks
    const auto image = [](const std::optional<VersionInfo> &v) {
        WaitWindow w(QStringLiteral("x"), Facts(), v);
        return w.content().toImage();
    };
    QVERIFY(Ink(image(EditorVersionInfo()), trademarks) > 0);
    QCOMPARE(Ink(image(WithoutTrademarks()), trademarks), 0);
    QVERIFY(Ink(image(WithoutTrademarks()), QRect(80, 28 + 3 * h, 240, 12)) > 0); // company

    const QImage bare = image(std::nullopt);
    QCOMPARE(Ink(bare, QRect(60, 0, 289, 28 + 5 * h)), 0);
    QVERIFY(Ink(bare, QRect(80, 192, 260, 12)) > 0);
}

void TestEditorUiAux::checkDialogGoesToRecord()
{
    const QVector<BaseFinding> findings{{7, -1, QStringLiteral("На уровне 7 нет ни одного вопроса")},
                                        {2, 4, QStringLiteral("Пустой вопрос")},
                                        {3, 9, QStringLiteral("Ответы A и D совпадают")}};
    BaseCheckDialog dialog(findings);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *list = dialog.list();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Уровень 2, запись 5: Пустой вопрос"));
    QSignalSpy chosen(&dialog, &BaseCheckDialog::recordChosen);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst().at(0).toInt(), 9);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(chosen.count(), 0); // an empty level has no record to go to

    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.takeFirst().at(0).toInt(), 4);
    QVERIFY(dialog.isVisible()); // Enter chose the line, it did not close the dialog
}

void TestEditorUiAux::pageHelpTopics_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("heading");
    QTest::newRow("Вопросы") << PageHelpContext(0) << QStringLiteral("Вопросы");
    QTest::newRow("Темы") << PageHelpContext(1) << QStringLiteral("Темы");
    QTest::newRow("Оценки") << PageHelpContext(2) << QStringLiteral("Оценки");
    QTest::newRow("Предложить уровни") << kLevelsHelpContext
                                       << QStringLiteral("Предложить уровни по ответам класса");
    QTest::newRow("server login") << kServerLoginHelpContext << QStringLiteral("Вход преподавателя");
    QTest::newRow("server messages") << kServerMessagesHelpContext
                                     << QStringLiteral("Сообщения сервера");
}

// The editor's help file has a topic for each page, for the levels' dialog and for a school's
// server (the login dialog, the server's messages), and the help scrolls to it.
void TestEditorUiAux::pageHelpTopics()
{
    QFETCH(int, context);
    QFETCH(QString, heading);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(KV_HELP_FILE), dir.filePath(QStringLiteral("vorbal.hlp"))));
    ShowPageHelp(context, nullptr, dir.path() + QLatin1Char('/'));
    HelpWindow *help = CurrentHelpWindow();
    QVERIFY(help);
    help->resize(600, 400);
    help->showContext(context);
    const QTextCursor top = help->browser()->cursorForPosition(QPoint(10, 10));
    QVERIFY2(top.block().text().contains(heading), qPrintable(top.block().text()));
    help->close();
}

void TestEditorUiAux::helpContentsThenSearch()
{
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(KV_HELP_FILE), dir.filePath(QStringLiteral("vorbal.hlp"))));
    ShowHelpContentsAndSearch(nullptr, dir.path() + QLatin1Char('/'));
    HelpWindow *help = CurrentHelpWindow();
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowExposed(help));
    help->activateWindow();
    QTRY_VERIFY(help->findChild<QLineEdit *>(QStringLiteral("helpSearch"))->hasFocus());
    help->close();
}

// The web page is "vorbal.html" in the author's site; the mail goes to the author with the
// subject "Kvizor". Both addresses come from the settings store.
void TestEditorUiAux::webPageAndMail()
{
    UrlCatcher catcher;
    QSettings store(QStringLiteral("Tarnel"), QStringLiteral("Kvizor"));
    store.clear();
    store.sync();

    OpenProgramWebPage();
    OpenMailToAuthor();
    for (const char *home : {"https://school.example/kvizor", "https://school.example/kvizor/",
                             "https://school.example/kvizor/index.html"}) {
        store.setValue(QStringLiteral("HomePage"), QString::fromLatin1(home));
        store.sync();
        OpenProgramWebPage();
    }
    store.clear();
    store.sync();

    QCOMPARE(catcher.urls.size(), 5);
    QCOMPARE(catcher.urls[0], QUrl(QStringLiteral("https://www.example.org/kvizor/vorbal.html")));
    QCOMPARE(catcher.urls[1].scheme(), QStringLiteral("mailto"));
    QCOMPARE(QUrlQuery(catcher.urls[1]).queryItemValue(QStringLiteral("subject")), QStringLiteral("Kvizor"));
    for (int k = 2; k < 5; ++k)
        QCOMPARE(catcher.urls[k], QUrl(QStringLiteral("https://school.example/kvizor/vorbal.html")));
}

// The import summary's details button, as the editor shows it with Qt's Russian texts, is named
// so in the help.
void TestEditorUiAux::helpNamesTheSummaryButtonAsShown()
{
    KV_REQUIRE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                             + QStringLiteral("/qtbase_ru.qm")),
               "Qt's Russian translation (package qt6-translations-l10n) is needed");
    LoadQtRussian();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Импорт вопросов"),
                    QStringLiteral("Итог"), QMessageBox::Ok);
    box.setDetailedText(QStringLiteral("строка 1"));
    QString details;
    for (const QAbstractButton *b : box.findChildren<QAbstractButton *>())
        if (box.buttonRole(const_cast<QAbstractButton *>(b)) == QMessageBox::ActionRole)
            details = b->text();
    QCOMPARE(details, QStringLiteral("Показать подробности..."));
    QFile help(QStringLiteral(KV_HELP_FILE));
    QVERIFY(help.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(help.readAll());
    QVERIFY(text.contains(QStringLiteral("&laquo;") + details + QStringLiteral("&raquo;")));
    QVERIFY(!text.contains(QStringLiteral("Show Details")));
}

QTEST_MAIN(TestEditorUiAux)
#include "test_editorui_aux.moc"
