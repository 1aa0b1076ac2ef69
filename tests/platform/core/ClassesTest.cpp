// TPersistent::Assign, TList, TStrings/TStringList and TComponent.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CoreTestUtil.h"
#include "TempDir.h"
#include "platform/core/Classes.h"

using namespace kiv;
using kiv::test::items;
using kiv::test::TempDir;

namespace {

// Adds each value in the given order through Add and returns the list's address so a call can be
// nested. On a sorted list the values end up in sorted order, not in the order given here.
TStringList* fill(TStringList& list, std::initializer_list<const char16_t*> values) {
    for (const char16_t* v : values) list.Add(v);
    return &list;
}

}  // namespace

// ---- TPersistent ----

namespace {

// Copies X only from another TPoint3. For any other source, null included, it defers to
// TPersistent::Assign, which the test below expects to raise EConvertError naming both classes.
class TPoint3 : public TPersistent {
public:
    int X = 0;
    void Assign(const TPersistent* Source) override {
        if (auto* p = dynamic_cast<const TPoint3*>(Source)) {
            X = p->X;
            return;
        }
        // The base builds its message from the source's class name ("nil" for a null source) and
        // this object's class name.
        TPersistent::Assign(Source);
    }
};

class TColourThing : public TPersistent {};

}  // namespace

// Checks three cases: a matching class copies X (7), an unrelated TPersistent raises, and nullptr
// raises with "nil" in place of a class name.
TEST(Persistent, AssignCopiesWhatItKnowsAndNamesBothClassesOtherwise) {
    TPoint3 a, b;
    b.X = 7;
    a.Assign(&b);
    EXPECT_EQ(a.X, 7);

    TColourThing other;
    try {
        a.Assign(&other);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a TColourThing to a TPoint3");
    }
    try {
        a.Assign(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"Cannot assign a nil to a TPoint3");
    }
}

// ---- TList ----

TEST(List, EditingOperations) {
    // The three ints serve only as distinct addresses. TList stores the pointers and never reads
    // through them, so order checks compare addresses.
    int a = 1, b = 2, c = 3;
    TList list;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    list.Insert(0, &c);  // c a b
    EXPECT_EQ(list.IndexOf(&a), 1);
    EXPECT_EQ(list.First(), &c);
    EXPECT_EQ(list.Last(), &b);
    list.Exchange(0, 2);  // b a c
    EXPECT_EQ(list.GetItems(0), &b);
    list.Move(0, 2);  // a c b
    EXPECT_EQ(list.GetItems(2), &b);
    // Remove returns the index the item had before removal (c sits at 1 in "a c b") and returns -1
    // when it is not there.
    EXPECT_EQ(list.Remove(&c), 1);  // a b
    EXPECT_EQ(list.Remove(&c), -1);
    // Extract hands back the pointer it took out, or nullptr when the item is absent, rather than
    // an index.
    EXPECT_EQ(list.Extract(&a), &a);
    EXPECT_EQ(list.Extract(&a), nullptr);
    EXPECT_EQ(list.GetCount(), 1);
    // Growing the count pads with nullptr entries (count 1 becomes 3, items 1 and 2 null). Pack
    // then drops every nil entry, bringing the count back to 1.
    list.SetCount(3);
    EXPECT_EQ(list.GetItems(2), nullptr);
    list.Pack();
    EXPECT_EQ(list.GetCount(), 1);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(List, BadIndexesRaiseWithTheIndex) {
    int a = 0;
    TList list;
    list.Add(&a);
    struct Case {
        const char* name;
        std::function<void()> call;
        const char16_t* message;
    };
    // Each message carries the offending index: Exchange(0, 3) reports 3, not the valid 0.
    // SetCapacity below the current count and a negative SetCount have messages of their own.
    const Case cases[] = {
        {"get past the end", [&] { list.GetItems(1); }, u"List index out of bounds (1)"},
        {"get negative", [&] { list.GetItems(-1); }, u"List index out of bounds (-1)"},
        {"put", [&] { list.SetItems(5, &a); }, u"List index out of bounds (5)"},
        {"insert past the end", [&] { list.Insert(2, &a); }, u"List index out of bounds (2)"},
        {"delete", [&] { list.Delete(1); }, u"List index out of bounds (1)"},
        {"exchange", [&] { list.Exchange(0, 3); }, u"List index out of bounds (3)"},
        {"move", [&] { list.Move(0, 4); }, u"List index out of bounds (4)"},
        {"capacity below the count", [&] { list.SetCapacity(0); }, u"List capacity out of bounds (0)"},
        {"negative count", [&] { list.SetCount(-1); }, u"List count out of bounds (-1)"},
    };
    // After each failed call the count must still be 1, so a bad index leaves the list untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(list.GetCount(), 1);
    }
    TList empty;
    // First on an empty list raises instead of returning nullptr.
    EXPECT_THROW(empty.First(), EListError);
}

