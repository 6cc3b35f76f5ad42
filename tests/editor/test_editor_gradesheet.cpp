/*
 * Tests the grade sheet built from the results register "vorbal.rez" in a temporary folder. It
 * covers the layout, row texts and colours, refusals when a lesson has no results, CSV export, and
 * the counts by level and grade. It also covers clearing a lesson's results and answer log,
 * keeping a copy in the trash or, when no trash can be made, a dated copy beside the file. init
 * empties the folder before each test. Results are added through write, and reading goes through
 * m_store, which points at the same folder. The clearing tests use ScopedEnv on HOME or
 * XDG_DATA_HOME to decide whether a trash is available.
 */
#include "folderstore.h"
#include "gradesheet.h"

#include "answerlog.h"

#include "cp1251.h"
#include "qnerror.h"
#include "scramble.h"
#include "testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A fixed day keeps the sheet's date line and the dated backup names predictable.
const QDate Today(2026, 12, 16);

// One result in the form WriteResult takes it: name, number of questions answered and grade text.
struct Row
{
    QString name;
    int count;
    QString grade;
};

// A blank followed by 65 underscores; it is drawn above and below the header row and after the
// last row, and TableRows stops at it.
QString Ruler()
{
    return QLatin1Char(' ') + QString(65, QLatin1Char('_'));
}

// The table rows of a built sheet: the lines between the ruler under the header row and the
// closing ruler.
QVector<SheetLine> TableRows(const QVector<SheetLine> &lines)
{
    int header = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).text.contains(QStringLiteral("Фамилия И.О.")))
            header = i;
    }
    QVector<SheetLine> rows;
    for (int i = header + 2; header >= 0 && i < lines.size() && lines.at(i).text != Ruler(); ++i)
        rows << lines.at(i);
    return rows;
}

QStringList Texts(const QVector<SheetLine> &lines)
{
    QStringList texts;
    for (const SheetLine &line : lines)
        texts << line.text;
    return texts;
}

} // namespace

// Needed so SheetColour vectors can be a test-data column.
Q_DECLARE_METATYPE(SheetColour)

class TestEditorGradeSheet : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void wholeSheetWithTitlesAndTwoRows();
    void rowTexts_data();
    void rowTexts();
    void titleLinesOnlyWhenNotEmpty_data();
    void titleLinesOnlyWhenNotEmpty();
    void rowColoursFollowTheGrade_data();
    void rowColoursFollowTheGrade();
    void entryWithEmptyValueKeepsThePreviousColour();
    void lessonWithoutResultsIsRefused_data();
    void lessonWithoutResultsIsRefused();
    void csvBytesKeepFileOrderAndQuoteAsSpreadsheetsExpect();
    void csvShowsFormulaLikeFieldsAsText_data();
    void csvShowsFormulaLikeFieldsAsText();
    void countsByLevelAndGrade();
    void clearingPutsTheWholeRegisterInTheTrashFirst();
    void clearingWithoutTrashKeepsADatedCopyBesideTheRegister();
    void clearingWithNowhereForACopyErasesNothing();
    void clearingTheAnswerLogKeepsACopyTheSameWay();
    void clearingResultsTakesTheLessonsAnswersWithThem();

private:
    void write(const QString &code, const QVector<Row> &rows);
    QString register_() const { return m_folder + QStringLiteral("vorbal.rez"); }

    // m_dir is declared before m_store, so it is constructed first and its path exists when
    // m_store is initialised.
    QTemporaryDir m_dir;
    // Set in init with a trailing slash so file names can be appended directly.
    QString m_folder;
    FolderStore m_store{m_dir.path()};
};

void TestEditorGradeSheet::init()
{
    QVERIFY(m_dir.isValid());
    // The test's own home and trash (HOME and XDG_DATA_HOME are private to the test).
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/Trash")));
    m_folder = m_dir.path() + QLatin1Char('/');
    // The temporary folder is shared by every test of this object, so the register, the lesson
    // file and the answer log left by the previous test are removed here.
    QFile::remove(register_());
    QFile::remove(m_folder + QStringLiteral("vorbal.ini"));
    QFile::remove(AnswerLogPath(m_folder));
}

