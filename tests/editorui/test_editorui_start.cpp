// The editor's start: a question file named on its command line opens once the window is up, and
// an installed editor starts on the user's own data folder with the demo lesson.
#include "editorwindowfixture.h"

#include "questionbase.h"
#include "questionfile.h"
#include "registry.h"
#include "testsupport.h"
#include "worktable.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class TestEditorUiStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void fileNamedAtStartOpensOnceShown_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("question file") << true;
        QTest::newRow("missing file") << false;
    }

    // As the open command without its dialog: the rows of the file, or the usual error and an
    // empty table.
    void fileNamedAtStartOpensOnceShown()
    {
        QFETCH(bool, exists);
        QTemporaryDir data;
        QTemporaryDir temp;
        const QString path = data.filePath(QStringLiteral("база 1.faq"));
        if (exists)
            WriteQuestionFile(path, ThreeRows());
        FolderStore store(data.path());
        ScriptedEditorWindow w(store, data.path() + QLatin1Char('/'), temp.path() + QLatin1Char('/'));
        w.openAtStart(path);
        QVERIFY(!w.base().table().isActive());

        w.show();
        QTRY_VERIFY(w.base().table().isActive());
        QTRY_VERIFY(!w.script.waitShown);
        QCOMPARE(w.base().table().rows(), exists ? ThreeRows() : QVector<QuestionRow>());
        QCOMPARE(w.errors(), exists ? QStringList()
                                    : QStringList{QStringLiteral("Cannot open file ") + path});
        QCOMPARE(w.base().questionFileName(), path);
        QVERIFY(!w.base().baseChanged());
        QVERIFY(w.script.dialogs.isEmpty());
    }

    // A table left over by a killed editor is offered first; once it is recovered, the file
    // opens as the open command would: after asking whether to save the recovered base.
    void leftOverTableIsOfferedBeforeTheFile()
    {
        QTemporaryDir data;
        QTemporaryDir temp;
        {
            RecordingEditorDisplay display;
            WorkTable table(display);
            table.create(temp.filePath(QStringLiteral("Qz00009.dbf")));
            QVERIFY(table.appendRows({Row(3, QStringLiteral("Забытый?"))}));
        }
        const QString path = data.filePath(QStringLiteral("base.faq"));
        WriteQuestionFile(path, ThreeRows());
        FolderStore store(data.path());
        ScriptedEditorWindow w(store, data.path() + QLatin1Char('/'), temp.path() + QLatin1Char('/'));
        w.script.recover << true;
        w.script.yesNo << false; // do not save the recovered base
        w.openAtStart(path);

        w.show();
        QTRY_COMPARE(w.base().questionFileName(), path);
        QTRY_VERIFY(!w.script.waitShown);
        const QStringList asked = w.script.only({QStringLiteral("recover "), QStringLiteral("yesno ")});
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(0).startsWith(QStringLiteral("recover ")), qPrintable(asked.join('|')));
        QCOMPARE(asked.at(1), QStringLiteral("yesno Файл был изменен!\rСохранить файл вопросов?"));
        QCOMPARE(w.base().table().rows(), ThreeRows());
        QVERIFY(w.script.allScripted());
    }

    // The real program from a copy of an installed program folder: it makes the user's own
    // folder with the demo lesson, writes nothing into the program folder, and on later starts
    // leaves what the teacher changed there.
    void installedEditorStartsOnTheUsersOwnFolder()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("usr/lib/kvizor/"));
        QVERIFY(QDir().mkpath(program));
        QVERIFY(QFile::copy(QStringLiteral(DREMIX_PATH), program + QStringLiteral("dremix")));
        QVERIFY(QFile::setPermissions(program + QStringLiteral("dremix"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        for (const char *name : {"demo.faq", "demo.txt", "demo-volga.htm"})
            QVERIFY(QFile::copy(QStringLiteral(PROGRAM_DIR "/") + QLatin1String(name),
                                program + QLatin1String(name)));
        WriteBytes(program + QStringLiteral("PACKAGED"), {});
        const QMap<QString, QByteArray> installed = FolderContents(program);
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString own = home + QStringLiteral("/.local/share/Kvizor/");

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir.filePath(QStringLiteral("etc")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KVIZOR_EXIT_AFTER_SHOW"), QStringLiteral("1"));
        const auto start = [&] {
            QProcess editor;
            editor.setProcessEnvironment(env);
            editor.setWorkingDirectory(dir.path());
            editor.start(program + QStringLiteral("dremix"), {});
            QVERIFY(editor.waitForFinished(60000));
            QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
            QCOMPARE(editor.exitCode(), 0);
        };

        start();
        QCOMPARE(QDir(own).entryList(QDir::Files),
                 (QStringList{"demo-volga.htm", "demo.faq", "demo.txt", "vorbal.ini"}));
        QCOMPARE(ReadBytes(own + QStringLiteral("demo.faq")), installed.value(QStringLiteral("demo.faq")));
        QCOMPARE(FindQuestionFile(QStringLiteral("ДЕМО"), own), own + QStringLiteral("demo.faq"));
        QCOMPARE(FolderContents(program), installed);

        WriteBytes(own + QStringLiteral("demo.faq"), "[End]\r\n");
        QVERIFY(QFile::remove(own + QStringLiteral("demo-volga.htm")));
        const QMap<QString, QByteArray> changed = FolderContents(own);
        start();
        QCOMPARE(FolderContents(own), changed);
        QCOMPARE(FolderContents(program), installed);
    }
};

QTEST_MAIN(TestEditorUiStart)
#include "test_editorui_start.moc"