TEST(List, SortIsStableAndSurvivesAnInconsistentCompare) {
    // first is the sort key, and second records each pair's original position, so stability can be
    // read back from the order.
    std::vector<std::pair<int, int>> values = {{3, 0}, {1, 1}, {3, 2}, {2, 3}, {1, 4}};
    TList list;
    for (auto& v : values) list.Add(&v);
    // The comparator returns a key difference: negative, zero or positive. Traced on the keys, 1s
    // come from positions 1 and 4, 2 from 3, and 3s from 0 and 2, giving {1, 4, 3, 0, 2}.
    list.Sort([](void* a, void* b) {
        return static_cast<std::pair<int, int>*>(a)->first - static_cast<std::pair<int, int>*>(b)->first;
    });
    std::vector<int> order;
    for (int i = 0; i < list.GetCount(); ++i)
        order.push_back(static_cast<std::pair<int, int>*>(list.GetItems(i))->second);
    EXPECT_EQ(order, (std::vector<int>{1, 4, 3, 0, 2}));

    // A compare that always says "less" must not run outside the list.
    std::vector<int> many(100);
    TList big;
    for (int& v : many) big.Add(&v);
    // Every comparison claims "less", so no consistent order exists. The check is only that Sort
    // returns with all 100 entries still present.
    big.Sort([](void*, void*) { return -1; });
    EXPECT_EQ(big.GetCount(), 100);
}

// ---- TStringList: editing and indexes ----

TEST(StringList, BadIndexesRaiseStringListError) {
    TStringList list;
    list.Add(u"a");
    struct Case {
        const char* name;
        std::function<void()> call;
        const char16_t* message;
    };
    // TStringList uses the same out-of-bounds wording as TList but raises EStringListError.
    // Exchange(0, 1) and Move(0, 1) fail because index 1 equals the count of 1.
    const Case cases[] = {
        {"get", [&] { list.Get(1); }, u"List index out of bounds (1)"},
        {"put", [&] { list.Put(-1, u"x"); }, u"List index out of bounds (-1)"},
        {"object", [&] { list.GetObject(3); }, u"List index out of bounds (3)"},
        {"insert", [&] { list.Insert(2, u"x"); }, u"List index out of bounds (2)"},
        {"delete", [&] { list.Delete(1); }, u"List index out of bounds (1)"},
        {"exchange", [&] { list.Exchange(0, 1); }, u"List index out of bounds (1)"},
        {"move", [&] { list.Move(0, 1); }, u"List index out of bounds (1)"},
        {"names", [&] { list.GetNames(2); }, u"List index out of bounds (2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no exception";
        } catch (const EStringListError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Every failed call must leave the single "a" in place.
        EXPECT_EQ(items(list), std::vector<WideString>{u"a"});
    }
}

// Each object is attached to its string and must follow it through inserts, moves and exchanges.
// The trace starts as "three one two" after InsertObject.
TEST(StringList, ObjectsTravelWithTheirStrings) {
    TObject o1, o2, o3;
    TStringList list;
    list.AddObject(u"one", &o1);
    list.AddObject(u"two", &o2);
    list.InsertObject(0, u"three", &o3);
    list.Move(0, 2);      // one two three
    list.Exchange(0, 1);  // two one three
    EXPECT_EQ(items(list), (std::vector<WideString>{u"two", u"one", u"three"}));
    EXPECT_EQ(list.GetObjects(0), &o2);
    EXPECT_EQ(list.GetObjects(2), &o3);
    EXPECT_EQ(list.IndexOfObject(&o1), 1);
    // SetStrings replaces only the text at index 1, and the object slot stays o1.
    list.SetStrings(1, u"uno");
    EXPECT_EQ(list.GetObjects(1), &o1) << "changing the string keeps the object";
    // Deleting a line removes its object with it, so o2 can no longer be found.
    list.Delete(0);
    EXPECT_EQ(list.IndexOfObject(&o2), -1);
}

// With the default case-insensitive matching, non-ASCII letters also match across case ("ÄRGER" is
// found by "ärger").
TEST(StringList, IndexOfIsCaseInsensitiveUnlessAskedOtherwise) {
    TStringList list;
    fill(list, {u"Apple", u"straße", u"ÄRGER"});
    EXPECT_EQ(list.IndexOf(u"APPLE"), 0);
    EXPECT_EQ(list.IndexOf(u"ärger"), 2);
    EXPECT_EQ(list.IndexOf(u"pear"), -1);
    // Once case-sensitive, only the exact spelling is found.
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf(u"APPLE"), -1);
    EXPECT_EQ(list.IndexOf(u"Apple"), 0);
}

