// The keys of the grid's formula bookkeeping: a cell position as one 64-bit
// key, the record of a dependant formula cell, TCellKeySet, an
// open-addressing hash set of such keys (the per-pass sets are filled and
// emptied once per recalculation, so they allocate nothing per key), and
// TFormulaRefIndex, which answers which formulas read a cell: single
// references by the cell's key, ranges as one block entry per column that
// a lookup finds by containment (a footer over a thousand rows costs one
// entry, not a thousand).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace kiv {

// A cell position as one hash key: the row in the high half, the column in
// the low half.  No position of a sheet gives the all-ones key.
using TCellKey = std::uint64_t;
inline TCellKey CellKey(int Row, int Col) {
    return (static_cast<TCellKey>(static_cast<std::uint32_t>(Row)) << 32) | static_cast<std::uint32_t>(Col);
}

// A formula cell that reads a referenced cell.  Seq is the registration
// that made the entry: the readers of a cell are walked in registration
// order, whether they read it alone or inside a range.  Two entries name
// the same reader when their positions are equal.
struct TFormulaRef {
    std::int32_t Row;
    std::int32_t Col;
    std::uint32_t Seq;
    friend bool operator==(const TFormulaRef& A, const TFormulaRef& B) { return A.Row == B.Row && A.Col == B.Col; }
};

// A block of rows and columns a formula reads.
struct TFormulaBlock {
    std::int32_t Top = 0;
    std::int32_t Bottom = 0;
    std::int32_t Left = 0;
    std::int32_t Right = 0;
    friend bool operator==(const TFormulaBlock&, const TFormulaBlock&) = default;
};

// The formula cells that read one cell, in registration order, so in
// ascending Seq.  Most cells are read by one or two formulas: those are held
// in place, without an allocation of their own.  A longer list (a rate cell
// every record reads) takes entries out by leaving holes, entries whose Row
// is -1, squeezed out by Settle once they are half the list: taking its
// readers out one by one (a sheet cleared) then costs in proportion to the
// list, not to its square.
class TFormulaRefList {
public:
    TFormulaRefList() = default;
    TFormulaRefList(const TFormulaRefList&) = delete;
    TFormulaRefList& operator=(const TFormulaRefList&) = delete;
    TFormulaRefList(TFormulaRefList&& Other) noexcept { take(Other); }
    TFormulaRefList& operator=(TFormulaRefList&& Other) noexcept {
        if (this != &Other) {
            release();
            take(Other);
        }
        return *this;
    }
    ~TFormulaRefList() { release(); }

    static bool Hole(const TFormulaRef& Ref) { return Ref.Row < 0; }
    bool empty() const { return FSize == 0; }
    // Entries, holes included.
    std::size_t size() const { return FSize; }
    TFormulaRef* begin() { return data(); }
    TFormulaRef* end() { return data() + FSize; }
    const TFormulaRef* begin() const { return data(); }
    const TFormulaRef* end() const { return data() + FSize; }
    TFormulaRef& operator[](std::size_t Index) { return data()[Index]; }
    const TFormulaRef& operator[](std::size_t Index) const { return data()[Index]; }
    const TFormulaRef& back() const { return data()[FSize - 1]; }
    void push_back(TFormulaRef Ref) {
        if (FSize == FCapacity) grow();
        data()[FSize++] = Ref;
    }
    // The index of Ref's entry of registration Ref.Seq, found by halving,
    // else of Ref's last entry; size() when there is none.
    std::size_t Find(TFormulaRef Ref) const {
        if (Ref.Seq != 0) {
            const TFormulaRef* first =
                std::partition_point(begin(), end(), [&](const TFormulaRef& e) { return e.Seq < Ref.Seq; });
            for (const TFormulaRef* it = first; it != end() && it->Seq == Ref.Seq; ++it)
                if (*it == Ref) return static_cast<std::size_t>(it - begin());
        }
        for (std::size_t i = FSize; i-- > 0;)
            if (data()[i] == Ref) return i;
        return FSize;
    }
    // Takes out the entry at Index.  The entries before it keep their
    // indexes, so a walk from the end may take out several; Settle after it.
    void Punch(std::size_t Index) {
        TFormulaRef* items = data();
        if (inPlace()) {
            std::copy(items + Index + 1, items + FSize, items + Index);
            --FSize;
            return;
        }
        items[Index].Row = -1;
        ++FHeap.Holes;
    }
    void Settle() {
        if (inPlace() || FHeap.Holes * 2 < FSize) return;
        FSize = static_cast<std::uint32_t>(std::remove_if(begin(), end(), Hole) - begin());
        FHeap.Holes = 0;
    }

private:
    static constexpr std::uint32_t kInPlace = 2;
    bool inPlace() const { return FCapacity == kInPlace; }
    TFormulaRef* data() { return inPlace() ? FInPlace : FHeap.Items; }
    const TFormulaRef* data() const { return inPlace() ? FInPlace : FHeap.Items; }
    void grow() {
        const std::uint32_t capacity = FCapacity * 2;
        TFormulaRef* heap = new TFormulaRef[capacity];
        std::copy(data(), data() + FSize, heap);
        const std::uint32_t holes = inPlace() ? 0 : FHeap.Holes;
        release();
        FHeap = {heap, holes};
        FCapacity = capacity;
    }
    void release() {
        if (!inPlace()) delete[] FHeap.Items;
        FCapacity = kInPlace;
    }
    void take(TFormulaRefList& Other) {
        FSize = Other.FSize;
        FCapacity = Other.FCapacity;
        if (Other.inPlace()) {
            std::copy(Other.FInPlace, Other.FInPlace + FSize, FInPlace);
        } else {
            FHeap = Other.FHeap;
            Other.FCapacity = kInPlace;
        }
        Other.FSize = 0;
    }