void TestEditorGradeSheet::write(const QString &code, const QVector<Row> &rows)
{
    // Appends one result per row, in order, so the register lists them as given.
    for (const Row &r : rows)
        WriteResult(code, r.name, r.count, r.grade, m_folder);
}

void TestEditorGradeSheet::wholeSheetWithTitlesAndTwoRows()
{
    // Registers the lesson's six title values; the sheet prints five of them as faculty, course,
    // group, discipline and topic lines.
    SaveLesson(QStringLiteral("ФИЗ-1"),
               {QStringLiteral("ФИЗМАТ"), QStringLiteral("2"), QStringLiteral("Ф-21"),
                QStringLiteral("ФИЗИКА"), QStringLiteral("Оптика"), QStringLiteral("a.faq")},
               m_folder);
    write(QStringLiteral("ФИЗ-1"), {{QStringLiteral("Петрова А.В."), 12, QStringLiteral("Хорошо")},
                                     {QStringLiteral("Сидоров И."), 5,
                                      QStringLiteral("Удовлетворительно")}});

    const auto lines = SheetLines(ReadGradeSheet(QStringLiteral("ФИЗ-1"), Today, m_store));

    using A = SheetAlign;
    using C = SheetColour;
    // Each format is alignment, a flag, point size and colour. Rows take their colour from the
    // grade: Хорошо blue, Удовлетворительно green. Names are upper-cased, and lines after the
    // table are black.
    const QVector<SheetLine> expected = {
        {QString(), {A::Centre, true, 0, C::Base}},
        {Ruler(), {A::Centre, true, 0, C::Base}},
        {QStringLiteral(" ВЕДОМОСТЬ"), {A::Centre, true, 15, C::Base}},
        {QStringLiteral(" оценки знаний"), {A::Centre, false, 15, C::Base}},
        {QStringLiteral(" (проведенная в игровой форме)"), {A::Centre, false, 15, C::Base}},
        {QStringLiteral(" "), {A::Left, false, 15, C::Base}},
        {QStringLiteral("    Факультет: ФИЗМАТ"), {A::Left, false, 11, C::Base}},
        {QStringLiteral("         Курс: 2"), {A::Left, false, 11, C::Base}},
        {QStringLiteral("       Группа: Ф-21"), {A::Left, false, 11, C::Base}},
        {QStringLiteral("   Дисциплина: ФИЗИКА"), {A::Left, false, 11, C::Base}},
        {QStringLiteral("         Тема: Оптика"), {A::Left, false, 11, C::Base}},
        {QStringLiteral(" "), {A::Left, false, 11, C::Base}},
        {Ruler(), {A::Left, false, 11, C::Base}},
        {QStringLiteral(" : Фамилия И.О.                 : Вопросы : Оценка               : "),
         {A::Left, false, 11, C::Base}},
        {Ruler(), {A::Left, false, 11, C::Base}},
        {QStringLiteral(" : ПЕТРОВА А.В.                 :   12    : Хорошо               : "),
         {A::Left, false, 11, C::Blue}},
        {QStringLiteral(" : СИДОРОВ И.                   :    5    : Удовлетворительно    : "),
         {A::Left, false, 11, C::Green}},
        {Ruler(), {A::Left, false, 11, C::Black}},
        {QStringLiteral(" "), {A::Left, false, 7, C::Black}},
        {QStringLiteral(" Преподаватель: ________________(________________)"),
         {A::Left, false, 11, C::Black}},
        {QStringLiteral(" 16.12.2026"), {A::Left, false, 11, C::Black}},
    };
    // Texts are compared as whole lists first so a mismatch shows every line; formats are then
    // checked one by one, naming the failing index.
    QCOMPARE(Texts(lines), Texts(expected));
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(lines.at(i).format == expected.at(i).format, qPrintable(QString::number(i)));
}

