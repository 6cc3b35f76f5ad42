#include "storecases.h"

#include "qnerror.h"
#include "questionfile.h"
#include "results.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList Names(const QVector<ResultRecord> &records)
{
    QStringList names;
    for (const ResultRecord &r : records)
        names << r.name;
    return names;
}

// The grade a count of right answers earns, as the game gives it (a server checks it).
QString Grade(int count)
{
    return count == 15 ? QStringLiteral("Отлично")
         : count >= 10 ? QStringLiteral("Хорошо")
         : count >= 5  ? QStringLiteral("Удовлетворительно")
                       : QStringLiteral("Неудовлетворительно");
}

// Results are recorded for registered lessons only on a server: every case registers its own.
void Register(ClassStore &store, const QStringList &codes)
{
    for (const QString &code : codes)
        store.saveLesson(code, Lesson{QString(), QString(), QString(), QStringLiteral("Урок"),
                                      QString(), QStringLiteral("урок.faq")});
}

const Lesson Physics{QStringLiteral("Физмат"), QStringLiteral("2"), QStringLiteral("ФМ-21"),
                     QStringLiteral("Физика"), QStringLiteral("Оптика; линзы"),
                     QStringLiteral("оптика.faq")};

// A lesson is found by its code in either letter case, Cyrillic too, and a second save
// replaces every field, an emptied one as well.
void LessonSavedAndLoaded(const StoreFactory &makeStore)
{
    const auto store = makeStore();
    store->saveLesson(QStringLiteral("физ-101"), Physics);
    const Lesson read = store->loadLesson(QStringLiteral("ФИЗ-101"), Lesson());
    QCOMPARE(read.faculty, Physics.faculty);
    QCOMPARE(read.course, Physics.course);
    QCOMPARE(read.group, Physics.group);
    QCOMPARE(read.discipline, Physics.discipline);
    QCOMPARE(read.topic, Physics.topic);
    QCOMPARE(read.questionFile, Physics.questionFile);
    QCOMPARE(store->questionFileOf(QStringLiteral("Физ-101")), Physics.questionFile);
    const Lesson titles = store->lessonTitles(QStringLiteral("ФИЗ-101"));
    QCOMPARE(titles.topic, Physics.topic);
    QVERIFY(titles.questionFile.isEmpty());

    Lesson changed = Physics;
    changed.group = QString();
    changed.questionFile = QStringLiteral("оптика-2.faq");
    store->saveLesson(QStringLiteral("ФИЗ-101"), changed);
    const Lesson again = makeStore()->loadLesson(QStringLiteral("физ-101"), Physics);
    QCOMPARE(again.group, QString());
    QCOMPARE(again.questionFile, changed.questionFile);
    QCOMPARE(again.faculty, Physics.faculty);
}

// A lesson that is not there: its fields stay as the caller had them, the titles are empty.
void MissingLesson(const StoreFactory &makeStore)
{
    const auto store = makeStore();
    store->saveLesson(QStringLiteral("ФИЗ-101"), Physics);
    const Lesson current{QStringLiteral("Ф"), QStringLiteral("К"), QStringLiteral("Г"),
                         QStringLiteral("Д"), QStringLiteral("Т"), QStringLiteral("в.faq")};
    const Lesson read = store->loadLesson(QStringLiteral("ФИЗ-102"), current);
    QCOMPARE(read.faculty, current.faculty);
    QCOMPARE(read.questionFile, current.questionFile);
    QVERIFY(store->lessonTitles(QStringLiteral("ФИЗ-102")).faculty.isEmpty());
    QVERIFY(store->questionFileOf(QStringLiteral("ФИЗ-102")).isEmpty());
}

// Without a layout for the screen, every part at its default and none registered.
void LayoutDefaults(const StoreFactory &makeStore)
{
    const Layout layout = makeStore()->layout(1280, 1024);
    const Layout defaults;
    QCOMPARE(layout.registered, false);
    QCOMPARE(layout.answerFont, defaults.answerFont);
    QCOMPARE(layout.ladderLeft, defaults.ladderLeft);
    QCOMPARE(layout.boardHeight, defaults.boardHeight);
}

