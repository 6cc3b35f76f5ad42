// The working table: the dBase file it writes, the level order, editing and its prompts.
#include "cp1251.h"
#include "qnerror.h"
#include "recordingeditordisplay.h"
#include "testsupport.h"
#include "worktable.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <shapefil.h>

#include <algorithm>
#include <functional>

// Lets a std::function be a data column, so rows can carry the operation to run on the table.
Q_DECLARE_METATYPE(std::function<void(WorkTable &)>)

namespace {

// A row with a level, the question, the first answer and the explanation file; the other answers
// are left empty.
QuestionRow Row(int level, const QString &question, const QString &a1 = QString(),
                const QString &a5 = QString())
{
    QuestionRow row;
    row.level = level;
    row.QQ = question;
    row.A1 = a1;
    row.A5 = a5;
    return row;
}

// One "level question" string per row, in the table's order, so a comparison checks both order and
// levels.
QStringList Questions(const WorkTable &table)
{
    QStringList out;
    for (const QuestionRow &row : table.rows())
        out << QStringLiteral("%1 %2").arg(row.level).arg(row.QQ);
    return out;
}

// The prompt recorded on leaving a changed record; the recording display puts the kind of dialog
// in front of its text.
const QString Leave = QStringLiteral("ync Сохранить сделанные изменения?");
// The yes/no prompt recorded on closing with a record still being changed.
const QString CloseChanged = QStringLiteral("yesno Record has been changed.\r\nDo you want to save it?");

} // namespace

class TestEditorWorkTable : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void fileIsDbaseThreeInCp1251WithTextsCut();
    void readingDropsTrailingBlanksOnly();
    void everyCp1251CharacterSurvivesTheTable();
    void tableOfAnEarlierVersionIsReadInCp866();
    void fileIsWholeAfterEveryChange();
    void rowsFollowLevelOrderAndDeletedStayHidden();
    void postedLevelChangeMovesRecord();
    void levelMustFitTwoPositions_data();
    void levelMustFitTwoPositions();
    void foreignFileIsRefused();
    void closedTableRefuses_data();
    void closedTableRefuses();
    void existingFileAsksBeforeReplacing_data();
    void existingFileAsksBeforeReplacing();
    void leavingChangedRecordAsks_data();
    void leavingChangedRecordAsks();
    void unchangedRecordsAreLeftSilently();
    void recordNobodyTypedIntoIsNoChange_data();
    void recordNobodyTypedIntoIsNoChange();
    void closingWithUnpostedChangesAsks_data();
    void closingWithUnpostedChangesAsks();
    void signalsFollowTheRows();
    void stepsTakeTheTableBackExactly_data();
    void stepsTakeTheTableBackExactly();

private:
    // Every case works on one table file in a folder of its own.
    QString tablePath() const { return m_dir->filePath(QStringLiteral("Qz00007.dbf")); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingEditorDisplay> m_display;
};

// Runs before each case, so every case starts with a new folder and a display with no recorded
// calls or answers.
void TestEditorWorkTable::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_display = std::make_unique<RecordingEditorDisplay>();
}

