// Drawing helpers shared by the painters (see DrawUtils.h for the map).
#include "model/DrawUtils.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "grid/KivGrid.h"
#include "model/TextOut.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"

namespace kiv {

namespace {

// Frees a region made here when the scope ends.
struct TRegionDeleter {
    // Frees the region through DeleteObject when the owning TRegionPtr goes out of scope, so the
    // clip region saved in DrawTiledGraphic is released however that function ends.
    void operator()(TGdiRegion* Region) const { DeleteObject(Region); }
};
using TRegionPtr = std::unique_ptr<TGdiRegion, TRegionDeleter>;

// Keeps a canvas' pen and brush and puts them back when the scope ends.
class TPenBrushKeeper {
public:
    // Takes copies of the canvas' pen and brush settings through Assign. Later changes that
    // callers make through GetPen and GetBrush alter the canvas' own objects and leave these
    // copies as they were.
    explicit TPenBrushKeeper(TCanvas* Canvas) : FCanvas(Canvas) {
        FPen.Assign(*Canvas->GetPen());
        FBrush.Assign(*Canvas->GetBrush());
    }
    // Puts the saved pen and brush back at scope end, on early returns too.
    ~TPenBrushKeeper() {
        FCanvas->SetPen(&FPen);
        FCanvas->SetBrush(&FBrush);
    }
    // Copying is forbidden, so the settings are put back exactly once per keeper.
    TPenBrushKeeper(const TPenBrushKeeper&) = delete;
    TPenBrushKeeper& operator=(const TPenBrushKeeper&) = delete;

private:
    TCanvas* FCanvas;
    TPen FPen;
    TBrush FBrush;
};

// Division rounding toward minus infinity, so tiles left of or above the
// plane's origin are numbered like the others.
int FloorDiv(int Value, int Divisor) {
    // C++ division truncates toward zero; when there is a remainder and the signs differ, the
    // quotient is stepped down by one. FloorDiv(-1, 16): q = 0, remainder -1, signs differ, giving
    // -1. FloorDiv(-16, 16) = -1 with no correction. FloorDiv(17, 16) = 1.
    const int q = Value / Divisor;
    return (Value % Divisor != 0 && (Value < 0) != (Divisor < 0)) ? q - 1 : q;
}

// Leaves the pen position at (X1, Y1), so a following LineTo continues the stroke from there, as
// the borders below rely on.
void Line(TCanvas* Canvas, int X0, int Y0, int X1, int Y1) {
    Canvas->MoveTo(X0, Y0);
    Canvas->LineTo(X1, Y1);
}

}  // namespace

// ---- Transparent bitmaps ----

bool TransparentStretchBlt(HDC Dest, int X, int Y, int DestW, int DestH, HDC Src, int SrcX, int SrcY,
                           int SrcW, int SrcH, TColor MaskColor) {
    // The mask colour goes through ColorToRGB, so a system colour is resolved to its actual RGB
    // before the blit compares pixels.
    return TransparentBlt(Dest, X, Y, DestW, DestH, Src, SrcX, SrcY, SrcW, SrcH, ColorToRGB(MaskColor));
}

// A destination size below 1 in either direction means the bitmap's own size; a source size below
// 1 means the whole bitmap from (0, 0). clNone copies with the canvas' copy mode; clDefault takes
// the bitmap's bottom-left pixel as the transparent colour.
void StretchDrawBitmapTransparent(TCanvas* Canvas, TBitmap* Bitmap, TColor TransparentColor, int SrcX,
                                  int SrcY, int SrcW, int SrcH, int DestW, int DestH, int X, int Y) {
    if (!Canvas || !Bitmap || Bitmap->GetEmpty()) return;
    if (DestW < 1 || DestH < 1) {
        DestW = Bitmap->GetWidth();
        DestH = Bitmap->GetHeight();
    }
    if (SrcW < 1 || SrcH < 1) {
        SrcX = 0;
        SrcY = 0;
        SrcW = Bitmap->GetWidth();
        SrcH = Bitmap->GetHeight();
    }
    const bool monochrome = Bitmap->GetMonochrome();
    // COLORONCOLOR stretch mode is set only for colour bitmaps; monochrome ones keep the canvas'
    // current mode.
    if (!monochrome) SetStretchBltMode(Canvas, COLORONCOLOR);
    TCanvas* source = Bitmap->Canvas();
    // The source canvas stays locked for the blit; the TUnlock guard unlocks it on both return
    // paths.
    source->Lock();
    struct TUnlock {
        TCanvas* Canvas;
        ~TUnlock() { Canvas->Unlock(); }
    } unlock{source};
    if (TransparentColor == clNone) {
        StretchBlt(Canvas, X, Y, DestW, DestH, source, SrcX, SrcY, SrcW, SrcH,
                   static_cast<unsigned>(Canvas->GetCopyMode()));
        return;
    }
    // clDefault reads pixel (0, Height - 1), the bottom-left corner.
    if (TransparentColor == clDefault) TransparentColor = Bitmap->GetPixels(0, Bitmap->GetHeight() - 1);
    // A monochrome bitmap is always masked on white, whatever colour was asked for.
    const TColor maskColor = monochrome ? clWhite : ColorToRGB(TransparentColor);
    TransparentStretchBlt(Canvas, X, Y, DestW, DestH, source, SrcX, SrcY, SrcW, SrcH, maskColor);
}

void DrawBitmapTransparent(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap, TColor TransparentColor) {
    // Passing zeros for every size and source offset draws the whole bitmap, unstretched, at (X,
    // Y).
    StretchDrawBitmapTransparent(Canvas, Bitmap, TransparentColor, 0, 0, 0, 0, 0, 0, X, Y);
}

// ---- Tiled pictures ----

void DrawTiledGraphic(bool FreeRange, TCanvas* Canvas, TGraphic* Graphic, const TRect& Dest,
                      const TRect& Range, int TileW, int TileH, double ScaleX, double ScaleY) {
    // The tests !(ScaleX > 0) and !(ScaleY > 0) also turn away NaN scales, which a plain <= 0 test
    // would let through.
    if (!Canvas || !Graphic || TileW < 1 || TileH < 1 || !(ScaleX > 0) || !(ScaleY > 0)) return;
    TRect range = Range;
    bool fillFirst = false;
    // Range's Right and Bottom are compared with TileW - 1 and TileH - 1, so they are taken as
    // inclusive. Example: Range {-10, -10, 50, 50} with 32x32 tiles cuts to {0, 0, 31, 31}. That
    // differs from Range, so Dest is filled with the brush first and the single tile is drawn over
    // it.
    if (!FreeRange) {
        // Only the tile at the plane's origin exists.
        const TRect cut{std::max(Range.Left, 0), std::max(Range.Top, 0), std::min(Range.Right, TileW - 1),
                        std::min(Range.Bottom, TileH - 1)};
        if (cut.IsEmpty()) {
            Canvas->FillRect(Dest);
            return;
        }
        fillFirst = cut != Range;
        range = cut;
    }
    // Example: range.Left = -5, range.Right = 40, TileW = 32 gives columns -1 through 1.
    const int firstCol = FloorDiv(range.Left, TileW);
    const int lastCol = FloorDiv(range.Right, TileW);
    const int firstRow = FloorDiv(range.Top, TileH);
    const int lastRow = FloorDiv(range.Bottom, TileH);
    // Plane point (Range.Left, Range.Top) lands on (Dest.Left, Dest.Top);
    // a plane length d covers d * scale device pixels, rounded at each edge.
    // A tile the picture's own size at 1:1 is drawn as it is; otherwise it
    // is stretched over its place.
    const bool unscaled = ScaleX == 1.0 && ScaleY == 1.0 && Graphic->GetWidth() == TileW &&
                          Graphic->GetHeight() == TileH;
    // Offsets are measured from the requested Range, not the cut range, so cutting never shifts
    // the picture. Example: Range.Left 10, ScaleX 1.5, Dest.Left 100; plane x 32 maps to 100 +
    // llround(22 * 1.5) = 133. Working in long long keeps col * TileW from overflowing int.
    auto deviceX = [&](long long PlaneX) {
        return static_cast<long long>(std::llround(static_cast<double>(PlaneX - Range.Left) * ScaleX)) +
               Dest.Left;
    };
    auto deviceY = [&](long long PlaneY) {
        return static_cast<long long>(std::llround(static_cast<double>(PlaneY - Range.Top) * ScaleY)) +
               Dest.Top;
    };

    // GetClipRgn answers 1 only when the canvas already had a clip region. Otherwise the clip is
    // cleared with nullptr at the end instead of being set to the empty placeholder.
    TRegionPtr saved(CreateRectRgn(0, 0, 0, 0));
    const bool hadClip = GetClipRgn(Canvas, saved.get()) == 1;
    IntersectClipRect(Canvas, Dest.Left, Dest.Top, Dest.Right, Dest.Bottom);
    // Filling comes before the tiles, so the tile drawn afterwards covers the fill.
    if (fillFirst) Canvas->FillRect(Dest);
    for (int col = firstCol; col <= lastCol; ++col) {
        const long long x = deviceX(static_cast<long long>(col) * TileW);
        // Each tile's far edge is computed from the next tile's start, so neighbours share a
        // rounded edge and scaling leaves no gaps or overlaps.
        const long long x2 = deviceX(static_cast<long long>(col + 1) * TileW);
        if (x >= Dest.Right || x2 <= Dest.Left) continue;  // wholly clipped away
        for (int row = firstRow; row <= lastRow; ++row) {
            const long long y = deviceY(static_cast<long long>(row) * TileH);
            const long long y2 = deviceY(static_cast<long long>(row + 1) * TileH);
            if (y >= Dest.Bottom || y2 <= Dest.Top) continue;
            if (unscaled)
                Canvas->Draw(static_cast<int>(x), static_cast<int>(y), Graphic);
            else
                Canvas->StretchDraw(TRect{static_cast<int>(x), static_cast<int>(y), static_cast<int>(x2),
                                          static_cast<int>(y2)},
                                    Graphic);
        }
    }
    SelectClipRgn(Canvas, hadClip ? saved.get() : nullptr);
}

// ---- Cell faces ----

void DrawTitleCell(TCustomKivGrid* Grid, TInnerPanel* Panel, TCanvas* Canvas, TColor LineColor,
                   const TRect& R, const WideString& Caption, bool BottomText, bool /*Emphasis*/,
                   TAlignment Alignment, TFont* Font, TBitmap* SortArrow, TColor BackColor,
                   TBitmap* FilterButton, bool Selected, bool SelectRightEdge, TColor PaintedColor) {
    if (!Canvas) return;
    TBrush* brush = Canvas->GetBrush();
    TPen* pen = Canvas->GetPen();
    brush->SetStyle(bsSolid);
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    // The selection colour replaces BackColor for both the fill and the PaintedColor comparison.
    brush->SetColor(Selected ? TitleSelectedColor : BackColor);

    // The fill is skipped when the caller says the cell already carries this colour.
    if (PaintedColor != brush->GetColor()) Canvas->FillRect(R);
    if (Grid && Grid->OnDrawTitle) {
        // The handler paints into a grid-sized spare bitmap in grid coordinates. A cell on a panel
        // is shifted into grid coordinates by way of screen coordinates, and only the cell's part
        // is copied back.
        if (TBitmap* backdrop = Grid->GetSpareBackBitmap()) {
            if (backdrop->GetWidth() != Grid->GetWidth() || backdrop->GetHeight() != Grid->GetHeight())
                backdrop->SetSize(Grid->GetWidth(), Grid->GetHeight());
            TRect gridRect = R;
            if (Panel) {
                const TPoint origin = Grid->ScreenToClient(Panel->ClientToScreen(TPoint{0, 0}));
                gridRect =
                    TRect{R.Left + origin.X, R.Top + origin.Y, R.Right + origin.X, R.Bottom + origin.Y};
            }
            Grid->OnDrawTitle(Grid, backdrop->Canvas(), gridRect);
            Canvas->CopyRect(R, backdrop->Canvas(), gridRect);
        }
    }

    const bool hasFilter = FilterButton && !FilterButton->GetEmpty();
    // The filter button sits 3 px in from the bottom-right corner and uses its pixel (2, 2) as the
    // transparent colour.
    if (hasFilter)
        DrawBitmapTransparent(Canvas, R.Right - 3 - FilterButton->GetWidth(),
                              R.Bottom - 3 - FilterButton->GetHeight(), FilterButton,
                              FilterButton->GetPixels(2, 2));
    if (SortArrow && !SortArrow->GetEmpty()) {
        // The sort arrow moves to the left edge when the filter button takes the right; otherwise
        // it sits 13 px from the right edge. Its pixel (0, 0) is the transparent colour.
        const int x = hasFilter ? R.Left + 3 : R.Right - 13;
        DrawBitmapTransparent(Canvas, x, R.Bottom - 12, SortArrow, SortArrow->GetPixels(0, 0));
    }

    pen->SetColor(Selected ? clBlack : LineColor);
    Line(Canvas, R.Right, R.Top, R.Right, R.Bottom);
    // The bottom border continues from where Line left the pen at (R.Right, R.Bottom), running
    // leftward.
    Canvas->LineTo(R.Left - 1, R.Bottom);
    // A selected cell gets one white edge over the black: the right edge when SelectRightEdge is
    // set, otherwise the bottom one.
    if (Selected) {
        pen->SetColor(clWhite);
        if (SelectRightEdge)
            Line(Canvas, R.Right, R.Top, R.Right, R.Bottom);
        else
            Line(Canvas, R.Right - 1, R.Bottom, R.Left - 1, R.Bottom);
    }

    // Borders, arrow and filter button are drawn even when there is no caption to write.
    if (Caption.empty() || R.Width() <= 0 || R.Height() <= 0) return;
    brush->SetStyle(bsClear);
    if (Font) Canvas->SetFont(Font);
    // This changes the canvas' font colour and does not restore it afterwards.
    if (Selected) Canvas->GetFont()->SetColor(clWhite);
    TRect textRect = R;
    // Left and right alignment get 2 px of padding; centred text uses the full width.
    unsigned format = DT_SINGLELINE | (BottomText ? DT_BOTTOM : DT_VCENTER);
    switch (Alignment) {
        case taLeftJustify:
            textRect.Left += 2;
            format |= DT_LEFT;
            break;
        case taRightJustify:
            textRect.Right -= 2;
            format |= DT_RIGHT;
            break;
        case taCenter:
            format |= DT_CENTER;
            break;
    }
    KivDrawText(Canvas, Caption, textRect, format);
}

void DrawRaisedRect(TCanvas* Canvas, const TRect& R, TColor Color) {
    if (!Canvas) return;
    TPenBrushKeeper keep(Canvas);
    TPen* pen = Canvas->GetPen();
    pen->SetWidth(1);
    pen->SetStyle(psSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(R);
    pen->SetColor(clWhite);
    // White top and left edges with grey right and bottom edges give the raised look; the keeper
    // restores the pen and brush afterwards.
    Line(Canvas, R.Left, R.Bottom, R.Left, R.Top);
    Canvas->LineTo(R.Right, R.Top);
    pen->SetColor(static_cast<TColor>(0x808080));
    Line(Canvas, R.Right, R.Top, R.Right, R.Bottom);
    Canvas->LineTo(R.Left - 1, R.Bottom);
}

void DrawCheckBox(TCanvas* Canvas, TRect R, int State, bool Enabled, bool Flat, bool Pushed, bool FaceFrame) {
    // The box is squared and centred on the longer side. Example: 20 wide by 14 high moves Left by
    // 3 and makes the box 14 wide.
    const int w = R.Right - R.Left, h = R.Bottom - R.Top;
    if (w > h) {
        R.Left += (w - h) / 2;
        R.Right = R.Left + h;
    } else if (h > w) {
        R.Top += (h - w) / 2;
        R.Bottom = R.Top + w;
    }
    // State 0 is unchecked and 1 is checked; any other value is drawn checked in the three-state
    // style.
    unsigned flags = State == 0   ? DFCS_BUTTONCHECK
                     : State == 1 ? DFCS_CHECKED
                                  : DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (!Enabled) flags |= DFCS_INACTIVE;
    if (Pushed) flags |= DFCS_PUSHED;
    if (!Flat) {
        DrawFrameControl(Canvas, R, DFC_BUTTON, flags);
        return;
    }
    {
        // For a flat box, the control is drawn 1 px larger on every side but clipped to the rect
        // shrunk by 1 px, which cuts away its 3D border. The clip is restored when this block
        // ends, so the 1 px FrameRect below is not clipped.
        const TSavedClip clip(Canvas);
        IntersectClipRect(Canvas, R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
        TRect grown = Rect(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1);
        DrawFrameControl(Canvas, grown, DFC_BUTTON, flags);
    }
    TBrush* brush = Canvas->GetBrush();
    const TColor savedColor = brush->GetColor();
    const TBrushStyle savedStyle = brush->GetStyle();
    brush->SetStyle(bsSolid);
    brush->SetColor(FaceFrame ? clBtnFace : clBtnShadow);
    Canvas->FrameRect(R);
    // The brush colour and style are restored by hand here; this function uses no keeper.
    brush->SetColor(savedColor);
    brush->SetStyle(savedStyle);
}

void DrawHintMark(TCanvas* Canvas, const TRect& R) {
    if (!Canvas) return;
    TPenBrushKeeper keep(Canvas);
    Canvas->GetPen()->SetColor(clRed);
    Canvas->GetBrush()->SetColor(clRed);
    // A filled red triangle with 4 px legs in the cell's top-right corner.
    const TPoint corners[3] = {{R.Right - 5, R.Top + 1}, {R.Right - 1, R.Top + 1}, {R.Right - 1, R.Top + 5}};
    Canvas->Polygon(corners);
}

// ---- Text fitting ----

void ShrinkFontToFit(TCanvas* Canvas, const WideString& Text, const TRect& R) {
    if (!Canvas) return;
    // Example: height -12, text width 90, available 60 scales the height to -12 * 60 / 90 = -8.
    // The text is then measured again at that height.
    const int available = R.Width() - 2;
    int width = CanvasTextWidth(Canvas, Text);
    if (width <= available || width <= 0) return;  // fits, or nothing to measure
    TFont* font = Canvas->GetFont();
    int height = font->GetHeight();
    if (height == 0) return;  // the default size: nothing to scale from
    // Negative heights measure the characters, positive ones the cell; either
    // way the size is the magnitude, so every step goes toward zero and stops
    // at one pixel (0 would mean the default size again).
    const int sign = height < 0 ? -1 : 1;
    long long scaled = static_cast<long long>(height) * std::max(available, 0) / width;
    if (scaled == 0) scaled = sign;
    height = static_cast<int>(scaled);
    font->SetHeight(height);
    width = CanvasTextWidth(Canvas, Text);
    // The fine steps check against the full R.Width(), not the 2 px-narrower width used for
    // scaling. They stop early when a step no longer narrows the text.
    while (width > R.Width() && std::abs(height) > 1) {
        height -= sign;
        font->SetHeight(height);
        const int narrower = CanvasTextWidth(Canvas, Text);
        if (narrower == width) break;
        width = narrower;
    }
}

// ---- Shapes and hit tests ----

HRGN CreateRegionFromBitmap(TBitmap* Bitmap, TColor TransparentColor) {
    if (!Bitmap) return nullptr;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    cairo_surface_t* surface = Bitmap->Surface();
    if (!surface) return region;
    // Pending drawing is flushed so the raw pixel data read below is current.
    cairo_surface_flush(surface);
    const int width = std::min(Bitmap->GetWidth(), cairo_image_surface_get_width(surface));
    const int height = std::min(Bitmap->GetHeight(), cairo_image_surface_get_height(surface));
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Only the low 24 bits are compared, so alpha plays no part in transparency.
    const std::uint32_t transparent = ColorToPixel(TransparentColor) & 0xFFFFFFu;
    // Runs of opaque pixels, row by row: the same pixel set as column runs, and
    // already in the banded order regions keep.  A run that reaches the last
    // row keeps that row.
    std::vector<TRect> runs;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
        int x = 0;
        while (x < width) {
            while (x < width && (row[x] & 0xFFFFFFu) == transparent) ++x;
            const int start = x;
            while (x < width && (row[x] & 0xFFFFFFu) != transparent) ++x;
            if (x > start) runs.push_back(TRect{start, y, x, y + 1});
        }
    }
    region->Data = TRegionData::FromRects(runs);
    return region;
}

LRESULT ControlHitTest(TControl* Control, int ScreenX, int ScreenY, int Border) {
    if (!Control) return HTNOWHERE;
    const TPoint p = Control->ScreenToClient(TPoint{ScreenX, ScreenY});
    const int x = p.X;
    const int y = p.Y;
    const int b = Border;
    const int w = Control->GetWidth();
    const int h = Control->GetHeight();
    const bool left = x <= b;
    const bool right = x >= w - b;
    const bool top = y <= b;
    const bool bottom = y >= h - b;
    const bool middleX = b < x && x < w - b;
    const bool middleY = b < y && y < h - b;
    // Edges are checked before corners, and a point must be strictly inside the other axis to
    // count as an edge. Example: width 100, Border 4; x = 3 counts as left and x = 96 as right.
    if (left && middleY) return HTLEFT;
    if (right && middleY) return HTRIGHT;
    if (middleX && top) return HTTOP;
    if (left && top) return HTTOPLEFT;
    if (right && top) return HTTOPRIGHT;
    if (middleX && bottom) return HTBOTTOM;
    if (left && bottom) return HTBOTTOMLEFT;
    if (right && bottom) return HTBOTTOMRIGHT;
    // Inside the borders, holding Ctrl (GetKeyState negative) answers HTCAPTION, so the control
    // can be dragged by its body.
    return GetKeyState(VK_CONTROL) < 0 ? HTCAPTION : HTCLIENT;
}

bool PtNearRect(const TRect& R, TPoint P) {
    TRect near = R;
    // A zero-width or zero-height rect is widened to 1 px before growing by 1 px each side.
    // Example: {10, 10, 10, 20} becomes {9, 9, 12, 21}.
    if (near.Right == near.Left) ++near.Right;
    if (near.Bottom == near.Top) ++near.Bottom;
    near = TRect{near.Left - 1, near.Top - 1, near.Right + 1, near.Bottom + 1};
    return near.Contains(P);
}

// ---- Rich-edit controls ----

LRESULT SetRichEditLineSpacing(HWND RichEdit, int Spacing) {
    PARAFORMAT2 format;
    format.dwMask = PFM_LINESPACING;
    format.dyLineSpacing = Spacing;
    // A nonzero spacing selects rule 3 with dyLineSpacing as given; zero returns to rule 0, single
    // spacing.
    format.bLineSpacingRule = Spacing != 0 ? 3 : 0;
    return SendMessage(RichEdit, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format));
}

}  // namespace kiv
