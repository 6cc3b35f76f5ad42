/*
 * Checks the answer log, which holds one line per answer. Each line has eight bar-separated
 * fields: lesson, student key, question file, digest, level, choice, lifelines and seconds.
 * AnswerLine and AppendAnswer write these lines, and ReadAnswerLog or ReadAnswerLogBytes read them
 * back as AnswerRecords, skipping bad lines with their number and reason and marking a torn last
 * line. RecordAnswer turns a raw answer into a record that keeps only a student key and a question
 * digest. ClearLessonAnswers removes one lesson's lines only after a caller-supplied copy
 * succeeds, and appends from several threads must all survive.
 */
#include "answerlog.h"
#include "atomicfile.h"
#include "cp1251.h"
#include "results.h"
#include "qnerror.h"
#include "testsupport.h"

#include <QtTest>

#include <memory>
#include <thread>

namespace {

// The reference digest that the Answer helper uses by default and that the digest rows compare
// against.
const QString DigestA = QuestionDigest(QStringLiteral("Столица Франции?"), QStringLiteral("Париж"));
const QString DigestB = QuestionDigest(QStringLiteral("2 + 2?"), QStringLiteral("4"));

// Builds a record for a fixed question file and 12 seconds. The student is stored only as
// RegisterKey of the name, and lifelines stay at the record's default.
AnswerRecord Answer(const QString &lesson, const QString &student, int level, AnswerChoice choice,
                    const QString &digest = DigestA)
{
    AnswerRecord r;
    r.lesson = lesson;
    r.studentKey = RegisterKey(student);
    r.questionFile = QStringLiteral("физика.faq");
    r.digest = digest;
    r.level = level;
    r.choice = choice;
    r.seconds = 12;
    return r;
}

QByteArray Line(const AnswerRecord &r)
{
    // AnswerLine yields a line without an end. Lines in the log end with CRLF, so this gives the
    // exact bytes an append writes.
    return AnswerLine(r) + "\r\n";
}

} // namespace

// Lets AnswerRecord be a QTest data column.
Q_DECLARE_METATYPE(AnswerRecord)

class TestAnswerLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void digestKeepsTheQuestionsIdentity_data();
    void digestKeepsTheQuestionsIdentity();
    void recordsRoundTrip_data();
    void recordsRoundTrip();
    void badLinesAreSkippedAndNamed_data();
    void badLinesAreSkippedAndNamed();
    void tornLastLineIsSkippedAndTheNextAnswerReadsBack();
    void recordAnswerStoresKeyAndDigestOnly();
    void lessonFilterIgnoresLetterCase();
    void clearRemovesOnlyTheLessonsLinesAfterACopy();
    void clearWithNothingToRemoveTouchesNothing();
    void failedCopyLeavesTheLogAsItWas();
    void appendIntoAMissingFolderFails();
    void concurrentAppendsLoseNothing();

private:
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestAnswerLog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAnswerLog::digestKeepsTheQuestionsIdentity_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("same");
    QTest::newRow("as written") << "Столица Франции?" << "Париж" << true;
    // Letter case and runs of blanks do not change the digest.
    QTest::newRow("editor's capital first letter and other case") << "столица ФРАНЦИИ?" << "париж" << true;
    QTest::newRow("blanks collapsed and trimmed") << "  Столица   Франции? " << "Париж  " << true;
    QTest::newRow("another right answer") << "Столица Франции?" << "Лион" << false;
    QTest::newRow("another question") << "Столица Испании?" << "Париж" << false;
    // The digest depends on where the text is split between question and answer, not just on the
    // joined words.
    QTest::newRow("text moved between question and answer") << "Столица Франции? Париж" << "" << false;
}

void TestAnswerLog::digestKeepsTheQuestionsIdentity()
{
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, same);
    const QString digest = QuestionDigest(question, answer);
    // Every digest is 40 characters long, whatever the input.
    QCOMPARE(digest.size(), 40);
    QCOMPARE(digest == DigestA, same);
}

