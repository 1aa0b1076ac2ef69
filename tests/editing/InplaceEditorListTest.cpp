// The list editor through real key and mouse messages: Up and Down stepping a
// combo cell's items as live updates, the drop-down's height and placement,
// Enter, Esc and focus loss closing it, completion of typed text, Ctrl+Enter
// and the button of a button cell, the double click cycling the items.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "editing/InplaceEditorList.h"
#include "model/CellInfo.h"
#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Forms.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/windows/TestInput.h"
#include "platform/windows/Window.h"
#include "tests/editing/PickListRows.h"
#include "tests/grid/GridTestUtil.h"

namespace kiv {
namespace {

using Log = std::vector<std::string>;

// Runs every test on a grid hosted in a 600×400 form; shapeGrid gives the grid its shape before
// each test.
class InplaceEditorListTest : public test::GridTest<> {
protected:
    InplaceEditorListTest() : GridTest(test::GridHost::Form, 600, 400) {}
    // A 6×6 Excel-style grid with editing on and kgoAutoNextRowCol off; the tests below then
    // expect the focus row to stay put after a commit.
    void shapeGrid() override {
        grid->SetBounds(0, 0, 500, 300);
        grid->SetGridType(gtExcel);
        grid->SetRows(6);
        grid->SetCols(6);
        // GetOptions returns a set that is changed with Include and Exclude and then written back
        // as a whole.
        TKivGridOptions o = grid->GetOptions();
        grid->SetOptions(o.Include(kgoEditing).Exclude(kgoAutoNextRowCol));
    }
    void SetUp() override {
        GridTest::SetUp();
        // The grid must hold the keyboard focus, because TestInput sends its keys and clicks to
        // whichever window is focused.
        grid->SetFocus();
        TestInput::Pump();
    }
    // A combo cell at (1, 1) holding Text, with the given items, opened for editing.
    void openCombo(const WideString& Text, std::initializer_list<const char16_t*> Items,
                   int DropDownCount = 7) {
        // The cell's type, items, drop-down count and text are all set before F2, so the editor
        // that opens reads them.
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctCombo);
        TStringList items;
        for (const char16_t* item : Items) items.Add(item);
        cell->SetItems(&items);
        cell->SetDropDownCount(DropDownCount);
        cell->SetText(Text);
        grid->SetFocusCell(1, 1);
        // F2 opens the in-place editor on the focus cell.
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode());
    }
    void listen() {
        // Builds a handler that logs "Name(row,col)", so the log records both the order in which
        // events fire and where they fire.
        auto add = [this](const char* name) {
            return [this, name](TObject*, int r, int c) {
                log.push_back(std::string(name) + "(" + std::to_string(r) + "," + std::to_string(c) + ")");
            };
        };
        // OnSetText has its own lambda because its signature also passes the text by reference.
        grid->OnSetText = [this](TObject*, int r, int c, WideString&) {
            log.push_back("SetText(" + std::to_string(r) + "," + std::to_string(c) + ")");
        };
        grid->OnUpdateData = add("UpdateData");
        grid->OnAfterEdit = add("AfterEdit");
        grid->OnButtonClick = add("ButtonClick");
    }
    // Returns null whenever the grid's current editor is not a list editor.
    TInplaceEditorList* editor() { return dynamic_cast<TInplaceEditorList*>(grid->GetInplaceEditor()); }
    Log log;
};

// ---- Stepping with Up and Down ----