    struct THeap {
        TFormulaRef* Items;
        std::uint32_t Holes;  // punched entries not yet squeezed out
    };
    std::uint32_t FSize = 0;
    std::uint32_t FCapacity = kInPlace;
    union {
        TFormulaRef FInPlace[kInPlace];
        THeap FHeap;
    };
};

// A set of keys with linear probing; the all-ones key marks a free slot and
// is never stored.  Erasing shifts the following run back, so no tombstones.
class TCellKeySet {
public:
    bool empty() const { return FCount == 0; }
    std::size_t size() const { return FCount; }
    std::size_t count(TCellKey Key) const {
        if (FSlots.empty()) return 0;
        for (std::size_t i = home(Key);; i = (i + 1) & FMask) {
            if (FSlots[i] == Key) return 1;
            if (FSlots[i] == kFree) return 0;
        }
    }
    // False when the key was there already.
    bool insert(TCellKey Key) {
        if ((FCount + 1) * 4 > FSlots.size() * 3) grow();
        for (std::size_t i = home(Key);; i = (i + 1) & FMask) {
            if (FSlots[i] == Key) return false;
            if (FSlots[i] == kFree) {
                FSlots[i] = Key;
                ++FCount;
                return true;
            }
        }
    }
    void erase(TCellKey Key) {
        if (FSlots.empty()) return;
        std::size_t i = home(Key);
        while (FSlots[i] != Key) {
            if (FSlots[i] == kFree) return;
            i = (i + 1) & FMask;
        }
        // Move back every later key of the run that may sit at i.
        for (std::size_t j = (i + 1) & FMask; FSlots[j] != kFree; j = (j + 1) & FMask) {
            const std::size_t h = home(FSlots[j]);
            if (((j - h) & FMask) >= ((j - i) & FMask)) {
                FSlots[i] = FSlots[j];
                i = j;
            }
        }
        FSlots[i] = kFree;
        --FCount;
    }
    // A full table is wiped and kept for the next pass; a big table holding
    // a few keys starts small again, so that emptying costs what was filled.
    void clear() {
        if (FCount == 0) return;
        if (FSlots.size() > 64 && FCount * 8 < FSlots.size()) {
            FSlots.assign(16, kFree);
            FMask = 15;
            FShift = 60;
        } else {
            std::fill(FSlots.begin(), FSlots.end(), kFree);
        }
        FCount = 0;
    }
    void reserve(std::size_t Count) {
        while (Count * 4 > FSlots.size() * 3) grow();
    }

private:
    static constexpr TCellKey kFree = ~TCellKey{0};
    // Fibonacci hashing: the top bits of the product depend on every bit of
    // the key, the row's as well as the column's.
    std::size_t home(TCellKey Key) const {
        return static_cast<std::size_t>((Key * 0x9E3779B97F4A7C15ull) >> FShift);
    }
    void grow() {
        std::vector<TCellKey> old(FSlots.empty() ? 16 : FSlots.size() * 2, kFree);
        old.swap(FSlots);
        FMask = FSlots.size() - 1;
        FShift = 64;
        for (std::size_t size = FSlots.size(); size > 1; size >>= 1) --FShift;
        FCount = 0;
        for (const TCellKey key : old)
            if (key != kFree) insert(key);
    }