void TestEditorWorkTable::fileIsDbaseThreeInCp1251WithTextsCut()
{
    // 7 plus 123 characters, 10 more than the 120 the question field holds.
    const QString question = QStringLiteral("Вопрос ") + QString(123, QChar(0x0449)); // 130 characters
    // One character more than the 30 an answer field holds.
    const QString answer = QString(31, QChar(0x0416));                                  // Ж x 31
    {
        WorkTable table(*m_display);
        table.create(tablePath());
        QVERIFY(table.appendRows({Row(12, question, answer, QStringLiteral("c:\\д.htm"))}));
        table.close();
    }
    const QByteArray bytes = ReadBytes(tablePath());
    // The first byte names the dBase version; byte 29 holds the language driver.
    QCOMPARE(uchar(bytes.at(0)), uchar(0x03)); // dBase III without memo
    QCOMPARE(uchar(bytes.at(29)), uchar(0xC9)); // language driver: Windows Cyrillic, CP1251
    // The text is stored as CP1251 bytes, not as CP866.
    QVERIFY(bytes.contains(ToCp1251(QStringLiteral("Вопрос щщщ"))));
    QVERIFY(!bytes.contains(ToCp866(QStringLiteral("Вопрос"))));

    DBFHandle dbf = DBFOpen(QFile::encodeName(tablePath()).constData(), "rb");
    QVERIFY(dbf);
    // The seven fields, names, types and widths a question table must have: a two-digit level, a
    // question of 120, four answers of 30 and an explanation path of 200.
    const struct { const char *name; DBFFieldType type; int width; } expected[] = {
        {"NN", FTInteger, 2}, {"QQ", FTString, 120}, {"A1", FTString, 30}, {"A2", FTString, 30},
        {"A3", FTString, 30}, {"A4", FTString, 30}, {"A5", FTString, 200}};
    QCOMPARE(DBFGetFieldCount(dbf), 7);
    for (int i = 0; i < 7; ++i) {
        char name[16] = {};
        // decimals starts at -1, so comparing it with 0 shows the field info was read.
        int width = 0, decimals = -1;
        QCOMPARE(DBFGetFieldInfo(dbf, i, name, &width, &decimals), expected[i].type);
        QCOMPARE(QByteArray(name), QByteArray(expected[i].name));
        QCOMPARE(width, expected[i].width);
        QCOMPARE(decimals, 0);
    }
    QCOMPARE(DBFGetRecordCount(dbf), 1);
    QCOMPARE(DBFReadIntegerAttribute(dbf, 0, 0), 12);
    // The library names the code page from the driver byte: 0xC9 is 201.
    QCOMPARE(QByteArray(DBFGetCodePage(dbf)), QByteArray("LDID/201"));
    // Texts over a field's width are cut to it, here to 120 and 30 characters.
    QCOMPARE(FromCp1251(DBFReadStringAttribute(dbf, 0, 1)), question.left(120));
    QCOMPARE(FromCp1251(DBFReadStringAttribute(dbf, 0, 2)), answer.left(30));
    QCOMPARE(FromCp1251(DBFReadStringAttribute(dbf, 0, 6)), QStringLiteral("c:\\д.htm"));
    DBFClose(dbf);

    WorkTable again(*m_display);
    again.open(tablePath());
    // Reading back gives the cut texts, not the ones given.
    QCOMPARE(again.rows().value(0), Row(12, question.left(120), answer.left(30),
                                        QStringLiteral("c:\\д.htm")));
}

void TestEditorWorkTable::readingDropsTrailingBlanksOnly()
{
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.append());
    // Leading blanks stay, trailing ones go.
    table.setText(WorkTable::QQ, QStringLiteral("  отступ и хвост   "));
    // A field of blanks only reads back as empty.
    table.setText(WorkTable::A2, QStringLiteral("   "));
    // Only blanks are dropped: a no-break space and control characters at the end stay.
    table.setText(WorkTable::A3, QStringLiteral("«цитата»\u00A0"));
    table.setText(WorkTable::A4, QStringLiteral("\tтаб\x01"));
    table.post();
    table.close();
    table.open(tablePath());
    const QuestionRow row = table.current();
    QCOMPARE(row.QQ, QStringLiteral("  отступ и хвост"));
    QCOMPARE(row.A2, QString());
    QCOMPARE(row.A3, QStringLiteral("«цитата»\u00A0"));
    QCOMPARE(row.A4, QStringLiteral("\tтаб\x01"));
    QCOMPARE(row.level, 0); // appended without a level
}

// Every byte value 1..255 but the blank, laid into the six text fields at every position of
// them (a field of width w takes bytes i..i+w-1), comes back from the file as it went in.
void TestEditorWorkTable::everyCp1251CharacterSurvivesTheTable()
{
    // 254 bytes: every value from 1 to 255 but the blank.
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        if (b != ' ')
            all += char(b);
    }
    QVector<QuestionRow> rows;
    // Rows start 17 bytes apart, at 0, 17 and on to 238, so 15 rows, with levels 0 to 14.
    for (int start = 0; start < all.size(); start += 17) {
        QuestionRow row;
        row.level = rows.size() % 16;
        int at = start;
        // The six text fields take 440 bytes a row, more than the 254, so reading wraps around to
        // the start.
        for (int field = WorkTable::QQ; field < WorkTable::FieldCount; ++field) {
            const int width = WorkTable::FieldWidth(field);
            QByteArray text;
            for (int i = 0; i < width; ++i)
                text += all.at((at + i) % all.size());
            at += width;
            // The texts are made from the bytes, so what the table writes is exactly those bytes
            // again.
            const QString decoded = FromCp1251(text);
            switch (field) {
            case WorkTable::QQ: row.QQ = decoded; break;
            case WorkTable::A1: row.A1 = decoded; break;
            case WorkTable::A2: row.A2 = decoded; break;
            case WorkTable::A3: row.A3 = decoded; break;
            case WorkTable::A4: row.A4 = decoded; break;
            default: row.A5 = decoded; break;
            }
        }
        rows << row;
    }
    // One typed as a teacher's word processor types it, last in level order.
    QuestionRow typed;
    // 99 is above every other level, so this record comes last.
    typed.level = 99;
    typed.QQ = QStringLiteral("«Ёлка» — „ёж“ … • € © § ± ™ І і Ґ ґ ‘’ –");
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.appendRows(rows));
    QVERIFY(table.append());
    table.setLevel(typed.level);
    table.setText(WorkTable::QQ, typed.QQ);
    table.post();
    table.close();

    // A stable sort by level gives the table's order, in which records of one level keep the order
    // they were added.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QuestionRow &a, const QuestionRow &b) { return a.level < b.level; });
    rows << typed;
    table.open(tablePath());
    QCOMPARE(table.rows(), rows);
}

