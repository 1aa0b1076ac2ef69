// The list box: items and the selection as they change, the LB_ messages
// (finding, hit testing, rectangles, bad indexes), whole-row heights, keys,
// mouse, wheel and scroll bar, notifications reflected to the list box, and
// owner-drawn rows, checked by messages, test input and pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/core/Clock.h"
#include "platform/core/SysUtils.h"
#include "platform/windows/Forms.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TestInput.h"

namespace kiv {
namespace {

// Every test gets a fresh borderless form with one owner-drawn list of 20-pixel rows, plus a log
// of the list's click and double-click notifications.
class ListBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A manual clock makes time-dependent input, such as double clicks and AdvanceTime, the
        // same on every run.
        Clock::SetManual(1000);
        // Resetting the window system and the application drops windows and state left by earlier
        // tests.
        WindowSystem::Reset();
        Application->ResetForTests();
        form = std::make_unique<TForm>(nullptr);
        // With no form border, the list at 10, 10 has its row 0 at form pixels y 10 to 30; the
        // pixel checks rely on this.
        form->SetBorderStyle(bsNoneForm);
        form->SetBounds(100, 100, 300, 300);
        form->SetColor(clWhite);
        list = new TListBox(form.get());
        list->SetParent(form.get());
        // Without a list border the client area is the full 100 x 100, so rows start at client y
        // 0.
        list->SetBorderStyle(bsNone);
        list->SetItemHeight(20);
        // Fixed owner draw makes every row exactly the 20 pixels set above, whatever the font.
        list->SetStyle(lbOwnerDrawFixed);
        list->SetBounds(10, 10, 100, 100);  // five rows of 20
        // The index is read when the notification arrives, so a test sees both that a click came
        // and what was selected at that moment.
        list->OnClick = [this](TObject*) {
            events.push_back("click " + std::to_string(list->GetItemIndex()));
        };
        list->OnDblClick = [this](TObject*) { events.push_back("dblclick"); };
        form->Show();
        // Pumping handles pending messages, so the form is shown and painted before the test body
        // runs.
        TestInput::Pump();
    }
    void TearDown() override {
        // The form goes before the window system is reset, and the real clock is restored for the
        // tests that follow.
        form.reset();
        WindowSystem::Reset();
        Clock::SetReal();
    }
    // Adds "item 0" to "item n-1" as one batched update.
    void fill(int n) {
        list->GetItems()->BeginUpdate();
        for (int i = 0; i < n; ++i) list->GetItems()->Add(u"item " + IntToStr(i));
        list->GetItems()->EndUpdate();
    }
    // Messages go through the list's window procedure rather than its property methods, so the LB_
    // handling is what gets tested.
    LRESULT send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return SendMessage(list->GetHandle(), msg, w, l); }
    HWND h() { return list->GetHandle(); }

    std::unique_ptr<TForm> form;
    TListBox* list = nullptr;  // owned by the form
    std::vector<std::string> events;
};

// Items 0 to 4 with 2 selected. Inserting at 0 moves the selection to 3, still "item 2". Deleting
// 4, below it, leaves 3. Deleting 3, the selected item itself, clears the selection to -1, and so
// does an index of 99.
TEST_F(ListBoxTest, ItemsAndTheSelectionKeepTogether) {
    fill(5);
    list->SetItemIndex(2);
    list->GetItems()->Insert(0, u"new");
    EXPECT_EQ(list->GetItemIndex(), 3);
    EXPECT_EQ(list->GetItems()->GetStrings(3), u"item 2");
    list->GetItems()->Delete(4);
    EXPECT_EQ(list->GetItemIndex(), 3);
    list->GetItems()->Delete(3);
    EXPECT_EQ(list->GetItemIndex(), -1);
    list->SetItemIndex(1);
    list->SetItemIndex(99);
    EXPECT_EQ(list->GetItemIndex(), -1);
    list->SetItemIndex(1);
    list->GetItems()->Clear();
    EXPECT_EQ(list->GetItemIndex(), -1);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(events.empty());  // changes made by the program are not notified
}

