// TKivPrint: the text part of the cell painters on paper and the item
// buttons of radio-button cells.
//
// For now: the display text on one line, left aligned and vertically
// centred, clipped to the cell; radio items are not drawn.
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

void oneLine(TCanvas* Canvas, const TRect& R, const WideString& Text) {
    if (Text.empty() || R.Right <= R.Left || R.Bottom <= R.Top) return;
    const int height = Canvas->TextHeight(Text);
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->TextRect(R, R.Left + 2, R.Top + (R.Bottom - R.Top - height) / 2, Text);
    Canvas->GetBrush()->SetStyle(bsSolid);
}

}  // namespace

void TKivPrint::DrawCellText(TCanvas* Canvas, TCellInfo* Cell, const TRect&, const TRect& R, const TRect&,
                             TColor) {
    const WideString text = FKivGrid->CellDisplayText(Cell->GetRow(), Cell->GetCol());
    if (text.empty()) return;
    assignPaperFont(Canvas, Cell->PeekFont() ? Cell->GetFont() : FKivGrid->GetFont());
    if (!FColorPrinter) Canvas->GetFont()->SetColor(clBlack);
    oneLine(Canvas, R, text);
}

void TKivPrint::DrawEmptyCellText(TCanvas* Canvas, int Row, int Col, const TRect&, const TRect& R, const TRect&,
                                  TColor) {
    const WideString text = FKivGrid->CellDisplayText(Row, Col);
    if (text.empty()) return;
    assignPaperFont(Canvas, FKivGrid->GetFont());
    if (!FColorPrinter) Canvas->GetFont()->SetColor(clBlack);
    oneLine(Canvas, R, text);
}

void TKivPrint::DrawRadioButton(TCanvas*, const TRect&, const TKivStrings*, int, double, double) {}

}  // namespace kiv