TEST_F(InplaceEditorListTest, UpAndDownStepThroughTheItemsAndKeepTheFocus) {
    struct Case {
        const char* name;
        const char16_t* text;
        Word key;
        const char16_t* expected;
        bool commits;
    };
    const Case cases[] = {
        {"up from the middle", u"b", VK_UP, u"a", true},
        {"down from the middle", u"b", VK_DOWN, u"c", true},
        {"up on the first item stays", u"a", VK_UP, u"a", false},
        {"down on the last item stays", u"c", VK_DOWN, u"c", false},
        {"case-insensitive match", u"B", VK_UP, u"a", true},
        {"a text not among the items stays", u"x", VK_UP, u"x", false},
    };
    // Every case reopens the same cell, so each one sets the text and the items afresh.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openCombo(c.text, {u"a", u"b", u"c"});
        listen();
        // The log is a fixture member and keeps entries between cases, so it is emptied before the
        // key is pressed.
        log.clear();
        TestInput::KeyPress(c.key);
        EXPECT_EQ(editor()->GetText(), c.expected);
        EXPECT_EQ(grid->Cells(1, 1)->GetText(), c.expected);
        // A step commits SetText followed by UpdateData; a key that leaves the text unchanged logs
        // nothing at all.
        EXPECT_EQ(log, c.commits ? (Log{"SetText(1,1)", "UpdateData(1,1)"}) : Log{}) << "no OnAfterEdit yet";
        EXPECT_EQ(grid->GetRealRow(), 1);
        EXPECT_TRUE(grid->GetEditorMode());
        // The editor is hidden and the handlers detached so that the next case starts with no
        // editor open and no events logged.
        grid->HideEditor();
        grid->OnSetText = nullptr;
        grid->OnUpdateData = nullptr;
        grid->OnAfterEdit = nullptr;
    }
}

// The second Up press, made on the first item, leaves "a" and does not move the grid's focus row.
TEST_F(InplaceEditorListTest, UpTwiceFromTheSecondItemStopsOnTheFirst) {
    openCombo(u"b", {u"a", u"b", u"c"});
    TestInput::KeyPress(VK_UP);
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"a");
    EXPECT_EQ(grid->GetRealRow(), 1);
}

// ---- The drop-down ----

TEST_F(InplaceEditorListTest, DropDownHeightFollowsItemsAndCount) {
    struct Case {
        const char* name;
        int items;
        int count;
        int height;
        int rows;
    };
    // For example, 10 items with a count of 7 show 7 rows, giving 7 × 13 + 2 = 93.
    const Case cases[] = {
        // Asked 13 (the cell's combo item height) x rows + 4; the border
        // takes 2 and whole rows the rest.
        {"fewer items than the count", 3, 7, 41, 3},
        {"more items than the count", 10, 7, 93, 7},
        {"a count of 0 means 7", 10, 0, 93, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = grid->Cells(1, 1);
        cell->SetCellType(ctCombo);
        TStringList items;
        // Only the number of items matters here; their texts are "item 0", "item 1" and so on.
        for (int i = 0; i < c.items; ++i) items.Add(u"item " + IntToStr(i));
        cell->SetItems(&items);
        cell->SetDropDownCount(c.count);
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode());
        editor()->DropDown();
        TPopupEditListbox* list = editor()->GetPickList();
        ASSERT_TRUE(editor()->GetListVisible());
        EXPECT_TRUE(IsWindowVisible(list->GetHandle()));
        EXPECT_EQ(list->GetHeight(), c.height);
        // Dividing the client height by the item height counts the whole rows that are visible.
        EXPECT_EQ(list->GetClientHeight() / list->GetItemHeight(), c.rows);
        // The list is expected at the editor's bottom-left corner, given in screen coordinates.
        TPoint below = editor()->ClientToScreen(Point(0, editor()->GetHeight()));
        TRect r;
        GetWindowRect(list->GetHandle(), r);
        EXPECT_EQ(r.Left, below.X);
        EXPECT_EQ(r.Top, below.Y);
        // Hiding the editor takes its focus away, and that alone must close the list.
        grid->HideEditor();
        EXPECT_FALSE(editor()->GetListVisible()) << "focus loss closes the list";
    }
}

