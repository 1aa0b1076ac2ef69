// Screen facts as every test sees them: 96 pixels per inch, a 1920 x 1080
// screen of 32-bit colour, and the fixed system metrics.  A program on a
// display gets the display's size and work area instead (SetScreenArea).
#pragma once

#include "platform/graphics/Canvas.h"

namespace kiv {

constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;

constexpr int ScreenPixelsPerInch = 96;
constexpr int ScreenWidth = 1920;
constexpr int ScreenHeight = 1080;

// The screen's bounds and its work area (the screen less the task bar):
// ScreenWidth x ScreenHeight with a work area 40 pixels shorter, unless a
// display's were set.
TRect ScreenArea();
TRect ScreenWorkArea();
// Gives the screen a display's bounds and work area (cut to the bounds; an
// empty one stands for the whole screen); empty bounds go back to the fixed
// screen.  SM_CXSCREEN, SM_CYSCREEN, SM_CXFULLSCREEN and SM_CYFULLSCREEN
// follow; the device caps stay those of the fixed screen, so that recorded
// pictures do not depend on the display.
void SetScreenArea(const TRect& Bounds, const TRect& WorkArea);

// The facts of the device behind dc: a canvas that stands for another device
// (a printer page, TCanvas::DeviceCaps) answers its own, every other canvas
// and a null dc the screen's; an unknown index answers 0.
int GetDeviceCaps(HDC dc, int index);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CYVTHUMB = 9;
constexpr int SM_CXHTHUMB = 10;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CYVSCROLL = 20;
constexpr int SM_CXHSCROLL = 21;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXFIXEDFRAME = SM_CXDLGFRAME;
constexpr int SM_CYFIXEDFRAME = SM_CYDLGFRAME;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CYSMCAPTION = 51;
constexpr int SM_CXDRAG = 68;
constexpr int SM_CYDRAG = 69;
constexpr int SM_CXMENUCHECK = 71;
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_CMONITORS = 80;

// The fixed metrics (the screen's from ScreenArea); an unknown index answers 0.
int GetSystemMetrics(int index);
// Tests may give a metric another value (SM_CYVSCROLL 16, say) until the
// overrides are cleared.
void SetSystemMetricOverride(int index, int value);
void ClearSystemMetricOverrides();

}  // namespace kiv