TEST_F(ListBoxTest, FindAndSelectStringBeginAfterTheStartAndWrap) {
    // The items are Apple 0, banana 1, Apricot 2, cherry 3 and apple pie 4.
    list->GetItems()->SetCommaText(u"Apple,banana,Apricot,cherry,apple pie");
    struct Case {
        const char* name;
        UINT msg;
        WPARAM start;
        const char16_t* text;
        LRESULT expected;
    };
    // A search starts after the item at the start index and wraps around. From 0, "ap" finds
    // Apricot at 2 first. From 4 it wraps to 0. From 3, "CHER" reaches cherry itself only last.
    // 0xFFFF and -1 both search from the top, and so does the out-of-range start 77, finding
    // cherry at 3. Empty text matches the first item searched.
    const Case cases[] = {
        {"from the first", LB_FINDSTRING, WPARAM(-1), u"ap", 0},
        {"0xFFFF is -1", LB_FINDSTRING, 0xFFFF, u"AP", 0},
        {"after the start", LB_FINDSTRING, 0, u"ap", 2},
        {"wraps to the start", LB_FINDSTRING, 4, u"ap", 0},
        {"the start itself last", LB_FINDSTRING, 3, u"CHER", 3},
        {"any case", LB_FINDSTRING, WPARAM(-1), u"BAN", 1},
        {"not there", LB_FINDSTRING, WPARAM(-1), u"kiwi", LB_ERR},
        {"start out of range", LB_FINDSTRING, 77, u"ch", 3},
        {"empty text matches the next", LB_FINDSTRING, 1, u"", 2},
        {"exact, any case", LB_FINDSTRINGEXACT, WPARAM(-1), u"APPLE", 0},
        {"exact is not a prefix", LB_FINDSTRINGEXACT, WPARAM(-1), u"appl", LB_ERR},
    };
    for (const Case& c : cases) EXPECT_EQ(send(c.msg, c.start, PtrToLParam(c.text)), c.expected) << c.name;

    // LB_SELECTSTRING selects and returns the found index. A failed search returns LB_ERR and
    // keeps the selection at 2.
    EXPECT_EQ(send(LB_SELECTSTRING, 0xFFFF, PtrToLParam(u"apr")), 2);
    EXPECT_EQ(list->GetItemIndex(), 2);
    EXPECT_EQ(send(LB_SELECTSTRING, 0xFFFF, PtrToLParam(u"zzz")), LB_ERR);
    EXPECT_EQ(list->GetItemIndex(), 2);
    list->GetItems()->Clear();
    EXPECT_EQ(send(LB_FINDSTRING, WPARAM(-1), PtrToLParam(u"a")), LB_ERR);
}