// The list editor's drop-down follows the grid's item events as the grid's
// own pick list does: the application draws the rows, and with
// OnMeasureComboItem also sizes them; rows are the cell's combo item height.
TEST_F(InplaceEditorListTest, TheApplicationDrawsAndMeasuresTheItems) {
    struct Case {
        const char* name;
        bool measure;
        TListBoxStyle style;
        std::vector<int> heights;
    };
    const Case cases[] = {
        {"drawn, fixed rows", false, lbOwnerDrawFixed, {15, 15, 15}},
        {"drawn and measured", true, lbOwnerDrawVariable, {20, 10, 30}},
    };
    // One fill colour per item, in item order; the drawn set collects an "index of row,col" entry
    // for each item painted.
    const std::vector<TColor> colours = {clYellow, clAqua, clFuchsia};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<std::string> drawn;
        grid->OnDrawComboItem = test::FillItems(colours, drawn);
        // Reset in every case so that the measuring handler from the previous case does not remain
        // attached.
        grid->OnMeasureComboItem = nullptr;
        if (c.measure)
            grid->OnMeasureComboItem = [&](TWinControl*, int Index, int& Height) {
                // Each item's height is taken from the case's heights by item index, so item 1 is
                // 10 pixels tall in the measured case.
                Height = c.heights[static_cast<std::size_t>(Index)];
            };
        // 15 is the height the fixed-row case expects for every row.
        grid->Cells(1, 1)->SetComboItemHeight(15);
        openCombo(u"", {u"a", u"b", u"c"});
        editor()->DropDown();
        // Pumping lets the list's paint and item messages run, which is what calls the draw and
        // measure handlers.
        TestInput::Pump();
        // A measuring handler switches the list to variable owner draw; without one the rows stay
        // fixed.
        EXPECT_EQ(editor()->GetPickList()->GetStyle(), c.style);
        test::ExpectRows(editor()->GetPickList(), c.heights, colours);
        EXPECT_EQ(drawn, (std::set<std::string>{"0 of 1,1", "1 of 1,1", "2 of 1,1"}));
        grid->HideEditor();
    }
}

TEST_F(InplaceEditorListTest, EnterTakesTheSelectedItemEscLeavesTheText) {
    openCombo(u"a", {u"a", u"b", u"c"});
    editor()->DropDown();
    // Item 2 ("c") is selected directly, and Enter then takes it.
    editor()->GetPickList()->SetItemIndex(2);
    TestInput::KeyPress(VK_RETURN);
    EXPECT_FALSE(editor()->GetListVisible());
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"c");
    EXPECT_TRUE(grid->GetEditorMode()) << "Enter closing the list does not close the editor";

    // Enter left the editor open, so the list can drop again from the same editor.
    editor()->DropDown();
    editor()->GetPickList()->SetItemIndex(0);
    TestInput::KeyPress(VK_ESCAPE);
    EXPECT_FALSE(editor()->GetListVisible());
    // Esc discards the highlighted item 0 ("a"), and the text stays "c".
    EXPECT_EQ(editor()->GetText(), u"c");
}

TEST_F(InplaceEditorListTest, AcceptingWithNothingSelectedLeavesTheText) {
    openCombo(u"x", {u"a", u"b"});
    editor()->DropDown();
    // "x" matches no item, so the list opens with nothing selected.
    EXPECT_EQ(editor()->GetPickList()->GetItemIndex(), -1);
    // CloseUp(true) accepts the list; with index -1 there is nothing to take, so the text stays.
    editor()->CloseUp(true);
    EXPECT_EQ(editor()->GetText(), u"x");
}

