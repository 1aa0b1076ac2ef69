/*
 * Tests the pointer list TObjList and its cell variant, the fixed-stride TRecordList, the
 * NextPrime and HashKey helpers and the hashed name table TNameList. Items are small integers cast
 * to void* and never dereferenced, so list contents compare as numbers. Growth tests record each
 * capacity change. The name-table tests check CheckInvariants after changes and count
 * free-procedure calls per value.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/Containers.h"

using namespace kiv;

namespace {

// Turns an integer into a distinct pointer value; it is only stored and compared, never
// dereferenced.
void* P(std::intptr_t n) { return reinterpret_cast<void*>(n); }

std::vector<std::intptr_t> contents(const TObjList& list) {
    std::vector<std::intptr_t> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(reinterpret_cast<std::intptr_t>(list.Get(i)));
    return out;
}

// Widens each byte to one code unit, which is correct only for ASCII text such as the digits used
// here.
WideString W(const std::string& s) { return WideString(s.begin(), s.end()); }
// A numbered key such as "K12".
WideString Numbered(char prefix, int n) {
    WideString key(1, char16_t(prefix));
    key += W(std::to_string(n));
    return key;
}

}  // namespace

// ---- TObjList ----

TEST(ObjList, GrowthSequenceFromEmpty) {
    // Growth adds 4 up to a capacity of 12, then 16 at a time, and a quarter once past 64: 76 + 19
    // = 95.
    TObjList list;
    std::vector<int> capacities;
    for (int i = 0; i < 80; ++i) {
        const int before = list.GetCapacity();
        list.Add(P(i + 1));
        if (list.GetCapacity() != before) capacities.push_back(list.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95}));
}

TEST(ObjList, BadIndexesRaiseListErrorWithTheIndex) {
    // Every checked index error raises EListError, whose message carries the offending index;
    // SetCapacity(0) fails because one item is still held.
    TObjList list;
    list.Add(P(1));
    try {
        list.Get(-1);
        FAIL() << "Get(-1) must raise";
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    EXPECT_THROW(list.Get(1), EListError);
    EXPECT_THROW(list.Put(1, nullptr), EListError);
    EXPECT_THROW(list.Insert(2, nullptr), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.Exchange(0, 1), EListError);
    EXPECT_THROW(list.Move(0, 1), EListError);
    EXPECT_THROW(list.SetCount(-1), EListError);
    EXPECT_THROW(list.SetCount(MaxListSize + 1), EListError);
    EXPECT_THROW(list.SetCapacity(0), EListError);  // below Count
    TObjList empty;
    EXPECT_THROW(empty.First(), EListError);
    EXPECT_THROW(empty.Last(), EListError);
}

TEST(ObjList, EditingOperations) {
    // Remove returns the index the item had (2) and -1 once it is absent; Extract returns the item
    // itself, or nullptr when not found.
    TObjList list;
    for (int i = 1; i <= 4; ++i) list.Add(P(i));
    list.Insert(0, P(9));  // 9 1 2 3 4
    list.Delete(2);        // 9 1 3 4
    list.Exchange(0, 3);   // 4 1 3 9
    list.Move(0, 2);       // 1 3 4 9
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{1, 3, 4, 9}));
    EXPECT_EQ(list.Remove(P(4)), 2);
    EXPECT_EQ(list.Remove(P(4)), -1);
    EXPECT_EQ(list.Extract(P(3)), P(3));
    EXPECT_EQ(list.Extract(P(3)), nullptr);
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{1, 9}));
    EXPECT_EQ(list.First(), P(1));
    EXPECT_EQ(list.Last(), P(9));
}

TEST(ObjList, PackDropsNilEntries) {
    TObjList list;
    list.Add(P(1));
    list.Add(nullptr);
    list.Add(P(2));
    list.Add(nullptr);
    list.Pack();
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{1, 2}));
}

// Pack in one pass: the kept entries in their order, whatever the nils'
// places; 0 stands for a nil entry.
TEST(ObjList, PackKeepsTheOrderOfWhatIsLeft) {
    struct Case {
        const char* name;
        std::vector<std::intptr_t> input;
        std::vector<std::intptr_t> expected;
    };
    std::vector<std::intptr_t> alternating, everyOther;
    for (int i = 1; i <= 200; ++i) {
        alternating.push_back(i % 2 ? i : 0);
        if (i % 2) everyOther.push_back(i);
    }
    const Case cases[] = {
        {"Empty", {}, {}},
        {"NoNil", {1, 2, 3}, {1, 2, 3}},
        {"AllNil", {0, 0, 0, 0}, {}},
        {"NilsAtBothEnds", {0, 0, 4, 5, 0}, {4, 5}},
        {"RunsOfNil", {1, 0, 0, 2, 0, 0, 0, 3}, {1, 2, 3}},
        {"LongAlternating", alternating, everyOther},
    };
    for (const Case& c : cases) {
        TObjList list;
        for (const std::intptr_t n : c.input) list.Add(P(n));
        list.Pack();
        EXPECT_EQ(contents(list), c.expected) << c.name;
        // The list keeps taking entries after its last kept one.
        list.Add(P(1000));
        EXPECT_EQ(list.IndexOf(P(1000)), static_cast<int>(c.expected.size())) << c.name;
    }
}

TEST(ObjList, ClearReleasesTheArrayAndSetCountFillsNil) {
    // SetCount fills new slots with nil, and Clear releases the storage as well as the items, so
    // capacity falls back to 0.
    TObjList list;
    list.SetCount(3);
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{0, 0, 0}));
    list.Put(2, P(5));
    list.SetCount(1);
    list.SetCount(3);  // the slot dropped earlier comes back nil
    EXPECT_EQ(list.Get(2), nullptr);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(ObjList, SortOrdersByTheComparison) {
    TObjList list;
    for (std::intptr_t v : {5, 3, 9, 1, 7, 3, 8, 2, 6, 4, 0}) list.Add(P(v));
    list.Sort([](void* a, void* b) {
        const auto x = reinterpret_cast<std::intptr_t>(a);
        const auto y = reinterpret_cast<std::intptr_t>(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    });
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9}));
    TObjList empty;
    empty.Sort([](void*, void*) { return 0; });  // nothing to do, no call
}

TEST(ObjList, SortSurvivesAnInconsistentComparison) {
    // The comparison claims every item is smaller than every other; the sort must still finish
    // with all 200 items held.
    TObjList list;
    for (int i = 0; i < 200; ++i) list.Add(P(i));
    list.Sort([](void*, void*) { return -1; });  // claims every item is smaller
    EXPECT_EQ(list.GetCount(), 200);
}

TEST(CellList, GetAnswersNilOutsideAndPutRaises) {
    // Get is tolerant and gives nullptr for any index outside 0 to Count-1, while Put outside that
    // range raises EListError.
    TCellList cells;
    cells.SetCount(6);
    auto* fake = reinterpret_cast<TCellInfo*>(P(0x40));
    cells.Put(5, fake);
    EXPECT_EQ(cells.Get(5), fake);
    EXPECT_EQ(cells.Get(0), nullptr);
    EXPECT_EQ(cells.Get(-1), nullptr);
    EXPECT_EQ(cells.Get(6), nullptr);
    EXPECT_THROW(cells.Put(6, fake), EListError);
}

// ---- TRecordList ----

namespace {
// Three-way comparison of int records, used for sorted insert, binary search and remove.
int compareInts(const void* a, const void* b) {
    const int x = *static_cast<const int*>(a);
    const int y = *static_cast<const int*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
}
// Reads the int record at index i; the index must be valid.
int at(TRecordList& list, int i) { return *static_cast<int*>(list.GetItem(i)); }
}  // namespace

TEST(RecordList, StrideAndGrowth) {
    // A record size of 9 is padded to a stride of 12. Growth goes to 4, then 16 at a time up to
    // 68, then a quarter: 68 + 17 = 85; the last byte of record 69 shows each record is copied
    // whole.
    TRecordList list(9);
    EXPECT_EQ(list.GetStride(), 12);
    std::vector<int> capacities;
    const Byte record[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int i = 0; i < 70; ++i) {
        const int before = list.GetCapacity();
        list.Add(record);
        if (list.GetCapacity() != before) capacities.push_back(list.GetCapacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{4, 20, 36, 52, 68, 85}));
    EXPECT_EQ(static_cast<Byte*>(list.GetItem(69))[8], 9);
}

TEST(RecordList, SortedInsertSearchAndRemove) {
    // A missed search still reports where the key would go: 35 lies between 30 at index 2 and 40
    // at index 3, so index becomes 3.
    TRecordList list(sizeof(int));
    for (int v : {50, 10, 40, 20, 30, 20}) list.InsertSorted(&v, compareInts);
    ASSERT_EQ(list.GetCount(), 5);  // the second 20 is found, not inserted
    for (int i = 0; i < 5; ++i) EXPECT_EQ(at(list, i), (i + 1) * 10);
    EXPECT_TRUE(list.GetSorted());
    int index = -1;
    const int probe = 35;
    EXPECT_FALSE(list.BinarySearch(&probe, compareInts, index));
    EXPECT_EQ(index, 3);
    const int forty = 40;
    EXPECT_EQ(list.Remove(&forty, compareInts), 3);
    EXPECT_EQ(list.IndexOf(&forty, compareInts), -1);
}

TEST(RecordList, BadIndexesAreIgnored) {
    // Out-of-range Insert, Delete, Exchange and Move, and a null record, are ignored rather than
    // raising. Add marks the list unsorted, SetCount zero-fills new records and Clear marks it
    // sorted again.
    TRecordList list(sizeof(int));
    const int one = 1;
    const int two = 2;
    list.Insert(1, &one);  // outside 0 .. Count
    list.Insert(0, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetItem(0), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    list.Add(&one);
    list.Add(&two);
    EXPECT_FALSE(list.GetSorted());
    list.Delete(5);
    list.Exchange(0, 5);
    list.Move(0, 5);
    EXPECT_EQ(list.GetCount(), 2);
    list.Exchange(0, 1);
    EXPECT_EQ(at(list, 0), 2);
    EXPECT_EQ(list.IndexOf(&one, compareInts), 1);  // linear on an unsorted list
    list.SetCount(4);
    EXPECT_EQ(at(list, 3), 0);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.GetSorted());
}

// ---- Primes and hashing ----

TEST(NameListHash, NextPrimeCases) {
    // NextPrime gives the smallest prime not below n, and 2 for anything up to 2; past the table's
    // last prime 4099 it falls back to trial division, and 203 is 2 × 101 + 1.
    struct Case {
        const char* name;
        int n;
        int expected;
    };
    const Case cases[] = {
        {"zero", 0, 2},
        {"one", 1, 2},
        {"two", 2, 2},
        {"hundred", 100, 101},
        {"thousand", 1000, 1009},
        {"ten thousand", 10000, 10007},
        {"resize of 101", 203, 211},
        {"last table prime", 4099, 4099},
        {"above table", 4100, 4111},
        {"trial division", 1000000, 1000003},
        {"beyond 4099 squared", 16801803, 16801803},
    };
    for (const Case& c : cases) EXPECT_EQ(NextPrime(c.n), c.expected) << c.name;
}

TEST(NameListHash, HashKeyCases) {
    // The empty key hashes to 0; for the one-character key U+4E2D the whole code unit is the hash,
    // not just its low byte.
    EXPECT_EQ(HashKey(u"abc", 101), 37);
    EXPECT_EQ(HashKey(u"", 101), 0);
    // Long keys fold their top bits back in and never go negative.
    const int h = HashKey(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1009);
    EXPECT_GE(h, 0);
    EXPECT_LT(h, 1009);
    // Code units above 255 take part whole.
    EXPECT_EQ(HashKey(u"\u4E2D", 100000), 0x4E2D);
}

// ---- TNameList ----

class NameListTest : public ::testing::Test {
protected:
    // Counts free-procedure calls per value, so a double free shows up as a count above 1.
    std::map<void*, int> freed;
    TFreeProc recorder() {
        return [this](void* v) { ++freed[v]; };
    }
    // An empty string from CheckInvariants means the table found nothing inconsistent.
    static void expectSound(const TNameList& names) { EXPECT_EQ(names.CheckInvariants(), ""); }
};

TEST_F(NameListTest, SizesAreRoundedToPrimes) {
    // Requested sizes are rounded up with NextPrime: 100 gives 101, while 0 and 1 give 2.
    EXPECT_EQ(TNameList(100, HashKey, nullptr).GetTableSize(), 101);
    EXPECT_EQ(TNameList(1000, HashKey, nullptr).GetTableSize(), 1009);
    EXPECT_EQ(TNameList(10000, HashKey, nullptr).GetTableSize(), 10007);
    EXPECT_EQ(TNameList(0, HashKey, nullptr).GetTableSize(), 2);
    EXPECT_EQ(TNameList(1, HashKey, nullptr).GetTableSize(), 2);
}

TEST_F(NameListTest, The68thKeyResizesA101SlotTableTo211) {
    // Two thirds of 101 is 67.3, so 67 keys fit; the 68th pushes the load past that and the table
    // grows to NextPrime(2 × 101 + 1) = 211, with every key still found.
    TNameList names(100, HashKey, nullptr);
    for (int i = 0; i < 67; ++i) ASSERT_TRUE(names.Insert(Numbered('K', i), P(i + 1)));
    EXPECT_EQ(names.GetTableSize(), 101);
    names.Insert(u"K67", P(68));
    EXPECT_EQ(names.GetTableSize(), 211);
    expectSound(names);
    for (int i = 0; i < 68; ++i) {
        void* v = nullptr;
        ASSERT_TRUE(names.Find(Numbered('K', i), v));
        EXPECT_EQ(v, P(i + 1));
    }
}

TEST_F(NameListTest, DuplicateInsertKeepsTheOldValue) {
    // A refused insert keeps the first value and frees neither; lookup is case-sensitive, and a
    // failed Find sets the value to nullptr.
    TNameList names(100, HashKey, recorder());
    EXPECT_TRUE(names.Insert(u"A1", P(1)));
    EXPECT_FALSE(names.Insert(u"A1", P(2)));
    void* v = nullptr;
    EXPECT_TRUE(names.Find(u"A1", v));
    EXPECT_EQ(v, P(1));
    EXPECT_FALSE(names.Find(u"a1", v));  // keys compare exactly
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(names.GetCount(), 1);
    EXPECT_TRUE(freed.empty());
}

TEST_F(NameListTest, DeletingTheFirstOfTwoCollidingKeysKeepsTheSecond) {
    // A constant hash puts every key on one probe chain.
    TNameList names(
        10, [](const WideString&, int) { return 3; }, recorder());
    names.Insert(u"first", P(1));
    names.Insert(u"second", P(2));
    names.Insert(u"third", P(3));
    names.Delete(u"first");
    expectSound(names);
    void* v = nullptr;
    EXPECT_TRUE(names.Find(u"second", v));
    EXPECT_EQ(v, P(2));
    EXPECT_TRUE(names.Find(u"third", v));
    EXPECT_EQ(v, P(3));
    EXPECT_EQ(freed, (std::map<void*, int>{{P(1), 1}}));
    names.Delete(u"absent");
    EXPECT_EQ(freed.size(), 1u);
}

TEST_F(NameListTest, DeleteRepairFromEveryStartIncludingTheWrap) {
    // One chain of seven keys in eleven slots, started from every slot in
    // turn, so that some chains run over the end of the table into slot 0.
    static int home = 0;
    // home is static so the capture-less hash lambda can read it; a size of 10 gives 11 slots, and
    // seven keys stay under two thirds of 11, so no resize happens.
    for (home = 0; home < 11; ++home) {
        TNameList names(
            10, [](const WideString&, int) { return home; }, nullptr);
        ASSERT_EQ(names.GetTableSize(), 11);
        for (const char16_t* key : {u"a", u"b", u"c", u"d", u"e", u"f", u"g"}) names.Insert(key, P(1));
        ASSERT_EQ(names.GetTableSize(), 11);
        names.Delete(u"b");
        names.Delete(u"a");
        expectSound(names);
        for (const char16_t* key : {u"c", u"d", u"e", u"f", u"g"}) EXPECT_TRUE(names.Contains(key)) << home;
        EXPECT_FALSE(names.Contains(u"a"));
    }
}

TEST_F(NameListTest, ClearFreesEveryValueOnce) {
    // 80 keys force the resize to 211 on the 68th; Clear frees each value exactly once and empties
    // the table without shrinking it.
    TNameList names(100, HashKey, recorder());
    for (int i = 1; i <= 80; ++i) names.Insert(Numbered('N', i), P(i));
    names.Clear();
    EXPECT_EQ(names.GetCount(), 0);
    EXPECT_EQ(freed.size(), 80u);
    for (const auto& [value, times] : freed) EXPECT_EQ(times, 1) << value;
    EXPECT_EQ(names.GetTableSize(), 211);  // tables never shrink
    expectSound(names);
}

TEST_F(NameListTest, DestructionFreesWhatIsLeft) {
    {
        // x is freed by Delete and y by the destructor, each once.
        TNameList names(100, HashKey, recorder());
        names.Insert(u"x", P(1));
        names.Insert(u"y", P(2));
        names.Delete(u"x");
    }
    EXPECT_EQ(freed, (std::map<void*, int>{{P(1), 1}, {P(2), 1}}));
}

TEST_F(NameListTest, AlterSizeBelowTheLoadPicksAFittingSizeFirst) {
    // AlterSize(3) cannot hold 50 keys; the result must still keep the load at two thirds or less,
    // that is size × 2 ≥ count × 3.
    TNameList names(100, HashKey, nullptr);
    for (int i = 0; i < 50; ++i) names.Insert(Numbered('R', i), P(i + 1));
    names.AlterSize(3);  // far too small for 50 keys
    EXPECT_GE(names.GetTableSize() * 2, names.GetCount() * 3);
    expectSound(names);
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(names.Contains(Numbered('R', i)));
}

TEST_F(NameListTest, IndexOfReportsTheSlot) {
    // A miss returns -1 but still points slot at the unused slot where the probe stopped; on a
    // hit, index and slot name the same entry.
    TNameList names(10, HashKey, nullptr);
    TItemData* slot = nullptr;
    EXPECT_EQ(names.IndexOf(u"Q", slot), -1);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(slot->Used);
    names.Insert(u"Q", P(7));
    const int index = names.IndexOf(u"Q", slot);
    ASSERT_GE(index, 0);
    EXPECT_EQ(slot, &names.GetSlot(index));
    EXPECT_EQ(slot->Value, P(7));
}

TEST_F(NameListTest, WideKeysAndManyOperationsStaySound) {
    // A fixed-seed linear congruential sequence drives 3000 steps over 400 keys with a
    // two-character wide prefix, deleting about one step in three. A std::map model and
    // CheckInvariants check the table after every step.
    TNameList names(100, HashKey, recorder());
    std::map<WideString, std::intptr_t> model;
    unsigned seed = 12345;
    for (int step = 0; step < 3000; ++step) {
        seed = seed * 1103515245u + 12345u;
        const int k = static_cast<int>((seed >> 16) % 400);
        WideString key = u"\u5355\u5143" + W(std::to_string(k));
        if ((seed >> 8) % 3 == 0) {
            names.Delete(key);
            model.erase(key);
        } else {
            const bool inserted = names.Insert(key, P(k + 1));
            EXPECT_EQ(inserted, model.emplace(key, k + 1).second);
        }
        ASSERT_EQ(names.CheckInvariants(), "") << "after step " << step;
    }
    EXPECT_EQ(names.GetCount(), static_cast<int>(model.size()));
    for (const auto& [key, value] : model) {
        void* v = nullptr;
        ASSERT_TRUE(names.Find(key, v));
        EXPECT_EQ(v, P(value));
    }
}