// A table an earlier version left behind says CP866 in its header and holds CP866 texts; it is
// read and written in CP866, so its header stays true.
void TestEditorWorkTable::tableOfAnEarlierVersionIsReadInCp866()
{
    // The header's driver byte is 38, which the table takes for CP866.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(tablePath()).constData(), "LDID/38");
    QVERIFY(dbf);
    DBFAddField(dbf, "NN", FTInteger, 2, 0);
    DBFAddField(dbf, "QQ", FTString, 120, 0);
    for (const char *name : {"A1", "A2", "A3", "A4"})
        DBFAddField(dbf, name, FTString, 30, 0);
    DBFAddField(dbf, "A5", FTString, 200, 0);
    // Record 0 gets level 3 and a question written in CP866 bytes.
    DBFWriteIntegerAttribute(dbf, 0, 0, 3);
    DBFWriteStringAttribute(dbf, 0, 1, ToCp866(QStringLiteral("Старый вопрос")).constData());
    DBFClose(dbf);

    WorkTable table(*m_display);
    table.open(tablePath());
    QCOMPARE(Questions(table), QStringList({"3 Старый вопрос"}));
    QVERIFY(table.appendRows({Row(4, "Новый")}));
    table.close();
    const QByteArray bytes = ReadBytes(tablePath());
    // After writing, byte 29 still says 38, and the new text went in as CP866.
    QCOMPARE(uchar(bytes.at(29)), uchar(38));
    QVERIFY(bytes.contains(ToCp866(QStringLiteral("Новый"))));
}

// Without closing the table, another reader of the file finds every posted record and a header
// that counts them: after a post, an appendRows and a delete.
void TestEditorWorkTable::fileIsWholeAfterEveryChange()
{
    // Reads the file through the library, apart from the open table; a deleted record is marked
    // with "*".
    const auto onDisk = [this] {
        QStringList out;
        DBFHandle dbf = DBFOpen(QFile::encodeName(tablePath()).constData(), "rb");
        if (!dbf)
            return QStringList({"unreadable"});
        for (int i = 0; i < DBFGetRecordCount(dbf); ++i) {
            out << QStringLiteral("%1%2 %3")
                       .arg(DBFIsRecordDeleted(dbf, i) ? "*" : "")
                       .arg(DBFReadIntegerAttribute(dbf, i, 0))
                       .arg(FromCp1251(DBFReadStringAttribute(dbf, i, 1)));
        }
        DBFClose(dbf);
        return out;
    };
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.append());
    table.setLevel(2);
    table.setText(WorkTable::QQ, QStringLiteral("первый"));
    table.post();
    QCOMPARE(onDisk(), QStringList({"2 первый"}));
    QVERIFY(table.appendRows({Row(1, "a"), Row(5, "b")}));
    QCOMPARE(onDisk(), QStringList({"2 первый", "1 a", "5 b"}));
    // The first row in level order is "1 a", the second record of the file.
    QVERIFY(table.first());
    table.setText(WorkTable::QQ, QStringLiteral("изменён"));
    table.post();
    QVERIFY(table.last());
    table.deleteCurrent();
    // The file keeps records in the order they were added, whatever their level, and a deleted one
    // stays marked in its place.
    QCOMPARE(onDisk(), QStringList({"2 первый", "1 изменён", "*5 b"}));
}