void TestEditorGradeSheet::rowTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<QString>("row");
    // The name column is 28 characters wide; the questions column is 9, with the count
    // right-aligned at its fifth place.
    QTest::newRow("count 12, name upper-cased by the game")
        << QStringLiteral("Петрова А.В.") << 12 << QStringLiteral("Хорошо")
        << QStringLiteral(" : ПЕТРОВА А.В.                 :   12    : Хорошо               : ");
    QTest::newRow("count 5, the longest grade fits its column")
        << QStringLiteral("СИДОРОВ И.") << 5 << QStringLiteral("Неудовлетворительно")
        << QStringLiteral(" : СИДОРОВ И.                   :    5    : Неудовлетворительно  : ");
    // The name is not cut, so the following columns move right by the 2 characters beyond the
    // column width.
    QTest::newRow("a 30-character name pushes the row 2 to the right")
        << QStringLiteral("КОНСТАНТИНОПОЛЬСКАЯ-ПЕРВАЯ А.Б") << 3
        << QStringLiteral("Неудовлетворительно")
        << QStringLiteral(" : КОНСТАНТИНОПОЛЬСКАЯ-ПЕРВАЯ А.Б :    3    : Неудовлетворительно  : ");
    // The register stores a record as bar-separated fields, as the hand-written register below
    // shows, yet a bar typed in the name does not split it.
    QTest::newRow("a name holding a bar comes back whole")
        << QStringLiteral("ИВАНОВ|ПЕТРОВ") << 15 << QStringLiteral("Отлично")
        << QStringLiteral(" : ИВАНОВ|ПЕТРОВ                :   15    : Отлично              : ");
}

void TestEditorGradeSheet::rowTexts()
{
    QFETCH(QString, name);
    QFETCH(int, count);
    QFETCH(QString, grade);
    QFETCH(QString, row);
    write(QStringLiteral("L"), {{name, count, grade}});
    const auto rows = TableRows(SheetLines(ReadGradeSheet(QStringLiteral("L"), Today, m_store)));
    QCOMPARE(Texts(rows), QStringList{row});
}

void TestEditorGradeSheet::titleLinesOnlyWhenNotEmpty_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("empty course, no topic") << true
        << QStringList{QStringLiteral("    Факультет: ФИЗМАТ"), QStringLiteral("       Группа: Ф-21"),
                       QStringLiteral("   Дисциплина: ФИЗИКА")};
    QTest::newRow("no registry entry") << false << QStringList{};
}

void TestEditorGradeSheet::titleLinesOnlyWhenNotEmpty()
{
    QFETCH(bool, registered);
    QFETCH(QStringList, titles);
    // The course and topic are left empty so their title lines must be dropped.
    if (registered) {
        SaveLesson(QStringLiteral("L"),
                   {QStringLiteral("ФИЗМАТ"), QString(), QStringLiteral("Ф-21"),
                    QStringLiteral("ФИЗИКА"), QString(), QStringLiteral("a.faq")},
                   m_folder);
    }
    write(QStringLiteral("L"), {{QStringLiteral("А"), 1, QStringLiteral("Неудовлетворительно")}});
    const auto lines = SheetLines(ReadGradeSheet(QStringLiteral("L"), Today, m_store));
    // Between the blank line under the headings and the blank line above the table; both of
    // them blank lines, the second already in the titles' size.
    QCOMPARE(lines.at(5).text, QStringLiteral(" "));
    QCOMPARE(Texts(lines.mid(6, titles.size())), titles);
    QCOMPARE(lines.at(6 + titles.size()).text, QStringLiteral(" "));
    QCOMPARE(lines.at(6 + titles.size()).format.pointSize, 11);
    QCOMPARE(lines.at(7 + titles.size()).text, Ruler());
}

void TestEditorGradeSheet::rowColoursFollowTheGrade_data()
{
    QTest::addColumn<QStringList>("grades");
    QTest::addColumn<QVector<SheetColour>>("colours");
    using C = SheetColour;
    // The colour follows the grade's first letter: О red, Х blue, У green, Н black.
    QTest::newRow("the four grades")
        << QStringList{"Отлично", "Хорошо", "Удовлетворительно", "Неудовлетворительно"}
        << QVector<C>{C::Red, C::Blue, C::Green, C::Black};
    // A first letter outside those four, including lower-case "о", keeps the previous row's
    // colour.
    QTest::newRow("other first letters keep the colour")
        << QStringList{"Хорошо", "отлично", "Зачёт", "Отлично"}
        << QVector<C>{C::Blue, C::Blue, C::Blue, C::Red};
    // With no previous row to follow, an unknown grade starts as black.
    QTest::newRow("an unknown grade first is black") << QStringList{"?"} << QVector<C>{C::Black};
}

