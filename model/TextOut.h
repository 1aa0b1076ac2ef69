// Text output and measuring on a canvas: every text the package draws (cell
// painting, title panels, printing, dialogs) goes through these routines.
// Text stays UTF-16 end to end, so the wide device-context calls are always
// the ones used (Win32PlatformIsUnicode is set for good).  Also here: the
// rotated fonts of turned cell text and the bounding box of rotated text.
#pragma once

#include "platform/core/Types.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

class TFont;

// ---- Text into rectangles ----

// Draws (or with DT_CALCRECT measures) Count characters of Text in Rect with
// the device context's DrawText; Count -1 means up to the terminating zero.
// Answers the height of the text block (0 for a null context).
int KivDrawText(HDC DC, const char16_t* Text, int Count, TRect& Rect, unsigned Format);
inline int KivDrawText(HDC DC, const WideString& Text, TRect& Rect, unsigned Format) {
    return KivDrawText(DC, Text.c_str(), static_cast<int>(Text.size()), Rect, Format);
}

// ---- Canvas text ----

// Writes Text at (X, Y) with the canvas' text flags and moves the pen to the
// end of the text; on a right-to-left canvas the text starts its width + 1
// right of X.
void CanvasTextOut(TCanvas* Canvas, int X, int Y, const WideString& Text);
// Writes Text at (X, Y) clipped to Rect, which is filled with the brush first
// unless the brush is clear.  The pen does not move.
void CanvasTextRect(TCanvas* Canvas, const TRect& Rect, int X, int Y, const WideString& Text);
// The extent of Text in the canvas font ((0, 0) for a null canvas).
void CanvasTextExtent(TCanvas* Canvas, const WideString& Text, TSize& Size);
int CanvasTextWidth(TCanvas* Canvas, const WideString& Text);
int CanvasTextHeight(TCanvas* Canvas, const WideString& Text);

// ---- Rotated text ----

// A new font for Font's face, height and style turned by Angle degrees
// (counter-clockwise); the caller selects it and frees it with DeleteObject.
HFONT CreateRotatedFont(TFont* Font, int Angle);
// Turns a Width x Height text box by Angle degrees (counter-clockwise) and
// answers the bounding box: Width and Height become its size, Top the
// distance from the box's top down to the text origin and Left the distance
// from its left to the origin.  An empty text (Width 0) answers Width 0,
// Top 0 and Left 0 and keeps Height.
void CalcRotatedExtent(int& Width, int& Height, int Angle, int& Top, int& Left);
// The same on copies of Width and Height: only the origin offsets.
void CalcRotatedExtentValues(int Width, int Height, int Angle, int& Top, int& Left);

// ---- Windows and buffers ----

// Sets a window's text (the in-place editors set their text this way).
bool SetWindowTextWide(HWND Wnd, const char16_t* Text);
// Result = the first Count characters of the zero-terminated Text, or all of
// it when Count is -1; never reads past the terminating zero (a null Text
// gives an empty string).
void WideStringFromBuffer(const char16_t* Text, int Count, WideString& Result);

// DeleteFile(const WideString&) is the platform's (platform/core/Files.h).

}  // namespace kiv
