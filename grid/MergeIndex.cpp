// TMergeIndex: the merge masters' list and the index over their areas (see
// the header for the shape).
//
//   ---- The list ----        Add, Remove, Reindex, Clear, Pack, Masters
//   ---- The index ----       index / unindex one entry, rebuild, MarkMoved,
//                             Refresh, Meeting, Covering, LastRow, LastCol
//   ---- Consistency ----     Check
#include "grid/MergeIndex.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace kiv {

namespace {

// Whether an area takes slots in the row buckets.
bool takesSlots(const TMergeArea& Area) { return !Area.Empty() && Area.Top >= 0; }

// Formats an area as its inclusive row and column ranges, for the messages that Check returns.
std::string describeArea(const TMergeArea& Area) {
    return "rows " + std::to_string(Area.Top) + "-" + std::to_string(Area.Bottom) + ", columns " +
           std::to_string(Area.Left) + "-" + std::to_string(Area.Right);
}

// Lowers a tally and erases its key once the count reaches zero. This keeps the tally maps holding
// only keys that some indexed area still ends on, which Check requires when it compares them with
// tallies it builds afresh.
void countDown(std::map<int, int>& Tally, int Key) {
    const auto found = Tally.find(Key);
    if (found != Tally.end() && --found->second <= 0) Tally.erase(found);
}

}  // namespace

TMergeIndex::TMergeIndex(TObjList& List, TAreaOf AreaOf) : FList(List), FAreaOf(std::move(AreaOf)) {}

// ---- The list ----

void TMergeIndex::Add(void* Master) {
    // A null master is ignored, and a master that is already known is only reindexed, so it never
    // takes a second place in the list.
    if (!Master) return;
    const auto found = FEntries.find(Master);
    if (found != FEntries.end()) {
        Reindex(Master);
        return;
    }
    // The entry's position is the list count before the append. Because that count includes holes,
    // it is the place where FList.Add puts the master. For example, with 3 places the master lands
    // at place 3.
    const auto added = FEntries.emplace(Master, TEntry{FList.GetCount(), TMergeArea{}}).first;
    try {
        FList.Add(Master);
    } catch (...) {
        FEntries.erase(added);
        throw;
    }
    index(Master, added->second);
}

void TMergeIndex::Remove(const void* Master) {
    const auto found = FEntries.find(Master);
    if (found == FEntries.end()) return;
    // The area stored in the entry is unindexed, not the master's current area, because the slots
    // were laid down under the stored one.
    unindex(Master, found->second);
    // The place is nulled rather than erased, so the positions stored in the other entries stay
    // valid.
    FList.Put(found->second.Position, nullptr);
    FEntries.erase(found);
    ++FHoles;
    // Holes at the tail are trimmed at once. For example, [A, null, null] shrinks to [A] with no
    // holes left, so the squeeze check below sees only interior holes.
    dropTrailingHoles();
    // Squeezed once the holes outnumber the masters: each squeeze follows as
    // many removals as it moves entries.
    if (FHoles > 16 && FHoles > Count()) Pack();
}

void TMergeIndex::Reindex(const void* Master) {
    const auto found = FEntries.find(Master);
    if (found == FEntries.end()) return;
    // A span set again to what it was (every span, when the merges are
    // applied again after a structure change) leaves its slots as they are.
    if (!FStale && FAreaOf(Master) == found->second.Area) return;
    // While the index is stale, unindex and index both return at once, and the next rebuild reads
    // every area afresh.
    unindex(Master, found->second);
    index(Master, found->second);
}

void TMergeIndex::Clear() {
    FEntries.clear();
    FRowSlots.clear();
    // Swapping with an empty vector releases the block table's memory, which clear would keep.
    std::vector<std::vector<TSlot>>().swap(FBlockSlots);
    FLastRows.clear();
    FLastCols.clear();
    FList.Clear();
    FHoles = 0;
    FStale = false;
}

void TMergeIndex::dropTrailingHoles() {
    int count = FList.GetCount();
    // The loop stops once FHoles reaches zero, so it never trims more places than it counts as
    // holes.
    while (count > 0 && FHoles > 0 && FList.Get(count - 1) == nullptr) {
        --count;
        --FHoles;
    }
    FList.SetCount(count);
}