    std::vector<TCellKey> FSlots;
    std::size_t FMask = 0;
    int FShift = 64;
    std::size_t FCount = 0;
};

// Referenced cell -> the formula cells that read it alone, in registration
// order; open addressing as TCellKeySet.  A list, once made, stays (it may
// become empty); growing the table moves the lists, so a pointer from Find
// or Get holds until the next Get of a new key or reserve.  Beside them,
// the blocks read by ranges, per column in registration order.
class TFormulaRefIndex {
public:
    // The registration number of the next formula registered.
    std::uint32_t NextSeq() { return ++FSeq; }

    // ---- Ranges ----
    // Reader reads Block (inside the sheet: no negative position).
    void AddBlock(const TFormulaBlock& Block, TFormulaRef Reader) {
        if (Block.Right >= static_cast<std::int32_t>(FColumns.size()))
            FColumns.resize(static_cast<std::size_t>(Block.Right) + 1);
        for (std::int32_t c = Block.Left; c <= Block.Right; ++c)
            FColumns[static_cast<std::size_t>(c)].Entries.push_back({Block.Top, Block.Bottom, Reader});
    }
    // Takes out the entry of Reader's registration (Reader.Seq) for Block in
    // each of its columns; without one, Reader's last entry for Block.
    void RemoveBlock(const TFormulaBlock& Block, TFormulaRef Reader) {
        for (std::int32_t c = std::max(Block.Left, 0); c <= Block.Right; ++c) {
            if (c >= static_cast<std::int32_t>(FColumns.size())) break;
            TBlockColumn& column = FColumns[static_cast<std::size_t>(c)];
            const std::size_t at = column.Find(Block, Reader);
            if (at != TBlockColumn::npos) column.Punch(at);
        }
    }
    // Takes out every entry of Reader for a block holding (Row, Col).
    void RemoveBlockReader(std::int32_t Row, std::int32_t Col, TFormulaRef Reader) {
        if (Col < 0 || Col >= static_cast<std::int32_t>(FColumns.size())) return;
        TBlockColumn& column = FColumns[static_cast<std::size_t>(Col)];
        std::erase_if(column.Entries, [&](const TColumnEntry& e) {
            return e.Hole() || (e.Reader == Reader && e.Top <= Row && Row <= e.Bottom);
        });
        column.Holes = 0;
    }
    // Calls Visit(entry reader, block top, block bottom) for the range
    // entries of column Col holding Row, in registration order.
    template <class F>
    void VisitBlocks(std::int32_t Row, std::int32_t Col, F&& Visit) const {
        if (Col < 0 || Col >= static_cast<std::int32_t>(FColumns.size())) return;
        for (const TColumnEntry& e : FColumns[static_cast<std::size_t>(Col)].Entries)
            if (!e.Hole() && e.Top <= Row && Row <= e.Bottom) Visit(e.Reader, e.Top, e.Bottom);
    }
    // Appends to Out the readers of (Row, Col), alone or in a range, in
    // registration order, each once.
    void Readers(std::int32_t Row, std::int32_t Col, std::vector<TFormulaRef>& Out) const {
        const std::size_t first = Out.size();
        if (const TFormulaRefList* listed = Find(CellKey(Row, Col)))
            std::copy_if(listed->begin(), listed->end(), std::back_inserter(Out),
                         [](const TFormulaRef& Ref) { return !TFormulaRefList::Hole(Ref); });
        const std::size_t middle = Out.size();
        VisitBlocks(Row, Col, [&Out](TFormulaRef Reader, std::int32_t, std::int32_t) { Out.push_back(Reader); });
        if (middle == first || middle == Out.size()) {
            dropRepeats(Out, first);
            return;
        }
        std::inplace_merge(Out.begin() + static_cast<std::ptrdiff_t>(first),
                           Out.begin() + static_cast<std::ptrdiff_t>(middle), Out.end(),
                           [](const TFormulaRef& A, const TFormulaRef& B) { return A.Seq < B.Seq; });
        dropRepeats(Out, first);
    }

