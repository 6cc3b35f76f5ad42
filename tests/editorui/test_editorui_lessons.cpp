/*
 * Drives the lessons page through its widgets, found by objectName, over a new temporary program
 * folder that init fills with a CP1251 faculty list and a two-entry topic map. Each test types
 * keys, moves the focus or clicks, then checks the widgets, the list files read back as raw bytes,
 * and the registry through LoadLesson and TopicQuestionFile. The error and file-dialog hooks take
 * the place of message boxes and dialogs, so messages pile up in m_errors and dialog answers are
 * scripted. init also makes the page the active window and moves the current directory into the
 * folder; cleanup destroys the page before it restores the directory and removes the folder.
 */
#include "folderstore.h"
#include "lessonspage.h"

#include "cp1251.h"
#include "lessons.h"
#include "inifile.h"
#include "registry.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Types text into the widget key by key, Cyrillic too (QTest::keyClicks knows only ASCII keys).
void Type(QWidget *widget, const QString &text)
{
    // Each character goes as its own click with Key_unknown and the character as event text, so
    // the widget gets exactly the text it would get from a keyboard layout, whatever the key.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// Every test starts from the folder and page that init builds, so no state carries from one test
// to the next.
class TestEditorUiLessons : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listsComeFromTheFilesAtStart();
    void codeFieldTurnsLettersIntoCapitals();
    void leavingFacultyOrDisciplineConfirmsTheEntry_data();
    void leavingFacultyOrDisciplineConfirmsTheEntry();
    void savingWhileStillInTheFacultyBoxSavesItAsTyped();
    void leavingTheCodeLoadsARegisteredLessonAndKeepsTheFieldsOtherwise();
    void topicLooksUpItsQuestionFileAsTyped();
    void browseButtonOpensTheDialogWhereTheFileIs();
    void refusalsAndWriteErrorsReachTheErrorBoxAndKeepTheFields();
    void helpButtonAsksForThePageHelp();

private:
    // Uses qFatal, not QVERIFY, because QVERIFY's early return only compiles in a void function; a
    // missing control stops the whole run.
    template <typename W> W *find(const char *name)
    {
        W *w = m_page->findChild<W *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    // Puts the focus into `from`, types `text` there when given, then moves on to `to`.
    void leave(QWidget *from, QWidget *to);
    QStringList items(QComboBox *box) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_oldCurrent;
    std::unique_ptr<FolderStore> m_store;
    std::unique_ptr<LessonsPage> m_page;
    QStringList m_errors;
};

void TestEditorUiLessons::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = m_dir->path() + QLatin1Char('/');
    // The reference lists are addressed in the current directory, as in the program folder.
    m_oldCurrent = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    WriteBytes(m_folder + FacultyListName(), ToCp1251(QStringLiteral("ФИЗМАТ\r\n\r\nХИМФАК")));
    IniWriteText(TopicMapPath(m_folder), TopicSection(), QStringLiteral("Оптика"),
                 QStringLiteral("/q/оптика.faq"));
    IniWriteText(TopicMapPath(m_folder), TopicSection(), QStringLiteral("Механика"),
                 QStringLiteral("/q/мех.faq"));
    m_store = std::make_unique<FolderStore>(m_folder);
    m_page = std::make_unique<LessonsPage>(*m_store, m_folder);
    m_errors.clear();
    m_page->errorHook = [this](const QString &text) { m_errors << text; };
    m_page->show();
    QApplication::setActiveWindow(m_page.get());
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
}

void TestEditorUiLessons::cleanup()
{
    m_page.reset();
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
}

// The focus is first put into `from` so that moving it to `to` really takes it out of `from`; each
// QTRY_VERIFY waits until the window system has delivered the focus change.
void TestEditorUiLessons::leave(QWidget *from, QWidget *to)
{
    // MouseFocusReason and TabFocusReason match how a user would click into one box and tab away
    // from it.
    from->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(from->hasFocus());
    to->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(to->hasFocus());
}

