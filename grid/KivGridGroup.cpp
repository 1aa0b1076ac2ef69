// TCustomKivGrid: row grouping.  Group turns the rows of the sort range into
// an outline: a header row above every run of equal keys, footer rows with
// summary formulas below, a grand footer after the whole range, the grouped
// columns in front and everything collapsed to the top-level headers.
//
//   ---- Column lists ----          ParseGroupColumns: "col[:ASC|DESC[:True|False]];..."
//   ---- Group ----         refusals, column moves, undoing an earlier
//                           outline, keys and order (QuickSort/Compare), the
//                           outline built in one pass, footers, collapse
//   ---- Footers ----       SetFooterFormula
//   ---- Other members ---- ReGroup, SetShowGroupFooter, CancelGroup,
//                           SetGroupedFalse, RowType, CellIsReadOnly,
//                           CellTextCanDraw
//
// The outline is built as one new run of rows that replaces the old range:
// data rows in their new order, header and footer rows between them (old
// group rows recycled first, new ones made after), so no row is inserted
// one at a time and no formula is rewritten more than once.  The grand
// footer closes the group range.
#include <algorithm>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>

#include "grid/KivGrid.h"
#include "grid/KivResources.h"
#include "grid/NumberText.h"
#include "grid/RowRange.h"
#include "model/CellInfo.h"
#include "model/KivColumn.h"
#include "model/Messages.h"
#include "model/Utils.h"
#include "platform/core/ScratchMemory.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Cursors.h"
#include "platform/windows/Forms.h"

