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
#include <deque>
#include <memory>
#include <utility>

#include "grid/KivGrid.h"
#include "grid/RowRange.h"
#include "model/CellInfo.h"
#include "model/Containers.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/ScratchMemory.h"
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

int TCustomKivGrid::GetActiveRow() const { return FRealRow; }

namespace {

// Rows Begin..End a sort (and its merge check) works on: the sort range cut
// to the grid's rows.
TRowRange sortRange(int SortBegin, int SortEnd, int Rows, bool Bound, int TitleRows, int FooterRows) {
    TRowRange range = UsedRowRange(TRowRange{SortBegin, SortEnd}, Rows);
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
    const TRowRange range = sortRange(FSortBeginRow, FSortEndRow, FRows, bound, FTitleRows, FFooterRows);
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
int compareKey(std::u16string_view Text1, Extended Value1, std::u16string_view Text2, Extended Value2,
               bool Numeric) {
    if (Numeric) return Value1 < Value2 ? -1 : (Value1 > Value2 ? 1 : 0);
    // Equal texts are the common case among the ties of a grouping key, and
    // cost one memory comparison instead of the collation walk.
    if (Text1 == Text2) return 0;
    return AnsiCompareStr(Text1, Text2);
}

// Compare for records of one key with no handler to ask: the same answers,
// without the calls around them (a sort of many rows makes millions).
template <bool Numeric>
struct TPlainCompare {
    int operator()(const TSortData* Item1, const TSortData* Item2) const {
        const int d = Item1->RowType - Item2->RowType;
        if (d != 0) return d;
        const int result = compareKey(Item1->Text, Item1->Value, Item2->Text, Item2->Value, Numeric);
        return Item1->Asc ? result : -result;
    }
};

// Compare for records of several keys (grouping) with no handler to ask.
struct TKeysCompare {
    std::span<const bool> Numeric;
    int operator()(const TSortData* Item1, const TSortData* Item2) const {
        const int d = Item1->RowType - Item2->RowType;
        if (d != 0) return d;
        const std::size_t keys = std::min(Item1->Keys.size(), Item2->Keys.size());
        for (std::size_t i = 0; i < keys; ++i) {
            const TSortValue& k1 = Item1->Keys[i];
            const TSortValue& k2 = Item2->Keys[i];
            const int result =
                compareKey(k1.Text, k1.Value, k2.Text, k2.Value, i < Numeric.size() && Numeric[i]);
            if (result != 0) return k1.Asc ? result : -result;
        }
        return 0;
    }
};

// Partitions down to ranges of 16 or fewer, the larger part kept on an
// explicit stack.  Every scan is bounded by lo..hi: a comparison handler
// that answers at random cannot walk an index out of the list.
template <class TCompare>
void partitionPass(std::vector<TSortData*>& List, int L, int R, const TCompare& Cmp) {
    std::vector<std::pair<int, int>> stack{{L, R}};
    while (!stack.empty()) {
        auto [lo, hi] = stack.back();
        stack.pop_back();
        while (hi - lo > 15) {
            const int m = lo + (hi - lo) / 2;
            if (Cmp(List[lo], List[m]) > 0) std::swap(List[lo], List[m]);
            if (Cmp(List[lo], List[hi]) > 0) std::swap(List[lo], List[hi]);
            if (Cmp(List[m], List[hi]) > 0) std::swap(List[m], List[hi]);
            TSortData* pivot = List[m];
            int i = lo - 1, j = hi + 1;
            for (;;) {
                // The records lie anywhere: ask for the ones a few steps
                // ahead of each scan while comparing the current ones.
                do {
                    --j;
                    if (j - 8 > lo) __builtin_prefetch(List[j - 8]);
                } while (j > lo && Cmp(List[j], pivot) > 0);
                do {
                    ++i;
                    if (i + 8 < hi) __builtin_prefetch(List[i + 8]);
                } while (i < hi && Cmp(List[i], pivot) < 0);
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

template <class TCompare>
void insertionPass(std::vector<TSortData*>& List, int L, int R, const TCompare& Cmp) {
    // The sentinel: the least of the first sixteen (from L, not from 0).
    int least = L;
    for (int i = L + 1; i <= std::min(L + 15, R); ++i)
        if (Cmp(List[i], List[least]) < 0) least = i;
    std::swap(List[L], List[least]);
    for (int i = L + 2; i <= R; ++i) {
        TSortData* held = List[i];
        int j = i;
        // The j > L + 1 bound holds even when the handler contradicts the sentinel.
        while (j > L + 1 && Cmp(held, List[j - 1]) < 0) {
            List[j] = List[j - 1];
            --j;
        }
        List[j] = held;
    }
}

}  // namespace

int TCustomKivGrid::Compare(const TSortData* Item1, const TSortData* Item2, std::span<const bool> Numeric) {
    // Data rows before group headers before group footers, whatever the direction.
    const int d = Item1->RowType - Item2->RowType;
    if (d != 0) return d;
    const auto one = [&](std::u16string_view t1, Extended v1, std::u16string_view t2, Extended v2, bool asc,
                         bool numeric, int col) {
        int result = compareKey(t1, v1, t2, v2, numeric);
        if (OnSortCompareFunc) OnSortCompareFunc(this, col, WideString(t1), WideString(t2), result);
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

// Both passes take the plain comparison when it answers as Compare would:
// no handler, and one key per record.
bool TCustomKivGrid::plainOrder(const std::vector<TSortData*>& List, int L, int R) const {
    if (OnSortCompareFunc) return false;
    for (int i = L; i <= R; ++i)
        if (!List[static_cast<std::size_t>(i)]->Keys.empty()) return false;
    return true;
}

namespace {

// Records that all carry several keys, with no handler to ask: the keys'
// comparison without the calls around it.
bool keysOrder(const std::vector<TSortData*>& List, int L, int R, bool Handler) {
    if (Handler) return false;
    for (int i = L; i <= R; ++i)
        if (List[static_cast<std::size_t>(i)]->Keys.empty()) return false;
    return true;
}

}  // namespace

void TCustomKivGrid::QS(std::vector<TSortData*>& List, int L, int R, std::span<const bool> Numeric) {
    if (L < 0 || R >= static_cast<int>(List.size())) return;
    if (keysOrder(List, L, R, static_cast<bool>(OnSortCompareFunc)))
        partitionPass(List, L, R, TKeysCompare{Numeric});
    else if (!plainOrder(List, L, R))
        partitionPass(List, L, R,
                      [&](const TSortData* a, const TSortData* b) { return Compare(a, b, Numeric); });
    else if (!Numeric.empty() && Numeric[0])
        partitionPass(List, L, R, TPlainCompare<true>{});
    else
        partitionPass(List, L, R, TPlainCompare<false>{});
}

void TCustomKivGrid::QSInsertionSort(std::vector<TSortData*>& List, int L, int R,
                                     std::span<const bool> Numeric) {
    if (L < 0 || R >= static_cast<int>(List.size()) || R <= L) return;
    if (keysOrder(List, L, R, static_cast<bool>(OnSortCompareFunc)))
        insertionPass(List, L, R, TKeysCompare{Numeric});
    else if (!plainOrder(List, L, R))
        insertionPass(List, L, R,
                      [&](const TSortData* a, const TSortData* b) { return Compare(a, b, Numeric); });
    else if (!Numeric.empty() && Numeric[0])
        insertionPass(List, L, R, TPlainCompare<true>{});
    else
        insertionPass(List, L, R, TPlainCompare<false>{});
}

void TCustomKivGrid::QuickSort(std::vector<TSortData*>& List, int L, int R, std::span<const bool> Numeric) {
    QS(List, L, R, Numeric);
    QSInsertionSort(List, L, R, Numeric);
}

// ---- Sort ----

const WideString* TCustomKivGrid::plainKeyText(const TCellInfo* Cell) {
    const WideString* stored = Cell->PeekText();
    if (stored && Cell->GetFormulaListIndex() >= 0 && Cell->GetCellType() != ctRichEdit &&
        kiv::IsFormulaText(*stored))
        return nullptr;
    return stored;
}

void TCustomKivGrid::applyRowOrder(int Begin, const std::vector<int>& RowAt) {
    const std::size_t span = RowAt.size(), cols = static_cast<std::size_t>(FCols);
    // The range as it stands, copied aside; then every place takes the row
    // that belongs there.
    const auto firstRow = FRowInfos.begin() + Begin;
    const TScratchVector<TRowInfo> rows(firstRow, firstRow + static_cast<std::ptrdiff_t>(span));
    TScratchVector<TCellInfo*> cells(span * cols);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = FCellList->Get(Begin * FCols + static_cast<int>(i));
    TScratchVector<int> placeOf(span);
    for (std::size_t p = 0; p < span; ++p) {
        const std::size_t from = static_cast<std::size_t>(RowAt[p]);
        placeOf[from] = static_cast<int>(p);
        const int row = Begin + static_cast<int>(p);
        FRowInfos[static_cast<std::size_t>(row)] = rows[from];
        for (std::size_t c = 0; c < cols; ++c)
            FCellList->Put(row * FCols + static_cast<int>(c), cells[from * cols + c]);
    }
    // The moved cells learn their row once all stand in place (their frame
    // lines are settled against their new neighbours).  Visited by the row
    // they came from, which is near the order they lie in memory.
    for (std::size_t q = 0; q < span; ++q) {
        const int p = placeOf[q];
        if (p == static_cast<int>(q)) continue;
        for (std::size_t c = 0; c < cols; ++c)
            if (TCellInfo* cell = cells[q * cols + c]) {
                cell->SetRow(Begin + p);
                ResetCellFrame(cell);
            }
    }
}

bool TCustomKivGrid::Sort(int Col, bool Ascending) {
    if (ErrorCol(Col) || FSorting) return false;
    // A grouped grid is grouped again, Col taking the new direction.
    if (FGrouped) {
        const WideString list = groupColumnList(Col, Ascending);
        if (!list.empty()) return Group(list, Col, Ascending);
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
    const TRowRange range = sortRange(FSortBeginRow, FSortEndRow, FRows, bound, FTitleRows, FFooterRows);
    if (bound) numberDataRows();

    // Keys: one record per drawn (or missing) cell of the column.  A plain
    // cell's key is a view of its stored text, so a column costs no copy per
    // row; made keys (a formula's value, OnGetText's, a field's) are kept
    // here.  With a handler that may change cells while the keys are read or
    // compared, every key is kept.
    const std::size_t expected = static_cast<std::size_t>(std::max(range.End - range.Begin + 1, 0));
    TScratchVector<TSortData> records;
    records.reserve(expected);
    std::deque<WideString> madeKeys;
    const bool keepAll = OnSortCompareFunc || OnGetText;
    bool numeric = true;
    for (int r = range.Begin; r <= range.End; ++r) {
        const TCellInfo* cell = PeekCell(r, Col);
        const WideString* stored = nullptr;
        WideString text;
        if (!cell) {
            if (bound) text = GetCellText(r, Col);
            if (OnGetText) OnGetText(this, r, Col, text);
        } else if (!cell->GetNeedDraw()) {
            continue;
        } else if (keepAll || !(stored = plainKeyText(cell))) {
            text = KeyText(cell);
        }
        TSortData& record = records.emplace_back();
        if (stored)
            record.Text = *stored;
        else if (!text.empty())
            record.Text = madeKeys.emplace_back(std::move(text));  // a deque keeps its texts in place
        if (numeric && !record.Text.empty() && !TryStrToFloat(record.Text, record.Value)) numeric = false;
        record.Asc = Ascending;
        record.Col = Col;
        record.Row = r;
        record.RowType = FRowInfos[static_cast<std::size_t>(r)].RowType;
    }
    const TCellInfo* first = PeekCell(range.Begin, Col);
    const int height = first ? std::max(first->GetRows(), 1) : 1;

    std::vector<TSortData*> list(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) list[i] = &records[i];
    const bool numericFlags[1] = {numeric};
    if (!list.empty()) QuickSort(list, 0, static_cast<int>(list.size()) - 1, numericFlags);

    BeginUpdate();
    try {
        // The exchange is worked out on row numbers first: rowAt[place -
        // Begin] is whose content (by the row it was first found in) stands
        // at place.  Each record in turn swaps the content at its target with
        // its own, wherever that is now; when every row of the range is a
        // record of one row, record i simply lands at place i.
        const int span = std::max(range.End - range.Begin + 1, 0);
        std::vector<int> rowAt(static_cast<std::size_t>(span));
        bool moved = false;
        if (height == 1 && static_cast<int>(list.size()) == span) {
            for (int i = 0; i < span; ++i) {
                rowAt[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(i)]->Row - range.Begin;
                moved = moved || rowAt[static_cast<std::size_t>(i)] != i;
            }
        } else {
            std::vector<int> placeOf(static_cast<std::size_t>(span));
            for (int i = 0; i < span; ++i)
                placeOf[static_cast<std::size_t>(i)] = rowAt[static_cast<std::size_t>(i)] = i;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const int t = static_cast<int>(i) * height;
                const int s = placeOf[static_cast<std::size_t>(list[i]->Row - range.Begin)];
                if (t == s || t >= span) continue;
                moved = true;
                const int whoAtT = rowAt[static_cast<std::size_t>(t)];
                rowAt[static_cast<std::size_t>(t)] = rowAt[static_cast<std::size_t>(s)];
                rowAt[static_cast<std::size_t>(s)] = whoAtT;
                placeOf[static_cast<std::size_t>(rowAt[static_cast<std::size_t>(t)])] = t;
                placeOf[static_cast<std::size_t>(whoAtT)] = s;
            }
        }
        // Then every row lands once: whole records (record numbers with
        // them) and the row's cells, which learn their new row.
        if (moved) applyRowOrder(range.Begin, rowAt);

        if (moved) {
            // Formulas follow their rows: references to the row a formula
            // came from now name the row it stands in.  The grid's list of
            // formula cells names them; a sheet without formulas skips this.
            for (int i = 0; i < FFormulaCells->GetCount(); ++i) {
                auto* cell = static_cast<TCellInfo*>(FFormulaCells->Get(i));
                if (!cell) continue;  // a hole left by a removed formula
                const int to = cell->GetRow();
                if (to < range.Begin || to > range.End) continue;
                const int from = range.Begin + rowAt[static_cast<std::size_t>(to - range.Begin)];
                if (from == to) continue;
                const WideString& text = cell->GetStoredText();
                if (cell->GetCellType() == ctRichEdit || !IsFormulaText(text)) continue;
                const WideString rewritten =
                    WideString(1, u'=').append(rewriteRowReferences(text.substr(1), from, to));
                if (rewritten != text) cell->SetStoredText(rewritten);
            }
            if (FFormulaCells->GetCount() > 0) rebuildFormulaRefs();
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
