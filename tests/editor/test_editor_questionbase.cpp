// The question base commands: open, new, save, close, import and attach, driven through a
// recording display, with the working tables in a temporary folder.
#include "atomicfile.h"
#include "cp1251.h"
#include "questionbase.h"
#include "filetools.h"
#include "questionfile.h"
#include "recordingeditordisplay.h"
#include "scramble.h"
#include "tablewriter.h"
#include "testsupport.h"
#include "worktablemodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <functional>

#include <unistd.h>

Q_DECLARE_METATYPE(QuestionRow)
using BaseChange = std::function<void(QuestionBase &, RecordingEditorDisplay &)>;
Q_DECLARE_METATYPE(BaseChange)

namespace {

const QString AskSave = QStringLiteral("yesno Файл был изменен!\rСохранить файл вопросов?");

QuestionRow Row(int level, const QString &q, const QString &a1 = QString(),
                const QString &a2 = QString(), const QString &a3 = QString(),
                const QString &a4 = QString(), const QString &a5 = QString())
{
    QuestionRow row;
    row.level = level;
    row.QQ = q;
    row.A1 = a1;
    row.A2 = a2;
    row.A3 = a3;
    row.A4 = a4;
    row.A5 = a5;
    return row;
}

QByteArray Lines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += ToCp1251(line) + "\r\n";
    return bytes;
}

// The six fields the game reads from record `index` of `level`.
QStringList GameFields(const GameQuestionFile &questions, int level, int index)
{
    QString rest = questions.record(level, index);
    QStringList fields;
    for (int i = 0; i < 6; ++i)
        fields << NextField(rest);
    return fields;
}

} // namespace

class TestEditorQuestionBase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void typedBaseRoundTripsThroughGameReader();
    void everyCharacterOfAFileSurvivesOpenAndSave();
    void importedAndAttachedTextsKeepEveryCharacter();
    void openReadsFileSideCases_data();
    void openReadsFileSideCases();
    void openFailuresLeaveTheTable_data();
    void openFailuresLeaveTheTable();
    void failedOpenIsNotSavedOverTheBaseBefore();
    void cancelledOpenDialogKeepsTheBase();
    void saveKeepsTheTableAndAsksForANameOnce();
    void saveOfEmptyBaseWritesEndOnly();
    void levelsOutsideTheGameKeepTheirSections();
    void saveSettlesRecordBeingEdited_data();
    void saveSettlesRecordBeingEdited();
    void failedSaveKeepsTheBase_data();
    void failedSaveKeepsTheBase();
    void installedProgramFolderIsNeverWritten();

    void everyChangeMarksBase_data();
    void everyChangeMarksBase();
    void cancelledSaveDialogCancelsCommand_data();
    void cancelledSaveDialogCancelsCommand();
    void closeWithChangedBaseAsksAndCleansUp();
    void tableFolderOthersMayEnterIsNotUsed();
    void twoEditorsKeepTheirOwnTables();
    void tableHeldByAnotherProcessIsLeftAlone();
    void leftOverTableIsOfferedForRecovery_data();
    void leftOverTableIsOfferedForRecovery();
    void killedEditorLeavesAWholeTableToRecover();

    void parseImportLine_data();
    void parseImportLine();
    void importAppendsLinesInAnyEncoding_data();
    void importAppendsLinesInAnyEncoding();
    void importStopsAtBadLineNamingIt();
    void importReportsCutTexts();
    void importCancelledAtEditedRecordAddsNothing();
    void importWithNoBaseOpenStartsANewBase();
    void attachSetsExplanation();
    void attachRefusesLongPath();

private:
    std::unique_ptr<QuestionBase> makeBase(RecordingEditorDisplay &display)
    {
        return std::make_unique<QuestionBase>(display, m_program, m_temp);
    }
    QString file(const QString &name) const { return m_program + name; }
    QStringList tables() const
    {
        return QDir(m_temp).entryList({QStringLiteral("Qz*.dbf")}, QDir::Files, QDir::Name);
    }
    // A new base holding `rows`, through the import of a text file.
    void newBaseWith(QuestionBase &base, RecordingEditorDisplay &display,
                     const QStringList &importLines);

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_program;
    QString m_temp;
    RecordingEditorDisplay m_display;
    std::unique_ptr<QuestionBase> m_base;
};

// The clean-up moves tables to the trash: a home of the test's own, so that they land there.
void TestEditorQuestionBase::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".local/share"))));
    QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral(".local/share/Trash"))));
}

