// TKivPrint: the two text layouts that leave the one-line road on paper.
//
// Word-wrapped text is measured and drawn with the screen's wrapped-text
// functions (grid/CellTextLayout.h), always into the printer's lines: on the
// printer straight onto the device canvas; anywhere else (a preview page at
// any of its scales) in the printer's pixels with the printer's font,
// recorded into a metafile and stretched onto the cell.  Fonts come in
// whole pixels, so a font made at the preview's resolution is a size off
// the printer's: it broke the text into other lines and, in a cell the
// text fills, pushed the first and the last line out of it.
// Vertical text is split into columns by the screen's SplitVerticalText,
// measured on an off-screen canvas in screen pixels at the print zoom; the
// block and every character are placed in those units and only then mapped
// to the device, so the layout does not change with the printer's
// resolution.
//
//   ---- Wrapped text ----   DrawAutoText, DrawEmptyCellAutoText, drawWrappedText
//   ---- Vertical text ----  DrawVerticalText, DrawEmptyCellVerticalText
#include <algorithm>
#include <cmath>
#include <memory>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "platform/core/ScopedValue.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivMetafile.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

// Text wrapped into TR (device), flush by the vertical alignment, clipped to TR.
void drawWrapped(TCanvas* Canvas, const WideString& Text, const TRect& TR, TAlignment HAlign,
                 TVerAlignment VAlign) {
    TSavedClip clip(Canvas);
    IntersectClipRect(Canvas, TR.Left, TR.Top, TR.Right, TR.Bottom);
    const int height = WrappedTextHeight(Canvas, Text, TR, HAlign);
    TRect placed = TR;
    if (VAlign == vtaBottom)
        placed.Top = placed.Bottom - height;
    else if (VAlign == vtaCenter)
        placed.Top += (TR.Bottom - TR.Top - height) / 2;
    KivDrawText(Canvas->GetHandle(), Text, placed,
                WrappedTextAlignFormat(HAlign) | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
}

// One character as a vertical column stacks it: its box (turned for the
// turned characters, a space 1 pixel high) and, for a turned one, where
// its origin lies in the box.
struct TVerticalGlyph {
    TSize Box{};
    int Top = 0;
    int Left = 0;
};

TVerticalGlyph verticalGlyph(TCanvas* Canvas, char16_t Ch) {
    const WideString one(1, Ch);
    TVerticalGlyph g;
    g.Box.cx = CanvasTextWidth(Canvas, one);
    g.Box.cy = CanvasTextHeight(Canvas, one);
    if (IsTurnedVerticalChar(Ch))
        CalcRotatedExtent(g.Box.cx, g.Box.cy, 270, g.Top, g.Left);
    else if (Ch == u' ')
        g.Box.cy = 1;
    return g;
}

}  // namespace

// ---- Wrapped text ----

void TKivPrint::DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, int OffX, int OffY, int DevX, int DevY,
                             double ScaleX, double ScaleY) {
    if (!Cell) return;
    TCustomKivGrid& grid = linkedGrid();
    const int row = Cell->GetRow(), col = Cell->GetCol();
    TCellData* record = &FDrawRecord;
    if (!Cell->GetAutoHeight() && !CellWordWrap(row, col, record)) return;
    const WideString text = grid.CellTextCanDraw(row, col) ? cellPaperText(Cell) : WideString();

    const TRect pr = Cell->GetPrintRect();
    const TRect box{pr.Left + ZoomValue(CellTextLMargin(row, col, record)),
                    pr.Top + ZoomValue(CellTextTMargin(row, col, record)),
                    pr.Right - ZoomValue(CellTextRMargin(row, col, record)),
                    pr.Bottom - ZoomValue(CellTextBMargin(row, col, record))};
    TAlignment hAlign = CellHorAlignment(row, col, record);
    TVerAlignment vAlign = CellVerAlignment(row, col, record);
    if (grid.OnGetAlignment) grid.OnGetAlignment(&grid, row, col, hAlign, vAlign);
    drawWrappedText(Canvas, Cell->PeekFont() ? Cell->GetFont() : grid.GetFont(), text, box, hAlign, vAlign,
                    TCellMapping{OffX, OffY, DevX, DevY, ScaleX, ScaleY});
}