TEST_F(InplaceEditorListTest, FocusLossClosesTheListWithoutItsChoice) {
    openCombo(u"a", {u"a", u"b", u"c"});
    editor()->DropDown();
    editor()->GetPickList()->SetItemIndex(1);
    // WM_KILLFOCUS is sent straight to the editor, which closes the list without taking the
    // highlighted "b".
    SendMessage(editor()->GetHandle(), WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(editor()->GetListVisible());
    EXPECT_FALSE(IsWindowVisible(editor()->GetPickList()->GetHandle()));
    EXPECT_EQ(editor()->GetText(), u"a");
}

TEST_F(InplaceEditorListTest, RestoreContentsPutsBackTheLoadedTextAndCommitsIt) {
    // This cell keeps its default type; the test only needs the editor's text handling.
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetText(u"abc");
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    // SelectAll makes the typed text replace "abc" instead of being inserted into it.
    editor()->SelectAll();
    TestInput::TypeText(u"xyz");
    ASSERT_EQ(cell->GetText(), u"xyz") << "typing updates the cell as it goes";
    listen();
    // Restoring puts back "abc", clears the modified flag and logs one SetText, with no
    // UpdateData.
    editor()->RestoreContents();
    EXPECT_EQ(editor()->GetText(), u"abc");
    EXPECT_FALSE(editor()->GetModified());
    EXPECT_EQ(cell->GetText(), u"abc");
    EXPECT_EQ(log, Log{"SetText(1,1)"}) << "a final commit of the text the edit began with";
    EXPECT_TRUE(grid->GetEditorMode());
}

TEST_F(InplaceEditorListTest, ClickOnTheButtonDropsAndAReleaseInTheListPicks) {
    openCombo(u"a", {u"a", u"b", u"c"});
    const TRect button = editor()->ButtonRect();
    // The point lies 3 pixels inside the button's top-left corner.
    const TPoint p = Point(button.Left + 3, button.Top + 3);
    // The list drops on the mouse-down, before any release.
    TestInput::MouseDown(editor()->GetHandle(), p);
    ASSERT_TRUE(editor()->GetListVisible());
    // Releasing over the button picks nothing; the later click on item 1 ("b") does.
    TestInput::MouseUp(editor()->GetHandle(), p);
    TPopupEditListbox* list = editor()->GetPickList();
    const TRect item = list->ItemRect(1);
    TestInput::Click(list->GetHandle(), Point(item.Left + 2, item.Top + 2));
    EXPECT_FALSE(editor()->GetListVisible());
    EXPECT_EQ(grid->Cells(1, 1)->GetText(), u"b");
}

// ---- The date cell's calendar ----

TEST_F(InplaceEditorListTest, CalendarOpensOnTheCellDateElseToday) {
    struct Case {
        const char* name;
        const char16_t* text;
        TDateTime expected;
    };
    // The empty text and "soon" are not dates, so both open on today's Date().
    const Case cases[] = {
        {"a date", u"2024-02-29", EncodeDate(2024, 2, 29)},
        {"empty", u"", Date()},
        {"not a date", u"soon", Date()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCellInfo* cell = grid->Cells(2, 2);
        cell->SetCellType(ctDate);
        cell->SetText(c.text);
        grid->SetFocusCell(2, 2);
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode());
        // A date cell uses the pick-list style, but its active list is the calendar rather than
        // the pick list.
        EXPECT_EQ(editor()->GetEditStyle(), esPickList);
        ASSERT_EQ(editor()->GetActiveList(), editor()->GetCalendar());
        editor()->DropDown();
        EXPECT_TRUE(IsWindowVisible(editor()->GetCalendar()->GetHandle()));
        EXPECT_EQ(editor()->GetCalendar()->GetDate(), c.expected);
        grid->HideEditor();
        EXPECT_FALSE(editor()->GetListVisible());
    }
}

TEST_F(InplaceEditorListTest, PickingADayWritesItAsYearMonthDay) {
    TCellInfo* cell = grid->Cells(2, 2);
    cell->SetCellType(ctDate);
    grid->SetFocusCell(2, 2);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    const TRect button = editor()->ButtonRect();
    TestInput::Click(editor()->GetHandle(), Point(button.Left + 3, button.Top + 3));
    TPopupMonthCalendar* calendar = editor()->GetCalendar();
    ASSERT_TRUE(editor()->GetListVisible());
    calendar->SetDate(EncodeDate(2025, 3, 7));
    listen();
    // The day picked: the calendar hears MCN_SELECT back from its parent.
    NMHDR hdr{};
    // hwndFrom is set to the calendar so the notification reads as coming from the calendar
    // itself.
    hdr.hwndFrom = calendar->GetHandle();
    hdr.code = MCN_SELECT;
    SendMessage(calendar->GetHandle(), CN_NOTIFY, 0, PtrToLParam(&hdr));
    EXPECT_FALSE(editor()->GetListVisible());
    // The day is written as year-month-day with zero padding: 7 March 2025 becomes "2025-03-07".
    EXPECT_EQ(editor()->GetText(), u"2025-03-07");
    EXPECT_EQ(cell->GetText(), u"2025-03-07");
    // Picking a day commits in the same way as an Up or Down step: SetText, then UpdateData.
    EXPECT_EQ(log, (Log{"SetText(2,2)", "UpdateData(2,2)"}));
}

TEST_F(InplaceEditorListTest, ListTypeAheadRestartsAfterAPauseAndStopsAt32) {
    openCombo(u"", {u"apple", u"banana", u"cherry"});
    TPopupEditListbox* list = editor()->GetPickList();
    // KeyPress takes its character by reference, so each call gets a copy it may change.
    const auto type = [list](WideChar ch) {
        WideChar key = ch;
        list->KeyPress(key);
    };
    type(u'b');
    // "b" finds "banana" at index 1.
    EXPECT_EQ(list->GetItemIndex(), 1);
    // AdvanceTime moves the test clock. After 2,000 ms the search text is kept, but 2,001 ms more
    // starts a new one.
    TestInput::AdvanceTime(2000);
    type(u'a');
    EXPECT_EQ(list->GetSearchText(), u"ba") << "2,000 ms is no pause yet";
    TestInput::AdvanceTime(2001);
    type(u'c');
    // The fresh search text "c" finds "cherry" at index 2.
    EXPECT_EQ(list->GetSearchText(), u"c");
    EXPECT_EQ(list->GetItemIndex(), 2);
    // Forty more keys after "c" would make 41 characters; the search text stops at 32.
    for (int i = 0; i < 40; ++i) type(u'x');
    EXPECT_EQ(list->GetSearchText().size(), 32u);
}

// ---- Completion ----

TEST_F(InplaceEditorListTest, TypingCompletesFromAnItemThatBeginsWithTheText) {
    openCombo(u"", {u"abc", u"bcd"});
    // Typing "b" completes to "bcd" and selects the added "cd" (start 1, length 2), so the next
    // key typed replaces it.
    TestInput::TypeText(u"b");
    EXPECT_EQ(editor()->GetText(), u"bcd");
    EXPECT_EQ(editor()->GetSelStart(), 1);
    EXPECT_EQ(editor()->GetSelLength(), 2);
    // Backspace removes the selected "cd" and leaves the bare "b".
    TestInput::KeyPress(VK_BACK);
    EXPECT_EQ(editor()->GetText(), u"b") << "Backspace does not complete again";
}

// ---- The button's pixels ----

TEST_F(InplaceEditorListTest, ButtonPaintsAFaceFrameAndGlyphBesideTheText) {
    struct Case {
        const char* name;
        TCellType type;
        bool blackAtCentre;  // the middle dot, or the arrow glyph, at the centre less one
    };
    const Case cases[] = {{"ellipsis", ctButton, true}, {"pick list", ctDate, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->Cells(1, 1)->SetCellType(c.type);
        grid->SetFocusCell(1, 1);
        TestInput::KeyPress(VK_F2);
        ASSERT_TRUE(grid->GetEditorMode());
        TBitmap bmp;
        bmp.SetSize(editor()->GetWidth(), editor()->GetHeight());
        editor()->PaintTo(bmp.Canvas(), 0, 0);
        TCanvas* canvas = bmp.Canvas();
        TRect r = editor()->ButtonRect();
        // Shrinking by one pixel on each side skips the button's outer frame, so r.Left is the
        // light inner edge.
        r.Left += 1;
        r.Top += 1;
        r.Right -= 1;
        r.Bottom -= 1;
        EXPECT_EQ(canvas->GetPixel(r.Left, r.Top + 3), ColorToRGB(clSilver)) << "light left edge";
        EXPECT_EQ(canvas->GetPixel(r.Right - 1, r.Top + 3), ColorToRGB(clBtnShadow)) << "dark right edge";
        EXPECT_EQ(canvas->GetPixel(r.Left + 2, r.Top + 2), ColorToRGB(clBtnFace));
        // The centre less one pixel on each axis is where both the ellipsis's middle dot and the
        // arrow glyph put black.
        const TColor centre = canvas->GetPixel(r.Left + r.Width() / 2 - 1, r.Top + r.Height() / 2 - 1);
        EXPECT_EQ(centre == clBlack, c.blackAtCentre);
        // At y = 3, midway across the editor, the text area must still show the editor's own
        // colour and not the button face.
        EXPECT_EQ(canvas->GetPixel(editor()->GetWidth() / 2, 3), ColorToRGB(editor()->GetColor()))
            << "the text area keeps its colour";
        grid->HideEditor();
    }
}

// ---- Button cells ----

TEST_F(InplaceEditorListTest, CtrlEnterOnAButtonCellFiresOnceAndTypesNothing) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctButton);
    cell->SetText(u"v");
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    listen();
    // Ctrl+Enter on a button cell fires OnButtonClick once, and the Enter is not typed into the
    // text.
    TestInput::KeyPress(VK_RETURN, ssCtrl);
    EXPECT_EQ(log, (Log{"ButtonClick(1,1)"}));
    EXPECT_EQ(editor()->GetText(), u"v");
    // A button cell's editor takes the ellipsis style.
    EXPECT_EQ(editor()->GetEditStyle(), esEllipsis);
}