void TestEditorWorkTable::rowsFollowLevelOrderAndDeletedStayHidden()
{
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.appendRows({Row(12, "a"), Row(3, "b"), Row(16, "c"), Row(7, "d"), Row(3, "e"),
                              Row(0, "f")}));
    // Equal levels keep the order the records were added: "b" before "e".
    QCOMPARE(Questions(table), QStringList({"0 f", "3 b", "3 e", "7 d", "12 a", "16 c"}));

    // Row 2 in level order is "3 e"; after it goes, row 2 is "7 d".
    QVERIFY(table.moveTo(2));
    table.deleteCurrent();
    QCOMPARE(Questions(table), QStringList({"0 f", "3 b", "7 d", "12 a", "16 c"}));
    QCOMPARE(table.currentRow(), 2);
    table.close();

    table.open(tablePath());
    QCOMPARE(Questions(table), QStringList({"0 f", "3 b", "7 d", "12 a", "16 c"}));
    DBFHandle dbf = DBFOpen(QFile::encodeName(tablePath()).constData(), "rb");
    QVERIFY(dbf);
    // All six records are still in the file; the deleted one is only marked.
    QCOMPARE(DBFGetRecordCount(dbf), 6);
    QVERIFY(DBFIsRecordDeleted(dbf, 4)); // "e", the fifth record added
    DBFClose(dbf);

    // The walk of a save: first, read, next until eof.
    QStringList walked;
    QVERIFY(table.first());
    while (!table.eof()) {
        walked << table.current().QQ;
        QVERIFY(table.next());
    }
    QCOMPARE(walked, QStringList({"f", "b", "d", "a", "c"}));
}

void TestEditorWorkTable::postedLevelChangeMovesRecord()
{
    WorkTable table(*m_display);
    table.create(tablePath());
    // In level order the two sevens come first, so the last row, row 2, is "twelve".
    QVERIFY(table.appendRows({Row(7, "first seven"), Row(12, "twelve"), Row(7, "second seven")}));
    QVERIFY(table.last());
    QCOMPARE(table.current().QQ, QStringLiteral("twelve"));
    // A changed level starts editing the record but does not move it.
    table.setLevel(7);
    // Until it is posted the record keeps its place.
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(table.state(), WorkTable::State::Editing);
    table.post();
    // Its new place among the sevens follows its place in the file, between the first seven and
    // the second.
    QCOMPARE(Questions(table), QStringList({"7 first seven", "7 twelve", "7 second seven"}));
    QCOMPARE(table.currentRow(), 1); // the current row follows the record
    QCOMPARE(table.state(), WorkTable::State::Browsing);
}

void TestEditorWorkTable::levelMustFitTwoPositions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("fits");
    // Levels from -9 to 99 fit the two-position field; 100 and -10 need three.
    QTest::newRow("99") << 99 << true;
    QTest::newRow("-9") << -9 << true;
    QTest::newRow("100") << 100 << false;
    QTest::newRow("-10") << -10 << false;
}

void TestEditorWorkTable::levelMustFitTwoPositions()
{
    QFETCH(int, level);
    QFETCH(bool, fits);
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.appendRows({Row(5, "q")}));
    // A null text means setLevel threw nothing and the level was taken.
    const QString error = QnErrorText([&] { table.setLevel(level); });
    QCOMPARE(error.isNull(), fits);
    if (!fits) {
        QVERIFY2(error.contains(QString::number(level)), qPrintable(error));
        // A refused level leaves the record unchanged and not in editing.
        QCOMPARE(table.state(), WorkTable::State::Browsing);
        QCOMPARE(table.current().level, 5);
        // appendRows stops at the bad row with an error, but the row before it is added.
        QVERIFY(!QnErrorText([&] { table.appendRows({Row(1, "ok"), Row(level, "bad")}); }).isNull());
        QCOMPARE(Questions(table), QStringList({"1 ok", "5 q"})); // the rows before it stay
        table.close();
        table.open(tablePath()); // and the file holds and counts them
        QCOMPARE(Questions(table), QStringList({"1 ok", "5 q"}));
    } else {
        table.post();
        table.close();
        table.open(tablePath());
        QCOMPARE(table.current().level, level);
    }
}