void TKivPrint::DrawEmptyCellAutoText(TCanvas* Canvas, int Row, int Col, TKivColumn* Column,
                                      const WideString& Text, const TRect& R, TAlignment, int OffX, int OffY,
                                      int DevX, int DevY, double ScaleX, double ScaleY) {
    if (!Column) return;
    TCustomKivGrid& grid = linkedGrid();
    TCellData* record = &FDrawRecord;
    if (!Column->GetAutoHeight() && !CellWordWrap(Row, Col, record)) return;
    const TRect box{R.Left + ZoomValue(CellTextLMargin(Row, Col, record)),
                    R.Top + ZoomValue(CellTextTMargin(Row, Col, record)),
                    R.Right - ZoomValue(CellTextRMargin(Row, Col, record)),
                    R.Bottom - ZoomValue(CellTextBMargin(Row, Col, record))};
    TAlignment hAlign = CellHorAlignment(Row, Col, record);
    TVerAlignment vAlign = CellVerAlignment(Row, Col, record);
    if (grid.OnGetAlignment) grid.OnGetAlignment(&grid, Row, Col, hAlign, vAlign);
    drawWrappedText(Canvas, grid.GetFont(), Text, box, hAlign, vAlign,
                    TCellMapping{OffX, OffY, DevX, DevY, ScaleX, ScaleY});
}

void TKivPrint::drawWrappedText(TCanvas* Canvas, const TFont* Font, const WideString& Text, const TRect& Box,
                                TAlignment HAlign, TVerAlignment VAlign, const TCellMapping& Map) {
    const TRect page = Map.PageRelative(Box);
    const TRect device = Map.Device(page);
    const HDC printer = ConvertDC();
    const double printerX = ScalX(printer), printerY = ScalY(printer);
    if (std::abs(Map.ScaleX - printerX) <= printerX / 1000 &&
        std::abs(Map.ScaleY - printerY) <= printerY / 1000) {
        drawWrapped(Canvas, Text, device, HAlign, VAlign);
        return;
    }
    // The text rectangle and the font the printer has (the rectangle's size
    // from the page-relative edges it rounds), ...
    const int width = PrintToDevice(page.Right, 0, printerX, 0) - PrintToDevice(page.Left, 0, printerX, 0);
    const int height = PrintToDevice(page.Bottom, 0, printerY, 0) - PrintToDevice(page.Top, 0, printerY, 0);
    if (width <= 0 || height <= 0 || device.Right <= device.Left || device.Bottom <= device.Top) return;
    TMetafileEn picture;
    picture.SetWidth(width);
    picture.SetHeight(height);
    {
        TMetafileCanvasEn recording(&picture, nullptr);
        TScopedValue scaleY(FScaleY, printerY);
        assignPaperFont(&recording, Font, &FDrawRecord);
        // The colour the cell painter chose (links blue, black on a black
        // and white printer).
        recording.GetFont()->SetColor(Canvas->GetFont()->GetColor());
        recording.GetBrush()->SetStyle(bsClear);
        drawWrapped(&recording, Text, TRect{0, 0, width, height}, HAlign, VAlign);
    }
    // ... shown from the rectangle's corner at the page's scale of the
    // printer's pixels, alike across and down.
    const double growX = Map.ScaleX / printerX, growY = Map.ScaleY / printerY;
    const TRect shown{device.Left, device.Top,
                      device.Left + std::max(1, static_cast<int>(std::lround(width * growX))),
                      device.Top + std::max(1, static_cast<int>(std::lround(height * growY)))};
    TSavedClip clip(Canvas);
    IntersectClipRect(Canvas, device.Left, device.Top, device.Right, device.Bottom);
    Canvas->StretchDraw(shown, &picture);
}