void TMergeIndex::Pack() {
    if (FHoles == 0) return;
    // Masters are compacted in their order, and each entry's position is updated as it moves. For
    // example, [A, null, B] becomes [A, B], with B now at place 1.
    int to = 0;
    for (int from = 0; from < FList.GetCount(); ++from) {
        void* master = FList.Get(from);
        if (!master) continue;
        const auto found = FEntries.find(master);
        if (found != FEntries.end()) found->second.Position = to;
        FList.Put(to++, master);
    }
    FList.SetCount(to);
    FHoles = 0;
}

std::vector<void*> TMergeIndex::Masters() const {
    std::vector<void*> masters;
    masters.reserve(FEntries.size());
    // The masters come back in list order with the holes skipped.
    for (int i = 0; i < FList.GetCount(); ++i)
        if (void* master = FList.Get(i)) masters.push_back(master);
    return masters;
}

// ---- The index ----

std::vector<TMergeIndex::TSlot>& TMergeIndex::bucket(const TMergeArea& Area, int Row) {
    // Areas that are not tall get one bucket per row, which operator[] creates on demand. Tall
    // areas share a bucket per block of kBlockRows rows, and the table grows to reach the block.
    if (!tall(Area)) return FRowSlots[Row];
    const auto at = static_cast<std::size_t>(Row / kBlockRows);
    if (at >= FBlockSlots.size()) FBlockSlots.resize(at + 1);
    return FBlockSlots[at];
}

void TMergeIndex::index(const void* Master, TEntry& Entry) {
    // A stale index is rebuilt from the entries as a whole.
    if (FStale) return;
    // The area is stored here, and unindex and Reindex later compare with or remove exactly this
    // area.
    Entry.Area = FAreaOf(Master);
    const TMergeArea& area = Entry.Area;
    if (!takesSlots(area)) return;
    try {
        const TSlot slot{const_cast<void*>(Master), area.Top, area.Left, area.Right, area.Bottom};
        const int step = tall(area) ? kBlockRows : 1;
        // The last block first: its bucket sizes the table once.
        if (tall(area)) bucket(area, area.Bottom);
        // A tall area whose Top is in block b and whose Bottom is in block c visits blocks b to c
        // once each. Each step of kBlockRows raises row / step by exactly one. Any other area
        // visits every row from Top to Bottom.
        for (int row = area.Top; row / step <= area.Bottom / step; row += step) {
            std::vector<TSlot>& slots = bucket(area, row);
            if (tall(area))
                slots.push_back(slot);
            else
                slots.insert(std::upper_bound(slots.begin(), slots.end(), slot.Left, startsAfter), slot);
        }
        // The tallies count areas per bottom row and per right column, so their largest keys
        // answer LastRow and LastCol.
        ++FLastRows[area.Bottom];
        ++FLastCols[area.Right];
    } catch (...) {
        // Half indexed: everything is taken again at the next question.
        FStale = true;
        throw;
    }
}

void TMergeIndex::unindex(const void* Master, const TEntry& Entry) {
    if (FStale || !takesSlots(Entry.Area)) return;
    const TMergeArea& area = Entry.Area;
    const int step = tall(area) ? kBlockRows : 1;
    const auto mine = [Master](const TSlot& s) { return s.Master == Master; };
    for (int row = area.Top; row / step <= area.Bottom / step; row += step) {
        if (tall(area)) {
            std::vector<TSlot>& slots = bucket(area, row);
            const auto slot = std::find_if(slots.begin(), slots.end(), mine);
            if (slot == slots.end()) continue;
            *slot = slots.back();
            slots.pop_back();
            continue;
        }
        // A row's bucket leaves the map with its last slot.
        const auto found = FRowSlots.find(row);
        if (found == FRowSlots.end()) continue;
        std::vector<TSlot>& slots = found->second;
        const auto slot = std::find_if(slots.begin(), slots.end(), mine);
        // Erasing in place keeps the row bucket in column order.
        if (slot != slots.end()) slots.erase(slot);
        if (slots.empty()) FRowSlots.erase(found);
    }
    countDown(FLastRows, area.Bottom);
    countDown(FLastCols, area.Right);
}