void TestEditorGradeSheet::rowColoursFollowTheGrade()
{
    QFETCH(QStringList, grades);
    QFETCH(QVector<SheetColour>, colours);
    QVector<Row> rows;
    for (int i = 0; i < grades.size(); ++i)
        rows.append({QStringLiteral("УЧЕНИК ") + QString(QChar(u'А' + i)), i, grades.at(i)});
    write(QStringLiteral("L"), rows);
    QVector<SheetColour> got;
    for (const SheetLine &row :
         TableRows(SheetLines(ReadGradeSheet(QStringLiteral("L"), Today, m_store))))
        got << row.format.colour;
    QCOMPARE(got, colours);
}

void TestEditorGradeSheet::entryWithEmptyValueKeepsThePreviousColour()
{
    // Hand-written register: a good result, an entry with nothing after "=", an excellent one.
    const QByteArray good = ScrambleBytes(ToCp1251(QStringLiteral("ОРЛОВ|11|Хорошо")));
    const QByteArray best = ScrambleBytes(ToCp1251(QStringLiteral("ЛЬВОВ|15|Отлично")));
    // Section "[L]" holds numbered entries of scrambled CP1251 "name|count|grade"; entry 2 is
    // empty.
    WriteBytes(register_(), "[L]\r\n1=" + good + "\r\n2=\r\n3=" + best + "\r\n");
    const auto rows = TableRows(SheetLines(ReadGradeSheet(QStringLiteral("L"), Today, m_store)));
    QCOMPARE(rows.size(), 3);
    // The empty entry still yields a row, with every column blank, and it takes the colour of the
    // row before it.
    QCOMPARE(rows.at(1).text,
             QStringLiteral(" :                              :         :                      : "));
    QCOMPARE(rows.at(1).format.colour, SheetColour::Blue);
    QCOMPARE(rows.at(2).format.colour, SheetColour::Red);
}

void TestEditorGradeSheet::lessonWithoutResultsIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes"); // the register, or null for none
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message"); // %1: the register's path
    // With no register at all, the message names the register's path in native form.
    QTest::newRow("no register") << QByteArray() << QStringLiteral("L")
                                 << QStringLiteral("Cannot open file %1");
    // A section immediately followed by the next header, a missing section and a null code all
    // give NoResultsMessage.
    QTest::newRow("header followed by the next header")
        << QByteArray("[L]\r\n[M]\r\n1=x\r\n") << QStringLiteral("L") << NoResultsMessage();
    QTest::newRow("no such section") << QByteArray("[M]\r\n1=x\r\n") << QStringLiteral("L")
                                     << NoResultsMessage();
    QTest::newRow("cancelled prompt") << QByteArray("[M]\r\n1=x\r\n") << QString()
                                      << NoResultsMessage();
}

void TestEditorGradeSheet::lessonWithoutResultsIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    QFETCH(QString, message);
    // A null array means no register is written; init has already removed any earlier one.
    if (!bytes.isNull())
        WriteBytes(register_(), bytes);
    const QString got =
        QnErrorText([&] { ReadGradeSheet(code, Today, m_store); });
    // Only the no-register message carries a path, filled in here the way the code reports it.
    if (message.contains(QStringLiteral("%1")))
        message = message.arg(QDir::toNativeSeparators(register_()));
    QCOMPARE(got, message);
}

