// Print units and printer helpers: conversions between screen pixels and
// millimetres or inches, the current printer's resolution, size and offsets
// (with fixed fallbacks when there is no printer), writers of paper, source
// and orientation into the printer's device mode, the printing rounding
// rule, a page-range parser, and small text and font helpers for printing.
//
// Two rounding rules live here and stay apart: the screen conversions round
// to the nearest integer with ties to even; every printing computation in
// pixels uses RoundHalfAway (ties away from zero, after rounding to four
// decimals).  Every function reads the devices it needs on each call.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Currency.h"
#include "platform/core/Types.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"

namespace kiv {

// ---- Screen conversions ----
double PixelToXmm(int Px);  // not rounded
double PixelToYmm(int Px);  // rounded to whole millimetres, ties to even
double PixelToXInch(int Px);
double PixelToYInch(int Px);
int XmmToPixel(double Mm);  // rounded, ties to even
int YmmToPixel(double Mm);
int XInchToPixel(double Inch);
int YInchToPixel(double Inch);

// ---- Printer queries (fallbacks with no printer) ----
int PrinterWidth();          // PHYSICALWIDTH, 793
int PrinterHeight();         // PHYSICALHEIGHT, 1122
int PrinterOffsetX();        // PHYSICALOFFSETX, 0
int PrinterOffsetY();        // PHYSICALOFFSETY, 0
int HPointsPerInch(HDC dc);  // LOGPIXELSX of dc, 96
int VPointsPerInch(HDC dc);  // LOGPIXELSY of dc, 96
HDC ConvertDC();             // the printer's device context, nullptr
double ScalX(HDC dc);        // HPointsPerInch(dc) / screen LOGPIXELSX
double ScalY(HDC dc);
Int64 PrinterPixelsPer100mmX();  // 378 without a printer
Int64 PrinterPixelsPer100mmY();
Int64 XmmToPrinterPixel(Extended Mm);
Int64 YmmToPrinterPixel(Extended Mm);
// The paper code of the device mode and its size (width, length) in 0.1 mm;
// code 9 and (2100, 2970) without a printer, code 9 and (0, 0) with a
// printer that has no device mode.
int GetPaperSize(TSize& Size);
// The GetPaperSize size in whole millimetres (truncated); (210, 297).
TPoint GetPhicalPaperMM();

// ---- Device-mode writers ----
// Both do nothing without a printer or a device mode, and end with ResetDC
// on the printer's device context.  Source 65535 and orientation -1 leave
// those settings alone.
void SetPrinterPaper(Word PaperCode, Word Source, int Orientation);
void SetPrinterCustomPaper(Word Source, int Orientation, float LengthMm, float WidthMm);

// ---- Numbers and text ----
// Rounded to four decimals first, then half away from zero: 2.49996 gives 3.
Int64 RoundHalfAway(Extended Value);
Currency StrToCurrDefault(const WideString& Text, Currency Default);
// Fills List with the page numbers of a range text ("1,3,5-7", "4-" up to
// LastPage); EConvertError on a text that is not a number.
void ParsePageRange(const WideString& Text, TStrings* List, int LastPage);
// Makes the canvas font smaller until Text fits the rectangle's width.
void ShrinkFontToWidth(TCanvas* Canvas, const WideString& Text, const TRect& R);
// Text clipped to R (opaque unless the brush is clear).
void PrintTextRect(TCanvas* Canvas, const TRect& R, int X, int Y, const WideString& Text);
// A new font handle like Font, turned by AngleDegrees; the caller deletes it.
HFONT CreateRotatedFont(const TFont& Font, int AngleDegrees);
// The box of a Width x Height text turned by AngleDegrees, and where its
// origin lies in it.
void RotatedTextBounds(int& Width, int& Height, double AngleDegrees, int& YOffset, int& XOffset);
void RotatedTextBoundsOf(int Width, int Height, double AngleDegrees, int& YOffset, int& XOffset);

// ---- Helpers no printing step calls ----
// The printer's physical page size in device pixels; (793, 1122).
TPoint GetPhysPageSize();
// A paper code's size (0.1 mm) from the printer's paper lists; (0, 0) when
// the code is not listed; (793, 1122) without a printer.
TPoint GetPaperCodeSize(int PaperCode);
// Tiles Graphic over R: copies side by side on an off-screen bitmap of R's
// size, then the bitmap onto the canvas.
void TileGraphic(TCanvas* Canvas, const TRect& R, TGraphic* Graphic);

}  // namespace kiv
