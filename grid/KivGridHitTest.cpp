// TCustomKivGrid: whether a mouse point lies on a column's right border or a
// row's bottom border (so that a press there resizes instead of selecting),
// which column or row that border really belongs to when collapsed or hidden
// neighbours lie on it, and the index mapping of a block move.
//
// ToMoveCol / ToMoveRow check the resize zone (the title band, or the band of
// ResizeColOnRow / ResizeRowOnCol), scan the frozen band and then the
// visible body from the far end down for a border within 2 pixels, step off
// hidden columns (rows), let MoveColIndex / MoveRowIndex pick the collapsed
// neighbour the border belongs to, and ask the veto event.
//
//   ---- Shared scan ----
//   ---- Columns ----
//   ---- Rows ----
//   ---- Block moves ----
#include <algorithm>
#include <cstdlib>

#include "grid/KivGrid.h"
#include "model/KivColumn.h"

namespace kiv {

namespace {

constexpr int BorderTolerance = 2;

bool nearBorder(int Pos, int Border) { return std::abs(Pos - Border) <= BorderTolerance; }

}  // namespace

// ---- Shared scan ----

void TCustomKivGrid::resizeOrigins(int& X, int& Y) const {
    if (FGridType == gtInvoice) {
        X = FOriginX;
        Y = FOriginY;
        return;
    }
    X = FTitleWidth <= 0 ? FOriginX : 0;
    Y = FTitleHeight <= 0 ? FOriginY : 0;
}

bool TCustomKivGrid::collapsedCol(int Col) const {
    const TKivColumn* column = GetColumns(Col);
    if (!column) return false;
    return column->GetVisible() ? column->GetWidth() == 0 : FOptions.Contains(kgoHiddenSizing);
}

bool TCustomKivGrid::collapsedRow(int Row) const {
    if (Row < 0 || Row >= FRows) return false;
    const TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    return row.Visible ? row.Height == 0 : FOptions.Contains(kgoHiddenSizing);
}

// ---- Columns ----

bool TCustomKivGrid::ToMoveCol(const TPoint& P, int& Col) {
    Col = -1;
    if (FRows == 0 || FCols == 0) return false;
    int xo = 0, yo = 0;
    resizeOrigins(xo, yo);
    const bool band = FGridType != gtInvoice && FTitleHeight > 0;
    const int zoneRow = band ? 0 : FResizeColOnRow;
    TRect zone = Rect(FLeftMargin + xo, GetRowsH(zoneRow - 1) + FTopMargin + yo, GetClientWidth(),
                      GetRowsH(GetNextVisibleRow(zoneRow)) + FTopMargin + yo);
    if (band) zone.Bottom = FTitleHeight;
    if (!zone.Contains(P)) return false;

    // One column c is hit on its own right edge when it closes the frozen
    // band or the sheet, else on the left edge of column c + 1.
    const int lastFrozen = CheckFixColCount() ? std::min(FFixColCount, FCols) - 1 : -1;
    bool general = false;
    int edge = 0;
    auto test = [&](int c) {
        general = c != lastFrozen && c != FCols - 1;
        edge = general ? GetCellRect(0, c + 1).Left : GetCellRect(0, c).Right;
        return nearBorder(P.X, edge);
    };
    int c = -1;
    if (lastFrozen >= 0) {
        const int high = std::min(GetLastNoWidthCol(FFixRightCol), FCols - 1);
        for (int i = high; i >= FFixLeftCol && c < 0; --i)
            if (test(i)) c = i;
    }
    if (c < 0) {
        const int high = std::min(FRightCol + 1, FCols - 1);
        const int low = std::max(0, FLeftCol - 1);
        for (int i = high; i >= low && c < 0; --i)
            if (test(i)) c = i;
    }
    if (c < 0) return false;

    const TKivColumn* column = GetColumns(c);
    if (!column->GetVisible() && !FOptions.Contains(kgoHiddenSizing)) {
        const int prior = GetPriorVisibleCol(c);
        if (prior == c || !GetColumns(prior)->GetVisible()) return false;
        c = prior;
    }
    // Grabbed left of a border that a collapsed column lies on: the visible
    // column before it is meant.
    if (general && GetColumns(c)->GetWidth() == 0 && P.X <= edge && c > 0) c = GetPriorVisibleCol(c - 1);
    Col = MoveColIndex(P.X, c, zoneRow);

    bool canChange = true;
    if (OnBeforeColumnWidthChange) OnBeforeColumnWidthChange(this, Col, canChange);
    return canChange;
}

int TCustomKivGrid::MoveColIndex(int X, int Col, int Row) const {
    if (Col < 0 || Col >= FCols) return Col;
    const int edge = GetCellRect(Row, Col).Right;
    if (!nearBorder(X, edge)) return Col;
    if (X > edge) {
        // The border belongs to the last collapsed column lying on it.
        int result = Col;
        for (int j = Col + 1; j < FCols; ++j) {
            if (!collapsedCol(j)) return result;
            result = j;
        }
        return Col;
    }
    if (GetColumns(Col)->GetWidth() == 0) {
        for (int j = Col - 1; j >= 0; --j) {
            const TKivColumn* column = GetColumns(j);
            if (column->GetVisible() && column->GetWidth() > 0) return j;
        }
    }
    return Col;
}

// ---- Rows ----

bool TCustomKivGrid::ToMoveRow(const TPoint& P, int& Row) {
    Row = -1;
    if (FRows == 0 || FCols == 0) return false;
    int xo = 0, yo = 0;
    resizeOrigins(xo, yo);
    const bool band = FGridType != gtInvoice && FTitleWidth > 0;
    const int zoneCol = band ? 0 : FResizeRowOnCol;
    TRect zone = Rect(GetColsW(zoneCol - 1) + FLeftMargin + xo, FTopMargin + yo,
                      GetColsW(GetNextVisibleCol(zoneCol)) + FLeftMargin + xo, GetClientHeight());
    if (band) {
        zone.Left = 0;
        zone.Right = FTitleWidth;
    }
    if (!zone.Contains(P)) return false;

    const int lastFrozen = CheckFixRowCount() ? std::min(FFixRowCount, FRows) - 1 : -1;
    bool general = false;
    int edge = 0;
    auto test = [&](int r) {
        general = r != lastFrozen && r != FRows - 1;
        edge = general ? GetCellRect(r + 1, 0).Top : GetCellRect(r, 0).Bottom;
        return nearBorder(P.Y, edge);
    };
    int r = -1;
    if (lastFrozen >= 0) {
        const int high = std::min(GetLastNoHeightRow(FFixBottomRow), FRows - 1);
        for (int i = high; i >= FFixTopRow && r < 0; --i)
            if (test(i)) r = i;
    }
    if (r < 0) {
        const int high = std::min(FBottomRow + 1, FRows - 1);
        const int low = std::max(0, FTopRow - 1);
        for (int i = high; i >= low && r < 0; --i)
            if (test(i)) r = i;
    }
    if (r < 0) return false;

    auto visible = [this](int i) { return FRowInfos[static_cast<std::size_t>(i)].Visible; };
    if (!visible(r) && !(FOptions.Contains(kgoHiddenSizing) && CanShowHidden())) {
        const int prior = GetPriorVisibleRow(r);
        if (prior == r || !visible(prior)) return false;
        r = prior;
    }
    if (general && FRowInfos[static_cast<std::size_t>(r)].Height == 0 && P.Y <= edge && r > 0)
        r = GetPriorVisibleRow(r - 1);
    Row = MoveRowIndex(P.Y, r, zoneCol);

    bool canChange = true;
    if (OnBeforeRowHeightChange) OnBeforeRowHeightChange(this, Row, canChange);
    return canChange;
}

int TCustomKivGrid::MoveRowIndex(int Y, int Row, int Col) const {
    if (Row < 0 || Row >= FRows) return Row;
    const int edge = GetCellRect(Row, Col).Bottom;
    if (!nearBorder(Y, edge)) return Row;
    if (Y > edge) {
        int result = Row;
        for (int j = Row + 1; j < FRows; ++j) {
            if (!collapsedRow(j)) return result;
            result = j;
        }
        return Row;
    }
    if (FRowInfos[static_cast<std::size_t>(Row)].Height == 0) {
        for (int j = Row - 1; j >= 0; --j) {
            const TRowInfo& row = FRowInfos[static_cast<std::size_t>(j)];
            if (row.Visible && row.Height > 0) return j;
        }
    }
    return Row;
}

// ---- Block moves ----

void TCustomKivGrid::GetToNewCol(int From, int Count, int To, int& Index) const {
    if (To > From) {
        // The block moves right so that its last column lands on To.
        if (Index >= From && Index < From + Count)
            Index = To - Count + 1 + (Index - From);
        else if (Index >= From + Count && Index <= To)
            Index -= Count;
    } else {
        // The block moves left so that its first column lands on To.
        if (Index >= From && Index < From + Count)
            Index = To + (Index - From);
        else if (Index >= To && Index < From)
            Index += Count;
    }
}

void TCustomKivGrid::GetToNewRow(int From, int Count, int To, int& Index) const {
    GetToNewCol(From, Count, To, Index);
}

void TCustomKivGrid::SetResizeColOnRow(int Value) { FResizeColOnRow = Value; }
void TCustomKivGrid::SetResizeRowOnCol(int Value) { FResizeRowOnCol = Value; }

}  // namespace kiv