void TMergeIndex::rebuild() {
    FRowSlots.clear();
    std::vector<std::vector<TSlot>>().swap(FBlockSlots);
    FLastRows.clear();
    FLastCols.clear();
    // The stale flag must be cleared before the loop, because index does nothing while it is set.
    // If an index call throws, the flag is set again and the next query retries.
    FStale = false;
    // In list order, so that the buckets come out the same every time.
    for (int i = 0; i < FList.GetCount(); ++i) {
        void* master = FList.Get(i);
        if (!master) continue;
        const auto found = FEntries.find(master);
        if (found != FEntries.end()) index(master, found->second);
    }
}

void TMergeIndex::MarkMoved() {
    // An empty index has nothing to rebuild.
    if (!FEntries.empty()) FStale = true;
}

void TMergeIndex::Refresh() {
    if (FStale) rebuild();
}

void TMergeIndex::Meeting(const TMergeArea& Area, std::vector<void*>& Out) {
    Out.clear();
    Refresh();
    // An empty area, or one wholly above row 0, meets nothing. Slots only exist for areas with Top
    // >= 0.
    if (Area.Empty() || Area.Bottom < 0) return;
    const int first = std::max(Area.Top, 0);
    // The bounds are inclusive on both sides, so areas that share only a border row or column
    // still meet.
    const auto meets = [&Area](const TSlot& slot) {
        return slot.Left <= Area.Right && slot.Right >= Area.Left && slot.Top <= Area.Bottom &&
               slot.Bottom >= Area.Top;
    };
    // Each area is answered from the first of its rows (blocks) inside Area.
    for (auto at = FRowSlots.lower_bound(first); at != FRowSlots.end() && at->first <= Area.Bottom; ++at)
        for (const TSlot& slot : at->second)
            if (meets(slot) && at->first == std::max(slot.Top, first)) Out.push_back(slot.Master);
    // The last block is clamped to the table, and an empty table gives -1, which skips the loop.
    // The subtraction is done in long long so that size 0 yields -1.
    const int lastBlock = static_cast<int>(
        std::min<long long>(Area.Bottom / kBlockRows, static_cast<long long>(FBlockSlots.size()) - 1));
    for (int block = first / kBlockRows; block <= lastBlock; ++block)
        for (const TSlot& slot : FBlockSlots[static_cast<std::size_t>(block)])
            if (meets(slot) && block == std::max(slot.Top, first) / kBlockRows) Out.push_back(slot.Master);
}

void* TMergeIndex::Covering(int Row, int Col) {
    Refresh();
    // Negative rows have no slots, and returning here also keeps Row / kBlockRows off negative
    // values.
    if (Row < 0) return nullptr;
    const auto holds = [Row, Col](const TSlot& slot) {
        return slot.Left <= Col && Col <= slot.Right && slot.Top <= Row && Row <= slot.Bottom;
    };
    if (const auto found = FRowSlots.find(Row); found != FRowSlots.end()) {
        // The areas of a row do not overlap, so the last one starting at or
        // before Col is the only one that may hold it.
        const std::vector<TSlot>& slots = found->second;
        const auto after = std::upper_bound(slots.begin(), slots.end(), Col, startsAfter);
        if (after != slots.begin() && holds(*std::prev(after))) return std::prev(after)->Master;
    }
    // Tall areas are not in the row buckets, so the row's block bucket is scanned, and the first
    // slot holding the cell is returned.
    if (static_cast<std::size_t>(Row / kBlockRows) < FBlockSlots.size())
        for (const TSlot& slot : FBlockSlots[static_cast<std::size_t>(Row / kBlockRows)])
            if (holds(slot)) return slot.Master;
    return nullptr;
}

int TMergeIndex::LastRow() {
    Refresh();
    // The result is -1 when no indexed area takes slots.
    return FLastRows.empty() ? -1 : FLastRows.rbegin()->first;
}

int TMergeIndex::LastCol() {
    Refresh();
    return FLastCols.empty() ? -1 : FLastCols.rbegin()->first;
}

