// The property inspector: value texts per kind both ways, rows by name,
// selection through removal and insertion, commits (typed, emptied, refused
// by the owner), double-click stepping, the drop-down's size, the splitter,
// update batches, thumb tracking on long lists, and the face in pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "controls/Inspector.h"
#include "controls/InspectorDropDown.h"
#include "controls/KivControlResources.h"
#include "platform/core/Strings.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"
#include "platform/windows/FunctionSlots.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"
#include "tests/platform/windows/WindowsTestUtil.h"

namespace kiv {
namespace {

// ---- Resources and the kind set ----

TEST(InspectorResources, GlyphsAtTheirSizes) {
    struct Case {
        const char* Name;
        int Width, Height;
    };
    const Case cases[] = {
        {"Dot", 10, 4}, {"DropDownArrow", 10, 10}, {"Line", 90, 1}, {"Expand", 9, 9}, {"Close", 9, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bmp = LoadControlBitmap(c.Name);
        ASSERT_TRUE(bmp);
        EXPECT_EQ(bmp->GetWidth(), c.Width);
        EXPECT_EQ(bmp->GetHeight(), c.Height);
    }
    // The two marks differ only in the vertical bar of the plus.
    auto open = LoadControlBitmap("Expand"), closed = LoadControlBitmap("Close");
    // (4, 2) lies on the plus's vertical bar, which only the Expand glyph has. (3, 4) lies on the
    // shared horizontal bar.
    EXPECT_NE(open->GetPixels(4, 2), closed->GetPixels(4, 2));
    EXPECT_EQ(open->GetPixels(3, 4), closed->GetPixels(3, 4));
}

TEST(InspectorKinds, EachKindIsItsBit) {
    const TDataType kinds[] = {dtString, dtInteger,   dtFloat, dtBoolean,   dtColor,
                               dtEnum,   dtHasEditor, dtSize,  dtOneObject, dtSets};
    // Each kind's bit is 1 shifted by its enumerator value, so a one-kind set holds exactly one
    // bit.
    for (TDataType k : kinds) EXPECT_EQ(TDataTypes{k}.Bits(), 1u << static_cast<unsigned>(k));
    TDataTypes both{dtString, dtHasEditor};
    // 0x41 is bit 0 (dtString) plus bit 6 (dtHasEditor). After the exchange below, bits 6 and 9
    // (dtSets) give 0x240.
    EXPECT_EQ(both.Bits(), 0x41);
    // A set counts as having a plain value when it holds a plain kind such as dtString.
    // dtHasEditor on its own does not.
    EXPECT_TRUE(both.HasPlainValue());
    EXPECT_FALSE(TDataTypes{dtHasEditor}.HasPlainValue());
    both.Exclude(dtString).Include(dtSets);
    EXPECT_EQ(both, TDataTypes::FromBits(0x240));
}

// ---- Values ----

struct ValueCase {
    const char* Name;
    TDataTypes Kind;
    Variant Value;
    const char16_t* Text;
    Variant ReadBack;
};

TEST(InspectorValues, ValuesShowAndReadBackByKind) {
    TStringList items;
    items.Add(u"Left");
    items.Add(u"Centre");
    items.Add(u"Right");
    // Two items map to 20, which makes the lookup from value to text ambiguous for the mapped case
    // below.
    const Variant map = VarArrayOf({Variant(10), Variant(20), Variant(20)});
    // Colours show their name when they have one, otherwise $ with six hex digits. Text input for
    // a kind is parsed. Floats show two decimals, and "1.005" given as text rounds up to 1.01. An
    // empty float shows nothing and reads back 0.0.
    const ValueCase cases[] = {
        {"colour by name", {dtColor}, Variant(0x0000FF), u"clRed", Variant(0x0000FF)},
        {"colour without a name", {dtColor}, Variant(0x123456), u"$123456", Variant(0x123456)},
        {"system colour",
         {dtColor},
         Variant(static_cast<int>(0x80000005)),
         u"clWindow",
         Variant(static_cast<int>(0x80000005))},
        {"colour from a dollar text", {dtColor}, Variant(u"$123456"), u"$123456", Variant(0x123456)},
        {"colour from a name text", {dtColor}, Variant(u"clred"), u"clRed", Variant(0x0000FF)},
        {"boolean -1", {dtBoolean}, Variant(-1), u"True", Variant(true)},
        {"boolean 0", {dtBoolean}, Variant(0), u"False", Variant(false)},
        {"boolean text any case", {dtBoolean}, Variant(u"fALSE"), u"False", Variant(false)},
        {"float rounds to two decimals", {dtFloat}, Variant(3.14159), u"3.14", Variant(3.14)},
        {"float keeps its size", {dtFloat}, Variant(12345.6), u"12345.60", Variant(12345.6)},
        {"negative float", {dtFloat}, Variant(-2.5), u"-2.50", Variant(-2.5)},
        {"float half away from zero", {dtFloat}, Variant(u"1.005"), u"1.01", Variant(1.01)},
        {"large float", {dtFloat}, Variant(123456789012.0), u"123456789012.00", Variant(123456789012.0)},
        {"integer", {dtInteger}, Variant(42), u"42", Variant(42)},
        {"string", {dtString}, Variant(u" a b "), u" a b ", Variant(u" a b ")},
        {"empty stays empty", {dtFloat}, Variant(), u"", Variant(0.0)},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TProp prop(c.Value, c.Kind, nullptr, Variant(), nullptr, Variant(), ssOpen);
        EXPECT_EQ(Utf16ToUtf8(prop.Text), Utf16ToUtf8(c.Text));
        const Variant back = prop.GetValue();
        // Floats are compared to within 1e-9, because the two-decimal text is parsed back.
        if (c.Kind.Contains(dtFloat))
            EXPECT_NEAR(back.AsDouble(), c.ReadBack.AsDouble(), 1e-9);
        else
            EXPECT_TRUE(back == c.ReadBack) << Utf16ToUtf8(VarToStr(back));
    }
    // A mapped enumeration shows the last item of an equal value and reads
    // back the first item's value of the shown text.
    TProp mapped(Variant(20), {dtEnum}, &items, map, nullptr, Variant(), ssOpen);
    EXPECT_EQ(mapped.Text, u"Right");
    EXPECT_EQ(mapped.GetValue().AsInteger(), 20);
    mapped.SetValue(Variant(10));
    EXPECT_EQ(mapped.Text, u"Left");
    mapped.Text = u"37";
    // "37" is no item, so it is parsed as a number rather than mapped.
    EXPECT_EQ(mapped.GetValue().AsInteger(), 37) << "a number not in the items reads as itself";
    // Without a map, an enumeration is flagged by IsEnumNull, and its value is the item text
    // itself.
    TProp plain(Variant(u"Centre"), {dtEnum}, &items, Variant(), nullptr, Variant(), ssOpen);
    EXPECT_TRUE(plain.IsEnumNull());
    EXPECT_EQ(plain.GetValue().AsString(), u"Centre");
}

TEST(InspectorValues, BooleanTextsReadAsTheOwnerTypedThem) {
    struct Case {
        const char16_t* Text;
        bool Expected;
    };
    // "true"/"false" are accepted in any case. Other texts such as "yes" or "2" read true, while
    // "0" and empty read false.
    const Case cases[] = {{u"TRUE", true}, {u"false", false}, {u"yes", true},
                          {u"2", true},    {u"0", false},     {u"", false}};
    TProp prop(Variant(true), {dtBoolean}, nullptr, Variant(), nullptr, Variant(), ssOpen);
    for (const Case& c : cases) {
        prop.Text = c.Text;
        EXPECT_EQ(prop.GetValue().AsBoolean(), c.Expected) << Utf16ToUtf8(c.Text);
    }
}

TEST(InspectorValues, TextsThatAreNoValueRaiseOrReadAsZero) {
    // The constructor raises when the initial value cannot be turned into the kind's text.
    EXPECT_THROW(TProp(Variant(u"abc"), {dtFloat}, nullptr, Variant(), nullptr, Variant(), ssOpen),
                 Exception);
    EXPECT_THROW(TProp(Variant(u"maybe"), {dtBoolean}, nullptr, Variant(), nullptr, Variant(), ssOpen),
                 Exception);
    EXPECT_THROW(TProp(Variant(u"clNothing"), {dtColor}, nullptr, Variant(), nullptr, Variant(), ssOpen),
                 Exception);
    TProp prop(Variant(1.5), {dtFloat}, nullptr, Variant(), nullptr, Variant(), ssOpen);
    // Text assigned later is not checked. A float row then reads back 0.0, while an integer row
    // raises on reading.
    prop.Text = u"abc";
    EXPECT_EQ(prop.GetValue().AsDouble(), 0.0);
    TProp integer(Variant(1), {dtInteger}, nullptr, Variant(), nullptr, Variant(), ssOpen);
    integer.Text = u"12a";
    EXPECT_THROW(integer.GetValue(), Exception);
    // The default's text is what the row would show for it.
    TProp colour(Variant(0xFF), {dtColor}, nullptr, Variant(), nullptr, Variant(0xFF), ssOpen);
    // DefaultText formats the default like the row's value, so 0xFF shows by its name.
    EXPECT_EQ(colour.DefaultText(), u"clRed");
}

// ---- The control ----

class InspectorTest : public test::WindowsTest {
protected:
    // The dialog service is reset on both sides so no handler leaks between tests. OnModify
    // records each committed row index and, when ReadBackOnModify is set, reads the value back
    // inside the handler, where a bad value would raise.
    void SetUp() override {
        WindowsTest::SetUp();
        DialogService::Reset();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(100, 100, 320, 360);
        Insp = new TInspector(Form.get());
        Insp->SetParent(Form.get());
        Insp->SetBounds(10, 10, 260, 300);
        Insp->OnModify = [this](int Index) {
            Modified.push_back(Index);
            if (ReadBackOnModify) (void)Insp->GetPropValue(Index);
        };
        Form->Show();
        TestInput::Pump();
    }
    void TearDown() override {
        Form.reset();
        DialogService::Reset();
        WindowsTest::TearDown();
    }
    void Add(const WideString& Name, const Variant& Value, TDataTypes Kind, TStringList* Items = nullptr,
             const Variant& Map = Variant(), const Variant& Default = Variant(),
             const WideString& Caption = {}) {
        Insp->AddProperty(Name, Value, Kind, Items, Map, nullptr, Default, ssOpen, Caption);
    }
    HWND Wnd() { return Insp->GetHandle(); }
    // A point in the value column of row i.
    TPoint ValuePoint(int i) { return TPoint{Insp->GetSplitPos() + 30, Insp->GetTopOffset() + i * 16 + 8}; }
    TPoint CaptionPoint(int i) { return TPoint{30, Insp->GetTopOffset() + i * 16 + 8}; }
    // The control as shown, in client coordinates (the sunken client edge
    // is cut away).
    std::unique_ptr<TBitmap> Snapshot() {
        TestInput::Pump();
        TBitmap whole;
        whole.SetSize(Insp->GetWidth(), Insp->GetHeight());
        // PaintTo draws the whole window, frame included. The client part is cut out using the
        // offset from the window's top-left to the client origin.
        Insp->PaintTo(whole.Canvas(), 0, 0);
        const TPoint origin = Insp->ClientToScreen(TPoint{0, 0});
        TRect window;
        GetWindowRect(Wnd(), window);
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetSize(Insp->GetClientWidth(), Insp->GetClientHeight());
        const int dx = origin.X - window.Left, dy = origin.Y - window.Top;
        bmp->Canvas()->CopyRect(Rect(0, 0, bmp->GetWidth(), bmp->GetHeight()), whole.Canvas(),
                                Rect(dx, dy, dx + bmp->GetWidth(), dy + bmp->GetHeight()));
        return bmp;
    }
    void Click(TPoint p) {
        // Time is advanced after each click so that two Click calls never form a double click.
        TestInput::Click(Wnd(), p);
        TestInput::AdvanceTime(1000);
    }
    std::unique_ptr<TForm> Form;
    TInspector* Insp = nullptr;
    std::vector<int> Modified;
    bool ReadBackOnModify = false;
};

TEST_F(InspectorTest, RowsFoundByTrimmedStoredNames) {
    Add(u"Width", Variant(10), {dtInteger});
    // Names are stored trimmed and matched regardless of case, but the name a caller passes is not
    // trimmed. That is why " Width " misses and the 99 is dropped.
    Add(u"  Height  ", Variant(20), {dtInteger}, nullptr, Variant(), Variant(), u"The height");
    EXPECT_EQ(Insp->GetCaptions()->Get(0), u"Width") << "an empty caption shows the name";
    EXPECT_EQ(Insp->GetCaptions()->Get(1), u"The height");
    Insp->SetPropValueByName(u"height", Variant(33));
    EXPECT_EQ(Insp->GetItemValue(1), u"33");
    Insp->SetPropValueByName(u" Width ", Variant(99));
    EXPECT_EQ(Insp->GetItemValue(0), u"10") << "the given name is not trimmed";
    // An unknown name yields a null Variant, and an index past the rows yields an empty text.
    EXPECT_TRUE(VarIsNull(Insp->GetPropValueByName(u"Depth")));
    EXPECT_EQ(Insp->GetPropValueByName(u"HEIGHT").AsInteger(), 33);
    EXPECT_EQ(Insp->GetItemValue(7), u"");
    // A value the kind cannot take raises and adds nothing, caption included.
    EXPECT_THROW(Add(u"Ratio", Variant(u"abc"), {dtFloat}), Exception);
    // The failed Add leaves both lists at 2, so rows and captions stay paired.
    EXPECT_EQ(Insp->GetCount(), 2);
    EXPECT_EQ(Insp->GetCaptions()->GetCount(), 2);
    // An integer row stores any text; reading it back is what raises.
    Insp->SetPropValueByName(u"Width", Variant(u"wide"));
    EXPECT_EQ(Insp->GetItemValue(0), u"wide");
    EXPECT_THROW(Insp->GetPropValue(0), Exception);
}

TEST_F(InspectorTest, RemovalAndInsertionKeepTheSelection) {
    for (int i = 0; i < 6; ++i) Add(WideString(u"R").append(IntToStr(i)), Variant(i), {dtInteger});
    struct Case {
        const char* Name;
        int Selected;
        bool Insert;
        int At;
        int ExpectedIndex;
        const char16_t* ExpectedName;
    };
    // Removing above the selection moves the index down by one, and removing the selected row
    // keeps the index, which now points at the next row. Inserting at or above the selection moves
    // it up by one, and inserting below leaves it unchanged.
    const Case cases[] = {
        {"remove above", 3, false, 1, 2, u"R3"},          {"remove the selected", 3, false, 3, 3, u"R4"},
        {"remove below", 3, false, 4, 3, u"R3"},          {"insert above", 3, true, 1, 4, u"R3"},
        {"insert at the selected", 3, true, 3, 4, u"R3"}, {"insert below", 3, true, 5, 3, u"R3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Insp->ClearProperties();
        for (int i = 0; i < 6; ++i) Add(WideString(u"R").append(IntToStr(i)), Variant(i), {dtInteger});
        Insp->SetItemIndex(c.Selected);
        if (c.Insert)
            Insp->InsertProperty(c.At, u"New", Variant(7), {dtInteger}, nullptr, Variant(), nullptr,
                                 Variant(), ssOpen, u"");
        else
            Insp->RemoveItem(c.At);
        EXPECT_EQ(Insp->GetItemIndex(), c.ExpectedIndex);
        EXPECT_EQ(Insp->GetProps()->Get(Insp->GetItemIndex()), c.ExpectedName);
        // After each change the edit box shows the value of whichever row is then selected.
        EXPECT_EQ(Insp->GetEdit()->GetText(), Insp->GetItemValue(Insp->GetItemIndex()));
        EXPECT_EQ(Insp->GetCaptions()->GetCount(), Insp->GetCount());
    }
    // The last case leaves 7 rows. Out-of-range removals and an insertion at -1 leave that count
    // unchanged.
    Insp->RemoveItem(-1);
    Insp->RemoveItem(99);
    Insp->InsertProperty(-1, u"X", Variant(1), {dtInteger}, nullptr, Variant(), nullptr, Variant(), ssOpen,
                         u"");
    EXPECT_EQ(Insp->GetCount(), 7);
}

TEST_F(InspectorTest, SetItemsKeepsCaptionsInStepAndOwnsTheRows) {
    Add(u"A", Variant(1), {dtInteger}, nullptr, Variant(), Variant(), u"Caption A");
    TStringList list;
    list.AddObject(u"A", new TProp(Variant(5), {dtInteger}, nullptr, Variant(), nullptr, Variant(), ssOpen));
    auto* shared = new TProp(Variant(u"x"), {dtString}, nullptr, Variant(), nullptr, Variant(), ssOpen);
    list.AddObject(u"B", shared);
    list.AddObject(u"C", shared);
    // SetItems keeps the existing caption for row 0 and falls back to names for rows beyond the
    // old captions. It selects row 0. Rows B and C share one TProp in the list, yet each gets its
    // own object in the inspector.
    Insp->SetItems(&list);
    ASSERT_EQ(Insp->GetCount(), 3);
    EXPECT_EQ(Insp->GetCaptions()->GetCount(), 3);
    EXPECT_EQ(Insp->GetCaptions()->Get(0), u"Caption A");
    EXPECT_EQ(Insp->GetCaptions()->Get(2), u"C") << "a row beyond the captions shows its name";
    EXPECT_EQ(Insp->GetItemIndex(), 0);
    EXPECT_NE(Insp->GetProps()->GetObject(1), Insp->GetProps()->GetObject(2)) << "each row its own TProp";
    Snapshot();  // rows beyond the old captions paint
}

TEST_F(InspectorTest, TypedValuesCommitOnEnterAndRevertWhenRefused) {
    // Each commit is read back inside OnModify. The rejected "xy" shows no message box, so no
    // raise escapes to the user.
    ReadBackOnModify = true;
    Add(u"Count", Variant(5), {dtInteger});
    Add(u"Title", Variant(u"abc"), {dtString});
    Insp->SetItemIndex(0);
    Insp->GetEdit()->SetFocus();
    Insp->GetEdit()->SelectAll();
    TestInput::TypeText(u"12");
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(Insp->GetItemValue(0), u"12");
    ASSERT_EQ(Modified.size(), 1u);
    Insp->GetEdit()->SelectAll();
    TestInput::TypeText(u"xy");
    TestInput::KeyPress(VK_RETURN);
    EXPECT_EQ(Insp->GetItemValue(0), u"12") << "letters in an integer row revert";
    EXPECT_EQ(Insp->GetEdit()->GetText(), u"12");
    EXPECT_TRUE(MessageBoxService::Records().empty());
    // Escape undoes the typing.
    Insp->GetEdit()->SelectAll();
    TestInput::TypeText(u"77");
    // Escape puts back the committed text and clears the edit's modified flag, so nothing is
    // committed later.
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_EQ(Insp->GetEdit()->GetText(), u"12");
    EXPECT_FALSE(Insp->GetEdit()->GetModified());
}

TEST_F(InspectorTest, EmptiedRowsOnLeaving) {
    Add(u"Count", Variant(5), {dtInteger});
    Add(u"Title", Variant(u"abc"), {dtString});
    Add(u"Other", Variant(u"z"), {dtString});
    Insp->SetItemIndex(0);
    Insp->GetEdit()->SetFocus();
    Insp->GetEdit()->SelectAll();
    // Delete on a fully selected text empties the edit, and moving Down leaves the row and commits
    // it. The integer row reverts but still reports row 0 to OnModify.
    TestInput::KeyPress(VK_DELETE);
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(Insp->GetItemIndex(), 1);
    EXPECT_EQ(Insp->GetItemValue(0), u"5") << "an emptied integer row takes its old text back";
    Insp->GetEdit()->SelectAll();
    TestInput::KeyPress(VK_DELETE);
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(Insp->GetItemValue(1), u"") << "an emptied string row commits the empty text";
    EXPECT_EQ(Modified, (std::vector<int>{0, 1}));
    TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(Insp->GetItemIndex(), 2) << "Down stops at the last row";
    // Three presses of Up from row 2 stop at row 0.
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(Insp->GetItemIndex(), 0);
}

TEST_F(InspectorTest, AnOwnerExceptionRestoresTheOldTextSilently) {
    Add(u"Title", Variant(u"old"), {dtString});
    // The exception from OnModify restores both the stored text and the edit's text, and it does
    // not propagate out of SetItemValue.
    Insp->OnModify = [](int) { throw EConvertError(u"no"); };
    Insp->SetItemIndex(0);
    Insp->SetItemValue(u"new");
    EXPECT_EQ(Insp->GetItemValue(0), u"old");
    EXPECT_EQ(Insp->GetEdit()->GetText(), u"old");
    Insp->OnModify = [this](int i) { Modified.push_back(i); };
    Insp->SetItemValue(u"again");
    EXPECT_EQ(Insp->GetItemValue(0), u"again") << "Changing and Committing were cleared";
}

TEST_F(InspectorTest, DoubleClicksStepAndCommit) {
    TStringList items;
    items.Add(u"One");
    items.Add(u"Two");
    items.Add(u"Three");
    Add(u"Flag", Variant(false), {dtBoolean});
    Add(u"Pick", Variant(u"Two"), {dtEnum}, &items);
    Add(u"Mapped", Variant(30), {dtEnum}, &items, VarArrayOf({Variant(10), Variant(20), Variant(30)}));
    struct Case {
        const char* Name;
        int Row;
        std::vector<const char16_t*> Texts;
    };
    // Each double click on the edit box advances the value one step and commits it once. The plain
    // enumeration goes Two, Three, One, Two. The mapped one shows value 30 as Three, then wraps to
    // One.
    const Case cases[] = {
        {"boolean toggles", 0, {u"True", u"False"}},
        {"enumeration steps and wraps", 1, {u"Three", u"One", u"Two"}},
        {"mapped enumeration wraps to the first value", 2, {u"One", u"Two"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Click(ValuePoint(c.Row));
        for (const char16_t* expected : c.Texts) {
            Modified.clear();
            TestInput::DoubleClick(Insp->GetEdit()->GetHandle(), TPoint{5, 5});
            TestInput::AdvanceTime(1000);
            EXPECT_EQ(Utf16ToUtf8(Insp->GetItemValue(c.Row)), Utf16ToUtf8(expected));
            EXPECT_EQ(Modified, std::vector<int>{c.Row});
        }
    }
    // The press on the row and the next one on the edit box make a double
    // click too.
    Click(ValuePoint(1));
    Modified.clear();
    // The press on row 0's value column selects it, and the press on the edit box right after
    // completes a double click, toggling False to True.
    TestInput::Click(Wnd(), ValuePoint(0));
    TestInput::Click(Insp->GetEdit()->GetHandle(), TPoint{5, 5});
    EXPECT_EQ(Insp->GetItemValue(0), u"True");
}

TEST_F(InspectorTest, TheColourDialogCommitsItsChoice) {
    Add(u"Colour", Variant(0xFF), {dtColor});
    Insp->SetItemIndex(0);
    TColor seen = -1;
    // The colour dialog is faked: the handler sees the current colour and answers 0x123456. That
    // value has no name, so it shows as $123456.
    DialogService::SetHandler(TCommonDialogKind::Color, [&](TDialogRequest& r) {
        auto& data = *static_cast<TChooseColorData*>(r.Data);
        seen = data.Color;
        data.Color = 0x123456;
        return true;
    });
    Insp->Edit1DblClick(nullptr);
    EXPECT_EQ(seen, 0xFF);
    EXPECT_EQ(Insp->GetItemValue(0), u"$123456");
    EXPECT_EQ(Modified.size(), 1u);
}

TEST_F(InspectorTest, DropDownSizes) {
    TStringList eight, nine;
    for (int i = 0; i < 9; ++i) {
        const WideString item = WideString(u"A rather long entry number ").append(IntToStr(i));
        if (i < 8) eight.Add(item);
        nine.Add(item);
    }
    Add(u"Eight", Variant(eight.Get(2)), {dtEnum}, &eight);
    Add(u"Nine", Variant(nine.Get(2)), {dtEnum}, &nine);
    Add(u"Short", Variant(true), {dtBoolean});
    // The owner widens the lists of the first two rows past the value column.
    Insp->OnGetItemHeight = [](TObject*, const WideString& Name, int& Height, int& Width) {
        EXPECT_EQ(Height, 13);
        if (Name != u"Short") Width = 200;
    };
    TPopupListBox* list = Insp->GetPopupList();
    int widths[2] = {};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        Click(ValuePoint(row));
        ASSERT_TRUE(Insp->GetComboBtnPanel()->GetVisible());
        Insp->ComboBtnClick(nullptr);
        ASSERT_TRUE(list->GetVisible());
        // At most 8 entries are shown, while the boolean row shows its 2. That gives 13 * 8 + 2 =
        // 106 pixels, or 28 for the boolean row.
        const int rows = row == 2 ? 2 : 8;
        // Asked for (13 + 1) per row and the frame; the list keeps whole rows.
        EXPECT_EQ(list->GetHeight(), 13 * rows + 2);
        TPoint editBottom = Insp->GetEdit()->ClientToScreen(TPoint{0, Insp->GetEdit()->GetHeight()});
        EXPECT_EQ(list->GetTop(), editBottom.Y);
        // The open list selects the current value: entry 2 for the enumerations, and 1 for True.
        EXPECT_EQ(list->GetItemIndex(), row == 2 ? 1 : 2);
        if (row < 2) widths[row] = list->GetWidth();
        if (row == 2) {
            // A narrow list spans the value column.
            EXPECT_EQ(list->GetWidth(), Insp->GetClientWidth() - Insp->GetSplitPos() + 1);
            EXPECT_EQ(list->GetLeft(), Insp->ClientToScreen(TPoint{Insp->GetSplitPos() + 1, 0}).X);
        }
        Insp->ComboBtnClick(nullptr);
        EXPECT_FALSE(list->GetVisible()) << "a second press closes it";
    }
    // Both enumerations asked for the same width, and only the nine-entry list, which scrolls, is
    // 16 wider.
    EXPECT_EQ(widths[1] - widths[0], 16) << "only more than 8 entries make room for a scroll bar";
    // The wheel over the edit box scrolls the open list, then the rows.
    Click(ValuePoint(1));
    Insp->ComboBtnClick(nullptr);
    list->SetTopIndex(0);
    // One notch down over the edit box with the list open scrolls the list by one entry and leaves
    // the selected row at 1.
    TestInput::Wheel(Insp->GetEdit()->GetHandle(), TPoint{5, 5}, -120);
    EXPECT_EQ(list->GetTopIndex(), 1);
    EXPECT_EQ(Insp->GetItemIndex(), 1);
    Insp->ComboBtnClick(nullptr);
    // Choosing an entry commits it.
    Click(ValuePoint(2));
    Insp->ComboBtnClick(nullptr);
    list->SetItemIndex(0);
    // The list's click handler is called directly with entry 0 chosen, which commits "False" and
    // closes the list.
    Insp->LB1Click(list);
    EXPECT_EQ(Insp->GetItemValue(2), u"False");
    EXPECT_FALSE(list->GetVisible());
}

TEST_F(InspectorTest, SplitterStopsAboveFive) {
    Add(u"A", Variant(1), {dtInteger});
    Insp->SetItemIndex(0);
    const int split = Insp->GetSplitPos();
    TestInput::MouseMove(Wnd(), TPoint{split, 8});
    // Dragging from the split column to x 40 moves the split there, and the edit box sits 2 pixels
    // to its right.
    TestInput::Drag(Wnd(), TPoint{split, 8}, TPoint{40, 8});
    EXPECT_EQ(Insp->GetSplitPos(), 40);
    EXPECT_EQ(Insp->GetEdit()->GetLeft(), 42) << "the edit box follows";
    TestInput::AdvanceTime(1000);
    TestInput::MouseMove(Wnd(), TPoint{40, 8});
    // Dragging on toward x 3 must leave the split above 5 and below 40.
    TestInput::Drag(Wnd(), TPoint{40, 8}, TPoint{3, 8}, 2);
    EXPECT_GT(Insp->GetSplitPos(), 5);
    EXPECT_LT(Insp->GetSplitPos(), 40);
}

TEST_F(InspectorTest, SplitPositionIsSetLikeADragSetsIt) {
    Add(u"A", Variant(1), {dtInteger});
    Insp->SetItemIndex(0);
    // Each pair is applied in order: 5 is refused and keeps 110, while 6 is accepted. The edit box
    // is always at split + 2.
    for (const auto& [asked, expected] : {std::pair{110, 110}, std::pair{5, 110}, std::pair{6, 6}}) {
        Insp->SetSplitPos(asked);
        EXPECT_EQ(Insp->GetSplitPos(), expected) << asked;
        EXPECT_EQ(Insp->GetEdit()->GetLeft(), expected + 2) << "the edit box follows " << asked;
    }
}

TEST_F(InspectorTest, UpdateBatchesPaintOnce) {
    Add(u"First", Variant(1), {dtInteger});
    TestInput::Pump();
    const int before = Insp->GetPaintCount();
    Insp->BeginUpdate();
    for (int i = 0; i < 50; ++i) {
        Add(WideString(u"Row").append(IntToStr(i)), Variant(i), {dtInteger});
        TestInput::Pump();
    }
    // While updating, no paint happens and no scroll range is set, even with messages pumped after
    // each Add.
    EXPECT_EQ(Insp->GetPaintCount(), before) << "no paint while updating";
    EXPECT_EQ(Insp->GetRang(sbVertical), 0) << "no range while updating";
    // Deactivate commits nothing while updating.
    Insp->GetEdit()->SetText(u"123");
    Insp->GetEdit()->SetModified(true);
    // Deactivate ignores the modified edit while an update is open, so OnModify is not called.
    Insp->Deactivate();
    EXPECT_TRUE(Modified.empty());
    Insp->EndUpdate();
    TestInput::Pump();
    EXPECT_EQ(Insp->GetPaintCount(), before + 1);
    // EndUpdate paints once and sets the range to all 51 rows less the client height. A client
    // height of 296, for example, gives 816 - 296 = 520.
    EXPECT_EQ(Insp->GetRang(sbVertical), 51 * 16 - Insp->GetClientHeight());
    // The unmatched EndUpdate must leave the counter at 0, so that the pair that follows still
    // works.
    Insp->EndUpdate();  // never below zero
    Insp->BeginUpdate();
    Insp->EndUpdate();
}

TEST_F(InspectorTest, GrowRestoresTheHeight) {
    Add(u"A", Variant(1), {dtInteger});
    int grown = 0;
    Insp->OnGrow = [&](TObject* Sender) {
        EXPECT_EQ(Sender, Insp);
        ++grown;
    };
    Insp->Grow();
    EXPECT_EQ(grown, 0) << "tall enough";
    // At 15 pixels a 16-pixel row does not fit, so Grow restores the 300 set at setup, reports it
    // once and keeps the selection.
    Insp->SetHeight(15);
    Insp->Grow();
    EXPECT_EQ(grown, 1);
    EXPECT_EQ(Insp->GetHeight(), 300);
    EXPECT_EQ(Insp->GetItemIndex(), 0);
}

TEST_F(InspectorTest, ClearingDropsAnUncommittedEdit) {
    Add(u"A", Variant(1), {dtInteger});
    Insp->SetItemIndex(0);
    Insp->GetEdit()->SetText(u"9");
    Insp->GetEdit()->SetModified(true);
    // ClearProperties discards the pending "9" without calling OnModify, selects nothing and hides
    // the edit box.
    Insp->ClearProperties();
    EXPECT_TRUE(Modified.empty());
    EXPECT_EQ(Insp->GetItemIndex(), -1);
    EXPECT_FALSE(Insp->GetEdit()->GetVisible());
}

TEST_F(InspectorTest, CompoundRowMarkAsksTheOwner) {
    Add(u"(Options)", Variant(u"(Options)"), {dtSets});
    Add(u"Next", Variant(1), {dtInteger});
    std::vector<TSetsState> asked;
    // The owner flips the state it is given, and the inspector stores the result on the row.
    Insp->OnClickSetsProp = [&](TObject*, int Index, const WideString& Name, TSetsState& State) {
        EXPECT_EQ(Index, 0);
        EXPECT_EQ(Name, u"(Options)");
        asked.push_back(State);
        State = State == ssOpen ? ssClose : ssOpen;
    };
    // x 6 on row 0 lies on the expand mark, and a single click there asks the owner. A single
    // click on the caption does not.
    Click(TPoint{6, 8});  // on the mark
    ASSERT_EQ(asked.size(), 1u);
    auto* row = static_cast<TProp*>(Insp->GetProps()->GetObject(0));
    EXPECT_EQ(row->SetsState, ssClose);
    Click(TPoint{40, 8});  // on the caption, single
    EXPECT_EQ(asked.size(), 1u);
    TestInput::DoubleClick(Wnd(), TPoint{40, 8});
    EXPECT_EQ(asked.size(), 2u) << "a double click beside the mark toggles";
    TestInput::AdvanceTime(1000);
    TestInput::DoubleClick(Wnd(), TPoint{6, 8});
    // A double click on the mark counts once, not once per press. The compound row's edit box is
    // read-only and filled with button face.
    EXPECT_EQ(asked.size(), 3u) << "a double click on the mark toggles once";
    EXPECT_TRUE(Insp->GetEdit()->GetReadOnly());
    EXPECT_EQ(Insp->GetEdit()->GetColor(), clBtnFace);
}

// The track position read from the message itself: a flat-bar reader that
// knows no track position.
bool noTrackInfo(HWND hwnd, int bar, SCROLLINFO& info) {
    // Only requests for the track position fail, and every other request goes to the plain reader.
    // The inspector must then take the thumb position from the WM_VSCROLL message.
    return (info.fMask & SIF_TRACKPOS) ? false : PlainGetScrollInfo(hwnd, bar, info);
}

TEST_F(InspectorTest, ThumbTrackingWaitsFromFiveThousandRows) {
    struct Case {
        int Rows;
        bool Follows;
    };
    // The reader is replaced only around the loop and restored afterwards. Replace is given the
    // current function to swap out.
    auto* plain = FlatSB_GetScrollInfoSlot.Get();
    ASSERT_TRUE(FlatSB_GetScrollInfoSlot.Replace(plain, &noTrackInfo));
    for (const Case c : {Case{4999, true}, Case{5000, false}}) {
        SCOPED_TRACE(c.Rows);
        Insp->BeginUpdate();
        Insp->ClearProperties();
        for (int i = 0; i < c.Rows; ++i) Add(WideString(u"R").append(IntToStr(i)), Variant(i), {dtInteger});
        Insp->EndUpdate();
        Insp->SetPosition(0, sbVertical);
        SendMessage(Wnd(), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
        SendMessage(Wnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 320), 0);
        // Thumb tracking follows live below 5000 rows, and at 5000 or more it waits for the
        // release. 320 pixels / 16 = 20, the first visible row.
        EXPECT_EQ(Insp->GetTopOffset(), c.Follows ? -320 : 0);
        SendMessage(Wnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 320), 0);
        EXPECT_EQ(Insp->GetTopOffset(), -320) << "the release scrolls in either case";
        EXPECT_EQ(Insp->GetFirstVisible(), 20);
    }
    FlatSB_GetScrollInfoSlot.Replace(&noTrackInfo, plain);
    // Lines and pages.
    SendMessage(Wnd(), WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(Insp->GetTopOffset(), -336);
    SendMessage(Wnd(), WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    EXPECT_EQ(Insp->GetTopOffset(), -48);
    SendMessage(Wnd(), WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // SB_BOTTOM scrolls by the full range, so the last row, 4999, is in view.
    EXPECT_EQ(Insp->GetTopOffset(), -Insp->GetRang(sbVertical));
    EXPECT_EQ(Insp->GetLastVisible(), 4999);
}

TEST_F(InspectorTest, PaintDrawsOnlyTheVisibleRows) {
    Insp->BeginUpdate();
    for (int i = 0; i < 10000; ++i) Add(WideString(u"R").append(IntToStr(i)), Variant(i), {dtInteger});
    Insp->EndUpdate();
    Insp->SetItemIndex(0);
    Insp->GetEdit()->SetFocus();
    // visible counts rows that fit plus one partial row. Painting 10000 rows may touch at most two
    // more than that.
    const int visible = Insp->GetClientHeight() / 16 + 1;
    Insp->Invalidate();
    TestInput::Pump();
    EXPECT_LE(Insp->GetRowsDrawn(), visible + 2);
    for (int i = 0; i < 30; ++i) TestInput::KeyPress(VK_DOWN);
    EXPECT_EQ(Insp->GetItemIndex(), 30);
    TestInput::Pump();
    EXPECT_GT(Insp->GetFirstVisible(), 0);
    // The selected row is in view after the moves.
    const int y = Insp->GetTopOffset() + 30 * 16;
    EXPECT_GE(y, 0);
    EXPECT_LE(y + 16, Insp->GetClientHeight());
    EXPECT_EQ(Insp->GetEdit()->GetTop(), y + 1);
    TestInput::Wheel(Wnd(), TPoint{20, 20}, -120);
    // After the wheel, the drawing offset still matches the scroll bar's position.
    EXPECT_EQ(Insp->GetTopOffset(), -(Insp->Position(sbVertical)));
}

TEST_F(InspectorTest, TheFaceInPixels) {
    Add(u"Selected", Variant(1), {dtInteger});
    Add(u"Colour", Variant(0x00FF00), {dtColor}, nullptr, Variant(), Variant(0x00FF00));
    Add(u"Plain", Variant(u"WWWW"), {dtString}, nullptr, Variant(), Variant(u"WWWW"));
    Add(u"Bold", Variant(u"WWWW"), {dtString}, nullptr, Variant(), Variant(u"other"));
    Add(u"Bad", Variant(u"x"), {dtInteger}, nullptr, Variant(), Variant(3));
    Insp->GetProps()->GetObject(4);
    // Row 4's text is made invalid after it was added, because Add itself would refuse such a
    // value.
    static_cast<TProp*>(Insp->GetProps()->GetObject(4))->Text = u"not a number";
    Add(u"Drawn", Variant(u"WWWW"), {dtString}, nullptr, Variant(), Variant(u"WWWW"), u" Drawn caption ");
    std::vector<WideString> drawnNames;
    // Owner drawing receives the row's caption with its spaces trimmed. It is not called for
    // colour rows.
    Insp->OnDrawValue = [&](TObject*, TCanvas* Canvas, const WideString& PropName, TProp*, TRect& R,
                            int& DrawWidth) {
        drawnNames.push_back(PropName);
        if (PropName != u"Drawn caption") return;
        EXPECT_EQ(R.Left, Insp->GetSplitPos() + 2);
        // Row 5's value rectangle starts at split + 2 and at y = 5 * 16 + 1 = 81.
        EXPECT_EQ(R.Top, 5 * 16 + 1);
        Canvas->GetBrush()->SetColor(clRed);
        Canvas->FillRect(Rect(R.Left, R.Top, R.Left + 10, R.Bottom));
        DrawWidth = 30;
    };
    Insp->SetItemIndex(0);
    auto snap = Snapshot();
    TCanvas& c = *snap->Canvas();
    const int split = Insp->GetSplitPos();
    const TColor shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
    // The selected row's sunken frame: shadow then black above, black on the
    // left, highlight along its bottom (row 0: top 0, so only the bottom and
    // the splitter pair show).
    EXPECT_EQ(c.GetPixel(5, 15), light);
    EXPECT_EQ(c.GetPixel(0, 5), clBlack);
    EXPECT_EQ(c.GetPixel(split - 1, 5), shadow);
    EXPECT_EQ(c.GetPixel(split, 5), light);
    // Row 1's frame, once it is selected.
    Insp->SetItemIndex(1);
    snap = Snapshot();
    TCanvas& c1 = *snap->Canvas();
    // Row 1 spans y 16..31. The shadow line is drawn at y 14 and black at y 15 above it, with the
    // highlight at y 31.
    EXPECT_EQ(c1.GetPixel(40, 14), shadow);
    EXPECT_EQ(c1.GetPixel(40, 15), clBlack);
    EXPECT_EQ(c1.GetPixel(40, 31), light);
    Insp->SetItemIndex(0);
    snap = Snapshot();
    TCanvas& s = *snap->Canvas();
    // The swatch: a black frame around the colour.
    EXPECT_EQ(s.GetPixel(split + 2, 20), clBlack);
    EXPECT_EQ(s.GetPixel(split + 6, 22), static_cast<TColor>(0x00FF00));
    // The separator under an unselected row.
    int grey = 0;
    // Unselected row 2 ends in a shadow line at y 47, and at least half of the first 30 pixels
    // must be that colour.
    for (int x = 0; x < 30; ++x) grey += s.GetPixel(x, 2 * 16 + 15) == shadow;
    EXPECT_GE(grey, 15);
    // Bold against regular: the same text in more ink.
    const auto ink = [&](int row) {
        int n = 0;
        for (int y = row * 16 + 1; y < row * 16 + 15; ++y)
            for (int x = split + 2; x < split + 60; ++x) n += s.GetPixel(x, y) != ColorToRGB(clBtnFace);
        return n;
    };
    EXPECT_GT(ink(2), 10);
    EXPECT_GT(ink(3), ink(2) + 5);
    EXPECT_GT(ink(4), 10) << "a row whose text is no value still paints";
    // A value drawn by the owner: its picture, then the text 30 pixels on.
    EXPECT_EQ(s.GetPixel(split + 4, 5 * 16 + 6), clRed);
    int before = 0;
    for (int y = 5 * 16 + 1; y < 5 * 16 + 15; ++y)
        for (int x = split + 12; x < split + 32; ++x) before += s.GetPixel(x, y) != ColorToRGB(clBtnFace);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(std::count(drawnNames.begin(), drawnNames.end(), WideString(u"Colour")), 0)
        << "not for colour rows";
}

TEST_F(InspectorTest, DeactivationCommitsAndButtonsFollowTheKind) {
    bool pressed = false;
    // An editor row gets the editor button instead of the combo button and a read-only edit box.
    // Enter calls the editor with a null sender.
    Insp->AddProperty(
        u"Font", Variant(u"(TFont)"), {dtHasEditor}, nullptr, Variant(),
        [&](TObject* Sender) {
            EXPECT_EQ(Sender, nullptr);
            pressed = true;
        },
        Variant(), ssOpen, u"");
    Add(u"Name", Variant(u"a"), {dtString});
    Insp->SetItemIndex(0);
    EXPECT_TRUE(Insp->GetEditBtnPanel()->GetVisible());
    EXPECT_FALSE(Insp->GetComboBtnPanel()->GetVisible());
    EXPECT_TRUE(Insp->GetEdit()->GetReadOnly());
    Insp->GetEdit()->SetFocus();
    TestInput::KeyPress(VK_RETURN);
    EXPECT_TRUE(pressed);
    Insp->SetItemIndex(1);
    EXPECT_FALSE(Insp->GetEditBtnPanel()->GetVisible());
    EXPECT_FALSE(Insp->GetEdit()->GetReadOnly());
    Insp->GetEdit()->SetText(u"typed");
    Insp->GetEdit()->SetModified(true);
    // CM_DEACTIVATE commits the modified edit into row 1.
    Insp->Perform(CM_DEACTIVATE, 0, 0);
    EXPECT_EQ(Insp->GetItemValue(1), u"typed");
    // Disabled: the face only.
    Insp->SetDisabled(true);
    EXPECT_FALSE(Insp->GetEdit()->GetVisible());
    // Once disabled, the edit box is hidden and SetItemValue leaves the row unchanged.
    Insp->SetItemValue(u"no");
    EXPECT_EQ(Insp->GetItemValue(1), u"typed");
}

}  // namespace
}  // namespace kiv