TEST_F(InplaceEditorListTest, ButtonReleaseOnAButtonCellFiresOnButtonClick) {
    TCellInfo* cell = grid->Cells(1, 1);
    cell->SetCellType(ctButton);
    grid->SetFocusCell(1, 1);
    TestInput::KeyPress(VK_F2);
    ASSERT_TRUE(grid->GetEditorMode());
    listen();
    const TRect button = editor()->ButtonRect();
    TestInput::Click(editor()->GetHandle(), Point(button.Left + 3, button.Top + 3));
    EXPECT_EQ(log, (Log{"ButtonClick(1,1)"}));
}

TEST_F(InplaceEditorListTest, DoubleClickInTheTextAdvancesOnTheButtonDoesNothing) {
    openCombo(u"a", {u"a", u"b", u"c"});
    listen();
    // x = 4 lies in the text area, well left of the button.
    const TPoint text = Point(4, editor()->GetHeight() / 2);
    // Starting from "a", each double click moves to the next item: "b", then "c", then back round
    // to "a".
    for (const char16_t* expected : {u"b", u"c", u"a"}) {
        TestInput::DoubleClick(editor()->GetHandle(), text);
        EXPECT_EQ(editor()->GetText(), expected) << "the next item, wrapping";
        EXPECT_EQ(grid->Cells(1, 1)->GetText(), expected);
        // The clock moves 600 ms between double clicks, which keeps each double click apart from
        // the next one.
        TestInput::AdvanceTime(600);
    }
    log.clear();
    const TRect button = editor()->ButtonRect();
    // A double click on the button neither advances the item nor commits anything.
    TestInput::DoubleClick(editor()->GetHandle(), Point(button.Left + 3, button.Top + 3));
    TestInput::AdvanceTime(600);
    EXPECT_EQ(editor()->GetText(), u"a");
    EXPECT_EQ(log, Log{}) << "nothing is committed";
}

