// TKivPrint: the text step of the two cell painters on paper, run once the
// background, 3-D face and picture are done.
//
// drawCellText takes one of four roads: the diagonal line with its two
// texts, rich text, word-wrapped text (KivPrintTextLayouts.cpp), or one
// line of display text placed by placeText, which hands vertical text and
// currency-line cells on to their painters.  drawEmptyCellText does the same
// for a position without a cell object, from its column.  Every rectangle
// goes to the device through the mapping the cell painter was given.
//
//   ---- Text ----        cellPaperText, drawCellText, drawEmptyCellText, placeText
//   ---- Diagonal ----    drawBiasText
//   ---- Rich text ----   drawRichText
#include <algorithm>
#include <cmath>
#include <memory>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "model/Utils.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/data/DB.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Regions.h"
#include "platform/print/PrintUnits.h"
#include "printing/KivMetafile.h"
#include "printing/KivPrint.h"

namespace kiv {

namespace {

bool isBooleanField(const TField* Field) { return Field && Field->GetDataType() == ftBoolean; }

// A column whose positions show a check box instead of a text.
bool columnShowsCheckBox(const TKivColumn* Column) {
    return Column &&
           (isBooleanField(Column->GetField()) || Column->GetValueChecked() != Column->GetValueUnChecked());
}

TRect lessMargins(const TRect& R, int L, int T, int Rt, int B) {
    return TRect{R.Left + L, R.Top + T, R.Right - Rt, R.Bottom - B};
}

}  // namespace

// ---- Text ----

// The display text of a cell object: formula value or converted text,
// OnGetText, the value-type form (not for currency-line cells, whose digit
// cells take the plain amount), the cut of numeric formula results after
// the cell's digits, the currency symbol and the password mask.
WideString TKivPrint::cellPaperText(TCellInfo* Cell) {
    TCustomKivGrid& grid = linkedGrid();
    const int row = Cell->GetRow(), col = Cell->GetCol();
    const TValueType type = Cell->GetValueType();
    const bool showLines = type == vtCurrency && CellShowCurrencyLine(row, col, &FDrawRecord);
    const bool currencyLines = showLines || type == vtChineseCurrency;

    WideString text = Cell->GetText();
    text = IsFormulaText(text) ? VarToStr(Cell->GetFormulaValue()) : ConvertCellText(text);
    if (grid.OnGetText) grid.OnGetText(&grid, row, col, text);
    if (!currencyLines) AddThousandSept(Cell, text);
    if (Cell->GetIsNumber()) CutDecimals(text, CellDigits(row, col, &FDrawRecord));
    if (type == vtCurrency && !showLines && !text.empty()) text = grid.GetCurrencySymbol() + text;
    if (!currencyLines) AddPassWord(Cell, text);
    return text;
}

void TKivPrint::drawCellText(TCanvas* Canvas, TCellInfo* Cell, const TRect& PR, const TRect& R,
                             const TRect& IR, TColor TextBack, const TCellMapping& Map) {
    if (!Cell) return;
    TCustomKivGrid& grid = linkedGrid();
    const int row = Cell->GetRow(), col = Cell->GetCol();
    TCellData* record = &FDrawRecord;
    // Texts lie over what the cell painted (an opaque text would wipe the
    // digit lines and the digits written before it).
    Canvas->GetBrush()->SetStyle(bsClear);

    if (!Cell->GetLeftText().empty() || !Cell->GetRightText().empty()) {
        drawBiasText(Canvas, Cell, PR, R, Map);
        return;
    }

    const TRect tr = lessMargins(Map.PageRelative(PR), ZoomValue(CellTextLMargin(row, col, record)),
                                 ZoomValue(CellTextTMargin(row, col, record)),
                                 ZoomValue(CellTextRMargin(row, col, record)),
                                 ZoomValue(CellTextBMargin(row, col, record)));
    const bool canDraw = grid.CellTextCanDraw(row, col);
    if (canDraw && Cell->GetCellType() == ctRichEdit) {
        drawRichText(Canvas, Cell, PR, tr, TextBack, Map);
        Canvas->GetFont()->SetColor(clBlack);
        return;
    }

    assignPaperFont(Canvas, Cell->PeekFont() ? Cell->GetFont() : grid.GetFont(), record);
    if (Cell->GetCellType() == ctHyperLink) Canvas->GetFont()->SetColor(clBlue);
    if (!FColorPrinter) Canvas->GetFont()->SetColor(clBlack);

    const TValueType type = Cell->GetValueType();
    const bool currencyLines =
        (type == vtCurrency && CellShowCurrencyLine(row, col, record)) || type == vtChineseCurrency;
    const bool checkTexts = Cell->GetValueChecked() != Cell->GetValueUnChecked();
    TField* field = grid.MasterDBField(row, col);
    // A bound position showing a check box has no text of its own.
    const bool boundCheckBox = isBooleanField(field) || (field && checkTexts) ||
                               (grid.IsBodyDBCell(row, col) && columnShowsCheckBox(grid.GetColumns(col)));

    if (!CellShrinkToFit(row, col, record) && CellFontAngle(row, col, record) % 360 == 0 && !currencyLines &&
        ((Cell->GetAutoHeight() && !CellVerticalText(row, col, record)) || CellWordWrap(row, col, record))) {
        // A cell over a check-box field stays empty only in a body row.
        const bool plainField = !field || (!isBooleanField(field) && !checkTexts);
        if (plainField || !(grid.IsBodyDBCell(row, col) && columnShowsCheckBox(grid.GetColumns(col))))
            DrawAutoText(Canvas, Cell, Map.OffsetX, Map.OffsetY, Map.OriginX, Map.OriginY, Map.ScaleX,
                         Map.ScaleY);
        return;
    }

    const WideString text = canDraw && !boundCheckBox ? cellPaperText(Cell) : WideString();
    TAlignment hAlign = CellHorAlignment(row, col, record);
    TVerAlignment vAlign = CellVerAlignment(row, col, record);
    if (grid.OnGetAlignment) grid.OnGetAlignment(&grid, row, col, hAlign, vAlign);
    placeText(Canvas, row, col, Cell, tr, IR, text, hAlign, vAlign, CellFontAngle(row, col, record),
              Cell->GetPasswordChar(), false, Map);
}

void TKivPrint::drawEmptyCellText(TCanvas* Canvas, int Row, int Col, const TRect& PR, const TRect& IR,
                                  const TCellMapping& Map) {
    TCustomKivGrid& grid = linkedGrid();
    TKivColumn* column = grid.GetColumns(Col);
    if (!column) return;
    TCellData* record = &FDrawRecord;
    using M = TCellDataMember;
    Canvas->GetBrush()->SetStyle(bsClear);

    WideString text;
    if (grid.CellTextCanDraw(Row, Col)) {
        if (!(grid.IsDBCell(Row, Col) && columnShowsCheckBox(column))) text = grid.GetCellText(Row, Col);
        if (grid.OnGetText) grid.OnGetText(&grid, Row, Col, text);
    }
    assignPaperFont(Canvas, grid.GetFont(), record);

    const TValueType type = column->GetValueType();
    const bool showLines = type == vtCurrency && CellShowCurrencyLine(Row, Col, record);
    const bool currencyLines = showLines || type == vtChineseCurrency;
    if (!text.empty() && !currencyLines) {
        AddEmptyCellThousandSept(Row, Col, column, text);
        if (type == vtCurrency) text = grid.GetCurrencySymbol() + text;
        AddEmptyCellPassWord(column, text);
    }
    if (column->GetCellType() == ctHyperLink) Canvas->GetFont()->SetColor(clBlue);
    if (!FColorPrinter) Canvas->GetFont()->SetColor(clBlack);

    // Only the digit lines of a currency-line column print without a text.
    if (text.empty() && !(currencyLines && CellPrintCurrencyLine(Row, Col, record))) return;

    if (!text.empty() && !CellShrinkToFit(Row, Col, record) && CellFontAngle(Row, Col, record) % 360 == 0 &&
        !currencyLines &&
        ((column->GetAutoHeight() && !CellVerticalText(Row, Col, record)) ||
         CellWordWrap(Row, Col, record))) {
        DrawEmptyCellAutoText(Canvas, Row, Col, column, text, PR, grid.GetCellAlignment(Row, Col),
                              Map.OffsetX, Map.OffsetY, Map.OriginX, Map.OriginY, Map.ScaleX, Map.ScaleY);
        return;
    }

    const TRect tr = lessMargins(Map.PageRelative(PR), ZoomValue(CellTextLMargin(Row, Col, record)),
                                 ZoomValue(CellTextTMargin(Row, Col, record)),
                                 ZoomValue(CellTextRMargin(Row, Col, record)),
                                 ZoomValue(CellTextBMargin(Row, Col, record)));
    TAlignment hAlign = grid.GetCellAlignment(Row, Col);
    TVerAlignment vAlign = column->GetVerAlignment();
    if (grid.OnGetAlignment) grid.OnGetAlignment(&grid, Row, Col, hAlign, vAlign);
    // The override record has the last word over an empty position.
    if (grid.OnGetCellData) {
        if (record->IsAssigned(M::Alignment)) hAlign = record->GetAlignment();
        if (record->IsAssigned(M::VerAlignment)) vAlign = record->GetVerAlignment();
    }
    int angle = column->GetFontAngle();
    if (grid.OnGetCellData && record->IsAssigned(M::FontAngle)) angle = record->GetFontAngle();
    placeText(Canvas, Row, Col, nullptr, tr, IR, text, hAlign, vAlign, angle, column->GetPasswordChar(),
              text.empty(), Map);
}

// One line of text in TR (page-relative, margins off): vertical text, the
// digit cells of a currency-line position, a turned or a plain text.
void TKivPrint::placeText(TCanvas* Canvas, int Row, int Col, TCellInfo* Cell, const TRect& TR,
                          const TRect& IR, WideString Text, TAlignment HAlign, TVerAlignment VAlign,
                          int Angle, char PasswordChar, bool EmptyCurrencyLines, const TCellMapping& Map) {
    TCustomKivGrid& grid = linkedGrid();
    TCellData* record = &FDrawRecord;
    if (TR.Right - TR.Left - 1 <= 0 || TR.Bottom - TR.Top - 1 <= 0) return;

    const bool shrink = CellShrinkToFit(Row, Col, record);
    if (!EmptyCurrencyLines && CellVerticalText(Row, Col, record) && !shrink) {
        const int space = CellVerticalTextSpace(Row, Col, record);
        if (Cell)
            DrawVerticalText(space, Canvas, Cell, TR, Text, HAlign, VAlign, Map.OriginX, Map.OriginY,
                             Map.ScaleX, Map.ScaleY);
        else
            DrawEmptyCellVerticalText(space, Canvas, TR, Text, HAlign, VAlign, Map.OriginX, Map.OriginY,
                                      Map.ScaleX, Map.ScaleY);
        return;
    }

    const TValueType type = Cell ? Cell->GetValueType() : grid.GetColumns(Col)->GetValueType();
    const bool currencyLines =
        (type == vtCurrency && CellShowCurrencyLine(Row, Col, record)) || type == vtChineseCurrency;
    double value = 0;
    if (currencyLines && !Text.empty()) {
        // An amount that is no number prints as 0.
        value = static_cast<double>(StrToFloatDef(Text, 0));
        Text = Format(u"%.*f", {grid.GetCurrencyDigits(), static_cast<Extended>(value)});
    }

    TRect device = Map.Device(TR);
    if (shrink && !EmptyCurrencyLines) {
        ShrinkFontToWidth(Canvas, Text, device);
        Angle = 0;
    }
    if (EmptyCurrencyLines) Angle = 0;
    TRect placed = device;
    GetTextRect(Canvas, Text, placed, HAlign, VAlign, Angle);
    device.Left -= 1;
    device.Right += 1;

    if (currencyLines) {
        DrawCurrenyCell(EmptyCurrencyLines || CellPrintCurrencyLine(Row, Col, record), Canvas, Map.OriginX,
                        Map.OriginY, Map.ScaleX, Map.ScaleY, Map.PageRelative(IR), device, placed.Top,
                        grid.GetDecimalSeparatorColor(), grid.GetThousandSeparatorColor(),
                        grid.GetCurrencySymbol(), Text, value, EmptyCurrencyLines ? '\0' : PasswordChar,
                        type == vtChineseCurrency);
    } else if (Angle % 360 != 0) {
        int dy = 0, dx = 0;
        RotatedTextBoundsOf(CanvasTextWidth(Canvas, Text), CanvasTextHeight(Canvas, Text), Angle, dy, dx);
        const HFONT rotated = CreateRotatedFont(*Canvas->GetFont(), Angle);
        // The canvas realises its own font first, so that the text call
        // keeps the turned one selected over it.
        Canvas->RequiredState();
        const HGDIOBJ old = SelectObject(Canvas, rotated);
        PrintTextRect(Canvas, device, placed.Left + dx, placed.Top + dy, Text);
        SelectObject(Canvas, old);
        DeleteObject(rotated);
    } else {
        PrintTextRect(Canvas, device, placed.Left, placed.Top, Text);
    }
}

// ---- Diagonal ----

// The bias line from corner to corner and its two texts, clipped to the
// cell's device rectangle R.
void TKivPrint::drawBiasText(TCanvas* Canvas, TCellInfo* Cell, const TRect& PR, const TRect& R,
                             const TCellMapping& Map) {
    TCustomKivGrid& grid = linkedGrid();
    const int row = Cell->GetRow(), col = Cell->GetCol();
    TCellData* record = &FDrawRecord;
    assignPaperFont(Canvas, Cell->PeekFont() ? Cell->GetFont() : grid.GetFont(), record);
    TPen& pen = *Canvas->GetPen();
    // The pen goes back as it came: the frames pass draws with it next.
    struct TPenState {
        TPen& Pen;
        TColor Color;
        TPenStyle Style;
        int Width;
        ~TPenState() {
            Pen.SetColor(Color);
            Pen.SetStyle(Style);
            Pen.SetWidth(Width);
        }
    } restore{pen, pen.GetColor(), pen.GetStyle(), pen.GetWidth()};
    pen.SetColor(CellBiasColor(row, col, record));
    pen.SetStyle(CellBiasStyle(row, col, record));
    // A width in screen pixels: LineTo scales it to the device.
    pen.SetWidth(CellBiasWidth(row, col, record));
    Canvas->GetBrush()->SetStyle(bsClear);

    const TRect p = Map.PageRelative(PR);
    const int zl = ZoomValue(CellTextLMargin(row, col, record)),
              zt = ZoomValue(CellTextTMargin(row, col, record));
    const int zr = ZoomValue(CellTextRMargin(row, col, record)),
              zb = ZoomValue(CellTextBMargin(row, col, record));
    const WideString left = Cell->GetLeftText(), right = Cell->GetRightText();

    if (CellBiasDirection(row, col, record) == bdDown) {
        LineTo(Canvas, TPoint{p.Left + 1, p.Top + 1}, TPoint{p.Right, p.Bottom - 2}, 1, Map.OriginX,
               Map.OriginY, Map.ScaleX, Map.ScaleY, 0, 0, 0, 0);
        if (p.Right - (p.Left + zl) - 1 > 0)
            PrintTextRect(Canvas, R, Map.X(p.Left + zl),
                          Map.Y(p.Bottom - zb) - CanvasTextHeight(Canvas, left), left);
        if (p.Bottom - (p.Top + zt) - 1 <= 0) return;
        PrintTextRect(Canvas, R, Map.X(p.Right - zr) - CanvasTextWidth(Canvas, right), Map.Y(p.Top + zt),
                      right);
    } else {
        LineTo(Canvas, TPoint{p.Left + 1, p.Bottom - 1}, TPoint{p.Right - 1, p.Top + 1}, 1, Map.OriginX,
               Map.OriginY, Map.ScaleX, Map.ScaleY, 0, 0, 0, 0);
        if (p.Right - (p.Left + zl) - 1 > 0 && p.Bottom - (p.Top + zt) - 1 > 0)
            PrintTextRect(Canvas, R, Map.X(p.Left + zl), Map.Y(p.Top + zt), left);
        PrintTextRect(Canvas, R, Map.X(p.Right - zr) - CanvasTextWidth(Canvas, right),
                      Map.Y(p.Bottom - zb) - CanvasTextHeight(Canvas, right), right);
    }
}

// ---- Rich text ----

// The cell's rich text through one of the grid's hidden rich-edit controls:
// straight onto the canvas at print zoom 100; at any other zoom (or on a
// preview page drawn at another scale) laid out in the cell's unzoomed text
// rectangle, recorded into a metafile of that size and stretched onto the
// zoomed text rectangle, so that it grows with the zoom as the plain texts
// beside it do and breaks its lines where it does at zoom 100.
void TKivPrint::drawRichText(TCanvas* Canvas, TCellInfo* Cell, const TRect& PR, const TRect& TR,
                             TColor TextBack, const TCellMapping& Map) {
    TCustomKivGrid& grid = linkedGrid();
    const int row = Cell->GetRow(), col = Cell->GetCol();
    TPooledRichEdit editor(&grid, false);
    editor->Clear();
    editor->SetWidth(PR.Right - PR.Left);
    editor->SetWordWrap(Cell->GetAutoHeight() || CellWordWrap(row, col, &FDrawRecord));
    editor->SetColor(TextBack);
    Cell->AssignToRich(editor.get());

    const int ppiX = std::max(1, GetDeviceCaps(Canvas, LOGPIXELSX));
    const int ppiY = std::max(1, GetDeviceCaps(Canvas, LOGPIXELSY));
    const TRect device = Map.Device(TR);
    const HWND wnd = editor->GetHandle();
    const auto render = [wnd](HDC Target, const TRect& Twips) {
        FORMATRANGE range{};
        range.hdc = range.hdcTarget = Target;
        range.rc = Twips;
        range.rcPage = Twips;
        range.chrg = CHARRANGE{0, -1};
        const int mapMode = GetMapMode(Target);
        SetMapMode(Target, MM_TEXT);
        SendMessage(wnd, EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&range));
        SendMessage(wnd, EM_FORMATRANGE, 0, 0);
        SetMapMode(Target, mapMode);
    };