// Gives the items in the box's own order, empty entries included, so tests can compare whole
// lists.
QStringList TestEditorUiLessons::items(QComboBox *box) const
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

void TestEditorUiLessons::listsComeFromTheFilesAtStart()
{
    // The blank middle line of the faculty file becomes an empty item between the two names.
    QCOMPARE(items(find<QComboBox>("facultyBox")),
             (QStringList{QStringLiteral("ФИЗМАТ"), QString(), QStringLiteral("ХИМФАК")}));
    // There is no discipline list file in the folder, so the box starts empty.
    QCOMPARE(items(find<QComboBox>("disciplineBox")), QStringList{});
    // The topics come in the order they were written to the map, Оптика before Механика.
    QCOMPARE(items(find<QComboBox>("topicBox")),
             (QStringList{QStringLiteral("Оптика"), QStringLiteral("Механика")}));
}

void TestEditorUiLessons::codeFieldTurnsLettersIntoCapitals()
{
    auto *code = find<QLineEdit>("lessonCodeField");
    code->setFocus();
    Type(code, QStringLiteral("физ-1a"));
    // The Latin a is raised to A just like the Cyrillic letters; the hyphen and the digit are left
    // as they are.
    QCOMPARE(code->text(), QStringLiteral("ФИЗ-1A"));
    QTest::keyClick(code, Qt::Key_Home);
    // Typing at the start checks that the conversion leaves the cursor where it was: the new
    // letter comes before the old text instead of being pushed to the end.
    Type(code, QStringLiteral("я"));
    QCOMPARE(code->text(), QStringLiteral("ЯФИЗ-1A"));
}

void TestEditorUiLessons::leavingFacultyOrDisciplineConfirmsTheEntry_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("before");
    // The faculty file written in init has no line break after ХИМФАК, yet this row expects one in
    // front of the new entry, so the page has to add the CRLF before appending.
    QTest::newRow("faculty into VORB1.SPR") << QStringLiteral("facultyBox") << FacultyListName()
                                            << ToCp1251(QStringLiteral("ФИЗМАТ\r\n\r\nХИМФАК\r\n"));
    // With no discipline file at all, the expected file holds just the entry, with no line break
    // anywhere.
    QTest::newRow("discipline into a new VORB2.SPR") << QStringLiteral("disciplineBox")
                                                     << DisciplineListName() << QByteArray();
}

void TestEditorUiLessons::leavingFacultyOrDisciplineConfirmsTheEntry()
{
    QFETCH(QString, box);
    QFETCH(QString, list);
    QFETCH(QByteArray, before);
    auto *combo = m_page->findChild<QComboBox *>(box);
    QVERIFY(combo);
    const QStringList itemsBefore = items(combo);
    combo->setFocus();
    QTRY_VERIFY(combo->hasFocus());
    // The blanks at both ends are typed on purpose: the test expects them to be kept, not trimmed.
    Type(combo, QStringLiteral(" геофак "));
    leave(combo, find<QLineEdit>("courseField"));
    QCOMPARE(combo->currentText(), QStringLiteral(" ГЕОФАК "));
    QCOMPARE(items(combo), itemsBefore + QStringList{QStringLiteral(" ГЕОФАК ")});
    const QByteArray entry = ToCp1251(QStringLiteral(" ГЕОФАК "));
    // Worked example for the faculty row: ФИЗМАТ, CRLF, CRLF, ХИМФАК, CRLF, then " ГЕОФАК " with
    // no break after it. An empty or break-terminated `before` only gets the entry appended.
    QCOMPARE(ReadBytes(m_folder + list),
             (before.isEmpty() || before.endsWith('\n')) ? before + entry : before + "\r\n" + entry);
    // Leaving again adds nothing more.
    leave(combo, find<QLineEdit>("courseField"));
    // A second leave with the same text must neither add a duplicate item nor write the entry into
    // the file a second time.
    QCOMPARE(items(combo).size(), itemsBefore.size() + 1);
    QCOMPARE(ReadBytes(m_folder + list).count(entry), 1);
}