// ---- Vertical text ----

void TKivPrint::DrawVerticalText(int VSpace, TCanvas* Canvas, TCellInfo* Cell, const TRect& R,
                                 const WideString& Text, TAlignment HAlign, TVerAlignment VAlign, int DevX,
                                 int DevY, double ScaleX, double ScaleY) {
    const TFont* font = Cell && Cell->PeekFont() ? Cell->GetFont() : linkedGrid().GetFont();
    drawVertical(VSpace, Canvas, font, R, Text, HAlign, VAlign, DevX, DevY, ScaleX, ScaleY);
}

void TKivPrint::DrawEmptyCellVerticalText(int VSpace, TCanvas* Canvas, const TRect& R, const WideString& Text,
                                          TAlignment HAlign, TVerAlignment VAlign, int DevX, int DevY,
                                          double ScaleX, double ScaleY) {
    drawVertical(VSpace, Canvas, linkedGrid().GetFont(), R, Text, HAlign, VAlign, DevX, DevY, ScaleX, ScaleY);
}

void TKivPrint::drawVertical(int VSpace, TCanvas* Canvas, const TFont* Font, const TRect& R,
                             const WideString& Text, TAlignment HAlign, TVerAlignment VAlign, int DevX,
                             int DevY, double ScaleX, double ScaleY) {
    if (Text.empty()) return;
    // The measuring canvas: the font in screen pixels at the print zoom.
    TBitmap measure(1, 1);
    TCanvas* screen = measure.Canvas();
    screen->GetFont()->Assign(*Font);
    const HFONT zoomed = CreateZoomFont(screen, Font, linkedGrid().GetZoom());
    screen->GetFont()->SetHandle(zoomed);
    DeleteObject(zoomed);

    const TVerticalTextColumns layout = SplitVerticalText(
        Text, R.Bottom - R.Top, VSpace, [screen](char16_t Ch) { return verticalGlyph(screen, Ch).Box; });
    const int count = static_cast<int>(layout.Columns.size());
    if (count == 0) return;
    const TRect block =
        TCustomKivGrid::GetDrawRect(R, count * layout.MaxW + (count - 1) * 2, layout.MaxH, HAlign, VAlign);
    const TRect clip{PrintToDevice(R.Left, 0, ScaleX, DevX), PrintToDevice(R.Top, 0, ScaleY, DevY),
                     PrintToDevice(R.Right, 0, ScaleX, DevX), PrintToDevice(R.Bottom, 0, ScaleY, DevY)};

    for (int k = 0; k < count; ++k) {
        const WideString& column = layout.Columns[static_cast<std::size_t>(k)];
        int top = block.Top;
        if (k == count - 1)
            top += (block.Bottom - block.Top - layout.Heights[static_cast<std::size_t>(k)]) / 2;
        int y = 0;
        for (const char16_t ch : column) {
            const TVerticalGlyph g = verticalGlyph(screen, ch);
            const int x = block.Left + k * (layout.MaxW + 2) + (layout.MaxW - g.Box.cx) / 2;
            const WideString one(1, ch);
            if (IsTurnedVerticalChar(ch)) {
                const HFONT turned = CreateRotatedFont(*Canvas->GetFont(), 270);
                Canvas->RequiredState();
                const HGDIOBJ old = SelectObject(Canvas, turned);
                PrintTextRect(Canvas, clip, PrintToDevice(x + g.Left, 0, ScaleX, DevX),
                              PrintToDevice(top + y + g.Top, 0, ScaleY, DevY), one);
                SelectObject(Canvas, old);
                DeleteObject(turned);
                y += g.Box.cy + VSpace;
            } else if (ch == u' ') {
                y += VSpace + 1;
            } else {
                PrintTextRect(Canvas, clip, PrintToDevice(x, 0, ScaleX, DevX),
                              PrintToDevice(top + y, 0, ScaleY, DevY), one);
                y += g.Box.cy + VSpace;
            }
        }
    }
}

}  // namespace kiv
