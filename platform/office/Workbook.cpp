// The workbook model: style interning, cells, merges, sizes and addresses.
#include "platform/office/Workbook.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <queue>

#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"

namespace kiv::office {

// ---- Styles ----

namespace {

// Folds v into h using a fixed constant and shifts of h, so the order of the calls matters: the
// same values mixed in another order give another hash.
void HashMix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

}  // namespace

// Covers every field that the defaulted operator== compares, so equal styles always hash equal,
// which Intern relies on. FillColor is included even when HasFill is false, just as equality
// compares it.
std::size_t TXlStyle::Hash() const {
    std::size_t h = std::hash<std::u16string>()(NumberFormat);
    HashMix(h, std::hash<std::u16string>()(FontName));
    HashMix(h, std::hash<double>()(FontSize));
    HashMix(h, FontColor);
    // The six flags take bits 0 to 5, Underline starts at bit 8, HAlign at 12 and VAlign at 16.
    // The largest enum values are 4, 7 and 4, so each fits in four bits and no two fields share a
    // bit.
    HashMix(h, (Bold ? 1u : 0u) | (Italic ? 2u : 0u) | (Strike ? 4u : 0u) | (HasFill ? 8u : 0u) |
                   (Wrap ? 16u : 0u) | (Shrink ? 32u : 0u) | (static_cast<unsigned>(Underline) << 8) |
                   (static_cast<unsigned>(HAlign) << 12) | (static_cast<unsigned>(VAlign) << 16));
    HashMix(h, FillColor);
    for (const TXlBorder& b : Borders) HashMix(h, (static_cast<std::size_t>(b.Style) << 32) | b.Color);
    return h;
}

// The default style is interned first, so it gets index 0, the index a cell's StyleId of 0 refers
// to.
TXlStyleTable::TXlStyleTable() { Intern(TXlStyle()); }

// Hash collisions are possible, so each candidate with the same hash is checked with full
// equality. A new style takes the next index, so indices stay stable and are never reused.
std::uint32_t TXlStyleTable::Intern(const TXlStyle& style) {
    const std::size_t h = style.Hash();
    auto [first, last] = FByHash.equal_range(h);
    for (auto it = first; it != last; ++it)
        if (FStyles[it->second] == style) return it->second;
    const auto id = static_cast<std::uint32_t>(FStyles.size());
    FStyles.push_back(style);
    FByHash.emplace(h, id);
    return id;
}

// ---- Cells ----

// The cells of `row`, made when missing and `make` is set.  The row reached
// last is kept at hand: cells are mostly reached along a row.
TXlSheet::TRowCells* TXlSheet::RowCells(int row, bool make) {
    // The cached pointer stays good while rows are added, because std::map nodes do not move.
    // EraseCell, PlaceCells and Clear reset it.
    if (FLastRow && FLastRowNumber == row) return FLastRow;
    std::map<int, TRowCells>::iterator rowIt;
    // A row past the last one is added with an end hint. Without make there is nothing to find,
    // since no row lies beyond the last.
    if (FRows.empty() || row > FRows.rbegin()->first) {
        if (!make) return nullptr;
        // A new last row is laid out like the one before it.
        const std::size_t expected = FRows.empty() ? 0 : FRows.rbegin()->second.size();
        rowIt = FRows.try_emplace(FRows.end(), row);
        rowIt->second.reserve(expected);
    } else if (make) {
        // try_emplace leaves a row that already exists untouched.
        rowIt = FRows.try_emplace(row).first;
    } else {
        rowIt = FRows.find(row);
        if (rowIt == FRows.end()) return nullptr;
    }
    FLastRow = &rowIt->second;
    FLastRowNumber = row;
    return FLastRow;
}

TXlCell* TXlSheet::Locate(int row, int col) {
    // Only Reach sets FLastCell. Locate reads that cache but does not update it.
    const std::uint64_t key = Key(row, col);
    if (FLastCell && FLastKey == key) return FLastCell;
    TRowCells* found = RowCells(row, false);
    if (!found) return nullptr;
    TRowCells& cells = *found;
    // Each row's cells are kept sorted by column, so a binary search finds the column or the place
    // it would go.
    const auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const auto& entry, int c) { return entry.first < c; });
    return at != cells.end() && at->first == col ? &at->second : nullptr;
}