void TestEditorUiLessons::savingWhileStillInTheFacultyBoxSavesItAsTyped()
{
    auto *code = find<QLineEdit>("lessonCodeField");
    auto *faculty = find<QComboBox>("facultyBox");
    code->setFocus();
    Type(code, QStringLiteral("гео-1"));
    find<QLineEdit>("courseField")->setText(QStringLiteral("3"));
    find<QLineEdit>("groupField")->setText(QStringLiteral("Г-31"));
    find<QComboBox>("disciplineBox")->setEditText(QStringLiteral("ГЕОЛОГИЯ"));
    find<QComboBox>("topicBox")->setEditText(QStringLiteral("Минералы"));
    find<QLineEdit>("questionFileField")->setText(QStringLiteral("/q/мин.faq"));
    // Faculty is typed last and the focus stays in it, so the box is never left and its entry is
    // never confirmed.
    faculty->setFocus();
    QTRY_VERIFY(faculty->hasFocus());
    Type(faculty, QStringLiteral("геофак"));

    QTest::mouseClick(find<QToolButton>("saveLessonButton"), Qt::LeftButton);

    QVERIFY(m_errors.isEmpty());
    // LoadLesson is given the code in capitals, because the code field turned the typed гео-1 into
    // ГЕО-1.
    const Lesson saved = LoadLesson(QStringLiteral("ГЕО-1"), Lesson(), m_folder);
    // The faculty is saved in lower case as typed: only leaving the box would have turned it into
    // capitals.
    QCOMPARE(saved.faculty, QStringLiteral("геофак"));
    QCOMPARE(saved.course, QStringLiteral("3"));
    QCOMPARE(saved.group, QStringLiteral("Г-31"));
    QCOMPARE(saved.discipline, QStringLiteral("ГЕОЛОГИЯ"));
    QCOMPARE(saved.topic, QStringLiteral("Минералы"));
    QCOMPARE(saved.questionFile, QStringLiteral("/q/мин.faq"));
    // Saving also records the topic's question file in the topic map.
    QCOMPARE(TopicQuestionFile(QStringLiteral("Минералы"), m_folder), QStringLiteral("/q/мин.faq"));
    // The faculty list file is left byte for byte as init wrote it, because saving does not
    // confirm the box's entry.
    QCOMPARE(ReadBytes(m_folder + FacultyListName()),
             ToCp1251(QStringLiteral("ФИЗМАТ\r\n\r\nХИМФАК")));

    // After a successful save every field is empty, ready for the next lesson.
    for (const char *name : {"lessonCodeField", "courseField", "groupField", "questionFileField"})
        QVERIFY2(find<QLineEdit>(name)->text().isEmpty(), name);
    for (const char *name : {"facultyBox", "disciplineBox", "topicBox"})
        QVERIFY2(find<QComboBox>(name)->currentText().isEmpty(), name);
    // The topic map now holds Минералы, but the topic box's list is not reloaded after the save.
    QVERIFY(!items(find<QComboBox>("topicBox")).contains(QStringLiteral("Минералы")));
}

