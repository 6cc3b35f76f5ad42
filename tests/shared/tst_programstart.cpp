// The start both programs share: Qt's Russian button texts and the refusal of a data folder.
#include "programfolder.h"
#include "programstart.h"
#include "qn_msg.h"
#include "testsupport.h"

#include <QtTest>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

class TestProgramStart : public QObject
{
    Q_OBJECT

private slots:
    void yesNoBoxSpeaksRussian();
    void refusedFolderIsShownAndTheStartFails();

private:
    // Runs `action`, which shows a message box; closes that box with its last button and
    // returns the box, as it was seen: caption, text and button texts without their "&".
    static QStringList SeenBox(const std::function<void()> &action)
    {
        // The timer polls every 10 ms inside whatever event loop `action` enters. Once a modal
        // message box is up, it stops, records the box and clicks the box's last button so that
        // `action` can return. The list holds the caption, then the text, then each button's text.
        QStringList seen;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            seen << box->windowTitle() << box->text();
            for (QAbstractButton *b : box->buttons())
                seen << b->text().remove(QLatin1Char('&'));
            // The answer given by the last button depends on the box's layout, so callers check
            // only what was shown.
            box->buttons().last()->click();
        });
        poll.start();
        action();
        return seen;
    }
};

void TestProgramStart::yesNoBoxSpeaksRussian()
{
    KV_REQUIRE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                             + QStringLiteral("/qtbase_ru.qm")),
               "Qt's Russian translation (package qt6-translations-l10n) is needed");
    LoadQtRussian();
    QStringList seen = SeenBox([] { AskYesNo(QStringLiteral("Сохранить файл вопросов?")); });
    // The first two entries are the caption and the text; the remaining button texts are sorted so
    // their layout order does not matter.
    QCOMPARE(seen.mid(0, 2), (QStringList{"Вопрос", "Сохранить файл вопросов?"}));
    seen = seen.mid(2);
    seen.sort();
    QCOMPARE(seen, (QStringList{"Да", "Нет"}));
}

void TestProgramStart::refusedFolderIsShownAndTheStartFails()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("класс"));
    const QString current = QDir::currentPath();
    bool started = true;
    // `started` begins as true, so the check below fails if the action never ran.
    const QStringList seen = SeenBox([&] { started = StartInDataFolder({"vorbal", "--folder", missing}); });
    QVERIFY(!started);
    // value() gives an empty string for a missing entry, so a box that was never seen fails the
    // comparison instead of reading out of range.
    QCOMPARE(seen.value(0), QStringLiteral("Ошибка"));
    QVERIFY2(seen.value(1).startsWith(QStringLiteral("Папка данных класса %1/ не существует.\n")
                                          .arg(missing)),
             qPrintable(seen.value(1)));
    QCOMPARE(DataFolder(), ProgramFolder());
    QCOMPARE(QDir::currentPath(), current);
}

QTEST_MAIN(TestProgramStart)
#include "tst_programstart.moc"
