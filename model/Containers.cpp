// TObjList, TRecordList and TNameList, with the package's hash and the
// table-size rounding.  Sections: TObjList, TRecordList, primes and hashing,
// TNameList.
#include "model/Containers.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>

namespace kiv {

// ---- TObjList ----

namespace {

// Each template holds one "%d", which Error replaces with the offending value; an index of 7 gives
// "List index out of bounds (7)".
constexpr const char* SListIndexError = "List index out of bounds (%d)";
constexpr const char* SListCapacityError = "List capacity out of bounds (%d)";
constexpr const char* SListCountError = "List count out of bounds (%d)";

}  // namespace

// The qualified call runs this class's Clear even from the destructor. The list only drops its
// pointer array, and never deletes the items it points to.
TObjList::~TObjList() { TObjList::Clear(); }

// The message is built by text replacement of the first "%d" rather than by printf, and the
// EListError is thrown from here, so callers such as CheckIndex never return on a bad value.
void TObjList::Error(const char* Msg, int Data) const {
    std::string text = Msg;
    const auto at = text.find("%d");
    text.replace(at, 2, std::to_string(Data));
    throw EListError(text.c_str());
}

// Valid indices run from 0 to FCount - 1. Slots past the count exist in the capacity but are not
// addressable.
void TObjList::CheckIndex(int Index) const {
    if (Index < 0 || Index >= FCount) Error(SListIndexError, Index);
}

// The step is 4 up to a capacity of 8, 16 above 8, and a quarter above 64. From empty the
// capacities run 0, 4, 8, 12, 28, 44, 60, 76, 95.
void TObjList::Grow() {
    const int capacity = GetCapacity();
    int delta = 4;
    if (capacity > 64) {
        delta = capacity / 4;
    } else if (capacity > 8) {
        delta = 16;
    }
    // Near the limit the last step stops at the largest allowed capacity; a
    // full list then fails in SetCapacity with the capacity error.
    const int wanted = capacity < MaxListSize ? std::min(capacity + delta, MaxListSize) : capacity + 1;
    SetCapacity(wanted);
}

int TObjList::Add(void* Item) {
    if (FCount == GetCapacity()) Grow();
    FItems[static_cast<std::size_t>(FCount)] = Item;
    return FCount++;
}

// Index may equal FCount, which appends. The iterator is taken only after Grow, because growing
// swaps in a new vector and would leave an earlier iterator dangling; move_backward needs the one
// spare slot that Grow guarantees.
void TObjList::Insert(int Index, void* Item) {
    if (Index < 0 || Index > FCount) Error(SListIndexError, Index);
    if (FCount == GetCapacity()) Grow();
    const auto first = FItems.begin() + Index;
    std::move_backward(first, FItems.begin() + FCount, FItems.begin() + FCount + 1);
    *first = Item;
    ++FCount;
}

// The tail shifts left one place and the vacated last slot is set to nil, so the slack past the
// count keeps holding nullptr.
void TObjList::Delete(int Index) {
    CheckIndex(Index);
    std::move(FItems.begin() + Index + 1, FItems.begin() + FCount, FItems.begin() + Index);
    --FCount;
    FItems[static_cast<std::size_t>(FCount)] = nullptr;
}

void* TObjList::Get(int Index) const {
    CheckIndex(Index);
    return FItems[static_cast<std::size_t>(Index)];
}

void TObjList::Put(int Index, void* Item) {
    CheckIndex(Index);
    FItems[static_cast<std::size_t>(Index)] = Item;
}

// This is a linear scan of the counted items only. With duplicates it returns the first match, and
// -1 when the item is absent.
int TObjList::IndexOf(void* Item) const {
    const auto end = FItems.begin() + FCount;
    const auto it = std::find(FItems.begin(), end, Item);
    return it == end ? -1 : static_cast<int>(it - FItems.begin());
}

int TObjList::Remove(void* Item) {
    const int index = IndexOf(Item);
    if (index >= 0) Delete(index);
    return index;
}

// Asking for a nil pointer that is present deletes it and returns nullptr, the same result as a
// miss.
void* TObjList::Extract(void* Item) {
    const int index = IndexOf(Item);
    if (index < 0) return nullptr;
    void* found = FItems[static_cast<std::size_t>(index)];
    Delete(index);
    return found;
}

void TObjList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FItems[static_cast<std::size_t>(Index1)], FItems[static_cast<std::size_t>(Index2)]);
}

