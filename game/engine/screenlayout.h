#pragma once
// Where the game window's parts go on one screen, worked out without a window.
//
// The reference is the game's 1024 x 768 layout: the tool bar across the top, the host card
// centred under it, the prize ladder at the right edge, the question just above the four answer
// buttons at the bottom, the board along the bottom. On any screen the parts keep those places
// relative to the screen's edges and are scaled by one factor, the screen's height against 768
// (its width against 1024 on a screen narrower than 4:3, such as 1280 x 1024 or a portrait one),
// with their fonts. The question's text is at least 3 % of the screen's height, the answers' 2.5 %
// and the ladder's 2 %.
//
// A screen that "vorbal.ini" has a layout section for keeps that section's values as written
// (fonts, ladder, question top, board height; a key missing from the section has its default);
// the parts its keys do not set are scaled as on any other screen.
//
// Every figure is in logical pixels (fonts of the keys in points, 96 dots per inch), in the
// coordinates of the window's client area, which lies under the menu bar and over the status bar.

#include "registry.h"

#include <QRect>
#include <QSize>

#include <array>

struct ScreenLayout
{
    double scale = 1;     // the parts' factor against the 1024 x 768 layout
    QSize client;         // the client area: the screen less the menu bar and the status bar

    int toolBarHeight = 38;
    QSize toolButton{58, 32};
    QSize toolIcon{48, 28};
    // Left edges of the tool buttons: new game, exit, sound, stop, fifty-fifty, phone, audience.
    std::array<int, 7> toolButtonLeft{};

    QRect hostCard;       // the box the host's picture is fitted into, centred in it
    QRect explanation;    // the explanation browser while an explanation is open

    QRect ladder;
    int ladderIndent = 26;      // left edge of every ladder line inside the panel
    int ladderLineHeight = 15;
    int ladderFontPixels = 12;

    QRect question;
    double questionFont = 16;    // points: the font a question starts with
    double questionMinFont = 16; // points: the font a long question may shrink to, no further

    std::array<QRect, 4> answers; // buttons A, B, C, D
    double answerFont = 13;       // points: the font an answer starts with
    double answerMinFont = 13;    // points: the font a long answer may shrink to, no further

    int boardHeight = 50;
    int boardFontPixels = 32;

    QRect pollChart;      // over the host card's place
    QRect phoneDialog;    // centred over the host card's place, clear of the ladder
    QRect messageArea;    // a message window is centred in it
    double messageFont = 11; // points

    // The layout section's values this layout amounts to, to start a section from.
    Layout section;
};

// The text shares of the screen's height, in pixels of a font's size.
double QuestionTextShare();
double AnswerTextShare();
double LadderTextShare();

// The factor of a screen's parts against the 1024 x 768 layout.
double ScreenScale(QSize screen);

// The layout of a screen of `screen` logical pixels whose menu bar and status bar take
// `menuBarHeight` and `statusBarHeight`. `section` is the screen's layout section as read by
// ReadLayout; when it is not registered, the section's values are computed.
ScreenLayout ComputeScreenLayout(QSize screen, int menuBarHeight, int statusBarHeight,
                                 const Layout &section);

// Points to pixels at 96 dots per inch, and back.
inline double PointsToPixels(double points) { return points * 96.0 / 72.0; }
inline double PixelsToPoints(double pixels) { return pixels * 72.0 / 96.0; }