    // ---- Single references ----
    bool empty() const { return FCount == 0; }
    std::size_t size() const { return FCount; }
    TFormulaRefList* Find(TCellKey Key) {
        if (FKeys.empty()) return nullptr;
        for (std::size_t i = home(Key);; i = (i + 1) & FMask) {
            if (FKeys[i] == Key) return &FLists[i];
            if (FKeys[i] == kFree) return nullptr;
        }
    }
    const TFormulaRefList* Find(TCellKey Key) const { return const_cast<TFormulaRefIndex*>(this)->Find(Key); }
    // The list of Key, made empty when there is none.
    TFormulaRefList& Get(TCellKey Key) {
        if ((FCount + 1) * 4 > FKeys.size() * 3) grow();
        std::size_t i = home(Key);
        for (; FKeys[i] != Key; i = (i + 1) & FMask) {
            if (FKeys[i] == kFree) {
                FKeys[i] = Key;
                ++FCount;
                break;
            }
        }
        return FLists[i];
    }
    // Room for Count keys in all, made at once: a table filled with many
    // new keys (the footers of an outline, a rebuilt index) then never grows
    // on the way.
    void reserve(std::size_t Count) {
        std::size_t size = FKeys.empty() ? 16 : FKeys.size();
        while (Count * 4 > size * 3) size *= 2;
        if (size > FKeys.size()) rehash(size);
    }
    void clear() {
        FKeys.clear();
        FLists.clear();
        FColumns.clear();
        FMask = 0;
        FShift = 64;
        FCount = 0;
        FSeq = 0;
    }

private:
    struct TColumnEntry {
        std::int32_t Top;
        std::int32_t Bottom;
        TFormulaRef Reader;
        // A taken-out entry keeps its place (and its Seq) until the column
        // is squeezed; its reader row is -1.
        bool Hole() const { return TFormulaRefList::Hole(Reader); }
    };
    // The block entries of one column, in registration order, so in
    // ascending Seq.  Entries are taken out by making holes, squeezed out
    // once they are half the column: taking out every registration of a
    // long column one by one (a sheet cleared, each row's own SUM) then
    // costs in proportion to the column, not to its square.
    struct TBlockColumn {
        static constexpr std::size_t npos = static_cast<std::size_t>(-1);
        std::vector<TColumnEntry> Entries;
        std::size_t Holes = 0;

        // Reader's entry for Block: among its registration's entries, found
        // by halving, else the last one from the end.
        std::size_t Find(const TFormulaBlock& Block, TFormulaRef Reader) const {
            const auto matches = [&](const TColumnEntry& e) {
                return e.Reader == Reader && e.Top == Block.Top && e.Bottom == Block.Bottom;
            };
            if (Reader.Seq != 0) {
                const auto first =
                    std::partition_point(Entries.begin(), Entries.end(),
                                         [&](const TColumnEntry& e) { return e.Reader.Seq < Reader.Seq; });
                for (auto it = first; it != Entries.end() && it->Reader.Seq == Reader.Seq; ++it)
                    if (matches(*it)) return static_cast<std::size_t>(it - Entries.begin());
            }
            for (std::size_t i = Entries.size(); i-- > 0;)
                if (matches(Entries[i])) return i;
            return npos;
        }
        void Punch(std::size_t At) {
            Entries[At].Reader.Row = -1;
            if (++Holes * 2 < Entries.size()) return;
            std::erase_if(Entries, [](const TColumnEntry& e) { return e.Hole(); });
            Holes = 0;
        }
    };
    // A reader registered once reads a cell once: the entries one
    // registration made for the same reader are next to each other.
    static void dropRepeats(std::vector<TFormulaRef>& Out, std::size_t First) {
        std::size_t kept = First;
        for (std::size_t i = First; i < Out.size(); ++i) {
            if (kept > First && Out[kept - 1] == Out[i] && Out[kept - 1].Seq == Out[i].Seq) continue;
            Out[kept++] = Out[i];
        }
        Out.resize(kept);
    }
    static constexpr TCellKey kFree = ~TCellKey{0};
    std::size_t home(TCellKey Key) const {
        return static_cast<std::size_t>((Key * 0x9E3779B97F4A7C15ull) >> FShift);
    }
    void grow() { rehash(FKeys.empty() ? 16 : FKeys.size() * 2); }
    void rehash(std::size_t Size) {
        std::vector<TCellKey> oldKeys(Size, kFree);
        std::vector<TFormulaRefList> oldLists(oldKeys.size());
        oldKeys.swap(FKeys);
        oldLists.swap(FLists);
        FMask = FKeys.size() - 1;
        FShift = 64;
        for (std::size_t size = FKeys.size(); size > 1; size >>= 1) --FShift;
        FCount = 0;
        for (std::size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i] != kFree) Get(oldKeys[i]) = std::move(oldLists[i]);
    }

    std::vector<TCellKey> FKeys;
    std::vector<TFormulaRefList> FLists;
    std::vector<TBlockColumn> FColumns;
    std::size_t FMask = 0;
    int FShift = 64;
    std::size_t FCount = 0;
    std::uint32_t FSeq = 0;
};

}  // namespace kiv