TEST_F(ListBoxTest, MessagesAnswerAndRefuseBadIndexes) {
    // Adding "b" gives index 0 and inserting "a" at 0 pushes it to 1. An index of -1 appends "c"
    // at 2. Index 9 lies beyond the two items then present and is refused, leaving a, b, c.
    EXPECT_EQ(send(LB_ADDSTRING, 0, PtrToLParam(u"b")), 0);
    EXPECT_EQ(send(LB_INSERTSTRING, 0, PtrToLParam(u"a")), 0);
    EXPECT_EQ(send(LB_INSERTSTRING, WPARAM(-1), PtrToLParam(u"c")), 2);
    EXPECT_EQ(send(LB_INSERTSTRING, 9, PtrToLParam(u"x")), LB_ERR);
    EXPECT_EQ(send(LB_GETCOUNT), 3);
    char16_t buf[8] = {};
    // LB_GETTEXT returns the length copied, 1, without the terminator.
    EXPECT_EQ(send(LB_GETTEXT, 1, PtrToLParam(buf)), 1);
    EXPECT_EQ(WideString(buf), u"b");
    EXPECT_EQ(send(LB_GETTEXTLEN, 2), 1);
    EXPECT_EQ(send(LB_SETCURSEL, 2), 2);
    EXPECT_EQ(send(LB_GETCURSEL), 2);
    EXPECT_EQ(send(LB_GETSEL, 2), 1);
    EXPECT_EQ(send(LB_SETITEMDATA, 1, 1234), 0);
    EXPECT_EQ(send(LB_GETITEMDATA, 1), 1234);
    // Deleting item 0 returns the 2 items left. The item data moves with "b" to index 0, and the
    // selection of "c" moves from 2 to 1.
    EXPECT_EQ(send(LB_DELETESTRING, 0), 2);
    EXPECT_EQ(send(LB_GETITEMDATA, 0), 1234);
    EXPECT_EQ(send(LB_GETCURSEL), 1);
    // With two items, 2 is one past the end. -1 and 0xFFFF are refused here as indexes, unlike the
    // start index of LB_FINDSTRING.
    for (WPARAM bad : {WPARAM(-1), WPARAM(2), WPARAM(1000), WPARAM(0xFFFF)}) {
        EXPECT_EQ(send(LB_GETTEXTLEN, bad), LB_ERR) << bad;
        EXPECT_EQ(send(LB_GETTEXT, bad, PtrToLParam(buf)), LB_ERR) << bad;
        EXPECT_EQ(send(LB_DELETESTRING, bad), LB_ERR) << bad;
        EXPECT_EQ(send(LB_GETITEMDATA, bad), LB_ERR) << bad;
        EXPECT_EQ(send(LB_GETSEL, bad), LB_ERR) << bad;
        TRect r;
        EXPECT_EQ(send(LB_GETITEMRECT, bad, PtrToLParam(&r)), LB_ERR) << bad;
        EXPECT_EQ(send(LB_SETTOPINDEX, bad), LB_ERR) << bad;
    }
    // An out-of-range LB_SETCURSEL returns LB_ERR and also clears the selection, which the
    // following LB_GETCURSEL shows.
    EXPECT_EQ(send(LB_SETCURSEL, 5), LB_ERR);
    EXPECT_EQ(send(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(send(LB_SETSEL, 1, 0), LB_ERR);  // single selection
    // LB_RESETCONTENT empties the list and returns 0.
    EXPECT_EQ(send(LB_RESETCONTENT), 0);
    EXPECT_EQ(send(LB_GETCOUNT), 0);
}

TEST_F(ListBoxTest, RectanglesAndPointsFollowTheTopIndex) {
    fill(20);
    // With top index 3, item 4 is one row below the top (y 20 to 40) and item 1 two rows above it
    // (top at -40).
    list->SetTopIndex(3);
    TRect r;
    ASSERT_EQ(send(LB_GETITEMRECT, 4, PtrToLParam(&r)), 1);
    EXPECT_EQ(r, Rect(0, 20, list->GetClientWidth(), 40));
    ASSERT_EQ(send(LB_GETITEMRECT, 1, PtrToLParam(&r)), 1);
    EXPECT_EQ(r.Top, -40);
    struct Case {
        const char* name;
        TPoint p;
        int item;
        bool outside;
    };
    // The 100-high client shows rows 3 to 7. y 45 is 2 rows down, so row 5. A point above gives
    // the top row 3 and a point below gives the last visible row 7, both flagged as outside. A
    // point right of the rows at y 30 gives row 4, also outside.
    const Case cases[] = {
        {"first row", {5, 0}, 3, false},
        {"third row", {5, 45}, 5, false},
        {"above", {5, -10}, 3, true},
        {"below", {5, 150}, 7, true},
        {"right of the rows", {500, 30}, 4, true},
    };
    for (const Case& c : cases) {
        const LRESULT res = send(LB_ITEMFROMPOINT, 0, PointToLParam(c.p));
        // The low word holds the item and the high word holds 1 when the point lies outside the
        // item.
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(res)), c.item) << c.name;
        EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(res)), c.outside ? 1 : 0) << c.name;
    }
    // With true, ItemAtPos matches LB_ITEMFROMPOINT at y 45; with false, a point above the client
    // gives -1.
    EXPECT_EQ(list->ItemAtPos(TPoint{5, 45}, true), 5);
    EXPECT_EQ(list->ItemAtPos(TPoint{5, -1}, false), -1);
    list->GetItems()->Clear();
    list->GetItems()->Add(u"one");
    // With one item, y 50 lies below it. With true the result is -1; with false it is 1, the item
    // count.
    EXPECT_EQ(list->ItemAtPos(TPoint{5, 50}, true), -1);
    EXPECT_EQ(list->ItemAtPos(TPoint{5, 50}, false), 1);
}

