// The game window's layout for a screen, worked out without a window: every part on the screen,
// no two parts that are shown together over each other, the texts at their shares of the
// screen's height, and a school's layout section kept as written.

#include "demolesson.h"
#include "registry.h"
#include "screenlayout.h"

#include <QtTest>

#include <cmath>

namespace {

// The bars of the game window under Qt's own style: its window tests hold the real ones to it.
constexpr int kMenuBar = 25;
constexpr int kStatusBar = 23;

// The screens of a classroom, as wide and high as the game sees them in logical pixels: at scale
// 2, half of each.
const QList<QSize> kScreens = {{1024, 768},  {1280, 1024}, {1366, 768},  {1440, 900},
                               {1600, 900},  {1680, 1050}, {1920, 1080}, {1920, 1200},
                               {2560, 1440}, {3840, 2160}, {1080, 1920}};

QString Overlap(const char *a, const QRect &ra, const char *b, const QRect &rb)
{
    if (!ra.intersects(rb))
        return QString();
    return QStringLiteral("%1 (%2,%3 %4x%5) overlaps %6 (%7,%8 %9x%10)")
        .arg(QLatin1String(a)).arg(ra.x()).arg(ra.y()).arg(ra.width()).arg(ra.height())
        .arg(QLatin1String(b)).arg(rb.x()).arg(rb.y()).arg(rb.width()).arg(rb.height());
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestGameLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void partsFitTheScreen_data();
    void partsFitTheScreen();
    void sectionKeptAsWritten_data();
    void sectionKeptAsWritten();
    void referenceScreen();

private:
    QTemporaryDir m_demo; // a data folder with the shipped layouts
};

void TestGameLayout::initTestCase()
{
    QVERIFY(m_demo.isValid());
    RegisterDemoLesson(m_demo.path());
}

void TestGameLayout::partsFitTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Layout>("section");
    for (int scale : {1, 2}) {
        for (const QSize &physical : kScreens) {
            const QSize screen = physical / scale;
            const QString name = QStringLiteral("%1x%2 at %3")
                                     .arg(physical.width()).arg(physical.height()).arg(scale);
            QTest::newRow(qPrintable(name)) << screen << Layout();
            // The layouts Kvizor ships, for the sizes it ships them.
            const Layout shipped = ReadLayout(screen.width(), screen.height(),
                                              m_demo.path() + QLatin1Char('/'));
            if (shipped.registered)
                QTest::newRow(qPrintable(name + QStringLiteral(", shipped section")))
                    << screen << shipped;
        }
    }
}

void TestGameLayout::partsFitTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(Layout, section);
    const ScreenLayout l = ComputeScreenLayout(screen, kMenuBar, kStatusBar, section);
    const QRect client(QPoint(0, 0), l.client);
    const QRect toolBar(0, 0, screen.width(), l.toolBarHeight);
    const QRect board(0, l.client.height() - l.boardHeight, screen.width(), l.boardHeight);

    // Every part inside the client area; the windows that come over it inside the screen.
    const struct
    {
        const char *name;
        QRect rect;
    } tiles[] = {{"tool bar", toolBar},          {"host card", l.hostCard},
                 {"explanation", l.explanation}, {"ladder", l.ladder},
                 {"question", l.question},       {"answer A", l.answers[0]},
                 {"answer B", l.answers[1]},     {"answer C", l.answers[2]},
                 {"answer D", l.answers[3]}},
      overlays[] = {{"poll chart", l.pollChart},
                    {"phone dialog", l.phoneDialog},
                    {"message area", l.messageArea}};
    for (const auto &part : tiles) {
        QVERIFY2(part.rect.isValid() && client.contains(part.rect), part.name);
    }
    QVERIFY(client.contains(board));
    QVERIFY(l.explanation.width() >= 150 * l.scale && l.explanation.height() >= 150 * l.scale);
    for (const auto &part : overlays)
        QVERIFY2(part.rect.isValid() && client.contains(part.rect), part.name);
    for (int button = 0; button < 7; ++button) {
        const QRect r(QPoint(l.toolButtonLeft[button], 0), l.toolButton);
        QVERIFY(toolBar.contains(r));
        if (button > 0)
            QVERIFY(l.toolButtonLeft[button] >= l.toolButtonLeft[button - 1] + l.toolButton.width());
    }

    // No two of the parts on screen together over each other. The board stands in the place of
    // the question and the answers, which are hidden while it shows; the windows come over the
    // host card's place, and never over the ladder, the question or the answers.
    QStringList overlaps;
    for (size_t i = 0; i < std::size(tiles); ++i)
        for (size_t j = i + 1; j < std::size(tiles); ++j)
            overlaps << Overlap(tiles[i].name, tiles[i].rect, tiles[j].name, tiles[j].rect);
    for (size_t i = 0; i < 4; ++i)
        overlaps << Overlap("board", board, tiles[i].name, tiles[i].rect);
    for (const auto &over : overlays)
        for (size_t i = 3; i < std::size(tiles); ++i)
            overlaps << Overlap(over.name, over.rect, tiles[i].name, tiles[i].rect);
    for (const auto &over : overlays)
        overlaps << Overlap(over.name, over.rect, "tool bar", toolBar);
    overlaps.removeAll(QString());
    QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(QStringLiteral("; "))));

    // The texts at their shares of the screen's height, and their boxes as high as they need.
    const int sh = screen.height();
    // Fonts come in whole pixels.
    QVERIFY(std::lround(PointsToPixels(l.questionFont)) >= QuestionTextShare() * sh);
    QVERIFY(std::lround(PointsToPixels(l.answerFont)) >= AnswerTextShare() * sh);
    QVERIFY(l.ladderFontPixels >= LadderTextShare() * sh);
    QVERIFY(l.question.height() >= 2 * PointsToPixels(l.questionFont) * 1.13 + 8);
    QVERIFY(l.answers[0].height() >= PointsToPixels(l.answerFont) * 1.13 + 4);
    QVERIFY(l.ladderLineHeight >= l.ladderFontPixels * 1.13);
    QVERIFY(l.ladder.height() >= 15 * l.ladderLineHeight + 4);
    // A ladder line, " 15 - 1.000.000 - 5" in a fixed-pitch font, inside the panel.
    QVERIFY(l.ladderIndent + 19 * 0.6 * l.ladderFontPixels <= l.ladder.width() - 2);
    QVERIFY(l.boardFontPixels <= l.boardHeight);
    // A long question may shrink to the size of the original 1024 x 768 layout, scaled.
    QVERIFY(l.questionMinFont <= l.questionFont);
    QVERIFY(l.questionMinFont >= 16 * l.scale * 0.99);
}