void TestEditorWorkTable::foreignFileIsRefused()
{
    // A valid dBase file, but with one field only, NAME, none of the question fields.
    DBFHandle dbf = DBFCreate(QFile::encodeName(tablePath()).constData());
    QVERIFY(dbf);
    DBFAddField(dbf, "NAME", FTString, 10, 0);
    DBFClose(dbf);
    WorkTable table(*m_display);
    const QString error = QnErrorText([&] { table.open(tablePath()); });
    QVERIFY2(error.contains(QStringLiteral("не является таблицей вопросов")), qPrintable(error));
    QVERIFY(!table.isActive());
    // A missing file gives a different message than a file of the wrong kind.
    QVERIFY(QnErrorText([&] { table.open(m_dir->filePath("missing.dbf")); })
                .startsWith(QStringLiteral("Cannot open file")));
}

void TestEditorWorkTable::closedTableRefuses_data()
{
    QTest::addColumn<std::function<void(WorkTable &)>>("operation");
    QTest::newRow("append") << std::function<void(WorkTable &)>([](WorkTable &t) { t.append(); });
    QTest::newRow("edit") << std::function<void(WorkTable &)>([](WorkTable &t) { t.edit(); });
    QTest::newRow("set text") << std::function<void(WorkTable &)>(
        [](WorkTable &t) { t.setText(WorkTable::QQ, "x"); });
    QTest::newRow("post") << std::function<void(WorkTable &)>([](WorkTable &t) { t.post(); });
    QTest::newRow("first") << std::function<void(WorkTable &)>([](WorkTable &t) { t.first(); });
    QTest::newRow("next") << std::function<void(WorkTable &)>([](WorkTable &t) { t.next(); });
    QTest::newRow("delete") << std::function<void(WorkTable &)>(
        [](WorkTable &t) { t.deleteCurrent(); });
    QTest::newRow("append rows") << std::function<void(WorkTable &)>(
        [](WorkTable &t) { t.appendRows({Row(1, "q")}); });
}

void TestEditorWorkTable::closedTableRefuses()
{
    QFETCH(std::function<void(WorkTable &)>, operation);
    WorkTable table(*m_display);
    // Every operation is refused before any table was opened.
    QCOMPARE(QnErrorText([&] { operation(table); }), QStringLiteral("Таблица не активна"));
    table.create(tablePath());
    table.close();
    // A second close must not throw.
    table.close(); // closing a closed table does nothing
    // And refused again after the table was closed.
    QCOMPARE(QnErrorText([&] { operation(table); }), QStringLiteral("Таблица не активна"));
}

void TestEditorWorkTable::existingFileAsksBeforeReplacing_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::newRow("OK replaces") << true << QStringList();
    QTest::newRow("Cancel keeps the records") << false << QStringList({"4 kept"});
}

void TestEditorWorkTable::existingFileAsksBeforeReplacing()
{
    QFETCH(bool, ok);
    QFETCH(QStringList, rowsAfter);
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.appendRows({Row(4, "kept")}));
    table.close();
    // Making a new file asks nothing.
    QVERIFY(m_display->calls.isEmpty());

    // The answer queued for the one OK/Cancel question the next create asks.
    m_display->okCancel = {ok};
    table.create(tablePath());
    QCOMPARE(m_display->calls, QStringList({"okcancel Таблица уже существует! Переписать?"}));
    QCOMPARE(Questions(table), rowsAfter);
    // Either answer leaves a table open on the file.
    QVERIFY(table.isActive());
}

void TestEditorWorkTable::leavingChangedRecordAsks_data()
{
    QTest::addColumn<YesNoCancel>("answer");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<WorkTable::State>("stateAfter");
    // Yes posts the change and moves on; No drops it and moves on; Cancel keeps the record in
    // editing at row 0.
    QTest::newRow("Yes posts") << YesNoCancel::Yes << QStringList({"1 changed", "2 b"}) << 1
                               << WorkTable::State::Browsing;
    QTest::newRow("No discards") << YesNoCancel::No << QStringList({"1 a", "2 b"}) << 1
                                 << WorkTable::State::Browsing;
    QTest::newRow("Cancel stays") << YesNoCancel::Cancel << QStringList({"1 a", "2 b"}) << 0
                                  << WorkTable::State::Editing;
}

void TestEditorWorkTable::leavingChangedRecordAsks()
{
    QFETCH(YesNoCancel, answer);
    QFETCH(QStringList, rowsAfter);
    QFETCH(int, currentAfter);
    QFETCH(WorkTable::State, stateAfter);
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.appendRows({Row(1, "a"), Row(2, "b")}));
    // Typing into the current record, row 0, starts editing it.
    table.setText(WorkTable::QQ, QStringLiteral("changed"));
    m_display->yesNoCancel = {answer};
    // next returns false only when the move is cancelled.
    QCOMPARE(table.next(), answer != YesNoCancel::Cancel);
    QCOMPARE(m_display->calls, QStringList({Leave}));
    QCOMPARE(Questions(table), rowsAfter);
    QCOMPARE(table.currentRow(), currentAfter);
    QCOMPARE(table.state(), stateAfter);
}