TEST_F(ListBoxTest, TheTopIndexKeepsTheLastPageFull) {
    fill(20);
    // Twenty rows with five visible make 15 the highest top index, so 100 and 19 are both cut to
    // 15 (LB_SETTOPINDEX still returns 0), and -3 rises to 0.
    list->SetTopIndex(100);
    EXPECT_EQ(list->GetTopIndex(), 15);
    EXPECT_EQ(send(LB_SETTOPINDEX, 19), 0);
    EXPECT_EQ(send(LB_GETTOPINDEX), 15);
    list->SetTopIndex(-3);
    EXPECT_EQ(list->GetTopIndex(), 0);
    // Selecting an item brings it into view.
    list->SetItemIndex(12);
    EXPECT_EQ(list->GetTopIndex(), 8);
    list->SetItemIndex(2);
    EXPECT_EQ(list->GetTopIndex(), 2);
}

TEST_F(ListBoxTest, IntegralHeightCutsToWholeRowsOnEverySizing) {
    list->SetIntegralHeight(true);
    struct Case {
        const char* name;
        int asked;
        int expected;
    };
    // Rows are 20 high. 119 holds 5 whole rows, so 100; 7 and 0 both give the one-row minimum of
    // 20.
    const Case cases[] = {
        {"whole rows stay", 100, 100},
        {"a part row goes", 119, 100},
        {"at least one row", 7, 20},
        {"zero is one row", 0, 20},
    };
    for (const Case& c : cases) {
        list->SetHeight(c.asked);
        EXPECT_EQ(list->GetHeight(), c.expected) << c.name;
        EXPECT_EQ(list->GetClientHeight() % 20, 0) << c.name;
    }
    // Direct window sizing is cut too, and a border counts outside the rows.
    SetWindowPos(h(), nullptr, 0, 0, 100, 75, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(list->GetHeight(), 60);
    // With a border, a height of 90 leaves a client area that is cut to 4 whole rows, 80.
    list->SetBorderStyle(bsSingle);
    list->SetHeight(90);
    EXPECT_EQ(list->GetClientHeight(), 80);
    // Variable rows are not cut.
    list->SetStyle(lbOwnerDrawVariable);
    list->SetHeight(93);
    EXPECT_EQ(list->GetHeight(), 93);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndNotify) {
    fill(20);
    list->SetFocus();
    struct Case {
        Word key;
        int expected;
    };
    // With nothing selected, Down selects 0, then 1. PageDown moves a page of four rows to 5 and
    // End goes to 19. Down at the last item and Up at the first stay put. PageUp moves back to 15
    // and Home to 0.
    const Case cases[] = {{VK_DOWN, 0},  {VK_DOWN, 1},   {VK_NEXT, 5}, {VK_END, 19},
                          {VK_DOWN, 19}, {VK_PRIOR, 15}, {VK_HOME, 0}, {VK_UP, 0}};
    for (const Case& c : cases) {
        TestInput::KeyPress(c.key);
        EXPECT_EQ(list->GetItemIndex(), c.expected) << c.key;
    }
    // Keys that leave the selection unchanged (Down at 19, Up at 0) send no click, so eight keys
    // give six clicks.
    EXPECT_EQ(events,
              (std::vector<std::string>{"click 0", "click 1", "click 5", "click 19", "click 15", "click 0"}));
    // A typed letter selects the next item that begins with it.
    list->GetItems()->SetCommaText(u"pear,plum,apple,peach");
    list->SetItemIndex(0);
    TestInput::TypeText(u"p");
    EXPECT_EQ(list->GetItemIndex(), 1);
    TestInput::TypeText(u"P");
    EXPECT_EQ(list->GetItemIndex(), 3);
}

TEST_F(ListBoxTest, ClicksSelectDragsFollowAndDoubleClicksNotify) {
    fill(20);
    // y 45 is row 2. The click also focuses the list and makes it the form's active control.
    TestInput::Click(h(), TPoint{10, 45});
    EXPECT_EQ(list->GetItemIndex(), 2);
    EXPECT_TRUE(list->Focused());
    EXPECT_EQ(form->GetActiveControl(), list);
    // Moving the manual clock on a second keeps the next press from pairing with the previous
    // click as a double click.
    TestInput::AdvanceTime(1000);
    // The drag ends at y 85, so the selection follows to row 4.
    TestInput::Drag(h(), TPoint{10, 5}, TPoint{10, 85});
    EXPECT_EQ(list->GetItemIndex(), 4);
    TestInput::AdvanceTime(1000);
    events.clear();
    // y 25 is row 1. The first press notifies a click and the second a double click.
    TestInput::DoubleClick(h(), TPoint{10, 25});
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"click 1", "dblclick"}));
}