void TestEditorGradeSheet::csvBytesKeepFileOrderAndQuoteAsSpreadsheetsExpect()
{
    // The names hold a semicolon and quotes, and the count 0 must still be printed.
    write(QStringLiteral("L"), {{QStringLiteral("Борисов; Б."), 7, QStringLiteral("Удовлетворительно")},
                                {QStringLiteral("Орлов \"мл.\""), 15, QStringLiteral("Отлично")},
                                {QStringLiteral("Васильев В."), 0, QStringLiteral("Неудовлетворительно")}});
    const QByteArray csv = SheetCsv(ReadGradeSheet(QStringLiteral("L"), Today, m_store));
    // UTF-8 byte order mark, then a header and records numbered from 1 in file order, separated by
    // semicolons with CRLF endings. A field holding ";" or '"' is quoted, with inner quotes
    // doubled.
    const QByteArray expected = "\xEF\xBB\xBF"
        + QStringLiteral("№;Фамилия И.О.;Вопросы;Оценка\r\n"
                         "1;\"БОРИСОВ; Б.\";7;Удовлетворительно\r\n"
                         "2;\"ОРЛОВ \"\"МЛ.\"\"\";15;Отлично\r\n"
                         "3;ВАСИЛЬЕВ В.;0;Неудовлетворительно\r\n")
              .toUtf8();
    QCOMPARE(csv, expected);
}

void TestEditorGradeSheet::csvShowsFormulaLikeFieldsAsText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cell"); // as the CSV line holds it
    // A leading apostrophe is added first and quoting still follows, so this field, holding quotes
    // and ";", is quoted with its quotes doubled.
    QTest::newRow("formula") << QStringLiteral("=HYPERLINK(\"http://x\";\"Я\")")
                             << QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\";\"\"Я\"\")\"");
    QTest::newRow("plus") << QStringLiteral("+7 ИВАНОВ") << QStringLiteral("'+7 ИВАНОВ");
    QTest::newRow("minus") << QStringLiteral("-2+3") << QStringLiteral("'-2+3");
    QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
    QTest::newRow("tab") << QStringLiteral("\t=1") << QStringLiteral("'\t=1");
    // A carriage return is both guarded and a reason to quote the field.
    QTest::newRow("carriage return") << QStringLiteral("\r=1") << QStringLiteral("\"'\r=1\"");
    // Only the first character decides; a minus inside the name is left alone.
    QTest::newRow("inside the text is harmless") << QStringLiteral("ПЕТРОВ-ВОДКИН К.")
                                                 << QStringLiteral("ПЕТРОВ-ВОДКИН К.");
    // A name that already starts with an apostrophe gets no second one.
    QTest::newRow("apostrophe first stays as typed") << QStringLiteral("'Д АРТАНЬЯН")
                                                     << QStringLiteral("'Д АРТАНЬЯН");
}

void TestEditorGradeSheet::csvShowsFormulaLikeFieldsAsText()
{
    QFETCH(QString, name);
    QFETCH(QString, cell);
    GradeSheet sheet;
    // The sheet is built directly, bypassing the register, so the name is exported exactly as
    // given, without upper-casing.
    sheet.records = {{name, QStringLiteral("3"), QStringLiteral("-")}};
    const QString csv = QString::fromUtf8(SheetCsv(sheet));
    // The grade "-" is guarded too: every field, not only the name.
    QCOMPARE(csv.section(QStringLiteral("\r\n"), 1),
             QStringLiteral("1;%1;3;'-\r\n").arg(cell));
}

void TestEditorGradeSheet::countsByLevelAndGrade()
{
    write(QStringLiteral("L"), {{QStringLiteral("А"), 5, QStringLiteral("Удовлетворительно")},
                                {QStringLiteral("Б"), 0, QStringLiteral("Неудовлетворительно")},
                                {QStringLiteral("В"), 5, QStringLiteral("Удовлетворительно")},
                                {QStringLiteral("Г"), 15, QStringLiteral("Отлично")}});
    // A record the game did not write: neither a count nor a grade to chart.
    const QByteArray odd = ScrambleBytes(ToCp1251(QStringLiteral("Д|пять|зачёт")));
    // The entry is appended at the end of the file, inside the only section, L.
    WriteBytes(register_(), ReadBytes(register_()) + "9=" + odd + "\r\n");
    const SheetCounts counts = CountSheet(ReadGradeSheet(QStringLiteral("L"), Today, m_store));
    // Indexed by the number of questions, 0 to 15: one result at 0, two at 5, one at 15.
    std::array<int, 16> levels{};
    levels[0] = 1;
    levels[5] = 2;
    levels[15] = 1;
    QCOMPARE(counts.levels, levels);
    // Grades in the order Отлично, Хорошо, Удовлетворительно, Неудовлетворительно.
    QCOMPARE(counts.grades, (std::array<int, 4>{1, 0, 2, 1}));
}