// One attempt per name and lesson: a second one, in any letter case and from another seat, is
// told and stores nothing; the same name in another lesson is a first attempt.
void ResultRecordedOnce(const StoreFactory &makeStore)
{
    const auto seat = makeStore();
    const QString lesson = QStringLiteral("ИНФ-1");
    Register(*seat, {lesson, QStringLiteral("ИНФ-2")});
    QVERIFY(!seat->hasPlayed(lesson, QStringLiteral("ПЕТРОВ П.П.")));
    QCOMPARE(seat->recordResult(lesson, QStringLiteral("ПЕТРОВ П.П."), 7, Grade(7)),
             RecordOutcome::Stored);
    const auto otherSeat = makeStore();
    QVERIFY(otherSeat->hasPlayed(QStringLiteral("инф-1"), QStringLiteral("петров п.п.")));
    QCOMPARE(otherSeat->recordResult(lesson, QStringLiteral("Петров П.П."), 15,
                                     QStringLiteral("Отлично")),
             RecordOutcome::AlreadyPlayed);
    const QVector<ResultRecord> results = seat->lessonResults(lesson);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).name, QStringLiteral("ПЕТРОВ П.П."));
    QCOMPARE(results.at(0).count, QStringLiteral("7"));
    QCOMPARE(results.at(0).grade, Grade(7));
    QCOMPARE(seat->recordResult(QStringLiteral("ИНФ-2"), QStringLiteral("ПЕТРОВ П.П."), 0,
                                QStringLiteral("Неудовлетворительно")),
             RecordOutcome::Stored);
}

// Names come back exactly as recorded, whatever they hold, in the order they were recorded,
// and only in their own lesson.
void NamesAsTypedInRecordedOrder(const StoreFactory &makeStore)
{
    const QStringList names{
        QStringLiteral("О'БРАЙЕН \"МЛ.\""),   QStringLiteral("ИВАНОВ; ПЕТРОВ"),
        QStringLiteral("'СИДОРОВ'"),           QStringLiteral("  ПРОБЕЛЫ ПО КРАЯМ  "),
        QStringLiteral("[ЁЖИКОВ]=Ё.Ё. %20 ~"), QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
        QStringLiteral("ANDERSEN H.C."),
    };
    const auto store = makeStore();
    Register(*store, {QStringLiteral("ХИМ-1"), QStringLiteral("ИНФ-1")});
    QCOMPARE(store->recordResult(QStringLiteral("ХИМ-1"), QStringLiteral("ЧУЖОЙ"), 3, Grade(3)),
             RecordOutcome::Stored);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(store->recordResult(QStringLiteral("ИНФ-1"), names.at(i), i, Grade(i)),
                 RecordOutcome::Stored);
    const QVector<ResultRecord> results = makeStore()->lessonResults(QStringLiteral("ИНФ-1"));
    QCOMPARE(Names(results), names);
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(results.at(i).count, QString::number(i));
        QVERIFY2(store->hasPlayed(QStringLiteral("ИНФ-1"), names.at(i)), qPrintable(names.at(i)));
    }
}

// Clearing one lesson keeps a copy (the store says where) and leaves the other lessons as they
// were; the cleared names may play again.
void ClearKeepsACopy(const StoreFactory &makeStore)
{
    const auto store = makeStore();
    Register(*store, {QStringLiteral("А-1"), QStringLiteral("Б-1")});
    QCOMPARE(store->recordResult(QStringLiteral("А-1"), QStringLiteral("ПЕРВЫЙ"), 5, Grade(5)),
             RecordOutcome::Stored);
    QCOMPARE(store->recordResult(QStringLiteral("Б-1"), QStringLiteral("ВТОРОЙ"), 9, Grade(9)),
             RecordOutcome::Stored);
    QCOMPARE(store->recordResult(QStringLiteral("А-1"), QStringLiteral("ТРЕТИЙ"), 1, Grade(1)),
             RecordOutcome::Stored);
    QTemporaryDir copies;
    const QString where = store->clearLesson(QStringLiteral("а-1"), [&] {
        return copies.filePath(QStringLiteral("copy"));
    });
    QVERIFY(!where.isEmpty());
    QVERIFY(store->lessonResults(QStringLiteral("А-1")).isEmpty());
    QVERIFY(!store->hasPlayed(QStringLiteral("А-1"), QStringLiteral("ПЕРВЫЙ")));
    QCOMPARE(Names(store->lessonResults(QStringLiteral("Б-1"))), QStringList{QStringLiteral("ВТОРОЙ")});
    QCOMPARE(store->recordResult(QStringLiteral("А-1"), QStringLiteral("ПЕРВЫЙ"), 6, Grade(6)),
             RecordOutcome::Stored);
}

