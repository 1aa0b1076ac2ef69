// Drawing helpers shared by cell painting, empty-cell painting, background
// pictures, the title panels and the in-place editors:
//   transparent bitmaps    TransparentStretchBlt is the mask blit behind
//                          StretchDrawBitmapTransparent and DrawBitmapTransparent
//   tiled pictures         DrawTiledGraphic (background pictures)
//   cell faces             DrawTitleCell, DrawRaisedRect, DrawCheckBox, DrawHintMark
//   text fitting           ShrinkFontToFit
//   shapes and hit tests   CreateRegionFromBitmap, ControlHitTest, PtNearRect
//   rich-edit controls     SetRichEditLineSpacing
#pragma once

#include <cstdint>

#include "platform/core/Types.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Regions.h"
#include "platform/richtext/RichEditTypes.h"
#include "platform/windows/Controls.h"
#include "platform/windows/WinTypes.h"

namespace kiv {

class TBitmap;
class TGraphic;
class TFont;
class TCustomKivGrid;
class TInnerPanel;

// ---- Transparent bitmaps ----

// Stretches (SrcX, SrcY, SrcW, SrcH) of Src onto (X, Y, DestW, DestH) of Dest,
// leaving the destination pixels whose source pixel has MaskColor unpainted.
// Colours are true colour throughout, so no palette takes part.
bool TransparentStretchBlt(HDC Dest, int X, int Y, int DestW, int DestH, HDC Src, int SrcX, int SrcY,
                           int SrcW, int SrcH, TColor MaskColor);
// The general form: a destination size below 1 takes the bitmap's size, a
// source size below 1 the whole bitmap.  TransparentColor clNone draws every
// pixel (with the canvas' copy mode), clDefault takes the bitmap's bottom-left
// pixel; a monochrome bitmap always leaves its white pixels out.
void StretchDrawBitmapTransparent(TCanvas* Canvas, TBitmap* Bitmap, TColor TransparentColor, int SrcX,
                                  int SrcY, int SrcW, int SrcH, int DestW, int DestH, int X, int Y);
// The whole bitmap at (X, Y) at its own size.
void DrawBitmapTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap, TColor TransparentColor);

// ---- Tiled pictures ----

// Tiles of TileW x TileH lie on an endless plane; Range (plane coordinates)
// is the part shown and Dest where it goes.  Without FreeRange only the tile
// at (0, 0) exists and the rest of Dest is filled with the canvas brush.  The
// canvas' clip is narrowed to Dest while drawing and restored afterwards.
// ScaleX and ScaleY are device pixels per plane unit (paper finer than the
// screen); each tile is stretched over its scaled place when the scale is
// not 1 or the tile is not the picture's own size.
void DrawTiledGraphic(bool FreeRange, TCanvas* Canvas, TGraphic* Graphic, const TRect& Dest,
                      const TRect& Range, int TileW, int TileH, double ScaleX = 1.0, double ScaleY = 1.0);

// ---- Cell faces ----

// The colour DrawTitleCell fills a selected title cell with.
constexpr TColor TitleSelectedColor = 0x2D4249;

// Paints one title cell of a title panel at R (panel client coordinates):
// its face (not refilled when PaintedColor, the colour already behind it,
// equals the face colour; -1 for none), the grid's OnDrawTitle backdrop, the
// filter button and sort arrow, the right and bottom edges and the caption.
// Emphasis is carried for the panels' bold mark and draws nothing different.
// SelectRightEdge chooses where a selected cell shows its white edge: the
// right edge (column titles) or the bottom edge (row titles).
void DrawTitleCell(TCustomKivGrid* Grid, TInnerPanel* Panel, TCanvas* Canvas, TColor LineColor,
                   const TRect& R, const WideString& Caption, bool BottomText, bool Emphasis,
                   TAlignment Alignment, TFont* Font, TBitmap* SortArrow, TColor BackColor,
                   TBitmap* FilterButton, bool Selected, bool SelectRightEdge, TColor PaintedColor);
// The raised face of a button cell: R filled with Color, a white edge on the
// left and top, a grey ($808080) one on the right and bottom (at R.Right and
// R.Bottom).  The canvas' pen and brush are kept.
void DrawRaisedRect(TCanvas* Canvas, const TRect& R, TColor Color);
// The check box glyph: square around the centre of R; State 0 unchecked, 1
// checked, else greyed.  Flat hides the 3D edge under a one-pixel frame in
// the button face (FaceFrame, the hot look) or shadow colour.  Screen cells
// and printed cells draw the same glyph.
void DrawCheckBox(TCanvas* Canvas, TRect R, int State, bool Enabled, bool Flat, bool Pushed, bool FaceFrame);
// The red triangle in the top-right corner of a cell that has a hint.  The
// canvas' pen and brush are kept.
void DrawHintMark(TCanvas* Canvas, const TRect& R);

// ---- Text fitting ----

// Shrinks the canvas font until Text fits R's width: first in proportion to
// R's width less 2, then a pixel at a time while the text is wider than R.
// A font whose text already fits is left alone; the height never reaches 0
// (which would mean the default size) and never changes sign.
void ShrinkFontToFit(TCanvas* Canvas, const WideString& Text, const TRect& R);

// ---- Shapes and hit tests ----

// A region (bitmap pixel coordinates) of the pixels whose colour is not
// TransparentColor; the caller frees it with DeleteObject.  nullptr for a
// null bitmap.
HRGN CreateRegionFromBitmap(TBitmap* Bitmap, TColor TransparentColor);
// The WM_NCHITTEST answer for a control placed on a cell: its borders (Border
// pixels wide) size it, its inside moves it while Ctrl is down.
LRESULT ControlHitTest(TControl* Control, int ScreenX, int ScreenY, int Border);
// Whether P lies in R grown by one pixel on every side (a rectangle of zero
// width or height first counts as one pixel wide or high).
bool PtNearRect(const TRect& R, TPoint P);

// ---- Rich-edit controls ----

// The paragraph record (PARAFORMAT2) and its masks are the platform's, in
// platform/richtext/RichEditTypes.h.

// Spacing in twips: "at least" that line spacing (rule 3); 0 restores single
// spacing (rule 0).  Answers the control's answer to EM_SETPARAFORMAT.
LRESULT SetRichEditLineSpacing(HWND RichEdit, int Spacing);

}  // namespace kiv