void TestEditorQuestionBase::init()
{
    m_dir = std::make_unique<QTemporaryDir>(m_home.filePath(QStringLiteral("qbase-XXXXXX")));
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("prog")));
    // The working tables' folder is private, as the editor requires.
    QVERIFY(QDir(m_dir->path())
                .mkdir(QStringLiteral("tmp"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_program = m_dir->filePath(QStringLiteral("prog")) + QLatin1Char('/');
    m_temp = m_dir->filePath(QStringLiteral("tmp")) + QLatin1Char('/');
    m_display = RecordingEditorDisplay();
    m_base = makeBase(m_display);
}

void TestEditorQuestionBase::cleanup()
{
    m_base.reset();
}

void TestEditorQuestionBase::newBaseWith(QuestionBase &base, RecordingEditorDisplay &display,
                                         const QStringList &importLines)
{
    QCOMPARE(base.newBase(), Outcome::Done);
    WriteBytes(file(QStringLiteral("in.txt")), Lines(importLines));
    display.files << file(QStringLiteral("in.txt"));
    QCOMPARE(base.importFile(), Outcome::Done);
}

void TestEditorQuestionBase::typedBaseRoundTripsThroughGameReader()
{
    QCOMPARE(m_base->newBase(), Outcome::Done);
    QCOMPARE(m_base->questionFileName(), QStringLiteral("noname.faq"));
    WorkTableModel model(m_base->table());
    const QVector<QStringList> typed = {
        {"3", "где?", "Тут", "Там", "Здесь", "Нигде", "C:\\Пояснения\\где.htm"},
        {"1", "Кто?", "Я", "Ты", "Он", "", ""},
        {"0", "Без уровня", "а", "б", "в", "г", ""},
        {"15", "Последний", "да", "нет", "", "", "http://example.org/x.htm"},
        {"1", "Второй первого", "1", "2", "3", "4", ""},
    };
    for (const QStringList &cells : typed) {
        QVERIFY(m_base->table().append());
        const int row = m_base->table().currentRow();
        for (int column = 0; column < cells.size(); ++column)
            QVERIFY(model.setData(model.index(row, column), cells.at(column)));
        m_base->table().post();
    }
    QVERIFY(m_base->baseChanged());
    QCOMPARE(model.rowCount(), 5);

    m_display.files << file(QStringLiteral("base.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    QVERIFY(m_display.allScripted());

    const QString saved = file(QStringLiteral("base.faq"));
    const QStringList lines = SplitFileLines(ReadBytes(saved));
    QCOMPARE(lines.first(), QStringLiteral("[0]"));
    QCOMPARE(lines.last(), QStringLiteral("[End]"));
    const GameQuestionFile questions = ReadGameQuestions(saved);
    QCOMPARE(questions.recordCount(1), 2);
    QCOMPARE(GameFields(questions, 1, 0), QStringList({"Кто?", "Я", "Ты", "Он", "", ""}));
    QCOMPARE(GameFields(questions, 1, 1).at(0), QStringLiteral("Второй первого"));
    // The game shows a question as typed; the editor gives it a capital on reading.
    QCOMPARE(questions.recordCount(3), 1);
    QCOMPARE(GameFields(questions, 3, 0),
             QStringList({"где?", "Тут", "Там", "Здесь", "Нигде", "C:\\Пояснения\\где.htm"}));
    QCOMPARE(questions.recordCount(15), 1);
    QCOMPARE(GameFields(questions, 15, 0).at(5), QStringLiteral("http://example.org/x.htm"));
    QCOMPARE(questions.recordCount(0), 1);

    m_display.files << file(QStringLiteral("base.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    const QVector<QuestionRow> expected = {
        Row(0, "Без уровня", "А", "Б", "В", "Г"),
        Row(1, "Кто?", "Я", "Ты", "Он"),
        Row(1, "Второй первого", "1", "2", "3", "4"),
        Row(3, "Где?", "Тут", "Там", "Здесь", "Нигде", "C:\\Пояснения\\где.htm"),
        Row(15, "Последний", "Да", "Нет", "", "", "http://example.org/x.htm"),
    };
    QCOMPARE(m_base->table().rows(), expected);
    QVERIFY(!m_base->baseChanged());
}

// A question file holding every byte a record can carry: all but NUL, CR, LF, "|" and the three
// bytes that scramble to them. Each record lays them out from another starting point, so every
// character stands in the question, in the answers and in the explanation. Each field begins with
// a capital (the editor's reader upper-cases first letters) and ends with a letter (trailing
// blanks are not kept), and no field is longer than its column in the table.
void TestEditorQuestionBase::everyCharacterOfAFileSurvivesOpenAndSave()
{
    QByteArray carried;
    for (int b = 1; b < 256; ++b) {
        const char c = char(b);
        const char scrambled = char(b ^ ScrambleKey);
        if (c != '|' && c != '\r' && c != '\n' && scrambled != '\0' && scrambled != '\r'
            && scrambled != '\n')
            carried += c;
    }
    QCOMPARE(carried.size(), 255 - 6);

    const int widths[] = {120, 30, 30, 30, 30, 200};
    const QByteArray lead = ToCp1251(QStringLiteral("Ж"));
    const QByteArray tail = ToCp1251(QStringLiteral("ж"));
    const int levels[] = {0, 1, 1, 7, 15};
    QByteArray fixture;
    QVector<QStringList> records;
    int from = 0;
    for (int i = 0; i < 5; ++i) {
        if (i == 0 || levels[i] != levels[i - 1])
            fixture += "[" + QByteArray::number(levels[i]) + "]\r\n";
        QByteArrayList fields;
        for (int width : widths) {
            QByteArray field = lead;
            for (int k = 0; k < width - 2; ++k)
                field += carried.at(from++ % carried.size());
            fields << field + tail;
        }
        from += 37;
        QStringList texts;
        for (const QByteArray &field : fields)
            texts << FromCp1251(field);
        records << texts;
        fixture += ScrambleBytes(fields.join('|')) + "\r\n";
    }
    fixture += "[End]\r\n";
    const QString source = file(QStringLiteral("all.faq"));
    WriteBytes(source, fixture);

    m_display.files << source << file(QStringLiteral("saved.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    QCOMPARE(m_base->table().rowCount(), 5);
    QCOMPARE(m_base->saveAs(), Outcome::Done);
    QVERIFY(m_display.allScripted());
    QCOMPARE(ReadBytes(file(QStringLiteral("saved.faq"))), fixture);

    // The game shows every character as the file holds it.
    const GameQuestionFile questions = ReadGameQuestions(file(QStringLiteral("saved.faq")));
    QCOMPARE(questions.recordCount(1), 2);
    QCOMPARE(GameFields(questions, 1, 0), records.at(1));
    QCOMPARE(GameFields(questions, 1, 1), records.at(2));
    QCOMPARE(GameFields(questions, 7, 0), records.at(3));
    QCOMPARE(GameFields(questions, 15, 0), records.at(4));
}

// Texts a word processor types (Russian quotation marks, dashes, Ukrainian letters) through an
// import and an attached explanation path reach the question file unchanged.
void TestEditorQuestionBase::importedAndAttachedTextsKeepEveryCharacter()
{
    const QString question = QStringLiteral("«Ёлка» — „ёж“… • € © § ± ™ № Ї ї Ў ў");
    const QString path = QStringLiteral("C:\\Пояснения\\«Тема» — Ґрунт і Ії.htm");
    newBaseWith(*m_base, m_display,
                {QStringLiteral("3|%1|‘Да’|–1|І|ґ|").arg(question)});
    m_display.files << path;
    QCOMPARE(m_base->attachExplanation(), Outcome::Done);
    m_base->table().post();
    m_display.files << file(QStringLiteral("typed.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    QVERIFY(m_display.allScripted());

    const GameQuestionFile questions = ReadGameQuestions(file(QStringLiteral("typed.faq")));
    QCOMPARE(questions.recordCount(3), 1);
    QCOMPARE(GameFields(questions, 3, 0),
             QStringList({question, QStringLiteral("‘Да’"), QStringLiteral("–1"),
                          QStringLiteral("І"), QStringLiteral("Ґ"), path}));
}

void TestEditorQuestionBase::openReadsFileSideCases_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVector<QuestionRow>>("rows");
    const QString full = ScrambleLine(QStringLiteral("в|о|п|р|о|с"));
    QTest::newRow("record before the first section is level 0")
        << QStringList({full, "[4]", full, "[End]"})
        << QVector<QuestionRow>({Row(0, "В", "О", "П", "Р", "О", "с"),
                                 Row(4, "В", "О", "П", "Р", "О", "с")});
    QTest::newRow("lines after [End] keep the last level")
        << QStringList({"[7]", "[End]", full})
        << QVector<QuestionRow>({Row(7, "В", "О", "П", "Р", "О", "с")});
    QTest::newRow("five characters or fewer are skipped")
        << QStringList({"[2]", ScrambleLine("|||||"), ScrambleLine("a|b|c"), ScrambleLine("ab|c|d"),
                        "", "[End]"})
        << QVector<QuestionRow>({Row(2, "Ab", "C", "D", "D", "D", "d")});
    QTest::newRow("missing separators repeat the first letter")
        << QStringList({"[1]", ScrambleLine("Кто?|я|ты|он")})
        << QVector<QuestionRow>({Row(1, "Кто?", "Я", "Ты", "О", "О", "он")});
    QTest::newRow("section line with blanks around it")
        << QStringList({" [ 4] ", full})
        << QVector<QuestionRow>({Row(4, "В", "О", "П", "Р", "О", "с")});
}

void TestEditorQuestionBase::openReadsFileSideCases()
{
    QFETCH(QStringList, lines);
    QFETCH(QVector<QuestionRow>, rows);
    WriteBytes(file(QStringLiteral("x.faq")), Lines(lines));
    m_display.files << file(QStringLiteral("x.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    QCOMPARE(m_base->table().rows(), rows);
}

void TestEditorQuestionBase::openFailuresLeaveTheTable_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no file at all
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("missing file") << QByteArray() << QStringLiteral("Cannot open file") << 0;
    QTest::newRow("letter as level")
        << Lines({"[1]", ScrambleLine("a|b|c|d|e|"), "[x]", ScrambleLine("f|g|h|i|j|")})
        << QStringLiteral("'x' is not a valid integer value") << 1;
    QTest::newRow("empty brackets")
        << Lines({"[]", ScrambleLine("a|b|c|d|e|")}) << QStringLiteral("'' is not a valid integer value")
        << 0;
}

void TestEditorQuestionBase::openFailuresLeaveTheTable()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(int, rowsLeft);
    newBaseWith(*m_base, m_display, {"1|changed|a|b|c|d|"});
    if (!bytes.isEmpty())
        WriteBytes(file(QStringLiteral("bad.faq")), bytes);
    m_display.yesNo = {false}; // do not save the changed base
    m_display.files << file(QStringLiteral("bad.faq"));
    const QString got = QnErrorText([&] { m_base->open(); });
    QVERIFY2(got.startsWith(error), qPrintable(got));
    QVERIFY(!m_display.waitShown);
    QVERIFY(m_base->table().isActive());
    QCOMPARE(m_base->table().rowCount(), rowsLeft);
    QVERIFY(m_base->baseChanged()); // as it was before the open
}

// The rows left by an open that failed are not the file the base had before: Save asks for a
// name rather than writing them over that file.
void TestEditorQuestionBase::failedOpenIsNotSavedOverTheBaseBefore()
{
    const QByteArray good = Lines({"[1]", ScrambleLine("Первый?|a|b|c|d|"), "[End]"});
    WriteBytes(file(QStringLiteral("good.faq")), good);
    WriteBytes(file(QStringLiteral("bad.faq")),
               Lines({"[2]", ScrambleLine("Второй?|a|b|c|d|"), "[x]"}));
    m_display.files << file(QStringLiteral("good.faq")) << file(QStringLiteral("bad.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    QVERIFY(!QnErrorText([&] { m_base->open(); }).isEmpty());
    QCOMPARE(m_base->table().rowCount(), 1);
    QCOMPARE(m_base->save(), Outcome::Cancelled); // the dialog came, and nothing was answered
    QCOMPARE(m_display.dialogs.last().title, QStringLiteral("Kvizor"));
    QCOMPARE(ReadBytes(file(QStringLiteral("good.faq"))), good);
}

// The base is left only for a file chosen: a cancelled dialog leaves it open on its record,
// still changed, and it saves as before.
void TestEditorQuestionBase::cancelledOpenDialogKeepsTheBase()
{
    newBaseWith(*m_base, m_display, {"1|q|a|b|c|d|", "2|p|a|b|c|d|"});
    m_base->table().moveTo(1);
    m_display.yesNo = {false};
    QCOMPARE(m_base->open(), Outcome::Cancelled); // no file answered: the dialog is cancelled
    QVERIFY(m_base->table().isActive());
    QCOMPARE(m_base->table().rowCount(), 2);
    QCOMPARE(m_base->table().currentRow(), 1);
    QVERIFY(m_base->baseChanged());
    m_display.files << file(QStringLiteral("after.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    QVector<QuestionRow> read;
    ReadQuestionFile(file(QStringLiteral("after.faq")), read);
    QCOMPARE(read.size(), 2);
}

// A base never saved asks for its name; once it has one, save writes there without asking and
// the teacher goes on working on the same record; save as always asks. The working table lives
// on until the window closes.
void TestEditorQuestionBase::saveKeepsTheTableAndAsksForANameOnce()
{
    newBaseWith(*m_base, m_display, {"2|q|a|b|c|d|", "1|p|a|b|c|d|"});
    const QString table = m_base->workTablePath();
    QVERIFY(m_base->table().moveTo(1));
    m_display.calls.clear();
    m_display.files << file(QStringLiteral("s.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    QCOMPARE(m_display.calls,
             QStringList({"save Kvizor", "wait Ждите, идет выгрузка базы вопросов", "closeWait"}));
    const FileDialogSetup dialog = m_display.dialogs.last();
    QCOMPARE(dialog.filter, QStringLiteral("Вопросы (*.faq)"));
    QCOMPARE(dialog.defaultSuffix, QStringLiteral("faq"));
    QCOMPARE(dialog.folder, m_program);
    QCOMPARE(dialog.fileName, QStringLiteral("noname.faq"));
    QVERIFY(!m_base->baseChanged());
    QVERIFY(m_base->table().isActive());
    QCOMPARE(m_base->table().currentRow(), 1);
    QVERIFY(QFile::exists(table));
    QVERIFY(QFile::exists(table + ".lock"));
    QCOMPARE(m_base->questionFileName(), file(QStringLiteral("s.faq")));

    // The second save asks for no name and writes the change to the same file, once the record
    // being typed into is settled.
    m_base->table().setText(WorkTable::QQ, QStringLiteral("Изменён"));
    m_display.calls.clear();
    m_display.yesNoCancel << YesNoCancel::Yes;
    QCOMPARE(m_base->save(), Outcome::Done);
    QCOMPARE(m_display.calls,
             QStringList({"ync Сохранить сделанные изменения?",
                          "wait Ждите, идет выгрузка базы вопросов", "closeWait"}));
    QVector<QuestionRow> read;
    ReadQuestionFile(file(QStringLiteral("s.faq")), read);
    QCOMPARE(read.at(1).QQ, QStringLiteral("Изменён"));
    QVERIFY(!m_base->baseChanged());

    // Save as asks, preset to the file of the base, and the base goes on under the new name.
    m_display.files << file(QStringLiteral("copy.faq"));
    QCOMPARE(m_base->saveAs(), Outcome::Done);
    QCOMPARE(m_display.dialogs.last().fileName, file(QStringLiteral("s.faq")));
    QCOMPARE(m_base->savedFile(), file(QStringLiteral("copy.faq")));
    QCOMPARE(ReadBytes(file(QStringLiteral("copy.faq"))), ReadBytes(file(QStringLiteral("s.faq"))));

    // The window's close removes the table.
    QVERIFY(m_base->close());
    QVERIFY(!QFile::exists(table));
}

void TestEditorQuestionBase::saveOfEmptyBaseWritesEndOnly()
{
    QCOMPARE(m_base->newBase(), Outcome::Done);
    QCOMPARE(m_display.calls, QStringList({"baseCommands on"}));
    m_display.files << file(QStringLiteral("empty.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    QCOMPARE(ReadBytes(file(QStringLiteral("empty.faq"))), QByteArray("[End]\r\n"));
}

// Levels outside 0..15 come in only through the import; they are written in sections of their
// own, which the game passes over, and read back unchanged.
void TestEditorQuestionBase::levelsOutsideTheGameKeepTheirSections()
{
    newBaseWith(*m_base, m_display, {"16|Шестнадцатый|a|b|c|d|", "0|Нулевой|a|b|c|d|",
                                     "-3|Минус третий|a|b|c|d|", "99|Последний|a|b|c|d|"});
    m_display.files << file(QStringLiteral("l.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    const QStringList lines = SplitFileLines(ReadBytes(file(QStringLiteral("l.faq"))));
    QStringList sections;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char('[')))
            sections << line;
    }
    QCOMPARE(sections, QStringList({"[-3]", "[0]", "[16]", "[99]", "[End]"}));
    const GameQuestionFile game = ReadGameQuestions(file(QStringLiteral("l.faq")));
    QCOMPARE(GameFields(game, 0, 0).value(0), QStringLiteral("Нулевой"));
    for (int level = 0; level <= 15; ++level)
        QCOMPARE(game.recordCount(level), level == 0 ? 1 : 0);

    m_display.files << file(QStringLiteral("l.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    QVector<int> levels;
    for (const QuestionRow &row : m_base->table().rows())
        levels << row.level;
    QCOMPARE(levels, QVector<int>({-3, 0, 16, 99}));
}

void TestEditorQuestionBase::saveSettlesRecordBeingEdited_data()
{
    QTest::addColumn<YesNoCancel>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("savedQuestion");
    QTest::newRow("Yes saves the change") << YesNoCancel::Yes << true << QStringLiteral("Новый");
    QTest::newRow("No saves the record as it was") << YesNoCancel::No << true
                                                   << QStringLiteral("Старый");
    QTest::newRow("Cancel writes nothing") << YesNoCancel::Cancel << false << QString();
}

void TestEditorQuestionBase::saveSettlesRecordBeingEdited()
{
    QFETCH(YesNoCancel, answer);
    QFETCH(bool, written);
    QFETCH(QString, savedQuestion);
    newBaseWith(*m_base, m_display, {"1|Старый|a|b|c|d|"});
    m_base->table().setText(WorkTable::QQ, QStringLiteral("Новый"));
    m_display.files << file(QStringLiteral("e.faq"));
    m_display.yesNoCancel = {answer};
    QCOMPARE(m_base->save(), written ? Outcome::Done : Outcome::Cancelled);
    QCOMPARE(QFile::exists(file(QStringLiteral("e.faq"))), written);
    if (written) {
        QVector<QuestionRow> rows;
        ReadQuestionFile(file(QStringLiteral("e.faq")), rows);
        QCOMPARE(rows.value(0).QQ, savedQuestion);
    } else {
        QCOMPARE(m_base->table().state(), WorkTable::State::Editing);
        QCOMPARE(m_base->table().current().QQ, QStringLiteral("Новый"));
        QVERIFY(QFile::exists(m_base->workTablePath()));
    }
}

void TestEditorQuestionBase::failedSaveKeepsTheBase_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only folder") << QStringLiteral("read-only");
    QTest::newRow("full disk") << QStringLiteral("full");
    QTest::newRow("record the writer refuses") << QStringLiteral("refused");
}

// A save that fails says why and leaves everything as it was: the old file and its folder, the
// table open with its records, its file and its lock, and the mark of a changed base. Root may
// write into a read-only folder, so as root the folder is a small disk mounted read-only.
void TestEditorQuestionBase::failedSaveKeepsTheBase()
{
    QFETCH(QString, fault);
    const bool root = geteuid() == 0;
    if (fault == QLatin1String("full"))
        KV_REQUIRE(root, "needs root to mount a small file system");
    const QString out = m_program + QStringLiteral("out/");
    QVERIFY(QDir().mkdir(out));
    const bool ownDisk = root && fault != QLatin1String("refused");
    if (ownDisk)
        QVERIFY(MountSmallDisk(out));
    const auto unmount = qScopeGuard([&] {
        if (ownDisk)
            UnmountSmallDisk(out);
        else
            SetMode(out, ReadWrite | Enter);
    });
    const QString target = out + QStringLiteral("base.faq");
    WriteBytes(target, "[End]\r\n");

    newBaseWith(*m_base, m_display, {"2|Второй|a|b|c|d|", "1|Первый|a|b|c|d|"});
    QString error = QStringLiteral("Unable to write to ") + DisplayPath(target);
    if (fault == QLatin1String("refused")) {
        // A record added with the navigator, posted, and its only text then erased.
        QVERIFY(m_base->table().append());
        m_base->table().setLevel(3);
        m_base->table().setText(WorkTable::QQ, QStringLiteral("x"));
        m_base->table().post();
        m_base->table().setText(WorkTable::QQ, QString());
        m_base->table().post();
        error = QStringLiteral("Вопрос без текста (уровень 3) нельзя записать в файл вопросов:\r"
                               "у вопроса пусты все поля.");
    } else if (fault == QLatin1String("full")) {
        FillDisk(out);
    } else if (ownDisk) {
        QCOMPARE(QProcess::execute(QStringLiteral("mount"), {"-o", "remount,ro", out}), 0);
    } else {
        SetMode(out, ReadOnly | Enter);
    }
    const QMap<QString, QByteArray> folderBefore = FolderContents(out);
    const QString table = m_base->workTablePath();
    const QByteArray tableBytes = ReadBytes(table);
    const QVector<QuestionRow> rows = m_base->table().rows();
    QVERIFY(m_base->table().last()); // the save starts away from the first row
    const int row = m_base->table().currentRow();
    QVERIFY(m_base->baseChanged());

    m_display.files << target;
    QCOMPARE(QnErrorText([&] { m_base->save(); }), error);
    QCOMPARE(FolderContents(out), folderBefore);
    QVERIFY(!m_display.waitShown);
    QVERIFY(m_base->table().isActive());
    QCOMPARE(m_base->table().rows(), rows);
    QCOMPARE(m_base->table().currentRow(), row);
    QCOMPARE(m_base->workTablePath(), table);
    QCOMPARE(ReadBytes(table), tableBytes);
    QLockFile otherEditor(table + QStringLiteral(".lock"));
    otherEditor.setStaleLockTime(0);
    QVERIFY(!otherEditor.tryLock(0)); // still held by this editor
    QVERIFY(m_base->baseChanged());

    // Nothing is lost: once the fault is out of the way the same base saves in full.
    if (fault == QLatin1String("refused"))
        m_base->table().deleteCurrent(); // the refused record, where the teacher still stands
    const QVector<QuestionRow> kept = m_base->table().rows();
    QCOMPARE(kept.size(), 2);
    m_display.files << file(QStringLiteral("elsewhere.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    QVector<QuestionRow> saved;
    ReadQuestionFile(file(QStringLiteral("elsewhere.faq")), saved);
    QCOMPARE(saved, kept);
    QVERIFY(m_base->table().isActive());
    QVERIFY(!m_base->baseChanged());
}

// The demo base opened from the installed program's folder is offered for saving in the data
// folder; a target in the installed folder, also through a link or in a folder not made yet, is
// refused for Save and Export before anything is written, the base staying as it was.
void TestEditorQuestionBase::installedProgramFolderIsNeverWritten()
{
    const QString installed = m_dir->filePath(QStringLiteral("installed")) + QLatin1Char('/');
    const QString link = m_dir->filePath(QStringLiteral("link"));
    QVERIFY(QDir().mkdir(installed));
    QVERIFY(QFile::link(installed, link));
    WriteQuestionFile(installed + QStringLiteral("demo.faq"),
                      {Row(1, QStringLiteral("Первый"), "A", "B", "C", "D")});
    const QMap<QString, QByteArray> before = FolderContents(installed);
    QuestionBase base(m_display, m_program, m_temp, installed);
    QCOMPARE(base.openFile(installed + QStringLiteral("demo.faq")), Outcome::Done);
    QCOMPARE(base.saveDialog().folder, m_program);
    QCOMPARE(base.saveDialog().fileName, QStringLiteral("demo.faq"));

    const QString refused = QStringLiteral("Файл %1 лежит в папке установленной программы %2, а туда "
                                           "программа не пишет.\rСохраните его в папке данных класса %3.");
    for (const QString &target : {installed + QStringLiteral("demo.faq"),
                                  link + QStringLiteral("/new.faq"),
                                  installed + QStringLiteral("new/base.faq")}) {
        m_display.files << target;
        QCOMPARE(QnErrorText([&] { base.save(); }),
                 refused.arg(DisplayPath(target), DisplayPath(installed), DisplayPath(m_program)));
    }
    m_display.files << installed + QStringLiteral("demo.xlsx");
    QCOMPARE(QnErrorText([&] { base.exportBase(); }),
             refused.arg(DisplayPath(installed + QStringLiteral("demo.xlsx")), DisplayPath(installed),
                         DisplayPath(m_program)));
    QCOMPARE(FolderContents(installed), before);
    QVERIFY(base.table().isActive());

    m_display.files << m_program + QStringLiteral("demo.faq");
    QCOMPARE(base.save(), Outcome::Done);
    QCOMPARE(ReadBytes(m_program + QStringLiteral("demo.faq")),
             before.value(QStringLiteral("demo.faq")));
}

void TestEditorQuestionBase::everyChangeMarksBase_data()
{
    QTest::addColumn<BaseChange>("change");
    using Change = BaseChange;
    QTest::newRow("cell edited") << Change([](QuestionBase &b, RecordingEditorDisplay &) {
        WorkTableModel model(b.table());
        QVERIFY(model.setData(model.index(0, WorkTable::A2), QStringLiteral("другой")));
    });
    QTest::newRow("level clicked") << Change(
        [](QuestionBase &b, RecordingEditorDisplay &) { b.table().setLevel(9); });
    QTest::newRow("record added") << Change([](QuestionBase &b, RecordingEditorDisplay &) {
        QVERIFY(b.table().append());
        b.table().setText(WorkTable::QQ, QStringLiteral("новый"));
        b.table().post();
    });
    QTest::newRow("record deleted") << Change(
        [](QuestionBase &b, RecordingEditorDisplay &) { b.table().deleteCurrent(); });
    QTest::newRow("explanation attached") << Change([](QuestionBase &b, RecordingEditorDisplay &d) {
        d.files << QStringLiteral("/doc/x.htm");
        QCOMPARE(b.attachExplanation(), Outcome::Done);
    });
}

void TestEditorQuestionBase::everyChangeMarksBase()
{
    QFETCH(BaseChange, change);
    WriteBytes(file(QStringLiteral("b.faq")), Lines({"[1]", ScrambleLine("q|a|b|c|d|")}));
    m_display.files << file(QStringLiteral("b.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    QVERIFY(!m_base->baseChanged());
    change(*m_base, m_display);
    QVERIFY(m_base->baseChanged());
    // The new base is not started without asking about the changed one.
    m_display.calls.clear();
    m_display.yesNo = {false};
    m_display.yesNo << false; // a record still in editing is dropped when the table closes
    QCOMPARE(m_base->newBase(), Outcome::Done);
    QCOMPARE(m_display.calls.value(0), AskSave);
}

void TestEditorQuestionBase::cancelledSaveDialogCancelsCommand_data()
{
    QTest::addColumn<int>("command"); // 0 open, 1 new, 2 close
    QTest::newRow("open") << 0;
    QTest::newRow("new") << 1;
    QTest::newRow("close") << 2;
}

void TestEditorQuestionBase::cancelledSaveDialogCancelsCommand()
{
    QFETCH(int, command);
    newBaseWith(*m_base, m_display, {"1|q|a|b|c|d|", "2|r|a|b|c|d|"});
    const QString table = m_base->workTablePath();
    m_display.calls.clear();
    m_display.yesNo = {true};           // save the changed base...
    m_display.files = {std::nullopt};   // ...but cancel the save dialog
    switch (command) {
    case 0: QCOMPARE(m_base->open(), Outcome::Cancelled); break;
    case 1: QCOMPARE(m_base->newBase(), Outcome::Cancelled); break;
    default: QCOMPARE(m_base->close(), false); break;
    }
    QCOMPARE(m_display.calls, QStringList({AskSave, "save Kvizor"}));
    QVERIFY(m_base->table().isActive());
    QCOMPARE(m_base->table().rowCount(), 2);
    QCOMPARE(m_base->workTablePath(), table);
    QVERIFY(QFile::exists(table));
    QVERIFY(m_base->baseChanged());
}

void TestEditorQuestionBase::closeWithChangedBaseAsksAndCleansUp()
{
    // A left-over of an earlier run that ended without clean-up, and this run's replaced table.
    WriteBytes(m_temp + "Qz00001.dbf", "left over");
    newBaseWith(*m_base, m_display, {"1|q|a|b|c|d|"});
    const QString replaced = m_base->workTablePath();
    m_display.yesNo = {false};
    QCOMPARE(m_base->newBase(), Outcome::Done);
    newBaseWith(*m_base, m_display, {"1|q|a|b|c|d|"});
    QVERIFY(tables().size() >= 2);

    m_display.calls.clear();
    m_display.yesNo = {true};
    m_display.files << file(QStringLiteral("closing.faq"));
    QVERIFY(m_base->close());
    QCOMPARE(m_display.calls.value(0), AskSave);
    QVERIFY(QFile::exists(file(QStringLiteral("closing.faq"))));
    QCOMPARE(tables(), QStringList());
    QVERIFY(!QFile::exists(replaced));
    QVERIFY(QFile::exists(m_home.filePath(QStringLiteral(".local/share/Trash/files/Qz00001.dbf"))));
    QCOMPARE(QDir(m_temp).entryList({"*.lock"}, QDir::Files), QStringList());
}

// A folder of working tables that others may enter is refused before anything is made in it, the
// base being edited stays open, and the close does not trash what the folder holds.
void TestEditorQuestionBase::tableFolderOthersMayEnterIsNotUsed()
{
    newBaseWith(*m_base, m_display, {"1|q|a|b|c|d|"});
    const QString table = m_base->workTablePath();
    WriteBytes(m_temp + QStringLiteral("Qz00001.dbf"), "planted");
    SetMode(m_temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                        | QFile::ExeOther);
    const QStringList before = tables();
    m_display.yesNo = {false};
    const QString error = QnErrorText([&] { m_base->newBase(); });
    QVERIFY2(error.contains(QStringLiteral("открыта другим пользователям (права 705)")),
             qPrintable(error));
    QCOMPARE(tables(), before);
    QVERIFY(m_base->table().isActive());
    QCOMPARE(m_base->workTablePath(), table);
    QCOMPARE(m_base->table().rowCount(), 1);

    m_display.yesNo = {false};
    QVERIFY(m_base->close());
    QCOMPARE(ReadBytes(m_temp + QStringLiteral("Qz00001.dbf")), QByteArray("planted"));
}

void TestEditorQuestionBase::twoEditorsKeepTheirOwnTables()
{
    RecordingEditorDisplay otherDisplay;
    auto other = makeBase(otherDisplay);
    // Both start in the same second; the second one must not take the first one's name.
    while (QTime::currentTime().msec() > 500)
        QThread::msleep(10);
    const QTime now = QTime::currentTime();
    newBaseWith(*m_base, m_display, {"1|мой|a|b|c|d|"});
    newBaseWith(*other, otherDisplay, {"2|чужой|a|b|c|d|"});
    QVERIFY(m_base->workTablePath() != other->workTablePath());
    if (TempFileName("Qz", "dbf") == TempFileName("Qz", "dbf", now)) { // still the same second
        QCOMPARE(m_base->workTablePath(), m_temp + TempFileName("Qz", "dbf", now));
        QCOMPARE(other->workTablePath(), m_temp + TempFileName("Qz", "dbf", now.addSecs(1)));
    }
    QVERIFY(otherDisplay.allScripted()); // no "Таблица уже существует!"

    QVERIFY(m_base->close());
    QVERIFY(!QFile::exists(m_base->workTablePath()));
    QVERIFY(QFile::exists(other->workTablePath()));

    otherDisplay.files << file(QStringLiteral("other.faq"));
    QCOMPARE(other->save(), Outcome::Done);
    QVector<QuestionRow> rows;
    ReadQuestionFile(file(QStringLiteral("other.faq")), rows);
    QCOMPARE(rows, QVector<QuestionRow>({Row(2, "Чужой", "A", "B", "C", "D")}));
}

void TestEditorQuestionBase::tableHeldByAnotherProcessIsLeftAlone()
{
    // Another editor's process holds the tables of this second and the next two, and an older one.
    // "This second" is taken once that process is ready, and taken again when the editor would not
    // start within the held seconds, so that its new table really meets the held ones.
    QProcess holder;
    holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/editor_lockholder"));
    const auto says = [&holder](const char *line) {
        return holder.waitForReadyRead(60000) && holder.readLine().trimmed() == line;
    };
    QVERIFY(says("locked")); // ready, holding nothing yet
    QStringList held;
    const auto hold = [&](const QString &path) {
        if (held.contains(path))
            return;
        held << path;
        WriteBytes(path, "another editor's table");
        holder.write((path + QStringLiteral(".lock\n")).toUtf8());
    };
    const auto table = [&](const QTime &time) {
        return m_temp + TempFileName(QStringLiteral("Qz"), QStringLiteral("dbf"), time);
    };
    hold(m_temp + QStringLiteral("Qz00002.dbf"));
    for (int attempt = 0; attempt < 5 && !held.contains(table(QTime::currentTime())); ++attempt) {
        const QTime now = QTime::currentTime();
        for (int step = 0; step < 3; ++step)
            hold(table(now.addSecs(step)));
        holder.write("\n");
        QVERIFY(says("locked"));
    }
    QVERIFY(held.contains(table(QTime::currentTime())));

    QCOMPARE(m_base->newBase(), Outcome::Done);
    QVERIFY(!held.contains(m_base->workTablePath()));
    QVERIFY(m_display.allScripted());
    QVERIFY(m_base->close());
    for (const QString &path : held)
        QCOMPARE(ReadBytes(path), QByteArray("another editor's table"));
    QVERIFY(!QFile::exists(m_base->workTablePath()));

    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    // Once that editor is gone its tables are left-overs like any other.
    RecordingEditorDisplay laterDisplay;
    QVERIFY(makeBase(laterDisplay)->close());
    QCOMPARE(tables(), QStringList());
}

void TestEditorQuestionBase::leftOverTableIsOfferedForRecovery_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("held");   // by another running editor
    QTest::addColumn<bool>("shared"); // the tables' folder is open to others
    QTest::addColumn<QVector<bool>>("answers");
    QTest::addColumn<bool>("recovered");
    QTest::newRow("recover") << 2 << false << false << QVector<bool>{true} << true;
    QTest::newRow("no leaves it to the clean-up") << 2 << false << false << QVector<bool>{false} << false;
    QTest::newRow("empty table is not offered") << 0 << false << false << QVector<bool>{} << false;
    QTest::newRow("running editor's table is not offered") << 2 << true << false << QVector<bool>{} << false;
    QTest::newRow("table in a folder open to others is not offered")
        << 2 << false << true << QVector<bool>{} << false;
}

void TestEditorQuestionBase::leftOverTableIsOfferedForRecovery()
{
    QFETCH(int, questions);
    QFETCH(bool, held);
    QFETCH(bool, shared);
    QFETCH(QVector<bool>, answers);
    QFETCH(bool, recovered);
    const QString leftOver = m_temp + QStringLiteral("Qz00003.dbf");
    const QVector<QuestionRow> rows = {Row(2, "Второй «б»", "Да"), Row(1, "Первый — а", "Нет")};
    {
        RecordingEditorDisplay display;
        WorkTable table(display);
        table.create(leftOver);
        QVERIFY(table.appendRows(rows.mid(0, questions)));
    }
    QProcess holder;
    if (held) {
        holder.start(QCoreApplication::applicationDirPath() + QStringLiteral("/editor_lockholder"),
                     {leftOver + QStringLiteral(".lock")});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    }

    if (shared)
        SetMode(m_temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                            | QFile::ExeOther);
    m_display.recover = answers;
    QCOMPARE(m_base->recoverLeftOver(), recovered);
    QVERIFY(m_display.allScripted());
    const QString offer = QStringLiteral("recover ")
        + RecoverText(questions, QFileInfo(leftOver).lastModified());
    QCOMPARE(m_display.only({"recover"}), answers.isEmpty() ? QStringList() : QStringList({offer}));
    QCOMPARE(m_base->table().isActive(), recovered);
    QCOMPARE(m_base->baseChanged(), recovered);
    if (recovered) {
        QCOMPARE(m_display.only({"baseCommands"}), QStringList({"baseCommands on"}));
        QCOMPARE(m_base->workTablePath(), leftOver);
        QCOMPARE(m_base->questionFileName(), QStringLiteral("noname.faq"));
        QCOMPARE(m_base->table().rows(), QVector<QuestionRow>({rows.at(1), rows.at(0)}));
        // Another editor starting now finds it held.
        RecordingEditorDisplay otherDisplay;
        QVERIFY(!makeBase(otherDisplay)->recoverLeftOver());
        QVERIFY(otherDisplay.calls.isEmpty());
    }

    m_display.yesNo = {false};
    QVERIFY(m_base->close());
    QCOMPARE(QFile::exists(leftOver), held || shared); // a shared folder is not cleaned either
    if (held) {
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
    }
}

// An editor killed while it posts questions leaves a table whose header counts every question
// it had posted, each of them whole; the next editor recovers all of them.
void TestEditorQuestionBase::killedEditorLeavesAWholeTableToRecover()
{
    QProcess writer;
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/editor_tablewriter"),
                 {m_temp});
    int reported = 0;
    while (reported < 15 && writer.waitForReadyRead(30000)) {
        while (writer.canReadLine()) {
            const QByteArray line = writer.readLine().trimmed();
            if (line.startsWith("posted "))
                reported = line.mid(7).toInt();
        }
    }
    QVERIFY2(reported >= 15, qPrintable(writer.readAllStandardError()));
    writer.kill(); // SIGKILL: nothing of the writer runs any more
    QVERIFY(writer.waitForFinished(10000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    QCOMPARE(tables().size(), 1);
    const QString path = m_temp + tables().first();
    const QByteArray bytes = ReadBytes(path);
    QVERIFY(bytes.size() >= 12);
    const auto le = [&](int at, int size) {
        quint32 value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | uchar(bytes.at(at + i));
        return int(value);
    };
    const int count = le(4, 4);
    // Every post the writer reported is counted; the one under way when it died may be too.
    QVERIFY2(count >= reported && count <= reported + 1, qPrintable(QString::number(count)));
    QVERIFY(bytes.size() >= le(8, 2) + count * le(10, 2));

    m_display.recover = {true};
    QVERIFY(m_base->recoverLeftOver());
    QCOMPARE(m_base->table().rowCount(), count);
    QStringList questions;
    for (const QuestionRow &row : m_base->table().rows())
        questions << row.QQ;
    for (int n = 1; n <= count; ++n)
        QVERIFY2(questions.contains(WrittenQuestion(n)), qPrintable(WrittenQuestion(n)));
    QVERIFY(m_base->baseChanged());
}

void TestEditorQuestionBase::parseImportLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QuestionRow>("row");
    QTest::addColumn<QString>("error");
    QTest::newRow("example") << QStringLiteral("1|Столица России?|Москва|Киев|Минск|Рига|")
                             << Row(1, "Столица России?", "Москва", "Киев", "Минск", "Рига")
                             << QString();
    QTest::newRow("lower case, explanation as is")
        << QStringLiteral("16|что?|а|б|в|г|пояснение.htm")
        << Row(16, "Что?", "А", "Б", "В", "Г", "пояснение.htm") << QString();
    QTest::newRow("blank and sign before the level") << QStringLiteral("  -3|q|a|b|c|d|")
                                                     << Row(-3, "Q", "A", "B", "C", "D") << QString();
    QTest::newRow("extra separators stay in A5") << QStringLiteral("0|q|a|b|c|d|e|f")
                                                 << Row(0, "Q", "A", "B", "C", "D", "e|f") << QString();
    QTest::newRow("missing last separator") << QStringLiteral("2|q|a|b|c|dd")
                                            << Row(2, "Q", "A", "B", "C", "D", "dd") << QString();
    QTest::newRow("blank after the level") << QStringLiteral("5 |q|a|b|c|d|") << QuestionRow()
                                           << QStringLiteral("'5 ' is not a valid integer value");
    QTest::newRow("letters") << QStringLiteral("x|q|a|b|c|d|") << QuestionRow()
                             << QStringLiteral("'x' is not a valid integer value");
    QTest::newRow("empty line") << QString() << QuestionRow()
                                << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("no separator") << QStringLiteral("7") << QuestionRow()
                                  << QStringLiteral("'' is not a valid integer value");
    QTest::newRow("level of three characters") << QStringLiteral("100|q|a|b|c|d|")
                                                << QuestionRow() << QStringLiteral("Уровень 100");
}

void TestEditorQuestionBase::parseImportLine()
{
    QFETCH(QString, line);
    QFETCH(QuestionRow, row);
    QFETCH(QString, error);
    QuestionRow got;
    const QString thrown = QnErrorText([&] { got = ParseImportLine(line); });
    if (error.isNull()) {
        QCOMPARE(thrown, QString());
        QCOMPARE(got, row);
    } else {
        QVERIFY2(thrown.startsWith(error), qPrintable(thrown));
    }
}

void TestEditorQuestionBase::importAppendsLinesInAnyEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("3|Столица России?|Москва|Киев|Минск|Рига|\n"
                                        "1|Ёлка?|да|нет|не знаю|может быть|c:\\ёлка.htm");
    QTest::newRow("CP1251") << ToCp1251(text);
    QTest::newRow("UTF-8") << text.toUtf8();
    QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void TestEditorQuestionBase::importAppendsLinesInAnyEncoding()
{
    QFETCH(QByteArray, bytes);
    WriteBytes(file(QStringLiteral("b.faq")), Lines({"[2]", ScrambleLine("q|a|b|c|d|")}));
    m_display.files << file(QStringLiteral("b.faq"));
    QCOMPARE(m_base->open(), Outcome::Done);
    WriteBytes(file(QStringLiteral("import.txt")), bytes);
    m_display.files << file(QStringLiteral("import.txt"));
    QCOMPARE(m_base->importFile(), Outcome::Done);
    const FileDialogSetup dialog = m_display.dialogs.last();
    QCOMPARE(dialog.title, QStringLiteral("Импорт вопросов!"));
    QCOMPARE(dialog.filter,
             QStringLiteral("Вопросы (*.txt *.csv *.xlsx *.ods *.gift *.xml);;Вопросы в тексте (*.txt);;"
                            "Таблицы (*.xlsx *.ods *.csv);;Moodle GIFT (*.gift *.txt);;"
                            "Moodle XML (*.xml);;Все файлы (*.*)"));
    QCOMPARE(dialog.folder, m_program);
    const QVector<QuestionRow> expected = {
        Row(1, "Ёлка?", "Да", "Нет", "Не знаю", "Может быть", "c:\\ёлка.htm"),
        Row(2, "Q", "A", "B", "C", "D"),
        Row(3, "Столица России?", "Москва", "Киев", "Минск", "Рига"),
    };
    QCOMPARE(m_base->table().rows(), expected);
    QVERIFY(m_base->baseChanged());
    QVERIFY(m_display.only({"info", "error"}).isEmpty());
}

void TestEditorQuestionBase::importStopsAtBadLineNamingIt()
{
    QCOMPARE(m_base->newBase(), Outcome::Done);
    // An empty line at the end: two line breaks in a row.
    WriteBytes(file(QStringLiteral("i.txt")),
               "1|a|b|c|d|e|\r\n2|f|" + QByteArray(40, 'g') + "|h|i|j|\r\n\r\n4|k|l|m|n|o|\r\n");
    m_display.files << file(QStringLiteral("i.txt"));
    QCOMPARE(QnErrorText([&] { m_base->importFile(); }),
             QStringLiteral("Строка 3: '' is not a valid integer value"));
    QCOMPARE(m_base->table().rowCount(), 2);
    QVERIFY(m_base->baseChanged());
    // The cut of the line before the bad one is still reported.
    QCOMPARE(m_display.only({"info"}).size(), 1);
    QVERIFY(m_display.only({"info"}).value(0).contains(QStringLiteral("Номера строк: 2.")));

    // A first line that is bad adds nothing, yet marks the base changed.
    QuestionBase fresh(m_display, m_program, m_temp);
    QCOMPARE(fresh.newBase(), Outcome::Done);
    WriteBytes(file(QStringLiteral("j.txt")), "1 |a|b|c|d|e|\r\n");
    m_display.files << file(QStringLiteral("j.txt"));
    QCOMPARE(QnErrorText([&] { fresh.importFile(); }),
             QStringLiteral("Строка 1: '1 ' is not a valid integer value"));
    QCOMPARE(fresh.table().rowCount(), 0);
    QVERIFY(fresh.baseChanged());
}

void TestEditorQuestionBase::importReportsCutTexts()
{
    QCOMPARE(m_base->newBase(), Outcome::Done);
    const QByteArray answer40(40, 'w');
    WriteBytes(file(QStringLiteral("c.txt")),
               "1|fits|a|b|c|d|\r\n1|long answer|" + answer40 + "|b|c|d|\r\n2|ok|a|b|c|d|\r\n"
               "3|long path|a|b|c|d|" + QByteArray(201, 'p') + "\r\n");
    m_display.files << file(QStringLiteral("c.txt"));
    QCOMPARE(m_base->importFile(), Outcome::Done);
    const QStringList info = m_display.only({"info"});
    QCOMPARE(info.size(), 1);
    QVERIFY2(info.at(0).contains(QStringLiteral("Строк с обрезанными текстами: 2.")), qPrintable(info.at(0)));
    QVERIFY2(info.at(0).contains(QStringLiteral("Номера строк: 2, 4.")), qPrintable(info.at(0)));
    // The rows stay imported, cut to their fields.
    const QVector<QuestionRow> rows = m_base->table().rows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.at(1).A1, QStringLiteral("W") + QString(29, QLatin1Char('w')));
    QCOMPARE(rows.at(3).A5.size(), 200);
}

// Cancel on "Сохранить сделанные изменения?" keeps the record being edited; no line of the file
// goes in, the teacher is told so, and the mark stays as it was.
void TestEditorQuestionBase::importCancelledAtEditedRecordAddsNothing()
{
    newBaseWith(*m_base, m_display, {"1|Старый|a|b|c|d|"});
    m_base->table().setText(WorkTable::QQ, QStringLiteral("Правка"));
    const bool marked = m_base->baseChanged();
    WriteBytes(file(QStringLiteral("more.txt")), "2|q|a|b|c|d|\r\n3|r|a|b|c|d|\r\n");
    m_display.calls.clear();
    m_display.files << file(QStringLiteral("more.txt"));
    m_display.yesNoCancel = {YesNoCancel::Cancel};
    QCOMPARE(m_base->importFile(), Outcome::Cancelled);
    QCOMPARE(m_display.only({"info"}),
             QStringList({QStringLiteral("info Импорт отменён: из файла ")
                          + DisplayPath(file(QStringLiteral("more.txt")))
                          + QStringLiteral(" не добавлено ни одной строки.")}));
    QCOMPARE(m_base->table().state(), WorkTable::State::Editing);
    QCOMPARE(m_base->table().current().QQ, QStringLiteral("Правка"));
    QCOMPARE(m_base->table().rows(), QVector<QuestionRow>({Row(1, "Старый", "A", "B", "C", "D")}));
    QCOMPARE(m_base->baseChanged(), marked);
}

// Import needs no "new base" first: at the editor's start (or after an open was cancelled) the
// questions go into a new base "noname.faq" that still has to be saved; a file that gives
// nothing to add opens no base.
void TestEditorQuestionBase::importWithNoBaseOpenStartsANewBase()
{
    WriteBytes(file(QStringLiteral("bad.txt")), Lines({"x|q|a|b|c|d|"}));
    m_display.files << file(QStringLiteral("bad.txt"));
    QCOMPARE(QnErrorText([&] { m_base->importFile(); }),
             QStringLiteral("Строка 1: 'x' is not a valid integer value"));
    QVERIFY(!m_base->table().isActive());

    WriteBytes(file(QStringLiteral("in.txt")), Lines({"2|Второй?|a|b|c|d|", "1|Первый?|a|b|c|d|"}));
    m_display.files << file(QStringLiteral("in.txt"));
    QCOMPARE(m_base->importFile(), Outcome::Done);
    QVERIFY(m_base->table().isActive());
    QCOMPARE(m_base->table().rowCount(), 2);
    QCOMPARE(m_base->questionFileName(), QStringLiteral("noname.faq"));
    QVERIFY(m_base->savedFile().isEmpty());
    QVERIFY(m_base->baseChanged());
    QCOMPARE(m_display.only({"baseCommands"}), QStringList({"baseCommands on"}));

    m_display.files << file(QStringLiteral("saved.faq"));
    QCOMPARE(m_base->save(), Outcome::Done);
    QCOMPARE(m_base->savedFile(), file(QStringLiteral("saved.faq")));
    // The saved base stays open: the next import adds to it, and the file stays as it is
    // until the base is saved again.
    m_display.files << file(QStringLiteral("in.txt"));
    QCOMPARE(m_base->importFile(), Outcome::Done);
    QCOMPARE(m_base->table().rowCount(), 4);
    QCOMPARE(m_base->savedFile(), file(QStringLiteral("saved.faq")));
    QVector<QuestionRow> saved;
    ReadQuestionFile(file(QStringLiteral("saved.faq")), saved);
    QCOMPARE(saved.size(), 2);
    // A cancelled open keeps the base: the import after it adds to it still.
    m_display.yesNo = {false};
    QCOMPARE(m_base->open(), Outcome::Cancelled);
    m_display.files << file(QStringLiteral("in.txt"));
    QCOMPARE(m_base->importFile(), Outcome::Done);
    QCOMPARE(m_base->table().rowCount(), 6);
    QCOMPARE(m_base->savedFile(), file(QStringLiteral("saved.faq")));
}

void TestEditorQuestionBase::attachSetsExplanation()
{
    // On a closed table the dialog is shown, then the table refuses.
    m_display.files << QStringLiteral("/doc/a.htm");
    QCOMPARE(QnErrorText([&] { m_base->attachExplanation(); }), QStringLiteral("Таблица не активна"));
    QCOMPARE(m_display.dialogs.last().title, QStringLiteral("Пояснение к вопросу"));
    QCOMPARE(m_display.dialogs.last().filter,
             QStringLiteral("HTML файлы (*.html);;HTM файлы (*.htm);;Текстовые файлы (*.txt);;"
                            "Рисунки gif (*.gif);;Рисунки jpg ( *.jpg)"));

    // In a new, empty base it creates the first record.
    QCOMPARE(m_base->newBase(), Outcome::Done);
    m_display.files << QStringLiteral("/doc/a.htm");
    QCOMPARE(m_base->attachExplanation(), Outcome::Done);
    QCOMPARE(m_base->table().state(), WorkTable::State::Appending);
    m_base->table().post();
    QCOMPARE(m_base->table().rows(), QVector<QuestionRow>({Row(0, "", "", "", "", "", "/doc/a.htm")}));

    // Again: the dialog opens on the old path; cancel on the navigator keeps it.
    m_display.files << QStringLiteral("/doc/b.htm");
    QCOMPARE(m_base->attachExplanation(), Outcome::Done);
    QCOMPARE(m_display.dialogs.last().fileName, QStringLiteral("/doc/a.htm"));
    QCOMPARE(m_base->table().current().A5, QStringLiteral("/doc/b.htm"));
    m_base->table().cancel();
    QCOMPARE(m_base->table().current().A5, QStringLiteral("/doc/a.htm"));
}

void TestEditorQuestionBase::attachRefusesLongPath()
{
    newBaseWith(*m_base, m_display, {"1|q|a|b|c|d|/short.htm"});
    m_display.files << QStringLiteral("/") + QString(200, QLatin1Char('d')) + QStringLiteral(".htm");
    const QString error = QnErrorText([&] { m_base->attachExplanation(); });
    QVERIFY2(error.contains(QStringLiteral("200")), qPrintable(error));
    QCOMPARE(m_base->table().state(), WorkTable::State::Browsing);
    QCOMPARE(m_base->table().current().A5, QStringLiteral("/short.htm"));
}

QTEST_GUILESS_MAIN(TestEditorQuestionBase)
#include "test_editor_questionbase.moc"