namespace kiv {

// ---- Column lists ----

bool ParseGroupColumns(const WideString& Columns, int Cols, std::vector<TGroupLevel>& Levels) {
    Levels.clear();
    if (Columns.empty()) return false;
    std::size_t at = 0;
    while (at <= Columns.size()) {
        std::size_t end = Columns.find(u';', at);
        if (end == WideString::npos) end = Columns.size();
        const std::u16string_view item(Columns.data() + at, end - at);
        std::vector<std::u16string_view> words;
        std::size_t w = 0;
        for (;;) {
            const std::size_t colon = item.find(u':', w);
            words.push_back(
                item.substr(w, colon == std::u16string_view::npos ? std::u16string_view::npos : colon - w));
            if (colon == std::u16string_view::npos) break;
            w = colon + 1;
        }
        TGroupLevel level;
        Integer col = -1;
        if (!TryStrToInt(words[0], col) || col < 0 || col >= Cols) return false;
        level.Col = col;
        if (words.size() > 1) level.Asc = SameText(words[1], u"ASC");
        if (words.size() > 2) level.Footer = SameText(words[2], u"True");
        for (const TGroupLevel& other : Levels)
            if (other.Col == level.Col) return false;
        Levels.push_back(level);
        at = end + 1;
    }
    return !Levels.empty();
}

// ---- Group ----

namespace {

// The footer sums of one open group: the data rows counted, and per column
// the sum of the texts read as numbers.
struct TOpenGroup {
    int FirstData = -1;  // index in the new run
    int LastData = -1;
    int Count = 0;
    std::vector<Extended> Sums;
};

// A footer cell's text as a number, 0 when it is none.
Extended footerValue(const TCellInfo* Cell) {
    if (!Cell) return 0;
    Extended value = 0;
    if (const WideString* text = Cell->PeekText()) return ReadNumberText(*text, value) ? value : 0;
    return ReadNumberText(Cell->GetText(), value) ? value : 0;
}

// One row of the new run: where it comes from and what it becomes.  The run
// holds a row for every row of the range, so it is kept small: what a footer
// needs besides stands in a list of its own.
struct TRunRow {
    int Source = -1;  // old row (data rows and recycled group rows), -1 for a new row
    int Type = 0;
    int Level = 0;
    int Extra = -1;  // headers: the sort record whose key text it shows; footers: their TRunFooter
};

// A footer's data rows (run indexes), their count and their sums.
struct TRunFooter {
    int First = -1, Last = -1;
    int Count = 0;
    std::vector<Extended> Sums;
};

}  // namespace

void TCustomKivGrid::groupRange(int& Begin, int& End) const {
    if (FGrouped && FGroupEndRow >= FGroupBeginRow) {
        // A regroup works on the outline it built.
        Begin = FGroupBeginRow;
        End = std::min(FGroupEndRow, FRows - 1);
        return;
    }
    const TRowRange range = UsedRowRange(TRowRange{FSortBeginRow, FSortEndRow}, FRows);
    Begin = range.Begin;
    End = range.End;
    if (DataLinkActive() && DataSetHasRecords()) {
        Begin = std::max(Begin, FTitleRows);
        End = std::min(End, FRows - FFooterRows - 1);
    }
}

bool TCustomKivGrid::Group(const WideString& Columns, int Col, bool Asc) {
    // Every refusal comes before anything changes.
    if (FRows <= 1 || Columns.empty() || FSorting) return false;
    int begin = 0, end = -1;
    groupRange(begin, end);
    if (end - begin + 1 < 2) return false;
    if (FindErrorMerge()) {
        MessageBox(LoadResString(SNeedIdentMergeCell), LoadResString(SErrorCaption), 48);
        return false;
    }
    std::vector<TGroupLevel> levels;
    if (!ParseGroupColumns(Columns, FCols, levels)) return false;

    // Columns: tagged with their index, then brought to the front in level order.
    SetGroupedFalse();
    for (const TGroupLevel& level : levels) GetColumns(level.Col)->SetGroupIndex(level.Col);
    const bool sortValid = !ErrorCol(Col) && std::none_of(levels.begin(), levels.end(),
                                                          [&](const TGroupLevel& l) { return l.Col == Col; });
    if (sortValid) GetColumns(Col)->SetGroupIndex(Col);
    const int levelCount = static_cast<int>(levels.size());
    for (int i = 0; i < levelCount; ++i) {
        for (int j = 0; j < FCols; ++j) {
            if (GetColumns(j)->GetGroupIndex() != levels[static_cast<std::size_t>(i)].Col) continue;
            if (j != i) MoveCol(j, 1, i);
            break;
        }
        GetColumns(i)->SetGrouped(true);
    }
    int sortCol = -1;
    if (sortValid)
        for (int j = 0; j < FCols; ++j)
            if (GetColumns(j)->GetGroupIndex() == Col) sortCol = j;

    FSorting = true;
    const TCursor savedCursor = Screen ? Screen->GetCursor() : crDefault;
    if (Screen) Screen->SetCursor(crAppStart);
    BeginUpdate();
    struct Restore {
        TCustomKivGrid* grid;
        TCursor cursor;
        ~Restore() {
            grid->FSorting = false;
            if (Screen) Screen->SetCursor(cursor);
            grid->EndUpdate();
        }
    } restore{this, savedCursor};
    HideEditor();
    if (ResetFilter()) DoFilter();

    // An earlier outline: header merges taken apart, every row shown with
    // no level, an old grand footer counting as a footer.
    for (int r = begin; r <= end; ++r) {
        TRowInfo& info = FRowInfos[static_cast<std::size_t>(r)];
        if (info.RowType == 1)
            for (int c = 0; c < FCols; ++c)
                if (TCellInfo* cell = PeekCell(r, c); cell && cell->GetNeedDraw() && cell->GetCols() > 1)
                    cell->SetCols(1);
        if (info.RowType == 3) info.RowType = 2;
        info.Visible = true;
        info.Height = info.SavedHeight;
        info.UnitHeight = info.SavedUnitHeight;
        info.Level = 0;
        info.Expanded = 0;
        info.GroupLine = 0;
    }
    const bool bound = DataLinkActive() && DataSetHasRecords();
    if (bound) numberDataRows();

    // Keys: one record per block of rows (a merged block moves whole), one
    // key per level (a numeric level also keys on its text, so that 1 and
    // 1.0 stay apart but each stays one contiguous group) and the sort column.
    std::vector<int> keyCols;
    std::vector<int> keyLevel;  // the level a key belongs to, -1 for tie-break and sort keys
    for (int i = 0; i < levelCount; ++i) {
        keyCols.push_back(i);
        keyLevel.push_back(i);
    }
    // The large work arrays below are scratch memory: made, filled and
    // dropped here, they cost a few page faults instead of one per page.
    TScratchVector<TSortData> records;
    TScratchVector<int> heights;
    records.reserve(static_cast<std::size_t>(end - begin + 1));
    heights.reserve(static_cast<std::size_t>(end - begin + 1));
    for (int r = begin; r <= end;) {
        const TCellInfo* lead = PeekCell(r, 0);
        if (lead && !lead->GetNeedDraw()) {
            ++r;
            continue;
        }
        const int height = std::clamp(lead ? lead->GetRows() : 1, 1, end - r + 1);
        TSortData& record = records.emplace_back();
        record.Row = r;
        record.RowType = FRowInfos[static_cast<std::size_t>(r)].RowType;
        heights.push_back(height);
        r += height;
    }
    // A plain cell's key is a view of its stored text; made keys (a
    // formula's value, OnGetText's, a field's) are kept here.  With a handler
    // that may change cells while the keys are read or compared, every key is
    // kept.
    std::deque<WideString> madeKeys;
    const bool keepAll = OnSortCompareFunc || OnGetText;
    const auto keyText = [&](int Row, int C) -> std::u16string_view {
        const TCellInfo* cell = PeekCell(Row, C);
        WideString text;
        if (!cell) {
            if (bound) text = GetCellText(Row, C);
            if (OnGetText) OnGetText(this, Row, C, text);
        } else if (const WideString* stored = keepAll ? nullptr : plainKeyText(cell)) {
            return *stored;
        } else {
            text = KeyText(cell);
        }
        if (text.empty()) return {};
        return madeKeys.emplace_back(std::move(text));  // a deque keeps its texts in place
    };
    // Each key column compares as numbers when every data row's text converts.
    std::vector<int> columns;  // group columns, then the sort column
    for (int i = 0; i < levelCount; ++i) columns.push_back(i);
    if (sortCol >= 0) columns.push_back(sortCol);
    const std::size_t recordCount = records.size();
    // The keys are read straight into their store, laid out as if every
    // level were numeric (a text key after each); the store is closed up
    // below for the levels that are not.
    const std::size_t columnCount = columns.size();
    std::vector<std::size_t> wideOf(columnCount);  // where column k's key stands in that layout
    for (std::size_t k = 0; k < columnCount; ++k)
        wideOf[k] = k + std::min(k, static_cast<std::size_t>(levelCount));
    const std::size_t wideStride = columnCount + static_cast<std::size_t>(levelCount);
    std::vector<bool> columnNumeric(columnCount, true);
    TScratchVector<TSortValue> keyStore(wideStride * recordCount);
    for (std::size_t i = 0; i < recordCount; ++i)
        for (std::size_t k = 0; k < columnCount; ++k) {
            TSortValue* key = &keyStore[i * wideStride + wideOf[k]];
            const bool isLevel = static_cast<int>(k) < levelCount;
            key->Text = keyText(records[i].Row, columns[k]);
            key->Asc = isLevel ? levels[k].Asc : Asc;
            key->Col = columns[k];
            if (isLevel) key[1] = TSortValue{key->Text, 0, true, columns[k]};
            if (records[i].RowType != 0 || !columnNumeric[k]) continue;
            if (!key->Text.empty() && !ReadNumberText(key->Text, key->Value)) columnNumeric[k] = false;
        }
    std::vector<bool> numeric;
    std::vector<std::size_t> keyOf(columnCount);  // where column k's key stands in Keys
    for (std::size_t k = 0; k < columnCount; ++k) {
        keyOf[k] = numeric.size();
        numeric.push_back(columnNumeric[k]);
        if (static_cast<int>(k) < levelCount && columnNumeric[k]) numeric.push_back(false);
    }
    // The records' keys, one run of them per record.  Closing up moves every
    // key to a place at or before its own, so one forward pass does it.
    const std::size_t stride = numeric.size();
    for (std::size_t i = 0; i < recordCount; ++i) {
        if (stride != wideStride)
            for (std::size_t k = 0; k < columnCount; ++k) {
                const std::size_t from = i * wideStride + wideOf[k], to = i * stride + keyOf[k];
                keyStore[to] = keyStore[from];
                if (static_cast<int>(k) < levelCount && columnNumeric[k])
                    keyStore[to + 1] = keyStore[from + 1];
            }
        records[i].Keys = std::span<const TSortValue>(keyStore.data() + i * stride, stride);
    }
    // Without a handler to show texts to, each level's text key compares by
    // its rank among the level's distinct texts: the same order as the texts
    // (equal texts share a rank), without reading a text per comparison.
    std::vector<std::size_t> textKeyOf(static_cast<std::size_t>(levelCount));
    for (std::size_t k = 0; k < textKeyOf.size(); ++k) textKeyOf[k] = keyOf[k] + (columnNumeric[k] ? 1 : 0);
    const bool ranked = !OnSortCompareFunc;
    if (ranked) {
        for (const std::size_t slot : textKeyOf) {
            std::unordered_map<std::u16string_view, std::uint32_t> ids;
            std::vector<std::u16string_view> distinct;
            for (std::size_t i = 0; i < recordCount; ++i) {
                TSortValue& key = keyStore[i * stride + slot];
                const auto [at, added] =
                    ids.try_emplace(key.Text, static_cast<std::uint32_t>(distinct.size()));
                if (added) distinct.push_back(key.Text);
                key.Value = at->second;
            }
            std::vector<std::uint32_t> order(distinct.size()), rank(distinct.size());
            for (std::size_t d = 0; d < order.size(); ++d) order[d] = static_cast<std::uint32_t>(d);
            std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
                return AnsiCompareStr(distinct[a], distinct[b]) < 0;
            });
            for (std::size_t d = 0; d < order.size(); ++d) rank[order[d]] = static_cast<std::uint32_t>(d);
            for (std::size_t i = 0; i < recordCount; ++i) {
                TSortValue& key = keyStore[i * stride + slot];
                key.Value = rank[static_cast<std::size_t>(key.Value)];
            }
            numeric[slot] = true;
        }
    }
    std::vector<TSortData*> list(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) list[i] = &records[i];
    const std::unique_ptr<bool[]> numericFlags(new bool[numeric.size() + 1]);
    for (std::size_t k = 0; k < numeric.size(); ++k) numericFlags[k] = numeric[k];
    if (!list.empty())
        QuickSort(list, 0, static_cast<int>(list.size()) - 1,
                  std::span<const bool>(numericFlags.get(), numeric.size()));

    // The old group rows sort last: they are handed out again as headers and footers.
    std::vector<int> spare;
    std::size_t dataUnits = list.size();
    while (dataUnits > 0 && list[dataUnits - 1]->RowType != 0) {
        --dataUnits;
        spare.push_back(list[dataUnits]->Row);
    }

    // The new run, in one pass over the ordered data.
    std::vector<int> footerCols;
    for (int c = 0; c < FCols; ++c)
        if (GetColumns(c)->GetFormulaType() != TFormulaType::ftNone) footerCols.push_back(c);
    // Only an average is written as a fixed value made from the sums; Sum,
    // Min and Max footers are formulas and Count needs no cell read.
    std::vector<std::size_t> summed;
    for (std::size_t f = 0; f < footerCols.size(); ++f)
        if (GetColumns(footerCols[f])->GetFormulaType() == TFormulaType::ftAvg) summed.push_back(f);
    TScratchVector<TRunRow> run;
    std::vector<TRunFooter> footers;
    run.reserve(static_cast<std::size_t>(end - begin + 1) + 16);
    std::vector<TOpenGroup> open(static_cast<std::size_t>(levelCount));
    TOpenGroup all;
    all.Sums.assign(footerCols.size(), 0);
    const auto levelText = [&](const TSortData* record, int level) {
        return record->Keys[keyOf[static_cast<std::size_t>(level)]].Text;
    };
    const auto closeGroup = [&](int level) {
        const TOpenGroup& group = open[static_cast<std::size_t>(level)];
        if (!levels[static_cast<std::size_t>(level)].Footer) return;
        TRunRow footer;
        footer.Type = 2;
        footer.Level = level + 1;
        footer.Extra = static_cast<int>(footers.size());
        footers.push_back({group.FirstData, group.LastData, group.Count, group.Sums});
        run.push_back(footer);
    };
    for (std::size_t u = 0; u < dataUnits; ++u) {
        const TSortData* record = list[u];
        int breakLevel = u == 0 ? 0 : levelCount;
        if (u > 0)
            for (int k = 0; k < levelCount; ++k)
                if (ranked ? record->Keys[textKeyOf[static_cast<std::size_t>(k)]].Value !=
                                 list[u - 1]->Keys[textKeyOf[static_cast<std::size_t>(k)]].Value
                           : levelText(record, k) != levelText(list[u - 1], k)) {
                    breakLevel = k;
                    break;
                }
        if (breakLevel < levelCount) {
            if (u > 0)
                for (int k = levelCount - 1; k >= breakLevel; --k) closeGroup(k);
            for (int k = breakLevel; k < levelCount; ++k) {
                TRunRow header;
                header.Type = 1;
                header.Level = k + 1;
                header.Extra = static_cast<int>(record - records.data());
                run.push_back(header);
                TOpenGroup& group = open[static_cast<std::size_t>(k)];
                group = TOpenGroup{};
                group.Sums.assign(footerCols.size(), 0);
            }
        }
        const int height = heights[static_cast<std::size_t>(record - records.data())];
        for (int h = 0; h < height; ++h) {
            const int source = record->Row + h;
            const int index = static_cast<int>(run.size());
            TRunRow data;
            data.Source = source;
            run.push_back(data);
            for (const std::size_t f : summed) {
                const Extended v = footerValue(PeekCell(source, footerCols[f]));
                for (TOpenGroup& group : open) group.Sums[f] += v;
                all.Sums[f] += v;
            }
            for (TOpenGroup& group : open) {
                if (group.FirstData < 0) group.FirstData = index;
                group.LastData = index;
                ++group.Count;
            }
            if (all.FirstData < 0) all.FirstData = index;
            all.LastData = index;
            ++all.Count;
        }
    }
    if (dataUnits > 0)
        for (int k = levelCount - 1; k >= 0; --k) closeGroup(k);
    if (FShowGroupFooter && dataUnits > 0) {
        TRunRow grand;
        grand.Type = 3;
        grand.Level = 0;
        grand.Extra = static_cast<int>(footers.size());
        footers.push_back({all.FirstData, all.LastData, all.Count, all.Sums});
        run.push_back(grand);
    }

    // Old group rows: recycled in turn, the rest freed.
    for (TRunRow& row : run) {
        if (row.Type == 0 || spare.empty()) continue;
        row.Source = spare.back();
        spare.pop_back();
    }
    for (const int row : spare)
        for (int c = 0; c < FCols; ++c) DeleteItem2(row * FCols + c);

    // The new run replaces the old range: row records and cell slots.
    RestoreDraw();
    const int oldCount = end - begin + 1, newCount = static_cast<int>(run.size());
    const int diff = newCount - oldCount;
    TScratchVector<int> newPlace(static_cast<std::size_t>(oldCount), -1);
    // The row records of the whole sheet after the change, made in one
    // allocation: the rows above the range, the new run, the rows below.
    std::vector<TRowInfo> infos;
    infos.reserve(FRowInfos.size() + static_cast<std::size_t>(std::max(diff, 0)));
    infos.assign(FRowInfos.begin(), FRowInfos.begin() + begin);
    infos.resize(static_cast<std::size_t>(begin + newCount));
    TScratchVector<TCellInfo*> slots(static_cast<std::size_t>(newCount) * FCols, nullptr);
    const TRowInfo fresh = defaultRowRecord(FDefaultRowHeight);
    for (int j = 0; j < newCount; ++j) {
        const TRunRow& row = run[static_cast<std::size_t>(j)];
        TRowInfo info = row.Source >= 0 ? FRowInfos[static_cast<std::size_t>(row.Source)] : fresh;
        if (row.Source >= 0) {
            newPlace[static_cast<std::size_t>(row.Source - begin)] = begin + j;
            for (int c = 0; c < FCols; ++c)
                slots[static_cast<std::size_t>(j) * FCols + c] = FCellList->Get(row.Source * FCols + c);
        }
        info.RowType = row.Type;
        info.Level = row.Level;
        info.Expanded = 0;
        info.GroupLine = 0;
        if (row.Type != 0) info.RecNo = 0;
        infos[static_cast<std::size_t>(begin + j)] = info;
    }
    // Formulas follow their rows; references below the range follow the
    // shift.  A range that ends on the range's last row ends on the new
    // run's last row: it covered every grouped row and still does (the
    // header and footer rows it takes in give a formula nothing).
    const TRangeEdgeMap rangeEdge = [end, diff](int Row, bool Bottom) {
        return Row > end || (Bottom && Row == end) ? Row + diff : Row;
    };
    for (int i = 0; i < FFormulaCells->GetCount(); ++i) {
        auto* cell = static_cast<TCellInfo*>(FFormulaCells->Get(i));
        if (!cell || cell->GetCellType() == ctRichEdit) continue;
        const WideString& text = cell->GetStoredText();
        if (!IsFormulaText(text)) continue;
        const int from = cell->GetRow();
        const int to = from < begin ? from
                       : from > end ? from + diff
                                    : newPlace[static_cast<std::size_t>(from - begin)];
        if (to < 0) continue;  // a recycled group row: emptied below
        const WideString rewritten = WideString(1, u'=').append(
            rewriteGroupedReferences(text.substr(1), from, to, end, diff, rangeEdge));
        if (rewritten != text) cell->SetStoredText(rewritten);
    }
    infos.insert(infos.end(), FRowInfos.begin() + end + 1, FRowInfos.end());
    FRowInfos.swap(infos);
    const int tailFrom = (end + 1) * FCols, tailCount = (FRows - end - 1) * FCols;
    if (diff > 0) {
        growCellList(FCellList->GetCount() + diff * FCols);
        for (int i = tailCount - 1; i >= 0; --i)
            FCellList->Put(tailFrom + diff * FCols + i, FCellList->Get(tailFrom + i));
    } else if (diff < 0) {
        for (int i = 0; i < tailCount; ++i)
            FCellList->Put(tailFrom + diff * FCols + i, FCellList->Get(tailFrom + i));
        FCellList->SetCount(FCellList->GetCount() + diff * FCols);
    }
    for (std::size_t i = 0; i < slots.size(); ++i)
        FCellList->Put(begin * FCols + static_cast<int>(i), slots[i]);
    FRows += diff;
    // The cells of the reordered rows lie anywhere in memory: each is asked
    // for a few cells ahead of its use.
    constexpr int kAhead = 16;  // cells
    const int cellCount = FRows * FCols;
    for (int r = begin; r < FRows; ++r)
        for (int c = 0; c < FCols; ++c) {
            const int index = r * FCols + c;
            if (index + kAhead < cellCount)
                if (const TCellInfo* ahead = FCellList->Get(index + kAhead)) __builtin_prefetch(ahead, 1);
            if (TCellInfo* cell = FCellList->Get(index)) cell->SetRow(r);
        }
    if (FRealRow >= FRows) setFocusCell(FRows - 1, FRealCol);
    if (FSelTop >= FRows || FSelBottom >= FRows) ClearSelection();

    // Header and footer rows emptied; the dependant index rebuilt from the
    // moved formulas (the footers add their own as they are written).
    for (int j = 0; j < newCount; ++j) {
        if (run[static_cast<std::size_t>(j)].Type == 0) continue;
        const int r = begin + j;
        for (int c = 0; c < FCols; ++c) {
            TCellInfo* cell = PeekCell(r, c);
            if (!cell) continue;
            if (cell->GetFormulaListIndex() >= 0) DeleteFormulaCell(cell);
            cell->SetStoredText(WideString());
            if (cell->GetCellType() == ctRichEdit) cell->SetRichText(WideString());
            if (cell->PeekGraphic()) cell->GetGraphic()->SetGraphic(nullptr);
        }
    }
    // The footers' ranges register as one block each.
    rebuildFormulaRefs();
    const std::unique_ptr<TBitmap> closedNode = LoadResourceBitmap("GroupClose");
    for (int j = 0; j < newCount; ++j) {
        const TRunRow& row = run[static_cast<std::size_t>(j)];
        if (row.Type == 0) continue;
        const int r = begin + j;
        if (row.Type == 1) {
            const int k = row.Level - 1;
            TCellInfo* cell = Cells(r, k);
            const WideString key(
                records[static_cast<std::size_t>(row.Extra)].Keys[keyOf[static_cast<std::size_t>(k)]].Text);
            cell->SetStoredText(key);
            if (cell->GetCellType() == ctRichEdit) cell->SetRichText(key);
            cell->GetGraphic()->SetGraphic(closedNode.get());
            cell->SetGraphicHorAlignment(taLeftJustify);
            cell->SetTextLMargin(18);
            if (FCols - k > 1) {
                // The span is applied with every other merge by CalMergeCell below.
                cell->CheckNil();
                cell->PeekRecord()->Cols = FCols - k;
                AddMergeCell(cell);
            }
        } else {
            TFooterFormulaData data;
            for (std::size_t f = 0; f < footerCols.size(); ++f) {
                const TRunFooter& footer = footers[static_cast<std::size_t>(row.Extra)];
                data.Count = footer.Count;
                data.Sum = footer.Sums[f];
                SetFooterFormula(r, footerCols[f], begin + footer.First, begin + footer.Last, data);
            }
        }
    }

    // Collapsed to the top-level headers and the grand footer, whose totals
    // are what a closed outline is read for.
    for (int j = 0; j < newCount; ++j) {
        TRowInfo& info = FRowInfos[static_cast<std::size_t>(begin + j)];
        if ((info.RowType == 1 && info.Level == 1) || info.RowType == 3) {
            info.Visible = true;
            info.Height = info.SavedHeight;
            info.UnitHeight = info.SavedUnitHeight;
        } else {
            info.Visible = false;
            info.Height = 0;
            info.UnitHeight = 0;
        }
    }

    FGroupBeginRow = begin;
    FGroupEndRow = begin + newCount - 1;
    CalTotalWH(1, begin);
    CalMergeCell();
    CalHeight(begin);
    if (bound) {
        SetActiveRecNo(FRowInfos[static_cast<std::size_t>(std::max(GetActiveRow(), 0))].RecNo);
        FRowsNumbered = true;
    }
    if (FShowPagesLine) GetPages();
    FSortingColIndex = sortCol >= 0 ? sortCol : Col;
    FSortingColASC = Asc;
    if (FColTitlePanel) FColTitlePanel->SortCol(FSortingColIndex, Asc);
    if (OnSorted) OnSorted(this, FSortingColIndex);

    // Final state: the columns carry the levels, filtering is off.
    SetGroupedFalse();
    for (int i = 0; i < levelCount; ++i) {
        TKivColumn* column = GetColumns(i);
        column->SetGrouped(true);
        column->SetGroupAscending(levels[static_cast<std::size_t>(i)].Asc);
        column->SetGroupOption(levels[static_cast<std::size_t>(i)].Footer);
        column->SetGroupIndex(i);
    }
    FGrouped = true;
    if (FOptions.Contains(kgoShowFilter)) {
        TKivGridOptions options = FOptions;
        options.Exclude(kgoShowFilter);
        SetOptions(options);
    }
    return true;
}

