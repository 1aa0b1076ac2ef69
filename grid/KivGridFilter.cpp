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
// The tests on plain texts live in dataops/FilterConditions.
#include <algorithm>

#include "dataops/FilterConditions.h"
#include "grid/KivGrid.h"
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
    const int end = FFilterEndRow == -1 ? FRows - 1 : FFilterEndRow;
    bool numeric = true;
    for (int r = FFilterBeginRow; r <= end; ++r) {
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
    const int begin = FFilterBeginRow, end = FFilterEndRow == -1 ? FRows - 1 : FFilterEndRow;
    ++FUpdateCount;

    // The active columns, in column order; a top-10 column carries its
    // sorted keys (most wanted first) and their threshold.
    struct Active {
        TKivColumn* column;
        int col;
        std::vector<TSortData> top10Data;
        std::deque<WideString> top10Texts;  // the texts top10Data shows
        bool top10Numeric = false;
        const TSortData* threshold = nullptr;
    };
    std::vector<Active> active;
    const auto finish = [&] {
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
            Active& entry = active.emplace_back(Active{column, c, {}, {}, false, nullptr});
            if (column->GetFilterType() == TFilterType::ftTop10) {
                entry.top10Numeric =
                    GetSortData(c, !column->GetTop10Top(), entry.top10Data, entry.top10Texts);
                int n = Top10Count(column->GetTop10Count(), column->GetTop10ByCount(), end - begin + 1);
                n = std::min(n, static_cast<int>(entry.top10Data.size()));
                // A count below 1 has no threshold record: no row passes.
                if (n >= 1) entry.threshold = &entry.top10Data[static_cast<std::size_t>(n - 1)];
            }
        }
        const auto passes = [&](const Active& a, const WideString& text) {
            const TKivColumn& column = *a.column;
            switch (column.GetFilterType()) {
                case TFilterType::ftBlanks:
                    return text.empty();
                case TFilterType::ftNonBlanks:
                    return !text.empty();
                case TFilterType::ftTop10:
                    return a.threshold && Top10Passes(column.GetTop10Top(), a.top10Numeric, text,
                                                      a.threshold->Text, a.threshold->Value);
                case TFilterType::ftCustom:
                    return CustomFilterPasses(column.GetFilterCondition1(), column.GetFilterValue1(),
                                              column.GetFilterAnd(), column.GetFilterCondition2(),
                                              column.GetFilterValue2(), column.GetFilterNumeric(), text);
                default:
                    return false;
            }
        };
        for (int r = std::max(begin, 0); r <= end && r < FRows; ++r) {
            TRowInfo& row = FRowInfos[static_cast<std::size_t>(r)];
            if (row.RowType != 0) continue;
            bool visible = true;
            for (const Active& a : active) {
                if (!passes(a, filterText(*this, r, a.col))) {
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