// A base stored under its name is listed and given back byte for byte, with the explanation
// document it names; what the store lacks is not given.
void BaseAndDocument(const StoreFactory &makeStore)
{
    QTemporaryDir teacher; // where the teacher keeps the base's documents
    QFile doc(teacher.filePath(QStringLiteral("опыт.htm")));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.write("<html>Опыт</html>");
    doc.close();
    QuestionRow row;
    row.level = 1;
    row.QQ = QStringLiteral("Что преломляет свет?");
    row.A1 = QStringLiteral("Линза");
    row.A2 = QStringLiteral("Зеркало");
    row.A3 = QStringLiteral("Экран");
    row.A4 = QStringLiteral("Тень");
    row.A5 = QStringLiteral("опыт.htm");
    const QByteArray bytes = QuestionFileBytes({row});

    const auto store = makeStore();
    QVERIFY(store->localBase(QStringLiteral("оптика.faq")).isEmpty());
    store->storeBase(QStringLiteral("оптика.faq"), bytes, teacher.path());
    QVERIFY(makeStore()->bases().contains(QStringLiteral("оптика.faq")));
    QCOMPARE(FileBytes(store->localBase(QStringLiteral("оптика.faq"))), bytes);
    QCOMPARE(FileBytes(store->localDocument(QStringLiteral("опыт.htm"))),
             QByteArray("<html>Опыт</html>"));
    QVERIFY(store->localBase(QStringLiteral("механика.faq")).isEmpty());
}

AnswerRecord Answer(const QString &lesson, const QString &name, int level, AnswerChoice choice,
                    unsigned lifelines, int seconds)
{
    return AnswerRecord{lesson, RegisterKey(name), QStringLiteral("урок.faq"),
                        QuestionDigest(QStringLiteral("Вопрос %1").arg(level), QStringLiteral("да")),
                        level, choice, lifelines, seconds};
}

// Clears a lesson as the grade sheet does: a store that keeps a register file keeps its answers
// in the log beside it, which is cleared on its own.
void ClearAsTheGradeSheetDoes(ClassStore &store, const QString &lesson)
{
    store.clearLesson(lesson, [] { return QStringLiteral("copy"); });
    if (!store.registerFile().isEmpty())
        ClearLessonAnswers(lesson, QFileInfo(store.registerFile()).absolutePath() + QLatin1Char('/'));
}