WideString TCustomKivGrid::rewriteGroupedReferences(const WideString& Body, int From, int To, int End,
                                                    int Diff, const TRangeEdgeMap& RangeEdge) const {
    const TFormulaScan scan = ScanFormula(Body);
    const auto shifted = [&](int row) { return row > End ? row + Diff : row; };
    WideString result;
    result.reserve(Body.size() + 4);
    std::size_t at = 0;
    const auto put = [&](std::size_t start, std::size_t length, int row, int col) {
        result.append(Body, at, start - at);
        result += GetCellLabel(row, col);
        at = start + length;
    };
    for (const TFormulaPiece& piece : scan.Pieces) {
        if (piece.Kind == TFormulaPieceKind::Label) {
            if (piece.Row < 0) continue;
            const int row = piece.Row == From ? To : shifted(piece.Row);
            if (row != piece.Row) put(piece.Start, piece.Length, row, piece.Col);
        } else if (piece.Kind == TFormulaPieceKind::Range) {
            const bool own = piece.Top == From && piece.Bottom == From;
            const bool tall = piece.Top < piece.Bottom;
            for (int k = 0; k < piece.PartCount; ++k) {
                const TFormulaLabel& part = scan.Parts[static_cast<std::size_t>(piece.FirstPart + k)];
                if (part.Row < 0) continue;
                const int row = own                                ? To
                                : tall && part.Row == piece.Top    ? RangeEdge(part.Row, false)
                                : tall && part.Row == piece.Bottom ? RangeEdge(part.Row, true)
                                                                   : shifted(part.Row);
                if (row != part.Row) put(part.Start, part.Length, row, part.Col);
            }
        }
    }
    result.append(Body, at, Body.size() - at);
    return result;
}