void TestEditorGradeSheet::clearingPutsTheWholeRegisterInTheTrashFirst()
{
    // A fresh account: no ~/.local/share yet.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // A new empty HOME and an empty XDG_DATA_HOME, so the trash has to be made under
    // HOME/.local/share.
    const ScopedEnv fresh({{"HOME", QFile::encodeName(home.path())}, {"XDG_DATA_HOME", {}}});
    write(QStringLiteral("A"), {{QStringLiteral("ИВАНОВ"), 3, QStringLiteral("Неудовлетворительно")}});
    write(QStringLiteral("B"), {{QStringLiteral("ПЕТРОВ"), 12, QStringLiteral("Хорошо")}});
    write(QStringLiteral("C"), {{QStringLiteral("СИДОРОВ"), 9, QStringLiteral("Удовлетворительно")}});
    const QByteArray before = ReadBytes(register_());
    const int start = before.indexOf("[B]");
    // Section B runs from its header up to the header of C.
    const QByteArray sectionB = before.mid(start, before.indexOf("[C]") - start);

    const RegisterCopy copy = ClearLessonResults(QStringLiteral("B"), m_store);

    const QByteArray after = ReadBytes(register_());
    QVERIFY(!after.contains("[B]"));
    // Everything before and after section B must survive byte for byte.
    QVERIFY(after.contains(before.left(start)));
    QVERIFY(after.endsWith(before.mid(start + sectionB.size())));
    QCOMPARE(CountLessonLines(QStringLiteral("B"), m_folder), 0);

    QVERIFY(copy.inTrash);
    QCOMPARE(copy.path, home.filePath(QStringLiteral(".local/share/Trash/files/vorbal.rez")));
    // The trashed copy is the whole register as it was before clearing, not just section B.
    QCOMPARE(ReadBytes(copy.path), before);
    // Restoring it from the trash puts it back in the register's place.
    QVERIFY(ReadBytes(home.filePath(QStringLiteral(".local/share/Trash/info/vorbal.rez.trashinfo")))
                .contains("\nPath=" + QUrl::toPercentEncoding(register_(), "/") + "\n"));
    // Nothing but the register in the folder the class shares.
    QCOMPARE(QDir(m_folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("vorbal.rez")});
}

void TestEditorGradeSheet::clearingWithoutTrashKeepsADatedCopyBesideTheRegister()
{
    write(QStringLiteral("A"), {{QStringLiteral("ИВАНОВ"), 3, QStringLiteral("Неудовлетворительно")}});
    write(QStringLiteral("B"), {{QStringLiteral("ПЕТРОВ"), 12, QStringLiteral("Хорошо")}});
    const QByteArray first = ReadBytes(register_());
    // The data folder is a plain file: no trash can be made in it.
    const QString notAFolder = m_folder + QStringLiteral("data");
    WriteBytes(notAFolder, "x");
    const ScopedEnv noTrash({{"XDG_DATA_HOME", QFile::encodeName(notAFolder)}});
    // The copy's name takes the hour and minute and drops the seconds.
    const QDateTime now(Today, QTime(14, 12, 30));

    const RegisterCopy one = ClearLessonResults(QStringLiteral("A"), m_store, now);
    const QByteArray second = ReadBytes(register_());
    // Twenty seconds later is still the same minute, so the second copy gets the suffix "-2".
    const RegisterCopy two = ClearLessonResults(QStringLiteral("B"), m_store, now.addSecs(20));

    QVERIFY(!one.inTrash && !two.inTrash);
    QCOMPARE(one.path, m_folder + QStringLiteral("vorbal.rez.2026-12-16-1412.bak"));
    QCOMPARE(two.path, m_folder + QStringLiteral("vorbal.rez.2026-12-16-1412-2.bak"));
    // Each copy holds the register as it was just before its own clearing.
    QCOMPARE(ReadBytes(one.path), first);
    QCOMPARE(ReadBytes(two.path), second);
    QCOMPARE(CountLessonLines(QStringLiteral("A"), m_folder), 0);
    QCOMPARE(CountLessonLines(QStringLiteral("B"), m_folder), 0);
    // Failing to make a trash must not create the trash's "files" or "info" folders in the
    // register's folder.
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("files")));
    QVERIFY(!QFileInfo::exists(m_folder + QStringLiteral("info")));
}