TEST_F(InplaceEditorListTest, TheEditorsListOpensAboveNearTheScreenBottom) {
    // The form sits on the screen's bottom edge, and a 150-pixel row 0 pushes the edited cell down
    // towards it.
    form->SetBounds(0, Screen->GetHeight() - 240, 600, 240);
    grid->SetRowHeight(0, 150);
    TestInput::Pump();
    openCombo(u"a", {u"a", u"b", u"c", u"d", u"e", u"f", u"g"});
    const TPoint top = editor()->ClientToScreen(Point(0, 0));
    // Seven rows of 11 plus 4 must not fit below the editor; otherwise the list would drop below
    // and the test would prove nothing.
    ASSERT_GT(top.Y + editor()->GetHeight() + 7 * 11 + 4, Screen->GetHeight()) << "the cell must lie low enough";
    editor()->DropDown();
    ASSERT_TRUE(editor()->GetListVisible());
    TRect r;
    GetWindowRect(editor()->GetPickList()->GetHandle(), r);
    // The list opens above the editor, with its bottom edge on the editor's top edge.
    EXPECT_EQ(r.Bottom, top.Y);
}

// ---- The spin editor ----

class InplaceSpinEditorTest : public InplaceEditorListTest {
protected:
    TInplaceSpinEditor* openSpin(const WideString& Text, TValueType Type, Extended Increment) {
        TCellInfo* cell = grid->Cells(2, 1);
        cell->SetCellType(ctSpinEdit);
        cell->SetValueType(Type);
        cell->SetIncrement(Increment);
        cell->SetText(Text);
        grid->SetFocusCell(2, 1);
        TestInput::KeyPress(VK_F2);
        // EXPECT is used rather than ASSERT because the helper returns a value; callers check the
        // pointer for null.
        EXPECT_TRUE(grid->GetEditorMode());
        return dynamic_cast<TInplaceSpinEditor*>(grid->GetInplaceEditor());
    }
};

