// The find bar over the questions grid: Ctrl+F, finding as the teacher types, going from one
// record found to the next with the keys, the level filter, and what viewing leaves alone.
#include "editorwindowfixture.h"

#include "findbar.h"
#include "questionbase.h"
#include "testsupport.h"
#include "worktable.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

namespace {

// Four records in level order: the word "Париж" stands in rows 0 and 2 (as the correct answer
// and as a wrong one), "ЁЖ" in row 1, and row 3 is the one question of level 5.
QVector<QuestionRow> Base()
{
    QVector<QuestionRow> rows{Row(1, QStringLiteral("Столица Франции?")),
                              Row(1, QStringLiteral("Кто колючий: ЁЖ или уж?")),
                              Row(2, QStringLiteral("Столица Италии?")),
                              Row(5, QStringLiteral("Какой газ легче воздуха?"))};
    rows[0].A1 = QStringLiteral("Париж");
    rows[2].A1 = QStringLiteral("Рим");
    rows[2].A2 = QStringLiteral("Париж");
    return rows;
}

struct FindFixture : EditorWindowFixture
{
    FindFixture()
    {
        openBase(Base());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        grid = find<QTableView>(QStringLiteral("questionGrid"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        bar = find<FindBar>(QStringLiteral("findBar"));
        field = find<QLineEdit>(QStringLiteral("findField"));
    }
    // Replaces the text of the find field, key by key.
    void type(const QString &text) const
    {
        field->clear();
        TypeText(field, text);
    }
    QString count() const { return find<QLabel>(QStringLiteral("findCount"))->text(); }
    int row() const { return window->base().table().currentRow(); }

    QTableView *grid = nullptr;
    FindBar *bar = nullptr;
    QLineEdit *field = nullptr;
};

} // namespace

class TestEditorUiFind : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Ctrl+F opens the bar with the focus in its field, over the grid, which gives up the room
    // so that the level selector below keeps its place; Esc closes it.
    void ctrlFOpensAndEscCloses()
    {
        FindFixture f;
        QVERIFY(f.bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), f.field);
        const QWidget *levels = f.find<QWidget>(QStringLiteral("levelSelector"));
        const auto onWindow = [&](const QWidget *w) {
            return QRect(w->mapTo(f.window, QPoint(0, 0)), w->size());
        };
        QVERIFY(onWindow(f.grid).top() >= onWindow(f.bar).bottom());
        QVERIFY(onWindow(f.grid).bottom() < onWindow(levels).top());