void TestEditorGradeSheet::clearingWithNowhereForACopyErasesNothing()
{
    write(QStringLiteral("A"), {{QStringLiteral("ИВАНОВ"), 3, QStringLiteral("Неудовлетворительно")}});
    const QByteArray before = ReadBytes(register_());
    const QString notAFolder = m_folder + QStringLiteral("data");
    WriteBytes(notAFolder, "x");
    const ScopedEnv noTrash({{"XDG_DATA_HOME", QFile::encodeName(notAFolder)}});
    // Every dated name of this minute is taken by something that is not a copy.
    const QDateTime now(Today, QTime(9, 5));
    // Names 1 to 100 for this minute are all taken by folders.
    for (int n = 1; n <= 100; ++n)
        QVERIFY(QDir(m_folder).mkdir(RegisterBackupName(now, n)));

    // With no trash and no free copy name, clearing is refused rather than done without a copy.
    const QString message = QnErrorText([&] { ClearLessonResults(QStringLiteral("A"), m_store, now); });

    QVERIFY2(message.contains(QDir::toNativeSeparators(register_()))
                 && message.contains(QStringLiteral("Результаты занятия не удалены")),
             qPrintable(message));
    // The register is left exactly as it was.
    QCOMPARE(ReadBytes(register_()), before);
}

void TestEditorGradeSheet::clearingTheAnswerLogKeepsACopyTheSameWay()
{
    const auto answer = [&](const QString &lesson, const QString &name) {
        RecordAnswer(lesson, name, QStringLiteral("физика.faq"), QStringLiteral("Вопрос"),
                     QStringLiteral("Ответ"), 1, AnswerChoice::Right, NoLifeline, 5, m_folder);
    };
    const QDateTime now(Today, QTime(14, 12, 30));
    // No log in the folder (seats that do not log): nothing to copy, nothing made.
    QCOMPARE(ClearLessonAnswerLog(QStringLiteral("A"), m_folder, now).path, QString());
    QVERIFY(!QFileInfo::exists(AnswerLogPath(m_folder)));

    answer(QStringLiteral("A"), QStringLiteral("ИВАНОВ"));
    answer(QStringLiteral("B"), QStringLiteral("ПЕТРОВ"));
    answer(QStringLiteral("A"), QStringLiteral("СИДОРОВ"));
    const QByteArray before = ReadBytes(AnswerLogPath(m_folder));
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const ScopedEnv fresh({{"HOME", QFile::encodeName(home.path())}, {"XDG_DATA_HOME", {}}});
        // Lesson "a" clears the answers of lesson "A", so the lesson code is matched without
        // regard to case.
        const RegisterCopy copy = ClearLessonAnswerLog(QStringLiteral("a"), m_folder, now);
        QVERIFY(copy.inTrash);
        QCOMPARE(copy.path, home.filePath(QStringLiteral(".local/share/Trash/files/vorbal.ans")));
        // The trashed copy is the whole log, including lesson B's answer that stays.
        QCOMPARE(ReadBytes(copy.path), before);
    }
    const AnswerLog left = ReadAnswerLog(QString(), m_folder);
    QCOMPARE(left.answers.size(), 1);
    QCOMPARE(left.answers.at(0).lesson, QStringLiteral("B"));

    const QString notAFolder = m_folder + QStringLiteral("data");
    WriteBytes(notAFolder, "x");
    const ScopedEnv noTrash({{"XDG_DATA_HOME", QFile::encodeName(notAFolder)}});
    const QByteArray second = ReadBytes(AnswerLogPath(m_folder));
    const RegisterCopy dated = ClearLessonAnswerLog(QStringLiteral("B"), m_folder, now);
    QVERIFY(!dated.inTrash);
    // The answer log's dated copy follows the register's naming, with "vorbal.ans" as the base.
    QCOMPARE(dated.path, m_folder + QStringLiteral("vorbal.ans.2026-12-16-1412.bak"));
    QCOMPARE(ReadBytes(dated.path), second);
    QVERIFY(ReadAnswerLog(QString(), m_folder).answers.isEmpty());
}