// Locate is not const because RowCells refreshes the cached row pointer, even when called just to
// look a cell up.
const TXlCell* TXlSheet::Find(int row, int col) const {
    return const_cast<TXlSheet*>(this)->Locate(row, col);
}

TXlCell* TXlSheet::FindMutable(int row, int col) { return Locate(row, col); }

// Inserting into a row's vector moves the cells after the insertion point. That is why a reference
// from At lasts only until the next cell is made.
TXlCell& TXlSheet::Reach(int row, int col) {
    const std::uint64_t key = Key(row, col);
    TRowCells& cells = *RowCells(row, true);
    TXlCell* cell = nullptr;
    // Example: a row holding columns 1, 2 and 5 appends column 7 at the end, while column 3 is
    // inserted before 5.
    if (cells.empty() || cells.back().first < col) {
        cell = &cells.emplace_back(col, TXlCell()).second;
    } else {
        auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                   [](const auto& entry, int c) { return entry.first < c; });
        if (at == cells.end() || at->first != col) at = cells.emplace(at, col, TXlCell());
        cell = &at->second;
    }
    FLastKey = key;
    FLastCell = cell;
    return *cell;
}

void TXlSheet::EraseCell(int row, int col) {
    // Both caches are dropped because erasing shifts the row's cells and may remove the row's
    // vector altogether.
    FLastCell = nullptr;
    FLastRow = nullptr;
    const auto it = FRows.find(row);
    if (it == FRows.end()) return;
    TRowCells& cells = it->second;
    const auto at = std::lower_bound(cells.begin(), cells.end(), col,
                                     [](const auto& entry, int c) { return entry.first < c; });
    if (at == cells.end() || at->first != col) return;
    cells.erase(at);
    // Removing a row once it is empty keeps the rule that every kept row holds at least one cell.
    if (cells.empty()) FRows.erase(it);
}

// Keys sort by row, then by column, so one run of equal KeyRow values holds one row's cells, in
// column order.
void TXlSheet::PlaceCells(std::vector<std::pair<std::uint64_t, TXlCell>> cells) {
    FLastCell = nullptr;
    FLastRow = nullptr;
    for (std::size_t i = 0; i < cells.size();) {
        const int row = KeyRow(cells[i].first);
        // Creates the row if it is missing. The run always has at least one incoming cell, so the
        // row never ends up empty.
        TRowCells& existing = FRows[row];
        TRowCells merged;
        merged.reserve(existing.size() + 1);
        auto kept = existing.begin();
        // Example: existing columns 2 and 5, incoming columns 3, 5 and 5. Column 2 is copied, then
        // 3 is added. At the first 5 the old 5 is skipped and the incoming one added. The second
        // incoming 5 overwrites merged.back(), giving 2, 3 and the last 5.
        for (; i < cells.size() && KeyRow(cells[i].first) == row; ++i) {
            const int col = KeyCol(cells[i].first);
            for (; kept != existing.end() && kept->first < col; ++kept) merged.push_back(std::move(*kept));
            if (kept != existing.end() && kept->first == col) ++kept;
            if (!merged.empty() && merged.back().first == col)
                merged.back().second = std::move(cells[i].second);
            else
                merged.emplace_back(col, std::move(cells[i].second));
        }
        for (; kept != existing.end(); ++kept) merged.push_back(std::move(*kept));
        // After the swap, the old row's moved-from cells are destroyed along with merged.
        existing.swap(merged);
    }
}

// ---- Merges ----

