/*
 * Tests the editor's lesson storage in a temporary folder. This covers the faculty reference list,
 * kept as CP1251 lines joined by CR LF, and lesson pages written through a FolderStore together
 * with a topic map from topic to question file. It also covers matching a saved base file against
 * the names a server holds it under. Each test starts from init, which clears files that earlier
 * tests left behind, and many tests expect a QnError whose message names the offending character
 * or field. Refused input must leave the files, and the caller's box and items, as they were.
 */
#include "folderstore.h"
#include "lessons.h"

#include "cp1251.h"
#include "qnerror.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestEditorLessons : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void confirmReferenceEntry_data();
    void confirmReferenceEntry();
    void referenceEntryThatCannotBeOneLineIsRefused_data();
    void referenceEntryThatCannotBeOneLineIsRefused();
    void unwritableListKeepsTheCapitalsAndAddsNothing();
    void referenceListKeepsEmptyLines();
    void savedLessonReadsBackAndFillsTheTopicMap();
    void topicWithoutTextStaysOutOfTheMap();
    void lessonTheFilesCannotCarryIsRefusedBeforeAnyWrite_data();
    void lessonTheFilesCannotCarryIsRefusedBeforeAnyWrite();
    void serverNamesOfASavedFile_data();
    void serverNamesOfASavedFile();

private:
    // Path of the faculty list, directly in the temporary folder, where init can remove it.
    QString list() const { return m_folder + FacultyListName(); }

    QTemporaryDir m_dir;
    // Ends with a slash so that file names can be appended directly.
    QString m_folder;
    // Built from m_dir's path, so m_dir must stay declared before it to be constructed first.
    FolderStore m_store{m_dir.path()};
};

void TestEditorLessons::init()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.path() + QLatin1Char('/');
    // The temporary folder is shared by every test and data row, so these files are removed to
    // give each a fresh start; serverNamesOfASavedFile rewrites its own files and link.
    for (const QString &name : {FacultyListName(), TopicMapFileName(), QStringLiteral("vorbal.ini")})
        QFile::remove(m_folder + name);
}

void TestEditorLessons::confirmReferenceEntry_data()
{
    QTest::addColumn<QByteArray>("file"); // list file before, null when missing
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");     // the box's text afterwards
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("fileAfter"); // null: no file

    // Typed text is upper-cased with its surrounding blanks kept, and a new list gets no trailing
    // line break.
    QTest::newRow("first entry: capitals, blanks kept, no line break")
        << QByteArray() << QStringList{} << QStringLiteral(" физмат ")
        << QStringLiteral(" ФИЗМАТ ") << true << QStringLiteral(" ФИЗМАТ ");
    QTest::newRow("second entry after CR LF")
        << ToCp1251(QStringLiteral("ФИЗМАТ")) << QStringList{QStringLiteral("ФИЗМАТ")}
        << QStringLiteral("химфак") << QStringLiteral("ХИМФАК") << true
        << QStringLiteral("ФИЗМАТ\r\nХИМФАК");
    // Text already in the items adds nothing and returns false.
    QTest::newRow("leaving again adds nothing")
        << ToCp1251(QStringLiteral("ФИЗМАТ")) << QStringList{QStringLiteral("ФИЗМАТ")}
        << QStringLiteral("ФИЗМАТ") << QStringLiteral("ФИЗМАТ") << false
        << QStringLiteral("ФИЗМАТ");
    // The match is made after upper-casing and is case-sensitive, so ФИЗМАТ does not match физмат
    // and is appended.
    QTest::newRow("an entry in small letters is no match")
        << ToCp1251(QStringLiteral("физмат")) << QStringList{QStringLiteral("физмат")}
        << QStringLiteral("физмат") << QStringLiteral("ФИЗМАТ") << true
        << QStringLiteral("физмат\r\nФИЗМАТ");
    // Blank-only text is neither upper-cased nor stored, and no file is created.
    QTest::newRow("only blanks: untouched") << QByteArray() << QStringList{}
                                            << QStringLiteral("   ") << QStringLiteral("   ")
                                            << false << QString();
}

void TestEditorLessons::confirmReferenceEntry()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, items);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(bool, added);
    QFETCH(QString, fileAfter);
    if (!file.isNull())
        WriteBytes(list(), file);
    QString box = typed;
    QStringList boxItems = items;
    QCOMPARE(SaveReferenceEntry(box, boxItems, list()), added);
    QCOMPARE(box, text);
    // On success the upper-cased text is appended to the items as well.
    QCOMPARE(boxItems, added ? items + QStringList{text} : items);
    QCOMPARE(QFile::exists(list()), !fileAfter.isNull());
    QCOMPARE(ReadBytes(list()), ToCp1251(fileAfter));
}

void TestEditorLessons::referenceEntryThatCannotBeOneLineIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("line break") << QStringLiteral("физ\nмат") << QStringLiteral("перенос строки");
    QTest::newRow("outside CP1251") << QStringLiteral("физмат ✓") << QStringLiteral("«✓»");
}