// ---- Consistency ----

std::string TMergeIndex::Check() const {
    // Check is const and does not rebuild. It returns an empty string when the list and the index
    // agree, and otherwise the first mismatch it finds.
    int holes = 0;
    for (int i = 0; i < FList.GetCount(); ++i) {
        void* master = FList.Get(i);
        if (!master) {
            ++holes;
            continue;
        }
        const auto found = FEntries.find(master);
        if (found == FEntries.end())
            return "merge list place " + std::to_string(i) + " holds a master the merge index does not know";
        if (found->second.Position != i)
            return "the master at merge list place " + std::to_string(i) + " is indexed at place " +
                   std::to_string(found->second.Position);
    }
    if (holes != FHoles)
        return "the merge list has " + std::to_string(holes) + " holes, the merge index counts " +
               std::to_string(FHoles);
    if (FList.GetCount() - holes != Count())
        return "the merge index knows " + std::to_string(Count()) + " masters, the merge list holds " +
               std::to_string(FList.GetCount() - holes);
    // A stale index is expected to be out of date, so only the list and the entries are checked.
    if (FStale) return {};

    std::size_t slots = 0;
    std::map<int, int> lastRows, lastCols;
    for (const auto& listed : FEntries) {
        // Named apart: the counting lambda below captures the master.
        const void* const master = listed.first;
        const TEntry& entry = listed.second;
        // A mismatch means an area changed without Reindex or MarkMoved being called.
        const TMergeArea now = FAreaOf(master);
        const std::string place = "the master at merge list place " + std::to_string(entry.Position);
        if (!(now == entry.Area))
            return place + " is indexed under " + describeArea(entry.Area) + " but covers " +
                   describeArea(now);
        if (!takesSlots(now)) continue;
        const bool inBlocks = tall(now);
        const int step = inBlocks ? kBlockRows : 1;
        for (int row = now.Top; row / step <= now.Bottom / step; row += step) {
            const auto at = static_cast<std::size_t>(row / step);
            const std::vector<TSlot>* bucketHeld = nullptr;
            if (inBlocks && at < FBlockSlots.size()) bucketHeld = &FBlockSlots[at];
            if (const auto found = FRowSlots.find(row); !inBlocks && found != FRowSlots.end())
                bucketHeld = &found->second;
            const auto count = bucketHeld ? std::count_if(bucketHeld->begin(), bucketHeld->end(),
                                                          [&](const TSlot& s) {
                                                              return s.Master == master && s.Top == now.Top &&
                                                                     s.Left == now.Left &&
                                                                     s.Right == now.Right && s.Bottom == now.Bottom;
                                                          })
                                          : 0;
            // Each row or block of an area must hold exactly one slot that matches both the master
            // and the whole area.
            if (count != 1)
                return place + " has " + std::to_string(count) + " slots in the bucket of " +
                       (inBlocks ? "block " : "row ") + std::to_string(row / step);
            ++slots;
        }
        ++lastRows[now.Bottom];
        ++lastCols[now.Right];
    }
    std::size_t held = 0;
    for (const auto& [row, slotsHeld] : FRowSlots) {
        // unindex erases a row bucket with its last slot, so an empty bucket means the two have
        // drifted apart.
        if (slotsHeld.empty()) return "the merge index keeps an empty bucket for row " + std::to_string(row);
        if (!std::is_sorted(slotsHeld.begin(), slotsHeld.end(),
                            [](const TSlot& A, const TSlot& B) { return A.Left < B.Left; }))
            return "the merge index's bucket of row " + std::to_string(row) + " is out of column order";
        held += slotsHeld.size();
    }
    for (const std::vector<TSlot>& slotsHeld : FBlockSlots) held += slotsHeld.size();
    // Comparing the totals catches slots left over from masters that were removed or moved, which
    // the per-area counts cannot see.
    if (held != slots)
        return "the merge index's buckets hold " + std::to_string(held) + " slots for " +
               std::to_string(slots) + " rows and blocks of areas";
    if (lastRows != FLastRows || lastCols != FLastCols)
        return "the merge index's tallies of last rows and columns are off";
    return {};
}

}  // namespace kiv
