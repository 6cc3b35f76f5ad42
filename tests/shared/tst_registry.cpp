/*
 * Tests the lesson registry: an INI file in CP1251 with CR LF, at RegistryPath(folder), holding
 * one section for each lesson code with six Russian keys, a settings section, and layout sections
 * named by screen size. QtTest calls init() before every test function, giving each a fresh
 * temporary folder, so no registry file carries over between tests. The tests show that section
 * lookup ignores case, Cyrillic included, and that a save rewrites a lesson's keys in place or
 * leaves the file untouched.
 */
#include "cp1251.h"
#include "inifile.h"
#include "qnerror.h"
#include "registry.h"
#include "testsupport.h"

#include <QtTest>

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void saveWritesSixKeysInOrder();
    void saveAgainReplacesValuesInPlace();
    void loadKeepsCurrentFieldsForMissingKeys();
    void readsUnquotedQuestionFilePath();
    void codeSpelledLikeSettingsSectionSharesIt();
    void layout_data();
    void layout();
    void saveIntoMissingFolderFails();
    void failedSaveLeavesTheLessonWhole();

private:
    // Folders are passed with a trailing slash, as `missing` is in saveIntoMissingFolderFails.
    QString folder() const { return m_dir->path() + QLatin1Char('/'); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

static Lesson Sample()
{
    Lesson l;
    l.faculty = QStringLiteral("ФИЗИЧЕСКИЙ");
    // A null course checks that an empty value is still written as its own key.
    l.course = QString();
    l.group = QStringLiteral("ф-21");
    l.discipline = QStringLiteral("МЕХАНИКА");
    l.topic = QStringLiteral("Законы Ньютона");
    l.questionFile = QStringLiteral("/home/teacher/newton.faq");
    return l;
}

void TestRegistry::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestRegistry::saveWritesSixKeysInOrder()
{
    SaveLesson(QStringLiteral("ФИЗ-101"), Sample(), folder());
    QCOMPARE(ReadBytes(RegistryPath(folder())),
             ToCp1251(QStringLiteral("[ФИЗ-101]\r\nФакультет=ФИЗИЧЕСКИЙ\r\nКурс=\r\nГруппа=ф-21\r\n"
                                     "Урок=МЕХАНИКА\r\nТема=Законы Ньютона\r\n"
                                     "Вопросник=/home/teacher/newton.faq\r\n")));
    // The lowercase code finds the uppercase section. The titles read back omit the question file,
    // which is read only through FindQuestionFile.
    const Lesson titles = ReadLessonTitles(QStringLiteral("физ-101"), folder());
    QCOMPARE(titles.faculty, Sample().faculty);
    QCOMPARE(titles.course, QString());
    QCOMPARE(titles.group, Sample().group);
    QCOMPARE(titles.discipline, Sample().discipline);
    QCOMPARE(titles.topic, Sample().topic);
    QCOMPARE(titles.questionFile, QString());
    QCOMPARE(FindQuestionFile(QStringLiteral("физ-101"), folder()), Sample().questionFile);
}

void TestRegistry::saveAgainReplacesValuesInPlace()
{
    SaveLesson("A", Sample(), folder());
    IniWriteText(RegistryPath(folder()), "B", "k", "v");
    Lesson changed = Sample();
    changed.questionFile = QStringLiteral("/other.faq");
    changed.course = QStringLiteral("2");
    // Saving under "a" reuses section "A" as spelled, keeps its six keys in their order, and
    // leaves section B after it.
    SaveLesson("a", changed, folder());
    QStringList keys;
    IniListSection(RegistryPath(folder()), "A", keys);
    QCOMPARE(keys, (QStringList {"Факультет", "Курс", "Группа", "Урок", "Тема", "Вопросник"}));
    QStringList sections;
    // An empty section name lists the section names instead of the keys.
    IniListSection(RegistryPath(folder()), QString(), sections);
    QCOMPARE(sections, (QStringList {"A", "B"}));
    const Lesson loaded = LoadLesson("A", Lesson(), folder());
    QCOMPARE(loaded.questionFile, QStringLiteral("/other.faq"));
    QCOMPARE(loaded.course, QStringLiteral("2"));
}

void TestRegistry::loadKeepsCurrentFieldsForMissingKeys()
{
    Lesson current = Sample();
    current.topic = QStringLiteral("на экране");
    IniWriteText(RegistryPath(folder()), "A", QStringLiteral("Тема"), QStringLiteral("из файла"));
    const Lesson loaded = LoadLesson("A", current, folder());
    QCOMPARE(loaded.topic, QStringLiteral("из файла"));
    QCOMPARE(loaded.faculty, current.faculty);
    QCOMPARE(loaded.questionFile, current.questionFile);
    // With no section at all, every current field is kept.
    QCOMPARE(LoadLesson("missing", current, folder()).topic, current.topic);
}

void TestRegistry::readsUnquotedQuestionFilePath()
{
    Lesson l = Sample();
    l.questionFile = QStringLiteral("\"/home/teacher/Мои тесты/newton.faq\"");
    SaveLesson("A", l, folder());
    // Quotes around the stored path are stripped; an unknown code gives an empty path.
    QCOMPARE(FindQuestionFile("A", folder()), QStringLiteral("/home/teacher/Мои тесты/newton.faq"));
    QCOMPARE(FindQuestionFile("B", folder()), QString());
}

void TestRegistry::codeSpelledLikeSettingsSectionSharesIt()
{
    WriteBytes(RegistryPath(folder()), ToCp1251(QStringLiteral("[настройки]\r\nВедущий=host.jpg\r\n")));
    QCOMPARE(ReadHostPicture(folder()), QStringLiteral("host.jpg"));
    // The code matches the settings section "настройки" regardless of case, so the lesson keys
    // join that section and the host picture stays readable.
    SaveLesson(QStringLiteral("НАСТРОЙКИ"), Sample(), folder());
    QCOMPARE(ReadHostPicture(folder()), QStringLiteral("host.jpg"));
    QCOMPARE(FindQuestionFile(QStringLiteral("НАСТРОЙКИ"), folder()), Sample().questionFile);
    QStringList sections;
    IniListSection(RegistryPath(folder()), QString(), sections);
    QCOMPARE(sections, QStringList {QStringLiteral("настройки")});
}

void TestRegistry::layout_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QVector<int>>("expected");
    // Defaults, in the order layout() compares them: answerFont, ladderWidth, ladderLeft,
    // questionFont, questionTop, ladderIndent, boardHeight.
    const QVector<int> defaults {13, 160, 635, 16, 480, 26, 50};
    QTest::newRow("no file") << QByteArray() << defaults;
    QTest::newRow("other screen size")
        << ToCp1251(QStringLiteral("[800x600]\r\nОтвет=9\r\n")) << defaults;
    QTest::newRow("all keys")
        << ToCp1251(QStringLiteral("[1024x768]\r\nОтвет=11\r\nУровень-Ширина=200\r\nуровень-слева=0x10\r\n"
                                   "Вопрос-шрифт=20\r\nВопрос-сверху=500\r\nУровень-отступ=30\r\nТабло-высота=60\r\n"))
        << QVector<int> {11, 200, 16, 20, 500, 30, 60};
    QTest::newRow("bad values keep their defaults")
        << ToCp1251(QStringLiteral("[1024X768]\r\nОтвет=11pt\r\nТабло-высота=\r\nВопрос-шрифт=18\r\n"))
        << QVector<int> {13, 160, 635, 18, 480, 26, 50};
}