void TestEditorLessons::referenceEntryThatCannotBeOneLineIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QString box = typed;
    QStringList items{QStringLiteral("ХИМФАК")};
    const QString message = QnErrorText([&] { SaveReferenceEntry(box, items, list()); });
    QVERIFY2(message.contains(reason), qPrintable(message));
    // After this refusal the box keeps its typed case, unlike with an unwritable list, so these
    // checks run before upper-casing.
    QCOMPARE(box, typed);
    QCOMPARE(items, QStringList{QStringLiteral("ХИМФАК")});
    QVERIFY(!QFile::exists(list()));
}

void TestEditorLessons::unwritableListKeepsTheCapitalsAndAddsNothing()
{
    // A file in a subfolder that does not exist cannot be created.
    const QString missing = m_folder + QStringLiteral("нет/") + FacultyListName();
    QString box = QStringLiteral("физмат");
    QStringList items;
    const QString message = QnErrorText([&] { SaveReferenceEntry(box, items, missing); });
    QVERIFY2(message.startsWith(QStringLiteral("Cannot create file")), qPrintable(message));
    // The text is upper-cased before the write fails, and the items stay untouched.
    QCOMPARE(box, QStringLiteral("ФИЗМАТ"));
    QCOMPARE(items, QStringList{});
}

void TestEditorLessons::referenceListKeepsEmptyLines()
{
    // A missing list reads as empty.
    QCOMPARE(LoadReferenceList(list()), QStringList{});
    WriteBytes(list(), ToCp1251(QStringLiteral("ФИЗМАТ\r\n\r\n ХИМФАК ")));
    // Lines are split at CR LF; the empty line is kept as an empty string, and so are the blanks
    // around ХИМФАК.
    QCOMPARE(LoadReferenceList(list()),
             (QStringList{QStringLiteral("ФИЗМАТ"), QString(), QStringLiteral(" ХИМФАК ")}));
}

void TestEditorLessons::savedLessonReadsBackAndFillsTheTopicMap()
{
    // The question file is given in quotes, with blanks inside the path.
    const Lesson first{QStringLiteral("ФИЗМАТ"), QStringLiteral("2"), QStringLiteral("Ф-21"),
                       QStringLiteral("ФИЗИКА"), QStringLiteral("Оптика"),
                       QStringLiteral("\"/home/t/мои вопросы/оптика.faq\"")};
    SaveLessonPage(QStringLiteral("ФИЗ-1"), first, m_store, m_folder);
    Lesson second = first;
    second.topic = QStringLiteral("Механика");
    second.questionFile = QStringLiteral("/q/мех.faq");
    SaveLessonPage(QStringLiteral("ФИЗ-2"), second, m_store, m_folder);
    second.questionFile = QStringLiteral("/q/мех2.faq");
    // Механика is saved twice with different files; the map must list the topic once and keep the
    // later file.
    SaveLessonPage(QStringLiteral("ФИЗ-3"), second, m_store, m_folder);

    // The lesson is read back by its lower-case code, so the lookup must ignore letter case.
    const Lesson read = LoadLesson(QStringLiteral("физ-1"), Lesson(), m_folder);
    QCOMPARE(read.faculty, first.faculty);
    QCOMPARE(read.topic, first.topic);
    // The quotes are dropped when the file is read back.
    QCOMPARE(read.questionFile, QStringLiteral("/home/t/мои вопросы/оптика.faq"));

    QCOMPARE(LoadTopics(m_folder), (QStringList{QStringLiteral("Оптика"), QStringLiteral("Механика")}));
    QCOMPARE(TopicQuestionFile(QStringLiteral("Оптика"), m_folder),
             QStringLiteral("/home/t/мои вопросы/оптика.faq"));
    QCOMPARE(TopicQuestionFile(QStringLiteral("Механика"), m_folder), QStringLiteral("/q/мех2.faq"));
    // A prefix of a topic finds nothing.
    QCOMPARE(TopicQuestionFile(QStringLiteral("Опт"), m_folder), QString());
}

void TestEditorLessons::topicWithoutTextStaysOutOfTheMap()
{
    // A topic of only blanks keeps the topic map from being created, while the lesson and its
    // question file are still saved.
    SaveLessonPage(QStringLiteral("ФИЗ-1"), {QString(), QString(), QString(), QString(),
                                             QStringLiteral("  "), QStringLiteral("a.faq")},
                   m_store, m_folder);
    QCOMPARE(FindQuestionFile(QStringLiteral("ФИЗ-1"), m_folder), QStringLiteral("a.faq"));
    QVERIFY(!QFile::exists(TopicMapPath(m_folder)));
}