void TestAnswerLog::recordsRoundTrip_data()
{
    QTest::addColumn<AnswerRecord>("record");
    QTest::newRow("right, no lifelines") << Answer(QStringLiteral("ФИЗ-101"), QStringLiteral("Петров"), 1, AnswerChoice::Right);
    AnswerRecord wrong = Answer(QStringLiteral("ФИЗ-101"), QStringLiteral("Петров"), 15, AnswerChoice::Fourth);
    wrong.lifelines = FiftyFifty | AudiencePoll | PhoneAFriend;
    // 86400 seconds, one day, is the largest time accepted. The bad-line table rejects 86401.
    wrong.seconds = 86400;
    QTest::newRow("fourth answer, every lifeline") << wrong;
    // Level 0 and an empty student name are still a valid record. Levels run from 0 to 15, and 16
    // is rejected.
    AnswerRecord stopped = Answer(QStringLiteral("Х"), QString(), 0, AnswerChoice::Stopped);
    stopped.lifelines = PhoneAFriend;
    stopped.seconds = 0;
    QTest::newRow("stopped, empty name, level 0") << stopped;
    // A bar would split a field and a CR or LF would end the line, so these must be escaped. The
    // literal `%41` must survive too, which means the percent sign itself is escaped.
    AnswerRecord odd = Answer(QStringLiteral("A|B%41\r\nC\x7F"), QStringLiteral("ИВАНОВ"), 7, AnswerChoice::Second);
    odd.questionFile = QStringLiteral("вопросы|%20 1.faq");
    odd.lifelines = AudiencePoll;
    QTest::newRow("bars, percent signs and line breaks in lesson and file") << odd;
}

void TestAnswerLog::recordsRoundTrip()
{
    QFETCH(AnswerRecord, record);
    const QByteArray line = AnswerLine(record);
    QVERIFY(!line.contains('\n') && !line.contains('\r'));
    // Seven bars means eight fields, however many bars the values themselves contain.
    QCOMPARE(line.count('|'), 7);
    // Another lesson's record goes first. An empty lesson filter then returns both, and the tested
    // record must come back equal as the second.
    AppendAnswer(Answer(QStringLiteral("ДРУГОЙ"), QStringLiteral("Сидоров"), 2, AnswerChoice::Third), folder());
    AppendAnswer(record, folder());
    const AnswerLog log = ReadAnswerLog(QString(), folder());
    QVERIFY(log.skipped.isEmpty());
    QCOMPARE(log.answers.size(), 2);
    QCOMPARE(log.answers.at(1), record);
}

void TestAnswerLog::badLinesAreSkippedAndNamed_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("reason");
    const QByteArray good = AnswerLine(Answer(QStringLiteral("УРОК"), QStringLiteral("Петров"), 3, AnswerChoice::Third));
    // Rebuilds the good line with one field swapped. Indices count from 0: lesson, key, file,
    // digest, level, choice, lifelines, seconds.
    const auto replaced = [&](int field, const QByteArray &value) {
        QList<QByteArray> fields = good.split('|');
        fields[field] = value;
        return fields.join('|');
    };
    // Cutting at the last bar drops the seconds field, leaving seven fields.
    QTest::newRow("too few fields") << good.left(good.lastIndexOf('|')) << "полей 7 вместо 8";
    QTest::newRow("too many fields") << good + "|1" << "полей 9 вместо 8";
    QTest::newRow("empty lesson") << replaced(0, "") << "неверный код занятия";
    QTest::newRow("bad escape") << replaced(0, "%G1") << "неверный код занятия";
    // An escape cut short at the end of the field is refused like an invalid one.
    QTest::newRow("cut escape") << replaced(0, "УРОК%4") << "неверный код занятия";
    QTest::newRow("raw control character") << replaced(2, "a\tb.faq") << "неверное имя файла вопросов";
    // The student key must be in capital hex digits. The same digits in small letters are refused,
    // and so is a plain name.
    QTest::newRow("key in small letters") << replaced(1, "cfc5") << "неверный ключ ученика";
    QTest::newRow("name instead of key") << replaced(1, "PETROV") << "неверный ключ ученика";
    QTest::newRow("short digest") << replaced(3, "abc") << "неверный отпечаток вопроса";
    QTest::newRow("level 16") << replaced(4, "16") << "неверный уровень";
    QTest::newRow("negative level") << replaced(4, "-1") << "неверный уровень";
    QTest::newRow("unknown choice") << replaced(5, "E") << "неверный ответ";
    // Lifeline letters must come in a fixed order and without repeats, and an empty field is not
    // an accepted way to write none.
    QTest::newRow("lifelines out of order") << replaced(6, "AF") << "неверные подсказки";
    QTest::newRow("lifeline twice") << replaced(6, "FF") << "неверные подсказки";
    QTest::newRow("no lifelines as empty field") << replaced(6, "") << "неверные подсказки";
    QTest::newRow("seconds not a number") << replaced(7, "1e3") << "неверное время";
    QTest::newRow("seconds beyond a day") << replaced(7, "86401") << "неверное время";
}