void TestRegistry::layout()
{
    QFETCH(QByteArray, file);
    QFETCH(QVector<int>, expected);
    if (!file.isEmpty())
        WriteBytes(RegistryPath(folder()), file);
    // The screen size picks the section "1024x768".
    const Layout l = ReadLayout(1024, 768, folder());
    QCOMPARE((QVector<int> {l.answerFont, l.ladderWidth, l.ladderLeft, l.questionFont, l.questionTop,
                            l.ladderIndent, l.boardHeight}),
             expected);
}

void TestRegistry::saveIntoMissingFolderFails()
{
    const QString missing = folder() + QStringLiteral("no/");
    QCOMPARE(QnErrorText([&] { SaveLesson("A", Sample(), missing); }),
             QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(RegistryPath(missing)));
}

// A lesson is written whole or not at all: a value that cannot be stored in the fifth key
// leaves the four before it unwritten too.
void TestRegistry::failedSaveLeavesTheLessonWhole()
{
    SaveLesson("A", Sample(), folder());
    const QByteArray before = ReadBytes(RegistryPath(folder()));
    Lesson changed;
    changed.faculty = QStringLiteral("ХИМИЧЕСКИЙ");
    changed.group = QStringLiteral("х-11");
    // A line break in the fifth key, Тема, cannot be stored; the byte comparison below shows that
    // even the faculty, written first, was not changed.
    changed.topic = QStringLiteral("две\nстроки");
    changed.questionFile = QStringLiteral("/home/teacher/chem.faq");
    QVERIFY(QnErrorText([&] { SaveLesson("A", changed, folder()); })
                .startsWith(QStringLiteral("Нельзя записать в файл ")));
    QCOMPARE(ReadBytes(RegistryPath(folder())), before);
    QCOMPARE(LoadLesson("A", Lesson(), folder()).faculty, Sample().faculty);
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
