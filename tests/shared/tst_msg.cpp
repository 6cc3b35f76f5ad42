/*
 * Checks the message boxes the shared code shows, by what a user would see: ErrorBox and AskYesNo
 * with each answer, Qt's Russian button texts, and the error box for a refused data folder.
 * AnswerNextBox is armed before the call that opens a box. Its zero-delay timer fires inside the
 * box's own event loop, copies caption, text, icon, buttons, cursor state and modality into a Seen
 * owned by the test, and clicks the chosen button so that the blocking call returns.
 */
#include "programfolder.h"
#include "programstart.h"
#include "messageboxes.h"
#include "testsupport.h"

#include <QtTest>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>

// What a person sees in the boxes, answered by a click once they are up.
class TestMsg : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();
    void yesNoBoxSpeaksRussian();
    void refusedDataFolderIsShownAndTheStartFails();

private:
    // Each default is a value the checks reject, so a box that is never reached fails the test
    // rather than passing on defaults.
    struct Seen
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        QStringList buttonTexts; // as shown, without the "&" of their shortcut
        bool waitCursor = true;
        bool modal = false;
    };
    // Clicks `button` in the next message box, recording what it shows.
    static void AnswerNextBox(QMessageBox::StandardButton button, Seen &seen)
    {
        // The lambda holds `seen` by reference, so the Seen must outlive the box. If no message
        // box is up yet when the timer fires, the lambda queues itself again and keeps waiting.
        QTimer::singleShot(0, qApp, [button, &seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                AnswerNextBox(button, seen);
                return;
            }
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton *b : box->buttons()) {
                // Standard button codes are kept in hex; boxes() checks only how many there are.
                seen.buttons << QString::number(box->standardButton(b), 16);
                seen.buttonTexts << b->text().remove(QLatin1Char('&'));
            }
            // True if any override cursor is still set while the box is shown.
            seen.waitCursor = QGuiApplication::overrideCursor() != nullptr;
            seen.modal = box->windowModality() == Qt::ApplicationModal;
            box->button(button)->click();
        });
    }
};

void TestMsg::boxes_data()
{
    QTest::addColumn<bool>("ask");
    QTest::addColumn<int>("click");
    QTest::addColumn<bool>("result");
    // Columns are whether to ask, the button to click and the answer expected; an error box gives
    // no answer, so `answer` keeps its initial false.
    QTest::newRow("error box") << false << int(QMessageBox::Ok) << false;
    QTest::newRow("question answered yes") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("question answered no") << true << int(QMessageBox::No) << false;
}

void TestMsg::boxes()
{
    QFETCH(bool, ask);
    QFETCH(int, click);
    QFETCH(bool, result);

    // Two cursors are pushed, so the check on the cursor passes only if the helpers clear the
    // whole override stack, not just its top, while the box is shown.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    Seen seen;
    AnswerNextBox(QMessageBox::StandardButton(click), seen);
    // The text breaks its line with CR; the comparison of the shown text requires that break to
    // appear as LF.
    const QString text = QStringLiteral("Файл был изменен!\rСохранить файл вопросов?");
    bool answer = false;
    if (ask)
        answer = AskYesNo(text);
    else
        ErrorBox(text);

    QCOMPARE(answer, result);
    QCOMPARE(seen.caption, ask ? QStringLiteral("Вопрос") : QStringLiteral("Ошибка"));
    QCOMPARE(seen.text, QStringLiteral("Файл был изменен!\nСохранить файл вопросов?"));
    QCOMPARE(seen.icon, ask ? QMessageBox::Question : QMessageBox::Critical);
    QCOMPARE(seen.buttons.size(), ask ? 2 : 1);
    QVERIFY(!seen.waitCursor);
    QVERIFY(seen.modal);
}

void TestMsg::yesNoBoxSpeaksRussian()
{
    KV_REQUIRE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                             + QStringLiteral("/qtbase_ru.qm")),
               "Qt's Russian translation (package qt6-translations-l10n) is needed");
    LoadQtRussian();
    Seen seen;
    // No is clicked, so AskYesNo must return false; the button texts are sorted so the check does
    // not depend on their order in the box.
    AnswerNextBox(QMessageBox::No, seen);
    QVERIFY(!AskYesNo(QStringLiteral("Сохранить файл вопросов?")));
    seen.buttonTexts.sort();
    QCOMPARE(seen.buttonTexts, (QStringList{"Да", "Нет"}));
}

// The start of either program: a data folder that cannot serve is named in an error box, and the
// start fails without entering any folder.
void TestMsg::refusedDataFolderIsShownAndTheStartFails()
{
    QTemporaryDir dir;
    // A path inside the fresh temporary folder that is never created, so this data folder cannot
    // exist.
    const QString missing = dir.filePath(QStringLiteral("класс"));
    const QString current = QDir::currentPath();
    Seen seen;
    AnswerNextBox(QMessageBox::Ok, seen);
    QVERIFY(!StartInDataFolder({"vorbal", "--folder", missing}));
    QCOMPARE(seen.caption, QStringLiteral("Ошибка"));
    QVERIFY2(seen.text.startsWith(QStringLiteral("Папка данных класса %1/ не существует.\n").arg(missing)),
             qPrintable(seen.text));
    // After the refusal, the data folder falls back to the program folder and the working
    // directory is left as it was.
    QCOMPARE(DataFolder(), ProgramFolder());
    QCOMPARE(QDir::currentPath(), current);
}

QTEST_MAIN(TestMsg)
#include "tst_msg.moc"