void TestAnswerLog::badLinesAreSkippedAndNamed()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, reason);
    const AnswerRecord first = Answer(QStringLiteral("УРОК"), QStringLiteral("Петров"), 1, AnswerChoice::Right);
    const AnswerRecord last = Answer(QStringLiteral("УРОК"), QStringLiteral("Петров"), 2, AnswerChoice::Second);
    // The empty second line is passed over without being counted as skipped. The bad line
    // therefore keeps number 3, and the good lines on each side are still read.
    const AnswerLog log = ReadAnswerLogBytes(Line(first) + "\r\n" + line + "\r\n" + Line(last));
    QCOMPARE(log.answers, (QVector<AnswerRecord>{first, last}));
    QCOMPARE(log.skipped.size(), 1);
    QCOMPARE(log.skipped.at(0).number, 3);
    QCOMPARE(log.skipped.at(0).reason, reason);
    QVERIFY(!log.tornTail);
    // The message names the log by its display path and gives each skipped line as `строка N:
    // reason`.
    const QString message = log.skippedMessage(AnswerLogPath(folder()));
    QVERIFY(message.contains(DisplayPath(AnswerLogPath(folder()))));
    QVERIFY(message.contains(QStringLiteral("строка 3: ") + reason));
}

void TestAnswerLog::tornLastLineIsSkippedAndTheNextAnswerReadsBack()
{
    const AnswerRecord a = Answer(QStringLiteral("УРОК"), QStringLiteral("Петров"), 1, AnswerChoice::Right);
    const AnswerRecord b = Answer(QStringLiteral("УРОК"), QStringLiteral("Петров"), 2, AnswerChoice::Right);
    // The first 30 bytes of a line with no line end stand in for a write cut off mid-way.
    const QByteArray torn = Line(b).left(30);
    WriteBytes(AnswerLogPath(folder()), Line(a) + torn);

    AnswerLog log = ReadAnswerLog(QString(), folder());
    QCOMPARE(log.answers, QVector<AnswerRecord>{a});
    QVERIFY(log.tornTail);
    QCOMPARE(log.skipped.size(), 1);
    QCOMPARE(log.skipped.at(0).number, 2);

    const AnswerRecord c = Answer(QStringLiteral("УРОК"), QStringLiteral("Сидоров"), 1, AnswerChoice::Stopped);
    AppendAnswer(c, folder());
    // The append first ends the torn piece with CRLF and then writes the new line, so the new
    // answer cannot be glued onto the fragment.
    QCOMPARE(ReadBytes(AnswerLogPath(folder())), Line(a) + torn + "\r\n" + Line(c));
    log = ReadAnswerLog(QString(), folder());
    QCOMPARE(log.answers, (QVector<AnswerRecord>{a, c}));
    QVERIFY(!log.tornTail);
    QCOMPARE(log.skipped.size(), 1);
    QCOMPARE(log.skipped.at(0).number, 2);
}