TEST_F(InplaceSpinEditorTest, UpStepsByTheIncrementByValueType) {
    struct Case {
        const char* name;
        const char16_t* text;
        TValueType type;
        Extended increment;
        Word key;
        const char16_t* expected;
    };
    // Integer results round halves to even: 3 + 0.5 = 3.5 gives 4, while 2 + 0.5 = 2.5 gives 2.
    const Case cases[] = {
        {"integer, half up to even", u"3", vtInteger, 0.5, VK_UP, u"4"},
        {"integer, half down to even", u"2", vtInteger, 0.5, VK_UP, u"2"},
        {"float keeps the half", u"3", vtFloat, 0.5, VK_UP, u"3.5"},
        {"float 1.5 + 0.5", u"1.5", vtFloat, 0.5, VK_UP, u"2"},
        {"not a number counts as 0", u"abc", vtInteger, 1, VK_UP, u"1"},
        {"down", u"7", vtInteger, 1, VK_DOWN, u"6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TInplaceSpinEditor* spin = openSpin(c.text, c.type, c.increment);
        ASSERT_NE(spin, nullptr);
        int changes = 0;
        grid->OnChange = [&changes](TObject*, int, int) { ++changes; };
        TestInput::KeyPress(c.key);
        EXPECT_EQ(spin->GetText(), c.expected);
        // OnChange fires once per step and only when the text changes, so the "2" case expects
        // none.
        EXPECT_EQ(changes, spin->GetText() == WideString(c.text) ? 0 : 1) << "one OnChange per step";
        EXPECT_EQ(grid->GetRealRow(), 2) << "the focus stays";
        grid->OnChange = nullptr;
        grid->HideEditor();
    }
}

TEST_F(InplaceSpinEditorTest, AHeldButtonRepeatsUntilTheLeftButtonIsUp) {
    TInplaceSpinEditor* spin = openSpin(u"0", vtInteger, 1);
    ASSERT_NE(spin, nullptr);
    const TRect button = spin->ButtonRect();
    // Top + 2 lies in the button's upper half, which steps up.
    TestInput::MouseDown(spin->GetHandle(), Point(button.Left + 3, button.Top + 2));
    EXPECT_EQ(spin->GetText(), u"1") << "a step at once";
    // The first repeat comes at 400 ms; at 399 ms nothing has happened yet.
    TestInput::AdvanceTime(399);
    EXPECT_EQ(spin->GetText(), u"1");
    TestInput::AdvanceTime(1);
    EXPECT_EQ(spin->GetText(), u"2") << "after 400 ms";
    // Moving the pointer off the button does not stop the repeat; only releasing the left button
    // does.
    TestInput::MouseMove(spin->GetHandle(), Point(2, 2));
    TestInput::AdvanceTime(100);
    EXPECT_EQ(spin->GetText(), u"3") << "every 100 ms, wherever the pointer goes";
    TestInput::AdvanceTime(100);
    EXPECT_EQ(spin->GetText(), u"4");
    TestInput::MouseUp(spin->GetHandle(), Point(2, 2));
    TestInput::AdvanceTime(500);
    EXPECT_EQ(spin->GetText(), u"4");
    // After the release, 500 ms pass with no step, and the repeat timer is off.
    EXPECT_FALSE(spin->GetRepeatTimer()->GetEnabled());
}

TEST_F(InplaceSpinEditorTest, PaintsTwoHalvesWithArrows) {
    TInplaceSpinEditor* spin = openSpin(u"1", vtInteger, 1);
    ASSERT_NE(spin, nullptr);
    TBitmap bmp;
    bmp.SetSize(spin->GetWidth(), spin->GetHeight());
    spin->PaintTo(bmp.Canvas(), 0, 0);
    TCanvas* canvas = bmp.Canvas();
    const TRect b = spin->ButtonRect();
    // Each half is centred inside a one-pixel frame. For a 16×20 button: half = 10, cx = Left + 8,
    // upperCy = Top + 5, lowerCy = Top + 15.
    const int half = b.Height() / 2;
    const int cx = b.Left + 1 + (b.Width() - 2) / 2;
    const int upperCy = b.Top + 1 + (half - 2) / 2;
    const int lowerCy = b.Top + half + 1 + (half - 2) / 2;
    // The up arrow points upward, so its tip is one pixel above the upper centre; the down arrow's
    // tip is one pixel below the lower centre.
    EXPECT_EQ(canvas->GetPixel(cx, upperCy - 1), clBlack) << "the up arrow's tip";
    EXPECT_EQ(canvas->GetPixel(cx, lowerCy + 1), clBlack) << "the down arrow's tip";
    EXPECT_EQ(canvas->GetPixel(b.Left + 1, b.Top + 3), ColorToRGB(clSilver));
    EXPECT_EQ(canvas->GetPixel(b.Left + 3, b.Top + 2), ColorToRGB(clBtnFace));
}

TEST_F(InplaceSpinEditorTest, UpInAReadOnlySpinCellMovesTheFocus) {
    grid->SetOptions(grid->GetOptions().Include(kgoAlwaysShowEditor));
    TInplaceSpinEditor* spin = openSpin(u"5", vtInteger, 1);
    ASSERT_NE(spin, nullptr);
    // The cell becomes read-only after the editor opens, so Up does not step the value; it moves
    // the grid's focus up a row instead.
    grid->OnGetReadOnly = [](TObject*, int, int, bool& ReadOnly) { ReadOnly = true; };
    TestInput::KeyPress(VK_UP);
    EXPECT_EQ(grid->Cells(2, 1)->GetText(), u"5");
    EXPECT_EQ(grid->GetRealRow(), 1) << "the grid moved up";
    grid->OnGetReadOnly = nullptr;
}

TEST_F(InplaceSpinEditorTest, TheLowerHalfStepsDown) {
    TInplaceSpinEditor* spin = openSpin(u"5", vtInteger, 1);
    ASSERT_NE(spin, nullptr);
    const TRect button = spin->ButtonRect();
    // Bottom - 2 lies in the button's lower half, so the click steps 5 down to 4.
    TestInput::Click(spin->GetHandle(), Point(button.Left + 3, button.Bottom - 2));
    EXPECT_EQ(spin->GetText(), u"4");
}

}  // namespace
}  // namespace kiv