TEST_F(ListBoxTest, WheelAndScrollBarScroll) {
    fill(30);
    // Thirty rows with five visible make the vertical bar appear.
    list->SetFocus();  // the wheel turns the window with the focus
    EXPECT_TRUE(IsScrollBarVisible(h(), SB_VERT));
    // One notch down scrolls three rows; two notches up would go to -3 and stop at 0.
    TestInput::Wheel(h(), TPoint{10, 10}, -WHEEL_DELTA);
    EXPECT_EQ(list->GetTopIndex(), 3);
    TestInput::Wheel(h(), TPoint{10, 10}, WHEEL_DELTA * 2);
    EXPECT_EQ(list->GetTopIndex(), 0);
    send(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(list->GetTopIndex(), 1);
    // A page is four rows: from 1 to 5. The bar's position follows the top index.
    ASSERT_TRUE(TestInput::ClickScrollBar(h(), SB_VERT, SB_PAGEDOWN));
    EXPECT_EQ(list->GetTopIndex(), 5);
    EXPECT_EQ(GetScrollPos(h(), SB_VERT), 5);
    // SB_BOTTOM scrolls to the highest top index, 30 - 5 = 25.
    send(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(list->GetTopIndex(), 25);
    // Dragging the thumb far up reaches the top; a short drag down moves the top index, and the
    // bar position matches it.
    ASSERT_TRUE(TestInput::DragScrollThumb(h(), SB_VERT, -200));
    EXPECT_EQ(list->GetTopIndex(), 0);
    ASSERT_TRUE(TestInput::DragScrollThumb(h(), SB_VERT, 20));
    EXPECT_GT(list->GetTopIndex(), 0);
    EXPECT_EQ(GetScrollPos(h(), SB_VERT), list->GetTopIndex());
    // With no items there is nothing to scroll and the bar hides.
    list->GetItems()->Clear();
    EXPECT_FALSE(IsScrollBarVisible(h(), SB_VERT));
}

TEST_F(ListBoxTest, OwnerDrawnRowsAreDrawnByTheHandlerWithTheirState) {
    fill(3);
    std::vector<std::string> drawn;
    // The handler gets the list, the row index, its rectangle and its state. Unselected rows are
    // filled red (row 0) or lime; the selected row keeps the brush the list set before calling it.
    list->OnDrawItem = [&](TWinControl* control, int index, const TRect& r, TOwnerDrawState state) {
        EXPECT_EQ(control, list);
        drawn.push_back(std::to_string(index) + ((state & odSelected) ? " selected" : "") +
                        ((state & odFocused) ? " focused" : ""));
        TCanvas* c = list->GetCanvas();
        if (!(state & odSelected)) c->GetBrush()->SetColor(index == 0 ? clRed : clLime);
        c->FillRect(r);
    };
    list->SetFocus();
    list->SetItemIndex(1);
    TestInput::Pump();
    // After one pump each of the three rows is drawn once, and only row 1 is both selected and
    // focused.
    EXPECT_EQ(drawn, (std::vector<std::string>{"0", "1 selected focused", "2"}));
    const HWND f = form->GetHandle();
    // Form pixel x 15 is list x 5. y 15, 35 and 55 fall in rows 0, 1 and 2. y 85 is list y 75,
    // below the three rows that end at 60.
    EXPECT_EQ(RenderedPixel(f, 15, 15), ColorToPixel(clRed));
    EXPECT_EQ(RenderedPixel(f, 15, 35), ColorToPixel(clHighlight));  // the brush the list set for it
    EXPECT_EQ(RenderedPixel(f, 15, 55), ColorToPixel(clLime));
    EXPECT_EQ(RenderedPixel(f, 15, 85), ColorToPixel(clWindow));  // below the items
}

TEST_F(ListBoxTest, VariableRowsAreMeasuredByTheirOwner) {
    list->SetStyle(lbOwnerDrawVariable);
    std::vector<int> measured;
    // Row heights are 20, 30, 40 and 50 for rows 0 to 3.
    list->OnMeasureItem = [&](TWinControl*, int index, int& height) {
        measured.push_back(index);
        height = 20 + 10 * index;
    };
    fill(4);
    TRect r;
    // Row 2 starts after 20 + 30 = 50 and ends at 90. Row 3 is 50 high and spans 90 to 140, so y
    // 95 falls in it.
    ASSERT_EQ(send(LB_GETITEMRECT, 2, PtrToLParam(&r)), 1);
    EXPECT_EQ(r.Top, 50);
    EXPECT_EQ(r.Bottom, 90);
    EXPECT_EQ(send(LB_GETITEMHEIGHT, 3), 50);
    EXPECT_EQ(list->ItemAtPos(TPoint{5, 95}, true), 3);
    EXPECT_EQ(measured, (std::vector<int>{0, 1, 2, 3}));  // each once
    list->SetTopIndex(10);
    EXPECT_EQ(list->GetTopIndex(), 2);  // rows 2 and 3 fill 90 of 100; row 1 would not fit too
}

TEST_F(ListBoxTest, StandardRowsArePaintedWithTheSelectionColours) {
    // Standard rows take their height from the font, so the checks use the reported height rather
    // than 20.
    list->SetStyle(lbStandard);
    list->SetColor(clWhite);
    list->GetItems()->Add(u"alpha");
    list->GetItems()->Add(u"beta");
    list->SetItemIndex(1);
    TestInput::Pump();
    const int row = list->GetItemHeight();
    EXPECT_GT(row, 8);
    const HWND f = form->GetHandle();
    // x 105 is list x 95. One pixel into row 1, the selected row, shows the highlight colour. Row
    // 0 and the area below the two rows stay white.
    EXPECT_EQ(RenderedPixel(f, 10 + 95, 10 + row + 1), ColorToPixel(clHighlight));
    EXPECT_EQ(RenderedPixel(f, 10 + 95, 10 + 1), ColorToPixel(clWhite));
    EXPECT_EQ(RenderedPixel(f, 10 + 95, 10 + 2 * row + 3), ColorToPixel(clWhite));
}

TEST_F(ListBoxTest, AParentlessListTakesClicksButNotTheFocus) {
    fill(5);
    // The other list takes the keyboard focus, so the test can show that clicking the parentless
    // list does not take it.
    auto* other = new TListBox(form.get());
    other->SetParent(form.get());
    other->SetBounds(150, 10, 100, 100);
    other->SetFocus();
    // The window is made before its Win32 parent is removed. It is then shown at 500, 500 without
    // activation.
    list->HandleNeeded();
    SetParent(h(), nullptr);
    SetWindowPos(h(), nullptr, 500, 500, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    TestInput::Click(h(), TPoint{10, 25});
    // The click still selects row 1 (y 25), while the focus stays on the other list and the form
    // stays the active window.
    EXPECT_EQ(list->GetItemIndex(), 1);
    EXPECT_TRUE(other->Focused());
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    // Its notification comes back to it through its own window.
    EXPECT_EQ(events, (std::vector<std::string>{"click 1"}));
}

// A drop-down tells its class procedure of a focus it never gets: it draws
// its current row as focused while the keyboard focus stays where it was.
TEST_F(ListBoxTest, TheClassProcedureToldOfTheFocusDrawsTheFocusedRow) {
    // LookFocused sends WM_SETFOCUS straight to FDefWndProc, so only the class procedure hears of
    // the focus and the keyboard focus is not moved.
    struct TDropDown : TListBox {
        using TListBox::TListBox;
        void LookFocused() { CallWindowProc(FDefWndProc, GetHandle(), WM_SETFOCUS, 0, 0); }
    };
    auto* drop = new TDropDown(form.get());
    drop->SetParent(form.get());
    drop->SetStyle(lbOwnerDrawFixed);
    drop->SetBounds(150, 10, 100, 60);
    drop->GetItems()->SetCommaText(u"a,b");
    drop->SetItemIndex(1);
    std::vector<TOwnerDrawState> states;
    drop->OnDrawItem = [&](TWinControl*, int, const TRect&, TOwnerDrawState state) {
        states.push_back(state);
    };
    // The main list holds the real focus, which must still be there at the end.
    list->SetFocus();
    SetParent(drop->GetHandle(), nullptr);
    drop->LookFocused();
    TestInput::Pump();
    // Both rows are drawn. Row 1, the current row, is drawn as selected and focused.
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[1], odSelected | odFocused);
    EXPECT_TRUE(list->Focused());
}

}  // namespace
}  // namespace kiv
