#include "screenlayout.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// The 1024 x 768 layout the others are scaled from.
constexpr int kReferenceWidth = 1024;
constexpr int kReferenceHeight = 768;

constexpr int kToolBarHeight = 38;
constexpr int kToolButtonWidth = 58;
constexpr int kToolButtonHeight = 32;
constexpr int kToolIconWidth = 48;
constexpr int kToolIconHeight = 28;
constexpr int kToolLeft[3] = {3, 61, 206};        // new game, exit, sound
constexpr int kToolRight[4] = {242, 174, 116, 58}; // stop, fifty-fifty, phone, audience

constexpr int kHostWidth = 240;
constexpr int kHostHeight = 360;
constexpr int kHostTop = 55;

constexpr int kLadderTop = 45;
constexpr int kLadderWidth = 180;
constexpr int kLadderRightMargin = 12;
constexpr int kLadderIndent = 14;
constexpr int kLadderLineHeight = 15;
constexpr int kLadderFontPixels = 12;
constexpr int kLadderLineChars = 19; // " 15 - 1.000.000 - 5"
constexpr double kMonospaceAdvance = 0.62; // a fixed-pitch bold font's advance against its size

constexpr int kQuestionHeight = 70;
constexpr int kQuestionGap = 16;   // between the question and the answers
constexpr double kQuestionFont = 16;
constexpr int kTextBoxMargins = 8; // the question box's document margin, above and below
constexpr double kLineSpacing = 1.15; // a line's height against its font's size

constexpr int kAnswerHeight = 28;
constexpr int kAnswerMargin = 5;
constexpr int kAnswerRowGap = 4;
constexpr int kAnswerBottomGap = 4;
constexpr double kAnswerFont = 13;
constexpr int kAnswerTextPadding = 6;

constexpr int kBoardHeight = 50;
constexpr int kBoardFontPixels = 32;

constexpr int kPollWidth = 242;
constexpr int kPollHeight = 186;
constexpr int kPollTop = 56;
constexpr int kPhoneWidth = 451;
constexpr int kPhoneHeight = 118;
constexpr double kMessageFont = 11;

constexpr int kGap = 10;    // between parts side by side
constexpr int kMargin = 5;  // from the screen's edges

// The smallest whole point size whose font, in whole pixels, reaches `pixels`.
int WholePoints(double pixels)
{
    int points = int(std::ceil(PixelsToPoints(pixels) - 1e-9));
    while (std::lround(PointsToPixels(points)) < pixels)
        ++points;
    return points;
}

// `box` moved sideways into [left, right] as far as it fits.
QRect ClampHorizontally(QRect box, int left, int right)
{
    if (box.right() > right)
        box.moveRight(right);
    if (box.left() < left)
        box.moveLeft(left);
    return box;
}

} // namespace

double QuestionTextShare() { return 0.03; }
double AnswerTextShare() { return 0.025; }
double LadderTextShare() { return 0.02; }

double ScreenScale(QSize screen)
{
    return std::min(double(screen.height()) / kReferenceHeight,
                    double(screen.width()) / kReferenceWidth);
}