void TestEditorGradeSheet::clearingResultsTakesTheLessonsAnswersWithThem()
{
    const auto answer = [&](const QString &lesson, const QString &name) {
        RecordAnswer(lesson, name, QStringLiteral("физика.faq"), QStringLiteral("Вопрос"),
                     QStringLiteral("Ответ"), 1, AnswerChoice::Right, NoLifeline, 5, m_folder);
    };
    write(QStringLiteral("A"), {{QStringLiteral("ИВАНОВ"), 0, QStringLiteral("Неудовлетворительно")}});
    write(QStringLiteral("B"), {{QStringLiteral("ПЕТРОВ"), 0, QStringLiteral("Неудовлетворительно")}});
    answer(QStringLiteral("A"), QStringLiteral("ИВАНОВ"));
    answer(QStringLiteral("B"), QStringLiteral("ПЕТРОВ"));
    // Answers of a game without a result in the register are cleared with the lesson all the same.
    answer(QStringLiteral("A"), QStringLiteral("СИДОРОВ")); // a game whose grade never came
    const QByteArray log = ReadBytes(AnswerLogPath(m_folder));
    const QDateTime now(Today, QTime(10, 7));
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const ScopedEnv fresh({{"HOME", QFile::encodeName(home.path())}, {"XDG_DATA_HOME", {}}});
        // Lowercase "a" again matches lesson A; the register and the log each get their own
        // trashed copy.
        const RegisterCopy copy = ClearLessonResults(QStringLiteral("a"), m_store, now);
        QCOMPARE(copy.path, home.filePath(QStringLiteral(".local/share/Trash/files/vorbal.rez")));
        QCOMPARE(copy.answerLogCopy, home.filePath(QStringLiteral(".local/share/Trash/files/vorbal.ans")));
        QCOMPARE(ReadBytes(copy.answerLogCopy), log);
    }
    QCOMPARE(CountLessonLines(QStringLiteral("A"), m_folder), 0);
    AnswerLog left = ReadAnswerLog(QString(), m_folder);
    QCOMPARE(left.answers.size(), 1);
    QCOMPARE(left.answers.at(0).lesson, QStringLiteral("B"));

    // No trash, and every dated name for the log's copy taken: the results go (their copy kept
    // beside the register), the answers stay, and the message says both.
    const QString notAFolder = m_folder + QStringLiteral("data");
    WriteBytes(notAFolder, "x");
    const ScopedEnv noTrash({{"XDG_DATA_HOME", QFile::encodeName(notAFolder)}});
    // Only the log's dated names are taken, so the register's dated copy can still be made.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("vorbal.ans.2026-12-16-1007.bak")));
    for (int n = 2; n <= 100; ++n)
        QVERIFY(QDir(m_folder).mkdir(QStringLiteral("vorbal.ans.2026-12-16-1007-%1.bak").arg(n)));
    const QString message = QnErrorText([&] { ClearLessonResults(QStringLiteral("B"), m_store, now); });
    // Results are cleared with their copy beside the register, and the answers are kept. The
    // message names the register copy and the log, and says the answers were not removed.
    QVERIFY2(message.startsWith(QStringLiteral("Результаты занятия удалены."))
                 && message.contains(QDir::toNativeSeparators(m_folder + RegisterBackupName(now)))
                 && message.contains(QDir::toNativeSeparators(AnswerLogPath(m_folder)))
                 && message.contains(QStringLiteral("Ответы занятия не удалены")),
             qPrintable(message));
    QCOMPARE(CountLessonLines(QStringLiteral("B"), m_folder), 0);
    left = ReadAnswerLog(QString(), m_folder);
    QCOMPARE(left.answers.size(), 1);
    QCOMPARE(left.answers.at(0).lesson, QStringLiteral("B"));
}

QTEST_GUILESS_MAIN(TestEditorGradeSheet)
#include "test_editor_gradesheet.moc"