// A name is the text before the first '=': "Caption=a=b" keeps "a=b" as its value, and "plain" has
// no '=', so its name is empty. Name lookups ignore case.
TEST(StringList, NamesAndValues) {
    TStringList list;
    fill(list, {u"Width=10", u"plain", u"Caption=a=b", u"=empty name"});
    EXPECT_EQ(list.GetNames(0), u"Width");
    EXPECT_EQ(list.GetNames(1), u"");
    EXPECT_EQ(list.GetValues(u"width"), u"10");
    EXPECT_EQ(list.GetValues(u"Caption"), u"a=b");
    EXPECT_EQ(list.GetValues(u"missing"), u"");
    EXPECT_EQ(list.IndexOfName(u"CAPTION"), 2);
    // An existing name is rewritten in place at index 0. A missing name is appended as a new line
    // at the end, index 4 here.
    list.SetValues(u"Width", u"20");
    EXPECT_EQ(list.Get(0), u"Width=20");
    list.SetValues(u"Height", u"5");
    EXPECT_EQ(list.Get(4), u"Height=5");
    // Setting an empty value deletes the line, so the count goes from 5 back to 4.
    list.SetValues(u"width", u"");
    EXPECT_EQ(list.IndexOfName(u"Width"), -1);
    EXPECT_EQ(list.GetCount(), 4);
}

// ---- TStringList: sorting ----

TEST(StringList, SortedAddPutsEachStringInItsPlace) {
    // Sorted insertion orders without case: "Apple" precedes "banana", though 'A' and 'b' differ
    // in case.
    TStringList list;
    list.SetSorted(true);
    fill(list, {u"pear", u"Apple", u"fig", u"banana"});
    EXPECT_EQ(items(list), (std::vector<WideString>{u"Apple", u"banana", u"fig", u"pear"}));
    int index = -1;
    // Find also ignores case. On a hit it reports the match's index.
    EXPECT_TRUE(list.Find(u"FIG", index));
    EXPECT_EQ(index, 2);
    // On a miss Find returns false but still sets index to the insertion point: "cherry" falls
    // between banana (1) and fig (2), so index is 2.
    EXPECT_FALSE(list.Find(u"cherry", index));
    EXPECT_EQ(index, 2) << "where it would go";
    EXPECT_EQ(list.IndexOf(u"PEAR"), 3);
    // Inserting or replacing at a chosen index would break the order of a sorted list, so both
    // raise.
    EXPECT_THROW(list.Insert(0, u"x"), EStringListError);
    EXPECT_THROW(list.Put(0, u"x"), EStringListError);
}