// ---- Footers ----

void TCustomKivGrid::SetFooterFormula(int Row, int Col, int FirstRow, int LastRow,
                                      const TFooterFormulaData& Data) {
    if (ErrorRowCol(Row, Col)) return;
    const TRowInfo& info = FRowInfos[static_cast<std::size_t>(Row)];
    if (info.RowType == 2 && Col <= info.Level - 1) return;
    const TKivColumn* column = GetColumns(Col);
    WideString text;
    const auto range = [&](const char16_t* name) {
        return WideString(name)
            .append(u"(")
            .append(GetCellLabel(FirstRow, Col))
            .append(u":")
            .append(GetCellLabel(LastRow, Col))
            .append(u")");
    };
    switch (column->GetFormulaType()) {
        case TFormulaType::ftNone:
            return;
        case TFormulaType::ftSum:
            text = range(u"=Sum");
            break;
        case TFormulaType::ftCount:
            text = IntToStr(Data.Count);
            break;
        case TFormulaType::ftMin:
            text = range(u"=Min");
            break;
        case TFormulaType::ftMax:
            text = range(u"=Max");
            break;
        case TFormulaType::ftAvg:
            text = Data.Count > 0 ? FloatToStr(Data.Sum / Data.Count) : WideString(u"0");
            break;
    }
    TCellInfo* cell = Cells(Row, Col);
    if (cell->GetFormulaListIndex() >= 0) DeleteFormulaCell(cell);
    cell->SetStoredText(text);
    if (IsFormulaText(text) && cell->GetCellType() != ctRichEdit) {
        AddFormulaCell(cell);
        AddFormulaCellList(Row, Col, text);
    }
    cell->SetFormulaNumber(true);
}

