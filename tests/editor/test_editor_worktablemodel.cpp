// The grid's model over the working table: columns, cell edits through the table, and what the
// cell editors let into a field.
#include "recordingeditordisplay.h"
#include "testsupport.h"
#include "worktablemodel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Every slot starts from a fresh table: QtTest runs init before each slot, and init replaces all
// three members, so no edit carries over from one slot to the next.
class TestEditorWorkTableModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void columnsHaveTitlesAndWidths();
    void fieldTextProblems_data();
    void fieldTextProblems();
    void cleanTextDropsSeparatorsAndControls();
    void cellEditGoesThroughTheCurrentRecord();
    void refusedCellLeavesRecordAlone();
    void modelFollowsTableRows();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingEditorDisplay> m_display;
    // The table is built on *m_display, so the display must outlive it; members are destroyed in
    // reverse order, so the table goes before the display and the folder.
    std::unique_ptr<WorkTable> m_table;
};

void TestEditorWorkTableModel::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_display = std::make_unique<RecordingEditorDisplay>();
    m_table = std::make_unique<WorkTable>(*m_display);
    // The table file is created inside the temporary folder, and the next init discards it along
    // with the folder.
    m_table->create(m_dir->filePath(QStringLiteral("Qz00001.dbf")));
    QuestionRow a;
    a.level = 1;
    a.QQ = QStringLiteral("первый");
    QuestionRow b;
    b.level = 2;
    b.QQ = QStringLiteral("второй");
    // Two rows with levels 1 and 2; later slots read the second row's question and reorder by
    // level.
    QVERIFY(m_table->appendRows({a, b}));
}

void TestEditorWorkTableModel::columnsHaveTitlesAndWidths()
{
    WorkTableModel model(*m_table);
    QCOMPARE(model.columnCount(), 7);
    QStringList titles;
    QList<int> widths;
    for (int column = 0; column < model.columnCount(); ++column) {
        titles << model.headerData(column, Qt::Horizontal).toString();
        // Widths are read from GridColumns directly, not through the model; only the titles come
        // from headerData.
        widths << GridColumns[column].width;
    }
    QCOMPARE(titles, QStringList({"№", "Вопрос", "Правильный ответ", "Ложный ответ", "Ложный ответ",
                                  "Ложный ответ", "Файл пояснений"}));
    QCOMPARE(widths, QList<int>({20, 450, 150, 150, 150, 150, 250}));
    // Row 1 is the second appended row, so column 0 shows its level 2 and column 1 its question.
    QCOMPARE(model.data(model.index(1, 0)).toInt(), 2);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("второй"));
}

// A limit is checked from both sides, e.g. the question column allows 120 characters, and 121
// gives a message containing "120". The level column takes -9 to 99 or nothing, so "100" and "x"
// are both refused.
void TestEditorWorkTableModel::fieldTextProblems_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problem"); // a part of the message; null when allowed
    QTest::newRow("question at its width") << 1 << QString(120, QLatin1Char('q')) << QString();
    QTest::newRow("question too long") << 1 << QString(121, QLatin1Char('q')) << QStringLiteral("120");
    QTest::newRow("answer too long") << 2 << QString(31, QLatin1Char('a')) << QStringLiteral("30");
    QTest::newRow("bar") << 3 << QStringLiteral("да|нет") << QStringLiteral("|");
    QTest::newRow("tab") << 4 << QStringLiteral("да\tнет") << QStringLiteral("Управляющие");
    QTest::newRow("line break") << 1 << QStringLiteral("да\nнет") << QStringLiteral("Управляющие");
    QTest::newRow("explanation at 200") << 6 << QString(200, QLatin1Char('p')) << QString();
    QTest::newRow("explanation over 200") << 6 << QString(201, QLatin1Char('p'))
                                          << QStringLiteral("пояснений длиннее 200");
    QTest::newRow("level 15") << 0 << QStringLiteral("15") << QString();
    QTest::newRow("level empty") << 0 << QString() << QString();
    QTest::newRow("level 100") << 0 << QStringLiteral("100") << QStringLiteral("от -9 до 99");
    QTest::newRow("level letters") << 0 << QStringLiteral("x") << QStringLiteral("от -9 до 99");
}