void TestEditorWorkTable::unchangedRecordsAreLeftSilently()
{
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.appendRows({Row(1, "a"), Row(2, "b")}));
    table.edit();
    // A record opened for editing but not changed is left without a question.
    QVERIFY(table.next());
    QCOMPARE(table.currentRow(), 1);
    // A blank record appended and left unchanged is dropped.
    QVERIFY(table.append());
    QCOMPARE(table.rowCount(), 3);
    // The appended record counts as a row until the table moves away from it.
    QCOMPARE(table.currentRow(), 2);
    QVERIFY(table.first());
    // Leaving it unchanged drops it: the count is back to 2.
    QCOMPARE(table.rowCount(), 2);
    QVERIFY(m_display->calls.isEmpty());
    // A record appended and given only an answer is kept at level 0.
    QVERIFY(table.append());
    table.setText(WorkTable::A1, QStringLiteral("ответ"));
    m_display->yesNoCancel = {YesNoCancel::Yes};
    // Leaving asks, and the queued Yes posts the record.
    QVERIFY(table.last());
    // With level 0 it sorts before both others, so it is row 0.
    QCOMPARE(table.rows().value(0).A1, QStringLiteral("ответ"));
    QCOMPARE(table.rows().value(0).level, 0);
}

// An appended record given only a level (a click in the level selector) holds nothing the
// teacher typed: whatever settles it drops it without a question and without a change of the
// base, and posting it stores nothing. One text typed into it makes it a record like any other.
void TestEditorWorkTable::recordNobodyTypedIntoIsNoChange_data()
{
    QTest::addColumn<std::function<void(WorkTable &)>>("settle");
    QTest::newRow("move") << std::function<void(WorkTable &)>([](WorkTable &t) { QVERIFY(t.first()); });
    QTest::newRow("post") << std::function<void(WorkTable &)>([](WorkTable &t) { t.post(); });
    QTest::newRow("appendRows") << std::function<void(WorkTable &)>(
        [](WorkTable &t) { QVERIFY(t.appendRows({Row(2, "b")})); });
    QTest::newRow("close") << std::function<void(WorkTable &)>([](WorkTable &t) { t.close(); });
}

void TestEditorWorkTable::recordNobodyTypedIntoIsNoChange()
{
    QFETCH(std::function<void(WorkTable &)>, settle);
    WorkTable table(*m_display);
    table.create(tablePath());
    QSignalSpy edited(&table, &WorkTable::edited);
    // Appended by setLevel, the record counts as blank: nothing was typed into it.
    table.setLevel(5); // on an empty table, the level selector appends a record
    QCOMPARE(table.state(), WorkTable::State::Appending);
    QVERIFY(table.isBlankAppend());
    QCOMPARE(table.current().level, 5);
    // No edited signal is sent for such a record.
    QCOMPARE(edited.count(), 0);
    settle(table);
    QVERIFY(m_display->calls.isEmpty());
    // After close the table is closed and has no state to check; it is opened again in the next
    // step.
    if (table.isActive())
        QCOMPARE(table.state(), WorkTable::State::Browsing);
    table.open(tablePath());
    // A blank record at level 5 would show as "5 " with nothing after it; no row may be that.
    QVERIFY(!Questions(table).contains(QStringLiteral("5 ")));

    // A record with one typed text is asked about, and Yes keeps it with its level.
    QVERIFY(table.append());
    table.setLevel(5);
    table.setText(WorkTable::A5, QStringLiteral("пояснение.htm"));
    // One typed text is enough to make it a record to ask about.
    QVERIFY(!table.isBlankAppend());
    m_display->yesNoCancel = {YesNoCancel::Yes};
    QVERIFY(table.first());
    QCOMPARE(m_display->calls, QStringList({Leave}));
    // With level 5 it is the last row.
    QCOMPARE(table.rows().constLast().level, 5);
    QCOMPARE(table.rows().constLast().A5, QStringLiteral("пояснение.htm"));
}

