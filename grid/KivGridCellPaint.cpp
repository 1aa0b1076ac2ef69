// TCustomKivGrid: painting one cell.
//
// Three entry points share one painter, so a cell object, an empty slot and
// a cell repainted by the selection drawing cannot drift apart:
//   DrawCell             a cell object (a covered cell paints its master)
//   DrawEmptyCell        a slot without a cell object, from its column
//   DrawFocusSelectCell  a cell object in a given selected state
// Each fills a TCellPaintJob (where the attributes come from, the rectangle,
// the focus and selection flags, and the documented differences between the
// three) and hands it to paintCellCore, which runs the steps in order:
//   override record -> back colour -> background -> OnDrawCell -> picture
//   and borders -> hint mark -> bias line, rich text (paintCellRich) or
//   text -> edit buttons.
// Every attribute is read through the override record first (OnGetCellData),
// then the cell object, else the column.
#include <algorithm>
#include <cstdlib>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "grid/KivRichEdit.h"
#include "model/CellInfo.h"
#include "model/DrawUtils.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "model/Utils.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Variant.h"
#include "platform/graphics/DeviceCaps.h"
#include "platform/graphics/DrawParts.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"
#include "platform/richtext/RichLayout.h"

namespace kiv {

// ---- The paint job ----

struct TCustomKivGrid::TCellPaintJob {
    TCanvas* Canvas = nullptr;
    TCellInfo* Cell = nullptr;  // nullptr: an empty slot painted from its column
    TKivColumn* Column = nullptr;
    TCellData* Data = nullptr;  // the painting record, filled by OnGetCellData
    int Row = 0, Col = 0;
    int XOffset = 0, YOffset = 0;
    bool Printing = false;
    bool OnScreen = false;  // the grid's own canvas
    bool IsFocus = false;
    bool Selected = false;
    bool Tint = false;           // the selected state the selection tint takes
    bool ShowHint = false;       // the hint mark may be drawn at all
    bool HighlightText = false;  // the text sits on the focus colour: painted in the highlight text colour
    TCellType Type = ctEdit;
    TRect R0;                                      // the cell on the canvas
    TRect RI;                                      // R0 less the left and top grid line
    TColor Back = 0;                               // the effective back colour, after tinting
    bool TopAllowed = true, BottomAllowed = true;  // empty slots in grouped columns
};

// The member of the override record when it is assigned, else the cell's
// attribute, else the column's.
#define KIV_PAINT_ATTR(Job, Name)                                            \
    ((Job).Data->IsAssigned(TCellDataMember::Name) ? (Job).Data->Get##Name() \
     : (Job).Cell                                  ? (Job).Cell->Get##Name() \
                                                   : (Job).Column->Get##Name())

namespace {

using M = TCellDataMember;

// The member of the override record when assigned, else Fallback.
template <class T>
T overridden(const TCellData& Data, M Member, const T& (TCellData::*Get)() const, const T& Fallback) {
    return Data.IsAssigned(Member) ? (Data.*Get)() : Fallback;
}

void shift(TRect& R, int DX, int DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

bool meets(const TRect& A, const TRect& B) {
    return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) &&
           std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

// Saves the canvas clip on construction and puts it back (or removes
// clipping when there was none) on destruction, also when an event raises.
class TClipSaver {
public:
    explicit TClipSaver(TCanvas* Canvas) : FCanvas(Canvas), FRegion(CreateRectRgn(0, 0, 0, 0)) {
        FHad = GetClipRgn(Canvas, FRegion) == 1;
    }
    ~TClipSaver() {
        SelectClipRgn(FCanvas, FHad ? FRegion : nullptr);
        DeleteObject(FRegion);
    }
    TClipSaver(const TClipSaver&) = delete;
    TClipSaver& operator=(const TClipSaver&) = delete;

private:
    TCanvas* FCanvas;
    HRGN FRegion;
    bool FHad = false;
};

void clipTo(TCanvas* Canvas, const TRect& R) { IntersectClipRect(Canvas, R.Left, R.Top, R.Right, R.Bottom); }

TRect lessMargins(const TRect& R, int L, int T, int Rt, int B) {
    return Rect(R.Left + L, R.Top + T, R.Right - Rt, R.Bottom - B);
}

bool isFooterRow(const TRowInfo& Row) { return Row.RowType == 2 || Row.RowType == 3; }

// R moved in by the width of each side's frame where the side has a frame
// and its line is on, else by the one pixel of the grid line.
TRect frameInset(const TCellData& Data, const TCellInfo& Cell, TRect R) {
    const auto width = [](bool Line, bool Frame, int Width) { return Line && Frame ? Width : 1; };
#define KIV_SIDE_WIDTH(Side)                                                                       \
    width(overridden(Data, M::Side##Line, &TCellData::Get##Side##Line, Cell.Get##Side##Line()),    \
          overridden(Data, M::Side##Frame, &TCellData::Get##Side##Frame, Cell.Get##Side##Frame()), \
          overridden(Data, M::Side##FrameWidth, &TCellData::Get##Side##FrameWidth,                 \
                     Cell.Get##Side##FrameWidth()))
    R.Left += KIV_SIDE_WIDTH(Left);
    R.Top += KIV_SIDE_WIDTH(Top);
    R.Right -= KIV_SIDE_WIDTH(Right);
    R.Bottom -= KIV_SIDE_WIDTH(Bottom);
#undef KIV_SIDE_WIDTH
    return R;
}

}  // namespace

// ---- Entry points ----

// What every painter's job starts with: where it paints, the position and
// its column, and the override record as OnGetCellData fills it.
void TCustomKivGrid::startCellJob(TCellPaintJob& Job, TCanvas* Canvas, int Row, int Col, int XOffset,
                                  int YOffset) {
    Job.Canvas = Canvas;
    Job.Row = Row;
    Job.Col = Col;
    Job.Column = GetColumns(Col);
    Job.XOffset = XOffset;
    Job.YOffset = YOffset;
    Job.Data = FCellData[0].get();
    Job.Data->Init();
    if (OnGetCellData) OnGetCellData(this, Row, Col, Job.Data);
}

bool TCustomKivGrid::focusInside(const TCellInfo& Cell) const {
    return FRealRow >= Cell.GetRow() && FRealRow < Cell.GetRow() + Cell.GetRows() &&
           FRealCol >= Cell.GetCol() && FRealCol < Cell.GetCol() + Cell.GetCols();
}

bool TCustomKivGrid::DrawCell(TCanvas* Canvas, TCellInfo* Cell, int XOffset, int YOffset, bool Printing,
                              bool) {
    const bool onScreen = Canvas && Canvas == FCanvas.get();
    if (!Canvas || !Cell || (onScreen && FUpdateCount > 0)) return false;
    if (!Cell->GetNeedDraw()) {
        Cell = PeekCell(Cell->GetMergeRow(), Cell->GetMergeCol());
        if (!Cell) return false;
    }
    TCellPaintJob job;
    startCellJob(job, Canvas, Cell->GetRow(), Cell->GetCol(), XOffset, YOffset);
    job.Cell = Cell;
    job.Printing = Printing;
    job.OnScreen = onScreen;
    job.IsFocus = onScreen && focusInside(*Cell);
    job.Selected = job.IsFocus || (FSelTop != -1 && job.Row >= FSelTop && job.Row <= FSelBottom &&
                                   job.Col >= FSelLeft && job.Col <= FSelRight);
    job.Tint = job.Selected && onScreen;
    job.ShowHint = onScreen;

    // An outside canvas starts at the sheet's origin, without its margins.
    job.R0 = Cell->GetRect();
    shift(job.R0, onScreen ? -XOffset : -XOffset - FLeftMargin, onScreen ? -YOffset : -YOffset - FTopMargin);
    // An open editor on this cell follows it (a row above may have grown).
    if (FEditorMode && EditorOnCell(FEditControlType, job.Row, job.Col)) UpdateEdit();
    return paintCellCore(job);
}

bool TCustomKivGrid::DrawFocusSelectCell(TCanvas* Canvas, TCellInfo* Cell, bool Selected, int XOffset,
                                         int YOffset) {
    if (!Canvas || !Cell || !HandleAllocated()) return false;
    if (!Cell->GetNeedDraw()) {
        Cell = PeekCell(Cell->GetMergeRow(), Cell->GetMergeCol());
        if (!Cell) return false;
    }
    TCellPaintJob job;
    startCellJob(job, Canvas, Cell->GetRow(), Cell->GetCol(), XOffset, YOffset);
    job.Cell = Cell;
    // Always the screen look: the selection drawing repaints on the grid.
    job.OnScreen = true;
    job.IsFocus = focusInside(*Cell);
    job.Selected = Selected;
    job.Tint = Selected;
    job.ShowHint = true;
    job.R0 = Cell->GetRect();
    shift(job.R0, -XOffset, -YOffset);
    return paintCellCore(job);
}

bool TCustomKivGrid::DrawEmptyCell(TCanvas* Canvas, int Row, int Col, int XOffset, int YOffset, bool Selected,
                                   bool Printing) {
    if (!Canvas || ErrorRowCol(Row, Col)) return false;
    TCellPaintJob job;
    startCellJob(job, Canvas, Row, Col, XOffset, YOffset);

    const bool own = Canvas == FCanvas.get();
    job.R0 = GetCellRect(Row, Col);
    shift(job.R0, own ? -XOffset : -XOffset - FLeftMargin, own ? -YOffset : -YOffset - FTopMargin);
    job.Printing = Printing;
    job.OnScreen = own;
    job.IsFocus = own && Row == FRealRow && Col == FRealCol;
    job.Selected = Selected || job.IsFocus;
    job.Tint = job.Selected && own;
    job.ShowHint = own;

    // Grouped columns leave out the horizontal lines inside a group.
    if (job.Column->GetGrouped() && Row >= FGroupBeginRow && Row <= FGroupEndRow) {
        const TRowInfo& info = FRowInfos[static_cast<std::size_t>(Row)];
        const int level = info.Level - 1;
        const bool footer = isFooterRow(info);
        if (info.RowType == 0 || (footer && level >= Col) || (info.RowType == 1 && level > Col))
            job.TopAllowed = false;
        if (info.GroupLine <= 0 || info.GroupLine - 1 > Col) {
            if (info.RowType == 0 || (footer && level > Col)) job.BottomAllowed = false;
            // A collapsed header keeps the line under its own level column.
            if (info.RowType == 1 && level >= Col && !(level == Col && info.Expanded == 0))
                job.BottomAllowed = false;
        }
    }
    return paintCellCore(job);
}

// ---- The core painter ----

bool TCustomKivGrid::paintCellCore(TCellPaintJob& Job) {
    TCanvas* canvas = Job.Canvas;
    TCellData& data = *Job.Data;
    Job.Type = Job.Cell ? Job.Cell->GetCellType() : GetDefaultCellType(Job.Row, Job.Col);
    const bool dataRow = FRowInfos[static_cast<std::size_t>(Job.Row)].RowType == 0;

    TPen* pen = canvas->GetPen();
    TBrush* brush = canvas->GetBrush();
    brush->SetStyle(bsSolid);
    pen->SetStyle(psSolid);
    pen->SetMode(pmCopy);
    // The back colour: the cell's (or column's), the application's event for
    // data rows, and the override record last (it wins over the event).
    Job.Back = Job.Cell ? Job.Cell->GetBackColor() : Job.Column->GetBackColor();
    if (dataRow && OnDrawCellColor) OnDrawCellColor(this, Job.Row, Job.Col, Job.Back);
    if (data.IsAssigned(M::BackColor)) Job.Back = data.GetBackColor();
    pen->SetWidth(1);
    if (Job.Printing) {
        pen->SetColor(clBlack);
        brush->SetColor(clWhite);
    } else {
        pen->SetColor(FLineColor);
        brush->SetColor(Job.Back);
    }
    Job.RI = Job.R0;
    Job.RI.Left += 1;
    Job.RI.Top += 1;

    paintCellBackground(Job);
    paintCellFont(Job);

    const auto drawBorders = [&] {
        if (Job.Cell)
            Rectangle(canvas, Job.R0, Job.Row * FCols + Job.Col, Job.XOffset, Job.YOffset, false,
                      Job.Printing, Job.Selected, Job.IsFocus, Job.Back);
        else
            RectangleEmptyCell(canvas, Job.R0, Job.Row, Job.Col, Job.BottomAllowed, Job.TopAllowed,
                               Job.XOffset, Job.YOffset, false, Job.Printing, Job.Selected, Job.IsFocus,
                               Job.Back);
    };
    const WideString hint = KIV_PAINT_ATTR(Job, Hint);
    const auto drawHint = [&] {
        if (Job.ShowHint && FOptions.Contains(kgoShowHintSymbol) && !hint.empty())
            DrawHintMark(canvas, Job.R0);
    };

    if (OnDrawCell) {
        bool handled = false;
        {
            // The pen comes back even when the handler raises.
            TPen savedPen;
            savedPen.Assign(*pen);
            struct TPenBack {
                TPen* Pen;
                const TPen& Saved;
                ~TPenBack() { Pen->Assign(Saved); }
            } penBack{pen, savedPen};
            TClipSaver clip(canvas);
            clipTo(canvas, Job.RI);
            OnDrawCell(this, Job.Row, Job.Col, canvas, Job.RI, handled);
        }
        if (handled) {
            drawBorders();
            drawHint();
            paintCellButtons(Job);
            return false;
        }
    }

    // Picture and borders; a raised cell has no borders of its own.
    const bool raised = overridden(data, M::Ctl3D, &TCellData::GetCtl3D, Job.Cell && Job.Cell->GetCtl3D());
    bool consumed = false;
    const auto drawPicture = [&] {
        if (Job.Cell) {
            TRect pictureRect;
            consumed = DrawGraphic(canvas, Job.Cell, Job.R0, pictureRect, Job.XOffset, Job.YOffset);
        } else {
            TRect checkRect;
            Job.Type = DrawEmptyCellGraphic(canvas, Job.Row, Job.Col, Job.R0, consumed, checkRect);
        }
    };
    if (raised) {
        TRect r3d = Job.R0;
        if (PrecedingRow3D(Job.Row, Job.Col)) r3d.Top += 1;
        if (PrecedingCol3D(Job.Row, Job.Col)) r3d.Left += 1;
        DrawRaisedRect(canvas, r3d, brush->GetColor());
        drawPicture();
    } else {
        drawPicture();
        drawBorders();
    }
    drawHint();
    if (consumed || Job.Type == ctRadioButton) return false;

    brush->SetStyle(bsClear);
    if (Job.Cell && (!Job.Cell->GetLeftText().empty() || !Job.Cell->GetRightText().empty())) {
        paintCellBias(Job);
        return false;
    }
    // A rich-text cell shows its formatted RTF, without buttons.
    if (Job.Cell && Job.Type == ctRichEdit && !GroupHidesText(Job.Row, Job.Col)) {
        paintCellRich(Job);
        return false;
    }

    const TValueType valueType = Job.Cell ? Job.Cell->GetValueType() : Job.Column->GetValueType();
    const bool shrink = KIV_PAINT_ATTR(Job, ShrinkToFit);
    const bool vertical = KIV_PAINT_ATTR(Job, VerticalText);
    const bool wordWrap = KIV_PAINT_ATTR(Job, WordWrap);
    int angle = KIV_PAINT_ATTR(Job, FontAngle);
    const bool currencyLines =
        (valueType == vtCurrency && KIV_PAINT_ATTR(Job, ShowCurrencyLine)) || valueType == vtChineseCurrency;
    const bool autoHeight = Job.Cell ? Job.Cell->GetAutoHeight() : Job.Column->GetAutoHeight();
    const bool wrapped =
        !shrink && angle % 360 == 0 && !currencyLines && ((autoHeight && !vertical) || wordWrap);

    // A cell object's wrapped text prepares its own text.
    if (Job.Cell && wrapped) {
        bool result = false;
        const bool boundCheckBox = IsMasterDBCell(Job.Row, Job.Col) &&
                                   (BoundFieldKind(Job.Row, Job.Col) == bfBoolean ||
                                    Job.Cell->GetValueChecked() != Job.Cell->GetValueUnChecked());
        if (!boundCheckBox) result = DrawAutoText(canvas, Job.Cell, Job.R0);
        paintCellButtons(Job);
        return result;
    }

    // Under the open text editor the editor shows the text, over all of the
    // cell but its top and left lines: drawn here it would only be covered,
    // and placing it costs a measuring of every line of the editor's text
    // (a pasted log in a right-aligned or centred cell) on every change.
    if (!wrapped && Job.OnScreen && EditorOnCell(ectEdit, Job.Row, Job.Col) && EditorVisible(ectEdit)) {
        paintCellButtons(Job);
        return false;
    }
    bool suppressed = false;
    WideString shown;
    const WideString* text = &paintCellText(Job, suppressed, shown);
    if (!Job.Cell && wrapped && !text->empty()) {
        const bool result =
            DrawEmptyCellAutoText(canvas, Job.Row, Job.Col, Job.Column, *text, Job.R0,
                                  GetCellAlignment(Job.Row, Job.Col), Job.XOffset, Job.YOffset);
        paintCellButtons(Job);
        return result;
    }

    // The plain text: an empty slot without text only still shows the
    // digit columns of a currency column.
    TRect rt = lessMargins(Job.R0, KIV_PAINT_ATTR(Job, TextLMargin), KIV_PAINT_ATTR(Job, TextTMargin),
                           KIV_PAINT_ATTR(Job, TextRMargin), KIV_PAINT_ATTR(Job, TextBMargin));
    const bool drawSomething = Job.Cell || !text->empty() || currencyLines;
    if (drawSomething && rt.Right - rt.Left - 1 > 0 && rt.Bottom - rt.Top - 1 > 0) {
        TAlignment hAlign = Job.Cell ? Job.Cell->GetAlignment() : GetCellAlignment(Job.Row, Job.Col);
        TVerAlignment vAlign = KIV_PAINT_ATTR(Job, VerAlignment);
        if (OnGetAlignment) OnGetAlignment(this, Job.Row, Job.Col, hAlign, vAlign);
        hAlign = overridden(data, M::Alignment, &TCellData::GetAlignment, hAlign);
        vAlign = overridden(data, M::VerAlignment, &TCellData::GetVerAlignment, vAlign);
        const int space = KIV_PAINT_ATTR(Job, VerticalTextSpace);

        if (vertical && !shrink) {
            DrawVerticalText(space, canvas, rt, *text, hAlign, vAlign);
        } else {
            double value = 0;
            if (currencyLines && !text->empty()) {
                if (!TryStrToFloat(*text, value)) value = 0;
                shown = Format(u"%.*f", {FCurrencyDigits, static_cast<Extended>(value)});
                text = &shown;
                value = StrToFloatDef(shown, 0);
            }
            if (shrink) {
                ShrinkFontToFit(canvas, *text, rt);
                angle = 0;
            }
            // Only the block's top-left corner is used.
            const TRect p = placeTextBlock(canvas, *text, rt, hAlign, vAlign, angle, false);
            rt.Left -= 1;
            rt.Right += 1;
            if (currencyLines) {
                // The digit columns of a cell object run between its frames;
                // an empty slot has none and uses its whole rectangle.
                const TRect rf = Job.Cell ? frameInset(data, *Job.Cell, Job.R0) : Job.R0;
                const char passwordChar =
                    Job.Cell ? Job.Cell->GetPasswordChar() : Job.Column->GetPasswordChar();
                DrawCurrenyCell(canvas, rf, rt, p.Top, FCurrencyDecimalSeparatorColor,
                                FCurrencyThousandSeparatorColor, FCurrencySymbol, *text, value, passwordChar,
                                valueType == vtChineseCurrency);
            } else if (angle % 360 != 0) {
                int dy = 0, dx = 0;
                CalcRotatedExtentValues(CanvasTextWidth(canvas, *text), CanvasTextHeight(canvas, *text),
                                        angle, dy, dx);
                const HFONT rotated = CreateRotatedFont(canvas->GetFont(), angle);
                // The canvas realises its own font first, so that the text
                // call keeps the turned one selected over it.
                canvas->RequiredState();
                const HGDIOBJ old = SelectObject(canvas, rotated);
                CanvasTextRect(canvas, rt, p.Left + dx, p.Top + dy, *text);
                SelectObject(canvas, old);
                DeleteObject(rotated);
            } else {
                CanvasTextRect(canvas, rt, p.Left, p.Top, *text);
            }
        }
    }
    paintCellButtons(Job);
    return false;
}

// ---- Background ----

void TCustomKivGrid::paintCellBackground(TCellPaintJob& Job) {
    // Printing onto an outside canvas leaves the paper as it is.
    if (Job.Printing && !Job.OnScreen) return;
    TCanvas* canvas = Job.Canvas;
    TBrush* brush = canvas->GetBrush();
    TPen* pen = canvas->GetPen();
    const TColor remembered = brush->GetColor();
    TBrushStyle style = KIV_PAINT_ATTR(Job, BrushStyle);
    if (style == bsClear) style = bsSolid;

    const TGraphic* picture = FBackGround ? FBackGround->GetGraphic() : nullptr;
    if (picture && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
        if (meets(Job.RI, GetClientRect())) CopyBackGround(canvas, Job.RI, Job.RI, Job.Tint && !Job.Printing);
    } else if (style != bsSolid) {
        // The cell keeps its colour; only the hatch lines take the tint.  A
        // cell object hatches in its bias colour, an empty slot in black.
        brush->SetStyle(bsSolid);
        canvas->FillRect(Job.RI);
        Job.Back = brush->GetColor();
        const TColor hatch = overridden(*Job.Data, M::BiasColor, &TCellData::GetBiasColor,
                                        Job.Cell ? Job.Cell->GetBiasColor() : TColor(clBlack));
        brush->SetColor(BrushColor(hatch, Job.Tint));
        brush->SetStyle(style);
        pen->SetStyle(psClear);
        canvas->Rectangle(Job.RI);
        pen->SetStyle(psSolid);
    } else {
        brush->SetColor(BrushColor(Job.Back, Job.Tint));
        canvas->FillRect(Job.RI);
        Job.Back = brush->GetColor();
    }
    if (Job.IsFocus) {
        brush->SetColor(clWhite);
        canvas->DrawFocusRect(Job.RI);
    }
    brush->SetStyle(bsSolid);
    brush->SetColor(remembered);
}

// ---- Font ----

void TCustomKivGrid::paintCellFont(TCellPaintJob& Job) {
    TFont* font = Job.Canvas->GetFont();
    if (Job.Cell && Job.Cell->PeekFont())
        font->Assign(*Job.Cell->GetFont());
    else
        font->Assign(*GetFont());
    Job.Data->ApplyFontTo(*font);
    if (Job.Type == ctHyperLink) font->SetColor(TColor(0xFF0000));
    // The focus cell of a focused grid sits on the focus colour.
    Job.HighlightText = Job.IsFocus && FSelTop == -1 && IsSelectionActive();
    if (Job.HighlightText) font->SetColor(clWhite);
}

// ---- Text ----

const WideString& TCustomKivGrid::paintCellText(TCellPaintJob& Job, bool& Suppressed, WideString& Shown) {
    Suppressed = GroupHidesText(Job.Row, Job.Col);
    WideString& text = Shown;
    text.clear();
    if (Suppressed) return text;
    const int row = Job.Row, col = Job.Col;
    const TValueType type = Job.Cell ? Job.Cell->GetValueType() : Job.Column->GetValueType();
    const bool currencyLines =
        (type == vtCurrency && KIV_PAINT_ATTR(Job, ShowCurrencyLine)) || type == vtChineseCurrency;

    // A check-box style bound cell shows its value in the box, not as text.
    const bool bodyCheckBox =
        GetDBNo(row, col) >= 0 && (BoundFieldKind(row, col) == bfBoolean ||
                                   Job.Column->GetValueChecked() != Job.Column->GetValueUnChecked());
    if (TCellInfo* cell = Job.Cell) {
        const bool masterCheckBox =
            IsMasterDBCell(row, col) &&
            (BoundFieldKind(row, col) == bfBoolean || cell->GetValueChecked() != cell->GetValueUnChecked());
        // A plain string shows its stored text as it stands (a text led by
        // an apostrophe may lose it and takes the way below).
        const WideString* stored = cell->PeekText();
        if (stored && !masterCheckBox && !bodyCheckBox && !OnGetText && type == vtString &&
            !cell->GetIsNumber() && cell->GetPasswordChar() == 0 && !stored->empty() &&
            (*stored)[0] != u'\'' && !IsFormulaText(*stored))
            return *stored;
        if (!masterCheckBox && !bodyCheckBox) {
            text = cell->GetText();
            text = IsFormulaText(text) ? VarToStr(cell->GetFormulaValue()) : ConvertCellText(text);
        }
        if (OnGetText) OnGetText(this, row, col, text);
        if (!currencyLines) AddThousandSept(cell, text, Job.Data);
        // A numeric formula result is cut (not rounded) to the cell's digits.
        if (cell->GetIsNumber()) CutDecimals(text, static_cast<int>(KIV_PAINT_ATTR(Job, Digits)));
        if (type == vtCurrency && !currencyLines && !text.empty()) text = FCurrencySymbol + text;
        if (cell->GetPasswordChar() != 0 && !currencyLines) AddPassWord(cell->GetPasswordChar(), text);
        return text;
    }

    if (!bodyCheckBox && GetDBNo(row, col) >= 0) text = GetCellFieldText(row, col);
    if (OnGetText) OnGetText(this, row, col, text);
    if (text.empty() || currencyLines) return text;
    AddEmptyCellThousandSept(row, col, false, text, Job.Column, Job.Data);
    if (type == vtCurrency) text = FCurrencySymbol + text;
    AddEmptyCellPassWord(Job.Column, text);
    return text;
}

// ---- Rich text ----

// A pooled editor lays the cell's RTF out at the cell's width and renders it
// into the text rectangle in twips at the canvas's resolution.  The editor
// goes back to its pool, and clip and map mode come back, on every way out;
// the canvas font colour is black afterwards.
void TCustomKivGrid::paintCellRich(TCellPaintJob& Job) {
    TCanvas* canvas = Job.Canvas;
    const TRect rt = lessMargins(Job.R0, KIV_PAINT_ATTR(Job, TextLMargin), KIV_PAINT_ATTR(Job, TextTMargin),
                                 KIV_PAINT_ATTR(Job, TextRMargin), KIV_PAINT_ATTR(Job, TextBMargin));
    struct TAfterRich {
        TCanvas* Canvas;
        int MapMode;
        ~TAfterRich() {
            SetMapMode(Canvas, MapMode);
            Canvas->GetFont()->SetColor(clBlack);
        }
    } after{canvas, GetMapMode(canvas)};
    // The cell's text is read and laid out once per change of its RTF (or of
    // the format plain text falls back to); repaints draw the layout kept.
    // Under the open editor the cell shows the editor's document as it
    // stands, through a layout of its own that follows the editor's changes
    // paragraph by paragraph (its RTF is written when the edit ends).
    TRichLayout* layout = nullptr;
    if (GetRichEditor() && EditorOnCell(ectRichEdit, Job.Row, Job.Col) && EditorVisible(ectRichEdit)) {
        const TRichDocument& doc = GetRichEditor()->Document();
        if (!FEditorCellLayout || FEditorCellDoc != &doc) {
            FEditorCellLayout = std::make_unique<TRichLayout>(doc);
            FEditorCellDoc = &doc;
        }
        layout = FEditorCellLayout.get();
    } else {
        if (!FRichLayouts) FRichLayouts = std::make_unique<TRichLayoutCache>();
        TPooledRichEdit editor(this, false);
        CHARFORMAT2 fallback;
        editor->GetDefAttributes()->GetAttributes(fallback);
        const auto rtfOf = [&] {
            const TMemoryStream* rtf = Job.Cell->PeekRichText();
            if (!rtf) return std::string_view();
            return std::string_view(reinterpret_cast<const char*>(rtf->Bytes().data()), rtf->Bytes().size());
        };
        layout = FRichLayouts->Find(Job.Cell, rtfOf(), fallback);
        if (!layout) {
            editor->Clear();
            Job.Cell->AssignToRich(editor.get());
            layout = &FRichLayouts->Store(Job.Cell, rtfOf(), fallback, editor->Document());
        }
    }

    const int ppiX = std::max(1, GetDeviceCaps(canvas, LOGPIXELSX));
    const int ppiY = std::max(1, GetDeviceCaps(canvas, LOGPIXELSY));
    TClipSaver clip(canvas);
    clipTo(canvas, rt);
    FORMATRANGE range;
    range.hdc = range.hdcTarget = canvas;
    range.rc =
        Rect(rt.Left * 1440 / ppiX, rt.Top * 1440 / ppiY, rt.Right * 1440 / ppiX, rt.Bottom * 1440 / ppiY);
    range.rcPage = range.rc;
    range.chrg = CHARRANGE{0, -1};
    SetMapMode(canvas, MM_TEXT);
    layout->SetDpi(ppiY);
    // On the focus colour the runs' own colours (black, red) would not read:
    // the text takes the highlight text colour, as a plain cell's does.
    layout->SetTextColor(Job.HighlightText ? clHighlightText : clNone);
    layout->FormatRange(range, true);
}

// ---- Bias line with its two side texts ----

void TCustomKivGrid::paintCellBias(TCellPaintJob& Job) {
    TCanvas* canvas = Job.Canvas;
    TCellInfo* cell = Job.Cell;
    const TRect& r = Job.R0;
    TPen* pen = canvas->GetPen();
    const TBiasDirection direction = KIV_PAINT_ATTR(Job, BiasDirection);
    pen->SetColor(KIV_PAINT_ATTR(Job, BiasColor));
    pen->SetStyle(KIV_PAINT_ATTR(Job, BiasStyle));
    pen->SetWidth(overridden(*Job.Data, M::BiasWidth, &TCellData::GetBiasWidth, cell->GetBiasWidth()));
    const int lm = KIV_PAINT_ATTR(Job, TextLMargin), rm = KIV_PAINT_ATTR(Job, TextRMargin);
    const int tm = KIV_PAINT_ATTR(Job, TextTMargin), bm = KIV_PAINT_ATTR(Job, TextBMargin);
    const WideString left = cell->GetLeftText();
    const WideString right = cell->GetRightText();

    if (direction == bdDown) {
        LineTo(canvas, TPoint{r.Left + 1, r.Top + 1}, TPoint{r.Right, r.Bottom - 2}, 1);
        // Left text in the lower left corner, right text in the upper right.
        const int x = r.Left + lm;
        const int bottom = r.Bottom - bm;
        const int y = bottom - CanvasTextHeight(canvas, left);
        if (r.Right - x - 1 > 0 && bottom - y - 1 > 0) CanvasTextRect(canvas, r, x, y, left);
        const int rightEdge = r.Right - rm;
        const int rx = rightEdge - CanvasTextWidth(canvas, right);
        const int ry = r.Top + tm;
        if (rightEdge - rx - 1 > 0 && r.Bottom - ry - 1 > 0) CanvasTextRect(canvas, r, rx, ry, right);
    } else {
        LineTo(canvas, TPoint{r.Left + 1, r.Bottom - 1}, TPoint{r.Right - 1, r.Top + 1}, 1);
        // Left text in the upper left corner, right text in the lower right.
        const int x = r.Left + lm;
        const int y = r.Top + tm;
        if (r.Right - x - 1 > 0 && r.Bottom - y - 1 > 0) CanvasTextRect(canvas, r, x, y, left);
        const int rightEdge = r.Right - rm;
        const int rx = rightEdge - CanvasTextWidth(canvas, right);
        const int bottom = r.Bottom - bm;
        const int ry = bottom - CanvasTextHeight(canvas, right);
        if (rightEdge - rx - 1 > 0 && bottom - ry - 1 > 0) CanvasTextRect(canvas, r, rx, ry, right);
    }
}

// ---- Edit buttons ----

void TCustomKivGrid::paintCellButtons(TCellPaintJob& Job) {
    if (!FOptions.Contains(kgoAlwaysShowButton)) return;
    // A button held by the mouse stays pressed through a repaint.
    const bool pressed = FButtonPressed && Job.Row == FButtonRow && Job.Col == FButtonCol;
    switch (Job.Type) {
        case ctCombo:
        case ctDate:
            PaintButton(Job.Canvas, Job.R0, esPickList, pressed);
            break;
        case ctButton:
            PaintButton(Job.Canvas, Job.R0, esEllipsis, pressed);
            break;
        case ctSpinEdit: {
            // Only the held spin cell shows a pressed half.
            const bool held = Job.Row == FSpinRow && Job.Col == FSpinCol;
            PaintSpinButton(Job.Canvas, Job.R0, held && FSpinUpPressed, held && FSpinDownPressed);
            break;
        }
        default:
            break;
    }
}

// ---- Empty slots: picture part and wrapped text ----

TCellType TCustomKivGrid::DrawEmptyCellGraphic(TCanvas* Canvas, int Row, int Col, const TRect& Rect,
                                               bool& Consumed, TRect& CheckRect) {
    Consumed = false;
    const TCellType type = GetDefaultCellType(Row, Col);
    TKivColumn* column = GetColumns(Col);
    if (!Canvas || !column) return type;
    const TCellData& data = *FCellData[0];
    const TRect picture = lessMargins(
        Rect, overridden(data, M::GraphicLMargin, &TCellData::GetGraphicLMargin, column->GetGraphicLMargin()),
        overridden(data, M::GraphicTMargin, &TCellData::GetGraphicTMargin, column->GetGraphicTMargin()),
        overridden(data, M::GraphicRMargin, &TCellData::GetGraphicRMargin, column->GetGraphicRMargin()),
        overridden(data, M::GraphicBMargin, &TCellData::GetGraphicBMargin, column->GetGraphicBMargin()));
    if (type == ctCheckBox) {
        constexpr int size = 11;
        const TAlignment h = overridden(data, M::GraphicHorAlignment, &TCellData::GetGraphicHorAlignment,
                                        column->GetGraphicHorAlignment());
        const TVerAlignment v = overridden(data, M::GraphicVerAlignment, &TCellData::GetGraphicVerAlignment,
                                           column->GetGraphicVerAlignment());
        const int x = h == taLeftJustify    ? picture.Left
                      : h == taRightJustify ? picture.Right - size
                                            : picture.Left + (picture.Right - picture.Left - size) / 2;
        const int y = v == vtaTop      ? picture.Top
                      : v == vtaBottom ? picture.Bottom - size
                                       : picture.Top + (picture.Bottom - picture.Top - size) / 2;
        CheckRect = kiv::Rect(x - Rect.Left, y - Rect.Top, size, size);
        // Outside the data-bound body an empty slot has no value to check.
        bool checked = false;
        if (GetDBNo(Row, Col) >= 0) {
            const int saved = GetDataLinkRecord();
            SetDataLinkRecord(GetDBNo(Row, Col));
            checked = BoundFieldKind(Row, Col) == bfBoolean
                          ? GetCellFieldBoolean(Row, Col)
                          : GetCellFieldText(Row, Col) == column->GetValueChecked();
            SetDataLinkRecord(saved);
        }
        TRect box = kiv::Rect(x, y, x + size, y + size);
        DrawFrameControl(Canvas, box, DFC_BUTTON, DFCS_BUTTONCHECK | (checked ? DFCS_CHECKED : 0u));
    } else {
        DrawEmptyCellPicture(Canvas, Row, Col, Rect, type, Consumed, CheckRect);
    }
    return type;
}

bool TCustomKivGrid::DrawEmptyCellAutoText(TCanvas* Canvas, int Row, int Col, TKivColumn* Column,
                                           const WideString& Text, const TRect& Rect, TAlignment Alignment,
                                           int, int) {
    if (!Canvas || !Column) return false;
    const TCellData& data = *FCellData[0];
    const TRect margins = lessMargins(
        Rect, overridden(data, M::TextLMargin, &TCellData::GetTextLMargin, Column->GetTextLMargin()),
        overridden(data, M::TextTMargin, &TCellData::GetTextTMargin, Column->GetTextTMargin()),
        overridden(data, M::TextRMargin, &TCellData::GetTextRMargin, Column->GetTextRMargin()),
        overridden(data, M::TextBMargin, &TCellData::GetTextBMargin, Column->GetTextBMargin()));
    TAlignment h = Alignment;
    TVerAlignment v = Column->GetVerAlignment();
    if (OnGetAlignment) OnGetAlignment(this, Row, Col, h, v);
    h = overridden(data, M::Alignment, &TCellData::GetAlignment, h);
    v = overridden(data, M::VerAlignment, &TCellData::GetVerAlignment, v);
    const unsigned format = WrappedTextAlignFormat(h) | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;

    TRect measured = margins;
    KivDrawText(Canvas, Text, measured, format | DT_CALCRECT);
    const int textHeight = measured.Bottom - measured.Top;
    const int height = margins.Bottom - margins.Top;
    const int rowHeight = FRowInfos[static_cast<std::size_t>(Row)].Height;
    if (Canvas == FCanvas.get() && !Text.empty() && Column->GetAutoHeight() && rowHeight > 0 &&
        std::abs(textHeight - height) > 2 && GetMaxRowAutoHeightIndex(Row) == Col) {
        const int wanted = GetRowAutoHeight(Row, Col, Text);
        if (wanted != rowHeight) {
            SetRowHeight(Row, wanted);
            return true;
        }
    }
    TRect placed = margins;
    if (v == vtaBottom)
        placed.Top = placed.Bottom - textHeight;
    else if (v == vtaCenter)
        placed.Top += (height - textHeight) / 2;
    TClipSaver clip(Canvas);
    clipTo(Canvas, margins);
    KivDrawText(Canvas, Text, placed, format);
    return false;
}

#undef KIV_PAINT_ATTR

}  // namespace kiv