void TestAnswerLog::recordAnswerStoresKeyAndDigestOnly()
{
    // Passes a full path, a real name and the question and answer texts. None of them should reach
    // the log as given.
    RecordAnswer(QStringLiteral("физ-101"), QStringLiteral("Петрова А.В."), QStringLiteral("/data/уроки/физика.faq"),
                 QStringLiteral("Столица Франции?"), QStringLiteral("Париж"), 4, AnswerChoice::Second,
                 FiftyFifty, 9, folder());
    const QByteArray bytes = ReadBytes(AnswerLogPath(folder()));
    QVERIFY(!bytes.contains(ToCp1251(QStringLiteral("ПЕТРОВА"))));
    QVERIFY(!bytes.contains(ToCp1251(QStringLiteral("Париж"))));
    QVERIFY(!bytes.contains("/data"));
    // The lesson is put in capitals and the file loses its directory. The choice Second is written
    // as B and FiftyFifty as F, followed by level 4 and 9 seconds.
    QCOMPARE(bytes, ToCp1251(QStringLiteral("ФИЗ-101|CFC5D2D0CEC2C020C02EC22E|физика.faq|")) + DigestA.toLatin1()
                 + "|4|B|F|9\r\n");
}

void TestAnswerLog::lessonFilterIgnoresLetterCase()
{
    AppendAnswer(Answer(QStringLiteral("ФИЗ-101"), QStringLiteral("А"), 1, AnswerChoice::Right), folder());
    AppendAnswer(Answer(QStringLiteral("ХИМ-7"), QStringLiteral("Б"), 1, AnswerChoice::Right), folder());
    AppendAnswer(Answer(QStringLiteral("ФИЗ-101"), QStringLiteral("В"), 1, AnswerChoice::Right), folder());
    // A line written by hand in small letters belongs to the lesson too.
    AppendAnswer(Answer(QStringLiteral("физ-101"), QStringLiteral("Г"), 1, AnswerChoice::Right), folder());
    // The filter matches the lesson in any letter case, and the records keep their order in the
    // file.
    const AnswerLog log = ReadAnswerLog(QStringLiteral("Физ-101"), folder());
    QCOMPARE(log.answers.size(), 3);
    QCOMPARE(log.answers.at(1).studentKey, RegisterKey(QStringLiteral("В")));
    QCOMPARE(log.answers.at(2).studentKey, RegisterKey(QStringLiteral("Г")));
    QCOMPARE(ReadAnswerLog(QStringLiteral("хим-7"), folder()).answers.size(), 1);
    QCOMPARE(ReadAnswerLog(QStringLiteral("нет такого"), folder()).answers.size(), 0);
    // A folder with no log gives an empty result, not an error.
    QCOMPARE(ReadAnswerLog(QString(), folder() + QStringLiteral("missing/")).answers.size(), 0);
}

void TestAnswerLog::clearRemovesOnlyTheLessonsLinesAfterACopy()
{
    const QByteArray other = Line(Answer(QStringLiteral("ХИМ-7"), QStringLiteral("Б"), 1, AnswerChoice::Right));
    // Both the bad line and the torn tail begin with the lesson's code, but they are not valid
    // records of it.
    const QByteArray bad = "ФИЗ-101|garbage\r\n";
    const QByteArray torn = "ФИЗ-101|CFC5";
    const QString path = AnswerLogPath(folder());
    const QByteArray before = Line(Answer(QStringLiteral("ФИЗ-101"), QStringLiteral("А"), 1, AnswerChoice::Right)) + other
        + bad + Line(Answer(QStringLiteral("ФИЗ-101"), QStringLiteral("А"), 2, AnswerChoice::Stopped)) + torn;
    WriteBytes(path, before);
    QByteArray copied;
    // The copy callback runs before anything is removed, so it sees the file exactly as it was.
    const int removed = ClearLessonAnswers(QStringLiteral("физ-101"), folder(), [&] { copied = ReadBytes(path); });
    // Only the two valid ФИЗ-101 records are removed. The other lesson, the bad line and the torn
    // tail stay, in their order.
    QCOMPARE(removed, 2);
    QCOMPARE(copied, before);
    QCOMPARE(ReadBytes(path), other + bad + torn);
}