namespace {

// The node of `row`'s path at level t (t trailing zero bits): the row itself
// at its own level, an ancestor above it, a harmless miss below.
int MergePathNode(int row, int level) {
    const auto r = static_cast<unsigned>(row);
    // Clears the bits at and below level, then sets bit level. For row 12: level 2 gives 12
    // itself, level 3 gives 8, level 4 gives 16, and level 1 gives 14, a node whose span cannot
    // hold row 12.
    return static_cast<int>(((r >> (level + 1)) << (level + 1)) | (1u << level));
}

// Levels 0 to 20 reach node 2^20, which is kMaxRows.
constexpr int kMergeLevelCount = 21;  // rows up to 2^20

}  // namespace

int TXlSheet::MergeNodeOf(const TXlRange& area) {
    // The number in Row1..Row2 with the most trailing zero bits: Row2 with
    // the bits cleared below the highest bit where Row1 - 1 and Row2 differ.
    const auto above = static_cast<unsigned>(area.Row1 - 1), last = static_cast<unsigned>(area.Row2);
    // Example: rows 5..7 give above 4 and last 7, whose XOR is 3, so high is 1 and the result is 7
    // with bit 0 cleared, which is 6. Rows 3..9 give 8. A single row 5 gives 5.
    const int high = std::bit_width(above ^ last) - 1;
    return static_cast<int>(last & ~((1u << high) - 1));
}

const TXlSheet::TMergeNode* TXlSheet::MergeNode(int node) const {
    const auto it = FMergeIndex.find(node);
    return it == FMergeIndex.end() ? nullptr : &it->second;
}

void TXlSheet::AddMerge(const TXlRange& area) {
    // No overlap check is made here. Merge runs Unmerge first and SetMerges runs its sweep first,
    // so the areas at one node never share a first column.
    const int node = MergeNodeOf(area);
    FMergeIndex[node].emplace(area.Col1, static_cast<std::uint32_t>(FMerges.size()));
    // The per-level counts let lookups skip levels that hold no areas.
    ++FMergesAtLevel[std::countr_zero(static_cast<unsigned>(node))];
    FMerges.push_back(area);
}

// The last area takes the removed one's place.
void TXlSheet::RemoveMerge(std::uint32_t index) {
    // Swap-and-pop: for example, removing index 2 of 5 moves the area at index 4 into slot 2, and
    // its index entry is rewritten to match.
    const TXlRange area = FMerges[index];
    const int node = MergeNodeOf(area);
    const auto it = FMergeIndex.find(node);
    it->second.erase(area.Col1);
    if (it->second.empty()) FMergeIndex.erase(it);
    --FMergesAtLevel[std::countr_zero(static_cast<unsigned>(node))];
    if (index + 1 != FMerges.size()) {
        const TXlRange& moved = FMerges.back();
        FMergeIndex[MergeNodeOf(moved)][moved.Col1] = index;
        FMerges[index] = moved;
    }
    FMerges.pop_back();
}

void TXlSheet::Merge(const TXlRange& area) {
    // A single cell is never stored, and Merge then leaves existing merges untouched.
    if (area.IsSingle()) return;
    // Removing every overlapping area first keeps merges from overlapping.
    Unmerge(area);
    AddMerge(area);
}