// Answers come back, to another seat too, as recorded: in order, every choice and lifeline, only
// the lesson's own; clearing the lesson takes them away and leaves the other lesson's; a store
// that can bring results back brings the answers back with them.
void AnswersRecordedReadAndCleared(const StoreFactory &makeStore)
{
    const auto store = makeStore();
    Register(*store, {QStringLiteral("ИСТ-1"), QStringLiteral("ИСТ-2")});
    const QVector<AnswerRecord> mine{
        Answer(QStringLiteral("ИСТ-1"), QStringLiteral("ПЕТРОВ П.П."), 1, AnswerChoice::Right, NoLifeline, 4),
        Answer(QStringLiteral("ИСТ-1"), QStringLiteral("ПЕТРОВ П.П."), 2, AnswerChoice::Fourth,
               FiftyFifty | PhoneAFriend, 86400),
        Answer(QStringLiteral("ИСТ-1"), QStringLiteral("О'БРАЙЕН; \"МЛ.\""), 0, AnswerChoice::Stopped,
               AudiencePoll, 0),
        Answer(QStringLiteral("ИСТ-1"), QStringLiteral("СИДОРОВ"), 15, AnswerChoice::Third,
               FiftyFifty | AudiencePoll | PhoneAFriend, 31),
    };
    const AnswerRecord other =
        Answer(QStringLiteral("ИСТ-2"), QStringLiteral("ПЕТРОВ П.П."), 3, AnswerChoice::Second, NoLifeline, 9);
    store->recordAnswer(mine.at(0));
    store->recordAnswer(other);
    for (int i = 1; i < mine.size(); ++i)
        store->recordAnswer(mine.at(i));
    QCOMPARE(store->recordResult(QStringLiteral("ИСТ-1"), QStringLiteral("ПЕТРОВ П.П."), 2, Grade(2)),
             RecordOutcome::Stored);

    const AnswerLog read = makeStore()->lessonAnswers(QStringLiteral("ист-1"));
    QCOMPARE(read.answers, mine);
    QVERIFY(read.skipped.isEmpty());
    QCOMPARE(store->lessonAnswers(QStringLiteral("ИСТ-2")).answers, QVector<AnswerRecord>{other});
    QVERIFY(store->lessonAnswers(QStringLiteral("ИСТ-3")).answers.isEmpty());

    ClearAsTheGradeSheetDoes(*store, QStringLiteral("ИСТ-1"));
    QVERIFY(store->lessonAnswers(QStringLiteral("ИСТ-1")).answers.isEmpty());
    QCOMPARE(store->lessonAnswers(QStringLiteral("ИСТ-2")).answers, QVector<AnswerRecord>{other});
    if (store->isServer()) {
        QCOMPARE(store->bringBack(QStringLiteral("ИСТ-1")), 1);
        QCOMPARE(store->lessonAnswers(QStringLiteral("ИСТ-1")).answers, mine);
        QCOMPARE(store->lessonResults(QStringLiteral("ИСТ-1")).size(), 1);
    }
}

// An answer the log could not hold is refused and leaves nothing behind.
void AnswerOutOfRangeRefused(const StoreFactory &makeStore)
{
    const auto store = makeStore();
    Register(*store, {QStringLiteral("ИСТ-1")});
    AnswerRecord level = Answer(QStringLiteral("ИСТ-1"), QStringLiteral("ПЕТРОВ"), 1, AnswerChoice::Right, NoLifeline, 1);
    level.level = 16;
    AnswerRecord key = level;
    key.level = 1;
    key.studentKey = QStringLiteral("петров");
    AnswerRecord seconds = key;
    seconds.studentKey = RegisterKey(QStringLiteral("ПЕТРОВ"));
    seconds.seconds = -1;
    for (const AnswerRecord &bad : {level, key, seconds})
        QVERIFY_THROWS_EXCEPTION(QnError, store->recordAnswer(bad));
    QVERIFY(store->lessonAnswers(QStringLiteral("ИСТ-1")).answers.isEmpty());
}

const std::map<QString, void (*)(const StoreFactory &)> &Cases()
{
    static const std::map<QString, void (*)(const StoreFactory &)> cases{
        {QStringLiteral("lesson saved and loaded"), LessonSavedAndLoaded},
        {QStringLiteral("missing lesson"), MissingLesson},
        {QStringLiteral("layout defaults"), LayoutDefaults},
        {QStringLiteral("result recorded once"), ResultRecordedOnce},
        {QStringLiteral("names as typed in recorded order"), NamesAsTypedInRecordedOrder},
        {QStringLiteral("clear keeps a copy"), ClearKeepsACopy},
        {QStringLiteral("base and document"), BaseAndDocument},
        {QStringLiteral("answers recorded, read and cleared"), AnswersRecordedReadAndCleared},
        {QStringLiteral("answer out of range refused"), AnswerOutOfRangeRefused},
    };
    return cases;
}

} // namespace

QStringList StoreCaseNames()
{
    QStringList names;
    for (const auto &entry : Cases())
        names << entry.first;
    return names;
}

void RunStoreCase(const QString &name, const StoreFactory &makeStore)
{
    const auto found = Cases().find(name);
    QVERIFY2(found != Cases().end(), qPrintable(name));
    found->second(makeStore);
}