void TestGameLayout::sectionKeptAsWritten_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<Layout>("section");
    Layout school;
    school.registered = true;
    school.answerFont = 18;
    school.ladderWidth = 200;
    school.ladderLeft = 1600;
    school.questionFont = 22;
    school.questionTop = 880;
    school.ladderIndent = 30;
    school.boardHeight = 70;
    QTest::newRow("1920x1080") << QSize(1920, 1080) << school;
    Layout small = school;
    small.ladderLeft = 800;
    small.ladderWidth = 160;
    small.questionTop = 480; // a key the school left out keeps its default
    QTest::newRow("1024x768") << QSize(1024, 768) << small;
}

void TestGameLayout::sectionKeptAsWritten()
{
    QFETCH(QSize, screen);
    QFETCH(Layout, section);
    const ScreenLayout l = ComputeScreenLayout(screen, kMenuBar, kStatusBar, section);
    QCOMPARE(l.answerFont, double(section.answerFont));
    QCOMPARE(l.questionFont, double(section.questionFont));
    QCOMPARE(l.ladder.left(), section.ladderLeft);
    QCOMPARE(l.ladder.width(), section.ladderWidth);
    QCOMPARE(l.ladderIndent, section.ladderIndent);
    QCOMPARE(l.question.top(), section.questionTop);
    QCOMPARE(l.boardHeight, section.boardHeight);
    QCOMPARE(l.section.questionTop, section.questionTop);
    // What the keys do not set grows with the screen as it does without a section.
    const ScreenLayout computed = ComputeScreenLayout(screen, kMenuBar, kStatusBar, Layout());
    QCOMPARE(l.hostCard.size(), computed.hostCard.size());
    QCOMPARE(l.toolBarHeight, computed.toolBarHeight);
    QCOMPARE(l.ladderLineHeight, computed.ladderLineHeight);
    QCOMPARE(l.pollChart.size(), computed.pollChart.size());
    QCOMPARE(l.phoneDialog.size(), computed.phoneDialog.size());
    QCOMPARE(l.messageFont, computed.messageFont);
}

// The 1024 x 768 screen without a section is the layout the others are scaled from: the ladder
// at the right edge, the question just above the answers, the tool buttons where they always
// were.
void TestGameLayout::referenceScreen()
{
    const ScreenLayout l = ComputeScreenLayout(QSize(1024, 768), kMenuBar, kStatusBar, Layout());
    QCOMPARE(l.scale, 1.0);
    QCOMPARE(l.toolBarHeight, 38);
    QCOMPARE(l.toolButtonLeft, (std::array<int, 7>{3, 61, 206, 782, 850, 908, 966}));
    QCOMPARE(l.hostCard, QRect(392, 55, 240, 360));
    QCOMPARE(l.ladder.right(), 1024 - 12 - 1);
    QCOMPARE(l.ladder.top(), 45);
    QCOMPARE(l.answers[0].left(), 5);
    QCOMPARE(l.answers[1].left(), 517);
    QCOMPARE(l.answers[0].width(), 502);
    QCOMPARE(l.answers[3].bottom(), 768 - kMenuBar - kStatusBar - 4 - 1);
    QCOMPARE(l.question.bottom() + 1 + 16, l.answers[0].top());
    QCOMPARE(l.question.width(), 1024);
    QCOMPARE(l.boardHeight, 50);
    // A larger screen of the same shape is the same picture, larger.
    const ScreenLayout large
        = ComputeScreenLayout(QSize(2048, 1536), kMenuBar, kStatusBar, Layout());
    QCOMPARE(large.scale, 2.0);
    QCOMPARE(large.hostCard, QRect(784, 110, 480, 720));
    QCOMPARE(large.pollChart.size(), QSize(484, 372));
    QCOMPARE(large.phoneDialog.size(), QSize(902, 236));
    QCOMPARE(large.toolButton, QSize(116, 64));
    QCOMPARE(large.boardHeight, 100);
    QCOMPARE(large.ladderFontPixels, 31); // 2 % of 1536, above the 24 pixels of 12 scaled
}

QTEST_GUILESS_MAIN(TestGameLayout)
#include "test_game_layout.moc"