void TXlSheet::Unmerge(const TXlRange& area) {
    if (FMerges.empty()) return;
    std::vector<std::uint32_t> found;
    // The areas of one node never share a column: those reaching into the
    // area's columns are one run in the order of their first columns.
    auto scan = [&](const TMergeNode& n) {
        // Example: a node holding columns 1-3, 5-8 and 10-12, scanned for columns 4-10.
        // upper_bound(4) lands on 5-8, and 1-3 ends before 4, so 5-8 and 10-12 are tested.
        // Intersects also checks the rows.
        auto it = n.upper_bound(area.Col1);
        if (it != n.begin() && FMerges[std::prev(it)->second].Col2 >= area.Col1) --it;
        for (; it != n.end() && it->first <= area.Col2; ++it)
            if (FMerges[it->second].Intersects(area)) found.push_back(it->second);
    };
    // Every area at a node inside the rows crosses them; an area at a node
    // outside reaches in only by holding the first or the last row, so its
    // node lies on that row's path.
    for (auto it = FMergeIndex.lower_bound(area.Row1); it != FMergeIndex.end() && it->first <= area.Row2;
         ++it)
        scan(it->second);
    for (int level = 0; level < kMergeLevelCount; ++level) {
        if (FMergesAtLevel[level] == 0) continue;
        // These conditions skip nodes already scanned by the loop above. A node of Row2's path
        // lying below Row1 whose area holds Row2 also holds Row1, so Row1's path already covers
        // it. This is why below is only taken past Row2.
        const int above = MergePathNode(area.Row1, level), below = MergePathNode(area.Row2, level);
        if (const TMergeNode* n = above < area.Row1 || above > area.Row2 ? MergeNode(above) : nullptr)
            scan(*n);
        if (const TMergeNode* n = below != above && below > area.Row2 ? MergeNode(below) : nullptr) scan(*n);
    }
    // From the highest index down, so that no area still to go is moved.
    std::sort(found.begin(), found.end(), std::greater<>());
    for (const std::uint32_t index : found) RemoveMerge(index);
}

void TXlSheet::SetMerges(const std::vector<TXlRange>& areas) {
    FMerges.clear();
    FMergeIndex.clear();
    std::fill(std::begin(FMergesAtLevel), std::end(FMergesAtLevel), 0);
    std::vector<std::uint32_t> order;
    order.reserve(areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i)
        if (!areas[i].IsSingle()) order.push_back(static_cast<std::uint32_t>(i));
    // The sort is stable, so areas starting on the same row keep the given order, which decides
    // which of two overlapping areas wins.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return areas[a].Row1 < areas[b].Row1; });
    // A sweep down the rows: the kept areas crossing the current row never
    // share a column, so an area meets a kept one exactly when it overlaps
    // a neighbour in the order of first columns.
    std::map<int, const TXlRange*> crossing;  // by first column
    using TEnd = std::pair<int, int>;         // last row, first column
    // A min-heap on last row lets areas that end above the current first row leave crossing in
    // order.
    std::priority_queue<TEnd, std::vector<TEnd>, std::greater<>> ends;
    for (const std::uint32_t i : order) {
        const TXlRange& area = areas[i];
        // The comparison is strict: an area ending on Row1 still crosses it and can conflict.
        while (!ends.empty() && ends.top().first < area.Row1) {
            crossing.erase(ends.top().second);
            ends.pop();
        }
        // Example: with columns 2-4 and 8-9 crossing, columns 5-7 are kept, because 8 > 7 and 4 <
        // 5. Columns 4-6 are dropped, because the run 2-4 reaches column 4.
        const auto next = crossing.upper_bound(area.Col1);
        if (next != crossing.end() && next->first <= area.Col2) continue;
        if (next != crossing.begin() && std::prev(next)->second->Col2 >= area.Col1) continue;
        crossing.emplace_hint(next, area.Col1, &area);
        ends.emplace(area.Row2, area.Col1);
        AddMerge(area);
    }
}

// Only rows 1..kMaxRows are searched; any other row returns the cell itself.
TXlRange TXlSheet::MergeArea(int row, int col) const {
    if (!FMerges.empty() && row >= 1 && row <= kMaxRows) {
        for (int level = 0; level < kMergeLevelCount; ++level) {
            if (FMergesAtLevel[level] == 0) continue;
            const TMergeNode* n = MergeNode(MergePathNode(row, level));
            if (!n) continue;
            // Areas at one node never share a column, so only the one with the greatest first
            // column not after col can hold it. Contains then checks both row and column.
            const auto it = n->upper_bound(col);
            if (it == n->begin()) continue;
            const TXlRange& m = FMerges[std::prev(it)->second];
            if (m.Contains(row, col)) return m;
        }
    }
    return TXlRange{row, col, row, col};
}