TEST(StringList, Duplicates) {
    struct Case {
        const char* name;
        TDuplicates duplicates;
        std::vector<WideString> expected;
        bool raises;
    };
    // "b" and "B" count as duplicates because comparison ignores case. With dupAccept the new "b"
    // lands before the existing "B", as the expected order shows.
    const Case cases[] = {
        {"ignore keeps one", dupIgnore, {u"a", u"B"}, false},
        {"accept keeps both", dupAccept, {u"a", u"b", u"B"}, false},
        {"error raises", dupError, {u"a", u"B"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        list.Add(u"B");
        list.Add(u"a");
        // With dupError, Add raises and the list keeps only its first two strings.
        if (c.raises) {
            try {
                list.Add(u"b");
                ADD_FAILURE() << "no exception";
            } catch (const EStringListError& e) {
                EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
            }
        } else {
            // With dupIgnore, Add returns the index of the existing "B" instead of adding.
            int index = list.Add(u"b");
            EXPECT_EQ(list.Get(index), c.duplicates == dupIgnore ? u"B" : u"b");
        }
        EXPECT_EQ(items(list), c.expected);
    }
}

TEST(StringList, SortingIsStableAndCustomSortSeesTheListAsItWas) {
    TStringList list;
    TObject first, second;
    list.AddObject(u"b", nullptr);
    list.AddObject(u"A", &first);
    list.AddObject(u"a", &second);
    // Sort ignores case and is stable: "A" and "a" compare equal and keep the order they were
    // added in, and first's object travels with "A".
    list.Sort();
    EXPECT_EQ(items(list), (std::vector<WideString>{u"A", u"a", u"b"}));
    EXPECT_EQ(list.GetObjects(0), &first);

    // The comparator receives the list and two indexes and reads the strings itself. Swapping i
    // and j with case-sensitive CompareStr gives the descending order b, a, A.
    list.CustomSort([](TStringList* l, int i, int j) { return CompareStr(l->Get(j), l->Get(i)); });
    EXPECT_EQ(items(list), (std::vector<WideString>{u"b", u"a", u"A"}));
}

TEST(StringList, CaseSensitiveSortedListResorts) {
    TStringList list;
    list.SetSorted(true);
    list.SetDuplicates(dupAccept);
    fill(list, {u"b", u"B", u"a", u"A"});
    // Turning on case sensitivity makes the sorted list reorder under the new comparison. Find can
    // then locate exactly "B" rather than stopping at "b".
    list.SetCaseSensitive(true);
    int index = -1;
    EXPECT_TRUE(list.Find(u"B", index));
    EXPECT_EQ(list.Get(index), u"B");
    EXPECT_FALSE(list.Find(u"c", index));
}

// ---- TStringList: text forms ----

TEST(StringList, TextJoinsWithCrLfAndSplitsAtAnyBreak) {
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<WideString> lines;
    };
    // CR LF, a lone LF and a lone CR each count as one break, but LF followed by CR is two breaks
    // with an empty line between. A final break adds no line, while a lone "\n" still yields one
    // empty line.
    const Case cases[] = {
        {"empty", u"", {}},
        {"one line without a break", u"a", {u"a"}},
        {"a final break adds no line", u"a\r\n", {u"a"}},
        {"CR LF", u"a\r\nb", {u"a", u"b"}},
        {"LF", u"a\nb\n", {u"a", u"b"}},
        {"CR", u"a\rb", {u"a", u"b"}},
        {"LF CR is two breaks", u"a\n\rb", {u"a", u"", u"b"}},
        {"empty lines", u"\r\n\r\nx", {u"", u"", u"x"}},
        {"one break alone", u"\n", {u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        // "old" is there to show that SetText replaces the content instead of appending to it.
        list.Add(u"old");
        list.SetText(c.text);
        EXPECT_EQ(items(list), c.lines);
    }
    TStringList list;
    fill(list, {u"a", u"", u"b"});
    // GetText ends every line with CR LF, the last one included, so three lines give three breaks.
    EXPECT_EQ(list.GetText(), u"a\r\n\r\nb\r\n");
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    struct Case {
        const char* name;
        std::vector<WideString> items;
        const char16_t* text;
    };
    // An item is quoted when it holds a blank, a comma or a quote, and inner quotes are doubled.
    // An empty item between others stays bare, but a lone empty item must be written as "" because
    // "" is also the text of an empty list.
    const Case cases[] = {
        {"plain", {u"a", u"b"}, u"a,b"},
        {"blank inside", {u"a b", u"c"}, u"\"a b\",c"},
        {"comma inside", {u"a,b"}, u"\"a,b\""},
        {"quote inside", {u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
        {"empty item between", {u"a", u"", u"b"}, u"a,,b"},
        {"one empty item", {u""}, u"\"\""},
        {"no items", {}, u""},
        {"Chinese", {u"表格", u"列 1"}, u"表格,\"列 1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        for (const auto& s : c.items) list.Add(s);
        EXPECT_EQ(list.GetCommaText(), c.text);
        TStringList back;
        back.SetCommaText(c.text);
        // Each written form must read back to the same items.
        EXPECT_EQ(items(back), c.items) << "round trip";
    }
}

TEST(StringList, CommaTextReading) {
    struct Case {
        const char* name;
        const char16_t* text;
        std::vector<WideString> items;
    };
    // When reading, a blank ends an unquoted item, unlike writing, where a blank causes quoting.
    // Blanks around items are skipped, and a trailing comma still produces an empty item.
    const Case cases[] = {
        {"blanks separate unquoted items", u"a b,c", {u"a", u"b", u"c"}},
        {"blanks around are skipped", u"  a ,  b  ", {u"a", u"b"}},
        {"a trailing comma adds an empty item", u"a,", {u"a", u""}},
        {"two commas", u"a,,b", {u"a", u"", u"b"}},
        {"an unclosed quote runs to the end", u"\"a,b", {u"a,b"}},
        {"text after a closing quote is the next item", u"\"a\"b", {u"a", u"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringList list;
        list.SetCommaText(c.text);
        EXPECT_EQ(items(list), c.items);
    }
}

TEST(StringList, DelimitedTextUsesItsOwnDelimiterAndQuote) {
    TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    // With ';' as delimiter and '\'' as quote, "a;b" is quoted, "it's" is quoted with its
    // apostrophe doubled, and "c,d" stays bare.
    fill(list, {u"a;b", u"it's", u"c,d"});
    EXPECT_EQ(list.GetDelimitedText(), u"'a;b';'it''s';c,d");
    // CommaText ignores the custom settings and uses ',' and '"', so here "c,d" is the item that
    // needs quoting.
    EXPECT_EQ(list.GetCommaText(), u"a;b,it's,\"c,d\"");
    TStringList back;
    // The reader must use the same delimiter and quote as the writer for the round trip to give
    // equal lists.
    back.SetDelimiter(u';');
    back.SetQuoteChar(u'\'');
    back.SetDelimitedText(list.GetDelimitedText());
    EXPECT_TRUE(back.Equals(&list));
}

// ---- TStringList: change events ----

TEST(StringList, EveryChangeFiresChangingThenChange) {
    TStringList list;
    std::vector<std::string> log;
    // OnChanging fires before the change and OnChange after it, so the logged counts show the
    // list's state on each side: 0 then 1 for Add.
    list.OnChanging = [&](TObject* sender) {
        EXPECT_EQ(sender, &list);
        log.push_back("changing " + std::to_string(list.GetCount()));
    };
    list.OnChange = [&](TObject*) { log.push_back("change " + std::to_string(list.GetCount())); };
    list.Add(u"a");
    list.Delete(0);
    // Clearing an empty list fires neither event, so the log holds only two pairs.
    list.Clear();  // already empty: nothing
    EXPECT_EQ(log, (std::vector<std::string>{"changing 0", "change 1", "changing 1", "change 0"}));
}

TEST(StringList, BatchedChangesFireOnce) {
    TStringList list;
    int changing = 0, change = 0;
    list.OnChanging = [&](TObject*) { ++changing; };
    list.OnChange = [&](TObject*) {
        ++change;
        EXPECT_EQ(list.GetCount(), 3) << "fired after the batch";
    };
    // Update calls nest. Events are held until the outermost EndUpdate, which fires one OnChanging
    // and one OnChange, and OnChange then sees all three strings.
    list.BeginUpdate();
    list.BeginUpdate();
    fill(list, {u"a", u"b", u"c"});
    list.EndUpdate();
    EXPECT_EQ(change, 0);
    list.EndUpdate();
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(change, 1);

    change = 0;
    // SetText and Assign each batch their own work, so each adds exactly one OnChange.
    list.SetText(u"x\ny\nz");  // Clear and three Adds, one event
    EXPECT_EQ(change, 1);
    TStringList other;
    fill(other, {u"1", u"2", u"3"});
    list.Assign(&other);
    EXPECT_EQ(change, 2);
}

// ---- TStrings: assigning and comparing ----

TEST(StringList, AssignCopiesStringsAndObjects) {
    TObject o;
    TStringList source;
    source.AddObject(u"x", &o);
    source.Add(u"y");
    TStringList dest;
    dest.Add(u"old");
    // Assign replaces dest's content ("old" goes) and copies the object pointers along with the
    // strings.
    dest.Assign(&source);
    EXPECT_EQ(items(dest), (std::vector<WideString>{u"x", u"y"}));
    EXPECT_EQ(dest.GetObjects(0), &o);
    EXPECT_TRUE(dest.Equals(&source));
    // Equals compares strings by case, so "Y" against "y" makes the lists differ.
    dest.Put(1, u"Y");
    EXPECT_FALSE(dest.Equals(&source)) << "Equals is case-sensitive";

    TColourThing thing;
    // Assigning from a TPersistent that is not a string list raises EConvertError.
    EXPECT_THROW(dest.Assign(&thing), EConvertError);
    // Adding a list to itself appends the two lines present at the start, giving 4, and does not
    // keep chasing the lines it adds.
    dest.AddStrings(&dest);
    EXPECT_EQ(dest.GetCount(), 4) << "adding a list to itself doubles it once";
}

// ---- TStrings: files and streams ----

TEST(StringList, LoadDetectsTheEncoding) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<WideString> lines;
    };
    // The reader recognises a UTF-8 mark, a UTF-16LE mark, and unmarked valid UTF-8. Bytes that
    // are neither are read as GBK. Line breaks are split as in SetText.
    const Case cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF\xE8\xA1\xA8\r\nb", {u"表", u"b"}},
        {"UTF-8 without a mark", "\xE8\xA1\xA8\xE6\xA0\xBC\nx", {u"表格", u"x"}},
        {"UTF-16LE with a mark", std::string("\xFF\xFE\x68\x88\x0A\x00\x61\x00", 8), {u"表", u"a"}},
        {"GBK when not UTF-8", "\xB1\xED\xB8\xF1", {u"表格"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TStringStream stream(c.bytes);
        TStringList list;
        list.LoadFromStream(stream);
        EXPECT_EQ(items(list), c.lines);
    }
}

TEST(StringList, SaveAndLoadFileRoundTrip) {
    TempDir dir;
    TStringList list;
    fill(list, {u"表格", u"", u"a=b"});
    // The saved bytes carry no byte-order mark and end every line with CR LF, the last one
    // included.
    list.SaveToFile(dir.File("list.txt"));
    std::ifstream in(dir.NativeFile("list.txt"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes, "\xE8\xA1\xA8\xE6\xA0\xBC\r\n\r\na=b\r\n");
    TStringList back;
    back.LoadFromFile(dir.File("list.txt"));
    EXPECT_TRUE(back.Equals(&list));
    // Loading a missing file raises EFOpenError.
    EXPECT_THROW(back.LoadFromFile(dir.File("missing.txt")), EFOpenError);
    EXPECT_TRUE(back.Equals(&list)) << "a failed load leaves the list alone";
}

// ---- TComponent ----

namespace {

// Records its own destruction and the notifications it receives.
class TProbe : public TComponent {
public:
    // FLog is a reference, so the vector must outlive every probe that writes to it.
    TProbe(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner), FLabel(std::move(name)), FLog(log) {}
    // Logs on destruction so tests can check the order in which components are freed.
    ~TProbe() override { FLog.push_back("free " + FLabel); }
    const std::string& Label() const { return FLabel; }

protected:
    // Logs its label, the operation and the other component's label. "?" means the other is not,
    // or no longer, a TProbe: during construction or after its derived destructor the cast fails.
    // The base call keeps TComponent's own bookkeeping running.
    void Notification(TComponent* c, TOperation op) override {
        auto* probe = dynamic_cast<TProbe*>(c);
        FLog.push_back(FLabel + (op == opInsert ? " insert " : " remove ") + (probe ? probe->Label() : "?"));
        TComponent::Notification(c, op);
    }

private:
    std::string FLabel;
    std::vector<std::string>& FLog;
};

}  // namespace

TEST(Component, OwnerFreesItsComponentsLastToFirst) {
    std::vector<std::string> log;
    // The probes made with new are owned by owner, which frees them, so no delete follows.
    auto owner = std::make_unique<TComponent>(nullptr);
    new TProbe(owner.get(), "a", log);
    new TProbe(owner.get(), "b", log);
    auto* c = new TProbe(owner.get(), "c", log);
    new TProbe(c, "c1", log);
    EXPECT_EQ(owner->GetComponentCount(), 3);
    EXPECT_EQ(owner->GetComponents(2), c);
    EXPECT_EQ(c->GetOwner(), owner.get());
    EXPECT_EQ(c->GetComponentIndex(), 2);
    // Drops the insert notifications logged during construction so only frees are compared.
    log.clear();
    owner.reset();
    // Owned components go from last to first, and each frees its own children before the next
    // sibling goes, which puts c1 right after c.
    EXPECT_EQ(log, (std::vector<std::string>{"free c", "free c1", "free b", "free a"}));
}

TEST(Component, DeletingAnOwnedComponentTakesItOutOfItsOwner) {
    std::vector<std::string> log;
    // owner lives on the stack. Its owned probes are freed by it at scope end unless deleted
    // earlier.
    TProbe owner(nullptr, "owner", log);
    auto* a = new TProbe(&owner, "a", log);
    auto* b = new TProbe(&owner, "b", log);
    // Inserted while being built, so only the base is there yet; the owner
    // passes the news on to what it already owns.
    EXPECT_EQ(log, (std::vector<std::string>{"owner insert ?", "owner insert ?", "a insert ?"}));
    log.clear();
    // Deleting an owned component directly also takes it out of the owner's list, so only b
    // remains, now at index 0.
    delete a;
    EXPECT_EQ(owner.GetComponentCount(), 1);
    EXPECT_EQ(owner.GetComponents(0), b);
    // The owner hears of it (the derived part is gone by then) and passes it
    // on to the other owned components.
    EXPECT_EQ(log, (std::vector<std::string>{"free a", "owner remove ?", "b remove ?"}));
}

TEST(Component, ComponentsChangeOwners) {
    std::vector<std::string> log;
    TComponent first(nullptr), second(nullptr);
    auto* a = new TProbe(&first, "a", log);
    // InsertComponent moves a from first to second, and first loses it.
    second.InsertComponent(a);
    EXPECT_EQ(first.GetComponentCount(), 0);
    EXPECT_EQ(second.GetComponentCount(), 1);
    EXPECT_EQ(a->GetOwner(), &second);
    // RemoveComponent detaches without freeing, so ownership passes to the caller, here the
    // unique_ptr.
    second.RemoveComponent(a);
    std::unique_ptr<TProbe> own(a);  // the caller owns it now
    EXPECT_EQ(a->GetOwner(), nullptr);
    EXPECT_EQ(second.GetComponentCount(), 0);
    // With no components left, index 0 raises EListError.
    EXPECT_THROW(second.GetComponents(0), EListError);
}

TEST(Component, FreeNotificationTellsTheOtherSide) {
    std::vector<std::string> log;
    TProbe watcher(nullptr, "watcher", log);
    auto watched = std::make_unique<TProbe>(nullptr, "watched", log);
    watched->FreeNotification(&watcher);
    // Registering the same watcher twice is stored once, so the later free is reported once.
    watched->FreeNotification(&watcher);  // once is enough
    EXPECT_TRUE(watched->GetComponentState() & csFreeNotification);
    log.clear();
    watched.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"free watched", "watcher remove ?"}))
        << "told once, with the pointer it registered";

    // Both directions: freeing the watcher tells the watched.
    auto other = std::make_unique<TProbe>(nullptr, "other", log);
    auto* w2 = new TProbe(nullptr, "w2", log);
    // The link runs both ways: freeing the registered w2 tells other and drops the link, so
    // freeing other later tells no one.
    other->FreeNotification(w2);
    log.clear();
    delete w2;
    EXPECT_EQ(log, (std::vector<std::string>{"free w2", "other remove ?"}));
    log.clear();
    other.reset();  // nothing left to tell
    EXPECT_EQ(log, (std::vector<std::string>{"free other"}));
}

TEST(Component, RemovedFreeNotificationIsSilent) {
    std::vector<std::string> log;
    TProbe watcher(nullptr, "watcher", log);
    auto watched = std::make_unique<TProbe>(nullptr, "watched", log);
    watched->FreeNotification(&watcher);
    // Removing the registration means freeing watched notifies no one.
    watched->RemoveFreeNotification(&watcher);
    log.clear();
    watched.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"free watched"}));
}

TEST(Component, SiblingsThatAskedHearWhenTheOwnerFreesThem) {
    std::vector<std::string> log;
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* listener = new TProbe(owner.get(), "listener", log);
    auto* source = new TProbe(owner.get(), "source", log);
    // listener is both a sibling and a registered watcher, yet it hears only once. The log shows
    // it heard before source's destructor ran, while the cast still saw a TProbe named "source".
    source->FreeNotification(listener);
    log.clear();
    owner.reset();
    // source goes first (last inserted) and listener hears of it, once.
    EXPECT_EQ(log, (std::vector<std::string>{"listener remove source", "free source", "free listener"}));
}

TEST(Component, Names) {
    TComponent owner(nullptr);
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName(u"Grid1");
    // FindComponent ignores case, and an empty name finds nothing.
    EXPECT_EQ(owner.FindComponent(u"grid1"), a);
    EXPECT_EQ(owner.FindComponent(u"Grid2"), nullptr);
    EXPECT_EQ(owner.FindComponent(u""), nullptr);
    a->SetName(u"GRID1");  // a new case of its own name is no clash
    struct Case {
        const char* name;
        const char16_t* newName;
        const char16_t* message;  // nullptr: accepted
    };
    // Names must start with a letter or underscore and hold no blank. An empty name is accepted,
    // and a clash with another name in any case raises with the new name in the message.
    const Case cases[] = {
        {"duplicate in any case", u"grid1", u"A component named grid1 already exists"},
        {"starts with a digit", u"1Grid", u"'1Grid' is not a valid component name"},
        {"has a blank", u"My Grid", u"'My Grid' is not a valid component name"},
        {"underscore and digits", u"_grid_2", nullptr},
        {"empty", u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from "Other", so an accepted name from the previous case cannot affect
        // the next.
        b->SetName(u"Other");
        if (c.message) {
            try {
                b->SetName(c.newName);
                ADD_FAILURE() << "no exception";
            } catch (const EComponentError& e) {
                EXPECT_EQ(e.Message(), c.message);
            }
            // A rejected rename leaves the old name in place.
            EXPECT_EQ(b->GetName(), u"Other");
        } else {
            b->SetName(c.newName);
            EXPECT_EQ(b->GetName(), c.newName);
        }
    }
    // A component whose name is taken cannot join.
    TComponent stranger(nullptr);
    auto* twin = new TComponent(&stranger);
    twin->SetName(u"grid1");
    // owner already has "GRID1", so twin's "grid1" clashes, the insert raises, and twin stays with
    // stranger.
    EXPECT_THROW(owner.InsertComponent(twin), EComponentError);
    EXPECT_EQ(twin->GetOwner(), &stranger);
}

TEST(Component, StateFlagsAndLoaded) {
    TComponent owner(nullptr);
    auto* child = new TComponent(&owner);
    // Designing spreads to owned components, including ones created later.
    owner.SetDesigning(true);
    EXPECT_TRUE(child->GetComponentState() & csDesigning);
    auto* late = new TComponent(&owner);
    EXPECT_TRUE(late->GetComponentState() & csDesigning)
        << "a designing owner makes its new components designing";
    // The second argument limits the change to owner itself, so child stays designing.
    owner.SetDesigning(false, false);
    EXPECT_FALSE(owner.GetComponentState() & csDesigning);
    EXPECT_TRUE(child->GetComponentState() & csDesigning);

    // BeginLoading marks the owner csLoading and its components csReading.
    owner.BeginLoading();
    EXPECT_TRUE(owner.GetComponentState() & csLoading);
    EXPECT_TRUE(child->GetComponentState() & csReading);
    // The owner's Loaded clears the owner's own flags only. The child still carries csLoading,
    // which only the child's own Loaded would clear.
    owner.Loaded();
    EXPECT_FALSE(owner.GetComponentState() & (csLoading | csReading));
    EXPECT_TRUE(child->GetComponentState() & csLoading) << "each component's Loaded clears its own";
    owner.SetTag(42);
    EXPECT_EQ(owner.GetTag(), 42);
}

TEST(Component, DestroyingIsSetOnTheWholeTreeFirst) {
    // Records whether csDestroying is set when its destructor body runs. FSeen is a reference, so
    // seen must outlive the spies.
    struct TSpy : TComponent {
        TSpy(TComponent* owner, std::vector<bool>& seen) : TComponent(owner), FSeen(seen) {}
        ~TSpy() override { FSeen.push_back(GetComponentState() & csDestroying); }
        std::vector<bool>& FSeen;
    };
    std::vector<bool> seen;
    auto owner = std::make_unique<TComponent>(nullptr);
    new TSpy(owner.get(), seen);
    new TSpy(owner.get(), seen);
    // csDestroying must already be set on every owned component before any of their destructors
    // run, so both entries are true.
    owner.reset();
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}
