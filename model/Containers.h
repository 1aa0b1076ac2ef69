// The containers every subsystem of the package uses:
//   TObjList    - a growable array of untyped pointers that never owns them;
//   TCellList   - a TObjList of a grid's cells, Rows x Cols slots in row-major
//                 order, whose Get answers nil outside the list;
//   TRecordList - an array of equal-sized raw records stored inline;
//   TNameList   - a WideString-keyed hash table with open addressing and
//                 linear probing; removed values go to the owner's free
//                 procedure.  A key's probe sequence starts at its hash value
//                 scattered over the table by a fixed permutation of the
//                 slots, then advances one slot at a time.
// HashKey (the ELF hash) and NextPrime (table-size rounding) serve TNameList.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/Types.h"

namespace kiv {

class TCellInfo;

// ---- TObjList ----

// The largest number of entries a TObjList holds.
constexpr int MaxListSize = 134217727;

using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

class TObjList : public TObject {
public:
    TObjList() = default;
    ~TObjList() override;
    TObjList(const TObjList&) = delete;
    TObjList& operator=(const TObjList&) = delete;

    int Add(void* Item);
    void Insert(int Index, void* Item);
    void Delete(int Index);
    void* Get(int Index) const;
    void Put(int Index, void* Item);
    void* First() const { return Get(0); }
    void* Last() const { return Get(FCount - 1); }
    int IndexOf(void* Item) const;
    int Remove(void* Item);
    void* Extract(void* Item);
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    void Pack();
    void Sort(const TListSortCompare& Compare);
    TObjList* Expand();
    virtual void Clear();

    int GetCount() const { return FCount; }
    void SetCount(int NewCount);
    int GetCapacity() const { return static_cast<int>(FItems.size()); }
    void SetCapacity(int NewCapacity);

protected:
    virtual void Grow();
    // Raises EListError with the message, the offending number filled in.
    [[noreturn]] virtual void Error(const char* Msg, int Data) const;
    void CheckIndex(int Index) const;
    // The entries, Count of them.
    void* const* Items() const { return FItems.data(); }

private:
    void QuickSort(int low, int high, const TListSortCompare& Compare);

    std::vector<void*> FItems;  // size() is the capacity
    int FCount = 0;
};

// ---- TCellList ----

// A grid's cells; a slot is nil for a cell never created.  The list owns no
// cell: the grid creates cells into nil slots and frees them itself.
class TCellList : public TObjList {
public:
    // nil outside 0 .. Count - 1, so a grid may probe positions off the sheet.
    TCellInfo* Get(int Index) const {
        return Index < 0 || Index >= GetCount() ? nullptr : static_cast<TCellInfo*>(TObjList::Get(Index));
    }
    void Put(int Index, TCellInfo* Cell) { TObjList::Put(Index, Cell); }
    // Calls Visit(Index, Cell) for each slot First .. First + Count - 1 that
    // holds a cell (slots outside the list hold none): a walk over a million
    // slots costs a read of each, not a checked call.
    template <class Visit>
    void EachIn(int First, int Count, Visit visit) const {
        const int from = First < 0 ? 0 : First;
        const int to = First + Count > GetCount() ? GetCount() : First + Count;
        void* const* items = Items();
        for (int i = from; i < to; ++i)
            if (items[i]) visit(i, *static_cast<TCellInfo*>(items[i]));
    }
};

// ---- TRecordList ----

using TRecordCompare = std::function<int(const void* Item1, const void* Item2)>;

class TRecordList : public TObject {
public:
    explicit TRecordList(int RecordSize);
    ~TRecordList() override;
    TRecordList(const TRecordList&) = delete;
    TRecordList& operator=(const TRecordList&) = delete;

    int Add(const void* Record);
    void Insert(int Index, const void* Record);
    int InsertSorted(const void* Record, const TRecordCompare& Compare);
    void Delete(int Index);
    void* GetItem(int Index);
    void* First() { return FData.data(); }
    void* Last() { return FCount > 0 ? GetItem(FCount - 1) : nullptr; }
    int IndexOf(const void* Record, const TRecordCompare& Compare);
    bool BinarySearch(const void* Record, const TRecordCompare& Compare, int& Index);
    int Remove(const void* Record, const TRecordCompare& Compare);
    void Exchange(int Index1, int Index2);
    void Move(int CurIndex, int NewIndex);
    void Sort(const TRecordCompare&) {}  // nothing in the package sorts a record list
    void Expand();
    void Clear();

    int GetCount() const { return FCount; }
    void SetCount(int NewCount);
    int GetCapacity() const { return FCapacity; }
    void SetCapacity(int NewCapacity);
    int GetRecordSize() const { return FRecordSize; }
    int GetStride() const { return FStride; }
    bool GetSorted() const { return FSorted; }

private:
    Byte* at(int Index) { return FData.data() + static_cast<std::size_t>(Index) * FStride; }

    int FRecordSize;
    std::vector<Byte> FData;  // FCapacity * FStride bytes
    int FCount = 0;
    int FCapacity = 0;
    int FStride;
    bool FSorted = true;
    int FMaxCapacity;
};

// ---- TNameList ----

// Answers a slot index in 0 .. Size - 1 for Key.
using THashFunction = int (*)(const WideString& Key, int Size);
// Releases a value removed from a name list.
using TFreeProc = std::function<void(void* Value)>;

// The package's hash: ELF over the UTF-16 code units, modulo Size.
int HashKey(const WideString& Key, int Size);
// The table size for a wanted size N: the smallest prime not below N (odd N
// above 4099 squared is taken as it is).
int NextPrime(int N);

// One hash slot.
struct TItemData {
    WideString Key;
    void* Value = nullptr;
    bool Used = false;
};

class TNameList : public TObject {
public:
    TNameList(int Size, THashFunction Hash, TFreeProc FreeProc);
    ~TNameList() override;
    TNameList(const TNameList&) = delete;
    TNameList& operator=(const TNameList&) = delete;

    // False, changing nothing, when Key is already present.
    bool Insert(const WideString& Key, void* Value);
    bool Find(const WideString& Key, void*& Value) const;
    bool Contains(const WideString& Key) const;
    // The slot index of Key or -1.  Slot: the key's slot when found, the first
    // free slot of its probe sequence when not, nil when the table is full.
    int IndexOf(const WideString& Key, TItemData*& Slot);
    void Delete(const WideString& Key);
    void Clear();
    void Resize();
    void AlterSize(int NewSize);

    int GetCount() const { return FCount; }
    int GetTableSize() const { return static_cast<int>(FTable.size()); }
    const TItemData& GetSlot(int Index) const { return FTable.at(static_cast<std::size_t>(Index)); }

    // Describes the first broken invariant (every key findable from its home
    // slot, no duplicate, Count matching the used slots, load at most two
    // thirds); empty when the table is sound.
    std::string CheckInvariants() const;

private:
    void setTable(std::vector<TItemData>& table);
    int homeSlot(const WideString& Key) const;
    int findSlot(const WideString& Key, int& freeSlot) const;
    void storeAt(int slot, WideString&& key, void* value);
    void reinsert(WideString&& key, void* value);
    static bool fits(Int64 count, Int64 size) { return count * 3 <= size * 2; }

    int FCount = 0;
    TFreeProc FFreeProc;
    THashFunction FHash;
    // Slots hold owning strings, which raw byte records cannot move safely,
    // so the table is a typed array rather than a TRecordList.
    std::vector<TItemData> FTable;
    std::uint64_t FScatter = 1;  // multiplier that spreads hash values over the slots
};

}  // namespace kiv