void TestEditorWorkTableModel::fieldTextProblems()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, problem);
    // Both the message and the yes/no check are compared, so the two functions must agree for
    // every row of the data.
    const QString got = FieldTextProblem(column, text);
    if (problem.isNull()) {
        QCOMPARE(got, QString());
        QVERIFY(IsFieldTextAllowed(column, text));
    } else {
        // On failure the actual message is printed, which shows what the text was refused for.
        QVERIFY2(got.contains(problem), qPrintable(got));
        QVERIFY(!IsFieldTextAllowed(column, text));
    }
}

void TestEditorWorkTableModel::cleanTextDropsSeparatorsAndControls()
{
    // Worked example: from "a|b\tc\r\nd\x7f e" the bar, tab, CR, LF and DEL are dropped while the
    // space stays, leaving "abcd e".
    QCOMPARE(CleanFieldText(QStringLiteral("a|b\tc\r\nd\x7f e")), QStringLiteral("abcd e"));
    // Column 0 is two characters wide, enough for "-9" or "99"; column 6 is 200 wide, matching the
    // explanation limit in the data rows.
    QCOMPARE(FieldWidth(0), 2);
    QCOMPARE(FieldWidth(6), 200);
}

void TestEditorWorkTableModel::cellEditGoesThroughTheCurrentRecord()
{
    WorkTableModel model(*m_table);
    // A cell edit opens the record for editing; the model shows the pending text while rows()
    // still holds the posted value until the record is posted.
    QVERIFY(model.setData(model.index(0, 2), QStringLiteral("ответ")));
    QCOMPARE(m_table->state(), WorkTable::State::Editing);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("ответ"));
    QCOMPARE(m_table->rows().value(0).A1, QString()); // not posted yet

    // Editing another row leaves the changed record: the table asks; Cancel refuses the edit.
    m_display->yesNoCancel = {YesNoCancel::Cancel, YesNoCancel::Yes};
    // With Cancel the edit is refused, the current row stays 0 and row 1 keeps its old question.
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("иной")));
    QCOMPARE(m_table->currentRow(), 0);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("второй"));
    // With Yes row 0 is posted first, then the edit lands on row 1, which becomes current.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("иной")));
    QCOMPARE(m_display->calls, QStringList({"ync Сохранить сделанные изменения?",
                                            "ync Сохранить сделанные изменения?"}));
    QCOMPARE(m_table->rows().value(0).A1, QStringLiteral("ответ"));
    QCOMPARE(m_table->currentRow(), 1);

    // A level typed into the first column moves the record once posted.
    QVERIFY(model.setData(model.index(1, 0), QStringLiteral("0")));
    m_table->post();
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("иной"));
    QCOMPARE(m_table->currentRow(), 0);
}

void TestEditorWorkTableModel::refusedCellLeavesRecordAlone()
{
    WorkTableModel model(*m_table);
    // Each of these texts fails the field rules, so none of them starts editing and the table is
    // neither in Editing nor modified.
    QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("a|b")));
    QVERIFY(!model.setData(model.index(0, 6), QString(201, QLatin1Char('p'))));
    QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("100")));
    QCOMPARE(m_table->state(), WorkTable::State::Browsing);
    QVERIFY(!m_table->isModified());
}

void TestEditorWorkTableModel::modelFollowsTableRows()
{
    WorkTableModel model(*m_table);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The spies count three resets over append, cancel and close, while setText gives a single
    // dataChanged for the new row 2.
    QVERIFY(m_table->append());
    QCOMPARE(model.rowCount(), 3);
    m_table->setText(WorkTable::QQ, QStringLiteral("новый"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 2);
    m_table->cancel();
    QCOMPARE(model.rowCount(), 2);
    m_table->close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(resets.count(), 3);
}

QTEST_GUILESS_MAIN(TestEditorWorkTableModel)
#include "test_editor_worktablemodel.moc"
