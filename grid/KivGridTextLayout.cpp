// TCustomKivGrid: the text a cell shows and the text painters the cell
// painters hand a prepared rectangle to.
//
// CellDisplayText answers the shown text of a position as a string (the
// automatic row heights, export and queries use it).  DrawAutoText wraps a
// cell's text and may set the row to its automatic height instead of
// drawing; it measures with WrappedTextHeight, the same function the
// automatic heights use.  DrawCurrenyCell and DrawVerticalText draw what
// the window-free layouts of grid/CellTextLayout.h compute.
#include <algorithm>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "model/CellData.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/TextOut.h"
#include "model/Utils.h"
#include "platform/graphics/Regions.h"
#include "platform/graphics/Text.h"

namespace kiv {

// ---- Decimal cut ----

std::size_t NumberExponentStart(const WideString& Text, std::size_t From) {
    // Returns the index of the first E or e at or after From that is followed by a digit,
    // optionally after one sign; with none it returns Text.size(). For "1.5e+3" from 2 the e at 3
    // has a sign at 4 and the digit 3 at 5, so the answer is 3.
    const auto isDigit = [&](std::size_t i) { return i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9'; };
    // An E that no digit follows, as in "1.5E" or a word, is skipped, and the search goes on from
    // the next character.
    for (std::size_t e = Text.find_first_of(u"Ee", From); e != WideString::npos;
         e = Text.find_first_of(u"Ee", e + 1)) {
        const std::size_t digits =
            e + 1 < Text.size() && (Text[e + 1] == u'+' || Text[e + 1] == u'-') ? e + 2 : e + 1;
        if (isDigit(digits)) return e;
    }
    return Text.size();
}

// Truncates rather than rounds, and never pads: for "3.14159e2" with Digits 2 the dot is at 1, the
// exponent at 7 and keep at 4, so three digits go and "3.14e2" is left.
void CutDecimals(WideString& Text, int Digits) {
    const auto dot = Text.find(u'.');
    if (dot == WideString::npos) return;
    const std::size_t exponent = NumberExponentStart(Text, dot + 1);
    // A negative Digits counts as 0, so the dot itself stays ("3.7" becomes "3.").
    const std::size_t keep = dot + 1 + static_cast<std::size_t>(std::max(Digits, 0));
    // When the text already has Digits decimals or fewer, keep reaches the exponent or the end and
    // nothing is erased.
    if (keep < exponent) Text.erase(keep, exponent - keep);
}

// ---- Display text ----

bool TCustomKivGrid::GroupHidesText(int Row, int Col) const {
    // Rows outside FRowInfos never hide text.
    if (Row < 0 || Row >= static_cast<int>(FRowInfos.size())) return false;
    const TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    // A data row hides the text of a grouped column only inside the group range
    // FGroupBeginRow..FGroupEndRow.
    if (row.RowType == 0) {
        const TKivColumn* column = GetColumns(Col);
        return column && column->GetGrouped() && Row >= FGroupBeginRow && Row <= FGroupEndRow;
    }
    // A row of type 2 hides columns 0..Level-1, so at Level 2 columns 0 and 1 are blank; any other
    // row type shows every column.
    return row.RowType == 2 && Col <= row.Level - 1;
}

WideString TCustomKivGrid::CellDisplayText(int Row, int Col) {
    if (ErrorRowCol(Row, Col)) return WideString();
    if (GroupHidesText(Row, Col)) return WideString();

    // Steps run in this order: the formula value or converted text, OnGetText, thousand
    // separators, the decimal cut, then the password mask, so the handler sees text before any
    // formatting.
    if (TCellInfo* cell = PeekCell(Row, Col)) {
        WideString text = cell->GetText();
        text = IsFormulaText(text) ? VarToStr(cell->GetFormulaValue()) : ConvertCellText(text);
        if (OnGetText) OnGetText(this, Row, Col, text);
        AddThousandSept(cell, text, nullptr);
        if (cell->GetIsNumber()) CutDecimals(text, cell->GetDigits());
        if (cell->GetPasswordChar() != 0) AddPassWord(cell->GetPasswordChar(), text);
        return text;
    }

    TKivColumn* column = GetColumns(Col);
    if (!column) return WideString();
    WideString text;
    const TBoundFieldKind field = BoundFieldKind(Row, Col);
    // A check-box style bound slot shows its box, not a text.
    const bool checkBox = field == bfBoolean || column->GetValueChecked() != column->GetValueUnChecked();
    // A bound check-box slot, whether the field is boolean or the column has distinct checked and
    // unchecked values, starts empty, though OnGetText may still supply text.
    if (!(field != bfNone && checkBox)) text = GetCellFieldText(Row, Col);
    if (OnGetText) OnGetText(this, Row, Col, text);
    // A currency column that draws its digit lines gets no separators or mask here.
    if (!text.empty() && !(column->GetValueType() == vtCurrency && column->GetShowCurrencyLine())) {
        AddEmptyCellThousandSept(Row, Col, false, text, column, nullptr);
        if (column->GetPasswordChar() != 0) AddEmptyCellPassWord(column, text);
    }
    return text;
}

// ---- Wrapped text ----

bool TCustomKivGrid::DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, const TRect& R) {
    if (!Canvas || !Cell) return false;
    const int row = Cell->GetRow(), col = Cell->GetCol();
    // Members assigned in FCellData[0] override the cell's own margins and alignments.
    TCellData& data = *FCellData[0];
    using M = TCellDataMember;

    WideString text;
    if (!GroupHidesText(row, col)) {
        text = Cell->GetText();
        text = IsFormulaText(text) ? VarToStr(Cell->GetFormulaValue()) : ConvertCellText(text);
        if (OnGetText) OnGetText(this, row, col, text);
        AddThousandSept(Cell, text, &data);
        if (Cell->GetIsNumber()) CutDecimals(text, Cell->GetDigits());
        if (!text.empty() && Cell->GetValueType() == vtCurrency) text = FCurrencySymbol + text;
        if (Cell->GetPasswordChar() != 0) AddPassWord(Cell->GetPasswordChar(), text);
    }

    TRect rw = R;
    // The margins shrink R to the text area, and the measuring, height check, placement and clip
    // below all use this rectangle.
    rw.Left += data.IsAssigned(M::TextLMargin) ? data.GetTextLMargin() : Cell->GetTextLMargin();
    rw.Right -= data.IsAssigned(M::TextRMargin) ? data.GetTextRMargin() : Cell->GetTextRMargin();
    rw.Top += data.IsAssigned(M::TextTMargin) ? data.GetTextTMargin() : Cell->GetTextTMargin();
    rw.Bottom -= data.IsAssigned(M::TextBMargin) ? data.GetTextBMargin() : Cell->GetTextBMargin();

    TAlignment hAlign = Cell->GetAlignment();
    TVerAlignment vAlign = Cell->GetVerAlignment();
    if (OnGetAlignment) OnGetAlignment(this, row, col, hAlign, vAlign);
    // The cell data's alignments apply after OnGetAlignment, so they win over the handler's
    // answer.
    if (data.IsAssigned(M::Alignment)) hAlign = data.GetAlignment();
    if (data.IsAssigned(M::VerAlignment)) vAlign = data.GetVerAlignment();

    // Measured with the same function the automatic row heights use, so the height check below
    // agrees with the heights they compute.
    const int measured = WrappedTextHeight(Canvas, text, rw, hAlign);

    // The row takes the height its tallest automatic-height cell needs; only
    // that cell resizes it, and only on the grid's own canvas (never while
    // printing).
    if (Canvas == GetCanvas() && !text.empty() && Cell->GetAutoHeight() &&
        row < static_cast<int>(FRowInfos.size())) {
        const int rowHeight = FRowInfos[static_cast<std::size_t>(row)].Height;
        // The row is resized only when the text misses its area by more than 2 pixels and this
        // column is the one GetMaxRowAutoHeightIndex picks for the row; then nothing is drawn and
        // true is returned so the caller can repaint at the new height.
        if (rowHeight > 0 && std::abs(measured - rw.Height()) > 2 && GetMaxRowAutoHeightIndex(row) == col) {
            const int needed = GetRowAutoHeight(row, col, text);
            if (needed != rowHeight) {
                SetRowHeight(row, needed);
                return true;
            }
        }
    }

    // Top alignment keeps rw.Top; centering with an area 40 high and text 20 high moves Top down
    // 10.
    TRect placed = rw;
    if (vAlign == vtaBottom)
        placed.Top = placed.Bottom - measured;
    else if (vAlign == vtaCenter)
        placed.Top += (rw.Height() - measured) / 2;

    // The canvas's existing clip region is saved so the cut to rw can be undone; GetClipRgn
    // answers 1 only when a region existed, otherwise the clip is cleared afterwards.
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    const int hadClip = GetClipRgn(Canvas, saved);
    IntersectClipRect(Canvas, rw.Left, rw.Top, rw.Right, rw.Bottom);
    KivDrawText(Canvas->GetHandle(), text, placed,
                WrappedTextAlignFormat(hAlign) | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    SelectClipRgn(Canvas, hadClip == 1 ? saved : nullptr);
    DeleteObject(saved);
    return false;
}

// ---- Currency digit columns ----

void TCustomKivGrid::DrawCurrenyCell(TCanvas* Canvas, const TRect& RF, const TRect& RT, int Y,
                                     TColor DecimalColor, TColor ThousandColor, const WideString& Symbol,
                                     const WideString& Text, double Value, char PasswordChar, bool Chinese) {
    if (!Canvas) return;
    TCurrencyColumnsInput in;
    in.Left = RT.Left;
    in.Right = RT.Right;
    in.CellWidth = FCurrencyCellWidth;
    in.Digits = FCurrencyDigits;
    in.DecimalColor = DecimalColor;
    in.ThousandColor = ThousandColor;
    in.SeparatorColor = FCurrencySeparatorColor;
    in.Symbol = Symbol;
    in.Text = Text;
    in.Value = Value;
    in.PasswordChar = PasswordChar;
    in.Chinese = Chinese;
    // The layout measures with this canvas's text width, so rules and glyph positions match the
    // current font.
    const TCurrencyColumns columns =
        LayoutCurrencyColumns(in, [Canvas](const WideString& s) { return CanvasTextWidth(Canvas, s); });

    TPen& pen = *Canvas->GetPen();
    // Rules run the full height of RF while glyphs are clipped to RT at baseline Y.
    for (const TCurrencyRule& rule : columns.Rules) {
        pen.SetColor(rule.Color);
        Canvas->MoveTo(rule.X, RF.Top);
        Canvas->LineTo(rule.X, RF.Bottom);
    }
    for (const TCurrencyGlyph& glyph : columns.Glyphs) CanvasTextRect(Canvas, RT, glyph.X, Y, glyph.Text);
}

// ---- Vertical text ----

void TCustomKivGrid::DrawVerticalText(int Space, TCanvas* Canvas, const TRect& R, const WideString& Text,
                                      TAlignment HAlign, TVerAlignment VAlign) {
    if (!Canvas || Text.empty()) return;

    // A turned character's box is its upright box turned by 270 degrees.
    struct Glyph {
        // A space stacks only 1 high, and the draw loop advances it by Space + 1 to match.
        TSize Box;    // as it stacks
        int Top = 0;  // origin offsets of the turned box
        int Left = 0;
    };
    const auto glyphOf = [Canvas](char16_t ch) {
        const WideString one(1, ch);
        Glyph g;
        g.Box.cx = CanvasTextWidth(Canvas, one);
        g.Box.cy = CanvasTextHeight(Canvas, one);
        if (IsTurnedVerticalChar(ch))
            CalcRotatedExtent(g.Box.cx, g.Box.cy, 270, g.Top, g.Left);
        else if (ch == u' ')
            g.Box.cy = 1;
        return g;
    };

    const TVerticalTextColumns layout =
        SplitVerticalText(Text, R.Bottom - R.Top, Space, [&](char16_t ch) { return glyphOf(ch).Box; });
    const int count = static_cast<int>(layout.Columns.size());
    if (count == 0) return;
    // Columns are MaxW wide with a 2-pixel gap, so 3 columns of MaxW 12 need 3*12 + 2*2 = 40.
    const int blockW = count * layout.MaxW + (count - 1) * 2;
    const TRect block = GetDrawRect(R, blockW, layout.MaxH, HAlign, VAlign);

    for (int k = 0; k < count; ++k) {
        const WideString& column = layout.Columns[static_cast<std::size_t>(k)];
        int y0 = block.Top;
        // Only the last column, which may be shorter, is centered vertically in the block; the
        // others start at its top.
        if (k == count - 1)
            y0 = block.Top + (block.Bottom - block.Top - layout.Heights[static_cast<std::size_t>(k)]) / 2;
        int y = 0;
        for (const char16_t ch : column) {
            const Glyph g = glyphOf(ch);
            const WideString one(1, ch);
            // Each glyph is centered horizontally in its column's MaxW slot.
            const int x = block.Left + k * layout.MaxW + 2 * k + (layout.MaxW - g.Box.cx) / 2;
            if (IsTurnedVerticalChar(ch)) {
                // A rotated font is made per turned character, selected only for its draw, then
                // the old font is restored and the rotated one deleted.
                HFONT turned = CreateRotatedFont(Canvas->GetFont(), 270);
                HGDIOBJ old = SelectObject(Canvas->GetHandle(), turned);
                CanvasTextRect(Canvas, R, x + g.Left, y0 + y + g.Top, one);
                SelectObject(Canvas->GetHandle(), old);
                DeleteObject(turned);
                y += g.Box.cy + Space;
            } else if (ch == u' ') {
                y += Space + 1;
            } else {
                CanvasTextRect(Canvas, R, x, y0 + y, one);
                y += g.Box.cy + Space;
            }
        }
    }
}

}  // namespace kiv
