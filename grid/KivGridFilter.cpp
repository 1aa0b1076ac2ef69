// TCustomKivGrid: the auto-filter.  Every column with a filter tests the
// rows of the filter range; a row failing any of them is hidden (height 0,
// its saved heights kept), a row passing all of them shows again at its
// saved heights.
//
//   ---- Range ----      SetFilterBeginRow/SetFilterEndRow (clamping)
//   ---- Keys ----       a row's text in a column as the filter reads it;
//                        GetSortData, the sorted keys of a top-10 column
//   ---- Filter ----     DoFilter, ResetFilter, CanShowHidden
//
// The tests on plain texts live in dataops/FilterConditions, which a
// column's Filter calls.
#include <algorithm>
#include <memory>
#include <utility>

#include "grid/KivGrid.h"
#include "grid/RowRange.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Messages.h"

namespace kiv {

// ---- Range ----

void TCustomKivGrid::SetFilterBeginRow(int Value) {
    FFilterBeginRow = std::clamp(Value, 0, std::max(FRows - 1, 0));
}

void TCustomKivGrid::SetFilterEndRow(int Value) {
    FFilterEndRow = Value < 0 ? -1 : std::min(Value, std::max(FRows - 1, 0));
}

// ---- Keys ----

namespace {

// The text a filter reads at (Row, Col): a drawn cell's text, empty under a
// merge, the field text or OnGetText where there is no cell.
WideString filterText(TCustomKivGrid& Grid, int Row, int Col) {
    if (const TCellInfo* cell = Grid.PeekCell(Row, Col))
        return cell->GetNeedDraw() ? TCustomKivGrid::KeyText(cell) : WideString();
    WideString text;
    if (Grid.DataLinkActive() && Grid.DataSetHasRecords()) text = Grid.GetCellText(Row, Col);
    if (Grid.OnGetText) Grid.OnGetText(&Grid, Row, Col, text);
    return text;
}

}  // namespace

bool TCustomKivGrid::GetSortData(int Col, bool Asc, std::vector<TSortData>& List,
                                 std::deque<WideString>& Texts) {
    List.clear();
    Texts.clear();
    const TRowRange range = FilterRows();
    bool numeric = true;
    for (int r = range.Begin; r <= range.End; ++r) {
        TSortData& record = List.emplace_back();
        record.Text = Texts.emplace_back(filterText(*this, r, Col));  // a deque keeps its texts in place
        if (numeric && !record.Text.empty() && !TryStrToFloat(record.Text, record.Value)) numeric = false;
        record.Asc = Asc;
        record.Col = Col;
        record.Row = r;
        record.RowType = 0;  // row types take no part in this order
    }
    std::vector<TSortData*> order(List.size());
    for (std::size_t i = 0; i < List.size(); ++i) order[i] = &List[i];
    const bool flags[1] = {numeric};
    if (!order.empty()) QuickSort(order, 0, static_cast<int>(order.size()) - 1, flags);
    std::vector<TSortData> sorted;
    sorted.reserve(List.size());
    for (TSortData* record : order) sorted.push_back(std::move(*record));
    List = std::move(sorted);
    return numeric;
}

// ---- Filter ----

void TCustomKivGrid::DoFilter() {
    if (FGrouped) return;
    bool canFilter = true;
    if (OnBeforeFilter) OnBeforeFilter(this, canFilter);
    if (!canFilter) return;

    const TCursor savedCursor = Screen ? Screen->GetCursor() : crDefault;
    if (Screen) Screen->SetCursor(crAppStart);
    const TRowRange range = FilterRows();
    ++FUpdateCount;

    // The active columns, in column order.  A top-10 column gets its sorted
    // keys (most wanted first) for the time of the filter.
    std::vector<std::pair<TKivColumn*, int>> active;
    const auto finish = [&] {
        for (const auto& [column, col] : active) column->SetTop10Data(nullptr);
        active.clear();
        if (FUpdateCount > 0) --FUpdateCount;
        if (FUpdateCount == 0 && IsGridVisible() && HandleAllocated()) {
            SendMessage(GetHandle(), WM_SETREDRAW, 1, 0);
            Invalidate();
        }
        if (Screen) Screen->SetCursor(savedCursor);
    };
    try {
        for (int c = 0; c < FCols; ++c) {
            TKivColumn* column = GetColumns(c);
            if (!column || column->GetFilterType() == TFilterType::ftAll) continue;
            active.emplace_back(column, c);
            if (column->GetFilterType() == TFilterType::ftTop10) {
                auto data = std::make_unique<TTop10Data>();
                column->SetTop10Numeric(GetSortData(c, !column->GetTop10Top(), data->Records, data->Texts));
                column->SetTop10Data(std::move(data));
            }
        }
        for (int r = range.Begin; r <= range.End; ++r) {
            TRowInfo& row = FRowInfos[static_cast<std::size_t>(r)];
            if (row.RowType != 0) continue;
            bool visible = true;
            for (const auto& [column, col] : active) {
                if (!column->Filter(filterText(*this, r, col), column->GetTop10Numeric())) {
                    visible = false;
                    break;
                }
            }
            if (row.Visible == visible) continue;
            row.Visible = visible;
            row.Height = visible ? row.SavedHeight : 0;
            row.UnitHeight = visible ? row.SavedUnitHeight : 0.0;
        }

        CalTotalWH(1, 0);
        SetWidthHeight();
        CalViewRegion();
        UpdateControlPos();
        if (FShowPagesLine) GetPages();
        // Hidden rows drop out of the formulas; the recalculation runs only
        // outside the caller's batches, so the filter's own count steps aside.
        if (FUpdateCount < 2) {
            --FUpdateCount;
            struct Raise {
                int& count;
                ~Raise() { ++count; }
            } raise{FUpdateCount};
            UpdateFormula(false);
        }
        if (OnFiltered) OnFiltered(this);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    moveFocusOffHiddenRow();
}

void TCustomKivGrid::moveFocusOffHiddenRow() {
    if (ErrorRowCol(FRealRow, FRealCol) || focusCellShown()) return;
    const int col = FRealCol;
    const auto takesFocus = [&](int Row) {
        if (FRowInfos[static_cast<std::size_t>(Row)].Height <= 0) return false;
        const TCellInfo* cell = PeekCell(Row, col);
        // A covered cell hands the focus to its master, which may lie in a hidden row.
        if (cell && (!cell->GetNeedDraw() || CellFixed(cell))) return false;
        return CellCanSetFocus(Row * FCols + col, true);
    };
    // Only a row of the filter's range: the rows around it (titles, totals)
    // are no records, and a key typed there would replace them.
    const TRowRange range = FilterRows();
    int target = -1;
    for (int r = std::max(FRealRow + 1, range.Begin); r <= range.End && target < 0; ++r)
        if (takesFocus(r)) target = r;
    for (int r = std::min(FRealRow - 1, range.End); r >= range.Begin && target < 0; --r)
        if (takesFocus(r)) target = r;
    // With no shown row to go to, the focus stays on its hidden cell, which
    // takes no typing, and an editor open there closes.
    if (target >= 0)
        SetRow(target);
    else
        HideEditor();
}

bool TCustomKivGrid::ResetFilter() {
    bool any = false;
    for (int c = 0; c < FCols; ++c) {
        TKivColumn* column = GetColumns(c);
        if (!column || column->GetFilterType() == TFilterType::ftAll) continue;
        column->SetFilterType(TFilterType::ftAll);
        any = true;
    }
    return any;
}

// Rows may be unhidden by hand only when no grouping and no filter decides.
bool TCustomKivGrid::CanShowHidden() const {
    if (FGrouped) return false;
    for (int c = 0; c < FCols; ++c) {
        const TKivColumn* column = GetColumns(c);
        if (column && column->GetFilterType() != TFilterType::ftAll) return false;
    }
    return true;
}

}  // namespace kiv