// NewIndex is checked before anything moves, so a bad target throws with the list intact; Get
// checks CurIndex. After the Delete the count is one less, but NewIndex is still at most that
// count, which Insert accepts. For example, with 5 items Move(0, 4) deletes index 0 and appends.
void TObjList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(NewIndex);
    void* item = Get(CurIndex);
    Delete(CurIndex);
    Insert(NewIndex, item);
}

// One pass that keeps the order: deleting each nil on its own moved the rest
// of the list once per nil, which made emptying a long list quadratic.
void TObjList::Pack() {
    const auto end = FItems.begin() + FCount;
    // std::remove slides the non-nil items forward in their original order. The fill then nils the
    // leftover tail so the slack keeps holding nullptr.
    const auto kept = std::remove(FItems.begin(), end, nullptr);
    std::fill(kept, end, nullptr);
    FCount = static_cast<int>(kept - FItems.begin());
}

void TObjList::QuickSort(int low, int high, const TListSortCompare& Compare) {
    // Hoare partitioning around the middle item.  The smaller side recurses
    // and the larger one loops, which keeps the stack depth logarithmic; the
    // scans are bounded so that an inconsistent comparison cannot run off
    // the array.
    while (low < high) {
        int i = low;
        int j = high;
        // The pivot value is copied out before any swap, so moving the middle item during
        // partitioning does not change what is compared against.
        void* pivot = FItems[static_cast<std::size_t>((low + high) >> 1)];
        do {
            while (i < high && Compare(FItems[static_cast<std::size_t>(i)], pivot) < 0) ++i;
            while (j > low && Compare(FItems[static_cast<std::size_t>(j)], pivot) > 0) --j;
            if (i <= j) {
                std::swap(FItems[static_cast<std::size_t>(i)], FItems[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // When the scans cross, j < i, which leaves two parts, [low, j] and [i, high]. The shorter
        // part recurses and the loop continues on the other.
        if (j - low < high - i) {
            if (low < j) QuickSort(low, j, Compare);
            low = i;
        } else {
            if (i < high) QuickSort(i, high, Compare);
            high = j;
        }
    }
}

// Compare returns a negative value for "less" and a positive one for "greater". The order of equal
// items is not kept, and an empty list is not touched.
void TObjList::Sort(const TListSortCompare& Compare) {
    if (FCount > 0) QuickSort(0, FCount - 1, Compare);
}

// This guarantees room for at least one more item and returns the list itself for chaining.
TObjList* TObjList::Expand() {
    if (FCount == GetCapacity()) Grow();
    return this;
}

// The count must drop first, because SetCapacity refuses any capacity below the count.
void TObjList::Clear() {
    SetCount(0);
    SetCapacity(0);
}

// Growing the count fills the new slots with nil and raises the capacity to exactly NewCount if
// needed.
void TObjList::SetCount(int NewCount) {
    if (NewCount < 0 || NewCount > MaxListSize) Error(SListCountError, NewCount);
    if (NewCount > GetCapacity()) SetCapacity(NewCount);
    if (NewCount > FCount) {
        std::fill(FItems.begin() + FCount, FItems.begin() + NewCount, nullptr);
    }
    FCount = NewCount;
}

// The capacity is FItems.size(). Swapping with an empty vector releases the storage at 0, which a
// plain clear would keep.
void TObjList::SetCapacity(int NewCapacity) {
    if (NewCapacity < FCount || NewCapacity > MaxListSize) Error(SListCapacityError, NewCapacity);
    if (NewCapacity == GetCapacity()) return;
    if (NewCapacity == 0) {
        std::vector<void*>().swap(FItems);
        return;
    }
    // A fresh block of exactly the asked size; on failure the old one stays.
    std::vector<void*> items(static_cast<std::size_t>(NewCapacity), nullptr);
    std::copy(FItems.begin(), FItems.begin() + FCount, items.begin());
    FItems.swap(items);
}

// ---- TRecordList ----

TRecordList::TRecordList(int RecordSize)
    : FRecordSize(std::max(RecordSize, 0)),
      FStride(std::max((FRecordSize + 3) & ~3, 4)),  // a record of no bytes still takes a word
      FMaxCapacity(INT_MAX / FStride) {}

TRecordList::~TRecordList() { SetCapacity(0); }

// Returns -1 when Insert stored nothing, that is, for a null record or a list at FMaxCapacity.
int TRecordList::Add(const void* Record) {
    const int index = FCount;
    const int before = FCount;
    Insert(index, Record);
    return FCount > before ? index : -1;
}

// A bad index or null record is ignored silently. The stride-sized slot is zeroed before
// FRecordSize bytes are copied, so padding is always zero; a 5-byte record in an 8-byte stride has
// bytes 5 to 7 cleared. Any insert clears the sorted flag unless only one record exists.
void TRecordList::Insert(int Index, const void* Record) {
    if (Record == nullptr || Index < 0 || Index > FCount) return;
    if (FCount == FCapacity) Expand();
    // Expand does nothing once FMaxCapacity is reached, so the list is still full here.
    if (FCount == FCapacity) return;  // at the maximum capacity
    Byte* place = at(Index);
    std::memmove(place + FStride, place, static_cast<std::size_t>(FCount - Index) * FStride);
    std::memset(place, 0, static_cast<std::size_t>(FStride));
    std::memcpy(place, Record, static_cast<std::size_t>(FRecordSize));
    ++FCount;
    FSorted = FCount == 1;
}

// An equal record already present is not added again, and its index is returned.
int TRecordList::InsertSorted(const void* Record, const TRecordCompare& Compare) {
    // Only meaningful while the records are known to be in order.
    if (!FSorted) return -1;
    int index = 0;
    if (BinarySearch(Record, Compare, index)) return index;
    Insert(index, Record);
    // Inserting at the insertion point that BinarySearch reports keeps the order, so the flag that
    // Insert cleared is restored.
    FSorted = true;
    return index;
}

// Removing a record keeps the remaining order, so the flag is left alone; fewer than two records
// count as sorted.
void TRecordList::Delete(int Index) {
    if (Index < 0 || Index >= FCount) return;
    Byte* place = at(Index);
    std::memmove(place, place + FStride, static_cast<std::size_t>(FCount - Index - 1) * FStride);
    --FCount;
    if (FCount < 2) FSorted = true;
}

// The pointer aims into FData and is invalid after any capacity change, since resizing may move
// the block.
void* TRecordList::GetItem(int Index) { return Index < 0 || Index >= FCount ? nullptr : at(Index); }

// Compare is called with the probe first in the linear scan but with the stored record first in
// BinarySearch, so it must give consistent signs for both argument orders.
int TRecordList::IndexOf(const void* Record, const TRecordCompare& Compare) {
    if (FSorted) {
        int index = 0;
        return BinarySearch(Record, Compare, index) ? index : -1;
    }
    for (int i = 0; i < FCount; ++i) {
        if (Compare(Record, at(i)) == 0) return i;
    }
    return -1;
}

// On a miss Index becomes the insertion point. Searching 25 in 10, 20, 30: mid 1 (20 < 25) sets
// low to 2; mid 2 (30 > 25) sets high to 1; Index is 2.
bool TRecordList::BinarySearch(const void* Record, const TRecordCompare& Compare, int& Index) {
    int low = 0;
    int high = FCount - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const int c = Compare(at(mid), Record);
        if (c == 0) {
            Index = mid;
            return true;
        }
        if (c > 0) {
            high = mid - 1;
        } else {
            low = mid + 1;
        }
    }
    Index = low;
    return false;
}

int TRecordList::Remove(const void* Record, const TRecordCompare& Compare) {
    const int index = IndexOf(Record, Compare);
    if (index >= 0) Delete(index);
    return index;
}

// Whole strides are swapped, padding included.
void TRecordList::Exchange(int Index1, int Index2) {
    if (Index1 < 0 || Index1 >= FCount || Index2 < 0 || Index2 >= FCount) return;
    std::swap_ranges(at(Index1), at(Index1) + FStride, at(Index2));
    FSorted = false;
}

// The record is copied aside because Delete overwrites its bytes. Unlike Insert, NewIndex must be
// an existing index.
void TRecordList::Move(int CurIndex, int NewIndex) {
    if (CurIndex == NewIndex || CurIndex < 0 || CurIndex >= FCount || NewIndex < 0 || NewIndex >= FCount) {
        return;
    }
    std::vector<Byte> aside(at(CurIndex), at(CurIndex) + FStride);
    Delete(CurIndex);
    Insert(NewIndex, aside.data());
    FSorted = false;
}

// Capacity goes from 0 to 4, then adds 16 up to 64, then a quarter: 4, 20, 36, 52, 68, 85. It is
// capped at FMaxCapacity, which keeps capacity times stride within int.
void TRecordList::Expand() {
    if (FCapacity >= FMaxCapacity) return;
    int wanted = FCapacity + 16;
    if (FCapacity == 0) {
        wanted = 4;
    } else if (FCapacity >= 64) {
        wanted = FCapacity + FCapacity / 4;
    }
    SetCapacity(std::min(wanted, FMaxCapacity));
}

// Out-of-range requests are ignored. Shrinking below the count drops the trailing records.
// vector::resize zero-fills added bytes, and shrink_to_fit at 0 is only a request to release
// memory.
void TRecordList::SetCapacity(int NewCapacity) {
    if (NewCapacity == FCapacity || NewCapacity < 0 || NewCapacity > FMaxCapacity) return;
    FData.resize(static_cast<std::size_t>(NewCapacity) * FStride);
    if (NewCapacity == 0) FData.shrink_to_fit();
    if (NewCapacity < FCount) FCount = NewCapacity;
    FCapacity = NewCapacity;
}

// Added records are zeroed and clear the sorted flag. Shrinking keeps the flag, since a prefix of
// a sorted list is sorted.
void TRecordList::SetCount(int NewCount) {
    if (NewCount < 0 || NewCount > FMaxCapacity) return;
    if (NewCount > FCapacity) SetCapacity(NewCount);
    if (NewCount > FCount) {
        std::memset(at(FCount), 0, static_cast<std::size_t>(NewCount - FCount) * FStride);
        FSorted = false;
    }
    FCount = NewCount;
}

// The capacity stays; an empty list counts as sorted.
void TRecordList::Clear() {
    SetCount(0);
    FSorted = true;
}

// ---- Primes and hashing ----

namespace {

constexpr int kLastTablePrime = 4099;
// The count must equal the number of primes up to 4099. The static_assert checks that the last
// entry is 4099.
constexpr int kTablePrimeCount = 565;

// This runs at compile time, trial-dividing each n by the primes already found up to its square
// root.
constexpr std::array<int, kTablePrimeCount> makePrimeTable() {
    std::array<int, kTablePrimeCount> primes{};
    std::size_t found = 0;
    for (int n = 2; n <= kLastTablePrime; ++n) {
        bool prime = true;
        for (std::size_t k = 0; k < found && primes[k] * primes[k] <= n; ++k) {
            if (n % primes[k] == 0) {
                prime = false;
                break;
            }
        }
        if (prime) primes[found++] = n;
    }
    return primes;
}

constexpr std::array<int, kTablePrimeCount> kPrimes = makePrimeTable();
static_assert(kPrimes.back() == kLastTablePrime, "the prime table runs from 2 to 4099");

}  // namespace

// Returns the smallest prime at or above N while N is at most 4099 squared, since the table's
// primes can only test candidates up to that bound; above it the odd value is returned as it
// stands. For example, 8 becomes 9, and the table lookup gives 11.
int NextPrime(int N) {
    if (N <= 2) return 2;
    if (N % 2 == 0) {
        if (N == INT_MAX - 1) return INT_MAX;  // INT_MAX is prime
        ++N;
    }
    if (N <= kLastTablePrime) return *std::lower_bound(kPrimes.begin(), kPrimes.end(), N);
    if (N > kLastTablePrime * kLastTablePrime) return N;
    for (int candidate = N;; candidate += 2) {
        bool prime = true;
        // k starts at 1, skipping 2, because every candidate is odd.
        for (std::size_t k = 1; k < kPrimes.size() && kPrimes[k] * kPrimes[k] <= candidate; ++k) {
            if (candidate % kPrimes[k] == 0) {
                prime = false;
                break;
            }
        }
        if (prime) return candidate;
    }
}

// This is an ELF-style hash over the UTF-16 code units. The top nibble is folded into bits 4 to 7
// and then cleared, so h stays below 2^28. The result lies in [0, Size), and is 0 for a
// non-positive Size.
int HashKey(const WideString& Key, int Size) {
    if (Size <= 0) return 0;
    std::uint32_t h = 0;
    for (const char16_t c : Key) {
        h = (h << 4) + c;
        const std::uint32_t g = h & 0xF0000000u;
        if (g != 0) {
            h ^= g >> 24;
            h ^= g;
        }
    }
    return static_cast<int>(h % static_cast<std::uint32_t>(Size));
}

// ---- TNameList ----

TNameList::TNameList(int Size, THashFunction Hash, TFreeProc FreeProc)
    : FFreeProc(std::move(FreeProc)), FHash(Hash != nullptr ? Hash : &HashKey) {
    // The slot count is rounded up to a prime, so a Size of 0 gives 2 slots.
    std::vector<TItemData> table(static_cast<std::size_t>(NextPrime(Size)));
    setTable(table);
}

TNameList::~TNameList() { Clear(); }

// After the swap the caller's vector holds the previous slots, and AlterSize relies on that. For
// 11 slots, 11 × 2654435769 >> 32 gives 6, which is coprime to 11, so the scatter is 6.
void TNameList::setTable(std::vector<TItemData>& table) {
    FTable.swap(table);
    const auto size = static_cast<std::uint64_t>(FTable.size());
    // The golden-ratio fraction of the size, made coprime to it so that the
    // scatter is a permutation of the slots.
    std::uint64_t scatter = size > 2 ? (size * 2654435769u) >> 32 : 1;
    while (std::gcd(scatter, size) != 1) ++scatter;
    FScatter = scatter;
}

// With 11 slots and a scatter of 6, hash 1 starts at slot 6, hash 2 at slot 1, and hash 3 at slot
// 7. The product stays below 2^62, so it fits in 64 bits.
int TNameList::homeSlot(const WideString& Key) const {
    const auto size = static_cast<std::uint64_t>(FTable.size());
    const int h = FHash(Key, static_cast<int>(size));
    // A hash function that strays outside the table is folded back into it.
    const std::uint64_t slot = h >= 0 && static_cast<std::uint64_t>(h) < size
                                   ? static_cast<std::uint64_t>(h)
                                   : static_cast<unsigned>(h) % size;
    // ELF values of short or similar names crowd into narrow ranges, which
    // linear probing turns into runs thousands of slots long.  Scattering the
    // start of each probe sequence over the table keeps the runs short.
    return static_cast<int>(slot * FScatter % size);
}

// This is linear probing from the home slot. Since Delete re-seats entries instead of leaving
// markers, the first unused slot ends a miss and is reported in freeSlot; a full table gives -1
// for both.
int TNameList::findSlot(const WideString& Key, int& freeSlot) const {
    freeSlot = -1;
    const int size = GetTableSize();
    if (size == 0) return -1;
    const int start = homeSlot(Key);
    int i = start;
    do {
        const TItemData& slot = FTable[static_cast<std::size_t>(i)];
        if (!slot.Used) {
            freeSlot = i;
            return -1;
        }
        if (slot.Key == Key) return i;
        if (++i == size) i = 0;
    } while (i != start);
    return -1;
}

// FCount is incremented here, so every caller that first takes a key out decrements it beforehand.
void TNameList::storeAt(int slot, WideString&& key, void* value) {
    TItemData& item = FTable[static_cast<std::size_t>(slot)];
    item.Key = std::move(key);
    item.Value = value;
    item.Used = true;
    ++FCount;
}

void TNameList::reinsert(WideString&& key, void* value) {
    // Callers guarantee a free slot: a key was just taken out, or the table
    // was sized for every key before the rebuild.
    int freeSlot = -1;
    findSlot(key, freeSlot);
    storeAt(freeSlot, std::move(key), value);
}

// A duplicate key is refused and its stored value is left unchanged. Growth happens after the
// store, once the count exceeds what fits allows for the current size.
bool TNameList::Insert(const WideString& Key, void* Value) {
    int freeSlot = -1;
    if (findSlot(Key, freeSlot) >= 0) return false;
    if (freeSlot < 0) {
        // A full table (only after AlterSize below the load limit): grow it
        // instead of refusing the key.
        Resize();
        findSlot(Key, freeSlot);
    }
    storeAt(freeSlot, WideString(Key), Value);
    if (!fits(FCount, GetTableSize())) Resize();
    return true;
}

bool TNameList::Find(const WideString& Key, void*& Value) const {
    int freeSlot = -1;
    const int index = findSlot(Key, freeSlot);
    Value = index >= 0 ? FTable[static_cast<std::size_t>(index)].Value : nullptr;
    return index >= 0;
}

bool TNameList::Contains(const WideString& Key) const {
    int freeSlot = -1;
    return findSlot(Key, freeSlot) >= 0;
}

// On a miss, Slot points at the free slot where the key would go, or is null when the table is
// full. The pointer is invalid after any resize.
int TNameList::IndexOf(const WideString& Key, TItemData*& Slot) {
    int freeSlot = -1;
    const int index = findSlot(Key, freeSlot);
    const int at = index >= 0 ? index : freeSlot;
    Slot = at >= 0 ? &FTable[static_cast<std::size_t>(at)] : nullptr;
    return index;
}

void TNameList::Delete(const WideString& Key) {
    int freeSlot = -1;
    const int index = findSlot(Key, freeSlot);
    if (index < 0) return;
    const int size = GetTableSize();
    TItemData& gone = FTable[static_cast<std::size_t>(index)];
    void* value = gone.Value;
    // Swapping with an empty string releases the key's storage, which clear would keep.
    WideString().swap(gone.Key);
    gone.Value = nullptr;
    gone.Used = false;
    --FCount;
    // Re-seat the keys that follow the hole so that none becomes unreachable
    // behind it.  The walk ends at the first free slot, and never goes round
    // the table more than once.
    int i = index;
    for (int step = 1; step < size; ++step) {
        if (++i == size) i = 0;
        TItemData& slot = FTable[static_cast<std::size_t>(i)];
        if (!slot.Used) break;
        // Example: A in slot 3 (home 3) and B in slot 4 (home 3). Deleting A frees slot 3; B is
        // taken out and reinserted, and probing from 3 finds slot 3 free.
        WideString key = std::move(slot.Key);
        void* moved = slot.Value;
        slot.Key.clear();
        slot.Value = nullptr;
        slot.Used = false;
        --FCount;
        reinsert(std::move(key), moved);
    }
    // The value is released last, with the table already consistent.
    if (FFreeProc) FFreeProc(value);
}

// The table size stays. FFreeProc receives each stored value once.
void TNameList::Clear() {
    for (TItemData& slot : FTable) {
        if (!slot.Used) continue;
        void* value = slot.Value;
        WideString().swap(slot.Key);
        slot.Value = nullptr;
        slot.Used = false;
        --FCount;
        if (FFreeProc) FFreeProc(value);
    }
}

// 2 × size + 1 is computed in 64 bits and capped at INT_MAX before rounding to a prime, so 11
// slots become 23.
void TNameList::Resize() {
    const Int64 wanted = 2 * static_cast<Int64>(GetTableSize()) + 1;
    AlterSize(NextPrime(static_cast<int>(std::min<Int64>(wanted, INT_MAX))));
}

// A NewSize below the load limit is raised by repeated doubling until fits holds. FCount is reset
// because each reinsert counts its key again.
void TNameList::AlterSize(int NewSize) {
    // The final size is settled before any key moves, so that the rebuild
    // never triggers a resize of its own.
    Int64 size = std::max(NewSize, 1);
    while (!fits(FCount, size) && size < INT_MAX) {
        size = NextPrime(static_cast<int>(std::min<Int64>(2 * size + 1, INT_MAX)));
    }
    std::vector<TItemData> old(static_cast<std::size_t>(size));
    setTable(old);
    FCount = 0;
    for (TItemData& slot : old) {
        if (slot.Used) reinsert(std::move(slot.Key), slot.Value);
    }
}

// An empty string means every check passed. Finding each key by probing from its home slot catches
// keys stranded behind a free slot.
std::string TNameList::CheckInvariants() const {
    const int size = GetTableSize();
    if (size <= 0) return "the table has no slots";
    int used = 0;
    for (int i = 0; i < size; ++i) {
        const TItemData& slot = FTable[static_cast<std::size_t>(i)];
        if (!slot.Used) continue;
        ++used;
        int freeSlot = -1;
        const int found = findSlot(slot.Key, freeSlot);
        if (found != i) {
            return "the key in slot " + std::to_string(i) + " is found at " + std::to_string(found);
        }
    }
    if (used != FCount) {
        return "Count is " + std::to_string(FCount) + " but " + std::to_string(used) + " slots are used";
    }
    if (!fits(FCount, size)) {
        return std::to_string(FCount) + " keys overload a table of " + std::to_string(size) + " slots";
    }
    return {};
}

}  // namespace kiv
