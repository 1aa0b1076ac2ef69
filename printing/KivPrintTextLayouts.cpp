// TKivPrint: the two text layouts that leave the one-line road on paper.
//
// Word-wrapped text is measured and drawn with the screen's wrapped-text
// functions (grid/CellTextLayout.h) on the device canvas.  Vertical text is
// split into columns by the screen's SplitVerticalText, measured on an
// off-screen canvas in screen pixels at the print zoom; the block and every
// character are placed in those units and only then mapped to the device,
// so the layout does not change with the printer's resolution.
//
//   ---- Wrapped text ----   DrawAutoText, DrawEmptyCellAutoText
//   ---- Vertical text ----  DrawVerticalText, DrawEmptyCellVerticalText
#include <memory>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

int mapped(int Value, int Offset, double Scale, int Origin) {
    return static_cast<int>(RoundHalfAway(static_cast<Extended>(Value - Offset) * Scale)) + Origin;
}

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
    const TRect tr{mapped(pr.Left + ZoomValue(CellTextLMargin(row, col, record)), OffX, ScaleX, DevX),
                   mapped(pr.Top + ZoomValue(CellTextTMargin(row, col, record)), OffY, ScaleY, DevY),
                   mapped(pr.Right - ZoomValue(CellTextRMargin(row, col, record)), OffX, ScaleX, DevX),
                   mapped(pr.Bottom - ZoomValue(CellTextBMargin(row, col, record)), OffY, ScaleY, DevY)};
    TAlignment hAlign = CellHorAlignment(row, col, record);
    TVerAlignment vAlign = CellVerAlignment(row, col, record);
    if (grid.OnGetAlignment) grid.OnGetAlignment(&grid, row, col, hAlign, vAlign);
    drawWrapped(Canvas, text, tr, hAlign, vAlign);
}

void TKivPrint::DrawEmptyCellAutoText(TCanvas* Canvas, int Row, int Col, TKivColumn* Column,
                                      const WideString& Text, const TRect& R, TAlignment, int OffX, int OffY,
                                      int DevX, int DevY, double ScaleX, double ScaleY) {
    if (!Column) return;
    TCustomKivGrid& grid = linkedGrid();
    TCellData* record = &FDrawRecord;
    if (!Column->GetAutoHeight() && !CellWordWrap(Row, Col, record)) return;
    const TRect tr{mapped(R.Left + ZoomValue(CellTextLMargin(Row, Col, record)), OffX, ScaleX, DevX),
                   mapped(R.Top + ZoomValue(CellTextTMargin(Row, Col, record)), OffY, ScaleY, DevY),
                   mapped(R.Right - ZoomValue(CellTextRMargin(Row, Col, record)), OffX, ScaleX, DevX),
                   mapped(R.Bottom - ZoomValue(CellTextBMargin(Row, Col, record)), OffY, ScaleY, DevY)};
    TAlignment hAlign = CellHorAlignment(Row, Col, record);
    TVerAlignment vAlign = CellVerAlignment(Row, Col, record);
    if (grid.OnGetAlignment) grid.OnGetAlignment(&grid, Row, Col, hAlign, vAlign);
    drawWrapped(Canvas, Text, tr, hAlign, vAlign);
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
    const TRect clip{mapped(R.Left, 0, ScaleX, DevX), mapped(R.Top, 0, ScaleY, DevY),
                     mapped(R.Right, 0, ScaleX, DevX), mapped(R.Bottom, 0, ScaleY, DevY)};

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
                PrintTextRect(Canvas, clip, mapped(x + g.Left, 0, ScaleX, DevX),
                              mapped(top + y + g.Top, 0, ScaleY, DevY), one);
                SelectObject(Canvas, old);
                DeleteObject(turned);
                y += g.Box.cy + VSpace;
            } else if (ch == u' ') {
                y += VSpace + 1;
            } else {
                PrintTextRect(Canvas, clip, mapped(x, 0, ScaleX, DevX), mapped(top + y, 0, ScaleY, DevY),
                              one);
                y += g.Box.cy + VSpace;
            }
        }
    }
}

}  // namespace kiv
