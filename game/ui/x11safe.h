#pragma once
// Qt's X11 native interface (qguiapplication_platform.h) declares a global typedef `Display`,
// which clashes with the game's display interface. Included before anything else, this header
// brings in QGuiApplication with that typedef renamed; the header guard keeps later includes
// from declaring it again.

#define Display QtX11NativeDisplay
#include <QGuiApplication>
#undef Display