void TestEditorUiLessons::leavingTheCodeLoadsARegisteredLessonAndKeepsTheFieldsOtherwise()
{
    // The six values are faculty, course, group, discipline, topic and question file, in the same
    // order as the `filled` list below.
    SaveLesson(QStringLiteral("ФИЗ-1"),
               {QStringLiteral("ФИЗМАТ"), QStringLiteral("2"), QStringLiteral("Ф-21"),
                QStringLiteral("ФИЗИКА"), QStringLiteral("Механика"), QStringLiteral("/q/свой.faq")},
               m_folder);
    auto *code = find<QLineEdit>("lessonCodeField");
    code->setFocus();
    // Typed in lower case, it reaches the registry lookup as ФИЗ-1 through the capitals
    // conversion.
    Type(code, QStringLiteral("физ-1"));
    // Tab leaves the code field, and leaving is what triggers the lookup.
    QTest::keyClick(code, Qt::Key_Tab);
    QVERIFY(!code->hasFocus());
    const QStringList filled{find<QComboBox>("facultyBox")->currentText(),
                             find<QLineEdit>("courseField")->text(),
                             find<QLineEdit>("groupField")->text(),
                             find<QComboBox>("disciplineBox")->currentText(),
                             find<QComboBox>("topicBox")->currentText(),
                             find<QLineEdit>("questionFileField")->text()};
    // The question file comes from the lesson's own entry, not from the topic map, which gives
    // /q/мех.faq for Механика.
    QCOMPARE(filled, (QStringList{"ФИЗМАТ", "2", "Ф-21", "ФИЗИКА", "Механика", "/q/свой.faq"}));

    // A code that is not registered keeps everything, to start a new lesson from these values.
    code->setFocus();
    // The cursor is still at the end, so this appends a digit and gives a code that was never
    // saved.
    Type(code, QStringLiteral("9"));
    QTest::keyClick(code, Qt::Key_Tab);
    const QStringList kept{find<QComboBox>("facultyBox")->currentText(),
                           find<QLineEdit>("courseField")->text(),
                           find<QLineEdit>("groupField")->text(),
                           find<QComboBox>("disciplineBox")->currentText(),
                           find<QComboBox>("topicBox")->currentText(),
                           find<QLineEdit>("questionFileField")->text()};
    QCOMPARE(kept, filled);
}

void TestEditorUiLessons::topicLooksUpItsQuestionFileAsTyped()
{
    auto *topic = find<QComboBox>("topicBox");
    auto *file = find<QLineEdit>("questionFileField");
    file->setText(QStringLiteral("/q/прежний.faq"));
    topic->setFocus();
    QTRY_VERIFY(topic->hasFocus());
    QStringList seen;
    // Records every change of the file field while the topic is typed one letter at a time.
    connect(file, &QLineEdit::textChanged, this, [&seen](const QString &t) { seen << t; });
    Type(topic, QStringLiteral("Оптика"));
    // Every intermediate text is looked up: not in the map until the whole word stands.
    QCOMPARE(seen.first(), QString());
    QCOMPARE(file->text(), QStringLiteral("/q/оптика.faq"));
    // Choosing an item from the list looks up the file the same way typing does: index 1 is
    // Механика.
    topic->setCurrentIndex(1);
    QCOMPARE(file->text(), QStringLiteral("/q/мех.faq"));
}

void TestEditorUiLessons::browseButtonOpensTheDialogWhereTheFileIs()
{
    QVector<FileDialogSetup> setups;
    QString answer;
    // The hook stands in for the file dialog: it records each setup it is given and returns
    // whatever `answer` holds when it is called.
    m_page->chooseFileHook = [&](const FileDialogSetup &s) -> std::optional<QString> {
        setups << s;
        return answer;
    };
    auto *browse = find<QAction>("questionFileBrowse");
    QCOMPARE(browse->toolTip(), QStringLiteral("Подклеить файл!"));
    // The folder name has a blank in it, which is what makes the field get quotation marks below.
    QVERIFY(QDir(m_folder).mkpath(QStringLiteral("мои вопросы")));
    answer = m_folder + QStringLiteral("мои вопросы/оптика.faq");
    browse->trigger();
    QCOMPARE(setups.size(), 1);
    QCOMPARE(setups[0].title, QStringLiteral("Подклеить файл"));
    QCOMPARE(setups[0].filter, QStringLiteral("файлы вопросв (*.faq)"));
    QCOMPARE(setups[0].defaultSuffix, QStringLiteral("faq"));
    // With the field still empty, the dialog starts in the program folder.
    QCOMPARE(QDir(setups[0].folder), QDir(m_folder));
    // A path with a blank goes into the field between quotation marks.
    const QString chosen = QDir::toNativeSeparators(answer);
    QCOMPARE(find<QLineEdit>("questionFileField")->text(), QLatin1Char('"') + chosen + QLatin1Char('"'));

    // The field's folder exists: the dialog starts there; a missing one: the last folder chosen.
    browse->trigger();
    // The second call starts in the folder of the file now in the field, with the quotes taken off
    // and the file name preset.
    QCOMPARE(QDir(setups[1].folder), QDir(m_folder + QStringLiteral("мои вопросы")));
    QCOMPARE(setups[1].fileName, QStringLiteral("оптика.faq"));
    find<QLineEdit>("questionFileField")->setText(QStringLiteral("/нет/такой/папки/a.faq"));
    // An empty answer counts as a cancel even though the hook still returns a value.
    answer.clear(); // cancelled: the field stays
    browse->trigger();
    // The field points at a folder that does not exist, so the dialog falls back to the folder
    // last chosen.
    QCOMPARE(QDir(setups[2].folder), QDir(m_folder + QStringLiteral("мои вопросы")));
    QCOMPARE(find<QLineEdit>("questionFileField")->text(), QStringLiteral("/нет/такой/папки/a.faq"));
}