// ---- Sizes ----

void TXlColumns::Split(int col) {
    // Example: a run 3..8 split at 5 becomes 3..4 and 5..8 with the same size. Splitting at a
    // run's first column, or outside any run, changes nothing.
    auto it = FSpans.upper_bound(col);
    if (it == FSpans.begin()) return;
    --it;
    if (it->first >= col || it->second.Last < col) return;
    FSpans.emplace_hint(std::next(it), col, TSpan{it->second.Last, it->second.Column});
    it->second.Last = col - 1;
}

void TXlColumns::Set(int first, int last, const TXlColumn& column) {
    // Cutting at both edges first makes every run inside first..last start within it. The erase
    // then removes them all, and its result serves as the insertion hint.
    Split(first);
    Split(last + 1);
    const auto end = FSpans.lower_bound(last + 1);
    FSpans.emplace_hint(FSpans.erase(FSpans.lower_bound(first), end), first, TSpan{last, column});
}

const TXlColumn* TXlColumns::Find(int col) const {
    // The run with the greatest first column not after col is the only one that can hold it.
    auto it = FSpans.upper_bound(col);
    if (it == FSpans.begin()) return nullptr;
    --it;
    return it->second.Last >= col ? &it->second.Column : nullptr;
}

double TXlSheet::ColumnWidth(int col) const {
    const TXlColumn* c = Columns.Find(col);
    if (!c) return kDefaultColumnWidth;
    // A hidden column reports 0 but keeps its Width for when it is shown again.
    return c->Hidden ? 0 : c->Width;
}

double TXlSheet::RowHeight(int row) const {
    auto it = Rows.find(row);
    if (it == Rows.end()) return kDefaultRowHeight;
    return it->second.Hidden ? 0 : it->second.Height;
}

void TXlSheet::Clear() {
    // The caches point into FRows and would dangle once it is cleared.
    FLastCell = nullptr;
    FLastRow = nullptr;
    FRows.clear();
    // An empty list resets the merge index and the per-level counts as well.
    SetMerges({});
    Columns.clear();
    Rows.clear();
    Pictures.clear();
}

TXlRange TXlSheet::UsedRange() const {
    bool any = false;
    TXlRange r;
    auto take = [&](int row1, int col1, int row2, int col2) {
        if (!any) {
            r = TXlRange{row1, col1, row2, col2};
            any = true;
            return;
        }
        r.Row1 = std::min(r.Row1, row1);
        r.Col1 = std::min(r.Col1, col1);
        r.Row2 = std::max(r.Row2, row2);
        r.Col2 = std::max(r.Col2, col2);
    };
    for (const auto& [row, cells] : FRows)
        for (const auto& [col, cell] : cells) {
            // A cell counts if it has a value, a formula or a non-default style. HasComment is not
            // tested here.
            if (cell.Kind == TXlValueKind::Empty && cell.Formula.empty() && cell.StyleId == 0) continue;
            take(row, col, row, col);
        }
    for (const TXlRange& m : FMerges) take(m.Row1, m.Col1, m.Row2, m.Col2);
    // TXlRange{} is A1 alone.
    return any ? r : TXlRange{};
}

// ---- Workbook ----

TXlWorkbook::TXlWorkbook() { Sheets.push_back(std::make_unique<TXlSheet>(u"Sheet1")); }

int TXlWorkbook::FindSheet(std::u16string_view name) const {
    // The first matching sheet wins.
    for (std::size_t i = 0; i < Sheets.size(); ++i)
        if (AnsiCompareText(Sheets[i]->Name, name) == 0) return static_cast<int>(i);
    return -1;
}

