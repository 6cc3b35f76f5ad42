// Every built-in picture the programs load is in the resources and has the size its place needs;
// the host picture file of the picture folder is in the program folder.

#include <QImage>
#include <QtTest>

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void pictureLoadsAtItsSize_data();
    void pictureLoadsAtItsSize();
    void hostPictureFileIsInTheProgramFotoFolder();
};

void TestPictures::pictureLoadsAtItsSize_data()
{
    QTest::addColumn<QSize>("size");

    for (const char *host : {"GAME", "WAYS", "VEDOK"})
        QTest::newRow(host) << QSize(240, 360);
    QTest::newRow("TABLO") << QSize(1024, 50);
    for (int friendNumber = 1; friendNumber <= 14; ++friendNumber) {
        const QByteArray name = "DR" + QByteArray::number(friendNumber);
        QTest::newRow(name.constData()) << QSize(50, 72);
    }
    // Each game tool button has a picture for the enabled and one for the disabled state.
    for (const char *button : {"SL7", "SL8", "SL6", "SL4", "SL1", "SL2", "SL3"}) {
        QTest::newRow(button) << QSize(48, 28);
        QTest::newRow(QByteArray(button).append("_disabled").constData()) << QSize(48, 28);
    }
    QTest::newRow("myhand") << QSize(32, 32);
    QTest::newRow("norm") << QSize(32, 32);
    QTest::newRow("kvizor32") << QSize(32, 32);
    QTest::newRow("kvizor256") << QSize(256, 256);
    for (const char *glyph : {"exit", "help", "about", "web", "mail", "open", "import", "new", "save",
                              "hint", "sheet", "print", "preview", "csv", "clear"})
        QTest::newRow(QByteArray("editor/").append(glyph).constData()) << QSize(32, 32);
    QTest::newRow("editor/attach") << QSize(16, 16);
}

void TestPictures::pictureLoadsAtItsSize()
{
    QFETCH(QSize, size);
    const QString path = QStringLiteral(":/pictures/%1.png").arg(QString::fromLatin1(QTest::currentDataTag()));

    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path));
    QCOMPARE(image.size(), size);
}

void TestPictures::hostPictureFileIsInTheProgramFotoFolder()
{
    const QImage image(QStringLiteral(KVIZOR_PROGRAM_DIR "/FOTO/hostess.bmp"));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(240, 360));
}

QTEST_GUILESS_MAIN(TestPictures)
#include "tst_pictures.moc"