void TestAnswerLog::clearWithNothingToRemoveTouchesNothing()
{
    const QByteArray before = Line(Answer(QStringLiteral("ХИМ-7"), QStringLiteral("Б"), 1, AnswerChoice::Right));
    WriteBytes(AnswerLogPath(folder()), before);
    bool copied = false;
    // With no line to remove, no copy is taken, the file is left byte for byte and the count is 0.
    QCOMPARE(ClearLessonAnswers(QStringLiteral("ФИЗ-101"), folder(), [&] { copied = true; }), 0);
    QVERIFY(!copied);
    QCOMPARE(ReadBytes(AnswerLogPath(folder())), before);
    // A folder without a log also yields 0 and no copy.
    QCOMPARE(ClearLessonAnswers(QStringLiteral("ФИЗ-101"), folder() + QStringLiteral("empty/"), [&] { copied = true; }), 0);
    QVERIFY(!copied);
}

void TestAnswerLog::failedCopyLeavesTheLogAsItWas()
{
    const QByteArray before = Line(Answer(QStringLiteral("ФИЗ-101"), QStringLiteral("А"), 1, AnswerChoice::Right));
    WriteBytes(AnswerLogPath(folder()), before);
    const QString error = QnErrorText([&] {
        // The copy's exception passes out of ClearLessonAnswers, and the log is not rewritten.
        ClearLessonAnswers(QStringLiteral("ФИЗ-101"), folder(), [] { throw QnError(QStringLiteral("нет копии")); });
    });
    QCOMPARE(error, QStringLiteral("нет копии"));
    QCOMPARE(ReadBytes(AnswerLogPath(folder())), before);
}

void TestAnswerLog::appendIntoAMissingFolderFails()
{
    const QString missing = folder() + QStringLiteral("нет/");
    QCOMPARE(QnErrorText([&] { AppendAnswer(Answer(QStringLiteral("У"), QStringLiteral("А"), 1, AnswerChoice::Right), missing); }),
             QStringLiteral("Unable to write to %1").arg(DisplayPath(AnswerLogPath(missing))));
    QCOMPARE(QnErrorText([&] {
                 AnswerRecord r = Answer(QStringLiteral("У"), QStringLiteral("А"), 1, AnswerChoice::Right);
                 r.digest = QStringLiteral("not a digest");
                 AppendAnswer(r, folder());
             }),
             QStringLiteral("Неверный отпечаток вопроса в записи ответа: \"not a digest\"."));
    // A record without a lesson is refused before anything is written. The same holds for the bad
    // digest above, so no log file appears in the existing folder.
    QCOMPARE(QnErrorText([&] { AppendAnswer(Answer(QString(), QStringLiteral("А"), 1, AnswerChoice::Right), folder()); }),
             QStringLiteral("В записи ответа нет кода занятия или имени файла вопросов."));
    QVERIFY(!QFile::exists(AnswerLogPath(folder())));
}

void TestAnswerLog::concurrentAppendsLoseNothing()
{
    constexpr int Writers = 4;
    constexpr int Each = 40;
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        // Each writer appends under its own student key, with levels running 0 to 15 and then
        // repeating.
        writers.emplace_back([this, w] {
            for (int i = 0; i < Each; ++i)
                AppendAnswer(Answer(QStringLiteral("УРОК"), QString::number(w), i % 16, AnswerChoice::Right), folder());
        });
    }
    for (std::thread &t : writers)
        t.join();
    const AnswerLog log = ReadAnswerLog(QString(), folder());
    QVERIFY(log.skipped.isEmpty());
    QCOMPARE(log.answers.size(), Writers * Each);
    for (int w = 0; w < Writers; ++w) {
        QVector<int> levels;
        for (const AnswerRecord &r : log.answers) {
            if (r.studentKey == RegisterKey(QString::number(w)))
                levels << r.level;
        }
        QCOMPARE(levels.size(), Each);
        // Each writer's levels come back complete and in the order it wrote them. Interleaved
        // appends therefore neither lose nor split a line.
        for (int i = 0; i < Each; ++i)
            QCOMPARE(levels.at(i), i % 16);
    }
}

// Runs the slots under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestAnswerLog)
#include "tst_answerlog.moc"