bool IsValidSheetName(std::u16string_view name) {
    if (name.empty() || name.size() > 31) return false;
    return name.find_first_of(u"[]:*?/\\") == std::u16string_view::npos;
}

// ---- Addresses ----

WideString ColumnLetters(int col) {
    WideString s;
    while (col > 0) {
        // Letters are a base-26 numeral with no zero digit. For example, 28 gives d = 1 ('B') and
        // col = 1, then d = 0 ('A'), so the result is "AB". A col of 0 or less gives an empty
        // string.
        const int d = (col - 1) % 26;
        s.insert(s.begin(), static_cast<char16_t>(u'A' + d));
        col = (col - 1) / 26;
    }
    return s;
}

int ColumnFromLetters(std::u16string_view letters) {
    if (letters.empty() || letters.size() > 3) return 0;
    int col = 0;
    for (char16_t c : letters) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c < u'A' || c > u'Z') return 0;
        col = col * 26 + (c - u'A' + 1);
    }
    // "XFD" is 24*676 + 6*26 + 4 = 16384, the last column, so any three letters past it answer 0.
    return col <= kMaxCols ? col : 0;
}

namespace {

// Reads a cell address ("B3", "$B$3") from `at`; answers where it ends, or
// npos when there is none.  Letters and digits are taken in one pass: every
// body cell of a sheet export names its range this way, twice.
std::size_t ReadCellAddress(std::u16string_view text, std::size_t at, int& row, int& col) {
    constexpr std::size_t kNone = std::u16string_view::npos;
    std::size_t i = at;
    if (i < text.size() && text[i] == u'$') ++i;
    int c = 0;
    const std::size_t letters = i;
    for (; i < text.size(); ++i) {
        char16_t ch = text[i];
        if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
        if (ch < u'A' || ch > u'Z') break;
        // A fourth letter means more than three, beyond any column.
        if (i - letters == 3) return kNone;
        c = c * 26 + (ch - u'A' + 1);
    }
    if (i == letters || c > kMaxCols) return kNone;
    if (i < text.size() && text[i] == u'$') ++i;
    // The row must start with 1-9, which rules out row 0 and leading zeros.
    if (i >= text.size() || text[i] < u'1' || text[i] > u'9') return kNone;
    long r = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        r = r * 10 + (text[i] - u'0');
        // Stopping once r passes kMaxRows keeps a long run of digits from overflowing.
        if (r > kMaxRows) return kNone;
    }
    row = static_cast<int>(r);
    col = c;
    return i;
}

}  // namespace

bool ParseCellAddress(std::u16string_view text, int& row, int& col) {
    int r = 0, c = 0;
    // The whole text must be one address; row and col are left unchanged on failure.
    if (ReadCellAddress(text, 0, r, c) != text.size()) return false;
    row = r;
    col = c;
    return true;
}

bool ParseRangeAddress(std::u16string_view text, TXlRange& range) {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    const std::size_t first = ReadCellAddress(text, 0, r1, c1);
    // An address alone is a one-cell range.
    if (first == text.size()) {
        range = TXlRange{r1, c1, r1, c1};
        return true;
    }
    // A trailing colon or extra text after the second address fails. Example: "B2:" gives npos for
    // the second read.
    if (first == std::u16string_view::npos || text[first] != u':' ||
        ReadCellAddress(text, first + 1, r2, c2) != text.size())
        return false;
    // Corners are ordered: "C4:A1" becomes A1:C4.
    range = TXlRange{std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2)};
    return true;
}

WideString RangeAddress(const TXlRange& range) {
    WideString s = ColumnLetters(range.Col1);
    s.append(IntToStr(range.Row1));
    // A single cell is written as one address.
    if (!range.IsSingle()) s.append(u":").append(ColumnLetters(range.Col2)).append(IntToStr(range.Row2));
    return s;
}

}  // namespace kiv::office