    // Straight onto the canvas only where the page is drawn at the canvas's
    // own resolution.  A preview scaled to its window draws the page larger
    // or smaller than its pixels count: rich text laid out in those pixels
    // would keep its size while the cell around it grows or shrinks, so it
    // goes through the picture, stretched as the cell is.
    const int screenX = std::max(1, GetDeviceCaps(nullptr, LOGPIXELSX));
    const int screenY = std::max(1, GetDeviceCaps(nullptr, LOGPIXELSY));
    const bool ownResolution = std::abs(Map.ScaleX * screenX - ppiX) <= ppiX / 100.0 &&
                               std::abs(Map.ScaleY * screenY - ppiY) <= ppiY / 100.0;
    if (FPrintZoom == 100 && ownResolution) {
        TSavedClip clip(Canvas);
        IntersectClipRect(Canvas, device.Left, device.Top, device.Right, device.Bottom);
        render(Canvas, TRect{device.Left * 1440 / ppiX, device.Top * 1440 / ppiY, device.Right * 1440 / ppiX,
                             device.Bottom * 1440 / ppiY});
        return;
    }
    const TRect screen = Cell->GetRect();
    const int w = screen.Right - screen.Left, h = screen.Bottom - screen.Top;
    const int pictureW =
        w - CellTextLMargin(row, col, &FDrawRecord) - CellTextRMargin(row, col, &FDrawRecord);
    const int pictureH =
        h - CellTextBMargin(row, col, &FDrawRecord) - CellTextTMargin(row, col, &FDrawRecord);
    if (pictureW <= 0 || pictureH <= 0) return;
    editor->SetWidth(w);
    // The picture has the text rectangle's size on paper at zoom 100,
    // recorded against the printer so that the text is laid out as it is
    // there: its twips are the rectangle's screen pixels at the screen's
    // resolution.  The lines are broken at the picture's width: laid out
    // wider, a last word would run past the picture's edge and be cut.
    auto metafile = std::make_unique<TMetafileEn>();
    metafile->SetMMWidth(MulDiv(pictureW, 2540, screenX));
    metafile->SetMMHeight(MulDiv(pictureH, 2540, screenY));
    {
        TMetafileCanvasEn recording(metafile.get(), Canvas->GetHandle());
        render(&recording, TRect{0, 0, MulDiv(pictureW, 1440, screenX), MulDiv(pictureH, 1440, screenY)});
    }
    // The picture grows by the zoom alike across and down from the text
    // rectangle's corner.  Stretched onto the rectangle itself, whose
    // margins are zoomed and truncated, it would come out a little taller
    // than wide, its text played in a font a size too large for the room
    // its words have.
    const double growX = Map.ScaleX * FPrintZoom / 100.0, growY = Map.ScaleY * FPrintZoom / 100.0;
    const TRect shown{device.Left, device.Top,
                      device.Left + std::max(1, static_cast<int>(std::lround(pictureW * growX))),
                      device.Top + std::max(1, static_cast<int>(std::lround(pictureH * growY)))};
    TSavedClip clip(Canvas);
    IntersectClipRect(Canvas, device.Left, device.Top, device.Right, device.Bottom);
    Canvas->StretchDraw(shown, metafile.get());
}

}  // namespace kiv