void TestEditorLessons::lessonTheFilesCannotCarryIsRefusedBeforeAnyWrite_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("faculty");
    QTest::addColumn<QString>("questionFile");
    QTest::addColumn<QString>("reason");
    const QString t = QStringLiteral("Оптика");
    const QString q = QStringLiteral("/q/a.faq");
    QTest::newRow("empty code") << QStringLiteral("  ") << t << QString() << q
                                << QStringLiteral("Не задан шифр занятия!");
    QTest::newRow("code with ]") << QStringLiteral("Ф]1") << t << QString() << q
                                 << QStringLiteral("знак «]»");
    QTest::newRow("code with a line break") << QStringLiteral("Ф\r\n1") << t << QString() << q
                                            << QStringLiteral("перенос строки");
    QTest::newRow("code outside CP1251") << QStringLiteral("ФИЗ-①") << t << QString() << q
                                         << QStringLiteral("«①»");
    QTest::newRow("topic with =") << QStringLiteral("Ф1") << QStringLiteral("E=mc2") << QString()
                                  << q << QStringLiteral("знак «=»");
    QTest::newRow("topic opening with [") << QStringLiteral("Ф1") << QStringLiteral("[2] Оптика")
                                          << QString() << q << QStringLiteral("знака «[»");
    // Leading blanks are skipped before this check, so " ;Оптика" opens with ; and is refused.
    QTest::newRow("topic opening with ;") << QStringLiteral("Ф1") << QStringLiteral(" ;Оптика")
                                          << QString() << q << QStringLiteral("знака «;»");
    QTest::newRow("topic outside CP1251") << QStringLiteral("Ф1") << QStringLiteral("Łódź")
                                          << QString() << q << QStringLiteral("«Ł»");
    // For this field the message names the field rather than the character.
    QTest::newRow("faculty with a line break") << QStringLiteral("Ф1") << t
                                               << QStringLiteral("ФИЗ\nМАТ") << q
                                               << QStringLiteral("Факультет");
    QTest::newRow("question file outside CP1251") << QStringLiteral("Ф1") << t << QString()
                                                  << QStringLiteral("/q/zażółć.faq")
                                                  << QStringLiteral("«ż»");
}

void TestEditorLessons::lessonTheFilesCannotCarryIsRefusedBeforeAnyWrite()
{
    QFETCH(QString, code);
    QFETCH(QString, topic);
    QFETCH(QString, faculty);
    QFETCH(QString, questionFile);
    QFETCH(QString, reason);
    Lesson lesson;
    lesson.faculty = faculty;
    lesson.topic = topic;
    lesson.questionFile = questionFile;
    const QString message = QnErrorText([&] { SaveLessonPage(code, lesson, m_store, m_folder); });
    QVERIFY2(message.contains(reason), qPrintable(message));
    // Every field is checked before anything is written, so neither vorbal.ini nor the topic map
    // appears.
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("vorbal.ini")));
    QVERIFY(!QFile::exists(TopicMapPath(m_folder)));
}

QTEST_GUILESS_MAIN(TestEditorLessons)
#include "test_editor_lessons.moc"

// A server holds a base under the name a lesson gave it: a full path, a name in the data folder,
// a quoted path with blanks. A saved file answers to every such name that is the same file, and
// to no other.
void TestEditorLessons::serverNamesOfASavedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("names");

    QTest::newRow("full path") << QStringLiteral("%1bio.faq") << true;
    QTest::newRow("name in the data folder") << QStringLiteral("bio.faq") << true;
    QTest::newRow("roundabout path") << QStringLiteral("%1sub/../bio.faq") << true;
    QTest::newRow("quoted, blanks around") << QStringLiteral(" \"%1bio.faq\" ") << true;
    QTest::newRow("through a link") << QStringLiteral("link.faq") << true;
    QTest::newRow("another file") << QStringLiteral("chem.faq") << false;
    QTest::newRow("same name in another folder") << QStringLiteral("%1sub/bio.faq") << false;
    QTest::newRow("a file not here") << QStringLiteral("gone.faq") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestEditorLessons::serverNamesOfASavedFile()
{
    QFETCH(QString, name);
    QFETCH(bool, names);
    // Each %1 in a row stands for the folder, with its trailing slash.
    name.replace(QStringLiteral("%1"), m_folder);
    QVERIFY(QDir().mkpath(m_folder + QStringLiteral("sub")));
    for (const QString &file : {QStringLiteral("bio.faq"), QStringLiteral("chem.faq"),
                                QStringLiteral("sub/bio.faq")})
        WriteBytes(m_folder + file, "1\r\n");
    // QFile::link will not replace an existing file, and the link outlives earlier rows, so it is
    // removed first.
    QFile::remove(m_folder + QStringLiteral("link.faq"));
    QVERIFY(QFile::link(m_folder + QStringLiteral("bio.faq"), m_folder + QStringLiteral("link.faq")));

    // other.faq is held too but never exists, so only the row's name may come back, and only when
    // it resolves to bio.faq.
    const QStringList held{QStringLiteral("other.faq"), name};
    QCOMPARE(ServerNamesOf(m_folder + QStringLiteral("bio.faq"), held, m_folder),
             names ? QStringList{name} : QStringList{});
}