ScreenLayout ComputeScreenLayout(QSize screen, int menuBarHeight, int statusBarHeight,
                                 const Layout &section)
{
    ScreenLayout l;
    const int sw = screen.width();
    const int sh = screen.height();
    const double s = ScreenScale(screen);
    const auto scaled = [s](double value) { return int(std::lround(value * s)); };
    const bool registered = section.registered;
    l.scale = s;
    l.client = QSize(sw, std::max(0, sh - menuBarHeight - statusBarHeight));
    const int margin = std::max(1, scaled(kMargin));
    const int gap = std::max(2, scaled(kGap));

    // The tool bar.
    l.toolBarHeight = scaled(kToolBarHeight);
    for (int i = 0; i < 3; ++i)
        l.toolButtonLeft[i] = scaled(kToolLeft[i]);
    for (int i = 0; i < 4; ++i)
        l.toolButtonLeft[3 + i] = sw - scaled(kToolRight[i]);
    // Side by side as at 1024 x 768, where the first two and the last four touch.
    int buttonWidth = scaled(kToolButtonWidth);
    for (int i = 1; i < 7; ++i)
        buttonWidth = std::min(buttonWidth, l.toolButtonLeft[i] - l.toolButtonLeft[i - 1]);
    buttonWidth = std::min(buttonWidth, sw - l.toolButtonLeft[6]);
    l.toolButton = QSize(buttonWidth, scaled(kToolButtonHeight));
    l.toolIcon = QSize(scaled(kToolIconWidth), scaled(kToolIconHeight));

    // The answers, from the bottom of the client area up.
    // A text's font: the section's as written, else the 1024 x 768 font scaled and at least its
    // share of the screen's height; a long text may shrink to the 1024 x 768 font scaled.
    const auto startFont = [&](int written, double reference, double share) {
        return registered ? double(written)
                          : WholePoints(std::max(PointsToPixels(reference) * s, share * sh));
    };
    l.answerFont = startFont(section.answerFont, kAnswerFont, AnswerTextShare());
    l.answerMinFont = std::min(l.answerFont, kAnswerFont * s);
    const int answerHeight
        = std::max(scaled(kAnswerHeight),
                   int(std::ceil(PointsToPixels(l.answerFont) * kLineSpacing)) + kAnswerTextPadding);
    const int rowGap = scaled(kAnswerRowGap);
    const int lowerTop = l.client.height() - scaled(kAnswerBottomGap) - answerHeight;
    const int upperTop = lowerTop - rowGap - answerHeight;
    const int half = sw / 2;
    const int answerMargin = scaled(kAnswerMargin);
    const int answerWidth = half - 2 * answerMargin;
    l.answers = {QRect(answerMargin, upperTop, answerWidth, answerHeight),
                 QRect(half + answerMargin, upperTop, answerWidth, answerHeight),
                 QRect(answerMargin, lowerTop, answerWidth, answerHeight),
                 QRect(half + answerMargin, lowerTop, answerWidth, answerHeight)};

    // The question, just above the answers: two lines of its font at least.
    l.questionFont = startFont(section.questionFont, kQuestionFont, QuestionTextShare());
    l.questionMinFont = std::min(l.questionFont, kQuestionFont * s);
    const int questionHeight
        = std::max(scaled(kQuestionHeight),
                   int(std::ceil(2 * PointsToPixels(l.questionFont) * kLineSpacing))
                       + kTextBoxMargins);
    const int questionBottom = upperTop - scaled(kQuestionGap); // one past the box
    if (registered) {
        // The section's top as written; the box ends above the answers when there is room.
        int height = questionHeight;
        const int room = upperTop - rowGap - section.questionTop;
        if (room < height && room >= scaled(kQuestionHeight) / 2)
            height = room;
        l.question = QRect(0, section.questionTop, sw, height);
    } else {
        l.question = QRect(0, questionBottom - questionHeight, sw, questionHeight);
    }

    // The ladder at the right edge, its lines as high as its font needs.
    l.ladderFontPixels = int(std::ceil(std::max(double(kLadderFontPixels) * s,
                                                LadderTextShare() * sh) - 1e-9));
    l.ladderLineHeight = std::max(scaled(kLadderLineHeight),
                                  int(std::ceil(l.ladderFontPixels * 1.25)));
    const int ladderHeight = 15 * l.ladderLineHeight + 4;
    if (registered) {
        l.ladderIndent = section.ladderIndent;
        l.ladder = QRect(section.ladderLeft, scaled(kLadderTop), section.ladderWidth, ladderHeight);
    } else {
        l.ladderIndent = scaled(kLadderIndent);
        const int textWidth
            = int(std::ceil(kLadderLineChars * kMonospaceAdvance * l.ladderFontPixels));
        const int width = std::max(scaled(kLadderWidth), l.ladderIndent + textWidth + margin);
        l.ladder = QRect(sw - scaled(kLadderRightMargin) - width, scaled(kLadderTop), width,
                         ladderHeight);
    }

    // The stage: between the left edge and the ladder, the tool bar and the question.
    const int stageLeft = margin;
    const int stageRight = (l.ladder.left() > sw / 2 ? l.ladder.left() : sw) - gap - 1;
    const int stageTop = l.toolBarHeight + margin;
    const int stageBottom = l.question.top() - gap - 1;

    // The host card centred under the tool bar, moved left to clear the ladder and made
    // smaller to clear the question.
    QSize card(scaled(kHostWidth), scaled(kHostHeight));
    const int cardTop = scaled(kHostTop);
    if (cardTop + card.height() - 1 > stageBottom) {
        const int height = std::max(1, stageBottom - cardTop + 1);
        card = QSize(height * kHostWidth / kHostHeight, height);
    }
    l.hostCard = ClampHorizontally(QRect(QPoint((sw - card.width()) / 2, cardTop), card),
                                   stageLeft, stageRight);

    // An open explanation takes the larger free place: the column left of the host card, or
    // the band under the host card and the ladder.
    const QRect column(QPoint(stageLeft, stageTop), QPoint(l.hostCard.left() - gap - 1, stageBottom));
    const int bandTop = std::max(l.hostCard.bottom(), l.ladder.bottom()) + gap + 1;
    const QRect band(QPoint(stageLeft, bandTop), QPoint(sw - margin - 1, stageBottom));
    const auto area = [](const QRect &r) { return r.isValid() ? qint64(r.width()) * r.height() : 0; };
    l.explanation = area(column) >= area(band) ? column : band;

    // The board along the bottom of the client area.
    l.boardHeight = registered ? section.boardHeight : scaled(kBoardHeight);
    l.boardFontPixels = std::max(8, std::min(scaled(kBoardFontPixels), l.boardHeight * 7 / 10));

    // The poll chart, the phone dialog and the message window come over the host card's place,
    // never over the ladder, the question or the answers.
    const QPoint cardCentre = l.hostCard.center();
    l.pollChart = ClampHorizontally(
        QRect(l.hostCard.left() + (l.hostCard.width() - scaled(kPollWidth)) / 2, scaled(kPollTop),
              scaled(kPollWidth), scaled(kPollHeight)),
        stageLeft, stageRight);
    QRect phone(0, 0, scaled(kPhoneWidth), scaled(kPhoneHeight));
    phone.moveCenter(cardCentre);
    l.phoneDialog = ClampHorizontally(phone, stageLeft, stageRight);
    const int halfWidth = std::min(cardCentre.x() - stageLeft, stageRight - cardCentre.x());
    const int halfHeight = std::min(cardCentre.y() - stageTop, stageBottom - cardCentre.y());
    l.messageArea = QRect(cardCentre.x() - halfWidth, cardCentre.y() - halfHeight,
                          2 * halfWidth + 1, 2 * halfHeight + 1);
    l.messageFont = kMessageFont * s;

    l.section.answerFont = int(std::lround(l.answerFont));
    l.section.ladderWidth = l.ladder.width();
    l.section.ladderLeft = l.ladder.left();
    l.section.questionFont = int(std::lround(l.questionFont));
    l.section.questionTop = l.question.top();
    l.section.ladderIndent = l.ladderIndent;
    l.section.boardHeight = l.boardHeight;
    l.section.registered = registered;
    return l;
}