        QTest::keyClick(f.field, Qt::Key_Escape);
        QVERIFY(!f.bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), f.grid);
        QCOMPARE(f.grid->height(), 160);
        QCOMPARE(f.window->base().table().state(), WorkTable::State::Browsing);
    }

    // Typing finds in the question and the answers regardless of case, "е" finds "ё"; Enter and
    // F3 go on, Shift with them goes back, both round the ends; the cell found becomes current.
    void findsAndMovesWithTheKeys()
    {
        FindFixture f;
        f.type(QStringLiteral("пАрИж"));
        QCOMPARE(f.count(), QStringLiteral("1 из 2"));
        QCOMPARE(f.row(), 0);
        QCOMPARE(f.grid->currentIndex().column(), 2); // the correct answer

        QTest::keyClick(f.field, Qt::Key_Return);
        QCOMPARE(f.row(), 2);
        QCOMPARE(f.grid->currentIndex().column(), 3); // the first wrong answer
        QCOMPARE(f.count(), QStringLiteral("2 из 2"));
        QTest::keyClick(f.field, Qt::Key_Enter);
        QCOMPARE(f.row(), 0);
        QTest::keyClick(f.field, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(f.row(), 2);
        QTest::keyClick(f.field, Qt::Key_F3);
        QCOMPARE(f.row(), 0);
        // F3 works from the grid too while the bar is open.
        f.grid->setFocus();
        QTest::keyClick(f.grid, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(f.row(), 2);
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("questionField"))->text(),
                 QStringLiteral("Столица Италии?"));

        f.field->setFocus();
        f.type(QStringLiteral("еж"));
        QCOMPARE(f.count(), QStringLiteral("1 из 1"));
        QCOMPARE(f.row(), 1);
        QCOMPARE(f.grid->currentIndex().column(), 1);

        f.type(QStringLiteral("Лондон"));
        QCOMPARE(f.count(), QStringLiteral("Не найдено"));
        QCOMPARE(f.row(), 1); // nothing found: the record stays
        QTest::keyClick(f.field, Qt::Key_Return);
        QCOMPARE(f.row(), 1);
        QVERIFY(!f.find<QWidget>(QStringLiteral("findNextButton"))->isEnabled());
        QVERIFY(!f.window->base().baseChanged());
    }

    // Typing never leaves a record with changes not yet posted; Enter does, as the teacher
    // says: Cancel keeps it current with its change.
    void leavingAChangedRecordAsks()
    {
        FindFixture f;
        WorkTable &table = f.window->base().table();
        table.setText(WorkTable::QQ, QStringLiteral("Столица Франции - это?"));
        f.type(QStringLiteral("газ"));
        QCOMPARE(f.window->asked(), QStringList());
        QCOMPARE(f.count(), QStringLiteral("0 из 1"));

        f.window->script.yesNoCancel = {YesNoCancel::Cancel, YesNoCancel::Yes};
        QTest::keyClick(f.field, Qt::Key_Return);
        QCOMPARE(f.window->asked(),
                 QStringList{QStringLiteral("ync Сохранить сделанные изменения?")});
        QCOMPARE(f.row(), 0);
        QCOMPARE(f.grid->currentIndex().row(), 0);
        QVERIFY(table.isModified());
        QCOMPARE(f.count(), QStringLiteral("0 из 1"));

        QTest::keyClick(f.field, Qt::Key_Return); // Yes: posted, and on to the record found
        QCOMPARE(f.row(), 3);
        QCOMPARE(f.count(), QStringLiteral("1 из 1"));
        QCOMPARE(table.rows().at(0).QQ, QStringLiteral("Столица Франции - это?"));
    }

    // The level filter shows one level's rows (and the record being worked on); finding keeps
    // to them. Neither the table, its order nor its file change, and the base is not changed;
    // closing the bar shows every row again.
    void levelFilterOnlyHidesRows()
    {
        FindFixture f;
        WorkTable &table = f.window->base().table();
        const QVector<QuestionRow> before = table.rows();
        QFile file(table.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        auto *levels = f.find<QComboBox>(QStringLiteral("levelFilter"));
        levels->setFocus();
        QTest::keyClick(levels, Qt::Key_Down); // "Уровень 0": no question of it
        QTest::keyClick(levels, Qt::Key_Down); // "Уровень 1"
        QCOMPARE(levels->currentText(), QStringLiteral("Уровень 1"));
        const auto hidden = [&] {
            QVector<bool> out;
            for (int row = 0; row < f.grid->model()->rowCount(); ++row)
                out << f.grid->isRowHidden(row);
            return out;
        };
        QCOMPARE(hidden(), (QVector<bool>{false, false, true, true}));

        f.field->setFocus();
        f.type(QStringLiteral("столица"));
        QCOMPARE(f.count(), QStringLiteral("1 из 1")); // Италия is of level 2
        QTest::keyClick(f.field, Qt::Key_Return);
        QCOMPARE(f.row(), 0);

        // Another level: its first record becomes current.
        levels->setFocus();
        QTest::keyClick(levels, Qt::Key_Down); // "Уровень 2"
        QCOMPARE(f.row(), 2);
        QCOMPARE(hidden(), (QVector<bool>{true, true, false, true}));
        QCOMPARE(f.count(), QStringLiteral("1 из 1"));

        QCOMPARE(table.rows(), before);
        QVERIFY(!f.window->base().baseChanged());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        file.close();
        QCOMPARE(f.grid->model()->index(3, 1).data().toString(),
                 QStringLiteral("Какой газ легче воздуха?"));

        f.field->setFocus();
        f.type(QStringLiteral("франции"));
        QCOMPARE(f.count(), QStringLiteral("Не найдено")); // not on level 2
        QTest::keyClick(f.field, Qt::Key_Escape);
        QCOMPARE(hidden(), (QVector<bool>{false, false, false, false}));
        QCOMPARE(f.row(), 2); // closing goes nowhere, though every level holds "франции"
        QCOMPARE(levels->currentText(), QStringLiteral("Все уровни"));
    }
};

QTEST_MAIN(TestEditorUiFind)
#include "test_editorui_find.moc"
