// TCustomKivGrid: sorting the rows of the sort range by one column.
//
//   ---- Range ----        SetSortBeginRow/SetSortEndRow (clamping), the
//                          range a sort works on (bound mode keeps the title
//                          and footer rows out)
//   ---- Merges ----       FindErrorMerge: merged blocks must be uniform, so
//                          that every block moves as one unit
//   ---- Order ----        Compare (row type first, then the keys, then
//                          OnSortCompareFunc); QS partitions, QSInsertionSort
//                          finishes; QuickSort runs both
//   ---- Sort ----         keys from the cells, the order, then the exchange
//                          through a position table, formulas following
//                          their rows, the layout and the events
//
// Only the first row of a merged block has a record and moves; its covered
// rows carry nothing of their own and CalMergeCell re-covers them under
// whichever block lands on them.
#include <algorithm>
#include <memory>
#include <utility>

#include "grid/KivGrid.h"
#include "model/CellInfo.h"
#include "model/Containers.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"

namespace kiv {

// ---- Range ----

void TCustomKivGrid::SetSortBeginRow(int Value) {
    FSortBeginRow = std::clamp(Value, 0, std::max(FRows - 1, 0));
}

void TCustomKivGrid::SetSortEndRow(int Value) {
    FSortEndRow = Value < 0 ? -1 : std::min(Value, std::max(FRows - 1, 0));
}

namespace {

// Rows Begin..End a sort (and its merge check) works on.
struct TSortRange {
    int Begin = 0;
    int End = -1;
};

}  // namespace

// Bound mode: the focused row of a bound grid moves the data set; nothing
// is bound until data binding arrives.
int TCustomKivGrid::GetActiveRow() const { return FRealRow; }
void TCustomKivGrid::SetActiveRecNo(int) {}

namespace {

TSortRange sortRange(int SortBegin, int SortEnd, int Rows, bool Bound, int TitleRows, int FooterRows) {
    TSortRange range{SortBegin, SortEnd == -1 ? Rows - 1 : SortEnd};
    if (Bound) {
        range.Begin = std::max(range.Begin, TitleRows);
        range.End = std::min(range.End, Rows - FooterRows - 1);
    }
    return range;
}

}  // namespace

// ---- Merges ----

bool TCustomKivGrid::FindErrorMerge() {
    const bool bound = DataLinkActive() && DataSetHasRecords();
    const TSortRange range = sortRange(FSortBeginRow, FSortEndRow, FRows, bound, FTitleRows, FFooterRows);
    for (int i = 0; i < FMergeList->GetCount(); ++i) {
        const auto* master = static_cast<const TCellInfo*>(FMergeList->Get(i));
        if (!master) continue;
        const int row = master->GetRow(), col = master->GetCol();
        const int rows = master->GetRows(), cols = master->GetCols();
        if (rows == 1 && FRowInfos[static_cast<std::size_t>(row)].RowType == 1) continue;
        if (rows > 1) {
            const int last = row + rows - 1;
            if (row < range.Begin && last >= range.Begin) return true;
            if (row >= range.Begin && row <= range.End && last > range.End) return true;
        }
        if (row < range.Begin || row > range.End) continue;
        for (int r = range.Begin; r <= range.End; ++r) {
            const TCellInfo* cell = PeekCell(r, col);
            if (!cell) return true;
            if (!cell->GetNeedDraw()) continue;
            if (cols > 1 && cell->GetCols() != cols) return true;
            if (rows > 1 && cell->GetRows() != rows) return true;
        }
        for (int c = 0; c < FCols; ++c) {
            const TCellInfo* cell = PeekCell(row, c);
            if (!cell) return true;
            if (rows > 1 && cell->GetNeedDraw() && cell->GetRows() != rows) return true;
        }
    }
    return false;
}

// ---- Order ----

WideString TCustomKivGrid::KeyText(const TCellInfo* Cell) {
    WideString text = Cell->GetText();
    if (Cell->GetFormulaListIndex() >= 0 && Cell->GetCellType() != ctRichEdit && kiv::IsFormulaText(text))
        return VarToStr(Cell->GetFormulaValue());
    return text;
}

namespace {

// One key in ascending sense.
int compareKey(const WideString& Text1, Extended Value1, const WideString& Text2, Extended Value2,
               bool Numeric) {
    if (Numeric) return Value1 < Value2 ? -1 : (Value1 > Value2 ? 1 : 0);
    return AnsiCompareStr(Text1, Text2);
}

}  // namespace

int TCustomKivGrid::Compare(const TSortData* Item1, const TSortData* Item2, std::span<const bool> Numeric) {
    // Data rows before group headers before group footers, whatever the direction.
    const int d = Item1->RowInfo.RowType - Item2->RowInfo.RowType;
    if (d != 0) return d;
    const auto one = [&](const WideString& t1, Extended v1, const WideString& t2, Extended v2, bool asc,
                         bool numeric, int col) {
        int result = compareKey(t1, v1, t2, v2, numeric);
        if (OnSortCompareFunc) OnSortCompareFunc(this, col, t1, t2, result);
        return asc ? result : -result;
    };
    if (Item1->Keys.empty())
        return one(Item1->Text, Item1->Value, Item2->Text, Item2->Value, Item1->Asc,
                   !Numeric.empty() && Numeric[0], Item1->Col);
    const std::size_t keys = std::min(Item1->Keys.size(), Item2->Keys.size());
    for (std::size_t i = 0; i < keys; ++i) {
        const TSortValue& k1 = Item1->Keys[i];
        const TSortValue& k2 = Item2->Keys[i];
        const int result =
            one(k1.Text, k1.Value, k2.Text, k2.Value, k1.Asc, i < Numeric.size() && Numeric[i], k1.Col);
        if (result != 0) return result;
    }
    return 0;
}

// Partitions down to ranges of 16 or fewer, the larger part kept on an
// explicit stack.  Every scan is bounded by L..R: a comparison handler that
// answers at random cannot walk an index out of the list.
void TCustomKivGrid::QS(std::vector<TSortData*>& List, int L, int R, std::span<const bool> Numeric) {
    if (L < 0 || R >= static_cast<int>(List.size())) return;
    std::vector<std::pair<int, int>> stack{{L, R}};
    while (!stack.empty()) {
        auto [lo, hi] = stack.back();
        stack.pop_back();
        while (hi - lo > 15) {
            const int m = lo + (hi - lo) / 2;
            if (Compare(List[lo], List[m], Numeric) > 0) std::swap(List[lo], List[m]);
            if (Compare(List[lo], List[hi], Numeric) > 0) std::swap(List[lo], List[hi]);
            if (Compare(List[m], List[hi], Numeric) > 0) std::swap(List[m], List[hi]);
            TSortData* pivot = List[m];
            int i = lo - 1, j = hi + 1;
            for (;;) {
                do --j;
                while (j > lo && Compare(List[j], pivot, Numeric) > 0);
                do ++i;
                while (i < hi && Compare(List[i], pivot, Numeric) < 0);
                if (j <= i) break;
                std::swap(List[i], List[j]);
            }
            // Both parts non-empty and smaller than lo..hi, so the loop ends.
            if (j >= hi) j = hi - 1;
            if (j < lo) j = lo;
            if (j - lo >= hi - j) {
                stack.emplace_back(lo, j);
                lo = j + 1;
            } else {
                stack.emplace_back(j + 1, hi);
                hi = j;
            }
        }
    }
}

void TCustomKivGrid::QSInsertionSort(std::vector<TSortData*>& List, int L, int R,
                                     std::span<const bool> Numeric) {
    if (L < 0 || R >= static_cast<int>(List.size()) || R <= L) return;
    // The sentinel: the least of the first sixteen (from L, not from 0).
    int least = L;
    for (int i = L + 1; i <= std::min(L + 15, R); ++i)
        if (Compare(List[i], List[least], Numeric) < 0) least = i;
    std::swap(List[L], List[least]);
    for (int i = L + 2; i <= R; ++i) {
        TSortData* held = List[i];
        int j = i;
        // The j > L + 1 bound holds even when the handler contradicts the sentinel.
        while (j > L + 1 && Compare(held, List[j - 1], Numeric) < 0) {
            List[j] = List[j - 1];
            --j;
        }
        List[j] = held;
    }
}

void TCustomKivGrid::QuickSort(std::vector<TSortData*>& List, int L, int R, std::span<const bool> Numeric) {
    QS(List, L, R, Numeric);
    QSInsertionSort(List, L, R, Numeric);
}

// ---- Sort ----

bool TCustomKivGrid::Sort(int Col, bool Ascending) {
    if (ErrorCol(Col) || FSorting) return false;
    // A grouped grid is grouped again, Col taking the new direction.
    if (FGrouped) {
        const WideString spec = groupSpec(Col, Ascending);
        if (!spec.empty()) return Group(spec, Col, Ascending);
    }
    FSorting = true;
    const TCursor savedCursor = Screen ? Screen->GetCursor() : crDefault;
    if (Screen) Screen->SetCursor(crAppStart);
    struct Restore {
        TCustomKivGrid* grid;
        TCursor cursor;
        ~Restore() {
            grid->FSorting = false;
            if (Screen) Screen->SetCursor(cursor);
        }
    } restore{this, savedCursor};

    if (FindErrorMerge()) {
        MessageBox(LoadResString(SNeedIdentMergeCell), LoadResString(SErrorCaption), 48);
        return false;
    }
    HideEditor();
    const bool bound = DataLinkActive() && DataSetHasRecords();
    const TSortRange range = sortRange(FSortBeginRow, FSortEndRow, FRows, bound, FTitleRows, FFooterRows);
    if (bound) numberDataRows();

    // Keys: one record per drawn (or missing) cell of the column.
    std::vector<TSortData> records;
    records.reserve(static_cast<std::size_t>(std::max(range.End - range.Begin + 1, 0)));
    bool numeric = true;
    for (int r = range.Begin; r <= range.End; ++r) {
        const TCellInfo* cell = PeekCell(r, Col);
        WideString text;
        if (!cell) {
            if (bound) text = GetCellText(r, Col);
            if (OnGetText) OnGetText(this, r, Col, text);
        } else if (cell->GetNeedDraw()) {
            text = KeyText(cell);
        } else {
            continue;
        }
        TSortData& record = records.emplace_back();
        if (numeric && !text.empty() && !TryStrToFloat(text, record.Value)) numeric = false;
        record.Text = std::move(text);
        record.Asc = Ascending;
        record.Col = Col;
        record.Row = r;
        record.RowInfo = FRowInfos[static_cast<std::size_t>(r)];
    }
    const TCellInfo* first = PeekCell(range.Begin, Col);
    const int height = first ? std::max(first->GetRows(), 1) : 1;

    std::vector<TSortData*> list(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) list[i] = &records[i];
    const bool numericFlags[1] = {numeric};
    if (!list.empty()) QuickSort(list, 0, static_cast<int>(list.size()) - 1, numericFlags);

    BeginUpdate();
    try {
        // placeOf[row - Begin]: where the content first found in row stands
        // now; rowAt[place - Begin]: whose content stands at place.
        const int span = std::max(range.End - range.Begin + 1, 0);
        std::vector<int> placeOf(static_cast<std::size_t>(span)), rowAt(static_cast<std::size_t>(span));
        for (int i = 0; i < span; ++i)
            placeOf[static_cast<std::size_t>(i)] = rowAt[static_cast<std::size_t>(i)] = i;
        bool moved = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int t = static_cast<int>(i) * height;
            const int s = placeOf[static_cast<std::size_t>(list[i]->Row - range.Begin)];
            if (t == s || t >= span) continue;
            moved = true;
            const int rowT = range.Begin + t, rowS = range.Begin + s;
            // Whole records change places, record numbers with them.
            std::swap(FRowInfos[static_cast<std::size_t>(rowT)], FRowInfos[static_cast<std::size_t>(rowS)]);
            for (int c = 0; c < FCols; ++c) {
                TCellInfo* cellT = FCellList->Get(rowT * FCols + c);
                TCellInfo* cellS = FCellList->Get(rowS * FCols + c);
                FCellList->Put(rowT * FCols + c, cellS);
                FCellList->Put(rowS * FCols + c, cellT);
                if (cellS) {
                    cellS->SetRow(rowT);
                    ResetCellFrame(cellS);
                }
                if (cellT) {
                    cellT->SetRow(rowS);
                    ResetCellFrame(cellT);
                }
            }
            const int whoAtT = rowAt[static_cast<std::size_t>(t)];
            rowAt[static_cast<std::size_t>(t)] = rowAt[static_cast<std::size_t>(s)];
            rowAt[static_cast<std::size_t>(s)] = whoAtT;
            placeOf[static_cast<std::size_t>(rowAt[static_cast<std::size_t>(t)])] = t;
            placeOf[static_cast<std::size_t>(whoAtT)] = s;
        }

        if (moved) {
            // Formulas follow their rows: references to the row a formula
            // came from now name the row it stands in.
            for (int p = 0; p < span; ++p) {
                const int from = range.Begin + rowAt[static_cast<std::size_t>(p)], to = range.Begin + p;
                if (from == to) continue;
                for (int c = 0; c < FCols; ++c) {
                    TCellInfo* cell = FCellList->Get(to * FCols + c);
                    if (!cell || cell->GetFormulaListIndex() < 0) continue;
                    const WideString& text = cell->GetStoredText();
                    if (cell->GetCellType() == ctRichEdit || !IsFormulaText(text)) continue;
                    const WideString rewritten = u"=" + rewriteRowReferences(text.substr(1), from, to);
                    if (rewritten != text) cell->SetStoredText(rewritten);
                }
            }
            rebuildFormulaRefs();
        }

        CalTotalWH(1, 0);
        CalMergeCell();
        CalViewRegion();
        if (bound) SetActiveRecNo(FRowInfos[static_cast<std::size_t>(std::max(GetActiveRow(), 0))].RecNo);
        if (FShowPagesLine) GetPages();
        if (bound) FRowsNumbered = true;
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();

    FSortingColIndex = Col;
    FSortingColASC = Ascending;
    if (FColTitlePanel) FColTitlePanel->SortCol(Col, Ascending);
    if (OnSorted) OnSorted(this, Col);
    return true;
}

}  // namespace kiv