void TestEditorWorkTable::closingWithUnpostedChangesAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::newRow("Yes posts") << true << QStringList({"3 a", "9 new"});
    QTest::newRow("No discards") << false << QStringList({"3 a"});
}

void TestEditorWorkTable::closingWithUnpostedChangesAsks()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, rowsAfter);
    WorkTable table(*m_display);
    table.create(tablePath());
    QVERIFY(table.appendRows({Row(3, "a")}));
    // A new record with a level and a question, not posted when the table is closed.
    QVERIFY(table.append());
    table.setLevel(9);
    table.setText(WorkTable::QQ, QStringLiteral("new"));
    m_display->yesNo = {yes};
    table.close();
    QCOMPARE(m_display->calls, QStringList({CloseChanged}));
    // Closed whichever answer is given.
    QCOMPARE(table.state(), WorkTable::State::Closed);
    table.open(tablePath());
    QCOMPARE(Questions(table), rowsAfter);
}

void TestEditorWorkTable::signalsFollowTheRows()
{
    WorkTable table(*m_display);
    QSignalSpy resets(&table, &WorkTable::tableReset);
    QSignalSpy current(&table, &WorkTable::currentRowChanged);
    QSignalSpy changed(&table, &WorkTable::rowChanged);
    QSignalSpy edited(&table, &WorkTable::edited);
    QSignalSpy states(&table, &WorkTable::stateChanged);
    table.create(tablePath());
    // The last state signal after create is browsing.
    QCOMPARE(states.takeLast().at(0).value<WorkTable::State>(), WorkTable::State::Browsing);
    QVERIFY(table.appendRows({Row(1, "a"), Row(2, "b")}));
    // The number of resets from appendRows is not fixed, only that there is one.
    QVERIFY(resets.count() >= 1);
    QCOMPARE(current.takeLast().at(0).toInt(), 0);
    // appendRows counts as one edit for all its rows.
    QCOMPARE(edited.count(), 1);
    resets.clear();

    QVERIFY(table.moveTo(1));
    QCOMPARE(current.takeLast().at(0).toInt(), 1);
    table.setText(WorkTable::A1, QStringLiteral("x"));
    // A change of text sends rowChanged for that row and moves the state to editing.
    QCOMPARE(changed.takeLast().at(0).toInt(), 1);
    QCOMPARE(states.takeLast().at(0).value<WorkTable::State>(), WorkTable::State::Editing);
    QCOMPARE(edited.count(), 2);
    // The same text again sends no edited signal.
    table.setText(WorkTable::A1, QStringLiteral("x")); // the same value changes nothing
    QCOMPARE(edited.count(), 2);
    table.deleteCurrent();
    // Deleting resets the rows once, puts the current row at 0 and counts as an edit.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(current.takeLast().at(0).toInt(), 0);
    QCOMPARE(edited.count(), 3);
    table.close();
    // Closing leaves no current row: -1.
    QCOMPARE(current.takeLast().at(0).toInt(), -1);
    QCOMPARE(states.takeLast().at(0).value<WorkTable::State>(), WorkTable::State::Closed);
}