// ---- Other members ----

WideString TCustomKivGrid::groupColumnList(int Col, bool Asc) const {
    WideString list;
    for (int c = 0; c < FCols; ++c) {
        const TKivColumn* column = GetColumns(c);
        if (!column || !column->GetGrouped()) break;
        const bool asc = c == Col ? Asc : column->GetGroupAscending();
        list += IntToStr(c);
        list += asc ? (column->GetGroupOption() ? u":ASC:True;" : u":ASC:False;")
                    : (column->GetGroupOption() ? u":DESC:True;" : u":DESC:False;");
    }
    if (!list.empty()) list.pop_back();
    return list;
}

void TCustomKivGrid::ReGroup() {
    if (!FGrouped) return;
    const WideString list = groupColumnList(-1, true);
    if (!list.empty()) Group(list, FSortingColIndex, FSortingColASC);
}

void TCustomKivGrid::SetShowGroupFooter(bool Value) {
    if (Value == FShowGroupFooter) return;
    FShowGroupFooter = Value;
    ReGroup();
}

void TCustomKivGrid::CancelGroup() {
    if (!FGrouped) return;
    ++FUpdateCount;
    const int begin = FGroupBeginRow, last = std::min(FGroupEndRow + 1, FRows - 1);
    // Group rows go; data rows are shown again, in their grouped order.
    int firstGroupRow = -1;
    std::vector<TRowInfo> infos;
    std::vector<TCellInfo*> slots;
    infos.reserve(static_cast<std::size_t>(last - begin + 1));
    slots.reserve(static_cast<std::size_t>(last - begin + 1) * FCols);
    int lowestGroupRow = -1;
    for (int r = last; r >= begin; --r)
        if (FRowInfos[static_cast<std::size_t>(r)].RowType != 0) {
            lowestGroupRow = r;
            break;
        }
    if (lowestGroupRow >= 0) {
        std::vector<int> newPlace(static_cast<std::size_t>(lowestGroupRow - begin + 1), -1);
        for (int r = begin, to = begin; r <= lowestGroupRow; ++r)
            if (FRowInfos[static_cast<std::size_t>(r)].RowType == 0)
                newPlace[static_cast<std::size_t>(r - begin)] = to++;
        const int removed = static_cast<int>(std::count(newPlace.begin(), newPlace.end(), -1));
        // A range's first row goes to the first data row at or after it, its
        // last row to the last data row at or before it, so a range over the
        // outline (its headers and footers included) comes back over the same
        // data rows.  dataBefore[i]: the data rows among the first i rows.
        std::vector<int> dataBefore(newPlace.size() + 1, 0);
        for (std::size_t i = 0; i < newPlace.size(); ++i)
            dataBefore[i + 1] = dataBefore[i] + (newPlace[i] >= 0);
        const TRangeEdgeMap rangeEdge = [&](int Row, bool Bottom) {
            if (Row < begin) return Row;
            if (Row > lowestGroupRow) return Row - removed;
            const std::size_t at = static_cast<std::size_t>(Row - begin);
            return begin + (Bottom ? std::max(dataBefore[at + 1] - 1, 0) : dataBefore[at]);
        };
        // Formulas follow their rows; references below the removed rows move up.
        for (int i = 0; i < FFormulaCells->GetCount(); ++i) {
            auto* cell = static_cast<TCellInfo*>(FFormulaCells->Get(i));
            if (!cell || cell->GetCellType() == ctRichEdit) continue;
            const WideString& text = cell->GetStoredText();
            if (!IsFormulaText(text)) continue;
            const int from = cell->GetRow();
            const int to = from < begin            ? from
                           : from > lowestGroupRow ? from - removed
                                                   : newPlace[static_cast<std::size_t>(from - begin)];
            if (to < 0) continue;  // a group row: freed below
            const WideString rewritten = WideString(1, u'=').append(
                rewriteGroupedReferences(text.substr(1), from, to, lowestGroupRow, -removed, rangeEdge));
            if (rewritten != text) cell->SetStoredText(rewritten);
        }
        // The dependant index is rebuilt below: emptied now, the freed
        // footers have nothing to take out of it one by one.
        FFormulaRefs->clear();
        for (int r = begin; r <= lowestGroupRow; ++r) {
            TRowInfo info = FRowInfos[static_cast<std::size_t>(r)];
            if (info.RowType != 0) {
                if (firstGroupRow < 0) firstGroupRow = r;
                for (int c = 0; c < FCols; ++c) DeleteItem2(r * FCols + c);
                continue;
            }
            info.GroupLine = 0;
            info.Level = 0;
            info.Expanded = 0;
            info.Visible = true;
            info.Height = info.SavedHeight;
            info.UnitHeight = info.SavedUnitHeight;
            infos.push_back(info);
            for (int c = 0; c < FCols; ++c) slots.push_back(FCellList->Get(r * FCols + c));
        }
        RestoreDraw();
        FRowInfos.erase(FRowInfos.begin() + begin, FRowInfos.begin() + lowestGroupRow + 1);
        FRowInfos.insert(FRowInfos.begin() + begin, infos.begin(), infos.end());
        const int tailFrom = (lowestGroupRow + 1) * FCols, tailCount = (FRows - lowestGroupRow - 1) * FCols;
        for (std::size_t i = 0; i < slots.size(); ++i)
            FCellList->Put(begin * FCols + static_cast<int>(i), slots[i]);
        for (int i = 0; i < tailCount; ++i)
            FCellList->Put(begin * FCols + static_cast<int>(slots.size()) + i, FCellList->Get(tailFrom + i));
        FCellList->SetCount(FCellList->GetCount() - removed * FCols);
        FRows -= removed;
        for (int r = begin; r < FRows; ++r)
            for (int c = 0; c < FCols; ++c)
                if (TCellInfo* cell = FCellList->Get(r * FCols + c)) cell->SetRow(r);
        if (FRealRow >= FRows) setFocusCell(FRows - 1, FRealCol);
        if (FSelTop >= FRows || FSelBottom >= FRows) ClearSelection();
        rebuildFormulaRefs();
        CalMergeCell();
    }
    SetGroupedFalse();
    FGroupBeginRow = 0;
    FGroupEndRow = -1;
    LowerUpdateCount();
    if (firstGroupRow >= 0) {
        CalTotalWH(1, firstGroupRow);
        CalHeight(firstGroupRow);
    }
    UpdateFormula(false);
}

void TCustomKivGrid::SetGroupedFalse() {
    FGrouped = false;
    for (int c = 0; c < FCols; ++c)
        if (TKivColumn* column = GetColumns(c)) {
            column->SetGrouped(false);
            column->SetGroupIndex(-1);
        }
}

int TCustomKivGrid::RowType(int Row, int& State, int& Level) const {
    State = 0;
    Level = -1;
    if (Row < 0 || Row >= FRows) return 0;
    const TRowInfo& info = FRowInfos[static_cast<std::size_t>(Row)];
    if (info.RowType == 1) State = info.Expanded;
    if (FGrouped && info.Level > 0) Level = info.Level - 1;
    return info.RowType;
}

bool TCustomKivGrid::CellIsReadOnly(int Row, int Col) const {
    if (Row < 0 || Row >= FRows) return false;
    if (FRowInfos[static_cast<std::size_t>(Row)].RowType != 0) return true;
    const TKivColumn* column = GetColumns(Col);
    return column && column->GetGrouped() && Row >= FGroupBeginRow && Row <= FGroupEndRow;
}

bool TCustomKivGrid::CellTextCanDraw(int Row, int Col) const { return !GroupHidesText(Row, Col); }

}  // namespace kiv
