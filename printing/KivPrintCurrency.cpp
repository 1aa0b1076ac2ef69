// TKivPrint: three special printed layouts.  A currency-line cell writes an
// amount one digit per digit cell with ledger lines, laid out by the
// screen's LayoutCurrencyColumns in grid print units and mapped to the
// device; the column titles are a row of outlined boxes over the page; the
// radio items of a radio-button cell stand on one line or in columns.
//
//   ---- Currency lines ----  DrawCurrenyCell
//   ---- Titles ----          DrawColumnTitles
//   ---- Radio items ----     DrawRadioButton
#include <algorithm>

#include "grid/CellTextLayout.h"
#include "grid/GridTypes.h"
#include "grid/KivGrid.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Text.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivPrint.h"

namespace kiv {

// ---- Currency lines ----

void TKivPrint::DrawCurrenyCell(bool PrintLine, TCanvas* Canvas, int DevX, int DevY, double ScaleX,
                                double ScaleY, const TRect& CellRect, const TRect& TextRect, int TextTop,
                                TColor DecimalColor, TColor ThousandColor, const WideString& Symbol,
                                const WideString& Text, double Value, char PasswordChar,
                                bool ChineseCapital) {
    TCustomKivGrid& grid = linkedGrid();
    TCurrencyColumnsInput in;
    in.Left = TextRect.Left;
    in.Right = CellRect.Right;
    in.RightGap = 0;
    in.CellWidth = static_cast<int>(
        RoundHalfAway(static_cast<Extended>(FPrintZoom) * grid.GetCurrencyCellWidth() / 100));
    in.Digits = grid.GetCurrencyDigits();
    in.DecimalColor = DecimalColor;
    in.ThousandColor = ThousandColor;
    in.SeparatorColor = grid.GetCurrencySeparatorColor();
    in.Symbol = Symbol;
    in.Text = Text;
    in.Value = Value;
    in.PasswordChar = PasswordChar;
    in.Chinese = ChineseCapital;
    in.Lines = PrintLine;
    // Columns are laid out in grid print units; the text rectangle's left
    // edge, where they stop, is on the device.
    in.EdgeToLeft = [ScaleX, DevX](int X) { return PrintToDevice(X, 0, ScaleX, DevX); };
    const TCurrencyColumns columns = LayoutCurrencyColumns(in, [Canvas, ScaleX](const WideString& S) {
        return static_cast<int>(RoundHalfAway(static_cast<Extended>(CanvasTextWidth(Canvas, S)) / ScaleX));
    });

    TPen& pen = *Canvas->GetPen();
    const TColor oldColor = pen.GetColor();
    const int oldWidth = pen.GetWidth();
    const TPenStyle oldStyle = pen.GetStyle();
    // The thin screen pen: LineTo scales it to the device once.
    pen.SetWidth(1);
    pen.SetStyle(psSolid);
    for (const TCurrencyRule& rule : columns.Rules) {
        pen.SetColor(rule.Color);
        LineTo(Canvas, TPoint{rule.X, CellRect.Top - 1}, TPoint{rule.X, CellRect.Bottom}, 1, DevX, DevY,
               ScaleX, ScaleY, 0, 0, 0, 0);
    }
    pen.SetColor(oldColor);
    pen.SetWidth(oldWidth);
    pen.SetStyle(oldStyle);
    for (const TCurrencyGlyph& glyph : columns.Glyphs)
        PrintTextRect(Canvas, TextRect, PrintToDevice(glyph.X, 0, ScaleX, DevX), TextTop, glyph.Text);
}

// ---- Titles ----

void TKivPrint::DrawColumnTitles(TCanvas* Canvas, const TRect& R, int PageLeft, int PageRight) {
    if (!FKivGrid) return;
    TCustomKivGrid& grid = *FKivGrid;
    // Only the page's own columns can show through the caller's clip.
    const TRect view = CalPrintViewRegion(PageRight - PageLeft, 1, PageLeft, 0);
    const int height =
        static_cast<int>(RoundHalfAway(static_cast<Extended>(grid.GetTitleHeight()) * FScaleY));
    TPen& pen = *Canvas->GetPen();
    TBrush& brush = *Canvas->GetBrush();
    for (int col = view.Top; col <= view.Bottom; ++col) {
        const TKivColumn* column = grid.GetColumns(col);
        const TKivColumnTitle* title = column ? column->GetTitle() : nullptr;
        if (!title) continue;
        const TRect cell = grid.GetCellPrintRect(0, col);
        const TRect box{PrintToDevice(cell.Left, PageLeft, FScaleX, R.Left), R.Top,
                        PrintToDevice(cell.Right, PageLeft, FScaleX, R.Left), R.Top + height};
        brush.SetStyle(bsSolid);
        pen.SetWidth(1);
        pen.SetStyle(psSolid);
        pen.SetMode(pmCopy);
        brush.SetColor(title->GetColor());
        if (FColorPrinter) Canvas->FillRect(box);
        pen.SetColor(FColorPrinter ? grid.GetTitleLineColor() : clBlack);
        Canvas->MoveTo(box.Left, box.Bottom);
        Canvas->LineTo(box.Left, box.Top);
        Canvas->LineTo(box.Right, box.Top);
        Canvas->LineTo(box.Right, box.Bottom);
        Canvas->LineTo(box.Left, box.Bottom);

        const WideString& caption = title->GetCaption();
        if (caption.empty() || box.Right - box.Left < 1 || box.Bottom - box.Top < 1) continue;
        brush.SetStyle(bsClear);
        assignPaperFont(Canvas, title->GetFont() ? title->GetFont() : grid.GetColumnTitleFont());
        if (!FColorPrinter) Canvas->GetFont()->SetColor(clBlack);
        TRect text = box;
        if (title->GetAlignment() == taLeftJustify) text.Left += 2;
        if (title->GetAlignment() == taRightJustify) text.Right -= 2;
        Canvas->RequiredState();
        KivDrawText(Canvas->GetHandle(), caption, text,
                    WrappedTextAlignFormat(title->GetAlignment()) | DT_VCENTER | DT_SINGLELINE);
    }
    brush.SetStyle(bsSolid);
}

// ---- Radio items ----

void TKivPrint::DrawRadioButton(TCanvas* Canvas, const TRect& R, const TKivStrings* Items, int ItemIndex,
                                double ScaleX, double ScaleY) {
    if (!Canvas || !Items || Items->GetCount() == 0) return;
    // A length of the screen layout at the print zoom on the device.
    const auto sx = [this, ScaleX](int K) {
        return static_cast<int>(RoundHalfAway(static_cast<Extended>(FPrintZoom) * K * ScaleX / 100));
    };
    const auto sy = [this, ScaleY](int K) {
        return static_cast<int>(RoundHalfAway(static_cast<Extended>(FPrintZoom) * K * ScaleY / 100));
    };
    const int h = CanvasTextHeight(Canvas, u"Wg");
    const int count = Items->GetCount();
    int total = sx(-6);
    for (int i = 0; i < count; ++i) total += sx(18) + CanvasTextWidth(Canvas, Items->Get(i));

    const auto item = [&](int Index, int X, int Y) {
        TRect box{X, Y, X + sx(12), Y + sy(12)};
        DrawFrameControl(Canvas, box, DFC_BUTTON,
                         DFCS_BUTTONRADIO | (Index == ItemIndex ? DFCS_CHECKED : 0u));
        Canvas->GetBrush()->SetStyle(bsClear);
        CanvasTextOut(Canvas, X + sx(12) + sx(3), Y - (h - sy(11)) / 2, Items->Get(Index));
    };

    if (R.Right - R.Left >= total) {
        int x = R.Left;
        for (int i = 0; i < count; ++i) {
            item(i, x, R.Top);
            x += sx(12) + sx(3) + CanvasTextWidth(Canvas, Items->Get(i)) + sx(3);
        }
        return;
    }
    // Down the rectangle, then on in a further column to the right.
    int x = R.Left, y = R.Top, widest = 0;
    for (int i = 0; i < count; ++i) {
        item(i, x, y);
        widest = std::max(widest, CanvasTextWidth(Canvas, Items->Get(i)));
        if (R.Bottom <= y + h + sy(3) - (h - sy(11)) / 2 + h) {
            y = R.Top;
            x += sx(18) + widest;
            widest = 0;
        } else {
            y += h + sy(3);
        }
    }
}

}  // namespace kiv
