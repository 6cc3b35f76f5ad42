// The editor's window as it grows and shrinks: the grid takes the height, the fields the width,
// the tool bars and the navigator keep their sizes; the border between the grid and the record
// can be dragged; the size, place, maximised state, columns and border come back at the next
// start, and a place off every screen is not used.
#include "editorwindowfixture.h"

#include "questionspage.h"
#include "settings.h"
#include "windowplace.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>

namespace {

QVector<QuestionRow> ManyRows(int count)
{
    QVector<QuestionRow> rows;
    for (int n = 0; n < count; ++n)
        rows << Row(1 + n * 15 / count, QStringLiteral("Вопрос %1?").arg(n));
    return rows;
}

// The rows the grid shows whole.
int VisibleRows(const QTableView *grid)
{
    const int viewHeight = grid->viewport()->height();
    int rows = 0;
    for (int row = std::max(grid->rowAt(0), 0); row < grid->model()->rowCount(); ++row) {
        if (grid->rowViewportPosition(row) + grid->rowHeight(row) > viewHeight)
            break;
        ++rows;
    }
    return rows;
}

// Drags the border between the grid and the record by `dy` pixels, as the mouse would.
void DragBorder(QSplitter *split, int dy)
{
    QWidget *handle = split->handle(1);
    const QPoint from = handle->rect().center();
    const QPoint globalFrom = handle->mapToGlobal(from);
    const auto send = [&](QEvent::Type type, int by, Qt::MouseButtons buttons) {
        QMouseEvent event(type, from + QPoint(0, by), globalFrom + QPoint(0, by), Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, 0, Qt::LeftButton);
    send(QEvent::MouseMove, dy / 2, Qt::LeftButton);
    send(QEvent::MouseMove, dy, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, dy, Qt::NoButton);
}

void ResizeAndSettle(QWidget *window, const QSize &size)
{
    window->resize(size);
    QTRY_COMPARE(window->size(), size);
    QApplication::processEvents();
}

} // namespace

class TestEditorUiWindowSize : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        SetUpEditorApplication();
    }
    void cleanup() { ForgetEditorWindowMemory(); }

    // Taller shows more rows, every added pixel going to the grid; wider widens the fields,
    // the answers by halves; the tool bars, the navigator and the record's height stay. Back at
    // the first size the page is as it was.
    void gridAndFieldsFollowTheWindow()
    {
        EditorWindowFixture f;
        f.openBase(ManyRows(60));
        auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
        auto *question = f.find(QStringLiteral("questionField"));
        auto *answerA = f.find(QStringLiteral("answerAField"));
        auto *answerB = f.find(QStringLiteral("answerBField"));
        auto *navigator = f.find(QStringLiteral("recordNavigator"));
        auto *record = f.find(QStringLiteral("recordFields"));
        const QSize first = f.window->size();
        const int firstRows = VisibleRows(grid);
        QCOMPARE(firstRows, 7);
        QCOMPARE(grid->height(), 160);
        const int recordHeight = record->height();
        const int questionWidth = question->width();

        ResizeAndSettle(f.window, first + QSize(0, 100));
        QCOMPARE(grid->height(), 260);
        QCOMPARE(VisibleRows(grid), firstRows + 100 / grid->rowHeight(0));
        QCOMPARE(record->height(), recordHeight);
        QCOMPARE(question->width(), questionWidth);

        ResizeAndSettle(f.window, first + QSize(100, 100));
        QCOMPARE(grid->height(), 260);
        QCOMPARE(question->width(), questionWidth + 100);
        QCOMPARE(answerA->width(), answerB->width());
        QCOMPARE(answerA->width(), 310);
        QCOMPARE(navigator->size(), QSize(541, 22));
        QCOMPARE(f.find(QStringLiteral("questionsToolBar"))->height(), 45);
        QCOMPARE(f.find(QStringLiteral("generalToolBar"))->height(), 45);

        // Shorter than the first size: fewer rows, the record's fields still whole.
        ResizeAndSettle(f.window, first - QSize(0, 60));
        QVERIFY2(VisibleRows(grid) < firstRows, qPrintable(QString::number(VisibleRows(grid))));
        QCOMPARE(record->height(), recordHeight);

        ResizeAndSettle(f.window, first);
        QCOMPARE(grid->height(), 160);
        QCOMPARE(VisibleRows(grid), firstRows);
        QCOMPARE(question->width(), questionWidth);

        f.window->showMaximized();
        QTRY_VERIFY(f.window->isMaximized());
        QTRY_VERIFY(VisibleRows(grid) > firstRows);
    }

    // The lessons page's fields widen with the window; their labels keep their column.
    void lessonFieldsWiden()
    {
        EditorWindowFixture f;
        f.find<QTabWidget>(QStringLiteral("pages"))->setCurrentIndex(1);
        const QStringList names{"lessonCodeField", "facultyBox", "courseField", "groupField",
                                "disciplineBox", "topicBox", "questionFileField"};
        QList<QRect> before;
        for (const QString &name : names)
            before << f.find(name)->geometry();
        QCOMPARE(before.first(), QRect(150, 20, 450, 26));

        ResizeAndSettle(f.window, f.window->size() + QSize(120, 50));
        for (int n = 0; n < names.size(); ++n)
            QCOMPARE(f.find(names[n])->geometry(), before[n].adjusted(0, 0, 120, 0));
    }

    // The find bar takes its row from the grid while it is open and gives it back after.
    void findBarTakesItsRowFromTheGrid()
    {
        EditorWindowFixture f;
        f.openBase(ManyRows(20));
        auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
        QWidget *levels = f.find(QStringLiteral("levelSelector"));
        const QPoint levelsAt = levels->mapTo(f.window, QPoint());
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        QWidget *bar = f.find(QStringLiteral("findBar"));
        QTRY_VERIFY(bar->isVisible());
        QTRY_COMPARE(grid->height(), 160 - bar->height());
        QCOMPARE(levels->mapTo(f.window, QPoint()), levelsAt);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(grid->height(), 160);
    }

    // Dragging the border up gives the record more room and the grid fewer rows; the record
    // keeps that height when the window grows.
    void borderCanBeDragged()
    {
        EditorWindowFixture f;
        f.openBase(ManyRows(30));
        auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
        auto *split = f.find<QSplitter>(QStringLiteral("recordSplitter"));
        auto *page = f.find<QuestionsPage>(QStringLiteral("questionsPage"));
        const int rows = VisibleRows(grid);
        const int record = page->recordHeight();

        DragBorder(split, -54);
        const int moved = 160 - grid->height();
        QVERIFY2(std::abs(moved - 54) <= 2, qPrintable(QString::number(moved)));
        QCOMPARE(page->recordHeight(), record + moved);
        QCOMPARE(VisibleRows(grid), rows - 3);

        ResizeAndSettle(f.window, f.window->size() + QSize(0, 90));
        QCOMPARE(page->recordHeight(), record + moved);
        QCOMPARE(grid->height(), 160 - moved + 90);

        // The record's fields set the limit downwards.
        DragBorder(split, 400);
        QVERIFY(page->recordHeight() >= f.find(QStringLiteral("recordFields"))->minimumSizeHint().height());
        QVERIFY(f.find(QStringLiteral("recordNavigator"))->visibleRegion().boundingRect().height() == 22);
    }

    // What the window was at its close comes back at the next start: size, place, columns and
    // border; and the normal size of a maximised window.
    void remembersItsLayout()
    {
        QRect place;
        int gridHeight = 0;
        {
            EditorWindowFixture f;
            f.window->setGeometry(40, 30, 700, 520);
            QTRY_COMPARE(f.window->geometry(), QRect(40, 30, 700, 520));
            auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
            grid->setColumnWidth(1, 300);
            grid->setColumnWidth(6, 120);
            DragBorder(f.find<QSplitter>(QStringLiteral("recordSplitter")), -36);
            gridHeight = grid->height();
            place = f.window->geometry();
            QVERIFY(f.window->close());
        }
        {
            EditorWindowFixture f(WindowMemory::Keep);
            QCOMPARE(f.window->geometry(), place);
            auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
            QCOMPARE(grid->columnWidth(1), 300);
            QCOMPARE(grid->columnWidth(6), 120);
            QCOMPARE(grid->columnWidth(2), 150);
            QCOMPARE(grid->height(), gridHeight);
            QVERIFY(!f.window->isMaximized());

            f.window->showMaximized();
            QTRY_VERIFY(f.window->isMaximized());
            QVERIFY(f.window->close());
        }
        EditorWindowFixture f(WindowMemory::Keep);
        QTRY_VERIFY(f.window->isMaximized());
        QCOMPARE(f.window->normalGeometry(), place);
        f.window->showNormal();
        QTRY_COMPARE(f.window->geometry(), place);
    }

    // A window last closed on a screen that is gone opens at its size in the middle of the
    // main screen.
    void placeOffEveryScreenIgnored()
    {
        EditorWindowMemory memory;
        memory.place = QRect(5000, 4000, 700, 500);
        WriteEditorWindowMemory(memory);
        EditorWindowFixture f(WindowMemory::Keep);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(f.window->size(), QSize(700, 500));
        QCOMPARE(f.window->geometry().center(), screen.center());
    }

    void placeOnScreens_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");
        const QRect left(0, 0, 1920, 1080);
        const QRect centred(QPoint(635, 297), QSize(649, 486));
        QTest::newRow("on the main screen") << QRect(139, 88, 649, 486) << QRect(139, 88, 649, 486);
        QTest::newRow("on the second screen") << QRect(2100, 100, 649, 486) << QRect(2100, 100, 649, 486);
        QTest::newRow("across both") << QRect(1700, 100, 649, 486) << QRect(1700, 100, 649, 486);
        QTest::newRow("its caption still reachable") << QRect(-549, -456, 649, 486) << QRect(-549, -456, 649, 486);
        QTest::newRow("a sliver on the screen") << QRect(-640, 100, 649, 486) << centred;
        QTest::newRow("where a third screen was") << QRect(3300, 100, 649, 486) << centred;
        QTest::newRow("above every screen") << QRect(139, -2000, 649, 486) << centred;
        QTest::newRow("off and bigger than the screen") << QRect(-5000, 0, 2500, 1200) << left;
    }
    void placeOnScreens()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        const QRect left(0, 0, 1920, 1080);
        const QRect right(1920, 0, 1280, 1024);
        QCOMPARE(PlaceOnScreens(stored, {left, right}, left), expected);
    }

    // Values that a person edited into nonsense are not used.
    void unreadableValuesIgnored_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        QTest::newRow("columns not numbers") << "Columns" << "20,abc,150";
        QTest::newRow("a column of no width") << "Columns" << "20,0,150,150,150,150,250";
        QTest::newRow("too few columns") << "Columns" << "20,450";
        QTest::newRow("no width") << "Width" << "0";
        QTest::newRow("height not a number") << "Height" << "высокое";
        QTest::newRow("left not a number") << "Left" << "слева";
    }
    void unreadableValuesIgnored()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        EditorWindowMemory memory;
        memory.place = QRect(60, 50, 660, 500);
        memory.columnWidths = {20, 450, 150, 150, 150, 150, 250};
        WriteEditorWindowMemory(memory);
        SettingWriteText(QStringLiteral("Dremix"), key, text);
        EditorWindowFixture f(WindowMemory::Keep);
        auto *grid = f.find<QTableView>(QStringLiteral("questionGrid"));
        const QList<int> widths{20, 450, 150, 150, 150, 150, 250};
        for (int c = 0; c < 7; ++c)
            QCOMPARE(grid->columnWidth(c), widths[c]);
        if (key == QLatin1String("Columns"))
            QCOMPARE(f.window->geometry(), QRect(60, 50, 660, 500));
        else
            QCOMPARE(f.window->frameGeometry(), QRect(139, 88, 649, 486));
    }
};

QTEST_MAIN(TestEditorUiWindowSize)
#include "test_editorui_windowsize.moc"