void TestEditorUiLessons::refusalsAndWriteErrorsReachTheErrorBoxAndKeepTheFields()
{
    auto *code = find<QLineEdit>("lessonCodeField");
    // The bracket makes the code unacceptable; the error message must quote that character between
    // «».
    code->setText(QStringLiteral("Ф]1"));
    find<QComboBox>("topicBox")->setEditText(QStringLiteral("Оптика"));
    QTest::mouseClick(find<QToolButton>("saveLessonButton"), Qt::LeftButton);
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors[0].contains(QStringLiteral("«]»")), qPrintable(m_errors[0]));
    QCOMPARE(code->text(), QStringLiteral("Ф]1"));
    QCOMPARE(find<QComboBox>("topicBox")->currentText(), QStringLiteral("Оптика"));
    // The refusal comes before anything is written, so the registry file was never created.
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("vorbal.ini")));

    // A registry that cannot be written: the save stops with the file's error, the fields stay.
    QVERIFY(QDir(m_folder).mkdir(QStringLiteral("vorbal.ini")));
    code->setText(QStringLiteral("Ф1"));
    QTest::mouseClick(find<QToolButton>("saveLessonButton"), Qt::LeftButton);
    QCOMPARE(m_errors.size(), 2);
    // The message is the file writer's own error text, passed on unchanged.
    QVERIFY2(m_errors[1].startsWith(QStringLiteral("Unable to write to")), qPrintable(m_errors[1]));
    QCOMPARE(code->text(), QStringLiteral("Ф1"));
    QCOMPARE(find<QComboBox>("topicBox")->currentText(), QStringLiteral("Оптика"));

    auto *faculty = find<QComboBox>("facultyBox");
    // setEditText bypasses the typed-key conversion, so the text stays in lower case; the check
    // mark is a character CP1251 cannot encode.
    faculty->setEditText(QStringLiteral("физмат ✓"));
    leave(faculty, find<QLineEdit>("groupField"));
    // Writing the faculty list fails, so there is one more error, the text stays as it was, and
    // the box keeps its three items.
    QCOMPARE(m_errors.size(), 3);
    QCOMPARE(faculty->currentText(), QStringLiteral("физмат ✓"));
    QCOMPARE(faculty->count(), 3);
}

void TestEditorUiLessons::helpButtonAsksForThePageHelp()
{
    // The spy counts helpRequested emissions for the click below.
    QSignalSpy help(m_page.get(), &LessonsPage::helpRequested);
    // The accessor must return the same button that is found by objectName.
    QCOMPARE(m_page->helpButton(), find<QToolButton>("lessonsHelpButton"));
    QCOMPARE(m_page->helpButton()->toolTip(), QStringLiteral("Подсказка"));
    QTest::mouseClick(m_page->helpButton(), Qt::LeftButton);
    QCOMPARE(help.count(), 1);
}

QTEST_MAIN(TestEditorUiLessons)
#include "test_editorui_lessons.moc"