// Each kind of stored change is one step: taken back, the table holds the rows it held before, in
// the same order, with the same current record, in the file too; done again, the rows after.
void TestEditorWorkTable::stepsTakeTheTableBackExactly_data()
{
    QTest::addColumn<std::function<void(WorkTable &)>>("change");
    // The caption the step must have; captions count records from 1, as the row a record has after
    // the change.
    QTest::addColumn<QString>("caption"); // empty: no step at all
    using Change = std::function<void(WorkTable &)>;
    // The table holds "1 a", "2 b", "2 c", "5 d" with "c" (row 2) current.
    QTest::newRow("edit moving the record to another level")
        << Change([](WorkTable &t) {
               // Moved to level 1, "c" stands after "a" and becomes row 1, so the caption names
               // record 2.
               t.setLevel(1);
               t.setText(WorkTable::QQ, QStringLiteral("c changed"));
               t.post();
           })
        << "Изменена запись 2";
    QTest::newRow("explanation attached")
        << Change([](WorkTable &t) {
               t.edit();
               t.setText(WorkTable::A5, QStringLiteral("/doc/c.htm"));
               t.post();
           })
        << "Файл пояснений к записи 3";
    QTest::newRow("record added among its level")
        << Change([](WorkTable &t) {
               QVERIFY(t.append());
               t.setLevel(2);
               // The new record goes after "b" and "c" at level 2, so row 3, and record 4.
               t.setText(WorkTable::QQ, QStringLiteral("new"));
               t.post();
           })
        << "Добавлена запись 4";
    QTest::newRow("record deleted")
        << Change([](WorkTable &t) { t.deleteCurrent(); }) << "Удалена запись 3";
    QTest::newRow("import of two rows")
        << Change([](WorkTable &t) { QVERIFY(t.appendRows({Row(0, "zero"), Row(2, "two")})); })
        << "Импорт: 2 вопроса";
    QTest::newRow("import stopped by a bad row keeps the rows before")
        << Change([](WorkTable &t) {
               // The bad level stops the import after one row, and the step counts that one row.
               QVERIFY_THROWS_EXCEPTION(QnError, t.appendRows({Row(3, "three"), Row(100, "bad")}));
           })
        << "Импорт: 1 вопрос";
    QTest::newRow("levels of three rows, one already at its level")
        << Change([](WorkTable &t) { QVERIFY(t.setLevels({{0, 5}, {1, 2}, {3, 1}, {2, 3}})); })
        << "Уровни по ответам класса: 3 вопроса";
    QTest::newRow("levels with one that does not fit change nothing")
        << Change([](WorkTable &t) {
               // Unlike an import, one level that does not fit makes the whole call change
               // nothing, and no step is made.
               QVERIFY_THROWS_EXCEPTION(QnError, t.setLevels({{0, 4}, {1, 100}}));
           })
        << QString();
    // Every level given equals the row's own, so there is nothing to record.
    QTest::newRow("levels all as they were")
        << Change([](WorkTable &t) { QVERIFY(t.setLevels({{0, 1}, {3, 5}})); }) << QString();
    QTest::newRow("edit posted without a change")
        << Change([](WorkTable &t) {
               t.edit();
               t.setText(WorkTable::QQ, QStringLiteral("x"));
               // The text is set back to the one it had, so posting stores no change.
               t.setText(WorkTable::QQ, QStringLiteral("c"));
               t.post();
           })
        << QString();
    // A record holding only a level stores nothing when posted, so there is no step.
    QTest::newRow("appended record nobody typed into")
        << Change([](WorkTable &t) {
               QVERIFY(t.append());
               t.setLevel(4);
               t.post();
           })
        << QString();
}

void TestEditorWorkTable::stepsTakeTheTableBackExactly()
{
    QFETCH(std::function<void(WorkTable &)>, change);
    QFETCH(QString, caption);
    WorkTable table(*m_display);
    QVector<TableStep> steps;
    // Every step the table reports is collected for the checks.
    connect(&table, &WorkTable::stepDone, this, [&](const TableStep &step) { steps << step; });
    table.create(tablePath());
    // Added out of order; in level order the rows are "1 a", "2 b", "2 c", "5 d", and row 2 is
    // "c".
    QVERIFY(table.appendRows({Row(2, "b"), Row(5, "d"), Row(1, "a"), Row(2, "c")}));
    QVERIFY(table.moveTo(2));
    // Dropped so that only the step of the change under test is counted.
    steps.clear();
    const QVector<QuestionRow> before = table.rows();
    const QuestionRow currentBefore = table.current();

    change(table);
    if (caption.isEmpty()) {
        QCOMPARE(steps.size(), 0);
        QCOMPARE(table.rows(), before);
        return;
    }
    QCOMPARE(steps.size(), 1);
    QCOMPARE(StepCaption(steps.first()), caption);
    const QVector<QuestionRow> after = table.rows();
    // A real step changes the rows.
    QVERIFY(after != before);
    const int rowAfter = table.currentRow();

    // Taking back gives the rows before, and the current row back at "c", row 2.
    table.undoStep(steps.first());
    QCOMPARE(table.rows(), before);
    QCOMPARE(table.currentRow(), 2);
    QCOMPARE(table.current(), currentBefore);
    table.close();
    // Reopened, the file holds the same rows as the table.
    table.open(tablePath());
    QCOMPARE(table.rows(), before);

    // Doing the step again gives the rows after the change, with the current row where the change
    // left it.
    table.redoStep(steps.first());
    QCOMPARE(table.rows(), after);
    QCOMPARE(table.currentRow(), rowAfter);
    table.close();
    table.open(tablePath());
    QCOMPARE(table.rows(), after);
    QCOMPARE(steps.size(), 1); // taking back and doing again are no new steps
}

QTEST_GUILESS_MAIN(TestEditorWorkTable)
#include "test_editor_worktable.moc"
