// TCustomKivGrid: sizes, margins and units.  Every position on the sheet comes
// from two running sums in screen pixels: the bottom edge of each row (kept in
// the row records) and the right edge of each column (kept in FColRights).
// Pixel sizes are the truth; sizes in millimetres or inches are derived from
// them, and a hidden row or column keeps its pixel size so that showing it
// again, or switching units while it is hidden, gives back exactly that size.
//
//   ---- Running edges ----      GetColsW, GetRowsH, CalTotalWH, totals
//   ---- Sizes ----              pixel and unit sizes of rows and columns
//   ---- Default sizes ----
//   ---- Visibility ----         showing and hiding, walkers over hidden runs
//   ---- Focusable cells ----
//   ---- Margins and spaces ----
//   ---- Size tips ----
//   ---- Automatic heights ----  measuring a cell's text on a scratch canvas
//   ---- Repaint strips and scroll steps ----
#include <algorithm>
#include <cmath>

#include "grid/CellTextLayout.h"
#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Text.h"
#include "platform/windows/Messages.h"

namespace kiv {

namespace {

// A row that takes no room on screen: hidden, filtered or collapsed.
bool rowHasNoHeight(const TRowInfo& Row) { return !Row.Visible || Row.Height == 0; }

// A null column pointer counts as a column without width, so the walkers below step over gaps in
// the column list just as they step over hidden or zero-width columns.
bool columnHasNoWidth(const TKivColumn* Column) {
    return !Column || !Column->GetVisible() || Column->GetWidth() == 0;
}

// Raises a flag for a scope.
class FlagScope {
public:
    // Sets the flag on construction, and the destructor sets it to false rather than to its
    // earlier value. If the same flag is nested, it drops at the end of the inner scope. Copying
    // is deleted so that no second object can clear the flag.
    explicit FlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~FlagScope() { FFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& FFlag;
};

// Bounding box of a Width x Height text block turned by Angle degrees: each
// corner vector rounded to whole pixels (halves to even), then the extent
// over the origin and the three corners.
void rotatedExtent(int& Width, int& Height, int Angle) {
    // A zero width leaves both sizes as they are. The atan below divides by Width.
    if (Width == 0) return;
    constexpr long double pi = 3.141592653589793238462643383279502884L;
    const auto rad = [](long double Degrees) { return Degrees * pi / 180.0L; };
    const auto near = [](long double V) { return static_cast<int>(std::nearbyint(static_cast<double>(V))); };
    const long double a = Angle;
    // The height side of the block as a vector. At Angle 0, cos(270°) and sin(270°) give (0,
    // -Height), so the text block stands above the origin in screen coordinates.
    const int hx = near(std::cos(rad(a + 270)) * Height), hy = near(std::sin(rad(a + 270)) * Height);
    const long double length =
        std::sqrt(static_cast<long double>(Height) * Height + static_cast<long double>(Width) * Width);
    // The diagonal from the origin to the far corner, turned by Angle. Traced example with Width
    // 40, Height 10, Angle 90: hx,hy = (10, 0), dx,dy = (10, 40) and bx,by = (0, 40). The extent
    // then becomes width 10 and height 40, so the two sides swap.
    const long double direction = std::atan(-static_cast<long double>(Height) / Width) * 180.0L / pi + a;
    const int dx = near(std::cos(rad(direction)) * length), dy = near(std::sin(rad(direction)) * length);
    const int bx = near(std::cos(rad(a)) * Width), by = near(std::sin(rad(a)) * Width);
    // The extent spans the four corner points, with the origin included so that negative corner
    // coordinates still widen the box. At Angle 0 with 40x10 the points are (0,0), (0,-10),
    // (40,-10) and (40,0), which give back 40 by 10.
    Width = std::max({0, hx, dx, bx}) - std::min({0, hx, dx, bx});
    Height = std::max({0, hy, dy, by}) - std::min({0, hy, dy, by});
}

}  // namespace

// Exposes the rounding helper on the grid, so that other code measures rotated text exactly as
// GetRowAutoHeight does.
void TCustomKivGrid::rotatedTextExtent(int& Width, int& Height, int Angle) {
    rotatedExtent(Width, Height, Angle);
}

// ---- Running edges ----

const std::vector<int>& TCustomKivGrid::colRights() const {
    // The cache is rebuilt only when its length differs from FCols. A table of the right length is
    // returned as it stands, and CalTotalWH is the code that writes fresh values into it.
    if (FColRights.size() != static_cast<std::size_t>(std::max(FCols, 0))) {
        FColRights.assign(static_cast<std::size_t>(std::max(FCols, 0)), 0);
        int right = 0;
        for (int i = 0; i < FCols; ++i) {
            // A missing column adds nothing, so its right edge repeats the one before it. Example:
            // widths 64, none, 30 give edges 64, 64, 94.
            if (const TKivColumn* column = GetColumns(i)) right += column->GetWidth();
            FColRights[static_cast<std::size_t>(i)] = right;
        }
    }
    // The reference points into the mutable cache, so a later rebuild or CalTotalWH call changes
    // what the caller sees through it.
    return FColRights;
}

// Gives the right edge of Col measured from the left of column 0, with margins excluded. Col -1
// gives 0, which is why callers pass Col - 1 to get a left edge.
int TCustomKivGrid::GetColsW(int Col) const {
    if (Col < 0 || Col >= FCols) return 0;
    return colRights()[static_cast<std::size_t>(Col)];
}

// Gives the bottom edge of Row from the row records' running sum. Anything outside both FRows and
// the record count gives 0, so Row -1 is the top of the sheet.
int TCustomKivGrid::GetRowsH(int Row) const {
    if (Row < 0 || Row >= FRows || Row >= static_cast<int>(FRowInfos.size())) return 0;
    return FRowInfos[static_cast<std::size_t>(Row)].Bottom;
}

// Mode 0 updates both sums, 1 only rows and 2 only columns. Entries before From are kept and seed
// the running sum. Example: heights 20, 30, 25 with From 1 start from GetRowsH(0) = 20 and write
// 50 and 75.
void TCustomKivGrid::CalTotalWH(int Mode, int From) {
    From = std::max(From, 0);
    if ((Mode == 0 || Mode == 1) && !FRowInfos.empty()) {
        int bottom = From > 0 ? GetRowsH(From - 1) : 0;
        // The row loop runs to the end of FRowInfos, not to FRows, so every stored record gets a
        // bottom.
        for (std::size_t i = static_cast<std::size_t>(From); i < FRowInfos.size(); ++i)
            FRowInfos[i].Bottom = bottom += FRowInfos[i].Height;
    }
    if (Mode == 0 || Mode == 2) {
        const std::size_t count = static_cast<std::size_t>(std::max(FCols, 0));
        // A table of the wrong length is stale throughout: rebuild it whole.
        if (FColRights.size() != count) {
            FColRights.assign(count, 0);
            // The restart is needed because the seed FColRights[From - 1] would otherwise be read
            // from the freshly zeroed table.
            From = 0;
        }
        int right = From > 0 ? FColRights[static_cast<std::size_t>(From - 1)] : 0;
        for (int i = From; i < FCols; ++i) {
            if (TKivColumn* column = GetColumns(i)) {
                // Each column's stored index is brought back in step with its position while the
                // sums are walked.
                column->SetColIndex(i);
                right += column->GetWidth();
            }
            FColRights[static_cast<std::size_t>(i)] = right;
        }
    }
}

int TCustomKivGrid::GetGridWidth() const {
    // The whole sheet's width: the last right edge plus both margins and the shadow. With no
    // columns, GetColsW(-1) contributes 0.
    return GetColsW(FCols - 1) + FLeftMargin + FRightMargin + ShadowWidth();
}

int TCustomKivGrid::GetGridHeight() const {
    return GetRowsH(FRows - 1) + FTopMargin + FBottomMargin + ShadowWidth();
}

int TCustomKivGrid::GetInnerPrintWidth() const {
    // Any zoom other than 100 reads the last entry of the zoomed table, and an empty table gives
    // 0.
    if (FZoom == 100) return GetInnerWidth();
    return FZoomCols.empty() ? 0 : FZoomCols.back().Bottom;
}

int TCustomKivGrid::GetInnerPrintHeight() const {
    if (FZoom == 100) return GetInnerHeight();
    return FZoomRows.empty() ? 0 : FZoomRows.back().Bottom;
}

void TCustomKivGrid::SetWidthHeight() {
    FTotalWidth = GetGridWidth();
    FTotalHeight = GetGridHeight();
    // FSizingLayout stays raised only while UpdateScrollRange runs. The scope's destructor lowers
    // it before the method returns.
    FlagScope sizing(FSizingLayout);
    UpdateScrollRange();
}

// ---- Sizes ----

int TCustomKivGrid::GetColWidth(int Col) const {
    const TKivColumn* column = Col >= 0 && Col < FCols ? GetColumns(Col) : nullptr;
    if (!column) return 0;
    // A hidden column reports its saved width, the size it will get back when it is shown again.
    // GetPhyColWidth does the same for unit widths.
    return column->GetVisible() ? column->GetWidth() : column->GetSavedWidth();
}

int TCustomKivGrid::GetRowHeight(int Row) const {
    if (Row < 0 || Row >= FRows) return 0;
    const TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    // A hidden row reports SavedHeight rather than its zero Height.
    return row.Visible ? row.Height : row.SavedHeight;
}

double TCustomKivGrid::GetPhyColWidth(int Col) const {
    const TKivColumn* column = Col >= 0 && Col < FCols ? GetColumns(Col) : nullptr;
    if (!column) return 0;
    return column->GetVisible() ? column->GetPhyWidth() : column->GetSavedPhyWidth();
}

double TCustomKivGrid::GetPhyRowHeight(int Row) const {
    if (Row < 0 || Row >= FRows) return 0;
    const TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    return row.Visible ? row.UnitHeight : row.SavedUnitHeight;
}

void TCustomKivGrid::SetColWidth(int Col, int Width) {
    // Out-of-range columns are ignored, and the width change is left entirely to the column
    // object.
    if (TKivColumn* column = Col >= 0 && Col < FCols ? GetColumns(Col) : nullptr) column->SetWidth(Width);
}

void TCustomKivGrid::SetPhyColWidth(int Col, double Value) {
    if (TKivColumn* column = Col >= 0 && Col < FCols ? GetColumns(Col) : nullptr) column->SetPhyWidth(Value);
}

void TCustomKivGrid::SetRowHeight(int Row, int Height) {
    // Nothing happens until the window handle exists, and this early return also skips the unit
    // height.
    if (!HandleAllocated() || Row < 0 || Row >= FRows) return;
    TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    // The unit height is derived from the pixels, and a negative height stores 0.0 units.
    // InternalSetRowHeight then clamps the pixel height to 0 as well.
    row.UnitHeight = row.SavedUnitHeight = Height >= 0 ? unitY(Height) : 0.0;
    InternalSetRowHeight(Row, Height);
}

void TCustomKivGrid::SetPhyRowHeight(int Row, double Value) {
    if (!HandleAllocated() || Row < 0 || Row >= FRows) return;
    TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    // The unit value is stored as given, and the pixel height is rounded from it. In the pixel
    // unit, 20.5 becomes 20 and 21.5 becomes 22 under halves-to-even.
    row.UnitHeight = row.SavedUnitHeight = Value < 0 ? 0.0 : Value;
    int pixels;
    switch (FUnitType) {
        case utMillimeter:
            pixels = YmmToPixel(row.UnitHeight);
            break;
        case utInch:
            pixels = YInchToPixel(row.UnitHeight);
            break;
        default:
            pixels = static_cast<int>(std::nearbyint(row.UnitHeight));  // halves to even
            break;
    }
    InternalSetRowHeight(Row, pixels);
}

void TCustomKivGrid::InternalSetRowHeight(int Row, int Height) {
    if (!HandleAllocated() || Row < 0 || Row >= FRows) return;
    TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    // Whether the row had no height is recorded before the change. The check at the end compares
    // it with the new state to tell whether dependent formulas need recomputing.
    const bool wasZero = row.Height == 0;
    RestoreFocus();
    // A positive height makes a hidden row visible. Zero or a negative value leaves Visible
    // untouched and gives the row height 0.
    if (Height > 0) row.Visible = true;
    // Height and SavedHeight are set together, so hiding and showing the row later brings back
    // exactly this height.
    row.Height = row.SavedHeight = std::max(Height, 0);
    // Inside a batch or an auto-height pass only the dirty flag is set. The sums, scroll range,
    // repaint, formula refresh and event are all skipped.
    if (FAutoHeightRunning || FUpdateCount > 0) {
        // The batch (or the auto-height pass) recomputes the sums once at its end.
        FRowHeightsDirty = true;
        return;
    }
    // The bottoms are recomputed only from this row down. Rows above it keep their edges.
    CalTotalWH(1, Row);
    FTotalHeight = GetGridHeight();
    {
        FlagScope sizing(FSizingLayout);
        UpdateScrollRange();
    }
    CalViewRegion();
    if (GetShowPagesLine()) GetPages();
    if (IsGridVisible()) {
        UpdateTitlePanelSize();
        // The repaint strip runs from the top of the first row whose merged areas reach Row down
        // to the client's bottom, because everything below moves. Rows above the strip stay put.
        const TRect strip{0, GetMinRowsH(Row) + FTopMargin + FOriginY, GetClientWidth(), GetClientHeight()};
        UpdatePanelRect(1, strip);
        // Redrawing is switched back on before the strip is invalidated.
        Perform(WM_SETREDRAW, 1, 0);
        InvalidateRect(strip, false);
    }
    UpdateControlPos();
    // Formulas on this row are refreshed only when the row crosses between zero and non-zero
    // height. ClearRecalcNames runs before and after that pass.
    if (wasZero != (row.Height == 0)) {
        ClearRecalcNames();
        for (int c = 0; c < FCols; ++c) UpdateFormulaFromCell(Row, c);
        ClearRecalcNames();
    }
    // The event is not raised while FChangeGuard is set.
    if (OnRowHeightChanged && !FChangeGuard) OnRowHeightChanged(this, Row);
}

// ---- Default sizes ----

void TCustomKivGrid::SetDefaultColWidth(int Value) {
    // Values below 1, and a value equal to the current default, change nothing.
    if (Value < 1 || Value == FDefaultColWidth) return;
    const int old = FDefaultColWidth;
    const double unitWidth = unitX(Value);
    BeginUpdate();
    for (int i = 0; i < FCols; ++i) {
        TKivColumn* column = GetColumns(i);
        if (!column) continue;
        // Only columns still at the old default follow the new one. Example: when the default goes
        // from 64 to 80, a column of 64 becomes 80 and a column of 100 stays.
        if (column->GetWidth() == old) {
            column->StoreWidth(Value);
            // The saved width and unit widths move with the width, so hiding and showing the
            // column later gives the new default back.
            column->SetSavedWidth(Value);
            column->StorePhyWidth(unitWidth);
            column->SetSavedPhyWidth(unitWidth);
        } else if (columnHasNoWidth(column) && column->GetSavedWidth() == old) {
            // A hidden column that was given its own width keeps it.
            column->SetSavedWidth(Value);
            column->SetSavedPhyWidth(unitWidth);
        }
    }
    // The right edges are recomputed from column 0. FDefaultColWidth is assigned only after
    // EndUpdate, so code running inside EndUpdate still reads the old default.
    CalTotalWH(2, 0);
    CalWidth(0);
    EndUpdate();
    FDefaultColWidth = Value;
}

void TCustomKivGrid::SetDefaultRowHeight(int Value) {
    if (Value < 1 || Value == FDefaultRowHeight) return;
    const int old = FDefaultRowHeight;
    const double unitHeight = unitY(Value);
    bool changed = false;
    BeginUpdate();
    for (std::size_t index = 0; index < FRowInfos.size(); ++index) {
        // While a grid stream loads, only rows it stored no record of follow.
        if (FLoadRowMarks && (index >= FLoadRowMarks->size() || (*FLoadRowMarks)[index] != 0)) continue;
        TRowInfo& row = FRowInfos[index];
        if (row.Height == old) {
            row.Height = row.SavedHeight = Value;
            row.UnitHeight = row.SavedUnitHeight = unitHeight;
            changed = true;
        } else if (rowHasNoHeight(row) && row.SavedHeight == old) {
            // A hidden row that was given its own height keeps it.
            row.SavedHeight = Value;
            row.SavedUnitHeight = unitHeight;
            changed = true;
        }
    }
    // The sums are recomputed only when at least one row took the new default.
    if (changed) {
        CalTotalWH(1, 0);
        CalHeight(0);
    }
    EndUpdate();
    FDefaultRowHeight = Value;
}

// ---- Visibility ----

bool TCustomKivGrid::GetColVisible(int Col) const {
    const TKivColumn* column = Col >= 0 && Col < FCols ? GetColumns(Col) : nullptr;
    // Out-of-range indexes, and indexes with no column object, report visible.
    return column ? column->GetVisible() : true;
}

bool TCustomKivGrid::GetRowVisible(int Row) const {
    // An out-of-range row reports visible.
    if (Row < 0 || Row >= FRows) return true;
    return FRowInfos[static_cast<std::size_t>(Row)].Visible;
}

void TCustomKivGrid::SetColVisible(int Col, bool Value) {
    if (TKivColumn* column = Col >= 0 && Col < FCols ? GetColumns(Col) : nullptr) column->SetVisible(Value);
}

void TCustomKivGrid::SetRowVisible(int Row, bool Value) {
    if (Row < 0 || Row >= FRows) return;
    TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    // Setting the state a row already has does nothing and raises no event.
    if (row.Visible == Value) return;
    const bool wasZero = row.Height == 0;
    // Any open editor is closed before the row changes.
    if (FEditorMode) HideEditor();
    row.Visible = Value;
    if (Value) {
        // Back to the saved pixel height in every unit; converting the saved
        // unit height back would drift (vertical millimetres are whole).  Only
        // a row that carries no saved pixel height (hidden in a physical unit
        // by an older stream) is sized from its unit height.
        if (row.SavedHeight == 0 && row.SavedUnitHeight > 0) {
            // Only millimetres and inches are converted here. In the pixel unit a row with no
            // saved pixel height is shown with height 0.
            if (FUnitType == utMillimeter)
                row.SavedHeight = YmmToPixel(row.SavedUnitHeight);
            else if (FUnitType == utInch)
                row.SavedHeight = YInchToPixel(row.SavedUnitHeight);
        }
        row.Height = row.SavedHeight;
        row.UnitHeight = row.SavedUnitHeight;
    } else {
        // Hiding zeros Height and UnitHeight but keeps both saved values for the next show.
        row.Height = 0;
        row.UnitHeight = 0;
    }
    CalTotalWH(1, Row);
    CalHeight(Row);
    if (wasZero != (row.Height == 0)) {
        ClearRecalcNames();
        for (int c = 0; c < FCols; ++c) UpdateFormulaFromCell(Row, c);
        ClearRecalcNames();
    }
    if (OnRowVisibleChanged && !FChangeGuard) OnRowVisibleChanged(this, Row);
}

// Returns the first column at or after Col that has a width. When none is found, Col itself comes
// back unchanged rather than -1; with columns 3 and 4 of 5 hidden, GetNextVisibleCol(3) gives 3.
int TCustomKivGrid::GetNextVisibleCol(int Col) const {
    for (int c = std::max(Col, 0); c < FCols; ++c)
        if (!columnHasNoWidth(GetColumns(c))) return c;
    return Col;
}

// Works like GetNextVisibleCol: Row itself comes back when no row at or after it has a height.
int TCustomKivGrid::GetNextVisibleRow(int Row) const {
    for (int r = std::max(Row, 0); r < FRows; ++r)
        if (!rowHasNoHeight(FRowInfos[static_cast<std::size_t>(r)])) return r;
    return Row;
}

// Walks back over the run of rows without height that ends just before Row and returns the run's
// first index. With rows 2 and 3 hidden, Row 4 gives 2. Row may equal FRows, which checks the last
// row.
int TCustomKivGrid::GetFirstNoHeightRow(int Row) const {
    if (Row > FRows) return Row;
    int r = Row;
    while (r > 0 && rowHasNoHeight(FRowInfos[static_cast<std::size_t>(r - 1)])) --r;
    return r;
}

// The column counterpart of GetFirstNoHeightRow.
int TCustomKivGrid::GetFirstNoWidthCol(int Col) const {
    if (Col > FCols) return Col;
    int c = Col;
    while (c > 0 && columnHasNoWidth(GetColumns(c - 1))) --c;
    return c;
}

// Walks forward over the run of rows without height that starts just after Row. With rows 5 and 6
// hidden, Row 4 gives 6. Row -1 is allowed and starts the check at row 0.
int TCustomKivGrid::GetLastNoHeightRow(int Row) const {
    if (Row < -1) return Row;
    int r = Row;
    while (r + 1 < FRows && rowHasNoHeight(FRowInfos[static_cast<std::size_t>(r + 1)])) ++r;
    return r;
}

int TCustomKivGrid::GetLastNoWidthCol(int Col) const {
    if (Col < -1) return Col;
    int c = Col;
    while (c + 1 < FCols && columnHasNoWidth(GetColumns(c + 1))) ++c;
    return c;
}

// ---- Focusable cells ----

bool TCustomKivGrid::CellCanSetFocus(int Index, bool AskEvent) {
    // Index is row * FCols + col. With FCols 10, index 23 means row 2, column 3.
    if (FCols <= 0 || Index < 0 || Index >= FRows * FCols) return false;
    const int row = Index / FCols, col = Index % FCols;
    const TRect r = cellObjectRect(row, col);
    // The cell must be wider and taller than one pixel. The event is asked only when this size
    // test passes, and it can refuse the focus by clearing result.
    bool result = r.Width() > 1 && r.Height() > 1;
    if (result && AskEvent && OnBeforeEnterCell) OnBeforeEnterCell(this, row, col, result);
    return result;
}

void TCustomKivGrid::GetNearSelectCell(bool UpdateIndex) {
    if (FRealRow < 0 || FRealRow >= FRows || FRealCol < 0 || FRealCol >= FCols) return;
    const TRect focus = GetCellRect(FRealRow, FRealCol);
    // A focus cell that already has size is left where it is.
    if (focus.Width() != 0 && focus.Height() != 0) return;
    // The focus sits in a row or column without size: move it to the next
    // one that has a size, when the cell there may take the focus.
    int row = FRealRow, col = FRealCol;
    if (focus.Height() == 0) {
        // The search looks only at Height, not at Visible, and stays on the current row if no
        // later row has height. The column search below does the same with widths.
        for (int r = FRealRow + 1; r < FRows; ++r)
            if (FRowInfos[static_cast<std::size_t>(r)].Height > 0) {
                row = r;
                break;
            }
    }
    if (focus.Width() == 0) {
        for (int c = FRealCol + 1; c < FCols; ++c)
            if (const TKivColumn* column = GetColumns(c); column && column->GetWidth() > 0) {
                col = c;
                break;
            }
    }
    // When the cell reached is covered by a merge and not drawn itself, the focus moves to the
    // merge's master cell.
    if (const TCellInfo* cell = PeekCell(row, col);
        cell && !cell->GetNeedDraw() && cell->GetMergeRow() >= 0) {
        row = cell->GetMergeRow();
        col = cell->GetMergeCol();
    }
    // The focus moves only if the target differs and accepts the focus. Otherwise it stays on the
    // cell without size.
    if ((row != FRealRow || col != FRealCol) && CellCanSetFocus(row * FCols + col, true)) {
        FRealRow = row;
        FRealCol = col;
    }
    // FFocusIndex is rewritten whenever asked, even if the focus did not move.
    if (UpdateIndex) FFocusIndex = FRealRow * FCols + FRealCol;
}

// ---- Margins and spaces ----

void TCustomKivGrid::setMargin(int& Pixels, int Value, bool Panels) {
    // Margins are ignored for gtExcel and gtGrid. Panels is true for the left and top margins,
    // which also resize the title panels.
    if (Value < 0 || Value == Pixels || FGridType == gtExcel || FGridType == gtGrid) return;
    Pixels = Value;
    SetWidthHeight();
    if (Panels) UpdateTitlePanelSize();
    CalViewRegion();
    Invalidate();
    UpdateControlPos();
}

void TCustomKivGrid::InternalSetLeftMargin(int Value) { setMargin(FLeftMargin, Value, true); }
void TCustomKivGrid::InternalSetTopMargin(int Value) { setMargin(FTopMargin, Value, true); }
void TCustomKivGrid::InternalSetRightMargin(int Value) { setMargin(FRightMargin, Value, false); }
void TCustomKivGrid::InternalSetBottomMargin(int Value) { setMargin(FBottomMargin, Value, false); }

void TCustomKivGrid::SetLeftMargin(int Value) {
    // The public pixel setters act only for gtInvoice. They store the unit value before the pixel
    // margin is applied.
    if (Value < 0 || Value == FLeftMargin || FGridType != gtInvoice) return;
    FPhyLeftMargin = unitX(Value);
    InternalSetLeftMargin(Value);
}

void TCustomKivGrid::SetTopMargin(int Value) {
    if (Value < 0 || Value == FTopMargin || FGridType != gtInvoice) return;
    FPhyTopMargin = unitY(Value);
    InternalSetTopMargin(Value);
}

void TCustomKivGrid::SetRightMargin(int Value) {
    if (Value < 0 || Value == FRightMargin || FGridType != gtInvoice) return;
    FPhyRightMargin = unitX(Value);
    InternalSetRightMargin(Value);
}

void TCustomKivGrid::SetBottomMargin(int Value) {
    if (Value < 0 || Value == FBottomMargin || FGridType != gtInvoice) return;
    FPhyBottomMargin = unitY(Value);
    InternalSetBottomMargin(Value);
}

void TCustomKivGrid::setPhyMargin(double& Unit, double Value, bool Horizontal,
                                  void (TCustomKivGrid::*Setter)(int)) {
    // There is no equality check here, so the unit value is always stored. If it rounds to the
    // current pixel margin, setMargin returns early and only the unit field changes.
    if (Value < 0 || FGridType != gtInvoice) return;
    Unit = Value;
    int pixels;
    switch (FUnitType) {
        case utMillimeter:
            pixels = Horizontal ? XmmToPixel(Value) : YmmToPixel(Value);
            break;
        case utInch:
            pixels = Horizontal ? XInchToPixel(Value) : YInchToPixel(Value);
            break;
        default:
            pixels = static_cast<int>(std::nearbyint(Value));
            break;
    }
    (this->*Setter)(pixels);
}

void TCustomKivGrid::SetPhyLeftMargin(double Value) {
    setPhyMargin(FPhyLeftMargin, Value, true, &TCustomKivGrid::InternalSetLeftMargin);
}

void TCustomKivGrid::SetPhyTopMargin(double Value) {
    setPhyMargin(FPhyTopMargin, Value, false, &TCustomKivGrid::InternalSetTopMargin);
}

void TCustomKivGrid::SetPhyRightMargin(double Value) {
    setPhyMargin(FPhyRightMargin, Value, true, &TCustomKivGrid::InternalSetRightMargin);
}

void TCustomKivGrid::SetPhyBottomMargin(double Value) {
    setPhyMargin(FPhyBottomMargin, Value, false, &TCustomKivGrid::InternalSetBottomMargin);
}

// The spaces of spreadsheet and plain grids follow their title bands
// (SetGridType, ChangeTitleWH); only an invoice's desk is set here.
void TCustomKivGrid::SetLeftSpace(int Value) {
    if (Value < 0 || Value == FLeftSpace || FGridType == gtExcel || FGridType == gtGrid) return;
    // The origin follows the space. SetPosition is given 0 horizontally and the top space's offset
    // from the origin vertically.
    FLeftSpace = Value;
    FOriginX = Value;
    SetPosition(0, FTopSpace - FOriginY);
    SetWidthHeight();
    CalViewRegion();
    UpdateTitlePanelSize();
    Invalidate();
    UpdateControlPos();
}

void TCustomKivGrid::SetTopSpace(int Value) {
    if (Value < 0 || Value == FTopSpace || FGridType == gtExcel || FGridType == gtGrid) return;
    // The vertical counterpart of SetLeftSpace: the origin's Y follows, and SetPosition is given 0
    // vertically.
    FTopSpace = Value;
    FOriginY = Value;
    SetPosition(FLeftSpace - FOriginX, 0);
    SetWidthHeight();
    CalViewRegion();
    UpdateTitlePanelSize();
    Invalidate();
    UpdateControlPos();
}

void TCustomKivGrid::SetRightSpace(int Value) {
    // The right and bottom spaces move no origin; they only change the totals and the view region.
    if (Value < 0 || Value == FRightSpace || FGridType == gtExcel || FGridType == gtGrid) return;
    FRightSpace = Value;
    SetWidthHeight();
    CalViewRegion();
    Invalidate();
    UpdateControlPos();
}

void TCustomKivGrid::SetBottomSpace(int Value) {
    if (Value < 0 || Value == FBottomSpace || FGridType == gtExcel || FGridType == gtGrid) return;
    FBottomSpace = Value;
    SetWidthHeight();
    CalViewRegion();
    Invalidate();
    UpdateControlPos();
}

// ---- Size tips ----

namespace {

// Both tips convert with the horizontal conversions.
WideString sizeTip(const TCustomKivGrid& Grid, int Label, int Pixels) {
    const WideString label = LoadResString(Label);
    const WideString pixel = LoadResString(SPixelLabel);
    // In the millimetre and inch units the tip shows the size with two decimals followed by the
    // pixel count. Other units show only pixels.
    switch (Grid.GetUnitType()) {
        case utMillimeter:
            return Format(u"%s%.2f %s (%d %s)", {label, static_cast<Extended>(Grid.PixelToXmm(Pixels)),
                                                 LoadResString(SMillimeterLabel), Pixels, pixel});
        case utInch:
            return Format(u"%s%.2f %s (%d %s)", {label, static_cast<Extended>(Grid.PixelToXInch(Pixels)),
                                                 LoadResString(SInchLabel), Pixels, pixel});
        default:
            return Format(u"%s%d %s", {label, Pixels, pixel});
    }
}

}  // namespace

WideString TCustomKivGrid::WidthInfo(int Pixels) const { return sizeTip(*this, SWidthLabel, Pixels); }
WideString TCustomKivGrid::HeightInfo(int Pixels) const { return sizeTip(*this, SHeightLabel, Pixels); }

bool TCustomKivGrid::IsFormulaText(std::u16string_view Text) const { return kiv::IsFormulaText(Text); }

// ---- Automatic heights ----

bool TCustomKivGrid::takesPartInAutoHeight(int Row, int Col) {
    // A cell record decides when present: it must be drawn itself, not covered by a merge, and
    // carry auto height. Without a record, the column's flag decides.
    if (const TCellInfo* cell = PeekCell(Row, Col)) return cell->GetNeedDraw() && cell->GetAutoHeight();
    const TKivColumn* column = GetColumns(Col);
    return column && column->GetAutoHeight();
}

int TCustomKivGrid::GetRowAutoHeight(int Row, int Col, const WideString& Text) {
    const int byDefault = FDefaultRowHeight;
    // Bad indexes give the default height, not 0, so a caller taking the maximum never shrinks a
    // row below the default.
    if (Row < 0 || Row >= FRows || Col < 0 || Col >= FCols) return byDefault;
    TKivColumn* column = GetColumns(Col);
    if (!column) return byDefault;
    TRect rect = cellObjectRect(Row, Col);
    // A cell without size, in a hidden row or column, also gives the default.
    if (rect.Width() == 0 || rect.Height() == 0) return byDefault;
    TCellInfo* cell = PeekCell(Row, Col);

    // Rich text is measured at the cell's width by its own routine and is never reported below the
    // default.
    if ((cell ? cell->GetCellType() : column->GetCellType()) == ctRichEdit)
        return std::max(MeasureRichText(Row, Col, rect.Width()), byDefault);

    // The cell's own attributes, else its column's with the grid's font.
    if (FAutoHeightBitmap->GetWidth() == 0) FAutoHeightBitmap->SetSize(1, 1);
    TCanvas& canvas = *FAutoHeightBitmap->Canvas();
    TFont& font = *canvas.GetFont();
    // The cell's font is used only when the cell holds its own font. Otherwise the grid's font is
    // used, not the column's.
    font.Assign(cell && cell->PeekFont() ? *cell->GetFont() : *GetFont());
    int marginL = cell ? cell->GetTextLMargin() : column->GetTextLMargin();
    int marginT = cell ? cell->GetTextTMargin() : column->GetTextTMargin();
    int marginR = cell ? cell->GetTextRMargin() : column->GetTextRMargin();
    int marginB = cell ? cell->GetTextBMargin() : column->GetTextBMargin();
    TAlignment alignment = cell ? cell->GetAlignment() : column->GetAlignment();
    bool verticalText = cell ? cell->GetVerticalText() : column->GetVerticalText();
    bool shrinkToFit = cell ? cell->GetShrinkToFit() : column->GetShrinkToFit();
    int fontAngle = cell ? cell->GetFontAngle() : column->GetFontAngle();
    int textSpace = cell ? cell->GetVerticalTextSpace() : column->GetVerticalTextSpace();

    if (OnGetCellData) {
        // A measurement may run while a paint is using the first record.
        TCellData& data = *GetCellData(FInPaint ? 1 : 0);
        data.Init();
        OnGetCellData(this, Row, Col, &data);
        using M = TCellDataMember;
        // The font from the event data is applied before the AnyAssigned test, so it affects the
        // measure even when no other member was set.
        data.ApplyFontTo(font);
        if (data.AnyAssigned()) {
            if (data.IsAssigned(M::TextLMargin)) marginL = data.GetTextLMargin();
            if (data.IsAssigned(M::TextTMargin)) marginT = data.GetTextTMargin();
            if (data.IsAssigned(M::TextRMargin)) marginR = data.GetTextRMargin();
            if (data.IsAssigned(M::TextBMargin)) marginB = data.GetTextBMargin();
            if (data.IsAssigned(M::Alignment)) alignment = data.GetAlignment();
            if (data.IsAssigned(M::VerticalText)) verticalText = data.GetVerticalText();
            if (data.IsAssigned(M::ShrinkToFit)) shrinkToFit = data.GetShrinkToFit();
            if (data.IsAssigned(M::FontAngle)) fontAngle = data.GetFontAngle();
            if (data.IsAssigned(M::VerticalTextSpace)) textSpace = data.GetVerticalTextSpace();
        }
    }

    const int marginSum = marginT + marginB;
    int height;
    // Shrink-to-fit text is measured as horizontal text even when it is marked vertical.
    if (!verticalText || shrinkToFit) {
        rect.Left += marginL;
        rect.Right -= marginR;
        // Rotated text is measured as one line and is not wrapped, so the narrowed rect does not
        // affect its height.
        if (fontAngle % 360 != 0) {
            const TSize extent = canvas.TextExtent(Text);
            int w = extent.cx, h = extent.cy;
            rotatedExtent(w, h, fontAngle);
            height = marginSum + h;
        } else {
            // The same measure the wrapped-text painter draws with.
            height = marginSum + WrappedTextHeight(&canvas, Text, rect, alignment);
        }
        // A merge spanning several rows needs only what its first row adds.
        if (cell)
            for (int r = Row + 1; r < Row + cell->GetRows() && r < FRows; ++r) height -= GetRowHeight(r);
        // A negative remainder falls back to the default height. The final max keeps the result at
        // least the default anyway.
        if (height < 0) height = byDefault;
    } else {
        // Vertical text stacks its characters; brackets and colons lie turned.
        static constexpr std::u16string_view turned = u"()[]{}<>:\uFF1A";
        height = marginSum;
        for (const char16_t ch : Text) {
            const WideString one(1, ch);
            if (turned.find(ch) != std::u16string_view::npos)
                height += canvas.TextWidth(one) + textSpace;
            else if (ch == u' ')
                height += textSpace + 1;
            else
                height += canvas.TextHeight(one) + textSpace;
        }
        // The space after the last character is taken off. Three characters 12 high with a space
        // of 2 give 12 * 3 + 2 * 2 = 40, plus the margins.
        height -= textSpace;
    }
    // The result is never below FDefaultRowHeight.
    return std::max(height, byDefault);
}

bool TCustomKivGrid::CalAutoHeight_Row(int Row) {
    if (Row < 0 || Row >= FRows) return false;
    const TRowInfo& row = FRowInfos[static_cast<std::size_t>(Row)];
    // Rows without height (hidden, filtered, collapsed) stay as they are.
    if (rowHasNoHeight(row)) return false;
    int tallest = 0;
    bool any = false;
    for (int c = 0; c < FCols; ++c) {
        if (!takesPartInAutoHeight(Row, c)) continue;
        any = true;
        tallest = std::max(tallest, GetRowAutoHeight(Row, c, CellDisplayText(Row, c)));
    }
    // Returns false when no cell takes part or when the row already has the tallest measured
    // height.
    if (!any || tallest == row.Height) return false;
    SetRowHeight(Row, tallest);
    // Reports true only if the new height took effect. SetRowHeight does nothing before the window
    // handle exists, and then this returns false.
    return FRowInfos[static_cast<std::size_t>(Row)].Height == tallest;
}

void TCustomKivGrid::CalAutoHeight() {
    // Raising FUpdateCount as well makes InternalSetRowHeight only mark rows dirty during the
    // loop. The bottoms and total height are then recomputed once, before EndUpdate.
    BeginUpdate();
    ++FUpdateCount;
    {
        FlagScope running(FAutoHeightRunning);
        for (int r = 0; r < FRows; ++r) CalAutoHeight_Row(r);
    }
    // The count drops before the sums are recomputed, which restores its value from before the
    // call.
    --FUpdateCount;
    CalTotalWH(1, 0);
    FTotalHeight = GetGridHeight();
    EndUpdate();
}

bool TCustomKivGrid::CalAutoHeight_Col(int Col) {
    if (Col < 0 || Col >= FCols) return false;
    bool changed = false;
    // Unlike CalAutoHeight, this calls no BeginUpdate or EndUpdate. Only the counter and flag
    // defer the per-row work, and it refreshes FTotalHeight but not the scroll range.
    ++FUpdateCount;
    {
        FlagScope running(FAutoHeightRunning);
        for (int r = 0; r < FRows; ++r) {
            if (!takesPartInAutoHeight(r, Col)) continue;
            // The row is fitted to all its measured cells, so that a column
            // losing its width does not cut the text of the others.
            changed = CalAutoHeight_Row(r) || changed;
        }
    }
    --FUpdateCount;
    CalTotalWH(1, 0);
    FTotalHeight = GetGridHeight();
    return changed;
}

// Returns the column of the tallest measured cell in Row, or -1 when none qualifies. Ties keep the
// leftmost column.
int TCustomKivGrid::GetMaxRowAutoHeightIndex(int Row) {
    if (Row < 0 || Row >= FRows) return -1;
    int best = -1, tallest = 0;
    for (int c = 0; c < FCols; ++c) {
        TCellInfo* cell = PeekCell(Row, c);
        if (cell) {
            if (!cell->GetNeedDraw()) continue;
            cell->CheckNil();
        } else {
            const TKivColumn* column = GetColumns(c);
            // Without a record, a column must carry auto height. A drawn cell record counts here
            // even without its own auto-height flag, unlike takesPartInAutoHeight.
            if (!column || !column->GetAutoHeight()) continue;
        }
        const int h = GetRowAutoHeight(Row, c, CellDisplayText(Row, c));
        if (best < 0 || h > tallest) {
            best = c;
            tallest = h;
        }
    }
    return best;
}

// ---- Repaint strips and scroll steps ----

// The merged areas are looked for on the rows (columns) on screen, frozen
// bands included: a strip from there covers every area painted anew.
int TCustomKivGrid::firstColReaching(int Col) const {
    // For each row in the frozen band and the visible range, coverOf gives the master of any merge
    // covering that cell. The leftmost master column found is kept.
    int leftmost = Col;
    const auto pull = [&](int First, int Last) {
        for (int r = std::max(First, 0); r <= Last && r < FRows; ++r)
            if (int masterRow{}, masterCol{}; coverOf(r, Col, masterRow, masterCol))
                leftmost = std::min(leftmost, masterCol);
    };
    pull(FFixTopRow, FFixBottomRow);
    pull(FTopRow, FBottomRow);
    return leftmost;
}

int TCustomKivGrid::firstRowReaching(int Row) const {
    // The row counterpart: the topmost master row among merges crossing Row in the frozen and
    // visible columns.
    int topmost = Row;
    const auto pull = [&](int First, int Last) {
        for (int c = std::max(First, 0); c <= Last && c < FCols; ++c)
            if (int masterRow{}, masterCol{}; coverOf(Row, c, masterRow, masterCol))
                topmost = std::min(topmost, masterRow);
    };
    pull(FFixLeftCol, FFixRightCol);
    pull(FLeftCol, FRightCol);
    return topmost;
}

// Gives the left edge of the first column whose merged areas reach Col. Example: a merge starting
// at column 2 and covering column 4 gives GetColsW(1).
int TCustomKivGrid::GetMinColsW(int Col) const { return GetColsW(firstColReaching(Col) - 1); }

int TCustomKivGrid::GetMinRowsH(int Row) const { return GetRowsH(firstRowReaching(Row) - 1); }

int TCustomKivGrid::frozenEdge(bool Horizontal) const {
    // An invoice has no frozen band or title, so its edge is 0.
    if (FGridType == gtInvoice) return 0;
    return Horizontal ? GetColsW(FFixColCount - 1) + FTitleWidth : GetRowsH(FFixRowCount - 1) + FTitleHeight;
}

// Finds the first column or row from FLeftCol or FTopRow onward whose far edge passes the frozen
// edge and that has a size. Returns -1 if there is none.
int TCustomKivGrid::nextStepIndex(bool IsCol) const {
    const int edge = frozenEdge(IsCol);
    if (IsCol) {
        for (int c = std::max(0, FLeftCol); c < FCols; ++c)
            if (GetCellRect(0, c).Right > edge && GetColumns(c) && GetColumns(c)->GetWidth() > 0) return c;
    } else {
        for (int r = std::max(0, FTopRow); r < FRows; ++r)
            if (GetCellRect(r, 0).Bottom > edge && FRowInfos[static_cast<std::size_t>(r)].Height > 0)
                return r;
    }
    return -1;
}

int TCustomKivGrid::upStepIndex(bool IsCol) const {
    const int edge = frozenEdge(IsCol);
    if (IsCol) {
        // Scans back from FLeftCol or FTopRow for the nearest column or row with size whose near
        // edge lies before the frozen edge. Returns -1 if there is none.
        for (int c = std::min(FCols - 1, FLeftCol); c >= 0; --c)
            if (GetCellRect(0, c).Left < edge && GetColumns(c) && GetColumns(c)->GetWidth() > 0) return c;
    } else {
        for (int r = std::min(FRows - 1, FTopRow); r >= 0; --r)
            if (GetCellRect(r, 0).Top < edge && FRowInfos[static_cast<std::size_t>(r)].Height > 0) return r;
    }
    return -1;
}

namespace {

int sizeOf(const TCustomKivGrid& Grid, bool IsCol, int Index) {
    if (IsCol) {
        const TKivColumn* column = Grid.GetColumns(Index);
        return column ? column->GetWidth() : 0;
    }
    // The row index is used without a range check, so callers pass rows below FRows.
    return Grid.GetRowInfos()[static_cast<std::size_t>(Index)].Height;
}

}  // namespace

int TCustomKivGrid::GetNextRowHeight() const {
    const int r = nextStepIndex(false);
    // Gives 0 when no row can be scrolled to.
    return r < 0 ? 0 : sizeOf(*this, false, r);
}

int TCustomKivGrid::GetNextColWidth() const {
    const int c = nextStepIndex(true);
    return c < 0 ? 0 : sizeOf(*this, true, c);
}

int TCustomKivGrid::GetUpRowHeight() const {
    const int r = upStepIndex(false);
    return r < 0 ? 0 : sizeOf(*this, false, r);
}

int TCustomKivGrid::GetUpColWidth() const {
    const int c = upStepIndex(true);
    return c < 0 ? 0 : sizeOf(*this, true, c);
}

int TCustomKivGrid::GetNext18RowHeight() const {
    const int r = nextStepIndex(false);
    int sum = 0;
    // Sums up to 18 row heights starting at the next step row. Hidden rows add 0, fewer rows are
    // summed near the end, and no step row gives 0.
    for (int i = r; r >= 0 && i < r + 18 && i < FRows; ++i) sum += sizeOf(*this, false, i);
    return sum;
}

int TCustomKivGrid::GetNext18ColWidth() const {
    const int c = nextStepIndex(true);
    int sum = 0;
    for (int i = c; c >= 0 && i < c + 18 && i < FCols; ++i) sum += sizeOf(*this, true, i);
    return sum;
}

int TCustomKivGrid::GetUp18RowHeight() const {
    const int r = upStepIndex(false);
    int sum = 0;
    // Sums backwards from the up-step row, that row included, over at most 18 rows down to row 0.
    for (int i = r; r >= 0 && i > r - 18 && i >= 0; --i) sum += sizeOf(*this, false, i);
    return sum;
}

int TCustomKivGrid::GetUp18ColWidth() const {
    const int c = upStepIndex(true);
    int sum = 0;
    // The column counterpart of GetUp18RowHeight, summing at most 18 widths down to column 0.
    for (int i = c; c >= 0 && i > c - 18 && i >= 0; --i) sum += sizeOf(*this, true, i);
    return sum;
}

}  // namespace kiv
