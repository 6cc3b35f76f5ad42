#include "qn_msg.h"

#include <QtTest>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

// What a person sees in the boxes, answered by a click once they are up.
class TestMsg : public QObject
{
    Q_OBJECT

private slots:
    void boxes_data();
    void boxes();

private:
    struct Seen
    {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList buttons;
        bool waitCursor = true;
        bool modal = false;
    };
    // Clicks `button` in the next message box, recording what it shows.
    static void AnswerNextBox(QMessageBox::StandardButton button, Seen &seen)
    {
        QTimer::singleShot(0, qApp, [button, &seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box) {
                AnswerNextBox(button, seen);
                return;
            }
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            for (QAbstractButton *b : box->buttons())
                seen.buttons << QString::number(box->standardButton(b), 16);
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
    QTest::newRow("error box") << false << int(QMessageBox::Ok) << false;
    QTest::newRow("question answered yes") << true << int(QMessageBox::Yes) << true;
    QTest::newRow("question answered no") << true << int(QMessageBox::No) << false;
}

void TestMsg::boxes()
{
    QFETCH(bool, ask);
    QFETCH(int, click);
    QFETCH(bool, result);

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    Seen seen;
    AnswerNextBox(QMessageBox::StandardButton(click), seen);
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

QTEST_MAIN(TestMsg)
#include "tst_msg.moc"
