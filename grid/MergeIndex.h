// TMergeIndex: the grid's list of merge masters together with an index over
// their areas, so that setting a span, widening a rectangle over the merged
// areas it touches and the cross flags cost in proportion to the areas
// concerned, not to every merge of the sheet.
//
// The list (a TObjList in the order the masters were added; callers see it
// through GetMergeList and the grid walks it) stays the record of which
// cells are masters.  Beside it:
//   - an entry per listed master: its place in the list and the area it is
//     indexed under (its area as the grid gives it, cut at the sheet);
//   - a bucket for each sheet row that indexed areas cover, holding them in
//     column order, so a rectangle's question reads only the buckets of its
//     own rows and a position's finds its area by halving; the buckets are
//     kept by row in a map, so that an area at the foot of a million-row
//     sheet costs its own rows, not a bucket for every row above it; an
//     area taller than a block of kBlockRows rows goes instead into a bucket
//     per block it meets, so that a merge down a million rows costs a slot
//     per block rather than per row (a block holds few such areas: each is
//     taller than the block, so at most two of them share a column there);
//   - two tallies of the indexed areas by last row and by last column, for
//     how far down and right the merged areas reach.
// A master that leaves the list leaves a hole (nil) in its place, so that a
// removal shifts nothing; the holes are squeezed out, the order kept, when
// they outnumber the masters and before the list is handed out (Pack).
// Cells that change place make the index stale: it is rebuilt from the
// entries before its next answer (or by Refresh).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Containers.h"

namespace kiv {

// A block of cells, edges included; empty when Bottom < Top or Right < Left.
struct TMergeArea {
    int Top = 0, Left = 0, Bottom = -1, Right = -1;
    bool Empty() const { return Bottom < Top || Right < Left; }
    bool operator==(const TMergeArea&) const = default;
};

class TMergeIndex {
public:
    // The current area of a listed master.
    using TAreaOf = std::function<TMergeArea(const void* Master)>;

    TMergeIndex(TObjList& List, TAreaOf AreaOf);
    TMergeIndex(const TMergeIndex&) = delete;
    TMergeIndex& operator=(const TMergeIndex&) = delete;

    bool Contains(const void* Master) const { return FEntries.count(Master) != 0; }
    int Count() const { return static_cast<int>(FEntries.size()); }
    // Appends Master to the list unless it is listed; a listed master is
    // indexed again under its current area.
    void Add(void* Master);
    // Takes Master out of the list (nothing when it is not listed).
    void Remove(const void* Master);
    // A listed master's span changed: index it under its current area.
    void Reindex(const void* Master);
    // Masters changed place: the areas are taken again before the next answer.
    void MarkMoved();
    // Rebuilds the index now when it is stale.
    void Refresh();
    // Empties the list and the index.
    void Clear();
    // Squeezes the holes out of the list, keeping the order.
    void Pack();

    // The listed masters in list order.
    std::vector<void*> Masters() const;
    // Every listed master whose indexed area meets Area, each once, in no
    // particular order.
    void Meeting(const TMergeArea& Area, std::vector<void*>& Out);
    // The listed master whose indexed area holds (Row, Col), its own place
    // included; nullptr when none does.
    void* Covering(int Row, int Col);
    // The last row (column) that an indexed area reaches; -1 without areas.
    int LastRow();
    int LastCol();

    // Empty when the list, the entries, the buckets and the tallies agree
    // (and, unless stale, every master is indexed under its current area);
    // else what is wrong.
    std::string Check() const;

private:
    struct TEntry {
        int Position = 0;  // in the list
        TMergeArea Area;   // indexed under
    };
    struct TSlot {
        void* Master;
        int Top, Left, Right, Bottom;
    };
    // Rows a block bucket answers for; a taller area goes into block buckets.
    static constexpr int kBlockRows = 64;
    static bool tall(const TMergeArea& Area) { return Area.Bottom - Area.Top + 1 > kBlockRows; }
    // The order of a row bucket: by first column.
    static bool startsAfter(int Col, const TSlot& Slot) { return Col < Slot.Left; }
    // The bucket of each row (block) an area takes a slot in.
    std::vector<TSlot>& bucket(const TMergeArea& Area, int Row);

    void index(const void* Master, TEntry& Entry);
    void unindex(const void* Master, const TEntry& Entry);
    void rebuild();
    void dropTrailingHoles();

    TObjList& FList;
    TAreaOf FAreaOf;
    std::unordered_map<const void*, TEntry> FEntries;
    std::map<int, std::vector<TSlot>> FRowSlots;  // areas of at most kBlockRows rows, by row
    std::vector<std::vector<TSlot>> FBlockSlots;  // taller areas
    std::map<int, int> FLastRows, FLastCols;      // last row (column) -> areas ending there
    int FHoles = 0;
    bool FStale = false;
};

}  // namespace kiv
